/*
 * Defines the framework's message, yes/no question and text-entry forms, and the free functions
 * that create and show them. TFZYLMessage builds its picture, scrolling text and OK button in code
 * and sizes itself to its text through ajusteAuTexte. PlaceAupres calls ajusteAuTexte again when
 * the form must shrink to fit beside a field. TFSaisie extends the message with an edit field, or
 * a combo box of proposals, and reports the text to its callback. TFQuestion builds its own body
 * and footer and, when not modal, calls its yes or no event on closing. All forms share one lazily
 * built image list for their pictures until images::release.
 */
#include "zyl/ihm/Dialogues.h"

#include <algorithm>
#include <limits>

#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edging.h"
#include "hurnet/edit.h"
#include "hurnet/hbox.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Application.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/graphics/ImageList.h"
#include "vcl/graphics/Picture.h"
#include "vcl/system/Strings.h"
#include "zyl/ihm/Listes.h"

#include "Construction.h"

namespace zyl::ihm {

namespace {

constexpr vcl::TColor kOrange = 0x0080FF;  // TColor: red in the low byte
constexpr vcl::TColor kFuchsiaImages = 16711935;

// A 32 x 32 picture on the transparent colour: nothing, or a sign in an
// orange circle.
void dessineImage(vcl::TImageList* liste, wchar_t const* signe) {
  vcl::TBitmap dessin;
  dessin.SetSize(32, 32);
  vcl::TCanvas* c = dessin.Canvas();
  c->Brush()->SetColor(kFuchsiaImages);
  c->FillRect(vcl::TRect(0, 0, 32, 32));
  if (signe != nullptr) {
    c->Pen()->SetColor(kOrange);
    c->Brush()->SetColor(kOrange);
    c->Ellipse(1, 1, 31, 31);
    c->Font()->SetName(L"Tahoma");
    c->Font()->SetSize(16);
    c->Font()->SetStyle({vcl::fsBold});
    c->Font()->SetColor(vcl::clWhite);
    c->Brush()->SetStyle(vcl::bsClear);
    const std::wstring texte = signe;
    // The sign is centred by its measured size: a sign 10 wide and 19 high starts at (11, 6).
    c->TextOut((32 - c->TextWidth(texte)) / 2, (32 - c->TextHeight(texte)) / 2, texte);
  }
  // The fuchsia pixels become the mask, so only the circle and sign show through.
  liste->AddMasked(&dessin, kFuchsiaImages);
}

// Set on the first images::get and cleared by images::release.
images* imagesUniques = nullptr;

}  // namespace

images::images() : module_(std::make_unique<vcl::TComponent>(nullptr)) {
  module_->SetName(L"Images");
  // The list is created with module_ as its owner, and module_ lives as long as this images object
  // through its unique_ptr.
  msgBox_ = new vcl::TImageList(module_.get());
  msgBox_->SetName(L"MsgBox");
  msgBox_->SetSize(32, 32);
  // The order of these calls fixes the indices callers pass: 0 is empty, 1 the question mark, 2
  // the exclamation mark; TFQuestion passes 1, and the message and entry forms pass -1 for no
  // picture.
  dessineImage(msgBox_, nullptr);
  dessineImage(msgBox_, L"?");
  dessineImage(msgBox_, L"!");
}

images::~images() = default;

images* images::get() {
  // After a release, the next call builds a fresh set.
  if (imagesUniques == nullptr) imagesUniques = new images();
  return imagesUniques;
}

void images::release() {
  delete imagesUniques;
  // Reset so that a later get builds a new object instead of returning the deleted one; a release
  // with nothing built deletes nullptr, which does nothing.
  imagesUniques = nullptr;
}

vcl::TImageList* images::MsgBox() const { return msgBox_; }

}  // namespace zyl::ihm

