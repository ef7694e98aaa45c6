// Closing notes into batches and the other changes of state, as the demo
// sender, on the test database; the print journal that closings make.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Attentes.h"
#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/flux.h"
#include "zyl/bavrin/impressions.h"
#include "zyl/bavrin/lv.h"
#include "zyl/test/AutrePoste.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/PostesEnsemble.h"
#include "zyl/test/Relais.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using bavrin::lv;
using metier::ListeObjets;

// A date marked as not set, whose SQL form is null.
class DateNonFixee : public date {
 public:
  DateNonFixee() { valide = false; }
};

class Cloture : public AvecChargeur<Cloture> {
 protected:
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    autre_ = creeExpediteur(base(), "autre", L"autre");
    // Flows 2 and 4, sending addresses 10 and 11, out of the sequences' way.
    execute("SELECT setval('cle_fluxstatique', 100); SELECT setval('cle_adressestatique', 100);"
            "INSERT INTO fluxstatique (id, libelle, impression) VALUES (2, 'Deux', 'Dépôt'), (4, 'Quatre', 'Locale');"
            "INSERT INTO adressestatique (id, nom) VALUES (10, 'Siège'), (11, 'Entrepôt'), (12, 'Client');"
            // The notes each workstation's closings handed on.
            "CREATE TABLE remises (poste text, idlv bigint)");
  }
  void SetUp() override {
    AvecChargeur::SetUp();
    execute("DELETE FROM lv; DELETE FROM lotcloture; DELETE FROM appelroutine; DELETE FROM remises");
  }

  // A note of flow 2 or 4 from address 10 or 11, due today unless told.
  static int note(int flux, int adresse, std::string const& prevue = "date_trunc('day', localtimestamp)",
                  int expediteur = 0) {
    return std::stoi(valeur("INSERT INTO lv (idexpediteur, idadresseexpedition, idadressedestination, idflux, "
                            "dateclotureprevue) VALUES (" +
                            std::to_string(expediteur == 0 ? demo() : expediteur) + ", " + std::to_string(adresse) +
                            ", 12, " + std::to_string(flux) + ", " + prevue + ") RETURNING id"));
  }
  static constexpr char const* demain = "date_trunc('day', localtimestamp) + interval '1 day'";

  // The notes as a loaded list gives them.
  ListeObjets notes(std::vector<int> const& ids, boost::shared_ptr<bd::Sgbd> sgbd = nullptr) {
    ListeObjets resultat;
    for (int id : ids) {
      for (auto const& n : lv::Cherche(sgbd ? sgbd : sgbd_, id)) resultat.push_back(n);
    }
    return resultat;
  }
  static std::string de(int id, std::string const& expression) {
    return valeur("SELECT " + expression + " FROM lv WHERE id = " + std::to_string(id));
  }
  static std::string appels() {
    return valeur("SELECT COALESCE(string_agg(COALESCE(argument, '<null>'), ',' ORDER BY id), '') FROM appelroutine "
                  "WHERE routine = 'cloture'");
  }

  static inline int autre_ = 0;
};

TEST_F(Cloture, DueNotesCloseAtOneTimeWithOneBatchPerGroup) {
  std::vector<int> const quatre = {note(4, 10), note(4, 10), note(4, 10)};
  std::vector<int> const deux = {note(2, 10), note(2, 10)};
  lv::cloture(notes({quatre[0], deux[0], quatre[1], deux[1], quatre[2]}));

  EXPECT_EQ(valeur("SELECT count(DISTINCT datecloture) || '/' || count(*) FROM lv WHERE datecloture IS NOT NULL"),
            "1/5");
  std::string const lotDeux = de(deux[0], "numerolot");
  std::string const lotQuatre = de(quatre[0], "numerolot");
  EXPECT_NE(lotDeux, lotQuatre);
  EXPECT_EQ(valeur("SELECT count(DISTINCT numerolot) FROM lv WHERE idflux = 2"), "1");
  EXPECT_EQ(valeur("SELECT count(DISTINCT numerolot) FROM lv WHERE idflux = 4"), "1");
  // Group (2, 10) before (4, 10): its batch was drawn first.
  EXPECT_EQ(appels(), lotDeux + "," + lotQuatre);
  EXPECT_EQ(valeur("SELECT string_agg(numerolot || ':' || nblv, ',' ORDER BY numerolot) FROM lotcloture"),
            lotDeux + ":2," + lotQuatre + ":3");
}

TEST_F(Cloture, TheScriptGroupsByFlowThenAddress) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  ListeObjets selection;
  int const lignes[][3] = {{9, 4, 11}, {3, 4, 10}, {8, 2, 10}, {5, 4, 10}};
  for (auto const& [id, flux, adresse] : lignes) {
    auto n = boost::make_shared<lv>(enregistreur, false);
    n->set(L"id", Variant(id));
    n->set(L"idflux", Variant(flux));
    n->set(L"idadresseexpedition", Variant(adresse));
    selection.push_back(n);
  }
  lv::cloture(selection);
  ASSERT_EQ(enregistreur->journal().size(), 1u);
  std::wstring const script = enregistreur->journal().front();
  auto const ici = [&](std::wstring const& morceau) { return script.find(morceau); };
  // Each group closes and numbers its notes in one statement, which
  // returns them.
  EXPECT_EQ(script.find(L"datecloture = NOW() WHERE"), std::wstring::npos);
  EXPECT_NE(ici(L"SET datecloture = NOW(), numerolot = (SELECT nextnumero('J')) WHERE idexpediteur = "),
            std::wstring::npos);
  std::wstring const suite =
      L") RETURNING id) SELECT array_agg(id) INTO groupe FROM f; IF groupe IS NOT NULL THEN CALL "
      L"cloture(currentnumero('J'))";
  EXPECT_LT(ici(L"id IN (8" + suite), ici(L"id IN (3, 5" + suite));
  EXPECT_LT(ici(L"id IN (3, 5" + suite), ici(L"id IN (9" + suite));
  EXPECT_EQ(ici(L"DO $zyl1$ DECLARE"), script.find(L"DO "));
  // The notes locked in one order before anything changes.
  EXPECT_LT(ici(L"AND datecloture IS NULL AND id IN (3, 5, 8, 9) ORDER BY id FOR UPDATE; "), ici(L"UPDATE lv"));
  // Then what it closed, and what it found closed, of the whole selection.
  EXPECT_GT(ici(L"AND datecloture IS NOT NULL AND id IN (3, 5, 8, 9);"), ici(L"END $zyl1$;"));
}

