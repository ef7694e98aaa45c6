// The two depot imports over 10,000 generated rows each (parcels grouped
// onto the notes of 300 consignees; whole notes of one or two parcels),
// with the address web service off, next to COPY ... FROM STDIN of the same
// rows into a staging table of the file's columns. The suite's goal for
// imports: within five times the time of COPY. Counters: rows per second
// of each, their ratio, the statements the import sends per row and the
// share of the import's time spent inside the connection's calls, both
// measured by a connection that wraps the connector's. Beside them, COPY
// of the rows the import wrote back into its own tables, with their keys,
// triggers and checks: what the database itself costs for them.
//
// Each import runs twice: on the server's socket, and through a proxy on
// 127.0.0.1 that holds every packet 0.5 ms each way (a 1 ms round trip,
// as on a network), COPY going through the same proxy.
//
// The connector is loaded from the connectors folder of the build; the
// database is a fresh depot copy of the test server's template (PGHOST,
// PGPORT, PGUSER, as scripts/bench exports them).
#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/dossan/conteneur.h"
#include "zyl/dossan/expediteur.h"
#include "zyl/dossan/lv.h"
#include "zyl/except.h"
#include "zyl/listevilles.h"
#include "zyl/test/BancBase.h"
#include "zyl/test/BancReseau.h"
#include "zyl/textes.h"

