// The first address of a new consignee typed in the consignee form: city
// proposals from the city file or from the address service, the key filter
// of the city, street proposals, the four lines in place from the opening,
// and the country choosing the city list.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QtCore/Qt>

#include <boost/make_shared.hpp>

#include "Banc.h"
#include "SaisieLV.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/panel.h"
#include "vcl/forms/Clipboard.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/chargeur/FenAdresse.h"
#include "zyl/chargeur/FenSaisieLV.h"
#include "zyl/chargeur/FenTiers.h"
#include "zyl/listevilles.h"

namespace {

using zyl::test::ServiceAdresses;

class SaisieAdresseTiersTest : public zyl::test::AvecFichesChargeur<SaisieAdresseTiersTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    zyl::test::ecritVilles({"75001 PARIS", "75002 PARIS", "69002 LYON", "42000 ST-ETIENNE"});
    zyl::test::ecritVilles({"1000 BRUXELLES"}, "be.villes");
  }

  TFTiers* ouvreNouveau() {
    auto* f = new TFTiers(boost::make_shared<zyl::bavrin::destinataire>(sgbd_, true), L"N1");
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
    vcl::test::Traite();
    return f;
  }
  static std::vector<std::wstring> propositions(SComboBox const* c) {
    std::vector<std::wstring> v;
    for (int i = 0; i < c->GetItems()->Count(); ++i) v.push_back(c->GetItems()->Strings(i));
    return v;
  }
  // Types into a field that is emptied first, the keys going through the
  // form's key handler.
  static void tape(SComboBox* champ, std::wstring const& texte) {
    champ->Clear();
    focus(champ);
    vcl::test::Tape(texte);
    vcl::test::Traite();
  }
};

TEST_F(SaisieAdresseTiersTest, VillesDuFichierDuPays) {
  TFTiers* f = ouvreNouveau();
  EXPECT_TRUE(f->pays->Text() == L"fr");
  std::vector<std::wstring> const paris{L"75001 PARIS", L"75002 PARIS"};
  struct {
    wchar_t const* texte;
    std::vector<std::wstring> attendu;
  } const cas[] = {
      {L"PARI", paris},
      // The proposals are those of the text as it stands: three characters
      // ask for nothing and a text that names no town has none (the earlier
      // text's stayed, and leaving the field put their first town in).
      {L"PAR", {}},
      {L"PARI", paris},
      {L"QQQQ", {}},
      {L"PARI", paris},
      {L"69002 LYON", paris},  // an entry as it stands: no search
      {L"75001", {L"75001 PARIS"}},
      {L"LYON", {L"69002 LYON"}},
  };
  for (auto const& c : cas) {
    f->ville->SetText(c.texte);
    EXPECT_EQ(propositions(f->ville), c.attendu) << zyl::toUtf8(c.texte);
  }
  EXPECT_TRUE(f->ville->DroppedDown());

  // Leaving the field takes the first proposal; left empty, it loses them.
  f->ville->SetText(L"PARI");
  focus(f->ville);
  focus(f->libelle);
  EXPECT_EQ(f->ville->Text(), L"75001 PARIS");
  EXPECT_EQ(propositions(f->ville), paris) << "no new search";

  // A city of the list as it stands is kept, though the proposals are
  // still those of an earlier text: it asked for none.
  focus(f->ville);
  f->ville->SetText(L"69002 LYON");
  EXPECT_EQ(propositions(f->ville), paris);
  focus(f->libelle);
  EXPECT_EQ(f->ville->Text(), L"69002 LYON");

  // Another country: its own list, the city emptied.
  f->ville->SetText(L"75001");
  f->pays->SetText(L"be");
  EXPECT_EQ(f->ville->Text(), L"");
  EXPECT_TRUE(propositions(f->ville).empty());
  f->ville->SetText(L"1000");
  EXPECT_EQ(propositions(f->ville), std::vector<std::wstring>{L"1000 BRUXELLES"});
  EXPECT_TRUE(service().requetes().empty()) << "the service is off";
  f->cancel();
}