// In a fresh session no batch number has been drawn yet: the group with
// nothing due must neither fail nor complete another group's batch.
TEST_F(Cloture, AGroupWithNothingDueIsLeftAlone) {
  int const futur = note(2, 10, demain);
  int const du = note(4, 10);
  auto fraiche = creePostgres(base(), L"fraiche");
  fraiche->Connecte(L"bavrin_test");
  lv::cloture(notes({futur, du}, fraiche));
  EXPECT_EQ(de(futur, "COALESCE(numerolot, '<null>') || (datecloture IS NULL)"), "<null>true");
  EXPECT_EQ(appels(), de(du, "numerolot"));
  EXPECT_EQ(valeur("SELECT count(*) FROM lotcloture"), "1");

  // The note due tomorrow drops out of the reload.
  ListeObjets rechargees = notes({futur, du});
  lv::rechargeCloturees(sgbd_, rechargees, L"");
  ASSERT_EQ(rechargees.size(), 1u);
  EXPECT_EQ(rechargees.front()->get(L"id").Entier(), du);
  EXPECT_EQ(toUtf8(rechargees.front()->get(L"numerolot").Chaine()), de(du, "numerolot"));
}

// Two workstations over one list of notes in progress: the second closes
// one note after the first read the list, then the first closes the whole
// list. Each closing hands on the notes it closed, and those only; the
// first finds the other one closed already. The reload after the closing
// then gives back only its own. Before, the closing told nothing and its
// caller reloaded the whole selection, the note closed elsewhere with it,
// which went into a second DISPOR file and printed again.
TEST_F(Cloture, EachClosingHandsOnTheNotesItClosedAndThoseOnly) {
  std::vector<int> const ids = {note(4, 10), note(4, 10), note(2, 10), note(4, 11)};
  int const demainAussi = note(4, 10, demain);
  ListeObjets const liste = notes({ids[0], ids[1], ids[2], ids[3], demainAussi});

  auto autrePoste = creePostgres(base(), L"poste2");
  autrePoste->Connecte(L"bavrin_test poste2");
  lv::BilanCloture const autre = lv::cloture(notes({ids[1]}, autrePoste));
  EXPECT_EQ(autre.cloturees, (std::set<long long>{ids[1]}));
  EXPECT_TRUE(autre.dejaCloturees.empty());

  lv::BilanCloture const bilan = lv::cloture(liste);
  // The note due tomorrow stays open, in neither set.
  EXPECT_EQ(bilan.cloturees, (std::set<long long>{ids[0], ids[2], ids[3]}));
  EXPECT_EQ(bilan.dejaCloturees, (std::set<long long>{ids[1]}));
  // The note closed elsewhere keeps the other closing's batch.
  EXPECT_NE(de(ids[1], "numerolot"), de(ids[0], "numerolot"));
  EXPECT_EQ(appels(), de(ids[1], "numerolot") + "," + de(ids[2], "numerolot") + "," + de(ids[0], "numerolot") +
                          "," + de(ids[3], "numerolot"));

  ListeObjets rechargees = liste;
  std::erase_if(rechargees, [&](auto const& n) { return bilan.cloturees.count(n->get(L"id").Entier()) == 0; });
  lv::rechargeCloturees(sgbd_, rechargees, L"id");
  std::vector<long long> lues;
  for (auto const& n : rechargees) lues.push_back(n->get(L"id").Entier());
  EXPECT_EQ(lues, (std::vector<long long>{ids[0], ids[2], ids[3]}));

  // Nothing left to close: it closes none and finds the four closed.
  lv::BilanCloture const rien = lv::cloture(liste);
  EXPECT_TRUE(rien.cloturees.empty());
  EXPECT_EQ(rien.dejaCloturees, (std::set<long long>{ids[0], ids[1], ids[2], ids[3]}));

  // Another sender's closed note in a list is not the sender's to count.
  int const etrangere = note(4, 10, "DEFAULT", autre_);
  execute("UPDATE lv SET datecloture = now() WHERE id = " + std::to_string(etrangere));
  EXPECT_TRUE(lv::cloture(notes({etrangere})).dejaCloturees.empty());
}

