/*
 * Provides the shared parts of the loader's lists of notes: the caption's totals, the sort keys
 * that a layout file offers, and loading rows with or without the stored sort order.
 * TFListeLVChargeur builds a list with a sort bar. installeDisposition must give it a layout file
 * before any rows are drawn, because it creates etatListe, which draws the rows and holds the sort
 * keys. recharge empties the list and the counters, takes its rows from charge(), and writes the
 * caption from texteTitre. Sort changes and the refresh link all go through rafraichit, which runs
 * recharge under garde.
 */
#include "zyl/chargeur/FenListeLV.h"

#include <algorithm>
#include <sstream>

#include <boost/make_shared.hpp>

#include "Construction.h"
#include "Garde.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/combobox.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "hurnet/panel.h"
#include "vcl/system/Strings.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chemins.h"
#include "zyl/ihm/MagicListEtat.h"
#include "zyl/log.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/OrdreDeReglage.h"

namespace cons = zyl::chargeur::construction;

namespace zyl::chargeur {

// lettres = 2, colis = 5, grammes = 12050 give "2 lettres de voiture, 5 colis pour 12.050 kg.":
// 12050 / 1000 is 12, the remainder 50 is padded to 050. 3000 g gives "3 kg." with no point, and 1
// lettre takes no s.
std::wstring texteTotaux(long long lettres, long long colis, std::uint64_t grammes) {
  std::wostringstream texte;
  texte << lettres << L" lettre" << (lettres > 1 ? L"s" : L"") << L" de voiture, " << colis << L" colis pour "
        << grammes / 1000;
  // Whole kilograms stay whole however large; others keep their grams as
  // three decimals after a point.
  if (grammes % 1000 != 0) {
    std::wstring const reste = std::to_wstring(grammes % 1000);
    texte << L'.' << std::wstring(3 - reste.size(), L'0') << reste;
  }
  texte << L" kg.";
  return texte.str();
}

std::vector<std::pair<std::wstring, std::wstring>> clesTriValides(ihm::MagicListEtat const& etat,
                                                                  std::wstring const& fichier) {
  // The field goes into the query: a choice that is no field name is left
  // out.
  std::vector<std::pair<std::wstring, std::wstring>> choix;
  // Each possible key is a pair: the label shown in Tri and the field name. cleTri later reads the
  // field back as the object of the chosen Tri item.
  for (auto const& [libelle, champ] : etat.clesTriPossibles()) {
    if (metier::tri::ClesTri::EstNomValide(champ)) {
      choix.emplace_back(libelle, champ);
    } else {
      log::error(L"Clé de tri invalide dans " + fichier + L" : " + champ);
    }
  }
  return choix;
}

ObjetsMetier listeTriee(std::wstring const& fichier, metier::tri::ClesTri const& cles,
                        std::function<ObjetsMetier(metier::tri::ClesTri const&)> const& liste) {
  // The sort setting is named by the layout file and ClesTri/champ, with the first key's field, or
  // an empty text when there is no key.
  metier::tri::OrdreDeReglage const ordre{fichier, L"ClesTri/champ", cles.empty() ? L"" : cles.front().first, L""};
  ObjetsMetier objets;
  // With the stored order the keys go to the query; without it the list is loaded with no key.
  // objets keeps what the last call returned and stays empty if no call is made.
  metier::tri::AvecOrdreDeReglage(*bd::Bdd::BD(), ordre, [&](bool avecReglage) {
    objets = liste(avecReglage ? cles : metier::tri::ClesTri());
  });
  return objets;
}

}  // namespace zyl::chargeur

namespace {

// A weight or count read from a row; a missing or negative one adds
// nothing.
std::uint64_t positif(zyl::metier::Objet const& note, wchar_t const* champ) {
  return static_cast<std::uint64_t>(std::max(0LL, note.get(champ).Entier()));
}

}  // namespace

