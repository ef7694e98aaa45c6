// What the shipper reads: its flows, its current messages (and hiding
// one), the tracking of a note with its status pictures, the carrier's
// settings.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/flux.h"
#include "zyl/bavrin/message.h"
#include "zyl/bavrin/trace.h"
#include "zyl/bavrin/tracereport.h"
#include "zyl/bavrin/transporteur.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using bavrin::transporteur;

// Gathers each object's Label() in list order, so comparing the result to a vector checks the
// order as well as the texts.
std::vector<std::wstring> labels(metier::ListeObjets const& liste) {
  std::vector<std::wstring> resultat;
  for (auto const& objet : liste) resultat.push_back(objet->Label());
  return resultat;
}

// Builds a T on a recording connection and loads it from a one-row in-memory view with the given
// columns, so a derived field can be checked without a database; Premier() puts the view on its
// only row before Charge reads it.
template <class T>
boost::shared_ptr<T> charge(std::vector<std::wstring> colonnes, VueMemoire::Ligne ligne) {
  auto objet = boost::make_shared<T>(boost::make_shared<SgbdEnregistreur>(), false);
  auto vue = boost::make_shared<VueMemoire>(std::move(colonnes), std::vector<VueMemoire::Ligne>{std::move(ligne)});
  vue->Premier();
  objet->Charge(vue);
  return objet;
}

// Traced through the cases: a null or empty situation gives conteneur_pasdetraces whatever the
// justification; LIV with CFM and LIVCFM with an empty justification both give conteneur_livré, so
// the two fields are read joined; ECH with CFM is in progress; lowercase cfm or ABS after LIV give
// conteneur_livraisonpb, so the match is case-sensitive.
TEST(Suivi, TheStatusPictureOfAnEvent) {
  struct Cas {
    Variant situation, justification;
    std::wstring image;
  };
  std::vector<Cas> const cas = {
      {Variant(), Variant(L"CFM"), L"conteneur_pasdetraces"},
      {Variant(L""), Variant(L"CFM"), L"conteneur_pasdetraces"},
      {Variant(L"LIV"), Variant(L"CFM"), L"conteneur_livré"},
      {Variant(L"LIVCFM"), Variant(L""), L"conteneur_livré"},
      {Variant(L"ECH"), Variant(L"CFM"), L"conteneur_livraisonencours"},
      {Variant(L"LIV"), Variant(L"cfm"), L"conteneur_livraisonpb"},
      {Variant(L"LIV"), Variant(L"ABS"), L"conteneur_livraisonpb"},
  };
  for (Cas const& c : cas) {
    // Tags any failure with its pair, for example LIV/cfm, since every case runs in the same loop.
    SCOPED_TRACE(toUtf8(c.situation.Chaine() + L"/" + c.justification.Chaine()));
    auto const t = charge<bavrin::trace>({L"situation", L"justification"}, {c.situation, c.justification});
    EXPECT_EQ(t->get(L"suiviimage").Chaine(), c.image);
  }
  // A report's picture is statutsuivi followed by its status number, 3 giving statutsuivi3, and
  // the bare name when the status is null.
  EXPECT_EQ(charge<bavrin::tracereport>({L"statutsuivi"}, {Variant(3)})->get(L"suiviimage").Chaine(), L"statutsuivi3");
  EXPECT_EQ(charge<bavrin::tracereport>({L"statutsuivi"}, {Variant()})->get(L"suiviimage").Chaine(), L"statutsuivi");
  EXPECT_EQ(charge<bavrin::flux>({L"libelle"}, {Variant()})->Label(), L"");
}

// With no responder set, nom returns an empty text after exactly one statement, the lookup by key
// shown in the journal.
TEST(Parametres, AMissingKeyOrANullValueIsEmpty) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  EXPECT_EQ(transporteur::nom(enregistreur), L"");
  EXPECT_EQ(enregistreur->journal(), std::vector<std::wstring>{L"SELECT valeur FROM parametres WHERE cle = 'nom'"});
  // Every query now gets two rows, the first one null: referenceInovert still returns an empty
  // text, so only the first row is read and a null value is not skipped over to the second row.
  enregistreur->repondeur([](std::wstring const&) {
    return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"valeur"},
                                          std::vector<VueMemoire::Ligne>{{Variant()}, {Variant(L"second")}});
  });
  EXPECT_EQ(transporteur::referenceInovert(enregistreur), L"");
}

