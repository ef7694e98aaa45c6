// A town typed as a French clerk writes it, accents, apostrophes and blanks
// around it included, with the French city list scripts/run installs (the
// suite's zylvilles over the package codes-postaux that scripts/setup keeps
// in the cache), in each form that takes a city: the note form, the
// consignee form, whose towns the pickup form then shows, and the address
// form, opened alone and from the profile. Keys go through the forms as a
// user's would, or the text is pasted from the clipboard (with the blanks
// and dashes of a web page too), and the field is left with Tab. A town of
// that name ends in the field, with the postcode typed before it; a text
// that names no town stays as typed, without the blanks around it, and the
// save refuses it with the form's own message. A proposal highlighted with
// the arrow keys is the field's value unless Escape drops it, and a stored
// city that the clerk did not touch stays as it was stored.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/Qt>

#include <boost/make_shared.hpp>

#include "Banc.h"
#include "SaisieLV.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/listbox.h"
#include "hurnet/spinedit.h"
#include "vcl/forms/Clipboard.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/chargeur/FenAdresse.h"
#include "zyl/chargeur/FenProfil.h"
#include "zyl/chargeur/FenSaisieEnlevement.h"
#include "zyl/chargeur/FenSaisieLV.h"
#include "zyl/chargeur/FenTiers.h"
#include "zyl/listevilles.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;

// The French city list made as scripts/run makes it, once per process;
// without it, why: the package is not in the cache (the tests are skipped),
// or it could not be made (they fail).
struct VillesLivrees {
  fs::path fichier;
  std::string absentes, erreur;
};

VillesLivrees fabriqueVillesLivrees() {
  char const* archive = std::getenv("ZYL_CODES_POSTAUX");
  if (archive == nullptr || !fs::is_regular_file(archive)) return {{}, "codes-postaux 4.1.2 absent du cache", {}};
  static zyl::test::DossierTemporaire const dossier("villes-livrees");
  fs::path const json = dossier.chemin() / "package" / "codes-postaux.json";
  fs::path const villes = dossier.chemin() / "fr.villes";
  int code = -1;
  std::string const sortieTar =
      zyl::test::lance({"tar", "-xzf", archive, "-C", dossier.chemin().string(), "package/codes-postaux.json"}, &code);
  if (code != 0) return {{}, {}, "tar " + std::string(archive) + " : code " + std::to_string(code) + " " + sortieTar};
  std::string const sortie = zyl::test::lance(
      {(fs::path(std::getenv("ZYL_BIN_DIR")) / "zylvilles").string(), json.string(), villes.string()}, &code);
  if (code != 0) return {{}, {}, "zylvilles " + json.string() + " : code " + std::to_string(code) + " " + sortie};
  return {villes, {}, {}};
}

VillesLivrees const& villesLivrees() {
  static VillesLivrees const livrees = fabriqueVillesLivrees();
  return livrees;
}

// One text typed in the city field, and the field once left.
struct CasVille {
  wchar_t const* tape;
  wchar_t const* laissee;
  bool uneVille;  // the save takes it
};

std::vector<CasVille> const casVilles = {
    // Before, the accent was kept and the apostrophe dropped: from
    // "SAINT-É" on nothing was found, and the field took the first town of
    // "SAINT-" (01000 ST-DENIS-LES-BOURG); L'ISLE-D'ABEAU, as LISLEDABEAU,
    // became 55250 LISLE-EN-BARROIS.
    {L"Saint-Étienne", L"42000 ST-ETIENNE", true},
    {L"saint-étienne", L"42000 ST-ETIENNE", true},
    {L"ST ÉTIENNE", L"42000 ST-ETIENNE", true},
    {L"L'Isle-d'Abeau", L"38080 L-ISLE-D-ABEAU", true},
    {L"L'ISLE-D'ABEAU", L"38080 L-ISLE-D-ABEAU", true},
    {L"Châteauroux", L"36000 CHATEAUROUX", true},
    {L"Sainte-Foy-lès-Lyon", L"69110 STE-FOY-LES-LYON", true},
    {L"Œuilly", L"02160 OEUILLY", true},
    // A postcode typed first stays: the text with the name has no
    // proposal, where the postcode's own (01000 BOURG-EN-BRESSE first) were
    // put in before.
    {L"42100 Saint-Étienne", L"42100 SAINT-ETIENNE", true},
    {L"01000 Saint-Denis-lès-Bourg", L"01000 SAINT-DENIS-LES-BOURG", true},
    // Without accents, the hyphen typed or a blank for it.
    {L"SAINT-ETIENNE", L"42000 ST-ETIENNE", true},
    {L"saint etienne", L"42000 ST-ETIENNE", true},
    {L"saint-etienne", L"42000 ST-ETIENNE", true},
    // A blank before or after the name is none of it: the blank became a
    // hyphen and the field took the first proposal of "PARIS-", 71150
    // PARIS-L-HOPITAL; "LYON-" gave 14780 LION-SUR-MER, "-NICE" 02830
    // ST-MICHEL.
    {L"Paris ", L"75001 PARIS", true},
    {L" Paris", L"75001 PARIS", true},
    {L"Lyon ", L"69001 LYON", true},
    {L"saint étienne ", L"42000 ST-ETIENNE", true},
    {L" Nice", L"06000 NICE", true},
    {L"75001 Paris ", L"75001 PARIS", true},
    // Nor before a postcode: the blank after it was read after "-75002",
    // became a hyphen, and "75002-PARIS" was refused. The apostrophes and
    // hyphens within a name keep their meaning.
    {L" 75002 Paris", L"75002 PARIS", true},
    {L" L'Isle-d'Abeau", L"38080 L-ISLE-D-ABEAU", true},
    // No town of that name: as typed. ZZZZ was proposed the towns of a Z
    // sound (20112 ZOZA first), SAINT-ETIENNZ kept those of SAINT-.
    {L"ZZZZ", L"ZZZZ", false},
    {L"Saint-Étiennz", L"SAINT-ETIENNZ", false},
    {L" ZZZZ ", L"ZZZZ", false},
};

