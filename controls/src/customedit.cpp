/*
 * Implements a single-line text field drawn by hand, with 1-based positions: caretPos_ runs from 1
 * to length() + 1, and the selection is selStart_ with selCount_ characters. Keys, mouse and
 * clipboard build new text through KeyPress, Remplace or DelSel, and each move goes through
 * MoveCaret. MoveCaret redraws the selection from the Shift or mouse anchor and scrolls the view,
 * held in firstVisible_, visibleCount_ and textOffset_. Paint draws background, border, visible
 * text, selection and watermark from that shared state. Number fields (JugeEntier) judge each
 * whole candidate text with validText through Remplace; other fields insert character by
 * character.
 */
#include "hurnet/customedit.h"

#include <algorithm>
#include <cwctype>

#include "hurnet/utils.h"
#include "vcl/forms/Clipboard.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/wingui/user.h"
#include "zylwin/text.h"

using namespace vcl;

namespace {

// Upper bound for maxLength_.
constexpr int kLongueurMax = 65535;

// Lower case by the C runtime's table for ASCII, and the accented letters
// of Latin-1 and French (é, ç, œ, ÿ…), which that table leaves alone.
bool estMinuscule(wchar_t c) {
  // Below 0x80 the C library decides; above, 0xDF–0xFF is the Latin-1 lower-case block except
  // 0xF7, the division sign, and 0x153 is œ.
  if (c < 0x80) return std::iswlower(static_cast<wint_t>(c)) != 0;
  return (c >= 0xDF && c <= 0xFF && c != 0xF7) || c == 0x153;
}

wchar_t enMajuscule(wchar_t c) {
  if (c < 0x80) return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  if (c == 0xFF) return 0x178;  // ÿ
  if (c == 0x153) return 0x152;  // œ
  if (c == 0xDF) return c;      // ß has no single capital
  // In Latin-1 each lower-case letter sits 0x20 above its capital, e.g. é 0xE9 gives É 0xC9.
  return static_cast<wchar_t>(c - 0x20);
}

// C0 controls, DEL and the C1 block count as control characters and are never inserted as text.
bool estControle(wchar_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

}  // namespace

SCustomEdit::SCustomEdit(TComponent* owner) : SSmartControl(owner) { SetCursor(crIBeam); }

SCustomEdit::~SCustomEdit() = default;

// ------------------------------------------------------------------ helpers

std::wstring SCustomEdit::Run(int from, int count) const {
  // Substring from 1-based position from. Counts of zero or less and starts outside the text give
  // an empty string, and substr cuts a count that runs past the end. Run(2, 3) of "abcdef" is
  // "bcd".
  if (count <= 0 || from < 1 || from > length()) return {};
  return text_.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
}

void SCustomEdit::appliquePolice() {
  TCanvas* c = Canvas();
  c->Font()->SetColor(FontColor());
  c->Font()->SetName(FontName());
  c->Font()->SetSize(GetFontSize());
  c->Font()->SetStyle(FontStyles());
}

int SCustomEdit::TextWidth(const std::wstring& s) {
  // A masked field measures count × the width of one mask character, matching what PaintText
  // draws.
  if (passwordChar_ != 0) return static_cast<int>(s.size()) * Canvas()->TextWidth(std::wstring(1, passwordChar_));
  return Canvas()->TextWidth(s);
}

// --------------------------------------------------------------- operations

void SCustomEdit::Clear() { SetText(L""); }

// Accepts every text here; a field that judges its text returns false to refuse a candidate.
bool SCustomEdit::validText(const std::wstring&) { return true; }

void SCustomEdit::Changed() {
  // No change is reported while the component is still loading.
  if (ComponentState().Contains(csLoading)) return;
  OnChange(this);
}

void SCustomEdit::DoubleClick() { SelectAll(); }

void SCustomEdit::SelectAll() {
  SetSelStart(1);
  SetSelCount(length());
  Invalidate();
}

void SCustomEdit::SetText(const std::wstring& value) {
  // Every accepted value resets the caret, scrolling and selection, and raises Changed.
  if (value == text_ && !validText(value)) return;
  // Text longer than maxLength_ is cut to it.
  text_ = value.size() > static_cast<std::size_t>(std::max(maxLength_, 0))
              ? value.substr(0, static_cast<std::size_t>(std::max(maxLength_, 0)))
              : value;
  textOffset_ = 0;
  caretPos_ = 1;
  firstVisible_ = 1;
  visibleCount_ = 0;
  MoveCaret(1, false);
  SetSelStart(1);
  SetSelCount(0);
  // The setters refuse a start or a run beyond a shorter text: a selection
  // of the text before must not outlive it.
  selStart_ = 1;
  selCount_ = 0;
  Invalidate();
  Changed();
}

void SCustomEdit::SetBorderColor(TColor color) {
  borderColor_ = color;
  Invalidate();
}

void SCustomEdit::SetBgColor(TColor color) {
  bgColor_ = color;
  Invalidate();
}

void SCustomEdit::SetSelColor(TColor color) {
  selColor_ = color;
  Invalidate();
}

void SCustomEdit::SetSelTextColor(TColor color) {
  selTextColor_ = color;
  Invalidate();
}

void SCustomEdit::SetMaxLength(int value) {
  // Negative values are ignored and larger ones are capped at 65535. Text longer than the new
  // limit is cut through SetText, which raises Changed.
  if (value >= 0) maxLength_ = std::min(value, kLongueurMax);
  if (length() > maxLength_) SetText(text_.substr(0, static_cast<std::size_t>(maxLength_)));
}

void SCustomEdit::SetSelStart(int value) {
  // A start outside 1..length() is ignored, keeping the previous start, though a repaint is still
  // asked.
  if (value >= 1 && value <= length()) selStart_ = value;
  Invalidate();
}

void SCustomEdit::SetSelCount(int value) {
  // The count is checked against the current selStart_, so the start must be set first.
  if (value >= 0 && selStart_ + value - 1 <= length()) selCount_ = value;
  Invalidate();
}

void SCustomEdit::SetBorderType(SBorderType value) {
  if (value == borderType_) return;
  borderType_ = value;
  Invalidate();
}

void SCustomEdit::SetPasswordChar(wchar_t value) {
  if (value == passwordChar_) return;
  passwordChar_ = value;
  Invalidate();
}

void SCustomEdit::SetFiligrane(const std::wstring& value) {
  filigrane_ = value;
  if (!value.empty() && text_.empty()) Invalidate();
}

std::wstring SCustomEdit::AjouteCar(wchar_t ch) const {
  // Returns the text unchanged for a control character or a field already at maxLength_. The
  // length is checked before any selection is removed.
  if (estControle(ch) || length() >= maxLength_) return text_;
  std::wstring s = text_;
  int at = caretPos_;
  // A selection is replaced: the character goes where it started.
  if (selCount_ > 0) {
    s.erase(static_cast<std::size_t>(selStart_ - 1), static_cast<std::size_t>(selCount_));
    at = selStart_;
  }
  s.insert(static_cast<std::size_t>(std::clamp(at - 1, 0, static_cast<int>(s.size()))), 1, ch);
  return s;
}

void SCustomEdit::DelSel() {
  // Removes the selected run, if any, from the text.
  if (selCount_ > 0) text_.erase(static_cast<std::size_t>(selStart_ - 1), static_cast<std::size_t>(selCount_));
  // The caret goes to the run's start with the selection dropped, not
  // extended from an anchor.
  const bool cle = keySelecting_;
  const bool souris = mouseSelecting_;
  keySelecting_ = mouseSelecting_ = false;
  // The caret is kept no further than just after the end of the now shorter text.
  MoveCaret(std::min(selStart_, length() + 1), false);
  keySelecting_ = cle;
  mouseSelecting_ = souris;
  SetSelStart(1);
  // Set directly, since the selection is dropped whatever SetSelCount would accept.
  selCount_ = 0;
  Invalidate();
}

void SCustomEdit::CopySelToClipboard() {
  // Nothing is copied from a masked field.
  if (passwordChar_ != 0) return;
  Clipboard()->SetAsText(Run(selStart_, selCount_));
}

void SCustomEdit::PasteClipboard() {
  std::wstring texte = Clipboard()->AsText();
  // OnPaste sees the clipboard text before it is inserted.
  OnPaste(this, texte);
  // Number fields judge the pasted text as a whole. Other fields insert it through KeyPress one
  // character at a time, with the same filters as typed keys.
  if (JugeEntier()) {
    ColleEntier(texte);
  } else {
    Insert(texte);
  }
}

void SCustomEdit::ColleEntier(const std::wstring& texte) {
  if (readOnly_) return;
  std::wstring lu;
  bool perdu = false;
  for (wchar_t c : texte) {
    // The blanks around a copied number (a cell's line break or tab, a
    // non-breaking space) or inside it ("1 250") are no part of it; any
    // other character the field would drop is: "-5" is no 5, "1/2" no 12
    // and "500 g" no 500.
    if (zylwin::estBlanc(c)) continue;
    wchar_t k = c;
    // LitTouche applies upper-casing and the OnKeyPress handler. A character the handler turns
    // into a control character counts as lost and stops the paste.
    if (!estControle(k)) LitTouche(k);
    if (estControle(k)) {
      perdu = true;
      break;
    }
    lu += k;
  }
  // Judged once, whole: judged digit by digit, "12500" was cut to 1250,
  // another number, and "07" refused at its 0 under a Min of 1. Refused,
  // the field stays as it was, and the clerk, who may not be looking at
  // it, hears so.
  if (perdu || (lu.empty() ? !texte.empty() : !Remplace(lu))) zylwin::MessageBeep(zylwin::MB_OK);
}

std::wstring SCustomEdit::Insere(std::wstring texte, int& at, const std::wstring& insere) const {
  // The 1-based position is clamped into the text.
  const int i = std::clamp(at - 1, 0, static_cast<int>(texte.size()));
  texte.insert(static_cast<std::size_t>(i), insere);
  // at becomes the position just after the inserted text. "abc" with "XY" at 2 gives "aXYbc" and
  // at 4.
  at = i + 1 + static_cast<int>(insere.size());
  return texte;
}

bool SCustomEdit::Remplace(const std::wstring& insere) {
  std::wstring s = text_;
  int at = caretPos_;
  if (selCount_ > 0) {
    s.erase(static_cast<std::size_t>(selStart_ - 1), static_cast<std::size_t>(selCount_));
    at = selStart_;
  }
  s = Insere(std::move(s), at, insere);
  // A candidate that is too long or refused by validText leaves the field untouched and returns
  // false.
  if (static_cast<int>(s.size()) > maxLength_ || !validText(s)) return false;
  text_ = std::move(s);
  selStart_ = 1;
  selCount_ = 0;
  // Typed or pasted with Shift held (Shift+Insert): Shift selects nothing.
  if (keySelecting_) keyAnchor_ = at;
  // The caret goes just after the inserted text.
  MoveCaret(at, false);
  Changed();
  return true;
}

void SCustomEdit::Insert(const std::wstring& s) {
  for (wchar_t c : s) {
    wchar_t k = c;
    // Each character goes through KeyPress with its read-only, case, handler, length and validText
    // checks.
    KeyPress(k);
  }
}

// ------------------------------------------------------------------- caret

void SCustomEdit::recompteVisibles() {
  const int w = textRect_.Right - textRect_.Left;
  // Counts the characters from firstVisible_ that fit in the text area after textOffset_, stopping
  // at the end of the text. The count is at least 1, even for empty text.
  int count = 1;
  for (;;) {
    if (firstVisible_ + count > length()) break;
    if (TextWidth(Run(firstVisible_, count)) + textOffset_ > w) break;
    ++count;
  }
  visibleCount_ = count;
}

void SCustomEdit::MoveCaret(int pos, bool keepSelection) {
  const int w = textRect_.Right - textRect_.Left;
  const int l = textRect_.Left;
  // While Shift or the mouse is selecting, the selection spans from the anchor to the new position
  // in either direction. keepSelection skips this so an edit does not grow it.
  if (!keepSelection && (keySelecting_ || mouseSelecting_)) {
    const int anchor = keySelecting_ ? keyAnchor_ : mouseAnchor_;
    if (anchor > pos) {
      SetSelStart(pos);
      SetSelCount(anchor - pos);
    } else if (anchor < pos) {
      SetSelStart(anchor);
      SetSelCount(pos - anchor);
    } else {
      SetSelStart(pos);
      SetSelCount(0);
    }
  }
  appliquePolice();
  // Moving left within the view only moves the caret's x. Moving to or before the first visible
  // character scrolls back with no offset, and that character becomes the first shown.
  if (pos < caretPos_) {
    if (pos > firstVisible_) {
      caretX_ = l + textOffset_ + TextWidth(Run(firstVisible_, pos - firstVisible_));
    } else {
      textOffset_ = 0;
      caretX_ = l;
      if (pos < firstVisible_) {
        firstVisible_ = pos;
        recompteVisibles();
      }
    }
  } else {
    caretX_ = l + textOffset_ + TextWidth(Run(firstVisible_, pos - firstVisible_));
    // Past the right edge, the view is rebuilt backward from the character before the caret until
    // the run no longer fits. The run is then right-aligned on the text area, so textOffset_ goes
    // negative and its first character is clipped on the left.
    if (caretX_ > textRect_.Right) {
      caretX_ = textRect_.Right;
      int start = pos - 1;
      int count = 1;
      while (start >= 2) {
        if (TextWidth(Run(start, count)) > w) break;
        --start;
        ++count;
      }
      textOffset_ = w - TextWidth(Run(start, count));
      firstVisible_ = start;
      visibleCount_ = count;
    } else {
      recompteVisibles();
    }
  }
  caretPos_ = pos;
  // The system caret exists only between DoEnter and DoExit, so it is moved only while the field
  // has the focus.
  if (Focused()) zylwin::SetCaretPos(caretX_ - 1, textRect_.Top);
  Invalidate();
}

int SCustomEdit::PixelToPos(int x, int) {
  // Empty text has only position 1.
  if (text_.empty()) return 1;
  if (x < textRect_.Left) return firstVisible_;
  // Points left or right of the text area give the first visible position or the position after
  // the last visible character.
  if (x > textRect_.Right) return firstVisible_ + visibleCount_;
  appliquePolice();
  for (int i = 1; i <= visibleCount_; ++i) {
    // A point over a character gives the position before it, the first whose run, measured up to
    // and including that character, reaches x.
    if (textRect_.Left + textOffset_ + TextWidth(Run(firstVisible_, i)) >= x) return firstVisible_ + i - 1;
  }
  return firstVisible_ + visibleCount_;
}

// ---------------------------------------------------------------- geometry

void SCustomEdit::SetBounds(int left, int top, int width, int height) {
  SSmartControl::SetBounds(left, top, width, height);
  borderRect_ = TRect(0, 0, Width() - 1, Height() - 1);
  // The text area sits 3 pixels inside the top-left corner and 2 inside the right edge. It is
  // built from the requested size.
  textRect_ = TRect(3, 3, width - 2, height - 3);
  caretX_ = 3;
}

void SCustomEdit::FontChanged() {
  SSmartControl::FontChanged();
  appliquePolice();
  if (Parent() == nullptr) return;
  // "pP" measures a line's height from ascender to descender. The caret then goes to the end.
  textRect_.Bottom = textRect_.Top + Canvas()->TextHeight(L"pP");
  MoveCaret(length() + 1, false);
}

// ------------------------------------------------------------------ focus

void SCustomEdit::DoEnter() {
  SSmartControl::DoEnter();
  appliquePolice();
  // The caret is one pixel wide and one text line high.
  zylwin::CreateCaret(Handle(), nullptr, 1, Canvas()->TextHeight(L"pP"));
  FontChanged();
  // The caret first goes home, resetting the view, then the whole text is selected with the caret
  // after it. No selecting flag is set, so the final move keeps that selection.
  MoveCaret(1, false);
  if (!text_.empty()) {
    SetSelStart(1);
    SetSelCount(length());
    MoveCaret(length() + 1, false);
  }
  // A read-only field drops the selection and never shows its caret.
  if (readOnly_) {
    SetSelCount(0);
  } else {
    zylwin::ShowCaret(Handle());
  }
  Invalidate();
  OnEnter(this);
}

void SCustomEdit::DoExit() {
  SSmartControl::DoExit();
  zylwin::DestroyCaret();
  Invalidate();
  OnExit(this);
}

// --------------------------------------------------------------- messages

void SCustomEdit::WndProc(TMessage& message) {
  SSmartControl::WndProc(message);
  if (message.Msg == zylwin::WM_LBUTTONDBLCLK) {
    // A double click reaches DoubleClick from here; MouseDown ignores the double-click flag.
    DoubleClick();
  } else if (message.Msg == zylwin::WM_GETDLGCODE) {
    // Asks the dialog manager to pass the arrow keys to the field instead of using them to move
    // the focus.
    message.Result = zylwin::DLGC_WANTARROWS;
  }
}

// -------------------------------------------------------------------- keys

void SCustomEdit::LitTouche(wchar_t& key) {
  // Upper-casing happens before the OnKeyPress handler, which sees and may change the final key.
  if (majuscule_ && estMinuscule(key)) key = enMajuscule(key);
  OnKeyPress(this, key);
}

void SCustomEdit::KeyPress(wchar_t& key) {
  if (readOnly_) return;
  // The key as typed is kept: only a printable key beeps, even when the handler turns it into a
  // control character.
  const wchar_t tape = key;
  LitTouche(key);
  // A number field refuses a key out loud, as it refuses a paste: dropped
  // silently, the fifth digit of "12500" left 1250 on a weight.
  const auto refuse = [this, tape] {
    if (JugeEntier() && !estControle(tape)) zylwin::MessageBeep(zylwin::MB_OK);
  };
  if (estControle(key)) {
    refuse();
    return;
  }
  // A number's selection goes only for a key the field takes: removed
  // first, a refused key emptied the field (a lone "," over a weight), and
  // the next key made another number (",5" gave 5).
  if (JugeEntier()) {
    if (!Remplace(std::wstring(1, key))) refuse();
    return;
  }
  // A plain field removes the selection before its length and validText checks, so a refused key
  // still clears the selection.
  if (selCount_ > 0) DelSel();
  if (length() >= maxLength_) return;
  // With Shift held, the anchor moves with the text inserted before it.
  if (keySelecting_) ++keyAnchor_;
  std::wstring candidat = text_;
  candidat.insert(static_cast<std::size_t>(std::clamp(caretPos_ - 1, 0, length())), 1, key);
  if (!validText(candidat)) return;
  text_ = std::move(candidat);
  MoveCaret(caretPos_ + 1, false);
  Changed();
}

int SCustomEdit::debutMot() const {
  int p = caretPos_;
  while (p >= 3 && text_[static_cast<std::size_t>(p - 2)] == L' ') --p;
  for (int q = p - 1; q >= 2; --q) {
    if (text_[static_cast<std::size_t>(q - 1)] == L' ') return q + 1;
  }
  return 1;
}

int SCustomEdit::motSuivant() const {
  // Skips the rest of the current word, then the spaces after it, landing on the next word's start
  // or after the text.
  int p = caretPos_;
  while (p <= length() && text_[static_cast<std::size_t>(p - 1)] != L' ') ++p;
  while (p <= length() && text_[static_cast<std::size_t>(p - 1)] == L' ') ++p;
  return p;
}

void SCustomEdit::KeyDown(WORD& key, TShiftState shift) {
  SSmartControl::KeyDown(key, shift);
  const bool maj = shift.Contains(ssShift);
  const bool ctrl = shift.Contains(ssCtrl);
  // Without Shift, a caret move drops the selection and resets the anchor; with Shift, MoveCaret
  // extends it from the anchor.
  auto sansSelection = [&] {
    if (maj) return;
    SetSelCount(0);
    keyAnchor_ = 1;
  };
  switch (key) {
    case zylwin::VK_BACK:
      if (readOnly_) return;
      if (selCount_ > 0) {
        DelSel();
      } else if (caretPos_ >= 2) {
        text_.erase(static_cast<std::size_t>(caretPos_ - 2), 1);
        // keepSelection stops MoveCaret from building a selection from a Shift anchor while
        // deleting.
        MoveCaret(caretPos_ - 1, true);
      }
      // With Shift held, the anchor follows the caret, so the next Shift move starts a fresh
      // selection.
      if (maj) keyAnchor_ = caretPos_;
      Changed();
      return;
    case zylwin::VK_SHIFT:
      // Held down, the key repeats: the anchor stays where Shift first
      // went down.
      if (keySelecting_) return;
      keySelecting_ = true;
      keyAnchor_ = caretPos_;
      return;
    case zylwin::VK_END:
      sansSelection();
      if (caretPos_ <= length()) MoveCaret(length() + 1, false);
      return;
    case zylwin::VK_HOME:
      sansSelection();
      if (caretPos_ >= 2) MoveCaret(1, false);
      return;
    case zylwin::VK_LEFT:
      sansSelection();
      if (caretPos_ < 2) return;
      if (ctrl) {
        // A masked field jumps to its ends instead of word bounds, so word boundaries are never
        // shown.
        MoveCaret(passwordChar_ != 0 ? 1 : debutMot(), false);
      } else {
        MoveCaret(caretPos_ - 1, false);
      }
      return;
    case zylwin::VK_RIGHT:
      sansSelection();
      if (caretPos_ > length()) return;
      if (ctrl) {
        MoveCaret(passwordChar_ != 0 ? length() + 1 : motSuivant(), false);
      } else {
        MoveCaret(caretPos_ + 1, false);
      }
      return;
    case zylwin::VK_INSERT:
      if (ctrl) {
        CopySelToClipboard();
      } else if (maj && !readOnly_) {
        PasteClipboard();
      }
      return;
    case zylwin::VK_DELETE:
      if (readOnly_) return;
      if (selCount_ > 0) {
        DelSel();
      } else if (caretPos_ <= length()) {
        text_.erase(static_cast<std::size_t>(caretPos_ - 1), 1);
        // The caret keeps its position; the view is recomputed for the shorter text.
        MoveCaret(caretPos_, true);
        Invalidate();
      }
      Changed();
      return;
    default: break;
  }
  // Only the Ctrl shortcuts remain.
  if (!ctrl) return;
  if (key == 'A' && !shift.Contains(ssAlt)) {
    // Select all, as every text field of the desktop does: the whole text
    // selected and the caret after it, as when the field is entered.
    keyAnchor_ = 1;
    MoveCaret(length() + 1, false);
    SelectAll();
  } else if (key == 'C') {
    CopySelToClipboard();
  } else if (key == 'V') {
    if (!readOnly_) PasteClipboard();
  } else if (key == 'X') {
    // Cutting copies even in a read-only field but removes the text only when editing is allowed.
    // A masked field copies nothing and still loses the selection.
    CopySelToClipboard();
    if (!readOnly_) {
      DelSel();
      Changed();
    }
  }
}

void SCustomEdit::KeyUp(WORD& key, TShiftState shift) {
  SSmartControl::KeyUp(key, shift);
  // Releasing Shift ends keyboard selecting; the selection itself stays.
  if (key == zylwin::VK_SHIFT) keySelecting_ = false;
}

// ------------------------------------------------------------------- mouse

void SCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  SSmartControl::MouseDown(button, shift, x, y);
  // Only the left button selects, and a double click is left to WndProc.
  if (button != mbLeft || shift.Contains(ssDouble)) return;
  SetSelCount(0);
  keyAnchor_ = 1;
  keySelecting_ = false;
  mouseSelecting_ = true;
  // The press point becomes the mouse anchor, and MoveCaret, with mouseSelecting_ set, starts an
  // empty selection there.
  mouseAnchor_ = PixelToPos(x, y);
  dernierGlisse_ = 1;
  MoveCaret(mouseAnchor_, false);
}