class Lectures : public AvecChargeur<Lectures> {
 protected:
  // Adds a second sender once for the whole suite and keeps its id in autre_, so tests can store
  // rows that the demo sender must not see.
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    autre_ = creeExpediteur(base(), "autre", L"autre");
  }
  static inline int autre_ = 0;
};

TEST_F(Lectures, TheCarriersSettings) {
  EXPECT_EQ(transporteur::nom(sgbd_), L"Transports Démo");
  EXPECT_EQ(transporteur::referenceInovert(sgbd_), L"TRDEMO");
}

// The demo sender's flows come back sorted by label and typed flux; once ecritChargeur is given
// the other sender's values the list is empty, because flows are read for the sender in use.
TEST_F(Lectures, FlowsOfTheConnectedSenderByName) {
  auto const liste = bavrin::flux::Liste(sgbd_);
  EXPECT_EQ(labels(liste), (std::vector<std::wstring>{L"Express", L"Messagerie"}));
  EXPECT_EQ(liste[0]->get(L"impression").Chaine(), L"Locale");
  EXPECT_EQ(liste[0]->NomType(), L"flux");
  ecritChargeur(L"autre", L"autre");
  EXPECT_TRUE(bavrin::flux::Liste(sgbd_).empty());
}

TEST_F(Lectures, CurrentMessagesAndHidingOne) {
  std::string const demo_ = std::to_string(demo());
  // Earlier test rows are deleted first, so the expected list holds however often the suite runs
  // against the same base.
  execute("DELETE FROM message WHERE corps LIKE 'essai%';"
          "INSERT INTO message (idexpediteur, emetteur, corps, debut, fin) VALUES"
          " (" + demo_ + ", 'A', 'essai futur', now() + interval '1 day', NULL),"
          " (" + demo_ + ", 'A', 'essai fini', now() - interval '2 day', now() - interval '1 day'),"
          " (" + demo_ + ", 'A', 'essai sans fin', now() - interval '1 day', NULL),"
          " (" + demo_ + ", 'A', 'essai ancien', now() - interval '3 day', now() + interval '1 day'),"
          " (" + std::to_string(autre_) + ", 'A', 'essai autre', now() - interval '1 day', NULL)");
  // Of the five rows only those already started and not yet ended, and belonging to the demo
  // sender, are listed: the future, the ended and the other sender's rows are left out, and the
  // fixture's welcome message comes last.
  auto const liste = bavrin::message::Liste(sgbd_);
  EXPECT_EQ(labels(liste), (std::vector<std::wstring>{L"essai ancien", L"essai sans fin",
                                                      L"Bienvenue sur le service d'expédition de Transports Démo."}));

  // Another sender's message cannot be hidden from here.
  int const autre = std::stoi(valeur("SELECT id FROM message WHERE corps = 'essai autre'"));
  // Hiding another sender's message leaves its end null, so it stays current for that sender.
  bavrin::message::Masquer(sgbd_, autre);
  EXPECT_EQ(valeur("SELECT fin IS NULL FROM message WHERE id = " + std::to_string(autre)), "t");

  // liste[1] is essai sans fin by the order just checked; once hidden, it is gone from the next
  // reading, while the earlier list keeps its objects.
  int const sansFin = static_cast<int>(liste[1]->get(L"id").Entier());
  bavrin::message::Masquer(sgbd_, sansFin);
  EXPECT_EQ(labels(bavrin::message::Liste(sgbd_)),
            (std::vector<std::wstring>{L"essai ancien", L"Bienvenue sur le service d'expédition de Transports Démo."}));
  EXPECT_EQ(liste[0]->NomType(), L"message");
}

TEST_F(Lectures, AMessageEndingNowIsStillCurrent) {
  // Inside one PostgreSQL transaction now() does not move, so the row's end equals the now() the
  // query compares it with; the row is still listed, so the end bound is inclusive, and the
  // rollback removes the row.
  sgbd_->BeginTransaction();
  sgbd_->ExecSQL(L"INSERT INTO message (idexpediteur, corps, debut, fin) VALUES (" + std::to_wstring(demo()) +
                 L", 'essai maintenant', now() - interval '1 hour', now())");
  auto const corps = labels(bavrin::message::Liste(sgbd_));
  sgbd_->Rollback();
  EXPECT_NE(std::find(corps.begin(), corps.end(), L"essai maintenant"), corps.end());
}