// Two workstations closing the sender's due notes at once, round after
// round, each from the list it read: every closed note is handed on by
// exactly one closing, and each closing accounts for its whole list
// (closed by it or found closed), whatever the other did meanwhile.
TEST_F(Cloture, TwoWorkstationsClosingAtOnceHandOnEachNoteOnce) {
  auto const remet = [](bd::Sgbd const& sgbd, char const* poste, std::set<long long> const& ids) {
    for (long long id : ids) {
      sgbd.ExecSQL(L"INSERT INTO remises VALUES ('" + toUtf16(poste) + L"', " + std::to_wstring(id) + L")");
    }
  };
  AutrePoste autre([&remet](std::function<bool()> const& continuer) {
    auto sgbd = creePostgres(base(), L"poste2");
    sgbd->Connecte(L"bavrin_test poste2");
    while (continuer()) {
      auto const liste = lv::ListeEnCours(sgbd, L"", L"", L"", lv::StatutLvEnCours::ACloturer, {});
      remet(*sgbd, "autre", lv::cloture(liste).cloturees);
    }
  });
  constexpr int kTours = 100;
  int incomplets = 0;
  for (int tour = 0; tour < kTours; ++tour) {
    for (int i = 0; i < 3; ++i) note(4, 10);
    auto const liste = lv::ListeEnCours(sgbd_, L"", L"", L"", lv::StatutLvEnCours::ACloturer, {});
    lv::BilanCloture const bilan = lv::cloture(liste);
    remet(*sgbd_, "moi", bilan.cloturees);
    std::set<long long> tous = bilan.cloturees;
    tous.insert(bilan.dejaCloturees.begin(), bilan.dejaCloturees.end());
    if (tous.size() != liste.size() || tous.size() != bilan.cloturees.size() + bilan.dejaCloturees.size()) {
      ++incomplets;
    }
  }
  EXPECT_TRUE(autre.arrete()) << "the other workstation failed";
  auto const reste = lv::ListeEnCours(sgbd_, L"", L"", L"", lv::StatutLvEnCours::ACloturer, {});
  remet(*sgbd_, "moi", lv::cloture(reste).cloturees);
  EXPECT_EQ(incomplets, 0);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE datecloture IS NULL"), "0");
  EXPECT_EQ(valeur("SELECT count(*) FROM lv"), std::to_string(3 * kTours));
  // Each note handed on once.
  EXPECT_EQ(valeur("SELECT count(*) FROM remises"), std::to_string(3 * kTours));
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE id NOT IN (SELECT idlv FROM remises)"), "0");
  // Both workstations did close notes.
  EXPECT_EQ(valeur("SELECT count(DISTINCT poste) FROM remises"), "2");
}

// Two workstations close the sender's notes at the same moment, round
// after round: one from the list it reads then, the other from a list it
// read before another window moved every note to the other flow (notes
// written after their creation), so that each closing's statements, one per
// flow, take the notes in another order. A third session holds the notes
// until both closings wait for them, then lets them go at once. Neither
// closing fails, every note closes once, handed on by exactly one closing.
// Before, each statement locked its notes as it changed them: each closing
// held the notes of its first flow while waiting for those the other held,
// and the server rolled one back with "deadlock detected".
// ZYL_TOURS_CLOTURES sets the number of rounds.
TEST_F(Cloture, TwoClosingsOfOverlappingSelectionsNeverDeadlock) {
  char const* const reglage = std::getenv("ZYL_TOURS_CLOTURES");
  int const tours = reglage != nullptr ? std::stoi(reglage) : 5;
  constexpr int kNotes = 10;
  struct Lue {
    int id, flux;
  };
  Connexion gardienne = base().connecte();
  Connexion observatrice = base().connecte();
  int echecs = 0;
  for (int tour = 0; tour < tours; ++tour) {
    // The list as one workstation read it: half the notes in each flow.
    std::vector<Lue> avant;
    for (int i = 0; i < kNotes; ++i) {
      int const flux = i % 2 == 0 ? 2 : 4;
      avant.push_back({note(flux, 10), flux});
    }
    execute("UPDATE lv SET idflux = 6 - idflux, datemodification = now() WHERE datecloture IS NULL");
    gardienne.execute("BEGIN; SELECT id FROM lv WHERE datecloture IS NULL FOR UPDATE");
    PostesEnsemble postes(2, [&](int rang, std::function<void()> const& depart) {
      auto sgbd = creePostgres(base(), L"poste");
      sgbd->Connecte(L"bavrin_test poste");
      ListeObjets liste;
      if (rang == 0) {
        liste = lv::ListeEnCours(sgbd, L"", L"", L"", lv::StatutLvEnCours::ACloturer, {});
      } else {
        for (Lue const& l : avant) {
          auto n = boost::make_shared<lv>(sgbd, false);
          n->set(L"id", Variant(l.id));
          n->set(L"idflux", Variant(l.flux));
          n->set(L"idadresseexpedition", Variant(10));
          liste.push_back(n);
        }
      }
      depart();
      for (long long id : lv::cloture(liste).cloturees) {
        sgbd->ExecSQL(L"INSERT INTO remises VALUES ('" + std::to_wstring(rang) + L"', " + std::to_wstring(id) + L")");
      }
    });
    postes.lache();
    EXPECT_TRUE(attendent(observatrice, 2)) << "the closings never both waited";
    gardienne.execute("COMMIT");
    echecs += postes.attend();
  }
  EXPECT_EQ(echecs, 0) << "closings that failed, in " << tours << " rounds";
  // Every note closed, and handed on by exactly one closing.
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE datecloture IS NULL"), "0");
  EXPECT_EQ(valeur("SELECT count(*) || '/' || count(DISTINCT idlv) FROM remises"),
            std::to_string(tours * kNotes) + "/" + std::to_string(tours * kNotes));
}

