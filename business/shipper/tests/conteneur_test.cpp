// Parcels as the demo sender sees them: their lists and numbering within
// a note, the label selections by flow, note and printer with their print
// stamps, the printer routing of tags, the parcels handed to the DISPOR
// file, and writes refused for another sender's parcels.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/lv.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using bavrin::conteneur;
using metier::ListeObjets;

// "id:position/nbcolis" of each parcel.
std::string rangs(ListeObjets const& liste) {
  std::string resultat;
  for (auto const& colis : liste) {
    if (!resultat.empty()) resultat += " ";
    resultat += std::to_string(colis->get(L"id").Entier()) + ":" + std::to_string(colis->get(L"position").Entier()) +
                "/" + std::to_string(colis->get(L"nbcolis").Entier());
  }
  return resultat;
}

TEST(ConteneurCharge, TypesAndDepartment) {
  struct Cas {
    Variant codepostal;
    std::wstring departement;
  };
  for (Cas const& c : {Cas{Variant(L"75011"), L"75"}, Cas{Variant(L"7"), L"7"}, Cas{Variant(), L""}}) {
    auto colis = boost::make_shared<conteneur>(boost::make_shared<SgbdEnregistreur>(), false);
    auto vue = boost::make_shared<VueMemoire>(
        std::vector<std::wstring>{L"numero", L"destinataire_codepostal", L"lv_contreremboursement"},
        std::vector<VueMemoire::Ligne>{{Variant(L"C01000A"), c.codepostal, Variant(1250)}});
    vue->Premier();
    colis->Charge(vue);
    EXPECT_EQ(colis->get(L"destinataire_departement").Chaine(), c.departement);
    EXPECT_EQ(colis->get(L"lv_contreremboursement").TypeReel(), Variant::tMonnaie);
    EXPECT_EQ(colis->get(L"lv_contreremboursement").Monnaie(), money(1250));
    // Missing from the row: a money 0.
    EXPECT_EQ(colis->get(L"lv_valeurdeclaree").TypeReel(), Variant::tMonnaie);
    EXPECT_EQ(colis->get(L"lv_valeurdeclaree").Monnaie(), money(0));
    EXPECT_EQ(colis->Label(), L"C01000A");
    EXPECT_FALSE(colis->champExiste(L"estinactif"));
  }
}

TEST(ConteneurSansBase, EmptyListsSendNothing) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  EXPECT_TRUE(conteneur::Liste(enregistreur, ListeObjets{}).empty());
  conteneur::AffecteDateImpression({});
  conteneur::eraseListe(enregistreur, {});
  conteneur::nettoyerTag({});
  EXPECT_TRUE(conteneur::conteneursPourDispor({}).empty());
  EXPECT_TRUE(enregistreur->journal().empty());
}

TEST(ConteneurSansBase, ThePrinterOfATag) {
  std::pair<std::wstring, std::wstring> const cas[] = {
      {L"a#b#c", L"c"}, {L"abc", L"abc"}, {L"abc#", L""}, {L"", L""}, {L"palette 3#ETIQ2", L"ETIQ2"}, {L"#x", L"x"}};
  for (auto const& [tag, imprimante] : cas) EXPECT_EQ(conteneur::Imprimante(tag), imprimante) << toUtf8(tag);
}

class Conteneurs : public AvecChargeur<Conteneurs> {
 protected:
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    autre_ = creeExpediteur(base(), "autre", L"autre");
    execute("SELECT setval('cle_lv', 1000); SELECT setval('cle_conteneur', 1000)");
  }
  void SetUp() override {
    AvecChargeur::SetUp();
    execute("DELETE FROM lv");
  }

  // Note id of the demo sender (or another) with parcels id*10+1...,
  // weighing 1000 g each; "tags" gives the first parcels' tags.
  static void note(int id, int colis, std::string const& flux = "Messagerie", int expediteur = 0,
                   std::vector<std::string> const& tags = {}) {
    NoteDeTest n;
    n.id = id;
    n.flux = flux;
    n.expediteur = expediteur;
    n.colis.assign(static_cast<std::size_t>(colis), NoteDeTest::Colis{});
    for (std::size_t i = 0; i < tags.size(); ++i) n.colis[i].tag = tags[i];
    creeNote(connexion(), n);
  }
  ListeObjets notes(std::initializer_list<int> ids) {
    ListeObjets resultat;
    for (int id : ids) {
      auto n = boost::make_shared<bavrin::lv>(sgbd_, false);
      n->set(L"id", Variant(id));
      resultat.push_back(n);
    }
    return resultat;
  }
  static std::string imprimes(std::string const& condition = "true") {
    return valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NOT NULL AND " + condition);
  }

  static inline int autre_ = 0;
};

