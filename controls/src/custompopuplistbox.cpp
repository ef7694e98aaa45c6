/*
 * Shows a list box as a popup tool window for a combo box owner. It never takes activation or
 * focus, and its height is kept between minHeight_ and maxHeight_. The owning combo box is closed
 * when the mouse capture leaves the list or an item is picked. A picked item's text is first
 * written into the combo box, which then gets the focus back when it can take it.
 */
#include "hurnet/custompopuplistbox.h"

#include <algorithm>

#include "hurnet/customcombobox.h"
#include "vcl/system/Strings.h"
#include "vcl/wingui/user.h"

using namespace vcl;

namespace {

// The list asks itself to close its combo box's drop-down.
constexpr UINT kFermeture = zylwin::WM_USER + 1;

}  // namespace

SCustomPopupListBox::SCustomPopupListBox(TComponent* owner) : SCustomListBox(owner) {
  SetVisible(false);
  SetTabStop(false);
  SetControlStyle(ControlStyle() << csCaptureMouse << csNoDesignVisible);
}

SCustomPopupListBox::~SCustomPopupListBox() = default;

void SCustomPopupListBox::CreateParams(TCreateParams& params) {
  SCustomListBox::CreateParams(params);
  // The window becomes a popup instead of a child, shown as a tool window.
  params.Style = (params.Style & ~zylwin::WS_CHILD) | zylwin::WS_POPUP;
  params.ExStyle |= zylwin::WS_EX_TOOLWINDOW;
  params.WindowClass.style |= zylwin::CS_SAVEBITS;
}

void SCustomPopupListBox::SetBounds(int left, int top, int width, int height) {
  // Heights below minHeight_ become minHeight_, and other heights are capped at maxHeight_.
  // Example: with min 20 and max 200, a height of 10 gives 20 and a height of 300 gives 200.
  const int h = height < minHeight_ ? minHeight_ : std::min(height, maxHeight_);
  SCustomListBox::SetBounds(left, top, width, h);
}

void SCustomPopupListBox::SetMaxHeight(int value) {
  // Values under 1 are refused, and a control that is already taller shrinks at once.
  if (value < 1 || value == maxHeight_) return;
  maxHeight_ = value;
  if (Height() > value) SetBounds(Left(), Top(), Width(), value);
}

void SCustomPopupListBox::SetMinHeight(int value) {
  if (value == minHeight_) return;
  minHeight_ = value;
  // A control shorter than the new minimum grows at once.
  if (Height() < value) SetBounds(Left(), Top(), Width(), value);
}

void SCustomPopupListBox::SetParent(TWinControl* parent) {
  SCustomListBox::SetParent(parent);
  FontChanged();
}

void SCustomPopupListBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    // Activation and focus messages are swallowed so that the popup never becomes active or
    // focused.
    case zylwin::WM_MOUSEACTIVATE: message.Result = zylwin::MA_NOACTIVATE; return;
    case zylwin::WM_ACTIVATE:
    case zylwin::WM_SETFOCUS: message.Result = 0; return;
    case zylwin::WM_NCLBUTTONDOWN:
    case zylwin::WM_CAPTURECHANGED:
      // Closed once the press that took the capture away has been handled:
      // a press on the combo box's own arrow then finds the list open and
      // closes it, instead of opening it again.
      if (dynamic_cast<SCustomComboBox*>(Owner()) != nullptr) zylwin::PostMessageW(Handle(), kFermeture, 0, 0);
      SCustomListBox::WndProc(message);
      return;
    // Handled when the posted message arrives, after the capture change: closes the owning combo
    // box's list.
    case kFermeture:
      if (auto* combo = dynamic_cast<SCustomComboBox*>(Owner())) combo->CloseUp();
      return;
    default: SCustomListBox::WndProc(message); return;
  }
}

void SCustomPopupListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  SCustomListBox::MouseDown(button, shift, x, y);
  auto* combo = dynamic_cast<SCustomComboBox*>(Owner());
  // Nothing is copied or closed without a combo box owner and a selected item.
  if (combo == nullptr || ItemIndex() < 0) return;
  combo->SetText(GetItems()->Strings(ItemIndex()));
  combo->CloseUp();
  if (combo->CanFocus()) combo->SetFocus();
}