TEST_F(SaisieAdresseTiersTest, LeClavierDeLaVille) {
  TFTiers* f = ouvreNouveau();
  f->pays->SetText(L"xx");  // no city file: nothing completes what is typed
  struct {
    wchar_t const* tape;
    wchar_t const* attendu;
  } const cas[] = {
      {L"75001 paris", L"75001 PARIS"}, {L"saint etienne", L"SAINT-ETIENNE"}, {L"a,.b", L"AB"}, {L"7500 1", L"7500-1"},
      // A hyphen stays where a blank becomes one; after a whole postcode
      // the blank parts the name and the hyphen is dropped.
      {L"saint-etienne", L"SAINT-ETIENNE"}, {L"7500-1", L"7500-1"}, {L"75001-paris", L"75001PARIS"},
      // As the city files write names: plain capitals, a hyphen for an
      // apostrophe, a ligature's two letters.
      {L"Sainte-Foy-lès-Lyon", L"SAINTE-FOY-LES-LYON"}, {L"l’isle-d'abeau", L"L-ISLE-D-ABEAU"},
      {L"Œuilly", L"OEUILLY"}, {L"ÇA Ÿ æ ÄÖ", L"CA-Y-AE-AO"},
      // Every blank and dash a town is written with: the non-breaking
      // space (AltGr+space), the narrow one, the non-breaking hyphen, the en
      // and em dashes, the minus sign; they were dropped ("LEMANS").
      {L"le\u00A0mans", L"LE-MANS"}, {L"75001\u00A0paris", L"75001 PARIS"}, {L"le\u202Fmans", L"LE-MANS"},
      {L"aix\u2011en\u2013provence", L"AIX-EN-PROVENCE"}, {L"a\u2014b\u2212c\u2010d", L"A-B-C-D"},
      {L"75001\u2013paris", L"75001PARIS"}, {L"a\u3000b\u2009c", L"A-B-C"},
      {L"l’isle–d’abeau", L"L-ISLE-D-ABEAU"},
  };
  for (auto const& c : cas) {
    tape(f->ville, c.tape);
    EXPECT_EQ(f->ville->Text(), c.attendu) << zyl::toUtf8(c.tape);
  }
  // A tab (pasted from a spreadsheet) is a blank, and so are the line
  // breaks but the Enter key's CR: LF, VT, FF, NEL and the line and
  // paragraph separators.
  for (auto [touche, reste] :
       {std::pair{L'é', L'E'}, std::pair{L'a', L'A'}, std::pair{wchar_t(13), wchar_t(0)}, std::pair{L'\t', L'-'},
        std::pair{L'\u00A0', L'-'}, std::pair{L'\u2013', L'-'}, std::pair{L'\n', L'-'}, std::pair{L'\v', L'-'},
        std::pair{L'\f', L'-'}, std::pair{L'\u0085', L'-'}, std::pair{L'\u2028', L'-'}, std::pair{L'\u2029', L'-'}}) {
    wchar_t c = touche;
    f->villeKeyPress(f->ville, c);
    EXPECT_EQ(c, reste);
  }
  // A text put in otherwise than by keys (a stored city, a street chosen)
  // is read alike when the field is left: its blanks and dashes around the
  // name go, one between postcode and name stays.
  for (wchar_t const* texte : {L"\u00A075001\u202F\u00A0PARIS\u2013\t", L"\r\n75001\nPARIS\r\n"}) {
    f->ville->SetText(texte);
    focus(f->ville);
    focus(f->libelle);
    EXPECT_EQ(f->ville->Text(), L"75001 PARIS") << zyl::toUtf8(texte);
  }
  f->cancel();
}

// A postcode and its town copied from two lines of an address block, or
// from two cells of a column: the line break's CR was the Enter key and
// its LF was dropped, so "75001", a line break and "Paris" gave 75001PARIS.
// A pasted line break is a blank, as a typed one.
TEST_F(SaisieAdresseTiersTest, UneVilleColleeSurDeuxLignes) {
  TFTiers* f = ouvreNouveau();
  struct {
    wchar_t const* colle;
    wchar_t const* attendu;
  } const cas[] = {
      {L"75001\nParis", L"75001 PARIS"},
      {L"75001\r\nParis\r\n", L"75001 PARIS"},
      {L"75001\u2028Paris", L"75001 PARIS"},
      {L"Saint\u0085\u00C9tienne\u2029", L"42000 ST-ETIENNE"},
  };
  for (auto const& c : cas) {
    f->ville->Clear();
    focus(f->ville);
    vcl::Clipboard()->SetAsText(c.colle);
    vcl::test::Touche(Qt::Key_V, Qt::ControlModifier);
    vcl::test::Traite();
    focus(f->libelle);
    EXPECT_EQ(f->ville->Text(), c.attendu) << zyl::toUtf8(c.colle);
  }
  f->cancel();
}