TEST_F(Lectures, TheTrackingOfANote) {
  // A whole note is built by hand with one static address used as both ends, one flow and a fixed
  // creation date, so the synthetic creation lines carry a known date.
  std::string const adresse = valeur("INSERT INTO adressestatique (nom) VALUES ('SUIVI') RETURNING id");
  std::string const flux = valeur("INSERT INTO fluxstatique (libelle, impression) VALUES ('Suivi', 'Dépôt') RETURNING id");
  std::string const note = valeur(
      "INSERT INTO lv (idexpediteur, idadresseexpedition, idadressedestination, idflux, datecreation) VALUES (" +
      std::to_string(demo()) + ", " + adresse + ", " + adresse + ", " + flux +
      ", '2024-01-01 08:00:00') RETURNING id");
  // C2 is inserted before C1, so the expected order shows traces grouped by container number
  // rather than by id.
  std::string const c2 = valeur("INSERT INTO conteneur (idlv, numero) VALUES (" + note + ", 'C2') RETURNING id");
  std::string const c1 = valeur("INSERT INTO conteneur (idlv, numero) VALUES (" + note + ", 'C1') RETURNING id");
  // Trace rows are inserted out of date order on purpose, so the list's own sorting is what puts
  // them in order.
  execute("INSERT INTO trace (date, situation, justification, idconteneur) VALUES"
          " ('2024-01-03 10:00:00', 'LIV', 'CFM', " + c1 + "), ('2024-01-02 09:00:00', 'ECH', 'CFM', " + c1 +
          "), ('2024-01-02 12:00:00', 'LIV', 'ABS', " + c2 + ");"
          "INSERT INTO tracereport (date, situation, justification, idlv) VALUES"
          " ('2024-01-02 09:00:00', 'ECH', 'CFM', " + note + "), ('2024-01-05 09:00:00', 'LIV', 'CFM', " + note + ")");
  int const id = std::stoi(note);

  // Each container starts with a creation line at the note's creation date, labelled CRE and
  // pictured as without traces, then its traces by date; a label is the date followed by situation
  // and justification.
  auto const traces = bavrin::trace::Liste(sgbd_, id);
  std::vector<std::wstring> vu;
  for (auto const& t : traces) {
    vu.push_back(t->get(L"conteneur_numero").Chaine() + L" " + t->Label() + L" " + t->get(L"suiviimage").Chaine());
  }
  EXPECT_EQ(vu, (std::vector<std::wstring>{
                    L"C1 01/01/2024 08:00:00CRE conteneur_pasdetraces",
                    L"C1 02/01/2024 09:00:00ECHCFM conteneur_livraisonencours",
                    L"C1 03/01/2024 10:00:00LIVCFM conteneur_livré",
                    L"C2 01/01/2024 08:00:00CRE conteneur_pasdetraces",
                    L"C2 02/01/2024 12:00:00LIVABS conteneur_livraisonpb",
                }));

  // The note number is set by the base on insert, so it is read back to build the expected label.
  std::wstring const numero = toUtf16(valeur("SELECT numero FROM lv WHERE id = " + note));
  // The two reports come newest first: the LIV/CFM of 5 January gets status 3, the ECH/CFM of 2
  // January status 1.
  auto const rapports = bavrin::tracereport::Liste(sgbd_, id);
  ASSERT_EQ(rapports.size(), 2u);
  EXPECT_EQ(rapports[0]->Label(), L"LIVCFM de " + numero + L" par ");
  EXPECT_EQ(rapports[0]->get(L"suiviimage").Chaine(), L"statutsuivi3");
  EXPECT_EQ(rapports[1]->get(L"suiviimage").Chaine(), L"statutsuivi1");
  EXPECT_EQ(rapports[1]->NomType(), L"tracereport");

  // An id with no note gives empty lists rather than an error.
  EXPECT_TRUE(bavrin::trace::Liste(sgbd_, 999999).empty());
  EXPECT_TRUE(bavrin::tracereport::Liste(sgbd_, 999999).empty());
}

}  // namespace
}  // namespace zyl::test