// How the text reaches the field: typed, or pasted with Ctrl+V (each
// pasted character then goes through the field's key filter as a typed
// one), or typed over the whole field (Ctrl+A) while the proposals of
// "Paris" are listed, which the note and address forms complete the text
// from.
enum class Entree { tapee, collee, parDessus };
Entree const entrees[] = {Entree::tapee, Entree::collee};

std::string trace(std::wstring const& texte, Entree e) {
  char const* comment = e == Entree::tapee ? "tapé « " : e == Entree::collee ? "collé « " : "tapé par-dessus « ";
  return comment + zyl::toUtf8(texte) + " »";
}
std::string trace(CasVille const& c, Entree e) { return trace(c.tape, e); }

// The postcode and the name of what the field holds, as the forms store
// them.
std::string enregistree(std::wstring const& laissee) {
  std::string const texte = zyl::toUtf8(laissee);
  return texte.substr(0, texte.find(' ')) + "|" + texte.substr(texte.find(' ') + 1);
}

// A town as a web page, a PDF or a word processor writes it, pasted: each
// blank or hyphen of its name a non-breaking space, a narrow one, a
// non-breaking hyphen or an en dash. They were dropped, and the words ran
// together: LEMANS, whose first proposal is 01400 L-ABERGEMENT-CLEMENCIAT;
// LAROCHELLE and AIXENPROVENCE, which name no town. Then a postcode typed
// over the proposals of another text: completed as "75002 PARIS", the
// blank after it read the whole field and became a hyphen. (The key filter
// itself, apostrophes and tabs beside these, is the consignee form's test.)
struct CasEntree {
  Entree entree;
  std::wstring texte;
  std::wstring laissee;
};

std::vector<CasEntree> const casCollesEtParDessus = [] {
  struct {
    wchar_t const* nom;
    wchar_t const* laissee;
  } const villes[] = {
      {L"Le Mans", L"72000 LE-MANS"}, {L"La Rochelle", L"17000 LA-ROCHELLE"},
      {L"Aix-en-Provence", L"13090 AIX-EN-PROVENCE"}};
  std::vector<CasEntree> cas;
  for (wchar_t const separateur : {L'\u00A0', L'\u202F', L'\u2011', L'\u2013'}) {
    for (auto const& v : villes) {
      std::wstring texte = v.nom;
      std::replace_if(texte.begin(), texte.end(), [](wchar_t c) { return c == L' ' || c == L'-'; }, separateur);
      cas.push_back({Entree::collee, texte, v.laissee});
    }
  }
  cas.push_back({Entree::parDessus, L"75002 Paris", L"75002 PARIS"});
  // Text selected in a page or a mail often starts with a tab or a line
  // break: read as blanks before the postcode, they made the blank after
  // it a hyphen ("75002-PARIS", "69003-LYON"), refused at the save.
  for (wchar_t const* texte : {L"\t75002 Paris", L"\u00A075002 Paris", L"- 75002 Paris"}) {
    cas.push_back({Entree::collee, texte, L"75002 PARIS"});
  }
  for (wchar_t const* texte : {L"\n69003 Lyon", L"\r\n69003 Lyon"}) {
    cas.push_back({Entree::collee, texte, L"69003 LYON"});
  }
  return cas;
}();