TFListeLVChargeur::TFListeLVChargeur(vcl::TComponent* owner, std::wstring const& nom) : TFicheZYL(owner, nom) {
  SetClientWidth(1000);
  SetClientHeight(740);
  SetCaption(L"Liste LV");

  SPanel2 = cons::panneauBlanc(this, CorpsDeFiche, L"SPanel2", vcl::alTop, 27);
  SPanel2->SetParentFont(false);
  SPanel2->SetFontName(L"Tahoma");
  NumPage = cons::filtre(this, SPanel2, L"NumPage", L"", 75);
  NumPage->Margins()->SetLeft(0);
  NumPage->SetVisible(false);
  Rafraichir = cons::lien(this, SPanel2, L"Rafraichir", L"Rafraichir", vcl::alLeft);
  Tous = cons::lien(this, SPanel2, L"Tous", L"Tous", vcl::alLeft);
  Aucun = cons::lien(this, SPanel2, L"Aucun", L"Aucun", vcl::alLeft);
  for (SLightClickableLabel* l : {Rafraichir, Tous, Aucun}) l->Margins()->SetBounds(8, 7, 8, 4);
  TriDESC = cons::flecheTri(this, SPanel2, L"TriDESC", false);
  TriASC = cons::flecheTri(this, SPanel2, L"TriASC", true);
  Tri = cons::filtre(this, SPanel2, L"Tri", L"", 160);
  Tri->SetAlign(vcl::alRight);
  SLabel1 = cons::legende(this, SPanel2, L"SLabel1", L"Tri :", Tri);

  Liste = new SMagicList(this);
  Liste->SetName(L"Liste");
  Liste->SetMultiSelect(true);
  Liste->SetLineHeightDropDowned(60);
  Liste->SetAlign(vcl::alClient);
  Liste->SetParent(CorpsDeFiche);

  Rafraichir->OnClick = vcl::TNotifyEvent(this, &TFListeLVChargeur::RafraichirClick);
  Tous->OnClick = vcl::TNotifyEvent(this, &TFListeLVChargeur::TousClick);
  Aucun->OnClick = vcl::TNotifyEvent(this, &TFListeLVChargeur::AucunClick);
  Tri->OnChange = vcl::TNotifyEvent(this, &TFListeLVChargeur::TriChange);
  TriASC->OnClick = vcl::TNotifyEvent(this, &TFListeLVChargeur::TriASCClick);
  TriDESC->OnClick = vcl::TNotifyEvent(this, &TFListeLVChargeur::TriDESCClick);
  Liste->OnSelChange = vcl::TNotifyEvent(this, &TFListeLVChargeur::ListeSelChange);
  Liste->OnDrawItem = SMLOnDrawItem(this, &TFListeLVChargeur::ListeDrawItem);
}

TFListeLVChargeur::~TFListeLVChargeur() {
  // The items' holders and the sort keys' texts are the form's.
  zyl::VideListe(Liste->GetItems());
  zyl::VideListe(Tri->GetItems());
}

// Gives the rows this form lists. This version gives none, so recharge shows an empty list with
// totals at zero.
zyl::ObjetsMetier TFListeLVChargeur::charge() { return {}; }

std::wstring TFListeLVChargeur::texteTitre() {
  // With no row selected, the caption shows the counters that recharge reset, over all rows; with
  // a selection, it shows totals over the checked rows.
  if (Liste->SelectedCount() == 0) return zyl::chargeur::texteTotaux(nbLV, nbColis, poidsTotal);
  long long n = 0;
  std::uint64_t colis = 0;
  std::uint64_t grammes = 0;
  vcl::TStrings const* items = Liste->GetItems();
  // Two checked notes, one of 3 parcels and 1500 g and one of 2 parcels and 250 g, give "2 lettres
  // de voiture, 5 colis pour 1.750 kg.".
  for (int i = 0; i < items->Count(); ++i) {
    if (!Liste->GetChecked(i)) continue;
    auto const note = zyl::ObjetDe(items, i);
    ++n;
    // A row with no object still counts as a note, but adds no parcels and no weight.
    if (!note) continue;
    colis += positif(*note, L"nbcolis");
    grammes += positif(*note, L"poidstotal");
  }
  return zyl::chargeur::texteTotaux(n, static_cast<long long>(colis), grammes);
}

// Hook run at every change of selection, before the caption is rewritten; this version does
// nothing.
void TFListeLVChargeur::selectionChangee() {}

void TFListeLVChargeur::rafraichit() {
  zyl::chargeur::garde(this, [this] { recharge(); });
}