// A closing locks its notes by ascending id; another workstation changes
// the same notes at once: moves them to another flow, replans, prints or
// deletes them. Their notes were written again in descending order, so the
// plan of a plain statement reads them so; a third session holds the
// middle note until both wait. Before, those statements locked the notes
// as their plan read them: each held what the other waited for, and the
// server rolled one back with "deadlock detected". ZYL_TOURS_CLOTURES sets
// the number of rounds of each.
TEST_F(Cloture, AClosingAndAChangeOfTheSameNotesNeverDeadlock) {
  char const* const reglage = std::getenv("ZYL_TOURS_CLOTURES");
  int const tours = reglage != nullptr ? std::stoi(reglage) : 1;
  using Change = std::function<void(ListeObjets const&)>;
  struct Cas {
    char const* nom;
    Change change;
  };
  Cas const cas[] = {
      {"changeFlux", [](ListeObjets const& l) { lv::changeFlux(l, 2); }},
      {"replanifie", [](ListeObjets const& l) { lv::replanifie(l, date(3, date::Mai, 2099)); }},
      {"imprime", [](ListeObjets const& l) { lv::imprime(l.front()->getBase(), l); }},
      {"eraseListe", [](ListeObjets const& l) { lv::eraseListe(l.front()->getBase(), l); }},
  };
  Connexion gardienne = base().connecte();
  Connexion observatrice = base().connecte();
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    for (int tour = 0; tour < tours; ++tour) {
      std::vector<int> ids;
      for (int i = 0; i < 6; ++i) ids.push_back(note(4, 10));
      for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        execute("UPDATE lv SET idadressedestination = 11 WHERE id = " + std::to_string(*it));
      gardienne.execute("BEGIN; SELECT 1 FROM lv WHERE id = " + std::to_string(ids[2]) + " FOR UPDATE");
      PostesEnsemble postes(2, [&](int rang, std::function<void()> const& depart) {
        auto sgbd = creePostgres(base(), L"poste");
        sgbd->Connecte(L"bavrin_test poste");
        ListeObjets const liste = notes(ids, sgbd);
        depart();
        if (rang == 0) {
          lv::cloture(liste);
        } else {
          c.change(liste);
        }
      });
      postes.lache();
      EXPECT_TRUE(attendent(observatrice, 2)) << "both never waited";
      gardienne.execute("COMMIT");
      EXPECT_EQ(postes.attend(), 0) << "workstations that failed, round " << tour;
    }
  }
}

// The link lost after the server ran the closing's script, before its
// answer came back: the connector sends the script again on a renewed
// link. That second run closes nothing more, and the closing still hands
// back what the first one closed, by its mark. Before, it handed back
// nothing, and the notes closed by the first run were never sent.
TEST_F(Cloture, AClosingWhoseAnswerIsLostHandsBackWhatItClosed) {
  std::vector<int> const ids = {note(4, 10), note(4, 10), note(2, 10)};
  auto const relais = Relais::versSocket(BaseDeTest::hote() + "/.s.PGSQL." + BaseDeTest::port());
  auto const sgbd = connexionParRelais(base(), relais->port());
  relais->perdReponse("numerolot = (SELECT nextnumero('J'))");
  lv::BilanCloture const bilan = lv::cloture(notes(ids, sgbd), lv::Remise::ParLAppelant);
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(bilan.cloturees, (std::set<long long>(ids.begin(), ids.end())));
  EXPECT_TRUE(bilan.dejaCloturees.empty());
  // Closed once: two groups, two batches.
  EXPECT_EQ(valeur("SELECT count(DISTINCT numerolot) FROM lv"), "2");
  EXPECT_EQ(appels(), de(ids[2], "numerolot") + "," + de(ids[0], "numerolot"));
  lv::remiseFaite(sgbd, bilan.jeton);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");
}

