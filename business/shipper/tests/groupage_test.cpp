// Note insertion with grouping, on the test database as the demo sender:
// which note receives the parcels, what the new or grouped note holds, and
// the lock that keeps the chosen note until the caller commits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/lv.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using bavrin::lv;

class Groupage : public AvecChargeur<Groupage> {
 protected:
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    execute("INSERT INTO option (code, libelle) VALUES ('A', 'grand A'), ('b', 'petit b')");
  }
  void SetUp() override {
    AvecChargeur::SetUp();
    execute("DELETE FROM lv; UPDATE expediteur SET limitecolis = 99 WHERE login = 'demo'");
  }

  // A note of the demo sender to the demo consignee on flow "Messagerie",
  // with one line of parcels.
  boost::shared_ptr<lv> saisie(int nombre = 1, int poids = 1000) { return saisieDemo(sgbd_, nombre, poids); }

  static std::string de(int idlv, std::string const& expression) {
    return valeur("SELECT " + expression + " FROM lv WHERE id = " + std::to_string(idlv));
  }
  static std::string liste(std::string const& sql) {
    std::string resultat;
    for (auto const& ligne : connexion().execute(sql)) resultat += (resultat.empty() ? "" : "|") + *ligne[0];
    return resultat;
  }
  static int nbLv() { return std::stoi(valeur("SELECT count(*) FROM lv")); }
};

TEST_F(Groupage, TheSameEntryTwiceGroupsOntoOneNoteWithSummedAmounts) {
  int const premiere = saisie()->insert();
  std::string const adresses = valeur("SELECT count(*) FROM adressestatique");
  int const seconde = saisie(2, 3000)->insert();
  EXPECT_NE(premiere, 0);
  EXPECT_EQ(seconde, premiere);
  EXPECT_EQ(nbLv(), 1);
  EXPECT_EQ(de(premiere, "(SELECT count(*) FROM conteneur WHERE idlv = lv.id)"), "3");
  EXPECT_EQ(de(premiere, "valeurdeclaree"), "1000");
  EXPECT_EQ(de(premiere, "contreremboursementdeclare"), "2000");
  EXPECT_EQ(de(premiere, "idexpediteur"), std::to_string(demo()));
  // The same frozen addresses and static flow serve both entries.
  EXPECT_EQ(valeur("SELECT count(*) FROM adressestatique"), adresses);
  EXPECT_EQ(valeur("SELECT count(*) FROM fluxstatique WHERE libelle = 'Messagerie'"), "1");
}

// The sender's parcel limit: 0 means none; a negative one leaves no room.
TEST_F(Groupage, TheParcelLimitDecidesWhetherANoteHasRoom) {
  struct Cas {
    int limite;
    bool groupe;
  };
  for (Cas const c : {Cas{0, true}, Cas{1, false}, Cas{2, true}, Cas{-1, false}}) {
    SCOPED_TRACE(c.limite);
    execute("DELETE FROM lv; UPDATE expediteur SET limitecolis = " + std::to_string(c.limite) +
            " WHERE login = 'demo'");
    int const premiere = saisie()->insert();
    int const seconde = saisie()->insert();
    EXPECT_EQ(seconde == premiere, c.groupe);
  }
}

TEST_F(Groupage, TheFullestOpenNoteWins) {
  execute("UPDATE expediteur SET limitecolis = 1 WHERE login = 'demo'");
  int const petite = saisie(1)->insert();
  int const grande = saisie(2)->insert();
  ASSERT_NE(grande, petite);
  execute("UPDATE expediteur SET limitecolis = 99 WHERE login = 'demo'");
  EXPECT_EQ(saisie(1)->insert(), grande);
}