// "SAINT-ETIENNE" typed with its hyphen lost it: SAINTETIENNE, whose first
// proposal, SAINTES, took its place when the field was left. The city list
// as the city files write it.
TEST_F(SaisieAdresseTiersTest, UnTraitTapeDansLaVilleResteUnTrait) {
  zyl::test::ecritVilles({"17100 SAINTES", "42000 ST-ETIENNE", "42100 ST-ETIENNE"});
  TFTiers* f = ouvreNouveau();
  tape(f->ville, L"saint-etienne");
  EXPECT_EQ(f->ville->Text(), L"SAINT-ETIENNE");
  EXPECT_EQ(propositions(f->ville), (std::vector<std::wstring>{L"42000 ST-ETIENNE", L"42100 ST-ETIENNE"}));
  focus(f->libelle);
  EXPECT_EQ(f->ville->Text(), L"42000 ST-ETIENNE");
  png(f, "chargeur_tiers_ville_trait.png");
  f->cancel();
}

// A name whose key has fewer than two sounds is held by thousands of keys
// of the French list: "ZZZZ" would be proposed every town with a Z sound
// and leaving the field would put the first in. The field proposes for it
// only the towns of its very name or key, so that ZZZZ stays as typed for
// the save to refuse; a name of two sounds gets the keys that begin with
// or hold its own, as the list gives them.
TEST_F(SaisieAdresseTiersTest, UneCleDUnSeulSonNeProposeQueSonNomEtSaCle) {
  zyl::test::ecritVilles({"20112 ZOZA", "33550 HAUX", "44115 HAUTE-GOULAINE", "84400 APT", "42300 ROANNE"});
  TFTiers* f = ouvreNouveau();
  struct {
    wchar_t const* tape;
    std::vector<std::wstring> attendu;
    wchar_t const* laissee;
  } const cas[] = {
      {L"ZZZZ", {}, L"ZZZZ"},  // key Z, held by ZOZA's
      {L"XXXX", {}, L"XXXX"},  // no key at all: the final X goes
      {L"HAUX", {L"33550 HAUX", L"84400 APT"}, L"33550 HAUX"},
      {L"HAUT ", {L"33550 HAUX", L"84400 APT"}, L"33550 HAUX"},
      {L"HAUTE", {L"44115 HAUTE-GOULAINE"}, L"44115 HAUTE-GOULAINE"},
      {L"ROANN", {L"42300 ROANNE"}, L"42300 ROANNE"},  // key RO1N, contained in RO1NE
  };
  for (auto const& c : cas) {
    tape(f->ville, c.tape);
    EXPECT_EQ(propositions(f->ville), c.attendu) << zyl::toUtf8(c.tape);
    focus(f->libelle);
    EXPECT_EQ(f->ville->Text(), c.laissee) << zyl::toUtf8(c.tape);
  }
  f->cancel();
}

// A key in the city field opened its list even without proposals: a white
// box over the lines below and the buttons, which Escape did not close
// (its key went on to open it again).
TEST_F(SaisieAdresseTiersTest, LaListeDeLaVilleVideNeSOuvrePasEtEchapLaFerme) {
  TFTiers* f = ouvreNouveau();
  tape(f->ville, L"QQ");
  EXPECT_TRUE(propositions(f->ville).empty());
  EXPECT_FALSE(f->ville->DroppedDown()) << "no proposals, no list";
  tape(f->ville, L"PARI");
  ASSERT_FALSE(propositions(f->ville).empty());
  EXPECT_TRUE(f->ville->DroppedDown());
  vcl::test::Touche(Qt::Key_Escape);
  vcl::test::Traite();
  EXPECT_FALSE(f->ville->DroppedDown()) << "Escape closes it";
  EXPECT_EQ(f->ville->Text(), L"PARI");
  f->cancel();
}

