// The history's search and paging.
#include "zyl/chargeur/FenHistorique.h"

#include <algorithm>

#include "Construction.h"
#include "Garde.h"
#include "hurnet/button.h"
#include "hurnet/checkbox.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/groupbox.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "hurnet/panel.h"
#include "hurnet/spinedit.h"
#include "vcl/forms/Menus.h"
#include "vcl/system/Strings.h"
#include "vcl/wingui/user.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bd/Bdd.h"
#include "zyl/ihm/Choix.h"
#include "zyl/ihm/FenAttente.h"
#include "zyl/params/chargeur.h"

namespace cons = zyl::chargeur::construction;
using zyl::bavrin::lv;

namespace {

// One row of the filter box: a white strip of 27 pixels at the top.
SPanel *rangeeFiltres(vcl::TComponent *owner, vcl::TWinControl *parent, std::wstring const &nom) {
  // Used for the three rows of the filter box.
  SPanel *p = cons::panneauBlanc(owner, parent, nom, vcl::alTop, 27);
  p->SetAlignWithMargins(true);
  p->Margins()->SetBounds(4, 2, 4, 0);
  return p;
}

// A weight filter from 0 to 9999 in steps of 1, with a placeholder text, placed left in its row.
SSpinEdit *filtrePoids(vcl::TComponent *owner, vcl::TWinControl *parent, std::wstring const &nom,
                       std::wstring const &filigrane) {
  auto *s = new SSpinEdit(owner);
  s->SetName(nom);
  s->SetParentFont(false);
  s->SetFontName(L"Tahoma");
  s->SetFontSize(8);
  s->SetFiligrane(filigrane);
  s->SetStep(1);
  s->SetMin(0);
  s->SetMax(9999);
  // Room for its placeholder, "Poids maximal", beside the spin button.
  s->SetWidth(110);
  s->SetAlignWithMargins(true);
  s->Margins()->SetBounds(4, 3, 4, 3);
  s->SetAlign(vcl::alLeft);
  s->SetParent(parent);
  return s;
}

// A check box filter 80 pixels wide, placed left in its row.
SCheckBox *caseFiltre(vcl::TComponent *owner, vcl::TWinControl *parent, std::wstring const &nom,
                      std::wstring const &libelle) {
  auto *c = new SCheckBox(owner);
  c->SetName(nom);
  c->SetCaption(libelle);
  c->SetParentFont(false);
  c->SetFontName(L"Tahoma");
  c->SetFontSize(8);
  c->SetWidth(80);
  c->SetAlignWithMargins(true);
  c->Margins()->SetBounds(8, 5, 4, 3);
  c->SetAlign(vcl::alLeft);
  c->SetParent(parent);
  return c;
}

// NumPage's change handler, detached for the life of the object.
class SansChoixDePage {
 public:
  // Saves NumPage's change handler and clears it; the destructor puts it back, even when the scope
  // is left by an exception. Changes made to NumPage in the meantime call no handler.
  explicit SansChoixDePage(SComboBox *c) : c_(c), garde_(c->OnSelChange()) { c_->SetOnSelChange({}); }
  ~SansChoixDePage() { c_->SetOnSelChange(garde_); }
  SansChoixDePage(SansChoixDePage const &) = delete;
  SansChoixDePage &operator=(SansChoixDePage const &) = delete;

 private:
  SComboBox *c_;
  vcl::TNotifyEvent garde_;
};

}  // namespace

