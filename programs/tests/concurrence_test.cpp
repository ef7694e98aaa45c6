// Several tarvik at once on one multi-carrier database, each a workstation
// of its own (its data root, its import folder, its log, its single
// instance), the real programs over a real server: files that meet on new
// round names and new addresses, and files whose rows cross rounds in
// opposite orders. The runs stop themselves at fault points of test builds,
// before their file's transaction (pause-vue) and before its commit
// (pause-validation), and go on once every other run stands still there or
// waits for a lock of the server: their transactions meet, whatever the
// machine's pace.
//
// ZYL_CONCURRENCE_NOMS (5 by default) new round names and new addresses in
// the files of three tarvik; ZYL_CONCURRENCE_TOURNEES (10 by default)
// rounds crossed by the files of two.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BancImports.h"

namespace zyl::test {
namespace {

int compteDe(char const* variable, int defaut) {
  char const* valeur = std::getenv(variable);
  return valeur != nullptr ? std::stoi(valeur) : defaut;
}

// A file of handling units: row i names the consignee consignataire(i) and
// the round tournee(i); its bar code, the prefix and i, is its number.
Fichier unites(std::string const& nom, std::string const& prefixe, std::vector<int> const& rangs,
               std::function<std::string(int)> const& consignataire, std::function<std::string(int)> const& tournee) {
  Fichier f;
  f.nom = nom;
  f.octets = EnTete + "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;"
                      "tournee;codebarres\r\n";
  for (int const i : rangs) {
    std::string const numero = prefixe + std::to_string(1'000'000 + i).substr(1);
    f.octets += consignataire(i) + ";1 QUAI;13002;MARSEILLE;1,5;" + tournee(i) + ";" + numero + "\r\n";
    f.bons.push_back(numero);
  }
  f.lignes = static_cast<int>(rangs.size());
  return f;
}

std::vector<int> deUnA(int n) {
  std::vector<int> rangs;
  for (int i = 1; i <= n; ++i) rangs.push_back(i);
  return rangs;
}

class Concurrence : public BancImports {
 protected:
  void SetUp() override {
    BancImports::SetUp();
    if (HasFatalFailure()) return;
    reglages(0, false, 10);
  }

  // The data root of workstation n: 0 is the samples' own, another a copy
  // of it with its own import folder, log and settings.
  fs::path racinePoste(int n) const {
    if (n == 0) return racine(Prog::Tarvik);
    fs::path const r = d() / ("poste" + std::to_string(n));
    if (!fs::exists(r)) {
      fs::copy(racine(Prog::Tarvik), r, fs::copy_options::recursive);
      fs::remove_all(r / "import");
      fs::remove_all(r / "logs");
      fs::remove_all(r / "imports");
      fs::create_directories(r / "import" / Siret);
      reglagesTarvik(r, 0, false, 10);
    }
    return r;
  }
  fs::path dossierPoste(int n) const { return racinePoste(n) / "import" / Siret; }
  fs::path journalPoste(int n) const { return racinePoste(n) / "logs" / "tarvik.log"; }

  // tarvik of workstation n with the fault points given, its single
  // instance its own.
  std::unique_ptr<ProcessusProgramme> demarrePoste(int n, char const* pannes) const {
    fs::path const execution = d() / ("execution" + std::to_string(n));
    fs::create_directories(execution);
    fs::permissions(execution, fs::perms::owner_all);
    std::string const avant = std::getenv("XDG_RUNTIME_DIR");
    ::setenv("XDG_RUNTIME_DIR", execution.c_str(), 1);
    ::setenv("ZYL_PANNE", pannes, 1);
    auto processus = std::make_unique<ProcessusProgramme>(
        programme("tarvik"), std::vector<std::string>{racinePoste(n).string()}, d() / "travail");
    ::unsetenv("ZYL_PANNE");
    ::setenv("XDG_RUNTIME_DIR", avant.c_str(), 1);
    return processus;
  }