class VilleTapeeTest : public zyl::test::AvecFichesChargeur<VilleTapeeTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    ASSERT_EQ(villesLivrees().erreur, "");
    if (villesLivrees().fichier.empty()) GTEST_SKIP() << villesLivrees().absentes;
    fs::path const dossier = zyl::toUtf8(zyl::chemins::get(L"villes"));
    fs::create_directories(dossier);
    fs::copy_file(villesLivrees().fichier, dossier / "fr.villes", fs::copy_options::overwrite_existing);
  }

  // Types or pastes into the emptied field, then leaves it with Tab.
  static void tapeEtQuitte(SComboBox* champ, std::wstring const& texte, Entree entree = Entree::tapee) {
    champ->Clear();
    focus(champ);
    if (entree == Entree::collee) {
      colle(texte);
    } else {
      if (entree == Entree::parDessus) {
        colle(L"Paris");
        vcl::test::Traite();
        EXPECT_TRUE(champ->DroppedDown()) << "the proposals of PARIS listed";
        vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
      }
      vcl::test::Tape(texte);
    }
    vcl::test::Traite();
    vcl::test::Touche(Qt::Key_Tab);
    vcl::test::Traite();
    EXPECT_FALSE(champ->Focused()) << "left with Tab";
  }
  // The consignee form of a new consignee, and the address form of a new
  // address of the demo sender, shown over the parent as their openers do.
  TFTiers* nouveauDestinataire(std::wstring const& reference) {
    auto* f = new TFTiers(boost::make_shared<zyl::bavrin::destinataire>(sgbd_, true), reference);
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
    vcl::test::Traite();
    return f;
  }
  TFAdresse* nouvelleAdresse() {
    auto a = boost::make_shared<zyl::bavrin::adresse>(sgbd_, true);
    a->set(L"idtiers", zyl::Variant(static_cast<long long>(demo())));
    auto* f = new TFAdresse(a);
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
    vcl::test::Traite();
    return f;
  }
  // The profile, shown over the parent as the menu shows it.
  TFProfil* profil() {
    auto* p = new TFProfil();
    p->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
    vcl::test::Traite();
    return p;
  }
  // The address form its "Ajouter" opens.
  static TFAdresse* ajouteAuProfil(TFProfil* p) {
    clique(p->Ajouter);
    auto* f = vcl::test::Derniere<TFAdresse>();
    EXPECT_NE(f, nullptr);
    return f;
  }
  static std::wstring reference(std::size_t i, Entree e = Entree::tapee) {
    return (e == Entree::tapee ? L"VT" : L"VC") + std::to_wstring(i);
  }
  // The postcode and city stored for an address of that label.
  static std::string adresseDe(std::wstring const& libelle) {
    return valeur("SELECT coalesce((SELECT concat_ws('|', codepostal, ville) FROM adresse WHERE libelle = '" +
                  zyl::toUtf8(libelle) + "'), 'aucune')");
  }
  // The postcode and city stored for the consignee of that reference.
  static std::string adresseDuDestinataire(std::wstring const& reference) {
    return valeur("SELECT coalesce((SELECT concat_ws('|', a.codepostal, a.ville) FROM tiers t JOIN adresse a ON "
                  "a.idtiers = t.id WHERE t.reference = '" + zyl::toUtf8(reference) + "'), 'aucune')");
  }
  // The postcode and city the last parcel stored went to.
  static std::string villeDuDernierColis() {
    return valeur("SELECT coalesce((SELECT concat_ws('|', d.codepostal, d.ville) FROM conteneur c "
                  "JOIN lv ON lv.id = c.idlv JOIN adressestatique d ON d.id = lv.idadressedestination "
                  "ORDER BY c.id DESC LIMIT 1), 'aucune')");
  }

  // The note form's consignee DEST001 chosen with the keys and left (its
  // address then loads, with the demo's settings), and one parcel.
  static void remplitNote(TFSaisieLV* f) {
    focus(f->Destinataire);
    vcl::test::Tape(L"DEST001");
    vcl::test::Touche(Qt::Key_Tab);
    vcl::test::Traite();
    EXPECT_NE(f->Destinataire->GetItemIndex(), -1) << "DEST001 chosen";
    f->NbColis->SetValue(1);
    f->Poids->SetValue(2);
    f->Marchandise->SetText(L"Textile");
  }
  // A form shown with its other fields filled, its town typed or pasted
  // and left, then "Valider": the field shows `laissee`, which is stored
  // (as `stockee` reads it back) and the form closes; or, with a refusal,
  // that message, nothing stored and the field as it was, the form then
  // cancelled.
  template <class Fiche>
  void valideVille(Fiche* f, SComboBox* ville, std::wstring const& texte, Entree entree, std::wstring const& laissee,
                   std::wstring const& refus, std::function<std::string()> const& stockee) {
    tapeEtQuitte(ville, texte, entree);
    EXPECT_EQ(ville->Text(), laissee);
    clique(f->Valider);
    if (refus.empty()) {
      EXPECT_EQ(stockee(), enregistree(laissee));
      EXPECT_EQ(vcl::test::Derniere<Fiche>(), nullptr) << zyl::toUtf8(fermeMessage().second);
      return;
    }
    EXPECT_EQ(fermeMessage(), (std::pair<std::wstring, std::wstring>{L"Exception", refus}));
    EXPECT_EQ(stockee(), "aucune");
    EXPECT_EQ(ville->Text(), laissee) << "the form as it was";
    clique(f->Annuler);
  }
  // So in a new consignee of that reference (in that country, when one is
  // given).
  void enregistreDestinataire(std::wstring const& ref, std::wstring const& texte, Entree entree,
                              std::wstring const& laissee, std::wstring const& refus,
                              std::wstring const& pays = {}) {
    auto* f = nouveauDestinataire(ref);
    f->raisonsociale->SetText(L"VILLE TAPEE");
    f->ligne1->SetText(L"1 RUE DE LA GARE");
    if (!pays.empty()) f->pays->SetText(pays);
    valideVille(f, f->ville, texte, entree, laissee, refus, [&ref] { return adresseDuDestinataire(ref); });
  }
  // So in an address form shown (alone or from the profile), for an
  // address of that label.
  void enregistreAdresse(TFAdresse* f, std::wstring const& libelle, std::wstring const& texte, Entree entree,
                         std::wstring const& laissee, std::wstring const& refus) {
    f->Libelle->SetText(libelle);
    f->Ligne1->SetText(L"1 RUE DE LA GARE");
    valideVille(f, f->Ville, texte, entree, laissee, refus, [&libelle] { return adresseDe(libelle); });
  }
  // The postcode, city and country the pickup form shows for the client of
  // that reference; none when it does not offer it.
  static std::optional<std::wstring> villeDuClient(TFSaisieEnlevement* e, std::wstring const& reference) {
    for (int k = 0; k < e->Client->GetItems()->Count(); ++k) {
      if (!e->Client->GetItems()->Strings(k).starts_with(reference + L" - ")) continue;
      e->Client->SetItemIndex(k);
      vcl::test::Traite();
      return e->ville->Caption();
    }
    return std::nullopt;
  }
};