// The owner passed in is not used: the form is created with no owner.
TFHistorique::TFHistorique(vcl::TComponent *) : TFListeLVChargeur(nullptr, L"FHistorique") {
  SetCaption(L"Historique");

  SGroupBox1 = new SGroupBox(this);
  SGroupBox1->SetName(L"SGroupBox1");
  SGroupBox1->SetCaption(L"Filtres");
  SGroupBox1->SetParentFont(false);
  SGroupBox1->SetFontName(L"Tahoma");
  SGroupBox1->SetFontSize(8);
  SGroupBox1->SetAlign(vcl::alTop);
  SGroupBox1->SetAlignWithMargins(true);
  SGroupBox1->SetHeight(110);
  SGroupBox1->SetParent(CorpsDeFiche);
  SGroupBox1->SetTop(0);
  SGroupBox1->SetEnroulable(true);

  SPanel *ligne1 = rangeeFiltres(this, SGroupBox1, L"pnlFiltre1");
  // Set at 20, 50 and 80, one below the other, so the three top-aligned rows stay in this order.
  ligne1->SetTop(20);
  Flux = cons::filtre(this, ligne1, L"Flux", L"Flux", 160);
  Periode = cons::filtreTexte(this, ligne1, L"Periode", L"Période", 300);
  Periode->SetReadOnly(true);
  ChangerPeriode = cons::lien(this, ligne1, L"ChangerPeriode", L"Changer", vcl::alLeft);
  Filtrer = cons::bouton(this, ligne1, L"Filtrer", L"Filtrer", vcl::alRight);
  RAZ = cons::lien(this, ligne1, L"RAZ", L"RAZ", vcl::alRight);
  SPanel *ligne2 = rangeeFiltres(this, SGroupBox1, L"pnlFiltre2");
  ligne2->SetTop(50);
  expediteur = cons::filtreTexte(this, ligne2, L"expediteur", L"Entité d'expédition", 200);
  Destinataire = cons::filtreTexte(this, ligne2, L"Destinataire", L"Destinataire", 200);
  Reference = cons::filtreTexte(this, ligne2, L"Reference", L"Référence", 200);
  Marchandise = cons::filtreTexte(this, ligne2, L"Marchandise", L"Marchandise", 200);
  SPanel *ligne3 = rangeeFiltres(this, SGroupBox1, L"pnlFiltre3");
  ligne3->SetTop(80);
  VilleLivraison = cons::filtreTexte(this, ligne3, L"VilleLivraison", L"Ville de livraison", 200);
  DepartementLivraison = cons::filtre(this, ligne3, L"DepartementLivraison", L"Dpt. de livraison", 120);
  DepartementLivraison->SetAutoComplete(false);
  PoidsMinimal = filtrePoids(this, ligne3, L"PoidsMinimal", L"Poids minimal");
  PoidsMaximal = filtrePoids(this, ligne3, L"PoidsMaximal", L"Poids maximal");
  avecCR = caseFiltre(this, ligne3, L"avecCR", L"Avec CR");
  avecVD = caseFiltre(this, ligne3, L"avecVD", L"Avec VD");
  for (SLightClickableLabel *l : {ChangerPeriode, RAZ}) l->Margins()->SetBounds(8, 7, 8, 4);
  // The box fits its rows plus 22 pixels.
  SGroupBox1->SetHeight(cons::hauteurContenu(SGroupBox1) + 22);
  // The list bar below the filters.
  SPanel2->SetTop(SGroupBox1->Top() + SGroupBox1->Height() + 8);

  // The footer, from the right: Imprimer..., Exporter, Émargé, Détails,
  // Conteneurs, Localiser, Suivi LV, Suivi colis, Supprimer.
  Imprimer = cons::bouton(this, PiedDeFiche, L"Imprimer", L"Imprimer...", vcl::alRight);
  Exporter = cons::bouton(this, PiedDeFiche, L"Exporter", L"Exporter", vcl::alRight);
  Emarge = cons::bouton(this, PiedDeFiche, L"Emarge", L"Émargé", vcl::alRight);
  Details = cons::bouton(this, PiedDeFiche, L"Details", L"Détails", vcl::alRight);
  Conteneurs = cons::bouton(this, PiedDeFiche, L"Conteneurs", L"Conteneurs", vcl::alRight);
  Localiser = cons::bouton(this, PiedDeFiche, L"Localiser", L"Localiser", vcl::alRight);
  SuiviLV = cons::bouton(this, PiedDeFiche, L"SuiviLV", L"Suivi LV", vcl::alRight);
  SuiviColis = cons::bouton(this, PiedDeFiche, L"SuiviColis", L"Suivi colis", vcl::alRight);
  Supprimer = cons::bouton(this, PiedDeFiche, L"Supprimer", L"Supprimer", vcl::alRight);
  // These six buttons start disabled.
  for (SButton *b : {Emarge, Details, Conteneurs, Localiser, SuiviLV, SuiviColis}) b->SetEnabled(false);
  // The menu that Imprimer opens at the cursor; it holds one item.
  pmImprimer = new vcl::TPopupMenu(this);
  pmImprimer->SetName(L"pmImprimer");
  imprimerLV = new vcl::TMenuItem(pmImprimer);
  imprimerLV->SetName(L"imprimerLV");
  imprimerLV->SetCaption(L"Lettre(s) de voiture");
  pmImprimer->Items()->Add(imprimerLV);

  ChangerPeriode->OnClick = vcl::TNotifyEvent(this, &TFHistorique::ChangerPeriodeClick);
  RAZ->OnClick = vcl::TNotifyEvent(this, &TFHistorique::RAZClick);
  Filtrer->OnClick = vcl::TNotifyEvent(this, &TFHistorique::FiltrerClick);
  Imprimer->OnClick = vcl::TNotifyEvent(this, &TFHistorique::ImprimerClick);
  Exporter->OnClick = vcl::TNotifyEvent(this, &TFHistorique::ExporterClick);
  Details->OnClick = vcl::TNotifyEvent(this, &TFHistorique::DetailsClick);
  // SuiviLV and SuiviColis share the same handler.
  SuiviLV->OnClick = vcl::TNotifyEvent(this, &TFHistorique::SuiviColisClick);
  SuiviColis->OnClick = vcl::TNotifyEvent(this, &TFHistorique::SuiviColisClick);
  Emarge->OnClick = vcl::TNotifyEvent(this, &TFHistorique::EmargeClick);
  Conteneurs->OnClick = vcl::TNotifyEvent(this, &TFHistorique::ConteneursClick);
  Localiser->OnClick = vcl::TNotifyEvent(this, &TFHistorique::LocaliserClick);
  Supprimer->OnClick = vcl::TNotifyEvent(this, &TFHistorique::SupprimerClick);
  imprimerLV->OnClick = vcl::TNotifyEvent(this, &TFHistorique::imprimerLVClick);
  // Enter is handled in these five fields only; the other filters get no key handler here.
  for (SCustomEdit *e : std::initializer_list<SCustomEdit *>{Flux, Periode, Destinataire, Reference, Marchandise})
    e->OnKeyPress = vcl::TKeyPressEvent(this, &TFHistorique::FiltresKeyPress);
  Liste->OnDrawHeader = SMLOnDrawHeader(this, &TFHistorique::ListeDrawHeader);

  installeDisposition(L"MagicLvHistoriqueChargeur.xml");
  debutPeriode = zyl::datetime::DateNulle();
  finPeriode = zyl::datetime::DateNulle();
  // Flows of every status.
  for (std::wstring const &flux : lv::ListeFlux(zyl::bd::Bdd::BD(), lv::StatutLv::Toutes)) Flux->GetItems()->Add(flux);
  triDescendant = true;
  // Gives "01" to "99": for d < 10 a zero is added in front, so 5 gives "05".
  for (int d = 1; d <= 99; ++d) DepartementLivraison->GetItems()->Add((d < 10 ? L"0" : L"") + std::to_wstring(d));
  // A page size of 0 means no paging (see charge).
  taillePage = zyl::params::chargeur::historiqueLimit();
  NumPage->SetReadOnly(true);
  // Read-only, so the page changes only by picking from the list.
  NumPage->SetOnSelChange(vcl::TNotifyEvent(this, &TFHistorique::NumPageChange));
}