// A closing that hands its notes on keeps its mark on them, and its
// session holds it, until they are handed on. Another workstation's
// closing takes over only the notes of a closing no session holds any
// more (let go after a failure, or its session ended), and then it alone;
// a closing whose link was renewed meanwhile holds its notes again, and
// one whose notes another closing handed on holds nothing.
TEST_F(Cloture, NotesLeftUnhandedGoToOneNextClosing) {
  std::vector<int> const ids = {note(4, 10), note(2, 10)};
  std::set<long long> const tous(ids.begin(), ids.end());
  auto poste2 = creePostgres(base(), L"poste2");
  poste2->Connecte(L"bavrin_test poste2");
  auto poste3 = creePostgres(base(), L"poste3");
  poste3->Connecte(L"bavrin_test poste3");

  // Closed without anyone to hand them on: no mark.
  lv::BilanCloture const sansRemise = lv::cloture(notes({note(4, 11)}));
  EXPECT_EQ(sansRemise.jeton, 0);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");

  lv::BilanCloture const bilan = lv::cloture(notes(ids), lv::Remise::ParLAppelant);
  ASSERT_NE(bilan.jeton, 0);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture = " + std::to_string(bilan.jeton)), "2");
  lv::ClotureARemettre const tenue = lv::cloturesARemettre(poste2);
  EXPECT_TRUE(tenue.prises.empty()) << "held by its session";
  EXPECT_EQ(tenue.tenuesAilleurs, 2u) << "its notes counted, left to it";
  EXPECT_EQ(lv::cloturesARemettre(sgbd_).tenuesAilleurs, 0u) << "its own session counts nothing";
  // Held, the notes record the file their closing claimed, byte for byte.
  std::wstring const fichier = L"/srv/l'envoi \"dispor\"/dispor20260105100000.edi";
  EXPECT_EQ(lv::retientCloture(sgbd_, bilan.jeton, fichier), lv::Retenue::Oui);
  EXPECT_EQ(valeur("SELECT count(DISTINCT fichiercloture) || '/' || count(*) FROM lv WHERE jetoncloture = " +
                   std::to_string(bilan.jeton)),
            "1/2");

  // Let go after a failure: the next closing takes it, and only that one.
  lv::relacheCloture(sgbd_, bilan.jeton);
  auto const reprises = lv::cloturesARemettre(poste2);
  ASSERT_EQ(reprises.prises.size(), 1u);
  EXPECT_EQ(reprises.tenuesAilleurs, 0u);
  EXPECT_EQ(reprises.prises.begin()->first, bilan.jeton);
  EXPECT_EQ(reprises.prises.begin()->second.ids, tous);
  EXPECT_EQ(reprises.prises.begin()->second.fichier, fichier);
  EXPECT_TRUE(lv::cloturesARemettre(poste3).prises.empty());
  lv::remiseFaite(poste2, bilan.jeton);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");
  // The file they went in stays with them.
  EXPECT_EQ(valeur("SELECT string_agg(DISTINCT fichiercloture, '|') || ' ' || count(*) FROM lv WHERE fichiercloture "
                   "IS NOT NULL"),
            toUtf8(fichier) + " 2");
  EXPECT_TRUE(lv::cloturesARemettre(poste3).prises.empty());
  // The first session, its notes handed on by the other, holds nothing.
  EXPECT_EQ(lv::retientCloture(sgbd_, bilan.jeton), lv::Retenue::Non);
  EXPECT_EQ(valeur("SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database WHERE l.locktype = "
                   "'advisory' AND d.datname = current_database()"),
            "0");

  // A session that ends leaves its closing to the next one.
  std::vector<int> const autres = {note(4, 10), note(4, 10)};
  {
    auto poste4 = creePostgres(base(), L"poste4");
    poste4->Connecte(L"bavrin_test poste4");
    ASSERT_NE(lv::cloture(notes(autres, poste4), lv::Remise::ParLAppelant).jeton, 0);
    std::string const pid = toUtf8(premiere(*poste4, L"SELECT pg_backend_pid()"));
    poste4->Deconnecte();
    // Gone on the server's side too before another looks.
    tueServeur(pid);
  }
  auto const abandonnees = lv::cloturesARemettre(poste3).prises;
  ASSERT_EQ(abandonnees.size(), 1u);
  EXPECT_EQ(abandonnees.begin()->second.ids, (std::set<long long>(autres.begin(), autres.end())));
  EXPECT_EQ(abandonnees.begin()->second.fichier, L"") << "it claimed no file";
  lv::remiseFaite(poste3, abandonnees.begin()->first);

  // A link renewed under a closing: its session held nothing any more, and
  // holds its closing again before its notes go on.
  auto const relais = Relais::versSocket(BaseDeTest::hote() + "/.s.PGSQL." + BaseDeTest::port());
  auto const sgbd = connexionParRelais(base(), relais->port());
  lv::BilanCloture const renouvelee = lv::cloture(notes({note(4, 10)}, sgbd), lv::Remise::ParLAppelant);
  relais->perdReponse("SELECT 'apres la cloture'");
  premiere(*sgbd, L"SELECT 'apres la cloture'");
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(lv::retientCloture(sgbd, renouvelee.jeton), lv::Retenue::Oui);
  EXPECT_TRUE(lv::cloturesARemettre(poste2).prises.empty());
  lv::remiseFaite(sgbd, renouvelee.jeton);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");
}

// A DISPOR name goes out once. Recording a closing's file refuses a name
// that notes of another closing carry, whatever the folder (one folder
// reached by two paths) and the sender (senders sharing a folder), marked
// or handed on, and records nothing: the closing stays held and records
// the next name. The notes of its own closing never refuse it (its
// request sent again), nor do notes closed before files were kept. Before,
// the notes lost their file once handed on and any name was recorded: a
// file sent had left the folder, and its name went out a second time. A
// note closed again under a mark carries no file until its closing
// records one.
TEST_F(Cloture, AFileNameAnotherClosingUsedIsNeverRecordedAgain) {
  int const autre = note(4, 10, "date_trunc('day', localtimestamp)", autre_);
  execute("UPDATE lv SET datecloture = now(), numerolot = 'J01AUTRE', fichiercloture = "
          "'/mnt/partage/dispor/dispor20260105100000.edi' WHERE id = " +
          std::to_string(autre));
  int const ancienne = note(4, 10);
  execute("UPDATE lv SET datecloture = now(), numerolot = 'J01ANCIEN' WHERE id = " + std::to_string(ancienne));
  std::vector<int> const ids = {note(4, 10), note(2, 11)};
  lv::BilanCloture const bilan = lv::cloture(notes(ids), lv::Remise::ParLAppelant);
  ASSERT_NE(bilan.jeton, 0);
  auto const fichierDe = [](long long jeton) {
    return valeur("SELECT COALESCE(string_agg(DISTINCT fichiercloture, '|'), '<aucun>') FROM lv WHERE jetoncloture = " +
                  std::to_string(jeton));
  };
  std::wstring const dossier = L"/srv/l'envoi/";
  EXPECT_EQ(lv::retientCloture(sgbd_, bilan.jeton, dossier + L"dispor20260105100000.edi"),
            lv::Retenue::NomDejaUtilise);
  EXPECT_EQ(fichierDe(bilan.jeton), "<aucun>");
  EXPECT_EQ(lv::retientCloture(sgbd_, bilan.jeton, dossier + L"dispor20260105100001.edi"), lv::Retenue::Oui);
  EXPECT_EQ(lv::retientCloture(sgbd_, bilan.jeton, dossier + L"dispor20260105100001.edi"), lv::Retenue::Oui)
      << "its own notes refused the name";
  EXPECT_EQ(fichierDe(bilan.jeton), "/srv/l'envoi/dispor20260105100001.edi");

  // Another workstation's closing: the name refused while the first one's
  // notes are marked, and once they are handed on.
  auto poste2 = creePostgres(base(), L"poste2");
  poste2->Connecte(L"bavrin_test poste2");
  int const sienne = note(4, 10);
  lv::BilanCloture const seconde = lv::cloture(notes({sienne}, poste2), lv::Remise::ParLAppelant);
  ASSERT_NE(seconde.jeton, 0);
  EXPECT_EQ(lv::retientCloture(poste2, seconde.jeton, L"/media/envoi/dispor20260105100001.edi"),
            lv::Retenue::NomDejaUtilise);
  lv::remiseFaite(sgbd_, bilan.jeton);
  EXPECT_EQ(lv::retientCloture(poste2, seconde.jeton, L"dispor20260105100001.edi"), lv::Retenue::NomDejaUtilise);
  EXPECT_EQ(fichierDe(seconde.jeton), "<aucun>");
  EXPECT_EQ(lv::retientCloture(poste2, seconde.jeton, L"/media/envoi/dispor20260105100002.edi"), lv::Retenue::Oui);
  lv::remiseFaite(poste2, seconde.jeton);
  EXPECT_EQ(valeur("SELECT string_agg(id || ' ' || COALESCE(fichiercloture, '<aucun>'), ', ' ORDER BY id) FROM lv"),
            std::to_string(autre) + " /mnt/partage/dispor/dispor20260105100000.edi, " + std::to_string(ancienne) +
                " <aucun>, " + std::to_string(ids[0]) + " /srv/l'envoi/dispor20260105100001.edi, " +
                std::to_string(ids[1]) + " /srv/l'envoi/dispor20260105100001.edi, " + std::to_string(sienne) +
                " /media/envoi/dispor20260105100002.edi");

  // Closed again (opened by hand in between), under a new mark.
  execute("UPDATE lv SET datecloture = NULL, numerolot = NULL WHERE id = " + std::to_string(ids[0]));
  lv::BilanCloture const encore = lv::cloture(notes({ids[0]}), lv::Remise::ParLAppelant);
  ASSERT_NE(encore.jeton, 0);
  lv::relacheCloture(sgbd_, encore.jeton);
  auto const reprises = lv::cloturesARemettre(poste2).prises;
  ASSERT_EQ(reprises.count(encore.jeton), 1u);
  EXPECT_EQ(reprises.at(encore.jeton).fichier, L"") << "the file of an earlier closing taken for its own";
  lv::remiseFaite(poste2, encore.jeton);
}