namespace {

using zyl::ihm::construction::bouton;
using zyl::ihm::construction::panneauBlanc;

// Between the message text and the right edge of its box (or its bar).
constexpr int kMargeDroiteMessage = 8;

// The message text, wrapped, a word wider than a line broken.
SLabel* etiquetteMessage(vcl::TComponent* owner, vcl::TWinControl* parent) {
  auto* l = new SLabel(owner);
  l->SetName(L"LblMessage");
  l->SetMonoLigne(false);
  l->SetCoupeMots(true);
  l->SetParentFont(false);
  l->SetFontName(L"Tahoma");
  l->SetFontSize(10);
  l->SetCaption(L"Message");
  l->SetParent(parent);
  return l;
}

// The box that holds the message form's text and fills its body: the form
// grows to show the text whole, up to two thirds of the screen, and the box
// scrolls beyond.
vcl::TScrollBox* defilement(vcl::TComponent* owner, vcl::TWinControl* parent) {
  auto* d = new vcl::TScrollBox(owner);
  d->SetName(L"Defilement");
  d->SetBorderStyle(vcl::bsNone);
  d->SetColor(vcl::clWhite);
  // Only vertical scrolling is needed, because ajusteAuTexte sets the label no wider than the box.
  d->HorzScrollBar()->SetVisible(false);
  d->SetAlign(vcl::alClient);
  d->SetParent(parent);
  return d;
}

// The height the label's text takes at that width.
int hauteurTexte(SLabel const* l, int largeur) {
  // The 1 by 1 bitmap serves only for its canvas, whose font is set to the label's so that the
  // measure matches what the label draws.
  vcl::TBitmap mesure;
  mesure.SetSize(1, 1);
  vcl::TFont* police = mesure.Canvas()->Font();
  police->SetName(l->FontName());
  police->SetSize(l->GetFontSize());
  police->SetStyle(l->FontStyles());
  vcl::TRect r(0, 0, largeur, 0);
  // DT_CALCRECT makes DrawText measure instead of draw: it keeps the width and moves the bottom of
  // r to the height of the text, wrapped with the label's own format flags.
  mesure.Canvas()->DrawText(l->Caption(), r, l->getFormat() | vcl::DT_CALCRECT);
  return r.Height();
}

vcl::TImage* imageDialogue(vcl::TComponent* owner, vcl::TWinControl* parent, int index) {
  auto* i = new vcl::TImage(owner);
  i->SetName(L"Image");
  i->SetWidth(32);
  i->SetAlign(vcl::alLeft);
  i->SetTransparent(true);
  i->SetParent(parent);
  // An index of -1 leaves the picture empty.
  if (index != -1) zyl::ihm::images::get()->MsgBox()->GetBitmap(index, i->Picture()->Bitmap());
  return i;
}

}  // namespace

// ------------------------------------------------------------------ message

TFZYLMessage::TFZYLMessage(std::wstring const& titre, std::wstring const& texte, int numeroImage)
    : TFZYLMessage(L"FZYLMessage", titre, texte, numeroImage) {}

TFZYLMessage::TFZYLMessage(std::wstring const& nom, std::wstring const& titre, std::wstring const& texte,
                           int numeroImage)
    : TFicheZYL(nullptr, nom) {
  SetClientWidth(430);
  SetClientHeight(214);
  SetKeyPreview(true);
  OnKeyPress = vcl::TKeyPressEvent(this, &TFZYLMessage::FormKeyPress);
  Titre->SetFontStyles({vcl::fsBold, vcl::fsItalic});
  SEdging1->Hide();
  Image = imageDialogue(this, CorpsDeFiche, numeroImage);
  Defilement = defilement(this, CorpsDeFiche);
  LblMessage = etiquetteMessage(this, Defilement);
  OK = bouton(this, PiedDeFiche, L"OK", L"OK", vcl::alNone);
  OK->SetLeft((PiedDeFiche->Width() - OK->Width()) / 2);
  OK->OnClick = vcl::TNotifyEvent(this, &TFZYLMessage::OKClick);
  Titre->SetCaption(titre);
  LblMessage->SetCaption(texte);
  // 214 matches the client height set above, so the form can only grow from its stored height.
  ajusteAuTexte(214);
  // A text given later is shown whole too.
  LblMessage->OnChange = vcl::TNotifyEvent::Of([this](vcl::TObject*) { ajusteAuTexte(hauteurMinimale_); });
}

// Keeps the last ceiling, so a text set after PlaceAupres has shrunk the form stays within the
// band it was given.
void TFZYLMessage::ajusteAuTexte(int hauteurMinimale) { ajusteAuTexte(hauteurMinimale, plafond_); }

