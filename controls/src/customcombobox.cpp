/*
 * Builds an editable combo box from an edit field, an arrow button and a popup list that holds the
 * items and the current index. Typing triggers prefix completion, which fills in the first
 * matching item and selects the added tail so Escape can take it back. Arrow keys walk the list,
 * and the text saved before the walk is what Escape restores. parcours_ marks text changes the
 * control makes itself, so Changed keeps both saved states during them. The popup opens below the
 * field, or above it near the screen bottom, and a request to open an empty list waits for items.
 */
#include "hurnet/customcombobox.h"

#include <algorithm>
#include <cwctype>

#include "hurnet/arrowspeedbutton.h"
#include "hurnet/popuplistbox.h"
#include "hurnet/utils.h"
#include "vcl/forms/Application.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"
#include "vcl/wingui/user.h"

using namespace vcl;

namespace {

// Height requested for the popup on each drop-down.
constexpr int kHauteurListe = 150;

// Lower case as the locale maps it for French texts: ASCII by the C
// runtime, the accented capitals of Latin-1 and Œ, Ÿ by hand.
wchar_t enMinuscule(wchar_t c) {
  if (c < 0x80) return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  // 0xD7 is excluded because it is the multiplication sign, not a letter.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 0x20);
  if (c == 0x152) return 0x153;
  if (c == 0x178) return 0xFF;
  return c;
}

std::wstring minuscules(std::wstring s) {
  for (wchar_t& c : s) c = enMinuscule(c);
  return s;
}

// True when s starts with debut; an empty prefix matches any string.
bool commencePar(const std::wstring& s, const std::wstring& debut) { return s.compare(0, debut.size(), debut) == 0; }

}  // namespace

SCustomComboBox::SCustomComboBox(TComponent* owner) : SCustomEdit(owner) {
  // Owned by the combo box, and freed by it before its own parts go.
  bouton_ = new SArrowSpeedButton(this);
  bouton_->SetName(L"button_of_" + Name());
  bouton_->SetWay(wBottom);
  bouton_->SetAlign(alRight);
  bouton_->SetParent(this);
  bouton_->OnLeftButtonDown = TNotifyEvent(this, &SCustomComboBox::LeftButtonDown);
  // The popup is created hidden and is only parented when dropped down.
  popup_ = new SPopupListBox(this);
  popup_->SetName(L"popup_list_of_" + Name());
  popup_->SetVisible(false);
  popup_->OnSelChange = TNotifyEvent(this, &SCustomComboBox::SelChanged);
  popup_->OnItemsChanged = TNotifyEvent(this, &SCustomComboBox::ItemsChanged);
}

SCustomComboBox::~SCustomComboBox() {
  // Handlers are cleared so that deleting the popup does not call back into SelChanged or
  // ItemsChanged.
  popup_->OnSelChange = nullptr;
  popup_->OnItemsChanged = nullptr;
  delete popup_;
  delete bouton_;
}

void SCustomComboBox::CreateParams(TCreateParams& params) {
  SCustomEdit::CreateParams(params);
  params.Style |= zylwin::WS_CLIPCHILDREN;
}

int SCustomComboBox::largeurBouton() const { return bouton_ != nullptr ? bouton_->Width() : 0; }

bool SCustomComboBox::DroppedDown() const { return popup_->Visible(); }

// ------------------------------------------------------------------ items

TStringList* SCustomComboBox::GetItems() const { return popup_->GetItems(); }

void SCustomComboBox::SetItems(TStrings* strings) { popup_->SetItems(strings); }

int SCustomComboBox::GetItemIndex() const { return popup_->ItemIndex(); }

void SCustomComboBox::SetItemIndex(int index) {
  if (index == popup_->ItemIndex()) return;
  popup_->SetItemIndex(index);
  // An index outside the items is ignored by the list.
  if (index == -1 || popup_->ItemIndex() != index) return;
  // The text follows the index only when changeTextWithArrowKeys_ is set. Either way, the list is
  // scrolled to show the item.
  if (changeTextWithArrowKeys_) SetText(GetItems()->Strings(index));
  popup_->ScrollToItemIndex();
}

void SCustomComboBox::Reset() { SetItemIndex(-1); }

void SCustomComboBox::Sort() { popup_->Sort(); }

void SCustomComboBox::Unique() { popup_->Unique(); }