TFHistorique::~TFHistorique() = default;

// Queries one page of closed consignment notes with every filter, the period, the page size and
// the first row. The same call fills the totals lettres, colis and grammes through its reference
// arguments, then rebuilds the page list.
zyl::ObjetsMetier TFHistorique::charge() {
  zyl::ihm::Attendre attente(this, 0, 100);
  attente.Montre();
  unsigned long long lettres = 0;
  unsigned long long colis = 0;
  unsigned long long grammes = 0;
  auto const cherche = [&] {
    return chargeTriee([&](zyl::metier::tri::ClesTri const& tri) {
      return lv::ListeCloturees(zyl::bd::Bdd::BD(), lettres, colis, grammes, Flux->Text(), Destinataire->Text(),
                                Reference->Text(), expediteur->Text(), Marchandise->Text(), debutPeriode, finPeriode,
                                VilleLivraison->Text(), DepartementLivraison->Text(), PoidsMinimal->GetValue(),
                                PoidsMaximal->GetValue(), avecCR->Checked(), avecVD->Checked(), taillePage,
                                premiereLigne, tri);
    });
  };
  zyl::ObjetsMetier notes = cherche();
  // A result that shrank below the page shown: its last page instead.
  if (taillePage != 0 && lettres != 0 && premiereLigne >= lettres) {
    premiereLigne = (lettres - 1) / taillePage * taillePage;
    notes = cherche();
  } else if (taillePage == 0 || lettres == 0) {
    premiereLigne = 0;
  }
  nbLV = static_cast<long long>(lettres);
  nbColis = static_cast<long long>(colis);
  poidsTotal = grammes;

  // One page holds everything when there is no page size.
  std::uint64_t const pages = taillePage == 0 ? 1 : (lettres == 0 ? 0 : lettres - 1) / taillePage + 1;
  SansChoixDePage const sansRechargement(NumPage);
  NumPage->GetItems()->Clear();
  NumPage->SetItemIndex(-1);
  for (std::uint64_t p = 1; p <= pages; ++p) NumPage->GetItems()->Add(L"Page " + std::to_wstring(p));
  // The page choice is shown only when there is more than one page.
  NumPage->SetVisible(NumPage->GetItems()->Count() > 1);
  // Always below the page count: row 50 at 50 a page is index 1, shown as "Page 2".
  int const page = taillePage == 0 ? 0 : static_cast<int>(premiereLigne / taillePage);
  NumPage->SetItemIndex(page);
  NumPage->SetText(NumPage->GetItems()->Strings(page));
  return notes;
}