void TFZYLMessage::ajusteAuTexte(int hauteurMinimale, int plafond) {
  hauteurMinimale_ = hauteurMinimale;
  // Both values are stored so that a later text change reuses them.
  plafond_ = plafond;
  // At the least height first: the text's room there, then as much more as
  // the text needs, within two thirds of the screen (or the room it was
  // given beside its field).
  SetClientHeight(hauteurMinimale);
  // The room the text has at the least height, before any growth.
  int const place = Defilement->Height();
  // A ceiling of 0 or less means two thirds of the screen, for example 720 on a screen 1080 high;
  // the ceiling is never below the least height.
  int const haut = std::max(hauteurMinimale, plafond > 0 ? plafond : vcl::Screen->Height() * 2 / 3);
  // The text keeps a margin from the right edge, the bar's or the form's.
  int const largeurTexte = std::max(1, Defilement->Width() - kMargeDroiteMessage);
  int const voulue = hauteurTexte(LblMessage, largeurTexte);
  // The form grows by what the text lacks: with least height 214, room 150 and text 400, the
  // client height becomes 464 (within 214..720); a text of 100 would give 164, raised to 214.
  SetClientHeight(std::clamp(hauteurMinimale + voulue - place, hauteurMinimale, haut));
  // A text still too long scrolls: its bar takes from the width, which the
  // text takes again in height.
  int largeur = largeurTexte;
  // This compares against the height after resizing: a text still taller than the box brings the
  // vertical bar.
  if (voulue > Defilement->Height()) largeur = std::max(1, largeur - Defilement->VertScrollBar()->Size());
  // The label gets its full wrapped height at the final width, so the box scrolls whatever lies
  // below its view.
  LblMessage->SetBounds(0, 0, largeur, hauteurTexte(LblMessage, largeur));
}

void TFZYLMessage::PlaceAupres(vcl::TWinControl* parent, vcl::TControl const* champ) {
  constexpr int ecart = 8;
  vcl::TRect const ecran(0, 0, vcl::Screen->Width(), vcl::Screen->Height());
  // The form's stored size, below which it never shrinks.
  int const hauteurMini = Height() - ClientHeight() + hauteurMinimale_;
  int x = 0;
  int y = 0;
  bool place = false;
  // A field can be located on screen only through a parent and while it is showing; otherwise the
  // form is centred instead.
  if (champ != nullptr && champ->Parent() != nullptr && champ->Showing()) {
    vcl::TPoint const coin = champ->Parent()->ClientToScreen(vcl::TPoint(champ->Left(), champ->Top()));
    vcl::TRect const r(coin.X, coin.Y, coin.X + champ->Width(), coin.Y + champ->Height());
    // For example, a field ending at x 900 on a 1920-wide screen, with the form 430 wide, gives
    // 900 + 8 + 430 = 1338, which fits, so x is 908.
    if (r.Right + ecart + Width() <= ecran.Right) {
      // On its right, else on its left, top against its top.
      x = r.Right + ecart;
      y = r.Top;
      place = true;
    } else if (r.Left - ecart - Width() >= ecran.Left) {
      x = r.Left - ecart - Width();
      y = r.Top;
      place = true;
    } else {
      // Else in the taller band of the screen above or under it, the form
      // shrunk to the band (its text then scrolls), never below its least
      // size.
      int const dessous = ecran.Bottom - (r.Bottom + ecart);
      int const dessus = (r.Top - ecart) - ecran.Top;
      int const bande = std::max(dessous, dessus);
      if (bande >= hauteurMini) {
        // The ceiling passed is the client height the band allows: a band of 400 with a frame of
        // 30 leaves 370, never below the least height.
        if (Height() > bande) ajusteAuTexte(hauteurMinimale_, bande - (Height() - ClientHeight()));
        x = r.Left;
        // Height() is read after the shrink, so a form placed above ends 8 pixels over the field.
        y = dessous >= dessus ? r.Bottom + ecart : r.Top - ecart - Height();
        place = true;
      }
    }
  }
  if (!place) {
    // With no usable field and no parent, the form keeps its position as it is.
    if (parent == nullptr) return;  // screen centre, as stored
    // Centred on the form it is shown over.
    vcl::TControl const* proprietaire = vcl::GetParentForm(parent);
    // A parent that is not on a form is used itself.
    if (proprietaire == nullptr) proprietaire = parent;
    vcl::TPoint coin(proprietaire->Left(), proprietaire->Top());
    // Left and Top are relative to the owner's parent, so they are converted to screen
    // coordinates; an owner without a parent uses them as they are.
    if (proprietaire->Parent() != nullptr) coin = proprietaire->Parent()->ClientToScreen(coin);
    x = coin.X + (proprietaire->Width() - Width()) / 2;
    y = coin.Y + (proprietaire->Height() - Height()) / 2;
  }
  // Keeps the whole form on screen; a form wider than the screen is put against the left edge
  // because of the max.
  x = std::clamp(x, ecran.Left, std::max(ecran.Left, ecran.Right - Width()));
  y = std::clamp(y, ecran.Top, std::max(ecran.Top, ecran.Bottom - Height()));
  // Set before SetBounds, so the form keeps the coordinates computed here.
  SetPosition(vcl::poDesigned);
  SetBounds(x, y, Width(), Height());
}

