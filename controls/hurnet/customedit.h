// SCustomEdit: the package's single-line text edit. It keeps its own text,
// paints it, moves the caret itself, scrolls the text horizontally, keeps
// a keyboard or mouse selection, talks to the clipboard, shows a silver
// italic placeholder (Filigrane) while empty, can mask the text with
// PasswordChar, force upper case (Majuscule), limit the length
// (MaxLength) and be read-only. validText lets subclasses refuse input.
//
// Positions count characters from 1: position p is the gap before
// character p, so a text of n characters has caret positions 1 to n + 1.
//
// FirstVisible is the first character drawn, TextOffset the pixel shift of
// the drawn text (0 or negative when that character is partly hidden),
// VisibleCount the characters drawn from FirstVisible. Moving the caret
// past the right edge scrolls so that it sits on the right edge; moving it
// before FirstVisible scrolls so that it sits on the left edge.
//
// Entering the control selects the whole text and puts the caret after it
// (a read-only edit shows neither selection nor caret); a double click
// selects everything without moving the caret; Ctrl+A selects everything
// and puts the caret after it. Typing goes through AjouteCar's rules:
// read-only, control characters, a full text or a refusal of validText
// leave the text as it is; a selection is removed first, unless the field
// judges its text whole (JugeEntier). Majuscule turns lower-case letters
// upper case, accented ones included (é gives É).
#pragma once

#include <string>

#include "hurnet/smartcontrol.h"

enum SBorderType { sbtAll, sbtBottom };

using SOnKeyPress = vcl::Event<vcl::TObject*, wchar_t&>;
using SOnPaste = vcl::Event<vcl::TObject*, std::wstring&>;

class SCustomEdit : public SSmartControl {
 public:
  explicit SCustomEdit(vcl::TComponent* owner);
  ~SCustomEdit() override;

  const std::wstring& Text() const { return text_; }
  vcl::TColor BorderColor() const { return borderColor_; }
  vcl::TColor BgColor() const { return bgColor_; }
  vcl::TColor SelColor() const { return selColor_; }
  vcl::TColor SelTextColor() const { return selTextColor_; }
  int MaxLength() const { return maxLength_; }
  int CaretX() const { return caretX_; }
  int FirstVisible() const { return firstVisible_; }
  int VisibleCount() const { return visibleCount_; }
  int TextOffset() const { return textOffset_; }
  int CaretPos() const { return caretPos_; }
  int SelStart() const { return selStart_; }
  int SelCount() const { return selCount_; }
  bool KeySelecting() const { return keySelecting_; }
  bool MouseSelecting() const { return mouseSelecting_; }
  const vcl::TRect& TextRect() const { return textRect_; }
  const vcl::TRect& BorderRect() const { return borderRect_; }
  SBorderType BorderType() const { return borderType_; }
  bool ReadOnly() const { return readOnly_; }
  wchar_t PasswordChar() const { return passwordChar_; }
  const std::wstring& Filigrane() const { return filigrane_; }
  bool Majuscule() const { return majuscule_; }

  void SetReadOnly(bool value) { readOnly_ = value; }
  void SetMajuscule(bool value) { majuscule_ = value; }

  // SetText with the empty string.
  virtual void Clear();
  // Whether the text may become `text`; true here.
  virtual bool validText(const std::wstring& text);
  // The caret position for a point of the control (y is not used).
  virtual int PixelToPos(int x, int y);
  // Removes the selected run and puts the caret at its start; raises no
  // change event.
  virtual void DelSel();
  // The selected run (empty without a selection) to the clipboard; nothing
  // with a PasswordChar.
  virtual void CopySelToClipboard();
  // Moves the caret, extending the keyboard or mouse selection from its
  // anchor unless keepSelection, and scrolls the text as needed.
  virtual void MoveCaret(int pos, bool keepSelection);
  // Raises OnChange unless the component is loading.
  virtual void Changed();
  virtual void DoubleClick();
  virtual void SetText(const std::wstring& value);
  // Store and repaint, even when unchanged.
  virtual void SetBorderColor(vcl::TColor color);
  virtual void SetBgColor(vcl::TColor color);
  virtual void SetSelColor(vcl::TColor color);
  virtual void SetSelTextColor(vcl::TColor color);
  // A negative value keeps the limit; else min(value, 65535), and a longer
  // text is cut (with OnChange).
  virtual void SetMaxLength(int value);
  // Taken only when 1 <= value <= length.
  virtual void SetSelStart(int value);
  // Taken only when value >= 0 and SelStart + value - 1 <= length.
  virtual void SetSelCount(int value);
  virtual void SetBorderType(SBorderType value);
  virtual void SetPasswordChar(wchar_t value);
  virtual void SetFiligrane(const std::wstring& value);
  virtual void SetString(const std::wstring& value) { SetText(value); }
  virtual std::wstring GetString() const { return text_; }