void TFListeLVChargeur::recharge() {
  zyl::VideListe(Liste->GetItems());
  if (etatListe) etatListe->VideCache();
  // With no selection, the caption shows these counters; they are zeroed before charge() is
  // called.
  nbLV = 0;
  nbColis = 0;
  poidsTotal = 0;
  zyl::AjouteListe(Liste->GetItems(), charge());
  SetCaption(texteTitre());
}

void TFListeLVChargeur::installeDisposition(std::wstring const& fichier) {
  // disposition is kept because chargeTriee passes it as the file the sort order is stored under.
  disposition = fichier;
  etatListe = std::make_unique<zyl::ihm::MagicListEtat>(zyl::chemins::get(L"listes") + fichier, Liste->BorderColor());
  etatListe->SetVue(boost::make_shared<zyl::ihm::VueObjetsMetierTStrings>(Liste->GetItems()));
  Liste->SetLineHeight(static_cast<int>(etatListe->getHauteurEnMM()));
  Liste->SetLineHeightDropDowned(static_cast<int>(etatListe->getHauteurDerouleEnMM()));
  Liste->SetHeaderHeight(static_cast<int>(etatListe->getHauteurEnteteEnPx()));
  // Tri gets only the keys that clesTriValides keeps; a file with none leaves Tri empty, and
  // cleTri then returns no key.
  zyl::AjouteListe(Tri->GetItems(), zyl::chargeur::clesTriValides(*etatListe, fichier));
  if (Tri->GetItems()->Count() > 0) {
    zyl::chargeur::Detache const sansRechargement(Tri->OnChange);
    Tri->SetItemIndex(0);
    // The text is set to the first label as well, because cleTri finds the key by looking Tri's
    // text up among its items.
    Tri->SetText(Tri->GetItems()->Strings(0));
  }
}

zyl::metier::tri::ClesTri TFListeLVChargeur::cleTri() const {
  zyl::metier::tri::ClesTri cles;
  if (Tri->Text().empty()) return cles;
  // A typed text that names none of the keys sorts on nothing.
  int const choisi = Tri->GetItems()->IndexOf(Tri->Text());
  if (choisi == -1) return cles;
  auto const* champ = dynamic_cast<zyl::WrapperTObject<std::wstring> const*>(Tri->GetItems()->Objects(choisi));
  if (champ == nullptr || !champ->objet()) return cles;
  // There is at most one key: the chosen field, descending after a click on TriDESC and ascending
  // after a click on TriASC.
  cles.push_back({*champ->objet(), triDescendant ? zyl::metier::tri::Decroissant : zyl::metier::tri::Croissant});
  return cles;
}

zyl::ObjetsMetier TFListeLVChargeur::chargeTriee(
    std::function<zyl::ObjetsMetier(zyl::metier::tri::ClesTri const&)> const& liste) const {
  return zyl::chargeur::listeTriee(disposition, cleTri(), liste);
}

void TFListeLVChargeur::RafraichirClick(vcl::TObject*) { rafraichit(); }
void TFListeLVChargeur::TriChange(vcl::TObject*) { rafraichit(); }

void TFListeLVChargeur::TriASCClick(vcl::TObject*) {
  triDescendant = false;
  rafraichit();
}

void TFListeLVChargeur::TriDESCClick(vcl::TObject*) {
  triDescendant = true;
  rafraichit();
}

void TFListeLVChargeur::TousClick(vcl::TObject*) {
  Liste->SelectAll();
  Liste->Invalidate();
  selectionChangee();
}

void TFListeLVChargeur::AucunClick(vcl::TObject*) {
  Liste->SelectNone();
  Liste->Invalidate();
  selectionChangee();
}

void TFListeLVChargeur::ListeSelChange(vcl::TObject*) {
  selectionChangee();
  SetCaption(texteTitre());
}

void TFListeLVChargeur::ListeDrawItem(vcl::TObject*, vcl::TBitmap* bitmap, int index, SMLIOwnerDrawState& etat) {
  zyl::chargeur::garde(this, [&] {
    // Drawn by etatListe, which installeDisposition must have created; any exception from it goes
    // to garde.
    etatListe->Dessine(bitmap, index, etat.Contains(mlSelected), etat.Contains(mlDropDowned));
  });
}
