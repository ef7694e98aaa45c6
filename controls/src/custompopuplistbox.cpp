#include "hurnet/custompopuplistbox.h"

#include <algorithm>

using namespace vcl;

SCustomPopupListBox::SCustomPopupListBox(TComponent* owner) : SCustomListBox(owner) {
  SetVisible(false);
  SetTabStop(false);
  SetControlStyle(ControlStyle() << csCaptureMouse << csNoDesignVisible);
}

SCustomPopupListBox::~SCustomPopupListBox() = default;

void SCustomPopupListBox::CreateParams(TCreateParams& params) {
  SCustomListBox::CreateParams(params);
  params.Style = (params.Style & ~zylwin::WS_CHILD) | zylwin::WS_POPUP;
  params.ExStyle |= zylwin::WS_EX_TOOLWINDOW;
  params.WindowClass.style |= zylwin::CS_SAVEBITS;
}

void SCustomPopupListBox::SetBounds(int left, int top, int width, int height) {
  const int h = height < minHeight_ ? minHeight_ : std::min(height, maxHeight_);
  SCustomListBox::SetBounds(left, top, width, h);
}

void SCustomPopupListBox::SetMaxHeight(int value) {
  if (value < 1 || value == maxHeight_) return;
  maxHeight_ = value;
  if (Height() > value) SetBounds(Left(), Top(), Width(), value);
}

void SCustomPopupListBox::SetMinHeight(int value) {
  if (value == minHeight_) return;
  minHeight_ = value;
  if (Height() < value) SetBounds(Left(), Top(), Width(), value);
}

void SCustomPopupListBox::SetParent(TWinControl* parent) {
  SCustomListBox::SetParent(parent);
  FontChanged();
}

void SCustomPopupListBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    case zylwin::WM_MOUSEACTIVATE: message.Result = zylwin::MA_NOACTIVATE; return;
    case zylwin::WM_ACTIVATE:
    case zylwin::WM_SETFOCUS: message.Result = 0; return;
    default: SCustomListBox::WndProc(message); return;
  }
}