  // The files dropped, one per workstation, and their tarvik started
  // together; each run goes on from a stop once every run whose file is
  // not imported yet stands still (stopped, or waiting for a lock of the
  // server), then each stops. Whether every file was imported.
  bool importeEnsemble(std::vector<Fichier> const& fichiers, char const* pannes) {
    std::size_t const n = fichiers.size();
    std::vector<std::unique_ptr<ProcessusProgramme>> postes;
    std::vector<Journal> journaux;
    std::vector<std::wstring> fins;
    for (std::size_t i = 0; i < n; ++i) {
      int const poste = static_cast<int>(i);
      std::ofstream(dossierPoste(poste) / fichiers[i].nom, std::ios::binary) << fichiers[i].octets;
      journaux.emplace_back(journalPoste(poste));
      journaux.back().nouvelles();
      fins.push_back(L"INFO Importation de " + versWide(dossierPoste(poste) / fichiers[i].nom) + L" termin");
    }
    for (std::size_t i = 0; i < n; ++i) postes.push_back(demarrePoste(static_cast<int>(i), pannes));
    Connexion temoin = multi_.connecte();
    std::vector<bool> finis(n, false);
    auto const limite = std::chrono::steady_clock::now() + delai(600s);
    while (std::count(finis.begin(), finis.end(), false) > 0) {
      if (std::chrono::steady_clock::now() > limite) {
        ADD_FAILURE() << "the runs did not import their files";
        break;
      }
      std::vector<std::size_t> arretes;
      std::size_t enCours = 0;
      for (std::size_t i = 0; i < n; ++i) {
        for (std::wstring const& l : journaux[i].nouvelles())
          if (l.starts_with(fins[i])) finis[i] = true;
        if (finis[i]) continue;
        if (postes[i]->attends(0s)) {
          ADD_FAILURE() << "tarvik " << i << " ended\n" << postes[i]->sorties();
          finis[i] = true;
          continue;
        }
        ++enCours;
        if (estArrete(postes[i]->pid())) arretes.push_back(i);
      }
      std::size_t const attentes = std::stoul(
          temoin.valeur("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = "
                        "current_database()")
              .value_or("0"));
      if (!arretes.empty() && arretes.size() + attentes >= enCours) {
        for (std::size_t const i : arretes) postes[i]->signale(SIGCONT);
      }
      std::this_thread::sleep_for(5ms);
    }
    bool tous = true;
    for (std::size_t i = 0; i < n; ++i) {
      postes[i]->signale(SIGCONT);
      postes[i]->signale(SIGTERM);
      EXPECT_EQ(postes[i]->attends(delai(120s)), 0) << postes[i]->sorties();
      EXPECT_FALSE(fs::exists(dossierPoste(static_cast<int>(i)) / fichiers[i].nom)) << i;
      tous = tous && finis[i];
    }
    return tous;
  }

  // How many lines of the workstations' logs hold the text.
  int lignesAvec(int postes, std::wstring const& texte) const {
    int n = 0;
    for (int i = 0; i < postes; ++i) {
      for (std::wstring const& l : Journal(journalPoste(i)).toutes())
        if (l.find(texte) != std::wstring::npos) ++n;
    }
    return n;
  }

  std::string valeurMulti(std::string const& sql) { return multi_.connecte().valeur(sql).value_or("NULL"); }