TFZYLMessage::~TFZYLMessage() = default;

void TFZYLMessage::FormKeyPress(vcl::TObject*, wchar_t& touche) {
  // Enter and Escape both confirm, because the message has only OK; zeroing the key stops it from
  // reaching the focused control after the form's key preview.
  if (touche == 13 || touche == 27) {
    touche = 0;
    validate();
  }
}

void TFZYLMessage::OKClick(vcl::TObject*) { validate(); }

std::wstring TFZYLMessage::TexteSansReponse() const { return LblMessage->Caption(); }

// ----------------------------------------------------------------- question

TFQuestion::TFQuestion(std::wstring const& titre, std::wstring const& texte, std::wstring const& libelleOui,
                       std::wstring const& libelleNon, vcl::TNotifyEvent oui, vcl::TNotifyEvent non)
    : TFZYLDialog(nullptr, L"FQuestion"), oui_(std::move(oui)), non_(std::move(non)) {
  SetClientHeight(182);
  SetKeyPreview(true);
  OnKeyDown = vcl::TKeyEvent(this, &TFQuestion::FormKeyDown);

  // Unlike the message form, the question builds CorpsDeFiche and PiedDeFiche itself, with a
  // 2-pixel margin around the body.
  CorpsDeFiche = panneauBlanc(this, this, L"CorpsDeFiche", vcl::alClient, 0);
  CorpsDeFiche->SetAlignWithMargins(true);
  CorpsDeFiche->Margins()->SetBounds(2, 2, 2, 2);
  PiedDeFiche = panneauBlanc(this, CorpsDeFiche, L"PiedDeFiche", vcl::alBottom, 28);

  // Index 1 is the question-mark picture.
  Image = imageDialogue(this, CorpsDeFiche, 1);
  LblMessage = etiquetteMessage(this, CorpsDeFiche);
  LblMessage->SetAlign(vcl::alClient);

  SHBox1 = new SHBox(this);
  SHBox1->SetName(L"SHBox1");
  // A box takes the height of its tallest child: never aligned to fill.
  SHBox1->SetAlign(vcl::alTop);
  SHBox1->SetParent(PiedDeFiche);
  // Oui is aligned right in the left half and Non left in the right half, so the two buttons meet
  // in the middle of the footer.
  for (auto [moitie, nom] : {std::pair{&SPanel1, L"SPanel1"}, std::pair{&SPanel2, L"SPanel2"}}) {
    *moitie = panneauBlanc(this, SHBox1, nom, vcl::alNone, 26);
  }
  Oui = bouton(this, SPanel1, L"Oui", libelleOui, vcl::alRight);
  Non = bouton(this, SPanel2, L"Non", libelleNon, vcl::alLeft);
  Oui->OnClick = vcl::TNotifyEvent(this, &TFQuestion::OuiClick);
  Non->OnClick = vcl::TNotifyEvent(this, &TFQuestion::NonClick);

  Titre->SetCaption(titre);
  LblMessage->SetCaption(texte);
}