// The consignee form grew a row at each line typed, moving the city, the
// country and the buttons under the mouse: its four lines stand from the
// opening, and typing moves nothing.
TEST_F(SaisieAdresseTiersTest, LesLignesSontEnPlaceDesLOuverture) {
  TFTiers* f = ouvreNouveau();
  for (SPanel* p : {f->pnlLigne2, f->pnlLigne3, f->pnlLigne4}) EXPECT_TRUE(p->Visible()) << zyl::toUtf8(p->Name());
  EXPECT_LT(f->pnlLigne2->Top(), f->pnlLigne3->Top());
  EXPECT_LT(f->pnlLigne3->Top(), f->pnlLigne4->Top()) << "each line below the one before";
  EXPECT_LT(f->pnlLigne4->Top(), f->ville->Top());
  int const hauteur = f->ClientHeight();
  int const ville = f->ville->Top();
  int const valider = f->Valider->Parent()->Top();
  f->ligne1->SetText(L"1 RUE A");
  f->ligne2->SetText(L"BAT B");
  f->ligne3->SetText(L"ESC 2");
  f->ligne4->SetText(L"PORTE 4");
  EXPECT_EQ(f->ClientHeight(), hauteur) << "the form keeps its height";
  EXPECT_EQ(f->ville->Top(), ville);
  EXPECT_EQ(f->Valider->Parent()->Top(), valider);
  png(f, "chargeur_tiers_lignes.png");
  f->ligne1->SetText(L"");
  EXPECT_TRUE(f->pnlLigne2->Visible());
  EXPECT_EQ(f->ClientHeight(), hauteur);
  f->cancel();
}

// The proposals of "Paris" listed, "75002 Paris" typed over the whole
// field: the note and address forms complete "75002" as "75002 PARIS", its
// tail selected, and the blank then typed read the whole field, so it
// became a hyphen (75002-PARIS, refused). It reads the text before the
// caret, as does the hyphen after a postcode.
TEST_F(SaisieAdresseTiersTest, LeBlancApresLeCodePostalLitLeTexteAvantLeCurseur) {
  TFTiers* f = ouvreNouveau();
  f->ville->SetAutoComplete(true);  // as in the note and address forms
  struct {
    wchar_t const* tape;
    wchar_t const* laissee;
  } const cas[] = {{L"75002 Paris", L"75002 PARIS"}, {L"75002-Paris", L"75002PARIS"}, {L"7500 2", L"7500-2"}};
  for (auto const& c : cas) {
    tape(f->ville, L"PARI");
    ASSERT_EQ(propositions(f->ville), (std::vector<std::wstring>{L"75001 PARIS", L"75002 PARIS"}));
    vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
    vcl::test::Tape(c.tape);
    vcl::test::Traite();
    EXPECT_EQ(f->ville->Text(), c.laissee) << zyl::toUtf8(c.tape);
  }
  // Typed in the middle: what stands before the caret.
  tape(f->ville, L"75002PARIS");
  for (int i = 0; i < 5; ++i) vcl::test::Touche(Qt::Key_Left);
  vcl::test::Tape(L" ");
  EXPECT_EQ(f->ville->Text(), L"75002 PARIS");
  f->cancel();
}