int SCustomComboBox::Cherche(const std::wstring& text) const {
  const TStringList* items = GetItems();
  for (int i = 0; i < items->Count(); ++i) {
    // Exact-case prefix matches are tried first, and a case-insensitive pass only after. With
    // items pays and Paris, typing Pa picks Paris even though pays comes first.
    if (commencePar(items->Strings(i), text)) return i;
  }
  const std::wstring cherche = minuscules(text);
  for (int i = 0; i < items->Count(); ++i) {
    if (commencePar(minuscules(items->Strings(i)), cherche)) return i;
  }
  // -1 when nothing matches.
  return -1;
}

void SCustomComboBox::SelChanged(TObject*) {
  // A line clicked, or the list emptied: the walk, if any, is over.
  if (!parcours_) avantParcours_.reset();
  const int i = popup_->ItemIndex();
  if (i >= 0 && GetItems()->Strings(i) != text_ && changeTextWithArrowKeys_) SetText(GetItems()->Strings(i));
  // The stored handler is called even when the index became -1.
  onSelChange_(this);
}

void SCustomComboBox::SetOnSelChange(const TNotifyEvent& handler) {
  onSelChange_ = handler;
  // The same handler replaces SelChanged on the popup, so the popup's own selection changes go
  // straight to it from then on.
  popup_->OnSelChange = handler;
}

// ------------------------------------------------------------- completion

void SCustomComboBox::Changed() {
  // Typed or set otherwise than by the walk: the text is the clerk's now.
  if (!parcours_) {
    avantParcours_.reset();
    completion_.reset();
  }
  const int i = GetItemIndex();
  // A text that no longer equals the current item's string drops the index.
  if (i >= 0 && GetItems()->Strings(i) != text_) SetItemIndex(-1);
  // KeyDown sets deleting_ before the edit handles Backspace or Delete. A deletion therefore does
  // not complete the text again straight away.
  if (autoComplete_ && !deleting_ && !parcours_) Complete();
  SCustomEdit::Changed();
}

void SCustomComboBox::Complete() {
  const int courant = GetItemIndex();
  // Nothing to do when the text already equals the current item.
  if (courant >= 0 && GetItems()->Strings(courant) == text_) return;
  if (text_.empty() || GetItems()->Count() == 0) {
    SetItemIndex(-1);
    return;
  }
  // With length() 3 for Mar, k is 4. For item Marron, the caret moves to 4 and the selection
  // covers 6 - 4 + 1 = 3 characters, the tail ron.
  const int k = length() + 1;
  SetItemIndex(Cherche(text_));
  const int i = GetItemIndex();
  if (i < 0) return;
  const std::wstring item = GetItems()->Strings(i);
  SetText(item);
  MoveCaret(k, false);
  SetSelStart(k);
  SetSelCount(static_cast<int>(item.size()) - k + 1);
  // Remembered only when a tail is actually selected, so retireCompletion can later check that it
  // is untouched.
  if (SelCount() > 0) completion_ = Completion{text_, i, SelStart(), SelCount()};
  OnComplete(this);
}

// ------------------------------------------------------------- drop-down

void SCustomComboBox::DropDown() {
  // An empty list would only hide what lies under it: it opens when its
  // items come, the field still having the keyboard.
  if (GetItems()->Count() == 0) {
    popup_->Hide();
    ouvertureAttendue_ = true;
    return;
  }
  ouvertureAttendue_ = false;
  // Screen point one pixel below the field's left edge.
  const TPoint p = ClientToScreen(TPoint(0, Height() + 1));
  const int largeur = std::max(Width(), minPopupWidth_);
  popup_->SetBounds(popup_->Left(), popup_->Top(), largeur, kHauteurListe);
  const int hauteur = popup_->Height();
  // If the list would pass the screen bottom, it goes above the field instead. On a 768-pixel
  // screen with a 20-pixel field at y 700, p.Y is 721, and 721 + 150 overflows. The list is then
  // placed at 721 - 2 - 20 - 150 = 549.
  const int y = p.Y + hauteur > Screen->Height() ? p.Y - 2 - Height() - hauteur : p.Y;
  popup_->SetParent(this);
  // SWP_NOACTIVATE leaves the field's window active while the list shows.
  zylwin::SetWindowPos(popup_->Handle(), zylwin::HWND_TOP, p.X, y, largeur, hauteur, zylwin::SWP_NOACTIVATE);
  popup_->Show();
}

void SCustomComboBox::CloseUp() {
  ouvertureAttendue_ = false;
  popup_->Hide();
}

void SCustomComboBox::ItemsChanged(TObject*) {
  // Any change to the items makes the saved pre-walk state meaningless.
  avantParcours_.reset();
  if (GetItems()->Count() == 0) {
    // Emptied while open, as when its proposals are replaced: it opens
    // again with the new ones.
    if (popup_->Visible()) DropDown();
  } else if (ouvertureAttendue_ && !popup_->Visible()) {
    // A pending open is honoured only if the field has focus; otherwise the request is dropped.
    if (Focused()) {
      DropDown();
    } else {
      ouvertureAttendue_ = false;
    }
  }
}

