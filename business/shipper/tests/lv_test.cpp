// The note as loaded: real types of the money fields and the calculated
// fields, from rows in memory and from the view of the test database.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/lv.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using bavrin::lv;

// One row loaded into a note.
boost::shared_ptr<lv> charge(std::vector<std::wstring> colonnes, VueMemoire::Ligne ligne) {
  // Each call builds a fresh note, so no value carries over from one case to the next.
  auto note = boost::make_shared<lv>(boost::make_shared<SgbdEnregistreur>(), false);
  // The view holds exactly one row, with its values in the same order as the column names.
  auto vue = boost::make_shared<VueMemoire>(std::move(colonnes), std::vector<VueMemoire::Ligne>{std::move(ligne)});
  // The cursor is moved onto that single row before the note loads from the view.
  vue->Premier();
  note->Charge(vue);
  return note;
}

// Each case loads one row and compares the displayed text of one field with the expected text. For
// example, ges 1500 reads "1,500 kgCo2", while 999 stays "999 gCo2".
TEST(LvCalcule, DisplayFieldsFollowTheirRules) {
  struct Cas {
    char const* regle;
    std::vector<std::wstring> colonnes;
    VueMemoire::Ligne valeurs;
    std::wstring champ, attendu;
  };
  // A default-built Variant serves as the null value in the rows below.
  Variant const nul;
  // Some cases name a field that is not among the columns, such as ges when only numero is loaded.
  // These check what a calculated field shows when its source is absent. The corrected-amount flag
  // reads "1" even for 0, so it depends on the value being non-null, not on its size.
  std::vector<Cas> const cas = {
      {"ges above 999 in kilograms", {L"ges"}, {Variant(1500)}, L"ges", L"1,500 kgCo2"},
      {"whole kilograms without decimals", {L"ges"}, {Variant(2000)}, L"ges", L"2 kgCo2"},
      {"999 stays in grams", {L"ges"}, {Variant(999)}, L"ges", L"999 gCo2"},
      {"unknown ges is empty", {L"ges"}, {nul}, L"ges", L""},
      {"missing ges is empty", {L"numero"}, {Variant(L"L1")}, L"ges", L""},
      {"no corrected amount: nothing struck", {L"contreremboursementdeclare", L"contreremboursementcorrige"},
       {Variant(1250), nul}, L"contreremboursementdeclare_barre", L""},
      {"no corrected amount: flag false", {L"contreremboursementcorrige"}, {nul}, L"contreremboursementcorrige_existe",
       L"0"},
      {"corrected amount: declared struck", {L"contreremboursementdeclare", L"contreremboursementcorrige"},
       {Variant(1250), Variant(990)}, L"contreremboursementdeclare_barre", L"        12,50"},
      {"corrected amount: flag true", {L"contreremboursementcorrige"}, {Variant(0)},
       L"contreremboursementcorrige_existe", L"1"},
      {"null declared value is money 0", {L"valeurdeclaree"}, {nul}, L"valeurdeclaree", L"0"},
      {"cash amount in hundredths", {L"contreremboursement"}, {Variant(30005)}, L"contreremboursement", L"300,05"},
      {"pickup request: the sender is the customer", {L"flux", L"expediteur_ville", L"destinataire_ville"},
       {Variant(L"Enlèvement"), Variant(L"LYON"), Variant(L"PARIS")}, L"client_ville", L"LYON"},
      {"another flow: the consignee", {L"flux", L"expediteur_ville", L"destinataire_ville"},
       {Variant(L"Messagerie"), Variant(L"LYON"), Variant(L"PARIS")}, L"client_ville", L"PARIS"},
      {"case matters in the pickup flow's name", {L"flux", L"expediteur_nom", L"destinataire_nom"},
       {Variant(L"enlèvement"), Variant(L"EXP"), Variant(L"DEST")}, L"client_nom", L"DEST"},
      {"department of a one-character postcode", {L"destinataire_codepostal"}, {Variant(L"6")},
       L"destinataire_departement", L"6"},
      {"department", {L"destinataire_codepostal"}, {Variant(L"69007")}, L"destinataire_departement", L"69"},
      {"creator's initial", {L"createur"}, {Variant(L"Expéditeur")}, L"initialecreateur", L"E"},
      {"tracking picture", {L"statutsuivi"}, {Variant(3)}, L"suiviimage", L"statutsuivi3"},
      {"weights in kilograms", {L"poidstotal", L"poidstotaldeclare"}, {Variant(1500), Variant(2000)},
       L"poidstotalenkg", L"1.500 kg"},
      {"declared weight in kilograms", {L"poidstotal", L"poidstotaldeclare"}, {Variant(1500), Variant(2000)},
       L"poidstotaldeclareenkg", L"2 kg"},
  };
  for (Cas const& c : cas) {
    // SCOPED_TRACE adds the rule's text to any failure, which tells apart cases that share a
    // field.
    SCOPED_TRACE(c.regle);
    auto const note = charge(c.colonnes, c.valeurs);
    EXPECT_EQ(note->get(c.champ).Chaine(), c.attendu);
  }
}

// Only valeurdeclaree and the null corrected amount are loaded, yet contreremboursement and
// contreremboursementdeclare still report the money type. A null contreremboursementcorrige keeps
// the null type, unlike a null valeurdeclaree, which shows money 0.
TEST(LvCalcule, MoneyFieldsGetTheMoneyType) {
  auto const note = charge({L"valeurdeclaree", L"contreremboursementcorrige"}, {Variant(250), Variant()});
  EXPECT_EQ(note->get(L"valeurdeclaree").TypeReel(), Variant::tMonnaie);
  EXPECT_EQ(note->get(L"contreremboursement").TypeReel(), Variant::tMonnaie);
  EXPECT_EQ(note->get(L"contreremboursementdeclare").TypeReel(), Variant::tMonnaie);
  EXPECT_EQ(note->get(L"contreremboursementcorrige").TypeReel(), Variant::tNul);
}

TEST(LvCalcule, KeyAndLabelOfANoteWithoutThem) {
  // The journal is created before the note so that it records the INFO messages logged by Cle and
  // Label.
  JournalDeTest journal;
  // Nothing is loaded into this note, so neither id nor numero has a value.
  lv note(boost::make_shared<SgbdEnregistreur>(), true);
  // With no id, the key falls back to 0 and the label to empty text, and one INFO line is logged
  // for each missing field.
  EXPECT_EQ(note.Cle(), 0);
  EXPECT_EQ(note.Label(), L"");
  EXPECT_TRUE(journal.contient(L"INFO id n'a pas été trouvé"));
  EXPECT_TRUE(journal.contient(L"INFO numero n'a pas été trouvé"));
  EXPECT_EQ(note.NomType(), L"lv");
}

}  // namespace
}  // namespace zyl::test