// With the demo's settings, the consignee's addresses loaded as the field
// is left.
TEST_F(VilleTapeeTest, DansLaFicheDeSaisie) {
  reglagesDeLaDemo();
  TFSaisieLV* f = zyl::test::ouvreSaisieLV();
  remplitNote(f);
  for (Entree e : entrees) {
    for (CasVille const& c : casVilles) {
      SCOPED_TRACE(trace(c, e));
      tapeEtQuitte(f->AdresseVille, c.tape, e);
      EXPECT_EQ(f->AdresseVille->Text(), c.laissee);
      if (c.uneVille) {
        EXPECT_NO_THROW(f->verifie());
      } else {
        f->ValiderClick(f->Valider);
        vcl::test::Traite();
        EXPECT_EQ(fermeMessage(), (std::pair<std::wstring, std::wstring>{L"Erreur", L"La ville est obligatoire."}));
      }
    }
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM lv"), "0");

  // Saved to the town: no label report is set here, so the note is stored
  // with its parcels left to print, the form emptied for the next one and
  // the report engine's refusal shown.
  for (CasEntree const& c : casCollesEtParDessus) {
    SCOPED_TRACE(trace(c.texte, c.entree));
    remplitNote(f);
    tapeEtQuitte(f->AdresseVille, c.texte, c.entree);
    EXPECT_EQ(f->AdresseVille->Text(), c.laissee);
    f->ValiderClick(f->Valider);
    vcl::test::Traite();
    EXPECT_NE(fermeMessage().second, L"") << "the label report's refusal";
    EXPECT_EQ(f->Destinataire->Text(), L"") << "stored, the form emptied";
    EXPECT_EQ(villeDuDernierColis(), enregistree(c.laissee));
  }
  zyl::test::fermeSaisieLV(f);
}

// The leading blanks of a pasted text are dropped only where the name
// begins: pasted after a postcode typed, its blank still parts them, and
// pasted after a name, a blank still joins the words with a hyphen.
TEST_F(VilleTapeeTest, UnTexteColleApresLeDebutGardeSonBlanc) {
  struct {
    wchar_t const* tape;
    wchar_t const* colle;
    wchar_t const* laissee;
  } const cas[] = {
      {L"75002", L" Paris", L"75002 PARIS"},
      {L"75002", L"\nParis", L"75002 PARIS"},
      {L"Saint", L" Étienne", L"42000 ST-ETIENNE"},
  };
  auto const essaie = [&](SComboBox* champ) {
    for (auto const& c : cas) {
      SCOPED_TRACE(zyl::toUtf8(champ->Owner()->Name() + L" : " + c.tape + L" puis « " + c.colle + L" » collé"));
      champ->Clear();
      focus(champ);
      vcl::test::Tape(c.tape);
      colle(c.colle);
      vcl::test::Touche(Qt::Key_Tab);
      vcl::test::Traite();
      EXPECT_EQ(champ->Text(), c.laissee);
    }
  };
  auto* t = nouveauDestinataire(L"VD1");
  essaie(t->ville);
  t->cancel();
  vcl::test::Traite();

  auto* f = nouvelleAdresse();
  essaie(f->Ville);
  f->cancel();
  vcl::test::Traite();

  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* s = zyl::test::ouvreSaisieLV();
  s->Destinataire->SetText(L"DEST001");
  essaie(s->AdresseVille);
  zyl::test::fermeSaisieLV(s);
}

// The pickup form shows the consignee's address as the consignee form
// stored it.
TEST_F(VilleTapeeTest, DansLaFicheDestinataireEtDansLEnlevement) {
  std::wstring const refus = L"la ville est obligatoire";
  for (Entree entree : entrees) {
    for (std::size_t i = 0; i < casVilles.size(); ++i) {
      CasVille const& c = casVilles[i];
      SCOPED_TRACE(trace(c, entree));
      enregistreDestinataire(reference(i, entree), c.tape, entree, c.laissee, c.uneVille ? L"" : refus);
    }
  }
  for (std::size_t i = 0; i < casCollesEtParDessus.size(); ++i) {
    CasEntree const& c = casCollesEtParDessus[i];
    SCOPED_TRACE(trace(c.texte, c.entree));
    enregistreDestinataire(L"VA" + std::to_wstring(i), c.texte, c.entree, c.laissee, L"");
  }

  auto* e = new TFSaisieEnlevement();
  e->Show();
  vcl::test::Traite();
  for (Entree entree : entrees) {
    for (std::size_t i = 0; i < casVilles.size(); ++i) {
      CasVille const& c = casVilles[i];
      SCOPED_TRACE(trace(c, entree));
      std::optional<std::wstring> const ville = villeDuClient(e, reference(i, entree));
      EXPECT_EQ(ville.has_value(), c.uneVille) << "a client only once stored";
      if (ville) {
        EXPECT_EQ(*ville, std::wstring(c.laissee) + L" fr");
      }
    }
  }
  e->AnnulerClick(e->Annuler);
  vcl::test::Traite();
}

TEST_F(VilleTapeeTest, DansLaFicheAdresse) {
  std::wstring const refus = L"Le code postal de l'adresse est incorrect";
  for (Entree entree : entrees) {
    for (std::size_t i = 0; i < casVilles.size(); ++i) {
      CasVille const& c = casVilles[i];
      SCOPED_TRACE(trace(c, entree));
      enregistreAdresse(nouvelleAdresse(), reference(i, entree), c.tape, entree, c.laissee, c.uneVille ? L"" : refus);
    }
  }
  for (std::size_t i = 0; i < casCollesEtParDessus.size(); ++i) {
    CasEntree const& c = casCollesEtParDessus[i];
    SCOPED_TRACE(trace(c.texte, c.entree));
    enregistreAdresse(nouvelleAdresse(), L"VA" + std::to_wstring(i), c.texte, c.entree, c.laissee, L"");
  }
}

// The profile's address form, opened by its own "Ajouter".
TEST_F(VilleTapeeTest, DansLaFicheAdresseDuProfil) {
  TFProfil* p = profil();
  for (Entree entree : entrees) {
    for (std::size_t i = 0; i < casVilles.size(); ++i) {
      CasVille const& c = casVilles[i];
      SCOPED_TRACE(trace(c, entree));
      TFAdresse* f = ajouteAuProfil(p);
      ASSERT_NE(f, nullptr);
      enregistreAdresse(f, L"P" + reference(i, entree), c.tape, entree, c.laissee,
                        c.uneVille ? L"" : L"Le code postal de l'adresse est incorrect");
    }
  }
  p->cancel();
}

// In the consignee form the arrow keys move through the proposals without
// changing the text: Tab dropped the one highlighted, the text stayed
// "SAINT-ETIENNE" and the save said "la ville est obligatoire". In every
// form the highlighted proposal is the field's value, left with Tab or
// chosen with Enter. Escape drops it: Tab then gives what the typed text
// gives, its first proposal (Escape only closed the list, and Tab took the
// highlighted one).
TEST_F(VilleTapeeTest, UnePropositionSurligneeEstLaValeur) {
  struct Suite {
    char const* nom;
    std::vector<int> touches;
    int rang;  // of the proposal the field takes
  } const suites[] = {{"Bas, Bas, Tab", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab}, 1},
                      {"Bas, Bas, Entrée, Tab", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return, Qt::Key_Tab}, 1},
                      {"Bas, Bas, Échap, Tab", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Escape, Qt::Key_Tab}, 0}};
  auto const choisit = [](SComboBox* champ, Suite const& suite) {
    champ->Clear();
    focus(champ);
    vcl::test::Tape(L"Saint-Étienne");
    vcl::test::Traite();
    EXPECT_TRUE(champ->DroppedDown());
    EXPECT_GT(champ->GetItems()->Count(), 2);
    std::wstring const attendue = champ->GetItems()->Strings(suite.rang);
    for (int touche : suite.touches) {
      if (touche == Qt::Key_Tab && suite.rang == 0) {
        EXPECT_EQ(champ->Text(), L"SAINT-ETIENNE") << "as typed again";
        EXPECT_EQ(champ->GetItemIndex(), -1) << "none highlighted";
      }
      vcl::test::Touche(touche);
      vcl::test::Traite();
    }
    EXPECT_FALSE(champ->Focused()) << "left with Tab";
    return attendue;
  };
  int n = 0;
  for (Suite const& suite : suites) {
    SCOPED_TRACE(suite.nom);
    ++n;
    std::wstring const reference = L"VS" + std::to_wstring(n);

    auto* t = nouveauDestinataire(reference);
    t->raisonsociale->SetText(L"VILLE CHOISIE");
    t->ligne1->SetText(L"1 RUE DE LA GARE");
    std::wstring const choisie = choisit(t->ville, suite);
    EXPECT_EQ(choisie, suite.rang == 1 ? L"42100 ST-ETIENNE" : L"42000 ST-ETIENNE") << "the list's first two";
    EXPECT_EQ(t->ville->Text(), choisie);
    clique(t->Valider);
    EXPECT_EQ(valeur("SELECT coalesce((SELECT concat_ws('|', a.codepostal, a.ville) FROM tiers t JOIN adresse a ON "
                     "a.idtiers = t.id WHERE t.reference = '" + zyl::toUtf8(reference) + "'), 'aucune')"),
              zyl::toUtf8(choisie.substr(0, 5) + L"|" + choisie.substr(6)));
    if (vcl::test::Derniere<TFTiers>() != nullptr) {
      ADD_FAILURE() << "refused: " << zyl::toUtf8(fermeMessage().second);
      vcl::test::Derniere<TFTiers>()->cancel();
      vcl::test::Traite();
    }

    auto* f = nouvelleAdresse();
    EXPECT_EQ(choisit(f->Ville, suite), choisie);
    EXPECT_EQ(f->Ville->Text(), choisie);
    f->cancel();
    vcl::test::Traite();
  }
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* s = zyl::test::ouvreSaisieLV();
  s->Destinataire->SetText(L"DEST001");
  for (Suite const& suite : suites) {
    SCOPED_TRACE(suite.nom);
    std::wstring const choisie = choisit(s->AdresseVille, suite);
    EXPECT_EQ(s->AdresseVille->Text(), choisie);
  }
  zyl::test::fermeSaisieLV(s);
}

