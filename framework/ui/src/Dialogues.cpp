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
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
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
    c->TextOut((32 - c->TextWidth(texte)) / 2, (32 - c->TextHeight(texte)) / 2, texte);
  }
  liste->AddMasked(&dessin, kFuchsiaImages);
}

images* imagesUniques = nullptr;

}  // namespace

images::images() : module_(std::make_unique<vcl::TComponent>(nullptr)) {
  module_->SetName(L"Images");
  msgBox_ = new vcl::TImageList(module_.get());
  msgBox_->SetName(L"MsgBox");
  msgBox_->SetSize(32, 32);
  dessineImage(msgBox_, nullptr);
  dessineImage(msgBox_, L"?");
  dessineImage(msgBox_, L"!");
}

images::~images() = default;

images* images::get() {
  if (imagesUniques == nullptr) imagesUniques = new images();
  return imagesUniques;
}

void images::release() {
  delete imagesUniques;
  imagesUniques = nullptr;
}

vcl::TImageList* images::MsgBox() const { return msgBox_; }

}  // namespace zyl::ihm

namespace {

using zyl::ihm::construction::bouton;
using zyl::ihm::construction::panneauBlanc;

SLabel* etiquetteMessage(vcl::TComponent* owner, vcl::TWinControl* parent) {
  auto* l = new SLabel(owner);
  l->SetName(L"LblMessage");
  l->SetMonoLigne(false);
  l->SetParentFont(false);
  l->SetFontName(L"Tahoma");
  l->SetFontSize(10);
  l->SetCaption(L"Message");
  l->SetAlign(vcl::alClient);
  l->SetParent(parent);
  return l;
}

vcl::TImage* imageDialogue(vcl::TComponent* owner, vcl::TWinControl* parent, int index) {
  auto* i = new vcl::TImage(owner);
  i->SetName(L"Image");
  i->SetWidth(32);
  i->SetAlign(vcl::alLeft);
  i->SetTransparent(true);
  i->SetParent(parent);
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
  LblMessage = etiquetteMessage(this, CorpsDeFiche);
  OK = bouton(this, PiedDeFiche, L"OK", L"OK", vcl::alNone);
  OK->SetLeft((PiedDeFiche->Width() - OK->Width()) / 2);
  OK->OnClick = vcl::TNotifyEvent(this, &TFZYLMessage::OKClick);
  Titre->SetCaption(titre);
  LblMessage->SetCaption(texte);
}

TFZYLMessage::~TFZYLMessage() = default;

void TFZYLMessage::FormKeyPress(vcl::TObject*, wchar_t& touche) {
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

  CorpsDeFiche = panneauBlanc(this, this, L"CorpsDeFiche", vcl::alClient, 0);
  CorpsDeFiche->SetAlignWithMargins(true);
  CorpsDeFiche->Margins()->SetBounds(2, 2, 2, 2);
  PiedDeFiche = panneauBlanc(this, CorpsDeFiche, L"PiedDeFiche", vcl::alBottom, 28);

  Image = imageDialogue(this, CorpsDeFiche, 1);
  LblMessage = etiquetteMessage(this, CorpsDeFiche);

  SHBox1 = new SHBox(this);
  SHBox1->SetName(L"SHBox1");
  // A box takes the height of its tallest child: never aligned to fill.
  SHBox1->SetAlign(vcl::alTop);
  SHBox1->SetParent(PiedDeFiche);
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
  fermePar_ = Oui;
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
  if (EstModale()) return;
  if (fermePar_ == Oui) {
    oui_(this);
  } else {
    non_(this);
  }
}

std::wstring TFQuestion::TexteSansReponse() const { return LblMessage->Caption(); }

// -------------------------------------------------------------------- entry

TFSaisie::TFSaisie(std::wstring const& titre, std::wstring const& texte, zyl::ihm::RappelTexte rappel)
    : TFZYLMessage(L"FSaisie", L"Saisie", texte, -1), rappel_(std::move(rappel)) {
  SetClientWidth(460);
  SetClientHeight(169);
  Saisie = new SEdit(this);
  Saisie->SetName(L"Saisie");
  Saisie->SetParentFont(false);
  Saisie->SetFontName(L"Tahoma");
  Saisie->SetFontSize(8);
  Saisie->SetMaxLength(65535);
  Saisie->SetHeight(21);
  Saisie->SetAlign(vcl::alBottom);
  Saisie->SetParent(CorpsDeFiche);

  Reponses = new SComboBox(this);
  Reponses->SetName(L"Reponses");
  Reponses->SetHeight(21);
  Reponses->SetAlign(vcl::alBottom);
  Reponses->SetVisible(false);
  Reponses->SetParent(CorpsDeFiche);

  OK->SetAlign(vcl::alRight);
  Cancel = bouton(this, PiedDeFiche, L"Cancel", L"Annuler", vcl::alRight);
  Cancel->OnClick = vcl::TNotifyEvent(this, &TFSaisie::CancelClick);
  Titre->SetCaption(titre);
  SetActiveControl(Saisie);
}

TFSaisie::~TFSaisie() = default;

std::wstring TFSaisie::Texte() const { return Saisie->Visible() ? Saisie->Text() : Reponses->Text(); }

void TFSaisie::validate() {
  if (rappel_) rappel_(Texte());
  TFZYLMessage::validate();
}

void TFSaisie::CancelClick(vcl::TObject*) { cancel(); }

// ---------------------------------------------------------------- functions

namespace zyl::ihm::Dialogues {

void Message(std::wstring const& titre, std::wstring const& texte) {
  auto* fiche = new TFZYLMessage(titre, texte, -1);
  fiche->ShowModal();
}

void Message(std::wstring const& titre, std::wostringstream const& texte) { Message(titre, texte.str()); }

void Message(vcl::TWinControl* parent, std::wstring const& titre, std::wstring const& texte,
             vcl::TNotifyEvent rappel) {
  auto* fiche = new TFZYLMessage(titre, texte, -1);
  fiche->ShowLocalModal(parent, std::move(rappel));
}

void Message(vcl::TWinControl* parent, std::wstring const& titre, std::wostringstream const& texte,
             vcl::TNotifyEvent rappel) {
  Message(parent, titre, texte.str(), std::move(rappel));
}

void Question(vcl::TWinControl* parent, std::wstring const& titre, std::wstring const& texte, vcl::TNotifyEvent oui,
              vcl::TNotifyEvent non, std::wstring const& libelleOui, std::wstring const& libelleNon) {
  auto* fiche = new TFQuestion(titre, texte, libelleOui, libelleNon, std::move(oui), std::move(non));
  fiche->ShowLocalModal(parent, vcl::TNotifyEvent());
}

void Question(vcl::TWinControl* parent, std::wstring const& titre, std::wostringstream const& texte,
              vcl::TNotifyEvent oui, vcl::TNotifyEvent non, std::wstring const& libelleOui,
              std::wstring const& libelleNon) {
  Question(parent, titre, texte.str(), std::move(oui), std::move(non), libelleOui, libelleNon);
}

namespace {

void metInitial(TFSaisie* fiche, std::wstring const& initial) {
  if (initial.empty()) return;
  fiche->Saisie->SetText(initial);
  if (fiche->Reponses->Visible()) fiche->Reponses->SetText(initial);
}

}  // namespace

void Saisie(vcl::TWinControl* parent, wchar_t const* titre, wchar_t const* texte, RappelTexte rappel,
            std::wstring const& initial, std::uint64_t longueurMax) {
  auto* fiche = new TFSaisie(titre != nullptr ? titre : L"", texte != nullptr ? texte : L"", std::move(rappel));
  // Bounded before it becomes an int: a huge limit must not turn negative.
  fiche->Saisie->SetMaxLength(
      static_cast<int>(std::min<std::uint64_t>(longueurMax, std::numeric_limits<int>::max())));
  metInitial(fiche, initial);
  fiche->ShowLocalModal(parent, vcl::TNotifyEvent());
}

void SaisieChaine(vcl::TWinControl* parent, wchar_t const* titre, wchar_t const* texte, RappelTexte rappel,
                  std::set<std::wstring> const& propositions, std::wstring const& initial) {
  auto* fiche = new TFSaisie(titre != nullptr ? titre : L"", texte != nullptr ? texte : L"", std::move(rappel));
  const bool avecPropositions = !propositions.empty();
  fiche->Reponses->SetVisible(avecPropositions);
  fiche->Saisie->SetVisible(!avecPropositions);
  if (avecPropositions) fiche->SetActiveControl(fiche->Reponses);
  AjouteListe(fiche->Reponses->GetItems(), propositions);
  metInitial(fiche, initial);
  fiche->ShowLocalModal(parent, vcl::TNotifyEvent());
}

}  // namespace zyl::ihm::Dialogues
