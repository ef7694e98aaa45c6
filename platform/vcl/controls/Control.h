// TControl: what every control has, windowed or not: a parent, bounds in
// the parent's client coordinates, visibility and enabling, alignment and
// anchors, text, colour and font, cursor and hint, the mouse handlers and
// the message procedure.
//
// Every message reaches a control through the virtual WndProc, which a
// control may override to swallow or answer messages; the base WndProc
// dispatches them to the handlers below, which raise the On... events.
// The mouse arrives as WM_*BUTTON*, WM_MOUSEMOVE, WM_MOUSEWHEEL,
// CM_MOUSEENTER / CM_MOUSELEAVE (also on a disabled control) and
// WM_CAPTURECHANGED; a text change as CM_TEXTCHANGED.
//
// Mouse rules: buttons reach enabled controls only (inside an enabled
// parent chain); Click follows a left release over the control that got the
// press (before MouseUp, after the capture ends); with csDoubleClicks the
// second press of a double click gives MouseDown with ssDouble, then
// DblClick, and its release no Click; without it the second press is a
// plain one.
//
// SetBounds is the single path of every move and resize (alignment and
// anchors included). A control may free itself (or its parent) in its own
// handler: the dispatch stops there.
#pragma once

#include <memory>
#include <string>

#include "vcl/controls/AlignLayout.h"
#include "vcl/controls/Keys.h"
#include "vcl/controls/Messages.h"
#include "vcl/graphics/Color.h"
#include "vcl/system/Classes.h"

namespace vcl {

class TCanvas;
class TCustomForm;
class TFont;
class TPopupMenu;
class TWinControl;

namespace detail {
struct ControleInterne;
}  // namespace detail

enum TControlStyleFlag {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
  csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
  csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground,
  csPannable, csAlignWithMargins, csGestures
};
using TControlStyle = Set<TControlStyleFlag>;

enum TControlStateFlag {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating, csPaintCopy,
  csCustomPaint, csDestroyingHandle, csDocking, csAligning
};
using TControlState = Set<TControlStateFlag>;

// Mouse cursors (the VCL's numbers).
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

using TMouseEvent = Event<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = Event<TObject*, TShiftState, int, int>;
using TKeyEvent = Event<TObject*, WORD&, TShiftState>;
using TKeyPressEvent = Event<TObject*, wchar_t&>;
using TMouseWheelEvent = Event<TObject*, TShiftState, int, TPoint, bool&>;
using TMouseWheelUpDownEvent = Event<TObject*, TShiftState, TPoint, bool&>;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // ----------------------------------------------------------- parent
  TWinControl* Parent() const { return parent_; }
  // Throws EInvalidOperation when the new parent is the control itself or
  // one of its children.
  virtual void SetParent(TWinControl* parent);

  // --------------------------------------------------------- geometry
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // Negative sizes count as 0. With AutoSize the size becomes the one that
  // fits the content. After a change: WM_MOVE / WM_SIZE (windowed
  // controls), the parent's alignment, then Resize (OnResize).
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  // The area children and painting use, in the control's coordinates.
  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  // Screen position of the client area's (0, 0).
  TPoint ClientOrigin() const;
  TPoint ClientToScreen(const TPoint& p) const;
  TPoint ScreenToClient(const TPoint& p) const;