TFQuestion::~TFQuestion() = default;

void TFQuestion::validate() {
  // Records which button closed the form, for DoClose to choose the event.
  fermePar_ = Oui;
  // When modal, the caller reads mrYes or mrNo; otherwise Close leads to DoClose, which calls the
  // matching event.
  if (EstModale()) {
    SetModalResult(vcl::mrYes);
  } else {
    Close();
  }
}

void TFQuestion::cancel() {
  fermePar_ = Non;
  if (EstModale()) {
    SetModalResult(vcl::mrNo);
  } else {
    Close();
  }
}

void TFQuestion::OuiClick(vcl::TObject*) { validate(); }
void TFQuestion::NonClick(vcl::TObject*) { cancel(); }

// Enter answers yes and Escape answers no, each key zeroed so that no control receives it.
void TFQuestion::FormKeyDown(vcl::TObject*, vcl::WORD& touche, vcl::TShiftState) {
  if (touche == 13) {
    touche = 0;
    validate();
  } else if (touche == 27) {
    touche = 0;
    cancel();
  }
}

void TFQuestion::DoClose(vcl::TCloseAction& action) {
  TFZYLDialog::DoClose(action);
  // The events serve only the non-modal show, where there is no modal result to read; a close made
  // by neither button leaves fermePar_ as it was.
  if (EstModale()) return;
  if (fermePar_ == Oui) {
    oui_(this);
  } else {
    non_(this);
  }
}

std::wstring TFQuestion::TexteSansReponse() const { return LblMessage->Caption(); }

// -------------------------------------------------------------------- entry

TFSaisie::TFSaisie(std::wstring const& titre, std::wstring const& texte, zyl::ihm::RappelTexte rappel,
                   vcl::TNotifyEvent annule)
    : TFZYLMessage(L"FSaisie", L"Saisie", texte, -1), rappel_(std::move(rappel)), annule_(std::move(annule)) {
  SetClientWidth(460);
  SetClientHeight(169);
  Saisie = new SEdit(this);
  Saisie->SetName(L"Saisie");
  Saisie->SetParentFont(false);
  Saisie->SetFontName(L"Tahoma");
  Saisie->SetFontSize(8);
  // Saisie() replaces this limit with the caller's longueurMax.
  Saisie->SetMaxLength(65535);
  Saisie->SetHeight(21);
  Saisie->SetAlign(vcl::alBottom);
  Saisie->SetParent(CorpsDeFiche);

  Reponses = new SComboBox(this);
  Reponses->SetName(L"Reponses");
  Reponses->SetHeight(21);
  Reponses->SetAlign(vcl::alBottom);
  // Hidden unless SaisieChaine has proposals; Texte reads whichever of the two is visible.
  Reponses->SetVisible(false);
  Reponses->SetParent(CorpsDeFiche);

  OK->SetAlign(vcl::alRight);
  Cancel = bouton(this, PiedDeFiche, L"Cancel", L"Annuler", vcl::alRight);
  Cancel->OnClick = vcl::TNotifyEvent(this, &TFSaisie::CancelClick);
  Titre->SetCaption(titre);
  SetActiveControl(Saisie);
  // Called again now that the field takes room at the bottom of the body, with the new least
  // height matching the client height set above.
  ajusteAuTexte(169);
}

TFSaisie::~TFSaisie() = default;

std::wstring TFSaisie::Texte() const { return Saisie->Visible() ? Saisie->Text() : Reponses->Text(); }

void TFSaisie::validate() {
  // Set before the callback, so that DoClose does not also call annule_.
  validee_ = true;
  // The callback gets the text before the base validate closes the form.
  if (rappel_) rappel_(Texte());
  TFZYLMessage::validate();
}

void TFSaisie::DoClose(vcl::TCloseAction& action) {
  TFZYLMessage::DoClose(action);
  if (EstModale()) return;
  // A non-modal close without validation, by Annuler or the window, calls annule_ if given.
  if (!validee_ && annule_) annule_(this);
}

void TFSaisie::CancelClick(vcl::TObject*) { cancel(); }

// ---------------------------------------------------------------- functions