// A stored address whose city holds a blank, opened with "Modifier" from
// the consignee form and from the profile, its label alone changed and the
// city field crossed with Tab: its city was cut to its first word ("LA",
// "SINT") and the next notes and labels carried it. It stays as stored.
TEST_F(VilleTapeeTest, UneAdresseOuverteEtValideeGardeSaVille) {
  struct Cas {
    wchar_t const* codePostal;
    wchar_t const* ville;
    wchar_t const* pays;
  } const cas[] = {
      {L"17000", L"LA ROCHELLE", L"fr"},
      {L"9100", L"SINT NIKLAAS", L"be"},
      {L"17000", L"LA  ROCHELLE", L"fr"},  // two blanks, as an import may store them
  };
  std::string const dest = valeur("SELECT id FROM tiers WHERE reference = 'DEST001'");
  for (std::size_t i = 0; i < std::size(cas); ++i) {
    Cas const& c = cas[i];
    SCOPED_TRACE(zyl::toUtf8(std::wstring(c.codePostal) + L" " + c.ville));
    std::string const ville = zyl::toUtf8(c.ville), cp = zyl::toUtf8(c.codePostal), pays = zyl::toUtf8(c.pays);
    std::string const n = std::to_string(i);
    execute("INSERT INTO adresse (idtiers, libelle, ligne1, codepostal, ville, pays) VALUES "
            "(" + dest + ", 'D" + n + "', '1 RUE DU PORT', '" + cp + "', '" + ville + "', '" + pays + "'), "
            "(" + std::to_string(demo()) + ", 'E" + n + "', '1 RUE DU PORT', '" + cp + "', '" + ville + "', '" + pays +
            "')");
    auto const modifie = [&](auto* fiche, std::wstring const& libelle) {
      SListBox* adresses = fiche->Adresses;
      int ligne = -1;
      for (int k = 0; k < adresses->GetItems()->Count(); ++k) {
        if (adresses->GetItems()->Strings(k) == libelle) ligne = k;
      }
      ASSERT_NE(ligne, -1) << zyl::toUtf8(libelle);
      adresses->SetItemIndex(ligne);
      fiche->AdressesSelChange(adresses);
      clique(fiche->Modifier);
      auto* f = vcl::test::Derniere<TFAdresse>();
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->Ville->Text(), std::wstring(c.codePostal) + L" " + c.ville);
      focus(f->Libelle);
      vcl::test::Touche(Qt::Key_End);
      vcl::test::Tape(L" bis");
      focus(f->Ville);
      vcl::test::Touche(Qt::Key_Tab);
      vcl::test::Traite();
      clique(f->Valider);
      EXPECT_EQ(vcl::test::Derniere<TFAdresse>(), nullptr) << zyl::toUtf8(fermeMessage().second);
      EXPECT_EQ(adresseDe(libelle + L" bis"), cp + "|" + ville);
    };

    boost::shared_ptr<zyl::bavrin::destinataire> d;
    for (auto const& o : zyl::bavrin::destinataire::Liste(sgbd_, {}, L"", L"", L"")) {
      if (o->get(L"reference").Chaine() == L"DEST001") d = o;
    }
    ASSERT_TRUE(d);
    auto* t = new TFTiers(d, L"");
    t->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
    vcl::test::Traite();
    modifie(t, L"D" + zyl::toUtf16(n));
    t->cancel();
    vcl::test::Traite();

    TFProfil* p = profil();
    modifie(p, L"E" + zyl::toUtf16(n));
    p->cancel();
    vcl::test::Traite();
  }
}

