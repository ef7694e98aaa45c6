// The message, question and text-entry dialogs of every program and module,
// and the process-wide picture list they draw from.
//
// Only Message without a parent blocks (a modal form); the others return
// at once, the parent control (may be null) disabled until the form closes,
// and their result arrives through the callback. Escape validates the
// message and entry forms, as Enter does; it answers no to a question.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "zyl/ihm/FZYLDialog.h"
#include "zyl/ihm/FicheZYL.h"

namespace vcl {
class TControl;
class TImage;
class TImageList;
class TScrollBox;
}  // namespace vcl

class SButton;
class SComboBox;
class SEdit;
class SHBox;
class SLabel;

namespace zyl::ihm {

// Takes the entered text.
using RappelTexte = vcl::Event<std::wstring const&>;

// The pictures of the dialogs: MsgBox holds three 32 x 32 pictures, 0
// empty, 1 a question mark and 2 an exclamation mark in an orange circle.
class images {
 public:
  // The single holder, created at the first call.
  static images* get();
  // Frees the holder; the next get creates a new one.
  static void release();
  vcl::TImageList* MsgBox() const;

  ~images();

 private:
  images();
  std::unique_ptr<vcl::TComponent> module_;
  vcl::TImageList* msgBox_ = nullptr;
};

}  // namespace zyl::ihm

// The message form: a title, a multi-line text and OK. Its stored size is
// the least: the form grows in height to show the whole text, up to two
// thirds of the screen's height, beyond which the text scrolls; a word
// wider than a line is broken.
class TFZYLMessage : public TFicheZYL {
 public:
  // `image` is a picture of MsgBox, -1 for none.
  TFZYLMessage(std::wstring const& titre, std::wstring const& texte, int image);
  ~TFZYLMessage() override;

  void FormKeyPress(vcl::TObject* sender, wchar_t& touche);
  void OKClick(vcl::TObject* sender);

  // Where the form opens, never over the field it speaks of when that
  // field shows: on its right, else on its left; else in the taller band
  // of the screen under or over it, the form shrunk to the band (its text
  // then scrolls) but never below its stored size. When no band holds the
  // stored size, or without a field, centred on the form of `parent`; with
  // neither, centred on the screen. Always within the screen.
  void PlaceAupres(vcl::TWinControl* parent, vcl::TControl const* champ);

  vcl::TImage* Image = nullptr;
  // Holds LblMessage, scrolls it when the text is taller than the form may
  // grow.
  vcl::TScrollBox* Defilement = nullptr;
  SLabel* LblMessage = nullptr;
  SButton* OK = nullptr;

 protected:
  TFZYLMessage(std::wstring const& nom, std::wstring const& titre, std::wstring const& texte, int image);
  std::wstring TexteSansReponse() const override;
  // The height for the text of LblMessage, from the least client height
  // up to `plafond` (client pixels; 0: two thirds of the screen), never
  // below the least. The text keeps 8 pixels from the right edge.
  void ajusteAuTexte(int hauteurMinimale);
  void ajusteAuTexte(int hauteurMinimale, int plafond);

 private:
  int hauteurMinimale_ = 214;
  int plafond_ = 0;
};

// The question form: Oui and Non side by side; exactly one of the two
// callbacks runs for every question closed, the yes one only after Oui or
// Enter.
class TFQuestion : public TFZYLDialog {
 public:
  TFQuestion(std::wstring const& titre, std::wstring const& texte, std::wstring const& libelleOui,
             std::wstring const& libelleNon, vcl::TNotifyEvent oui, vcl::TNotifyEvent non);
  ~TFQuestion() override;

  void validate() override;
  void cancel() override;
  void FormKeyDown(vcl::TObject* sender, vcl::WORD& touche, vcl::TShiftState etat);
  void OuiClick(vcl::TObject* sender);
  void NonClick(vcl::TObject* sender);