// Option codes compare in code-point order, as the set keeps them: "A"
// before "b" whatever the database's collation.
TEST_F(Groupage, OptionCodesMustMatchForANoteWithOptions) {
  auto const avec = [&](std::set<std::wstring> options) {
    auto note = saisie();
    note->setOptions(options);
    return note->insert();
  };
  int const ab = avec({L"b", L"A"});
  EXPECT_EQ(liste("SELECT o.code FROM optionlv ol JOIN option o ON o.id = ol.idoption WHERE ol.idlv = " +
                  std::to_string(ab) + " ORDER BY o.code COLLATE \"C\""),
            "A|b");
  EXPECT_EQ(avec({L"A", L"b"}), ab);
  EXPECT_NE(avec({L"A"}), ab);
  EXPECT_NE(avec({L"A", L"b", L"LSA"}), ab);
  // A note without options goes onto any open note, options or not.
  // (ab is the fullest: it holds two parcels.)
  EXPECT_EQ(avec({}), ab);
}

// The planned date travels as a date-time literal, so the session's date
// style cannot swap day and month.
TEST_F(Groupage, APlannedDateGroupsUnderAnyDateStyle) {
  sgbd_->ExecSQL(L"SET DateStyle = 'ISO, MDY'");
  auto const planifiee = [&] {
    auto note = saisie();
    note->set(L"dateclotureprevue", Variant(L"03/05/2099"));
    return note->insert();
  };
  int const premiere = planifiee();
  EXPECT_EQ(planifiee(), premiere);
  EXPECT_EQ(de(premiere, "dateclotureprevue"), "2099-05-03 00:00:00");
}

TEST_F(Groupage, WithoutPlannedDateOnlyDueNotesAreJoined) {
  auto note = saisie();
  note->set(L"dateclotureprevue", Variant(datetime(L"03/05/2099 00:00:00")));
  int const future = note->insert();
  int const due = saisie()->insert();
  EXPECT_NE(due, future);
  EXPECT_EQ(de(due, "dateclotureprevue = date_trunc('day', localtimestamp)"), "t");
  EXPECT_EQ(saisie()->insert(), due);
  // An empty date is no date: the note joins the due one.
  auto vide = saisie();
  vide->set(L"dateclotureprevue", Variant(L""));
  EXPECT_EQ(vide->insert(), due);
}

TEST_F(Groupage, ALinesWeightIsSplitExactly) {
  auto note = saisie(3, 1000);
  note->colis.push_back({L"Vide", L"", L"", L"", 0, 500});
  int const id = note->insert();
  EXPECT_EQ(liste("SELECT poidsdeclare FROM conteneur WHERE idlv = " + std::to_string(id) + " ORDER BY id"),
            "334|333|333");
}

TEST_F(Groupage, ParcelNumbersAreWrittenForANoteOfOneLineOnly) {
  auto une = saisie(2);
  une->colis[0].numero = L"N1";
  une->colis[0].operateur = L"Quai 1";
  une->colis[0].tag = L"palette#imp'1";
  int const id = une->insert();
  EXPECT_EQ(liste("SELECT numero || '/' || operateur || '/' || tag FROM conteneur WHERE idlv = " +
                  std::to_string(id) + " ORDER BY id"),
            "N1/Quai 1/palette#imp'1|N1/Quai 1/palette#imp'1");

  execute("DELETE FROM lv");
  auto deux = saisie(1);
  deux->colis[0].numero = L"N1";
  deux->colis.push_back({L"Textile", L"", L"", L"N2", 1, 10});
  int const autre = deux->insert();
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE numero IN ('N1', 'N2') AND idlv = " +
                   std::to_string(autre)),
            "0");
}