void SCustomComboBox::LeftButtonDown(TObject*) {
  // The field takes focus before the list opens or closes.
  if (CanFocus()) SetFocus();
  if (popup_->Visible()) {
    CloseUp();
  } else {
    DropDown();
  }
}

void SCustomComboBox::SetMinPopupWidth(int width) {
  if (width == minPopupWidth_) return;
  minPopupWidth_ = width;
  // At design time only the value is stored.
  if (ComponentState().Contains(csDesigning)) return;
  popup_->SetWidth(width);
  popup_->Hide();
}

// ------------------------------------------------------- keys and mouse

void SCustomComboBox::KeyDown(WORD& key, TShiftState shift) {
  // Recorded before the edit processes the key, so Changed sees it.
  deleting_ = key == zylwin::VK_BACK || key == zylwin::VK_DELETE;
  SCustomEdit::KeyDown(key, shift);
  const int n = GetItems()->Count();
  switch (key) {
    case zylwin::VK_RETURN: {
      avantParcours_.reset();
      const int i = GetItemIndex();
      // When the text does not follow the arrows, Enter is what copies the current item's string
      // into the field.
      if (!changeTextWithArrowKeys_ && i >= 0) SetText(GetItems()->Strings(i));
      // Enter closes the list only when an item is current.
      if (popup_->Visible() && GetItemIndex() >= 0) CloseUp();
      return;
    }
    case zylwin::VK_ESCAPE:
      // Escape first restores the text from before an arrow walk, then removes a completion tail
      // that is still untouched, then closes the list.
      annuleParcours();
      retireCompletion();
      CloseUp();
      return;
    case zylwin::VK_UP:
      // When the list is closed, an arrow press only opens it; later presses move the index.
      if (!popup_->Visible()) {
        DropDown();
      } else if (GetItemIndex() >= 1) {
        parcourt(GetItemIndex() - 1);
      }
      popup_->ScrollToItemIndex();
      return;
    case zylwin::VK_DOWN:
      if (!popup_->Visible()) {
        DropDown();
      } else if (GetItemIndex() < n - 1) {
        parcourt(GetItemIndex() + 1);
      }
      popup_->ScrollToItemIndex();
      return;
    default: return;
  }
}

void SCustomComboBox::parcourt(int index) {
  // Only the first step of a walk saves the state, so Escape returns to the text before the whole
  // walk. parcours_ keeps Changed and SelChanged from discarding that state meanwhile.
  if (!avantParcours_) avantParcours_ = AvantParcours{text_, GetItemIndex(), CaretPos(), SelStart(), SelCount()};
  parcours_ = true;
  SetItemIndex(index);
  parcours_ = false;
}

void SCustomComboBox::annuleParcours() {
  if (!avantParcours_) return;
  const AvantParcours avant = *avantParcours_;
  avantParcours_.reset();
  parcours_ = true;
  // The index is set on the popup directly, skipping SetItemIndex's text update.
  popup_->SetItemIndex(avant.index);
  if (text_ != avant.texte) SetText(avant.texte);
  MoveCaret(avant.caret, false);
  SetSelStart(avant.selStart);
  SetSelCount(avant.selCount);
  parcours_ = false;
}

void SCustomComboBox::retireCompletion() {
  if (!completion_) return;
  const Completion c = *completion_;
  completion_.reset();
  // The tail must still be the one selected: a caret moved or a selection
  // made since keeps the text.
  if (text_ != c.texte || GetItemIndex() != c.index || SelStart() != c.selStart || SelCount() != c.selCount) return;
  parcours_ = true;
  // Keeps the text before the selected tail. selStart is 1-based, so a selStart of 4 keeps 3
  // characters.
  SetText(text_.substr(0, static_cast<std::size_t>(c.selStart - 1)));
  SetItemIndex(-1);
  MoveCaret(length() + 1, false);
  parcours_ = false;
}

void SCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A mouse press ends any walk.
  avantParcours_.reset();
  SCustomEdit::MouseDown(button, shift, x, y);
  if (popup_->Visible()) CloseUp();
}

void SCustomComboBox::DoExit() {
  avantParcours_.reset();
  CloseUp();
  SCustomEdit::DoExit();
}

// -------------------------------------------------------------- geometry

void SCustomComboBox::SetBounds(int left, int top, int width, int height) {
  SCustomEdit::SetBounds(left, top, width, height);
  // The text area stops 4 pixels before the button.
  textRect_.Right = Width() - largeurBouton() - 4;
}