TEST_F(Conteneurs, ParcelsAreNumberedWithinTheirNote) {
  note(7, 3);
  note(9, 2);
  EXPECT_EQ(rangs(conteneur::Liste(sgbd_, notes({7, 9}))), "71:1/3 72:2/3 73:3/3 91:1/2 92:2/2");
  EXPECT_EQ(rangs(conteneur::ListeEnCours(sgbd_)), "71:1/3 72:2/3 73:3/3 91:1/2 92:2/2");
  EXPECT_EQ(rangs(conteneur::Liste(sgbd_, 9)), "91:1/2 92:2/2");
  EXPECT_TRUE(conteneur::Liste(sgbd_, 8).empty());
  execute("UPDATE lv SET datecloture = now() WHERE id = 7");
  EXPECT_EQ(rangs(conteneur::ListeEnCours(sgbd_)), "91:1/2 92:2/2");
}

// A printed parcel keeps its rank among its note's parcels but is not
// selected again; pickup requests, closed notes and other senders' notes
// are left out.
TEST_F(Conteneurs, UnprintedParcelsByFlow) {
  note(7, 3);
  note(9, 2, "Express");
  note(11, 1, "Enlèvement");
  note(12, 1);
  note(13, 1, "Messagerie", autre_);
  note(14, 1, "L'express");
  execute("UPDATE conteneur SET dateimpression = now() WHERE id = 72;"
          "UPDATE lv SET datecloture = now() WHERE id = 12");
  EXPECT_EQ(rangs(conteneur::nonImprimes(sgbd_, L"")), "71:1/3 73:3/3 91:1/2 92:2/2 141:1/1");
  EXPECT_EQ(rangs(conteneur::nonImprimes(sgbd_, L"L'express")), "141:1/1");
  EXPECT_EQ(rangs(conteneur::nonImprimes(sgbd_, L"Express")), "91:1/2 92:2/2");
  EXPECT_EQ(rangs(conteneur::nonImprimes(sgbd_, L"Enlèvement")), "111:1/1");
  EXPECT_EQ(rangs(conteneur::nonImprimes(sgbd_, L"express")), "");
  // Nothing is stamped by this selection.
  EXPECT_EQ(imprimes(), "1");
  auto const selection = conteneur::nonImprimes(sgbd_, L"Express");
  // A claim stamps only what no one stamped, in the claimer's transaction.
  sgbd_->BeginTransaction();
  EXPECT_EQ(rangs(conteneur::reserveImpression(selection)), "91:1/2 92:2/2");
  sgbd_->Rollback();
  conteneur::AffecteDateImpression({selection[0]});
  EXPECT_EQ(rangs(conteneur::reserveImpression(selection)), "92:2/2");
  EXPECT_TRUE(conteneur::reserveImpression(selection).empty());
  EXPECT_EQ(imprimes("idlv = 9"), "2");
  EXPECT_EQ(rangs(conteneur::nonImprimes(sgbd_, L"Express")), "");
}

TEST_F(Conteneurs, UnprintedParcelsOfANoteAreStampedOnce) {
  note(7, 3);
  execute("UPDATE conteneur SET dateimpression = now() WHERE id = 72");
  auto const premiere = conteneur::nonImprimes(sgbd_, 7);
  EXPECT_EQ(rangs(premiere), "71:1/3 73:3/3");
  EXPECT_FALSE(premiere.front()->get(L"dateimpression").Chaine().empty());
  EXPECT_EQ(imprimes("idlv = 7"), "3");
  EXPECT_EQ(rangs(conteneur::nonImprimes(sgbd_, 7)), "");

  // The stamps belong to the caller's transaction.
  note(9, 2);
  sgbd_->BeginTransaction();
  EXPECT_EQ(rangs(conteneur::nonImprimes(sgbd_, 9)), "91:1/2 92:2/2");
  sgbd_->Rollback();
  EXPECT_EQ(imprimes("idlv = 9"), "0");
}