void SCustomEdit::MouseMove(TShiftState shift, int x, int y) {
  SSmartControl::MouseMove(shift, x, y);
  if (!mouseSelecting_) return;
  // Dragging beyond the left or right side scrolls one character per mouse move.
  if (x < 0 && caretPos_ >= 2) {
    MoveCaret(caretPos_ - 1, false);
  } else if (x > Width() && caretPos_ < length()) {
    MoveCaret(caretPos_ + 1, false);
  } else {
    const int p = PixelToPos(x, y);
    // Only a change of position moves the caret, which saves remeasuring on each pixel.
    if (p != dernierGlisse_) {
      dernierGlisse_ = p;
      MoveCaret(p, false);
      Invalidate();
    }
  }
}

void SCustomEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  SSmartControl::MouseUp(button, shift, x, y);
  // Releasing the left button ends mouse selecting; the selection stays.
  if (button == mbLeft) mouseSelecting_ = false;
}

// ---------------------------------------------------------------- painting

void SCustomEdit::PaintBackground() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  // Disabled, focused and normal states each have their fill colour.
  c->Brush()->SetColor(!Enabled() ? sctrl::clFondInactif : Focused() ? FocusColor() : bgColor_);
  c->FillRect(borderRect_);
}

void SCustomEdit::PaintBorder() {
  TCanvas* c = Canvas();
  const TColor couleur = !Enabled() ? clGray : survole_ ? SurvolColor() : borderColor_;
  // sbtAll draws a rounded border round the field; any other type draws only a bottom line.
  if (borderType_ == sbtAll) {
    sctrl::SRoundBorder b;
    b.Left = borderRect_.Left;
    b.Top = borderRect_.Top;
    b.Right = borderRect_.Right;
    b.Bottom = borderRect_.Bottom;
    b.Color = couleur;
    b.Draw(c);
  } else {
    c->Pen()->SetColor(couleur);
    c->MoveTo(0, Height() - 1);
    c->LineTo(Width(), Height() - 1);
  }
}

