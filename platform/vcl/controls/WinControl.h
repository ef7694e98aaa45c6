// TWinControl: a control with a window (a Qt widget that exists from
// construction): it can hold children, take the keyboard focus and receive
// keys, and paints into a back buffer of its own.
//
// The window "handle" is allocated at the first show or at HandleNeeded();
// CreateWnd runs then, after CreateParams, whose WS_POPUP style makes the
// control a popup tool window that never takes the activation nor the
// focus (its Left and Top are then screen coordinates).
//
// Painting: Invalidate asks for a repaint, which erases the buffer with
// Color (unless csOpaque), runs the control's own painting (Paint of a
// custom control or form), then paints the graphic children in z-order,
// each clipped to itself; the caret is drawn over it. Drawing on the
// canvas outside painting shows at once.
//
// Keys: a key first gives the form its chance to use it as a dialog key
// (Tab moves the focus in tab order, depth first, through controls with
// TabStop; arrows move it among the siblings of the focused control;
// Enter and Escape go to the default and cancel buttons) unless the
// control asks for it in WM_GETDLGCODE (DLGC_WANTTAB, DLGC_WANTARROWS,
// DLGC_WANTALLKEYS). Then KeyDown (after the form's with KeyPreview), and
// KeyPress when the key types a character (Ctrl+C gives 3); a handler that
// sets the key to 0 drops it. KeyUp likewise.
//
// Children: a windowed control frees its remaining children, last first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/controls/Control.h"

class QImage;
class QRegion;
class QWidget;

namespace zylwin {

// Window styles (CreateParams, GetWindowLongW).
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_SAVEBITS = 0x0800;

}  // namespace zylwin

namespace vcl {

// Window borders (forms; scroll boxes use bsNone and bsSingle).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

struct TCreateParams {
  std::wstring Caption;
  zylwin::DWORD Style = 0;
  zylwin::DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
  struct {
    UINT style = 0;
  } WindowClass;
  std::wstring WinClassName;
};

namespace detail {
class QtBridge;
}  // namespace detail

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // --------------------------------------------------------- children
  // Children in index order: the graphic controls (in z-order), then the
  // windowed ones (in z-order).
  int ControlCount() const;
  TControl* Controls(int index) const;
  // Called by SetParent; code uses SetParent.
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // Whether the control is this one or one of its descendants.
  bool ContainsControl(const TControl* control) const;
  // The topmost visible child whose bounds contain pos (client
  // coordinates): graphic children, and windowed ones when asked; disabled
  // ones only when asked.
  TControl* ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls = false) const;

  // ----------------------------------------------------------- handle
  HWND Handle();
  bool HandleAllocated() const { return handleAlloue_; }
  void HandleNeeded();

  // ------------------------------------------------------------ focus
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v) { tabStop_ = v; }
  // Position among the windowed siblings (-1 without parent); setting it
  // moves the control in its parent's tab order.
  int TabOrder() const;
  void SetTabOrder(int order);
  // Showing, enabled along the parent chain, and not a popup window.
  virtual bool CanFocus() const;
  bool Focused() const;
  // Throws EInvalidOperation when the control cannot take the focus.
  virtual void SetFocus();
  // The next control after `current` in tab order (depth first, wrapping
  // around); with checkParent only among this control's direct children.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  // Every windowed descendant, depth first, in tab order.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;

  // -------------------------------------------------------- alignment
  void DisableAlign();
  // Lays the children out when the last DisableAlign is undone.
  void EnableAlign();
  void Realign();
  // Pixels kept free inside the client area's edges.
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);

  void SetEnabled(bool v) override;
  void Invalidate() override;
  void WndProc(TMessage& message) override;

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  // Lays out the children inside rect (the client area less BorderWidth).
  virtual void AlignControls(TControl* control, TRect& rect);
  virtual void AdjustClientRect(TRect& rect);
  // Lays the children out (after a change of `control`, which may be null).
  void AlignControl(TControl* control);

  virtual void DoEnter();
  virtual void DoExit();
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(wchar_t& key);

  // The control's own painting, between the erase and the graphic
  // children; nothing here.
  virtual void PaintWindow();
  // The canvas on the back buffer (created on first use).
  TCanvas* ControlCanvas();
  TCanvas* PaintCanvas() override { return ControlCanvas(); }

  bool CanAutoSize(int& newWidth, int& newHeight) override;
  void Loaded() override;

  // Whether every move, resize, showing or hiding of a child lays the
  // children out again, whatever their alignment (scroll boxes, boxes that
  // line their children up); otherwise only aligned children do.
  virtual bool suitLesEnfants() const { return false; }

 private:
  friend class TControl;
  friend struct detail::ControleInterne;
  friend class detail::QtBridge;

  void appliqueBornes(bool deplace, bool redimensionne) override;
  // What a form adds (TCustomForm overrides them).
  virtual bool estFiche() const { return false; }
  virtual bool apercuClavier() const { return false; }
  // The form's focused control changed (WM_SETFOCUS of a control in it).
  virtual void changeFocus(TWinControl* controle);
  // SetFocus on a control of this form while it is not shown.
  virtual void focusDiffere(TWinControl* controle);
  // The last running call into one of the form's controls returned.
  virtual void finDispatch();
  void alloueHandle();
  void repeint();
  void majAffichage();
  void ajusteTampon();
  bool estPopup() const { return popup_; }

  std::vector<TControl*> graphiques_;
  std::vector<TWinControl*> fenetres_;
  std::vector<TWinControl*> ordreTab_;
  bool tabStop_ = false;
  int borderWidth_ = 0;

  detail::QtBridge* pont_ = nullptr;
  std::unique_ptr<QImage> tampon_;
  std::unique_ptr<TCanvas> canevas_;
  std::unique_ptr<QRegion> region_;
  bool handleAlloue_ = false;
  bool popup_ = false;
  bool invalide_ = true;
  bool enPeinture_ = false;
  int alignementBloque_ = 0;
  bool alignementEnAttente_ = false;
  int enAlignement_ = 0;
  // Values kept for GetWindowLongW / SetWindowLongW.
  long styleFenetre_ = 0;
  long styleEtendu_ = 0;
  int dispatch_ = 0;
};

}  // namespace vcl

namespace Vcl {
namespace Controls {
using TWinControl = vcl::TWinControl;
using TCreateParams = vcl::TCreateParams;
}  // namespace Controls
}  // namespace Vcl