void SCustomComboBox::SetEnabled(bool value) {
  SCustomEdit::SetEnabled(value);
  bouton_->SetEnabled(value);
}

// -------------------------------------------------------------- painting

void SCustomComboBox::PaintBackground() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  // Disabled wins over focus, and focus over the list's background colour.
  c->Brush()->SetColor(!Enabled() ? sctrl::clFondInactif : Focused() ? FocusColor() : GetLBBgColor());
  // The fill stops before the button so the button is not painted over.
  c->FillRect(TRect(1, 1, Width() - largeurBouton() - 3, Height() - 1));
}

void SCustomComboBox::PaintBorder() {
  sctrl::SRoundBorder b;
  b.Right = Width() - largeurBouton() - 3;
  b.Bottom = Height() - 1;
  // Hover takes precedence over the disabled gray.
  b.Color = survole_ ? SurvolColor() : Enabled() ? GetLBBorderColor() : clGray;
  b.Draw(Canvas());
}

// ---------------------------------------------------------------- colours

TColor SCustomComboBox::GetSBSurvolColor() const { return popup_->SBSurvolColor(); }
// The scroll bar and list colours are stored in the popup, so these getters read them from there.
TColor SCustomComboBox::GetSBTopColor() const { return popup_->SBTopColor(); }
TColor SCustomComboBox::GetSBBottomColor() const { return popup_->SBBottomColor(); }
TColor SCustomComboBox::GetSBClickColor() const { return popup_->SBClickColor(); }
TColor SCustomComboBox::GetSBArrowColor() const { return popup_->SBArrowColor(); }
TColor SCustomComboBox::GetSBBorderColor() const { return popup_->SBBorderColor(); }
TColor SCustomComboBox::GetSBPathColor() const { return popup_->SBPathColor(); }
int SCustomComboBox::GetSBSpeed() const { return popup_->SBSpeed(); }
TColor SCustomComboBox::GetLBBorderColor() const { return popup_->BorderColor(); }
TColor SCustomComboBox::GetLBTopSelColor() const { return popup_->TopSelColor(); }
TColor SCustomComboBox::GetLBBottomSelColor() const { return popup_->BottomSelColor(); }
TColor SCustomComboBox::GetLBBorderSelColor() const { return popup_->BorderSelColor(); }
TColor SCustomComboBox::GetLBFontSelColor() const { return popup_->FontSelColor(); }
TColor SCustomComboBox::GetLBBgColor() const { return popup_->BgColor(); }

void SCustomComboBox::SetSBSurvolColor(TColor color) {
  popup_->SetSBSurvolColor(color);
  // Scroll bar colours are also copied to the arrow button so both look alike.
  bouton_->SetSurvolColor(color);
}
void SCustomComboBox::SetSBTopColor(TColor color) {
  popup_->SetSBTopColor(color);
  bouton_->SetTopColor(color);
}
void SCustomComboBox::SetSBBottomColor(TColor color) {
  popup_->SetSBBottomColor(color);
  bouton_->SetBottomColor(color);
}
void SCustomComboBox::SetSBClickColor(TColor color) {
  popup_->SetSBClickColor(color);
  bouton_->SetClickColor(color);
}
void SCustomComboBox::SetSBArrowColor(TColor color) {
  popup_->SetSBArrowColor(color);
  bouton_->SetArrowColor(color);
}
void SCustomComboBox::SetSBBorderColor(TColor color) {
  popup_->SetSBBorderColor(color);
  bouton_->SetBorderColor(color);
}
void SCustomComboBox::SetSBPathColor(TColor color) { popup_->SetSBPathColor(color); }
void SCustomComboBox::SetSBSpeed(int speed) { popup_->SetSBSpeed(speed); }

// The edit's own border and background colours follow, so that its
// getters read the same values.
void SCustomComboBox::SetLBBorderColor(TColor color) {
  popup_->SetBorderColor(color);
  SCustomEdit::SetBorderColor(color);
}
void SCustomComboBox::SetLBBgColor(TColor color) {
  popup_->SetBgColor(color);
  SCustomEdit::SetBgColor(color);
}
// The selection colours apply to the popup list only.
void SCustomComboBox::SetLBTopSelColor(TColor color) { popup_->SetTopSelColor(color); }
void SCustomComboBox::SetLBBottomSelColor(TColor color) { popup_->SetBottomSelColor(color); }
void SCustomComboBox::SetLBBorderSelColor(TColor color) { popup_->SetBorderSelColor(color); }
void SCustomComboBox::SetLBFontSelColor(TColor color) { popup_->SetFontSelColor(color); }