void TFHistorique::NumPageChange(vcl::TObject *) {
  int const index = NumPage->GetItemIndex();
  if (index == -1) return;
  // Index 2 at 50 a page starts at row 100.
  premiereLigne = static_cast<std::uint64_t>(index) * taillePage;
  // Held while the list is refreshed, so nothing done to NumPage meanwhile calls this handler
  // again.
  SansChoixDePage const sansRechargement(NumPage);
  rafraichit();
}

void TFHistorique::FiltrerClick(vcl::TObject *) {
  // A new filter starts again at the first page.
  premiereLigne = 0;
  rafraichit();
}

// Only the consignee, the period and the flow are cleared; the other filters keep their values.
void TFHistorique::RAZClick(vcl::TObject *) {
  Destinataire->Clear();
  Periode->Clear();
  Flux->Clear();
  debutPeriode = zyl::datetime::DateNulle();
  finPeriode = zyl::datetime::DateNulle();
  premiereLigne = 0;
  rafraichit();
}

void TFHistorique::ChangerPeriodeClick(vcl::TObject *) {
  // With no period set, the dialog opens on today from 00:00:00 to 23:59:59; a period already set
  // is offered as it is.
  if (debutPeriode.EstNulle() && finPeriode.EstNulle()) {
    zyl::date const aujourdhui;
    debutPeriode = zyl::datetime(aujourdhui, zyl::time(0, 0, 0));
    finPeriode = zyl::datetime(aujourdhui, zyl::time(23, 59, 59));
  }
  zyl::ihm::dialogues::choixPeriode(this, debutPeriode, finPeriode,
                                    zyl::ihm::RappelPeriode(this, &TFHistorique::periodeChoisie));
}

void TFHistorique::periodeChoisie(zyl::datetime const &debut, zyl::datetime const &fin) {
  debutPeriode = debut;
  finPeriode = fin;
  // Only the period and its text change here; the list uses the new period at its next load.
  Periode->SetText(L"Du " + debut.ToString() + L" au " + fin.ToString());
}

void TFHistorique::ImprimerClick(vcl::TObject *) {
  zylwin::POINT p{};
  zylwin::GetCursorPos(&p);
  // The print menu opens where the cursor is.
  pmImprimer->Popup(p.x, p.y);
}

// Selects the first loaded row whose "numero" equals the given text and scrolls to it. It returns
// false when no row on the current page matches.
bool TFHistorique::selectionneNumero(std::wstring const &numero) {
  vcl::TStrings const *items = Liste->GetItems();
  for (int i = 0; i < items->Count(); ++i) {
    auto const note = zyl::ObjetDe(items, i);
    if (!note || note->get(L"numero") != zyl::Variant(numero)) continue;
    Liste->SelectNone();
    Liste->SetChecked(i, true);
    Liste->SetItemIndex(i);
    Liste->ScrollToItemIndex();
    Liste->Invalidate();
    return true;
  }
  return false;
}