TEST_F(Conteneurs, PrintersFromTags) {
  note(7, 5, "Messagerie", 0, {"a#b#c", "abc", "abc#", "palette 3#ETIQ2", "x#imp'1"});
  note(9, 1, "Messagerie", autre_, {"z#AUTRE"});
  EXPECT_EQ(conteneur::ListeImprimantes(sgbd_), (std::set<std::wstring>{L"ETIQ2", L"c", L"imp'1"}));
  // A tag without "#" is its own printer when asked by name.
  EXPECT_EQ(rangs(conteneur::conteneursNonimprimes(sgbd_, L"abc")), "72:2/5");
  EXPECT_EQ(rangs(conteneur::conteneursNonimprimes(sgbd_, L"AUTRE")), "");

  // A printer name with a quote is selected, cleaned and stamped.
  auto const selection = conteneur::conteneursNonimprimes(sgbd_, L"imp'1");
  ASSERT_EQ(rangs(selection), "75:5/5");
  conteneur::nettoyerTag(selection);
  EXPECT_EQ(selection.front()->get(L"tag").Chaine(), L"x");
  conteneur::AffecteDateImpression(selection);
  EXPECT_EQ(imprimes("id = 75"), "1");
  EXPECT_EQ(conteneur::ListeImprimantes(sgbd_), (std::set<std::wstring>{L"ETIQ2", L"c"}));
}

// A printer's labels read "N/M" as parcel N of the M of its note, not as a
// rank in the printer's whole selection ("4/11" on the first parcel of a
// note of four).
TEST_F(Conteneurs, APrintersSelectionIsNumberedWithinEachNote) {
  note(7, 2, "Messagerie", 0, {"ETIQ", "ETIQ"});
  note(9, 3, "Express", 0, {"p#ETIQ", "q#ETIQ", "ETIQ"});
  EXPECT_EQ(rangs(conteneur::conteneursNonimprimes(sgbd_, L"ETIQ")), "71:1/2 72:2/2 91:1/3 92:2/3 93:3/3");

  // A printed parcel and one of another printer keep their place; closed
  // notes are taken too.
  execute("UPDATE conteneur SET tag = 'q#AUTRE' WHERE id = 92;"
          "UPDATE conteneur SET dateimpression = now() WHERE id = 91;"
          "UPDATE lv SET datecloture = now() WHERE id = 9");
  EXPECT_EQ(rangs(conteneur::conteneursNonimprimes(sgbd_, L"ETIQ")), "71:1/2 72:2/2 93:3/3");
}

TEST_F(Conteneurs, CleaningTagsInMemoryAndInTheDatabase) {
  note(7, 3, "Messagerie", 0, {"palette 3#ETIQ2", "a#b#c", "abc"});
  auto const liste = conteneur::Liste(sgbd_, 7);
  conteneur::nettoyerTag(liste);
  std::vector<std::wstring> tags;
  for (auto const& colis : liste) tags.push_back(colis->get(L"tag").Chaine());
  EXPECT_EQ(tags, (std::vector<std::wstring>{L"palette 3", L"a#b", L"abc"}));
  EXPECT_EQ(valeur("SELECT string_agg(tag, '|' ORDER BY id) FROM conteneur WHERE idlv = 7"), "palette 3|a#b|abc");
}

// A parcel listed twice, as the same object or as two loads of it, is cut
// once: memory holds the tag of its row, not the tag cut once per entry.
TEST_F(Conteneurs, AParcelListedTwiceKeepsTheTagOfItsRow) {
  note(7, 2, "Messagerie", 0, {"a#b#c", "x#y"});
  auto const liste = conteneur::Liste(sgbd_, 7);
  ASSERT_EQ(liste.size(), 2u);
  auto const encore = conteneur::Liste(sgbd_, 7);
  ListeObjets const doubles{liste[0], liste[0], encore[0], liste[1]};
  conteneur::nettoyerTag(doubles);
  std::vector<std::wstring> tags;
  for (auto const& colis : doubles) tags.push_back(colis->get(L"tag").Chaine());
  EXPECT_EQ(tags, (std::vector<std::wstring>{L"a#b", L"a#b", L"a#b", L"x"}));
  EXPECT_EQ(valeur("SELECT string_agg(tag, '|' ORDER BY id) FROM conteneur WHERE idlv = 7"), "a#b|x");
}