TEST_F(Cloture, AClosedNoteKeepsItsDateAndBatch) {
  int const ancienne = note(4, 10);
  execute("UPDATE lv SET datecloture = '2026-01-05 10:00:00', numerolot = 'J01ANCIEN' WHERE id = " +
          std::to_string(ancienne));
  int const nouvelle = note(4, 10);
  lv::cloture(notes({ancienne, nouvelle}));
  EXPECT_EQ(de(ancienne, "datecloture || ' ' || numerolot"), "2026-01-05 10:00:00 J01ANCIEN");
  EXPECT_NE(de(nouvelle, "numerolot"), "J01ANCIEN");
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE numerolot = 'J01ANCIEN'"), "1");
}

// A closing numbers the notes it closes, and those only: a note closed
// earlier in the same transaction (NOW() is the same) keeps its batch.
TEST_F(Cloture, TwoClosingsInOneTransactionLeaveTheFirstNoteInItsBatch) {
  int const premiere = note(4, 10);
  int const seconde = note(4, 10);
  sgbd_->BeginTransaction();
  lv::cloture(notes({premiere}));
  lv::cloture(notes({premiere, seconde}));
  sgbd_->Commit();
  std::string const lotPremiere = de(premiere, "numerolot");
  std::string const lotSeconde = de(seconde, "numerolot");
  EXPECT_NE(lotPremiere, "<null>");
  EXPECT_NE(lotSeconde, "<null>");
  EXPECT_NE(lotPremiere, lotSeconde);
  EXPECT_EQ(appels(), lotPremiere + "," + lotSeconde);
  EXPECT_EQ(valeur("SELECT string_agg(numerolot || ':' || nblv, ',' ORDER BY numerolot) FROM lotcloture"),
            lotPremiere + ":1," + lotSeconde + ":1");
}

TEST_F(Cloture, ALoginHoldingDollarsClosesNormally) {
  std::string const login = "a$$b'$zyl1$";
  int const expediteur = creeExpediteur(base(), login, L"mot$$passe");
  ecritChargeur(toUtf16(login), L"mot$$passe");
  int const id = note(4, 10, "date_trunc('day', localtimestamp)", expediteur);
  lv::cloture(notes({id}));
  EXPECT_EQ(de(id, "datecloture IS NOT NULL AND numerolot IS NOT NULL"), "t");
}

// A note replanned without a date is due today, like one entered without
// one, and the next closing takes it.
TEST_F(Cloture, ReplanningWithoutADateMakesNotesDueToday) {
  std::vector<int> const ids = {note(4, 10, demain), note(4, 10, demain)};
  lv::cloture(notes(ids));
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE datecloture IS NOT NULL"), "0");
  lv::replanifie(notes(ids), DateNonFixee());
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE dateclotureprevue = date_trunc('day', localtimestamp) AND "
                   "datemodification IS NOT NULL"),
            "2");
  lv::cloture(notes(ids));
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE datecloture IS NOT NULL"), "2");

  lv::replanifie(notes({note(4, 10)}), date(3, date::Mai, 2099));
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE dateclotureprevue = '2099-05-03'"), "1");
}

TEST_F(Cloture, BatchNumbersAreDrawnOneByOne) {
  std::wstring const premier = lv::nextNumeroLot(sgbd_);
  std::wstring const second = lv::nextNumeroLot(sgbd_);
  EXPECT_EQ(premier.substr(0, 1), L"J");
  EXPECT_NE(premier, second);
  EXPECT_EQ(lv::nextNumeroLot(boost::make_shared<SgbdEnregistreur>()), L"");
}