  SPanel* CorpsDeFiche = nullptr;
  vcl::TImage* Image = nullptr;
  SLabel* LblMessage = nullptr;
  SPanel* PiedDeFiche = nullptr;
  SHBox* SHBox1 = nullptr;
  SPanel* SPanel1 = nullptr;
  SPanel* SPanel2 = nullptr;
  SButton* Oui = nullptr;
  SButton* Non = nullptr;

 protected:
  void DoClose(vcl::TCloseAction& action) override;
  std::wstring TexteSansReponse() const override;

 private:
  vcl::TNotifyEvent oui_;
  vcl::TNotifyEvent non_;
  SButton* fermePar_ = nullptr;
};

// The entry form: the message form with a one-line edit (or, with
// proposals, a combo box) and Annuler. Validating hands the text of the
// visible editor to the text callback before the form closes; closed
// otherwise (Annuler, the close glyph), it runs the cancel callback, when
// there is one, once the form is closed.
class TFSaisie : public TFZYLMessage {
 public:
  TFSaisie(std::wstring const& titre, std::wstring const& texte, zyl::ihm::RappelTexte rappel,
           vcl::TNotifyEvent annule = vcl::TNotifyEvent());
  ~TFSaisie() override;

  void validate() override;
  void CancelClick(vcl::TObject* sender);
  // The text of the visible editor.
  std::wstring Texte() const;

  SEdit* Saisie = nullptr;
  SComboBox* Reponses = nullptr;
  SButton* Cancel = nullptr;

 protected:
  void DoClose(vcl::TCloseAction& action) override;

 private:
  zyl::ihm::RappelTexte rappel_;
  vcl::TNotifyEvent annule_;
  bool validee_ = false;
};

namespace zyl::ihm::Dialogues {

// Modal: returns once the message is closed.
void Message(std::wstring const& titre, std::wstring const& texte);
void Message(std::wstring const& titre, std::wostringstream const& texte);
// Over `parent`: returns at once; the callback runs when the message is
// validated (OK, Enter, Escape), never by the close glyph. The form opens
// centred on the parent's form, or beside `champ` (may be null), the field
// the message speaks of.
void Message(vcl::TWinControl* parent, std::wstring const& titre, std::wstring const& texte,
             vcl::TNotifyEvent rappel);
void Message(vcl::TWinControl* parent, std::wstring const& titre, std::wstring const& texte, vcl::TNotifyEvent rappel,
             vcl::TControl const* champ);
void Message(vcl::TWinControl* parent, std::wstring const& titre, std::wostringstream const& texte,
             vcl::TNotifyEvent rappel);

void Question(vcl::TWinControl* parent, std::wstring const& titre, std::wstring const& texte, vcl::TNotifyEvent oui,
              vcl::TNotifyEvent non, std::wstring const& libelleOui, std::wstring const& libelleNon);
void Question(vcl::TWinControl* parent, std::wstring const& titre, std::wostringstream const& texte,
              vcl::TNotifyEvent oui, vcl::TNotifyEvent non, std::wstring const& libelleOui,
              std::wstring const& libelleNon);

// One line of text, at most `longueurMax` characters (65535 at most); an
// initial text longer is cut. `annule` runs when the form is closed without
// validating (Annuler, the close glyph). The form shown, for a caller that
// reads the keys of its edit; it frees itself when closed.
TFSaisie* Saisie(vcl::TWinControl* parent, wchar_t const* titre, wchar_t const* texte, RappelTexte rappel,
                 std::wstring const& initial, std::uint64_t longueurMax,
                 vcl::TNotifyEvent annule = vcl::TNotifyEvent());
// One line chosen among the proposals (listed in ascending order) or typed;
// without proposals, a plain entry.
void SaisieChaine(vcl::TWinControl* parent, wchar_t const* titre, wchar_t const* texte, RappelTexte rappel,
                  std::set<std::wstring> const& propositions, std::wstring const& initial);

}  // namespace zyl::ihm::Dialogues