  // Three files of n rows, one per workstation, each in its own order of
  // the rows, their bar codes prefixed by the letters and the workstation.
  static std::vector<Fichier> troisFichiers(std::string const& lettres, int n,
                                            std::function<std::string(int poste, int i)> const& consignataire,
                                            std::function<std::string(int poste, int i)> const& tournee) {
    std::vector<int> ordre = deUnA(n);
    std::vector<Fichier> fichiers;
    for (int poste = 0; poste < 3; ++poste) {
      fichiers.push_back(unites(
          lettres + ".csv", lettres + std::to_string(poste) + "-", ordre,
          [&](int i) { return consignataire(poste, i); }, [&](int i) { return tournee(poste, i); }));
      std::rotate(ordre.begin(), ordre.begin() + n / 3 + 1, ordre.end());
    }
    return fichiers;
  }
  // Each workstation's units stored once.
  void verifieUneFois(std::string const& lettres, std::vector<Fichier> const& fichiers) {
    for (std::size_t poste = 0; poste < fichiers.size(); ++poste)
      EXPECT_EQ(stockes(Prog::Tarvik, lettres + std::to_string(poste) + "-"),
                std::multiset<std::string>(fichiers[poste].bons.begin(), fichiers[poste].bons.end()));
  }
};

// Three tarvik started together on files that name the same new round
// names, each file in its own order: one round of each name and one open
// batch each, every unit stored once. The fault guarded: the rounds found
// or inserted without a lock by the import of each file, three rounds of
// each name, each with its open batch (the round's orders reach the
// carrier as three consignments).
TEST_F(Concurrence, ThreeTarvikOnNewRoundNamesMakeOneRoundAndOneOpenBatchEach) {
  int const noms = compteDe("ZYL_CONCURRENCE_NOMS", 5);
  std::vector<Fichier> const fichiers = troisFichiers(
      "NR", noms, [](int poste, int i) { return "CLIENT " + std::to_string(poste) + " " + std::to_string(i); },
      [](int, int i) { return "NOUVELLE " + std::to_string(i); });
  ASSERT_TRUE(importeEnsemble(fichiers, "pause-vue,pause-validation"));
  EXPECT_EQ(valeurMulti("SELECT count(*) || ' ' || count(DISTINCT nom) FROM exp.tournee WHERE nom LIKE 'NOUVELLE %'"),
            std::to_string(noms) + " " + std::to_string(noms));
  EXPECT_EQ(valeurMulti("SELECT count(*) || ' ' || count(DISTINCT c.idtournee) FROM exp.consignation c JOIN "
                        "exp.tournee t ON t.id = c.idtournee WHERE t.nom LIKE 'NOUVELLE %' AND c.datecloture IS NULL"),
            std::to_string(noms) + " " + std::to_string(noms));
  verifieUneFois("NR", fichiers);
  EXPECT_EQ(lignesAvec(3, L"deadlock"), 0);
}

// Three tarvik started together on files that name the same new
// consignees, each file on its own round: one address of each, every unit
// stored once. The fault guarded: the addresses found or inserted without
// a lock by the import of each file, three of each (their parcels no
// longer group).
TEST_F(Concurrence, ThreeTarvikOnNewAddressesMakeOneAddressEach) {
  int const noms = compteDe("ZYL_CONCURRENCE_NOMS", 5);
  std::vector<Fichier> const fichiers = troisFichiers(
      "NA", noms, [](int, int i) { return "NOUVEAU CLIENT " + std::to_string(i); },
      [](int poste, int) { return "POSTE " + std::to_string(poste); });
  ASSERT_TRUE(importeEnsemble(fichiers, "pause-vue,pause-validation"));
  EXPECT_EQ(valeurMulti("SELECT count(*) || ' ' || count(DISTINCT nom) FROM exp.adresse WHERE nom LIKE "
                        "'NOUVEAU CLIENT %'"),
            std::to_string(noms) + " " + std::to_string(noms));
  // The shipper site's address, new too, and the carrier's.
  EXPECT_EQ(valeurMulti("SELECT count(*) - count(DISTINCT (nom, ligne1, codepostal)) FROM exp.adresse"), "0");
  verifieUneFois("NA", fichiers);
}

// Two tarvik started together on files whose rows name the same rounds in
// opposite orders, the rounds without an open batch (the state after a full
// closing), each row with a new consignee: no "deadlock detected" line,
// every unit stored once, one open batch per round. The fault guarded:
// each file locking a round as its rows meet it, the first holding the
// first rounds and waiting for the last, the second the reverse: a
// deadlock at each meeting, rows run again, a file given up and imported
// again at a later pass.
TEST_F(Concurrence, TwoTarvikCrossingRoundsInOppositeOrdersNeverDeadlock) {
  int const tournees = compteDe("ZYL_CONCURRENCE_TOURNEES", 10);
  auto const tournee = [](int i) { return "CROISEE " + std::to_string(i); };
  Fichier const amorce = unites(
      "amorce.csv", "XP-", deUnA(tournees), [](int) { return std::string("AMORCE"); }, tournee);
  depose(Prog::Tarvik, amorce);
  ASSERT_EQ(passe(Prog::Tarvik), 0);
  multi_.connecte().execute("UPDATE exp.consignation SET datecloture = now() WHERE datecloture IS NULL");

  std::vector<int> montant = deUnA(tournees);
  std::vector<int> descendant(montant.rbegin(), montant.rend());
  std::vector<Fichier> const fichiers = {
      unites("a.csv", "XA-", montant, [](int i) { return "CLIENT A " + std::to_string(i); }, tournee),
      unites("b.csv", "XB-", descendant, [](int i) { return "CLIENT B " + std::to_string(i); }, tournee)};
  ASSERT_TRUE(importeEnsemble(fichiers, "pause-vue,pause-validation"));
  EXPECT_EQ(lignesAvec(2, L"deadlock"), 0);
  EXPECT_EQ(stockes(Prog::Tarvik, "XA-"), std::multiset<std::string>(fichiers[0].bons.begin(), fichiers[0].bons.end()));
  EXPECT_EQ(stockes(Prog::Tarvik, "XB-"), std::multiset<std::string>(fichiers[1].bons.begin(), fichiers[1].bons.end()));
  EXPECT_EQ(valeurMulti("SELECT count(*) || ' ' || count(DISTINCT c.idtournee) FROM exp.consignation c WHERE "
                        "c.datecloture IS NULL"),
            std::to_string(tournees) + " " + std::to_string(tournees));
  EXPECT_EQ(valeurMulti("SELECT count(*) FROM fichierimporte WHERE nom LIKE '%/a.csv' OR nom LIKE '%/b.csv'"), "2");
}

}  // namespace
}  // namespace zyl::test