// A town of a country that has no city file (a Belgian one, "be.villes"
// missing): the blank after its postcode became a hyphen and each form
// refused it as a missing city, naming no cause. The message names the
// file expected, in the consignee, address and note forms; a town missing
// from a file that exists keeps the form's own message, and a check before
// the city's still comes first.
TEST_F(SaisieAdresseTiersTest, UneVilleDUnPaysSansFichierDeVilles) {
  std::filesystem::remove(std::filesystem::path(zyl::toUtf8(zyl::chemins::get(L"villes"))) / "be.villes");
  std::wstring const sansFichier = L"Aucun fichier des villes pour le pays « be » : le fichier " +
                                   zyl::chemins::get(L"villes") + L"be.villes est introuvable.";
  using Vu = std::pair<std::wstring, std::wstring>;
  struct {
    wchar_t const* pays;
    wchar_t const* reference;
    Vu attendu;
  } const cas[] = {
      {L"be", L"N1", {L"Exception", sansFichier}},
      {L"be", L"", {L"Exception", L"La référence est obligatoire"}},
      {L"fr", L"N1", {L"Exception", L"la ville est obligatoire"}},
  };
  // One refusal, one ERREUR line: the city's own, which said only that it
  // is missing, gives way to the message that says why.
  auto const erreurs = [this] {
    return std::ranges::count_if(journal.lignes(), [](std::wstring const& l) { return l.starts_with(L"ERREUR "); });
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.pays) + " " + zyl::toUtf8(c.reference));
    auto const avant = erreurs();
    TFTiers* f = ouvreNouveau();
    f->reference->SetText(c.reference);
    f->raisonsociale->SetText(L"GROTE MARKT");
    f->ligne1->SetText(L"1 GROTE MARKT");
    f->pays->SetText(c.pays);
    tape(f->ville, L"9100 Sint Niklaas");
    focus(f->libelle);
    EXPECT_EQ(f->ville->Text(), L"9100-SINT-NIKLAAS");
    clique(f->Valider);
    EXPECT_EQ(fermeMessage(), c.attendu);
    EXPECT_EQ(erreurs() - avant, 1);
    EXPECT_EQ(valeur("SELECT count(*) FROM adresse WHERE ligne1 = '1 GROTE MARKT'"), "0");
    f->cancel();
    vcl::test::Traite();
  }

  auto a = boost::make_shared<zyl::bavrin::adresse>(sgbd_, true);
  a->set(L"idtiers", zyl::Variant(static_cast<long long>(demo())));
  auto* adresse = new TFAdresse(a);
  adresse->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
  vcl::test::Traite();
  adresse->Ligne1->SetText(L"1 GROTE MARKT");
  adresse->Pays->SetText(L"be");  // as the default country, or a stored address, gives it
  tape(adresse->Ville, L"9100 Sint Niklaas");
  auto const avant = erreurs();
  clique(adresse->Valider);
  EXPECT_EQ(fermeMessage(), (Vu{L"Exception", sansFichier}));
  EXPECT_EQ(erreurs() - avant, 1);
  adresse->cancel();
  vcl::test::Traite();

  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* lv = zyl::test::ouvreSaisieLV();
  lv->Destinataire->SetText(L"DEST001");
  for (auto const& [pays, attendu] : {std::pair{L"be", sansFichier}, std::pair{L"fr", std::wstring(L"La ville est obligatoire.")}}) {
    lv->AdressePays->SetText(pays);
    tape(lv->AdresseVille, L"9100 Sint Niklaas");
    lv->ValiderClick(lv->Valider);
    vcl::test::Traite();
    EXPECT_EQ(fermeMessage(), (Vu{L"Erreur", attendu})) << zyl::toUtf8(pays);
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM lv"), "0");
  zyl::test::fermeSaisieLV(lv);
}

// Proposals listed in the note form, the field completing what is typed
// from them: Escape left the completion, its item current, and Tab took
// that item for the clerk's choice. Escape drops it, and Tab gives what
// the typed text gives; so does Down, Down, Escape.
TEST_F(SaisieAdresseTiersTest, EchapApresUneCompletion) {
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* lv = zyl::test::ouvreSaisieLV();
  lv->Destinataire->SetText(L"DEST001");
  for (bool const fleches : {false, true}) {
    SCOPED_TRACE(fleches ? "Down, Down, Escape" : "Escape");
    tape(lv->AdresseVille, L"PARI");
    ASSERT_EQ(propositions(lv->AdresseVille), (std::vector<std::wstring>{L"75001 PARIS", L"75002 PARIS"}));
    vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
    vcl::test::Tape(L"7500");
    vcl::test::Traite();
    ASSERT_EQ(lv->AdresseVille->Text(), L"75001 PARIS") << "completed";
    if (fleches) {
      vcl::test::Touche(Qt::Key_Down);
      vcl::test::Touche(Qt::Key_Down);
    }
    vcl::test::Touche(Qt::Key_Escape);
    vcl::test::Traite();
    EXPECT_EQ(lv->AdresseVille->Text(), L"7500");
    vcl::test::Touche(Qt::Key_Tab);
    vcl::test::Traite();
    EXPECT_EQ(lv->AdresseVille->Text(), L"7500");
  }
  zyl::test::fermeSaisieLV(lv);
}