TEST_F(Cloture, PrintingAndDeletingTouchOnlyTheSendersNotes) {
  int const ouverte = note(4, 10);
  int const fermee = note(4, 10);
  int const etrangere = note(4, 10, "DEFAULT", autre_);
  execute("UPDATE lv SET datecloture = now() WHERE id = " + std::to_string(fermee));
  lv::imprime(sgbd_, notes({ouverte, etrangere}));
  EXPECT_EQ(valeur("SELECT string_agg(id::text, ',') FROM lv WHERE dateimpression IS NOT NULL"),
            std::to_string(ouverte));
  lv::eraseListe(sgbd_, notes({ouverte, fermee, etrangere}));
  EXPECT_EQ(valeur("SELECT string_agg(id::text, ',' ORDER BY id) FROM lv"),
            std::to_string(fermee) + "," + std::to_string(etrangere));
}

TEST_F(Cloture, DeletionRequestsOncePerClosedNoteWithTheReasonCut) {
  int const ouverte = note(4, 10);
  int const fermee = note(4, 10);
  int const etrangere = note(4, 10, "DEFAULT", autre_);
  execute("UPDATE lv SET datecloture = now() WHERE id IN (" + std::to_string(fermee) + ", " +
          std::to_string(etrangere) + ")");
  std::wstring const motif = L"L'adresse est fausse " + std::wstring(120, L'x');
  lv::demandeSuppression(sgbd_, notes({ouverte, fermee, etrangere}), motif);
  lv::demandeSuppression(sgbd_, notes({ouverte, fermee, etrangere}), L"encore");
  EXPECT_EQ(valeur("SELECT string_agg(idlv || ':' || length(motif), ',') FROM demandesuppressionlv"),
            std::to_string(fermee) + ":100");
  EXPECT_EQ(valeur("SELECT motif FROM demandesuppressionlv"), toUtf8(motif.substr(0, 100)));
}

TEST_F(Cloture, ChangingFlowsMovesOnlyTheSendersNotesOpenOrClosed) {
  int const ouverte = note(2, 10);
  int const fermee = note(2, 10);
  int const etrangere = note(2, 10, "DEFAULT", autre_);
  execute("UPDATE lv SET datecloture = now() WHERE id = " + std::to_string(fermee));
  lv::changeFlux(notes({ouverte, fermee, etrangere}), 4);
  EXPECT_EQ(valeur("SELECT string_agg(idflux::text, ',' ORDER BY id) FROM lv"), "4,4,2");

  // By a flow object: its static flow is found or created.
  auto flux = boost::make_shared<bavrin::flux>(sgbd_, false);
  flux->set(L"libelle", Variant(L"Nouveau'flux"));
  flux->set(L"impression", Variant(L"Locale"));
  lv::changeFlux(notes({ouverte}), flux);
  EXPECT_EQ(de(ouverte, "(SELECT libelle FROM fluxstatique WHERE id = lv.idflux)"), "Nouveau'flux");
  EXPECT_EQ(valeur("SELECT count(*) FROM fluxstatique WHERE libelle = 'Nouveau''flux'"), "1");

  // No note: the flow is not even looked up.
  auto jamais = boost::make_shared<bavrin::flux>(sgbd_, false);
  jamais->set(L"libelle", Variant(L"Jamais"));
  jamais->set(L"impression", Variant(L"Locale"));
  lv::changeFlux(ListeObjets{}, jamais);
  EXPECT_EQ(valeur("SELECT count(*) FROM fluxstatique WHERE libelle = 'Jamais'"), "0");
}

// Listed as due from the very time it is planned for, closed only after.
TEST_F(Cloture, ANoteDueThisVeryInstantIsListedButNotClosed) {
  int const id = note(4, 10);
  sgbd_->BeginTransaction();
  sgbd_->ExecSQL(L"UPDATE lv SET dateclotureprevue = NOW() WHERE id = " + std::to_wstring(id));
  auto const dues = lv::ListeEnCours(sgbd_, L"", L"", L"", lv::StatutLvEnCours::ACloturer, {});
  ASSERT_EQ(dues.size(), 1u);
  lv::cloture(dues);
  EXPECT_EQ(lv::Cherche(sgbd_, id).front()->get(L"datecloture").Chaine(), L"");
  sgbd_->Rollback();
}

// Ids go into the statements as whole numbers only: a text that is not one
// stops the call before anything is sent.
TEST_F(Cloture, AnIdThatIsNotANumberStopsTheCallBeforeAnythingIsSent) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  auto n = boost::make_shared<lv>(enregistreur, false);
  n->set(L"id", Variant(L"1) OR (1=1"));
  n->set(L"tag", Variant(L"a#b"));
  ListeObjets const liste = {n};
  std::pair<char const*, std::function<void()>> const operations[] = {
      {"cloture", [&] { lv::cloture(liste); }},
      {"imprime", [&] { lv::imprime(enregistreur, liste); }},
      {"eraseListe", [&] { lv::eraseListe(enregistreur, liste); }},
      {"demandeSuppression", [&] { lv::demandeSuppression(enregistreur, liste, L"motif"); }},
      {"replanifie", [&] { lv::replanifie(liste, date(3, date::Mai, 2099)); }},
      {"changeFlux", [&] { lv::changeFlux(liste, 4); }},
      {"rechargeCloturees", [&] {
         ListeObjets copie = liste;
         lv::rechargeCloturees(enregistreur, copie, L"");
       }},
      {"conteneur::Liste", [&] { bavrin::conteneur::Liste(enregistreur, liste); }},
      {"conteneur::AffecteDateImpression", [&] { bavrin::conteneur::AffecteDateImpression(liste); }},
      {"conteneur::eraseListe", [&] { bavrin::conteneur::eraseListe(enregistreur, liste); }},
      {"conteneur::nettoyerTag", [&] { bavrin::conteneur::nettoyerTag(liste); }},
      {"conteneur::conteneursPourDispor", [&] { bavrin::conteneur::conteneursPourDispor(liste); }},
  };
  for (auto const& [nom, operation] : operations) {
    SCOPED_TRACE(nom);
    EXPECT_THROW(operation(), except::VariantException);
  }
  EXPECT_TRUE(enregistreur->journal().empty());
  EXPECT_EQ(n->get(L"tag").Chaine(), L"a#b");
}