namespace zyl::ihm::Dialogues {

void Message(std::wstring const& titre, std::wstring const& texte) {
  // With no parent, the message is shown modal over the whole application.
  auto* fiche = new TFZYLMessage(titre, texte, -1);
  fiche->ShowModal();
}

void Message(std::wstring const& titre, std::wostringstream const& texte) { Message(titre, texte.str()); }

void Message(vcl::TWinControl* parent, std::wstring const& titre, std::wstring const& texte,
             vcl::TNotifyEvent rappel) {
  Message(parent, titre, texte, std::move(rappel), nullptr);
}

void Message(vcl::TWinControl* parent, std::wstring const& titre, std::wstring const& texte, vcl::TNotifyEvent rappel,
             vcl::TControl const* champ) {
  auto* fiche = new TFZYLMessage(titre, texte, -1);
  // Placed before being shown, so its size and position are settled first.
  fiche->PlaceAupres(parent, champ);
  fiche->ShowLocalModal(parent, std::move(rappel));
}

void Message(vcl::TWinControl* parent, std::wstring const& titre, std::wostringstream const& texte,
             vcl::TNotifyEvent rappel) {
  Message(parent, titre, texte.str(), std::move(rappel));
}

void Question(vcl::TWinControl* parent, std::wstring const& titre, std::wstring const& texte, vcl::TNotifyEvent oui,
              vcl::TNotifyEvent non, std::wstring const& libelleOui, std::wstring const& libelleNon) {
  auto* fiche = new TFQuestion(titre, texte, libelleOui, libelleNon, std::move(oui), std::move(non));
  // An empty event: the answer comes back only through oui or non.
  fiche->ShowLocalModal(parent, vcl::TNotifyEvent());
}

void Question(vcl::TWinControl* parent, std::wstring const& titre, std::wostringstream const& texte,
              vcl::TNotifyEvent oui, vcl::TNotifyEvent non, std::wstring const& libelleOui,
              std::wstring const& libelleNon) {
  Question(parent, titre, texte.str(), std::move(oui), std::move(non), libelleOui, libelleNon);
}

namespace {

void metInitial(TFSaisie* fiche, std::wstring const& initial) {
  // An empty initial leaves both fields as built.
  if (initial.empty()) return;
  fiche->Saisie->SetText(initial);
  // The edit always gets the text; the combo gets it only when it is the one shown.
  if (fiche->Reponses->Visible()) fiche->Reponses->SetText(initial);
}

}  // namespace

TFSaisie* Saisie(vcl::TWinControl* parent, wchar_t const* titre, wchar_t const* texte, RappelTexte rappel,
                 std::wstring const& initial, std::uint64_t longueurMax, vcl::TNotifyEvent annule) {
  auto* fiche = new TFSaisie(titre != nullptr ? titre : L"", texte != nullptr ? texte : L"", std::move(rappel),
                             std::move(annule));
  // Bounded before it becomes an int: a huge limit must not turn negative.
  fiche->Saisie->SetMaxLength(
      static_cast<int>(std::min<std::uint64_t>(longueurMax, std::numeric_limits<int>::max())));
  metInitial(fiche, initial);
  fiche->ShowLocalModal(parent, vcl::TNotifyEvent());
  // The form is returned after ShowLocalModal has been called on it.
  return fiche;
}

void SaisieChaine(vcl::TWinControl* parent, wchar_t const* titre, wchar_t const* texte, RappelTexte rappel,
                  std::set<std::wstring> const& propositions, std::wstring const& initial) {
  auto* fiche = new TFSaisie(titre != nullptr ? titre : L"", texte != nullptr ? texte : L"", std::move(rappel));
  // An empty set keeps the plain edit field and hides the combo.
  const bool avecPropositions = !propositions.empty();
  fiche->Reponses->SetVisible(avecPropositions);
  fiche->Saisie->SetVisible(!avecPropositions);
  if (avecPropositions) fiche->SetActiveControl(fiche->Reponses);
  AjouteListe(fiche->Reponses->GetItems(), propositions);
  metInitial(fiche, initial);
  fiche->ShowLocalModal(parent, vcl::TNotifyEvent());
}

}  // namespace zyl::ihm::Dialogues
