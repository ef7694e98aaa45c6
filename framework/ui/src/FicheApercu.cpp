/*
 * Previews a report before printing. The report draws into an EcranBMP that holds one bitmap per
 * page; the page on show is saved to a temporary .bmp file and loaded into the image. Each zoom
 * change goes through zoome, which clamps the factor. rendu then redraws the whole report, refills
 * the page list and returns to the first page. Printing passes the report and the chosen printer
 * name to the callback, then runs the base validation.
 */
#include "zyl/ihm/FicheApercu.h"

#include <algorithm>
#include <cwctype>

#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/clickablelabel.h"
#include "hurnet/combobox.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "vcl/controls/Messages.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Picture.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "zyl/etats/EcranBMP.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/etats/etat.h"
#include "zyl/except.h"
#include "zyl/fichiertemporaire.h"
#include "zyl/ratio.h"

#include "Construction.h"

namespace {

// The zoom's bounds: those of the zoom list.
const zyl::ratio kZoomMini(1, 10);
const zyl::ratio kZoomMaxi(8, 1);

// Builds a fixed-width header label, left-aligned so header controls line up in creation order.
SLabel* etiquetteEntete(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                        std::wstring const& texte, int largeur) {
  auto* l = new SLabel(owner);
  l->SetName(nom);
  l->SetCaption(texte);
  l->SetWidth(largeur);
  l->SetAlign(vcl::alLeft);
  l->SetAlignWithMargins(true);
  l->Margins()->SetBounds(4, 8, 2, 0);
  l->SetParent(parent);
  return l;
}

SClickableLabel* lienEntete(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                            std::wstring const& texte) {
  auto* l = new SClickableLabel(owner);
  l->SetName(nom);
  l->SetCaption(texte);
  l->SetAutoSize(true);
  l->SetAlign(vcl::alLeft);
  l->SetAlignWithMargins(true);
  l->Margins()->SetBounds(6, 5, 2, 0);
  l->SetCursor(vcl::crHandPoint);
  l->SetParent(parent);
  return l;
}

SComboBox* listeEntete(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, int largeur) {
  auto* c = new SComboBox(owner);
  c->SetName(nom);
  c->SetAlign(vcl::alLeft);
  c->SetWidth(largeur);
  c->SetAlignWithMargins(true);
  c->Margins()->SetBounds(4, 2, 2, 3);
  c->SetParent(parent);
  return c;
}

SButton* boutonEntete(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                      std::wstring const& texte) {
  SButton* b = zyl::ihm::construction::bouton(owner, parent, nom, texte, vcl::alLeft);
  b->SetAlignWithMargins(true);
  b->Margins()->SetBounds(4, 2, 2, 2);
  return b;
}

// The leading number of a zoom item ("200 %" gives 200); 100 when none.
int pourcentage(std::wstring const& texte) {
  std::size_t i = 0;
  while (i < texte.size() && std::iswspace(static_cast<wint_t>(texte[i])) != 0) ++i;
  long valeur = 0;
  std::size_t const debut = i;
  // Digits are read only while the value is under 100000, which keeps the long from overflowing. "
  // 50 %" gives 50, and text with no digit, or a value of 0, gives 100.
  while (i < texte.size() && texte[i] >= L'0' && texte[i] <= L'9' && valeur < 100000) {
    valeur = valeur * 10 + (texte[i] - L'0');
    ++i;
  }
  if (i == debut || valeur <= 0) return 100;
  return static_cast<int>(valeur);
}

}  // namespace