// A write by id with an object that has no id (a note built in memory)
// stops before anything is sent, naming the class and the operation:
// written as 0, it would change nothing and look like a success.
TEST_F(Cloture, AWriteWithoutAnIdIsRefusedBeforeAnythingIsSent) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  auto avecId = boost::make_shared<lv>(enregistreur, false);
  avecId->set(L"id", Variant(4));
  auto sansId = boost::make_shared<lv>(enregistreur, true);
  sansId->set(L"idflux", Variant(4));
  ListeObjets const liste = {avecId, sansId};
  std::pair<std::wstring, std::function<void()>> const operations[] = {
      {L"lv::cloture", [&] { lv::cloture(liste); }},
      {L"lv::imprime", [&] { lv::imprime(enregistreur, liste); }},
      {L"lv::eraseListe", [&] { lv::eraseListe(enregistreur, liste); }},
      {L"lv::demandeSuppression", [&] { lv::demandeSuppression(enregistreur, liste, L"motif"); }},
      {L"lv::replanifie", [&] { lv::replanifie(liste, date(3, date::Mai, 2099)); }},
      {L"lv::changeFlux", [&] { lv::changeFlux(liste, 4); }},
      {L"conteneur::eraseListe", [&] { bavrin::conteneur::eraseListe(enregistreur, liste); }},
  };
  for (auto const& [nom, operation] : operations) {
    SCOPED_TRACE(toUtf8(nom));
    EXPECT_EQ(refus(operation), nom + L" impossible : l'objet n'a pas d'identifiant");
  }
  EXPECT_TRUE(enregistreur->journal().empty());
}

// --- The print journal -----------------------------------------------------------

TEST(Journal, CaptionsAndLabels) {
  struct Cas {
    std::wstring impression;
    int nblv;
    std::wstring libelle, label;
  };
  std::vector<Cas> const cas = {
      {L"Dépôt", 1, L"Un journal (1 lettre de voiture)", L"01/03/2026 10:00:00\tjournal (1 lettre de voiture)\tFlux : F"},
      {L"Locale", 3, L"3 lettres de voiture", L"01/03/2026 10:00:00\t3 lettres de voiture\tFlux : F"},
      {L"Dépôt", 2, L"Un journal (2 lettres de voiture)", L"01/03/2026 10:00:00\tjournal (2 lettres de voiture)\tFlux : F"},
      {L"locale", 1, L"Un journal (1 lettre de voiture)", L"01/03/2026 10:00:00\tjournal (1 lettre de voiture)\tFlux : F"},
  };
  for (Cas const& c : cas) {
    auto ligne = boost::make_shared<bavrin::impressions>(boost::make_shared<SgbdEnregistreur>(), false);
    auto vue = boost::make_shared<VueMemoire>(
        std::vector<std::wstring>{L"date", L"nblv", L"flux", L"impression"},
        std::vector<VueMemoire::Ligne>{
            {Variant(datetime(L"01/03/2026 10:00:00")), Variant(c.nblv), Variant(L"F"), Variant(c.impression)}});
    vue->Premier();
    ligne->Charge(vue);
    EXPECT_EQ(ligne->get(L"libelle").Chaine(), c.libelle);
    EXPECT_EQ(ligne->Label(), c.label);
  }
}

TEST_F(Cloture, TheJournalHasOneRowPerClosingSecondAndFlow) {
  auto const ferme = [&](int flux, std::string const& quand, int expediteur = 0) {
    execute("UPDATE lv SET datecloture = '" + quand + "' WHERE id = " +
            std::to_string(note(flux, 10, "DEFAULT", expediteur)));
  };
  ferme(4, "2026-03-01 10:00:00.2");
  ferme(4, "2026-03-01 10:00:00.7");
  ferme(4, "2026-03-01 10:00:00.9");
  ferme(2, "2026-03-01 10:00:00.5");
  ferme(2, "2026-03-02 09:00:00");
  ferme(2, "2026-03-03 09:00:00", autre_);

  auto const lignes = bavrin::impressions::ListeDernieres(sgbd_, 100);
  std::vector<std::wstring> libelles;
  for (auto const& l : lignes) libelles.push_back(l->get(L"date").Chaine() + L" " + l->get(L"libelle").Chaine());
  ASSERT_EQ(libelles.size(), 3u);
  EXPECT_EQ(libelles[0], L"02/03/2026 09:00:00 Un journal (1 lettre de voiture)");
  std::set<std::wstring> const memeSeconde(libelles.begin() + 1, libelles.end());
  EXPECT_EQ(memeSeconde, (std::set<std::wstring>{L"01/03/2026 10:00:00 3 lettres de voiture",
                                                 L"01/03/2026 10:00:00 Un journal (1 lettre de voiture)"}));
  EXPECT_EQ(bavrin::impressions::ListeDernieres(sgbd_, 1).size(), 1u);
  EXPECT_TRUE(bavrin::impressions::ListeDernieres(sgbd_, 0).empty());

  // The notes of a row, by its flow and second.
  for (auto const& l : lignes) {
    if (l->get(L"idflux").Entier() != 4) continue;
    EXPECT_EQ(lv::Liste(sgbd_, 4, l->get(L"date").DateTime()).size(), 3u);
  }
  EXPECT_TRUE(lv::Liste(sgbd_, 4, datetime::DateNulle()).empty());
}

}  // namespace
}  // namespace zyl::test