  // -------------------------------------------------------- placement
  TAlign Align() const { return align_; }
  virtual void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);
  bool AlignWithMargins() const { return alignWithMargins_; }
  void SetAlignWithMargins(bool v);
  TMargins* Margins() const { return margins_.get(); }
  void SetMargins(TMargins* margins);
  bool AutoSize() const { return autoSize_; }
  virtual void SetAutoSize(bool v);

  // ---------------------------------------------- visibility, enabling
  bool Visible() const { return visible_; }
  // VisibleChanging() runs before the change, CM_VISIBLECHANGED after.
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so are all its parents up to a shown top-level window.
  bool Showing() const;
  // The control's own flag (painting reads it). A control inside a
  // disabled parent gets no input either.
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);

  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle style) { controlStyle_ = style; }
  TControlState ControlState() const { return controlState_; }
  void SetControlState(TControlState state) { controlState_ = state; }

  // -------------------------------------------------------------- text
  // Caption and Text are the same text; CM_TEXTCHANGED is sent when it
  // actually changes.
  std::wstring Caption() const { return GetText(); }
  void SetCaption(const std::wstring& text) { SetText(text); }
  std::wstring Text() const { return GetText(); }
  void SetText(const std::wstring& text);

  // -------------------------------------------------------- appearance
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* font);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  const std::wstring& Hint() const { return hint_; }
  void SetHint(const std::wstring& hint);
  // Whether the hint shows as a tooltip: ShowHint, or with ParentShowHint
  // the parent's (true at the top).
  bool ShowHint() const;
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool v);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);

  // ----------------------------------------------------------- density
  // The pixels per inch the control is shown at, which controls scale
  // their fonts by. Every window of the layer is on the one screen, so
  // this is the screen's density: 96, unless a test sets another
  // (SetScreenPixelsPerInch, or vcl::test::Densite for one scope).
  int CurrentPPI() const;

  // ---------------------------------------------------------- painting
  // Asks for a repaint at the next paint cycle.
  virtual void Invalidate();
  // Carries out a pending repaint now.
  void Update();
  void Repaint();
  void Refresh() { Repaint(); }

  void BringToFront();
  void SendToBack();

  // ---------------------------------------------------------- messages
  // Sends a message through WndProc and returns its Result.
  LRESULT Perform(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);
  virtual void WndProc(TMessage& message);

  bool MouseCapture() const;
  void SetMouseCapture(bool v);

  // Raise OnClick / OnDblClick.
  virtual void Click();
  virtual void DblClick();

  // Runs BeforeDestruction, then deletes the control. Deleting a form
  // through Free (or Release, or its owner) lets its OnDestroy run while
  // the whole object still exists.
  void Free();
  virtual void BeforeDestruction();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;

 protected:
  virtual std::wstring GetText() const { return text_; }

  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  // True when the wheel was handled; otherwise the parent gets it.
  virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
  virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
  virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
  virtual void MouseWheelHandler(TMessage& message);

  // Called just before Visible changes.
  virtual void VisibleChanging();
  // Raises OnResize; called after a size change.
  virtual void Resize();
  // Asks the parent to lay its children out again.
  virtual void RequestAlign();
  // Applies AutoSize now.
  virtual void AdjustSize();
  // With AutoSize: the size the control wants (the default keeps it).
  virtual bool CanAutoSize(int& newWidth, int& newHeight);

  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

  // The surface and canvas of this control (the back buffer of a windowed
  // control, the parent's for a graphic one); null when there is none.
  virtual TCanvas* PaintCanvas() { return nullptr; }

 private:
  friend class TWinControl;
  friend class TGraphicControl;
  friend struct detail::ControleInterne;

  // Applies new bounds to the window or the parent's surface.
  virtual void appliqueBornes(bool deplace, bool redimensionne);
  void gereMessage(TMessage& m);
  void boutonEnfonce(TMessage& m, TMouseButton button, bool double_);
  void boutonRelache(TMessage& m, TMouseButton button);
  void policeDuParent(TObject*);
  void changementPolice(TObject*);
  void noteAncrage();

  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  bool alignWithMargins_ = false;
  std::unique_ptr<TMargins> margins_;
  bool autoSize_ = false;
  TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState controlState_;
  std::wstring text_;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
  std::unique_ptr<TFont> font_;
  bool parentFont_ = true;
  TCursor cursor_ = crDefault;
  std::wstring hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TPopupMenu* popupMenu_ = nullptr;

  // Liveness: shared with the dispatch code, nulled by the destructor.
  std::shared_ptr<TControl*> jeton_;
  // Anchors: the bounds and the parent's client size when they were last
  // set other than by the parent's layout.
  struct Ancrage {
    TRect bornes;
    int largeurParent = 0;
    int hauteurParent = 0;
    bool valide = false;
  } ancrage_;
  // Order of arrival among aligned controls of the same side: a control
  // that newly becomes aligned goes after the others.
  unsigned long ordreAlignement_ = 0;
  bool nouvelAlignement_ = false;
  bool dimensionneAuto_ = false;
  // Set while the parent's layout moves the control.
  bool placeParParent_ = false;
  bool policeParParent_ = false;
};

// A short hint: the text before '|' (all of it without '|').
std::wstring GetShortHint(const std::wstring& hint);

}  // namespace vcl

namespace Vcl {
namespace Controls {
using TControl = vcl::TControl;
using TCursor = vcl::TCursor;
using TMouseButton = vcl::TMouseButton;
using TMouseEvent = vcl::TMouseEvent;
using TMouseMoveEvent = vcl::TMouseMoveEvent;
using TKeyEvent = vcl::TKeyEvent;
using TKeyPressEvent = vcl::TKeyPressEvent;
}  // namespace Controls
}  // namespace Vcl