// A town abroad, in a country whose city file writes its postcodes with
// four digits: the blank typed after "9100" became a hyphen, the field
// held "9100-SINT-NIKLAAS" and the save said the city was missing. A blank
// after a postcode of the file parts it from the name, whose own blanks are
// hyphens as the file writes them. After digits that are no postcode of
// the list the blank stays a hyphen, as before: a French "7500" is none,
// nor a Belgian département "91".
TEST_F(VilleTapeeTest, UneVilleEtrangereSeTapeEntiere) {
  zyl::test::DossierTemporaire const source("villes-be");
  fs::path const paires = source.chemin() / "be.txt";
  std::ofstream(paires) << "9000 GENT\n9100 NIEUWKERKEN-WAAS\n9100 SINT-NIKLAAS\n";
  zyl::utils::ListeVilles::AjoutePhonex(paires.wstring(),
                                        (fs::path(zyl::toUtf8(zyl::chemins::get(L"villes"))) / "be.villes").wstring());
  struct {
    wchar_t const* pays;
    wchar_t const* tape;
    wchar_t const* laissee;
    char const* enregistree;  // "aucune": refused, "la ville est obligatoire"
  } const cas[] = {
      {L"be", L"9100 SINT NIKLAAS", L"9100 SINT-NIKLAAS", "9100|SINT-NIKLAAS"},
      {L"be", L"9100 Sint-Niklaas ", L"9100 SINT-NIKLAAS", "9100|SINT-NIKLAAS"},
      {L"be", L"9000 GENT", L"9000 GENT", "9000|GENT"},
      {L"be", L"91 SINT NIKLAAS", L"91-SINT-NIKLAAS", "aucune"},
      {L"fr", L"7500 PARIS", L"7500-PARIS", "aucune"},
  };
  for (Entree entree : entrees) {
    for (std::size_t i = 0; i < std::size(cas); ++i) {
      auto const& c = cas[i];
      SCOPED_TRACE((entree == Entree::tapee ? "tapé « " : "collé « ") + zyl::toUtf8(c.tape) + " » en " +
                   zyl::toUtf8(c.pays));
      std::wstring const ref = (entree == Entree::tapee ? L"VET" : L"VEC") + std::to_wstring(i);
      bool const refusee = std::string(c.enregistree) == "aucune";
      enregistreDestinataire(ref, c.tape, entree, c.laissee, refusee ? L"la ville est obligatoire" : L"", c.pays);
      if (!refusee) {
        EXPECT_EQ(adresseDuDestinataire(ref), c.enregistree);
      }
    }
  }
}