// Another sender's parcels, reached by their ids, are neither returned,
// stamped nor cleaned, in the database or in memory, even in a list that
// holds the sender's own.
TEST_F(Conteneurs, AnotherSendersParcelsAreLeftAlone) {
  note(7, 1, "Messagerie", 0, {"m#MOI"});
  note(9, 2, "Messagerie", autre_, {"p#AUTRE", "q#AUTRE"});
  EXPECT_TRUE(conteneur::nonImprimes(sgbd_, 9).empty());
  auto const autres = conteneur::Liste(sgbd_, 9);
  conteneur::AffecteDateImpression(autres);
  EXPECT_EQ(imprimes("idlv = 9"), "0");

  auto melange = conteneur::Liste(sgbd_, 7);
  melange.insert(melange.end(), autres.begin(), autres.end());
  conteneur::nettoyerTag(melange);
  std::vector<std::wstring> tags;
  for (auto const& colis : melange) tags.push_back(colis->get(L"tag").Chaine());
  EXPECT_EQ(tags, (std::vector<std::wstring>{L"m", L"p#AUTRE", L"q#AUTRE"}));
  EXPECT_EQ(valeur("SELECT string_agg(tag, '|' ORDER BY id) FROM conteneur WHERE idlv IN (7, 9)"), "m|p#AUTRE|q#AUTRE");
}

TEST_F(Conteneurs, ParcelsForDisporPreferTheMeasuredWeight) {
  note(7, 2);
  note(8, 0);
  note(9, 1);
  execute("UPDATE conteneur SET poidsconstate = 1500, marchandise = 'Textile' WHERE id = 72");
  auto const parNote = conteneur::conteneursPourDispor(notes({7, 8, 9}));
  ASSERT_EQ(parNote.size(), 2u);
  ASSERT_EQ(parNote.at(7).size(), 2u);
  EXPECT_EQ(parNote.at(7)[0]->get(L"poids").Entier(), 1000);
  EXPECT_EQ(parNote.at(7)[1]->get(L"poids").Entier(), 1500);
  EXPECT_EQ(parNote.at(7)[1]->get(L"marchandise").Chaine(), L"Textile");
  EXPECT_EQ(parNote.at(7)[1]->get(L"numero").Chaine(),
            toUtf16(valeur("SELECT numero FROM conteneur WHERE id = 72")));
  EXPECT_EQ(parNote.at(9).size(), 1u);
}

TEST_F(Conteneurs, OnlyTheSendersParcelsAreDeleted) {
  note(7, 2);
  note(9, 2, "Messagerie", autre_);
  auto const autres = conteneur::Liste(sgbd_, 9);
  conteneur::eraseListe(sgbd_, autres);
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE idlv = 9"), "2");
  ListeObjets const miens = {conteneur::Liste(sgbd_, 7).front()};
  conteneur::eraseListe(sgbd_, miens);
  EXPECT_EQ(valeur("SELECT string_agg(id::text, ',') FROM conteneur WHERE idlv = 7"), "72");
}

TEST_F(Conteneurs, TheNoteOfAParcelNumber) {
  note(7, 1);
  execute("UPDATE conteneur SET numero = 'C01ABCD' WHERE id = 71");
  std::wstring numero = L"inchangé";
  EXPECT_FALSE(conteneur::numeroLV(sgbd_, L"C01'XYZ", numero));
  EXPECT_EQ(numero, L"inchangé");
  EXPECT_TRUE(conteneur::numeroLV(sgbd_, L"C01ABCD", numero));
  EXPECT_EQ(numero, toUtf16(valeur("SELECT numero FROM lv WHERE id = 7")));
}

}  // namespace
}  // namespace zyl::test