namespace {

constexpr int kLignes = 10000;
constexpr int kDestinataires = 300;
constexpr std::chrono::microseconds kDelai{500};

// The tables a depot import writes its notes and parcels to, parents first.
std::vector<zyl::test::TableEcrite> const kTablesEcrites{{"lv"},       {"conteneur"},   {"optionlv"},
                                                        {"commande"}, {"tracereport"}, {"appelroutine"}};

using zyl::test::copieEntrante;
using zyl::test::executeLibpq;

struct Fichier {
  std::string colonnes;
  std::vector<std::string> lignes;
};

char const* const Villes[][2] = {{"75011", "PARIS"}, {"69003", "LYON"}, {"13002", "MARSEILLE"}, {"33000", "BORDEAUX"}};

Fichier fichierColis() {
  Fichier f{"expediteur_reference;destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;"
            "destinataire_telephone;poids;marchandise;numero;identifiantcommande;datecloture",
            {}};
  for (int i = 0; i < kLignes; ++i) {
    int const a = i % kDestinataires;
    auto const& ville = Villes[a % 4];
    std::ostringstream l;
    l << "BENCH;CLIENT " << a << ";" << a << " RUE DE LA GARE;" << ville[0] << ";" << ville[1] << ";01020304"
      << a % 100 << ";" << (i % 50) / 10.0 + 0.25 << ";Pièces;C" << i << ";CMD-" << a << ";05/01/2024 1"
      << i % 10 << ":00:00";
    f.lignes.push_back(l.str());
  }
  return f;
}

Fichier fichierLv() {
  Fichier f{"expediteur_reference;expediteur_nom;expediteur_ligne1;expediteur_codepostal;expediteur_ville;"
            "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;numero;"
            "detailconteneurs;options;identifiantcommande;portdu;message",
            {}};
  for (int i = 0; i < kLignes; ++i) {
    int const a = i % kDestinataires;
    auto const& ville = Villes[a % 4];
    std::ostringstream l;
    l << "BENCH;Expéditeur du banc;1 RUE DE LA GARE;69007;LYON;CLIENT " << a << ";" << a << " RUE DU PORT;"
      << ville[0] << ";" << ville[1] << ";B" << i << ";P" << i << "A#1500#" << (i % 2 ? "P" + std::to_string(i) + "B#2000" : "")
      << ";" << (i % 3 ? "LSA#1" : "") << ";CMD-" << i << ";" << i % 2 << ";Appeler avant";
    f.lignes.push_back(l.str());
  }
  return f;
}

std::string octets(std::string const& type, Fichier const& f) {
  std::string texte =
      "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\n" + type + "\r\n" + f.colonnes +
      "\r\n";
  for (auto const& l : f.lignes) texte += l + "\r\n";
  return texte;
}

// The rows as COPY text: ';' becomes the tab, backslashes doubled.
std::string texteCopie(Fichier const& f) {
  std::string texte;
  for (auto const& l : f.lignes) {
    for (char c : l) {
      if (c == ';') texte += '\t';
      else if (c == '\\') texte += "\\\\";
      else texte += c;
    }
    texte += '\n';
  }
  return texte;
}

std::string tableDeTransit(Fichier const& f) {
  std::string sql = "CREATE TEMP TABLE transit (";
  std::istringstream noms(f.colonnes);
  bool premier = true;
  for (std::string nom; std::getline(noms, nom, ';'); premier = false) sql += (premier ? "" : ", ") + nom + " text";
  return sql + ")";
}

using Entree = void (*)(boost::shared_ptr<zyl::bd::Sgbd> const&, zyl::bd::VueCSV const*, int&, int&, std::wostream&,
                        std::wostream&, zyl::observateur*);

void mesure(benchmark::State& etat, std::string const& type, Fichier const& fichier, Entree entree, bool reseau) {
  zyl::test::BancBase<> banc("dossan_bench", ZYL_BENCH_DOSSIER_PROGRAMME);
  if (!banc.erreur.empty()) {
    etat.SkipWithError(banc.erreur.c_str());
    return;
  }
  // Through the proxy: the import's connection, counted, and COPY's.
  std::unique_ptr<zyl::test::BancReseau> parProxy;
  boost::shared_ptr<zyl::test::SgbdCompteur> compteur = banc.compteur;
  PGconn* conn = banc.conn.get();
  if (reseau) {
    parProxy = std::make_unique<zyl::test::BancReseau>(*banc.base, L"dossan_bench", kDelai);
    if (!parProxy->erreur.empty()) {
      etat.SkipWithError(parProxy->erreur.c_str());
      return;
    }
    compteur = parProxy->compteur;
    conn = parProxy->conn.get();
  }
  auto const villes =
      banc.dossier.ecrit("villes.txt", "75011 PARIS\n69003 LYON\n69007 LYON\n13002 MARSEILLE\n33000 BORDEAUX\n");
  std::filesystem::create_directories(zyl::toUtf8(zyl::chemins::get(L"villes")));
  zyl::utils::ListeVilles::AjoutePhonex(zyl::toUtf16(villes.string()),
                                        zyl::chemins::get(L"villes") + L"fr.villes");
  zyl::bd::VueCSV const vue(zyl::toUtf16(banc.dossier.ecrit("import.csv", octets(type, fichier)).string()), L';');

  std::string erreur;
  try {
    // The sender every row names.
    zyl::dossan::expediteur exp(banc.compteur, true);
    for (auto const& [champ, valeur] :
         std::vector<std::pair<std::wstring, std::wstring>>{{L"reference", L"BENCH"}, {L"nomcomplet", L"Expéditeur du banc"},
                                                            {L"libelle", L"Siège"}, {L"ligne1", L"1 RUE DE LA GARE"},
                                                            {L"codepostal", L"69007"}, {L"ville", L"LYON"},
                                                            {L"pays", L"fr"}, {L"fluxdefaut", L"Messagerie"}}) {
      exp.set(champ, valeur);
    }
    exp.set(L"estutilisable", true);
    exp.insert();
  } catch (zyl::except::ZYLException const& e) {
    etat.SkipWithError(zyl::toUtf8(std::wstring(e.getTitre()) + L" : " + e.getMessage()).c_str());
    return;
  }
  if (!executeLibpq(conn, tableDeTransit(fichier), erreur)) {
    etat.SkipWithError(erreur.c_str());
    return;
  }
  std::string const copie = texteCopie(fichier);

  double secondesImport = 0, secondesCopie = 0, attente = 0;
  long long envois = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    if (!executeLibpq(conn, "DELETE FROM lv; TRUNCATE transit", erreur)) break;
    compteur->envois = 0;
    compteur->attente = 0;
    etat.ResumeTiming();

    auto const debut = std::chrono::steady_clock::now();
    int reussites = 0, echecs = 0;
    std::wostringstream ok, rates;
    // As kaldun runs it: the file's rows in one transaction, each isolated.
    compteur->BeginTransaction();
    entree(compteur, &vue, reussites, echecs, ok, rates, nullptr);
    compteur->Commit();
    secondesImport += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    envois += compteur->envois;
    attente += compteur->attente;

    etat.PauseTiming();
    if (reussites != kLignes) {
      erreur = "rows rejected: " + std::to_string(echecs);
      break;
    }
    auto const debutCopie = std::chrono::steady_clock::now();
    if (!copieEntrante(conn, "transit", copie, erreur)) break;
    secondesCopie += std::chrono::duration<double>(std::chrono::steady_clock::now() - debutCopie).count();
    etat.ResumeTiming();
  }
  if (!erreur.empty()) {
    etat.SkipWithError(erreur.c_str());
    return;
  }
  zyl::test::rapporteImport(etat, static_cast<double>(etat.iterations()) * kLignes, secondesImport, secondesCopie,
                            envois, attente);
  zyl::utils::ListeVilles::reinitialisePourTest();
  // What the same rows cost the database itself, written by COPY into the
  // tables the last import filled.
  zyl::test::rapporteRecopie(etat, conn, kTablesEcrites, secondesImport / static_cast<double>(etat.iterations()));
}

void BM_ImportColis(benchmark::State& etat) {
  mesure(etat, "conteneur", fichierColis(), &zyl::dossan::conteneur::importe, false);
}
BENCHMARK(BM_ImportColis)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ImportColisReseau(benchmark::State& etat) {
  mesure(etat, "conteneur", fichierColis(), &zyl::dossan::conteneur::importe, true);
}
BENCHMARK(BM_ImportColisReseau)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ImportLv(benchmark::State& etat) { mesure(etat, "lv", fichierLv(), &zyl::dossan::lv::importe, false); }
BENCHMARK(BM_ImportLv)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ImportLvReseau(benchmark::State& etat) { mesure(etat, "lv", fichierLv(), &zyl::dossan::lv::importe, true); }
BENCHMARK(BM_ImportLvReseau)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