// The temporary .bmp file is owned by temporaire_ and reused for every page shown.
TFApercu::TFApercu(boost::shared_ptr<zyl::etats::etat> etat, zyl::ihm::RappelImpression rappel)
    : TFicheZYL(nullptr, L"FApercu"),
      etat_(std::move(etat)),
      temporaire_(std::make_unique<zyl::RAIIFichierTemporaire>(L".bmp")),
      rappel_(std::move(rappel)) {
  SetClientWidth(850);
  SetClientHeight(539);
  SetCaption(L"Aperçu de l'état");
  OnMouseWheelDown = vcl::TMouseWheelUpDownEvent(this, &TFApercu::FormMouseWheelDown);
  OnMouseWheelUp = vcl::TMouseWheelUpDownEvent(this, &TFApercu::FormMouseWheelUp);

  Maximiser = zyl::ihm::construction::boutonMaximiser(this, Titre, BnClose);
  Maximiser->OnClick = vcl::TNotifyEvent(this, &TFApercu::MaximiserClick);

  EnteteDeFiche = zyl::ihm::construction::panneauBlanc(this, CorpsDeFiche, L"EnteteDeFiche", vcl::alTop, 28);
  ZoomPlus = boutonEntete(this, EnteteDeFiche, L"ZoomPlus", L"Grossir");
  Zoom = listeEntete(this, EnteteDeFiche, L"Zoom", 72);
  // Items run from 800 % down to 10 %, the same span as kZoomMini and kZoomMaxi.
  for (wchar_t const* z : {L"800 %", L"400 %", L"200 %", L"100 %", L"75 %", L"50 %", L"25 %", L"10 %"})
    Zoom->GetItems()->Add(z);
  Zoom->SetText(L"100 %");
  ZoomMoins = boutonEntete(this, EnteteDeFiche, L"ZoomMoins", L"Réduire");
  Imprimer = boutonEntete(this, EnteteDeFiche, L"Imprimer", L"Imprimer");
  // Printing stays disabled until ImprimantesChange finds a printer name in the box.
  Imprimer->SetEnabled(false);
  Imprimantes = listeEntete(this, EnteteDeFiche, L"Imprimantes", 150);
  Imprimantes->SetReadOnly(true);
  Precedente = lienEntete(this, EnteteDeFiche, L"Precedente", L"Précédente");
  Precedente->SetEnabled(false);
  SLabel1 = etiquetteEntete(this, EnteteDeFiche, L"SLabel1", L"Page n°", 44);
  Pages = listeEntete(this, EnteteDeFiche, L"Pages", 48);
  Pages->SetReadOnly(true);
  Pages->SetFiligrane(L"pages");
  NbPages = etiquetteEntete(this, EnteteDeFiche, L"NbPages", L"/ 1", 30);
  Suivante = lienEntete(this, EnteteDeFiche, L"Suivante", L"Suivante");

  ScrollBox1 = new vcl::TScrollBox(this);
  ScrollBox1->SetName(L"ScrollBox1");
  ScrollBox1->SetBorderStyle(vcl::bsNone);
  ScrollBox1->SetAlign(vcl::alClient);
  ScrollBox1->SetColor(vcl::clWhite);
  ScrollBox1->SetParent(CorpsDeFiche);
  Image1 = new vcl::TImage(this);
  Image1->SetName(L"Image1");
  Image1->SetAutoSize(true);
  Image1->SetCenter(true);
  Image1->SetParent(ScrollBox1);

  ZoomPlus->OnClick = vcl::TNotifyEvent(this, &TFApercu::ZoomPlusClick);
  ZoomMoins->OnClick = vcl::TNotifyEvent(this, &TFApercu::ZoomMoinsClick);
  Zoom->SetOnSelChange(vcl::TNotifyEvent(this, &TFApercu::ZoomSelChange));
  Imprimer->OnClick = vcl::TNotifyEvent(this, &TFApercu::ImprimerClick);
  Imprimantes->OnChange = vcl::TNotifyEvent(this, &TFApercu::ImprimantesChange);
  Precedente->OnClick = vcl::TNotifyEvent(this, &TFApercu::PrecedenteClick);
  Suivante->OnClick = vcl::TNotifyEvent(this, &TFApercu::SuivanteClick);
  Pages->SetOnSelChange(vcl::TNotifyEvent(this, &TFApercu::PagesSelChange));
  Pages->OnChange = vcl::TNotifyEvent(this, &TFApercu::PagesChange);

  Imprimantes->GetItems()->Assign(vcl::Printer()->Printers());
  // The printer the report prints on: its own, else the general printer
  // of the main parameter file (none when that file cannot be read).
  std::wstring imprimante = etat_->getImprimante();
  try {
    imprimante = zyl::etats::EtatVCL::imprimanteDeLEtat(*etat_);
  } catch (zyl::except::ZYLException const&) {
  }
  // IndexOf gives -1 for a name not in the list, which leaves no printer selected.
  Imprimantes->SetItemIndex(Imprimantes->GetItems()->IndexOf(imprimante));

  // The screen is sized from the report's page size in millimetres.
  ecran_ = std::make_unique<zyl::etats::EcranBMP>(etat_->getLargeurEnMM(), etat_->getHauteurEnMM());
  rendu();
  // The form opens maximised, after the first render.
  SetWindowState(vcl::wsMaximized);
}

TFApercu::~TFApercu() = default;

// The current zoom is the EcranBMP's own, so it reflects any clamping done by zoome.
zyl::ratio const& TFApercu::ZoomCourant() const { return ecran_->zoom; }

std::wstring const& TFApercu::FichierTemporaire() const { return temporaire_->nom; }

void TFApercu::rendu() {
  ecran_->Efface();
  etat_->Affiche(*ecran_);

  // The selection handler is detached while the list is refilled, so SetItemIndex(0) does not load
  // a page. montrePage(0) then loads the first page once, and PagesChange sets the links.
  vcl::TNotifyEvent const choix = Pages->OnSelChange();
  Pages->SetOnSelChange(vcl::TNotifyEvent());
  Pages->GetItems()->Clear();
  int const nombre = static_cast<int>(ecran_->NbrBMP());
  for (int i = 1; i <= nombre; ++i) Pages->GetItems()->Add(std::to_wstring(i));
  Pages->SetItemIndex(0);
  Pages->SetOnSelChange(choix);

  NbPages->SetCaption(L" / " + std::to_wstring(Pages->GetItems()->Count()));
  montrePage(0);
  // Page links show only for reports of more than one page.
  Precedente->SetVisible(nombre > 1);
  Suivante->SetVisible(nombre > 1);
  PagesChange(Pages);
}