TEST_F(Groupage, OrderReferencesAreSplitTrimmedAndKeptOnce) {
  auto note = saisie();
  note->set(L"identifiantcommande", Variant(L"A#A# B ##"));
  note->setReferences({L" E "});
  int const id = note->insert();
  EXPECT_EQ(note->references, (std::set<std::wstring>{L" E ", L"A", L"B"}));
  std::string const refs = "SELECT '[' || reference || ']' FROM commande WHERE idlv = " + std::to_string(id) +
                           " ORDER BY reference COLLATE \"C\"";
  EXPECT_EQ(liste(refs), "[ E ]|[A]|[B]");

  // Grouped: trimmed, empty ones skipped, known ones not repeated.
  auto suivante = saisie();
  suivante->set(L"identifiantcommande", Variant(L" C #A"));
  suivante->setReferences({L" D ", L"  "});
  ASSERT_EQ(suivante->insert(), id);
  EXPECT_EQ(liste(refs), "[ E ]|[A]|[B]|[C]|[D]");
}

TEST_F(Groupage, AGroupedNoteKeepsItsMessageAndFillsAnEmptyOne) {
  auto note = saisie();
  note->set(L"message", Variant(L"Sonner deux fois"));
  int const id = note->insert();
  auto suivante = saisie();
  suivante->set(L"message", Variant(L"Autre message"));
  suivante->set(L"instructions", Variant(L"Livrer à l'accueil"));
  ASSERT_EQ(suivante->insert(), id);
  EXPECT_EQ(de(id, "message"), "Sonner deux fois");
  EXPECT_EQ(de(id, "instructions"), "Livrer à l'accueil");
}

// The amounts are NOT NULL columns: absent ones count as 0.
TEST_F(Groupage, AbsentAmountsAreZero) {
  auto note = saisie();
  boost::shared_ptr<lv> nue = boost::make_shared<lv>(sgbd_, true);
  for (std::wstring const& nom : note->NomsChamps()) {
    if (nom != L"contreremboursement" && nom != L"valeurdeclaree") nue->set(nom, note->get(nom));
  }
  nue->colis = note->colis;
  int const id = nue->insert();
  EXPECT_EQ(de(id, "valeurdeclaree || '/' || contreremboursementdeclare"), "0/0");
  EXPECT_EQ(nue->insert(), id);
  EXPECT_EQ(saisie()->insert(), id);
  EXPECT_EQ(de(id, "valeurdeclaree || '/' || contreremboursementdeclare"), "500/1000");
}

TEST_F(Groupage, ADateThatIsNoneStopsTheInsertionBeforeAnyWrite) {
  std::string const avant = valeur("SELECT count(*) FROM adressestatique");
  auto note = saisie();
  note->set(L"destinataire_nom", Variant(L"NOUVEAU DESTINATAIRE"));
  note->set(L"dateclotureprevue", Variant(L"demain"));
  EXPECT_THROW(note->insert(), except::ZYLException);
  EXPECT_EQ(nbLv(), 0);
  EXPECT_EQ(valeur("SELECT count(*) FROM adressestatique"), avant);
}

TEST_F(Groupage, StaticFlowsAreFoundOrCreatedOnce) {
  int const id = lv::idFluxStatique(sgbd_, L"L'express du soir", L"Locale");
  EXPECT_EQ(lv::idFluxStatique(sgbd_, L"L'express du soir", L"Locale"), id);
  EXPECT_EQ(valeur("SELECT libelle || '/' || impression FROM fluxstatique WHERE id = " + std::to_string(id)),
            "L'express du soir/Locale");
  EXPECT_NE(lv::idFluxStatique(sgbd_, L"L'express du soir", L"Dépôt"), id);

  auto note = saisie();
  note->set(L"flux_libelle", Variant(L"L'express du soir"));
  note->set(L"flux_impression", Variant(L"Locale"));
  EXPECT_EQ(de(note->insert(), "idflux"), std::to_string(id));
}