// A city file that is there but gives no town, a file the system will not
// read or an empty one, was said to be missing ("introuvable"): the clerk
// looked for a file that was there. Each says what stands in the way.
TEST_F(SaisieAdresseTiersTest, UnFichierDesVillesIlliblesOuVide) {
  namespace fs = std::filesystem;
  fs::path const be = fs::path(zyl::toUtf8(zyl::chemins::get(L"villes"))) / "be.villes";
  std::wstring const fichier = zyl::chemins::get(L"villes") + L"be.villes";
  std::wstring const duPays = L"Le fichier des villes " + fichier + L" du pays « be »";
  struct {
    char const* nom;
    std::function<void()> prepare;
    std::wstring message;
  } const cas[] = {
      {"vide", [&] { std::ofstream(be, std::ios::trunc); }, duPays + L" est vide."},
      {"illisible",
       [&] {
         zyl::test::ecritVilles({"1000 BRUXELLES"}, "be.villes");
         fs::permissions(be, fs::perms::none);
       },
       duPays + L" ne peut être lu : Permission denied."},
      {"un dossier",
       [&] {
         fs::remove(be);
         fs::create_directory(be);
       },
       L"Aucun fichier des villes pour le pays « be » : le fichier " + fichier + L" est introuvable."},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.nom);
    c.prepare();
    if (std::string(c.nom) == "illisible" && ::geteuid() == 0) continue;  // root reads it all the same
    TFTiers* f = ouvreNouveau();
    f->reference->SetText(L"N1");
    f->raisonsociale->SetText(L"GROTE MARKT");
    f->ligne1->SetText(L"1 GROTE MARKT");
    f->pays->SetText(L"be");
    tape(f->ville, L"1000 Bruxelles");
    focus(f->libelle);
    clique(f->Valider);
    EXPECT_EQ(fermeMessage(), (std::pair<std::wstring, std::wstring>{L"Exception", c.message}));
    f->cancel();
    vcl::test::Traite();
  }
  fs::remove(be);
}

TEST_F(SaisieAdresseTiersTest, CommunesEtVoiesDuService) {
  regle(L"", L"utiliseBAN", L"1");
  service().repondPour("municipality",
                       ServiceAdresses::reponse({ServiceAdresses::commune("Paris", "75001", "75101", 0.9),
                                                 ServiceAdresses::commune("Pariset", "38170", "38298", 0.5)}));
  service().repondPour("street", ServiceAdresses::reponse({ServiceAdresses::voie("Rue de la Paix", 0.9)}));
  TFTiers* f = ouvreNouveau();
  f->ligne1->SetText(L"1");
  f->ligne2->SetText(L"2");
  f->ligne3->SetText(L"3");
  EXPECT_FALSE(f->ligne4->Visible()) << "line 4 is the former municipality, behind line 1";
  EXPECT_TRUE(f->pnlLigne4->Visible()) << "its row kept: nothing moves";
  service().requetes();

  f->ville->SetText(L"pari");
  EXPECT_EQ(propositions(f->ville), (std::vector<std::wstring>{L"75001 PARIS", L"38170 PARISET"}));
  EXPECT_FALSE(f->ville->DroppedDown()) << "the key handler opens the list, not the search";
  // Left without a choice: the first municipality's text, but no proposal
  // chosen, so the street search has the postcode and no municipality.
  focus(f->ville);
  focus(f->libelle);
  EXPECT_EQ(f->ville->Text(), L"75001 PARIS");
  EXPECT_EQ(f->ville->GetItemIndex(), -1);
  f->ligne1->SetText(L"12 bis rue de la paix");
  EXPECT_EQ(propositions(f->ligne1), std::vector<std::wstring>{L"12bis Rue de la Paix 75001 Paris"});
  auto const requetes = service().requetes();
  ASSERT_EQ(requetes.size(), 2u);
  EXPECT_EQ(requetes[0], "GET /search/?q=pari&type=municipality&limit=10 HTTP/1.1");
  EXPECT_NE(requetes[1].find("&type=street&postcode=75001 "), std::string::npos) << requetes[1];
  EXPECT_EQ(requetes[1].find("q=12"), std::string::npos) << "the number is not searched";

  // Choosing the street fills line 1 and the city.
  f->ligne1->SetItemIndex(0);
  f->ligne1Change(f->ligne1);
  EXPECT_EQ(f->ligne1->Text(), L"12bis Rue de la Paix");
  EXPECT_EQ(f->ville->Text(), L"75001 PARIS");
  png(f, "chargeur_tiers_service.png");

  // Only "fr" as it stands is the service's country ("fr " names no city
  // file either).
  f->pays->SetText(L"fr ");
  EXPECT_EQ(f->pays->Text(), L"fr ");
  EXPECT_TRUE(f->ligne4->Visible());
  EXPECT_EQ(f->ville->Text(), L"");
  service().requetes();
  f->ville->SetText(L"75002");
  f->ligne1->SetText(L"3 rue de la paix");
  EXPECT_TRUE(propositions(f->ville).empty());
  EXPECT_TRUE(service().requetes().empty());
  f->cancel();
}

}  // namespace