  // Width of `s` in the canvas font, or of as many password characters.
  int TextWidth(const std::wstring& s);
  // The text that typing `ch` would give, without changing the control.
  std::wstring AjouteCar(wchar_t ch) const;
  // Feeds the clipboard's text, character by character, through KeyPress,
  // once OnPaste has read it. A field that judges its text whole
  // (JugeEntier) takes a paste all or nothing: its blanks skipped
  // (zylwin::estBlanc: a copied cell's line break or tab, a non-breaking
  // space, before, after or inside), each other character read as typed
  // (LitTouche), then the text they make judged once, in place of the
  // selection, as the field would hold it (MaxLength, validText): taken
  // with one OnChange, or refused whole, the field as it was, selection
  // included, and the refusal beeps (MessageBeep), as a refused key does on
  // a desktop. A character the key filter drops, or another control
  // character, refuses the paste: "-5" in a field that takes no minus is
  // no 5.
  void PasteClipboard();
  void SelectAll();
  // Feeds `s`, character by character, through KeyPress.
  void Insert(const std::wstring& s);

  void SetBounds(int left, int top, int width, int height) override;
  void WndProc(vcl::TMessage& message) override;

  vcl::TNotifyEvent OnChange;
  SOnKeyPress OnKeyPress;
  // The text a paste brings, before its characters go through KeyPress:
  // the handler may rewrite it. A pasted line break then no longer reads
  // as the Enter key.
  SOnPaste OnPaste;

 protected:
  virtual void PaintBorder();
  virtual void PaintBackground();
  virtual void PaintSelText();
  virtual void PaintText();
  void Paint() override;
  void FontChanged() override;
  // What a key becomes before the field takes it: Majuscule, then
  // OnKeyPress (which may change it, or drop it as a control character).
  virtual void LitTouche(wchar_t& key);
  // Whether the field judges the text it would hold whole (a number): a
  // paste goes in whole or not at all, and a key typed over a selection is
  // judged with the selection replaced, a refused key (by the key filter,
  // MaxLength or validText) leaving the text and the selection as they
  // were, with a beep. False here: a paste too long is cut at
  // MaxLength, and a selection goes before the key is judged.
  virtual bool JugeEntier() const { return false; }
  // The text the field would hold with `insere` put at position `at` of
  // `texte` (the selection already taken out); `at` then stands after it.
  // A subclass may complete it (a number begun with its separator).
  virtual std::wstring Insere(std::wstring texte, int& at, const std::wstring& insere) const;
  void DoEnter() override;
  void DoExit() override;
  void KeyPress(wchar_t& key) override;
  void KeyUp(vcl::WORD& key, vcl::TShiftState shift) override;
  void KeyDown(vcl::WORD& key, vcl::TShiftState shift) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseMove(vcl::TShiftState shift, int x, int y) override;

  // The run of `count` characters from position `from`, bounded by the
  // text.
  std::wstring Run(int from, int count) const;
  int length() const { return static_cast<int>(text_.size()); }
  void appliquePolice();

  std::wstring text_;
  vcl::TRect textRect_;

 private:
  void recompteVisibles();
  void ColleEntier(const std::wstring& texte);
  // `insere` in place of the selection, or at the caret, when the field
  // takes the text that makes (MaxLength, validText), with one OnChange;
  // false, and nothing changed, when it does not.
  bool Remplace(const std::wstring& insere);
  int debutMot() const;
  int motSuivant() const;

  vcl::TColor borderColor_ = 0;
  vcl::TColor bgColor_ = 0;
  vcl::TColor selColor_ = 0;
  vcl::TColor selTextColor_ = 0;
  int maxLength_ = 0;
  int caretX_ = 0;
  int firstVisible_ = 1;
  int visibleCount_ = 0;
  int textOffset_ = 0;
  int caretPos_ = 1;
  int selStart_ = 1;
  int selCount_ = 0;
  bool keySelecting_ = false;
  bool mouseSelecting_ = false;
  int keyAnchor_ = 1;
  int mouseAnchor_ = 1;
  int dernierGlisse_ = 1;
  SBorderType borderType_ = sbtAll;
  bool readOnly_ = false;
  wchar_t passwordChar_ = 0;
  vcl::TRect borderRect_;
  std::wstring filigrane_;
  bool majuscule_ = false;
};