void TFApercu::montrePage(int page) {
  // Out-of-range pages are ignored, including -1 when nothing is selected.
  if (page < 0 || static_cast<unsigned long long>(page) >= ecran_->NbrBMP()) return;
  ecran_->Sauve(temporaire_->nom, page);
  Image1->Picture()->LoadFromFile(temporaire_->nom);
  vcl::TBitmap* const dessin = Image1->Picture()->Bitmap();
  vcl::TCanvas* const c = dessin->Canvas();
  c->Pen()->SetColor(vcl::clBlack);
  c->Brush()->SetStyle(vcl::bsClear);
  // A clear-brush black rectangle frames the page edges without covering them.
  c->Rectangle(0, 0, dessin->Width(), dessin->Height());
}

void TFApercu::zoome(zyl::ratio facteur) {
  facteur.Normalise();
  // Factors below 1/10 or above 8 are replaced by that bound; for example, 32/3 becomes 8.
  if (facteur < kZoomMini) facteur = kZoomMini;
  if (kZoomMaxi < facteur) facteur = kZoomMaxi;
  ecran_->Zoome(facteur);
}

void TFApercu::pasDeZoom(zyl::ratio const& pas) {
  zyl::ratio facteur = ecran_->zoom;
  // Steps multiply the current zoom: from 1, Grossir gives 4/3 and Réduire gives 3/4; from 8,
  // Grossir's 32/3 is clamped back to 8. The box then shows the clamped zoom, not the requested
  // one.
  facteur *= pas;
  zoome(facteur);
  Zoom->SetText(ecran_->zoom.ToTaux());
  rendu();
}

void TFApercu::ZoomPlusClick(vcl::TObject*) { pasDeZoom(zyl::ratio(4, 3)); }

void TFApercu::ZoomMoinsClick(vcl::TObject*) { pasDeZoom(zyl::ratio(3, 4)); }

void TFApercu::ZoomSelChange(vcl::TObject*) {
  int const index = Zoom->GetItemIndex();
  if (Zoom->GetItems()->Count() == 0 || index < 0) return;
  std::wstring const choisi = Zoom->GetItems()->Strings(index);
  if (choisi.empty()) return;
  // An item gives its percentage over 100; for example, "25 %" gives 25/100.
  zoome(zyl::ratio(pourcentage(choisi), 100));
  rendu();
}

void TFApercu::PagesSelChange(vcl::TObject*) { montrePage(Pages->GetItemIndex()); }

void TFApercu::PagesChange(vcl::TObject*) {
  int const index = Pages->GetItemIndex();
  Precedente->SetEnabled(index > 0);
  // Suivante is enabled only before the last page: with 3 pages and index 2 it is disabled, and it
  // is also disabled with no selection.
  Suivante->SetEnabled(index >= 0 && index + 1 != Pages->GetItems()->Count());
}

void TFApercu::PrecedenteClick(vcl::TObject*) {
  int const index = Pages->GetItemIndex();
  if (index >= 1) Pages->SetItemIndex(index - 1);
}

void TFApercu::SuivanteClick(vcl::TObject*) {
  int const index = Pages->GetItemIndex();
  // With no pages the count minus one is -1, so nothing moves.
  if (index < Pages->GetItems()->Count() - 1) Pages->SetItemIndex(index + 1);
}

// The Imprimer button is enabled exactly when the printer box holds some text.
void TFApercu::ImprimantesChange(vcl::TObject*) { Imprimer->SetEnabled(!Imprimantes->Text().empty()); }

void TFApercu::ImprimerClick(vcl::TObject*) { validate(); }

void TFApercu::validate() {
  // The callback gets the report and the printer name currently in the box.
  if (rappel_) rappel_(etat_, Imprimantes->Text());
  TFicheZYL::validate();
}

void TFApercu::MaximiserClick(vcl::TObject*) {
  Perform(zylwin::WM_SYSCOMMAND, WindowState() == vcl::wsMaximized ? zylwin::SC_RESTORE : zylwin::SC_MAXIMIZE);
}

void TFApercu::FormMouseWheelDown(vcl::TObject*, vcl::TShiftState, vcl::TPoint, bool&) {
  // Each wheel event moves the vertical scroll bar by 10.
  ScrollBox1->VertScrollBar()->SetPosition(ScrollBox1->VertScrollBar()->Position() + 10);
}

void TFApercu::FormMouseWheelUp(vcl::TObject*, vcl::TShiftState, vcl::TPoint, bool&) {
  ScrollBox1->VertScrollBar()->SetPosition(ScrollBox1->VertScrollBar()->Position() - 10);
}

namespace zyl::ihm {

void ApercuEtat(vcl::TWinControl* parent, boost::shared_ptr<etats::etat> etat, std::wstring const&,
                RappelImpression rappel) {
  auto* fiche = new TFApercu(std::move(etat), std::move(rappel));
  // The form is shown with ShowLocalModal over parent, with an empty notify event.
  fiche->ShowLocalModal(parent, vcl::TNotifyEvent());
}

}  // namespace zyl::ihm