void SCustomEdit::PaintText() {
  TCanvas* c = Canvas();
  appliquePolice();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? FontColor() : clGray);
  // A masked field paints one mask character per visible character.
  const std::wstring run = passwordChar_ != 0 ? std::wstring(static_cast<std::size_t>(std::max(visibleCount_, 0)), passwordChar_)
                                              : Run(firstVisible_, visibleCount_);
  // Drawn from the scroll offset and clipped to the text area, so a negative offset hides the
  // clipped left part.
  if (!text_.empty()) c->TextRect(textRect_, textRect_.Left + textOffset_, textRect_.Top, run);
}

void SCustomEdit::PaintSelText() {
  // The selection shows only while the field has the focus.
  if (selCount_ <= 0 || !Focused()) return;
  const int finVue = firstVisible_ + visibleCount_;
  const int start = std::max(selStart_, firstVisible_);
  // The selection is cut to the visible run; nothing is drawn if none of it is visible.
  const int end = std::min(selStart_ + selCount_, finVue);
  if (start >= end) return;
  TCanvas* c = Canvas();
  appliquePolice();
  int gauche = textRect_.Left + textOffset_;
  if (selStart_ > firstVisible_) gauche += TextWidth(Run(firstVisible_, start - firstVisible_));
  int decalage = 0;
  // When the selection starts at a character clipped on the left, the fill starts at the text
  // area's edge. The text is drawn decalage pixels further left so it lines up with the unselected
  // text beneath.
  if (gauche < textRect_.Left) {
    decalage = gauche - textRect_.Left;
    gauche = textRect_.Left;
  }
  const int droite = std::min(gauche + TextWidth(Run(start, end - start)), textRect_.Right);
  const TRect zone(gauche, textRect_.Top, droite, textRect_.Bottom);
  const std::wstring run =
      passwordChar_ != 0 ? std::wstring(static_cast<std::size_t>(end - start), passwordChar_) : Run(start, end - start);
  c->Font()->SetColor(selTextColor_);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(selColor_);
  c->TextRect(zone, gauche + decalage, textRect_.Top, run);
}

void SCustomEdit::Paint() {
  PaintBackground();
  // Drawn in this order so that the selection paints over the plain text and the watermark over
  // the background.
  PaintBorder();
  PaintText();
  if (Enabled()) PaintSelText();
  // The watermark is drawn only over an empty field that has one.
  if (filigrane_.empty() || !text_.empty()) return;
  TCanvas* c = Canvas();
  appliquePolice();
  TFontStyles style = FontStyles();
  style << fsItalic;
  c->Font()->SetStyle(style);
  c->Font()->SetColor(clSilver);
  c->Brush()->SetStyle(bsClear);
  c->TextRect(textRect_, 3, (Height() - c->TextHeight(filigrane_)) / 2, filigrane_);
  c->Font()->SetStyle(FontStyles());
}