// A postcode or a town wider than the column that stores it, typed or
// pasted: "69002123456 Lyon", or a postcode then a whole line of a mail.
// With the address service the note form took any text that begins with
// five digits: its save failed with the server's raw text ("value too long
// for type character varying(10)"), or stored the town cut to its column
// and then failed to record it in the book; the consignee and address
// forms, which take any town after a postcode, failed with the server's
// raw text. Each form refuses them in its own words, nothing stored and
// the form as it was; the pickup form, which takes its towns from the
// consignees stored, offers none of them. The false positives: an
// ordinary town, the longest town of the list and a name as wide as its
// column are stored.
TEST_F(VilleTapeeTest, UnCodePostalOuUneVilleTropLargesSontRefuses) {
  reglagesDeLaDemo();
  zyl::utils::ListeVilles* villes = zyl::utils::ListeVilles::get();
  villes->Charge(zyl::utils::ListeVilles::fichierVilles(L"fr"));
  std::vector<std::wstring> const listees = villes->getVilles(L"");
  auto const nom = [](std::wstring const& ville) { return ville.substr(ville.find(L' ') + 1); };
  std::wstring const plusLongue = *std::max_element(
      listees.begin(), listees.end(), [&](auto const& a, auto const& b) { return nom(a).size() < nom(b).size(); });
  enum class Refus { aucun, codePostal, ville };
  struct Cas {
    std::wstring texte, laissee;
    Refus refus;
  };
  std::wstring const pleine = L"69002 LYON-" + std::wstring(33, L'X');  // a name of 38 characters
  std::vector<Cas> const cas = {
      {L"69002123456 Lyon", L"69002123456-LYON", Refus::codePostal},
      {L"69002 Lyon 2e arrondissement, quartier Bellecour", L"69002 LYON-2E-ARRONDISSEMENT-QUARTIER-BELLECOUR",
       Refus::ville},
      {L"69002 Lyon", L"69002 LYON", Refus::aucun},
      {plusLongue, plusLongue, Refus::aucun},
      {pleine, pleine, Refus::aucun},
  };
  // Each form's refusal of a postcode is the one it gives for a field that
  // does not begin with one.
  auto const refus = [](Refus r, std::wstring const& codePostal) {
    if (r == Refus::aucun) return std::wstring();
    return r == Refus::codePostal ? codePostal : std::wstring(L"La ville est trop longue : 38 caractères au plus.");
  };
  auto const ref = [](wchar_t const* prefixe, Entree e, std::size_t i) {
    return prefixe + std::wstring(e == Entree::tapee ? L"T" : L"C") + std::to_wstring(i);
  };

  // The note form, with the address service for France.
  regle(L"", L"utiliseBAN", L"1");
  TFSaisieLV* f = zyl::test::ouvreSaisieLV();
  ASSERT_TRUE(f->utiliseBAN);
  ASSERT_EQ(f->AdressePays->Text(), L"fr");
  for (Entree e : entrees) {
    for (Cas const& c : cas) {
      SCOPED_TRACE(trace(c.texte, e));
      if (f->Destinataire->GetItemIndex() == -1) remplitNote(f);
      std::string const colis = valeur("SELECT count(*) FROM conteneur");
      tapeEtQuitte(f->AdresseVille, c.texte, e);
      EXPECT_EQ(f->AdresseVille->Text(), c.laissee);
      clique(f->Valider);
      if (c.refus == Refus::aucun) {
        EXPECT_NE(fermeMessage().second, L"") << "the label report's refusal";
        EXPECT_EQ(f->Destinataire->Text(), L"") << "stored, the form emptied";
        EXPECT_EQ(villeDuDernierColis(), enregistree(c.laissee));
        continue;
      }
      EXPECT_EQ(fermeMessage(), (std::pair<std::wstring, std::wstring>{
                                    L"Erreur", refus(c.refus, L"Le code postal est obligatoire.")}));
      EXPECT_EQ(valeur("SELECT count(*) FROM conteneur"), colis) << "nothing stored";
      EXPECT_EQ(f->AdresseVille->Text(), c.laissee) << "the form as it was";
      EXPECT_NE(f->Destinataire->GetItemIndex(), -1);
    }
  }
  zyl::test::fermeSaisieLV(f);

  // The consignee form and the address form, alone and from the profile,
  // with the demo's settings. A town they store is typed only: pasted, it
  // reaches the same check through the same key filter, and each key of a
  // long town reads the whole list.
  auto const essaye = [](Cas const& c, Entree e) { return c.refus != Refus::aucun || e == Entree::tapee; };
  regle(L"", L"utiliseBAN", L"0");
  TFProfil* p = profil();
  for (Entree e : entrees) {
    for (std::size_t i = 0; i < cas.size(); ++i) {
      Cas const& c = cas[i];
      if (!essaye(c, e)) continue;
      SCOPED_TRACE(trace(c.texte, e));
      enregistreDestinataire(ref(L"VL", e, i), c.texte, e, c.laissee, refus(c.refus, L"la ville est obligatoire"));
      std::wstring const adresse = refus(c.refus, L"Le code postal de l'adresse est incorrect");
      enregistreAdresse(nouvelleAdresse(), ref(L"VL", e, i), c.texte, e, c.laissee, adresse);
      TFAdresse* a = ajouteAuProfil(p);
      ASSERT_NE(a, nullptr);
      enregistreAdresse(a, ref(L"PVL", e, i), c.texte, e, c.laissee, adresse);
    }
  }
  p->cancel();
  vcl::test::Traite();

  auto* enlevement = new TFSaisieEnlevement();
  enlevement->Show();
  vcl::test::Traite();
  for (Entree e : entrees) {
    for (std::size_t i = 0; i < cas.size(); ++i) {
      Cas const& c = cas[i];
      if (!essaye(c, e)) continue;
      SCOPED_TRACE(trace(c.texte, e));
      std::optional<std::wstring> const ville = villeDuClient(enlevement, ref(L"VL", e, i));
      EXPECT_EQ(ville.has_value(), c.refus == Refus::aucun) << "only a client stored";
      if (ville) {
        EXPECT_EQ(*ville, c.laissee + L" fr");
      }
    }
  }
  enlevement->AnnulerClick(enlevement->Annuler);
  vcl::test::Traite();
}

}  // namespace