// The note chosen for grouping stays locked until the caller's transaction
// ends, so another workstation's change (a closing) waits for it.
TEST_F(Groupage, TheGroupedNoteIsLockedUntilTheCallerCommits) {
  int const id = saisie()->insert();
  sgbd_->BeginTransaction();
  ASSERT_EQ(saisie()->insert(), id);

  std::atomic<bool> fini{false};
  std::string erreur;
  std::thread autre([&] {
    try {
      base().connecte().execute("UPDATE lv SET message = 'autre poste' WHERE id = " + std::to_string(id));
    } catch (std::exception const& e) {
      erreur = e.what();
    }
    fini = true;
  });
  bool attend = false;
  for (int i = 0; i < 200 && !attend; ++i) {
    attend = valeur("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                    "wait_event_type = 'Lock' AND query LIKE 'UPDATE lv SET message = ''autre poste''%'") == "1";
    if (!attend) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(attend);
  EXPECT_FALSE(fini);
  sgbd_->Commit();
  autre.join();
  EXPECT_EQ(erreur, "");
  EXPECT_EQ(de(id, "message"), "autre poste");
}

// Hostile texts through every text column the insertion writes, on a new
// note and grouped onto it: each stored as it stands, byte for byte, in
// the frozen addresses, the flow, the note, its parcels, its reference and
// its option; a NUL, which the server cannot store, refused with its reason
// before anything is written.
TEST_F(Groupage, HostileTextsAreStoredByteForByteInEveryColumn) {
  std::vector<std::wstring> const hostiles = {
      L"l'été",    L"');",       L"PRB6'); z", L"PRB5 -- z", L"a /* z",  L"$$ z $$", L"E'\\x'",
      L"a\\b\\", L"\\'",     L"a\nb\r\nc", L"\"q\";",   L"$zyl1$",  L"%_\\%",  L"a'';--",
  };
  auto const litteral = [](std::string const& texte) {
    std::string r = "'";
    for (char c : texte) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
  };
  auto const ecrit = [&](std::wstring const& v) {
    auto note = saisie(1, 1000);
    for (std::wstring const prefixe : {L"expediteur_", L"destinataire_"}) {
      for (wchar_t const* nom : {L"reference", L"nom", L"ligne1", L"ligne2", L"ligne3", L"ligne4", L"codepostal",
                                 L"ville", L"tag", L"telephone", L"libelle"}) {
        note->set(prefixe + nom, Variant(v));
      }
      note->set(prefixe + L"pays", Variant(v.substr(0, 3)));
    }
    note->set(L"flux_libelle", Variant(v));
    note->set(L"message", Variant(v));
    note->set(L"instructions", Variant(v));
    note->colis = {{v, v, v, v, 1, 1000}};
    note->setReferences({v});
    note->setOptions({v});
    return note;
  };

  for (std::wstring const& v : hostiles) {
    SCOPED_TRACE(toUtf8(v));
    execute("DELETE FROM lv; INSERT INTO option (code, libelle) VALUES (" + litteral(toUtf8(v)) +
            ", 'hostile') ON CONFLICT DO NOTHING");
    int const id = ecrit(v)->insert();
    ASSERT_NE(id, 0);
    EXPECT_EQ(ecrit(v)->insert(), id);
    std::string const attendu = toUtf8(v);
    std::string const note = std::to_string(id);
    for (char const* adresse : {"idadresseexpedition", "idadressedestination"}) {
      for (char const* colonne : {"reference", "nom", "ligne1", "ligne2", "ligne3", "ligne4", "codepostal", "ville",
                                  "tag", "telephone", "libelle"}) {
        EXPECT_EQ(valeur(std::string("SELECT a.") + colonne + " FROM adressestatique a JOIN lv ON a.id = lv." +
                         adresse + " WHERE lv.id = " + note),
                  attendu)
            << adresse << "." << colonne;
      }
      EXPECT_EQ(valeur(std::string("SELECT a.pays FROM adressestatique a JOIN lv ON a.id = lv.") + adresse +
                       " WHERE lv.id = " + note),
                toUtf8(v.substr(0, 3)));
    }
    EXPECT_EQ(de(id, "(SELECT libelle FROM fluxstatique WHERE id = lv.idflux)"), attendu);
    EXPECT_EQ(de(id, "message"), attendu);
    EXPECT_EQ(de(id, "instructions"), attendu);
    for (char const* colonne : {"marchandise", "operateur", "tag", "numero"}) {
      EXPECT_EQ(liste(std::string("SELECT ") + colonne + " = " + litteral(attendu) +
                      " FROM conteneur WHERE idlv = " + note + " ORDER BY id"),
                "t|t")
          << colonne;
    }
    EXPECT_EQ(liste("SELECT reference FROM commande WHERE idlv = " + note), attendu);
    EXPECT_EQ(liste("SELECT o.code FROM optionlv l JOIN option o ON o.id = l.idoption WHERE l.idlv = " + note),
              attendu);
  }

  // A NUL in any of them: refused, nothing written (the frozen addresses
  // of the entry exist already).
  saisie()->insert();
  execute("DELETE FROM lv");
  std::string const adresses = valeur("SELECT count(*) FROM adressestatique");
  std::wstring const nul(L"a\0b", 3);
  for (std::function<void(lv&)> const& place : std::vector<std::function<void(lv&)>>{
           [&](lv& n) { n.set(L"destinataire_nom", Variant(nul)); },
           [&](lv& n) { n.set(L"message", Variant(nul)); },
           [&](lv& n) { n.colis[0].numero = nul; },
           [&](lv& n) { n.setReferences({nul}); },
       }) {
    auto note = saisie();
    place(*note);
    EXPECT_EQ(echec([&] { note->insert(); }).message,
              L"Texte refusé : il contient un caractère nul (U+0000), que la base ne peut pas enregistrer.");
  }
  EXPECT_EQ(nbLv(), 0);
  EXPECT_EQ(valeur("SELECT count(*) FROM adressestatique"), adresses);
}

// The statements themselves: the lookup locks what it finds, and compares
// options in code-point order.
TEST(GroupageEnregistre, TheLookupLocksAndComparesOptionsByCodePoint) {
  Installation installation;
  ecritChargeur(L"demo", L"demo");
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  lv note(enregistreur, true);
  note.set(L"idadresseexpedition", Variant(11));
  note.set(L"idadressedestination", Variant(12));
  note.set(L"idflux", Variant(13));
  note.setOptions({L"b", L"A"});
  note.colis.push_back({L"Textile", L"", L"", L"", 2, 10});
  EXPECT_EQ(note.insert(), 0);  // the recording connection answers no row
  ASSERT_EQ(enregistreur->journal().size(), 2u);
  std::wstring const& recherche = enregistreur->journal()[0];
  EXPECT_NE(recherche.find(L"ORDER BY option.code COLLATE \"C\""), std::wstring::npos);
  EXPECT_NE(recherche.find(L"=('A,b')::text"), std::wstring::npos);
  EXPECT_NE(recherche.find(L"+ 2)"), std::wstring::npos);
  // Every candidate locked by id, then the one of most parcels first, the
  // lowest id among equals.
  EXPECT_TRUE(recherche.starts_with(L"SELECT id FROM lv WHERE id IN (SELECT id FROM lv\nWHERE datecloture IS NULL "))
      << toUtf8(recherche);
  EXPECT_TRUE(recherche.ends_with(L"\n ORDER BY id FOR UPDATE OF lv)\n ORDER BY (SELECT COUNT(*) FROM conteneur WHERE "
                                  L"conteneur.idlv = lv.id) DESC, id;"))
      << toUtf8(recherche);
  std::wstring const& script = enregistreur->journal()[1];
  EXPECT_TRUE(commencePar(script, L"INSERT INTO lv (portdu, contreremboursementdeclare, valeurdeclaree, idflux, "
                                  L"idadresseexpedition, idadressedestination, idexpediteur) VALUES ('f', 0, 0, 13, "
                                  L"11, 12, idexpediteur('demo', '"));
  EXPECT_TRUE(script.ends_with(L"\nSELECT currval('cle_lv') AS cle;"));
}

}  // namespace
}  // namespace zyl::test
