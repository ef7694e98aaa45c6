// Forms: top-level windows (or child controls once they have a parent) with
// the show, modal and close protocol of the VCL.
//
// Display: bsNone gives a frameless window; poScreenCenter centres it on
// the screen at its first show; wsMaximized fills the screen's work area;
// fsStayOnTop keeps it above the others (top level only). A shown form is
// activated and its focus goes to ActiveControl, else to the first control
// in tab order with TabStop.
//
// Closing: Close calls CloseQuery (OnCloseQuery), then DoClose (OnClose)
// with caHide; caHide hides, caFree releases, caMinimize minimises, caNone
// keeps the form. Closing the main form ends the application. Release
// frees the form once every handler running for it has returned. A modal
// form's Close only sets ModalResult to mrCancel.
//
// ShowModal runs a nested loop while the other windows take no input and
// returns once ModalResult is not 0 (after CloseQuery and DoClose, as a
// close); fsModal is set meanwhile.
//
// OnDestroy runs in BeforeDestruction, while the whole form still exists:
// Free, Release, caFree and the freeing by an owner, a parent or the
// application call it; a plain `delete` does not.
//
// Tests: every show (ShowModal included) queues a call of the form hook,
// through which a test answers the form.
#pragma once

#include <functional>
#include <memory>

#include "vcl/controls/WinControl.h"

namespace vcl {

class TIcon;

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = Set<TBorderIcon>;
enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = Set<TFormStateFlag>;
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

using TCloseEvent = Event<TObject*, TCloseAction&>;
using TCloseQueryEvent = Event<TObject*, bool&>;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  TCanvas* Canvas() { return ControlCanvas(); }

  // ---------------------------------------------------------- display
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons icons) { borderIcons_ = icons; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState state);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style);
  TIcon* Icon() const { return icon_.get(); }
  void SetIcon(TIcon* icon);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  TFormState FormState() const { return formState_; }

  // ------------------------------------------------------------ focus
  // The control that has (or gets at the next show) the form's focus.
  TWinControl* ActiveControl() const;
  void SetActiveControl(TWinControl* control);
  void FocusControl(TWinControl* control) { SetActiveControl(control); }
  // Whether the form is the active window.
  bool Active() const;

  // ----------------------------------------------------- show, close
  void Show();
  void Hide() { SetVisible(false); }
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the handlers running for it have returned.
  void Release();
  // Throws EInvalidOperation for a form that is already shown or modal.
  virtual int ShowModal();
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result);

  void WndProc(TMessage& message) override;
  void BeforeDestruction() override;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

 protected:
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void Activate();
  virtual void Deactivate();
  // Raises OnPaint.
  virtual void Paint();
  void PaintWindow() override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

 private:
  friend class TApplication;
  struct Modal;

  bool estFiche() const override { return true; }
  bool apercuClavier() const override { return keyPreview_; }
  void changeFocus(TWinControl* controle) override;
  void focusDiffere(TWinControl* controle) override;
  void finDispatch() override;
  void montre(bool montre);
  void appliqueFenetre();
  void fermeModal();
  void posteLiberation();
  void toucheDialogue(TMessage& message);

  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDefaultPosOnly;
  TWindowState windowState_ = wsNormal;
  TFormStyle formStyle_ = fsNormal;
  std::unique_ptr<TIcon> icon_;
  bool keyPreview_ = false;
  TFormState formState_;
  TModalResult modalResult_ = mrNone;
  std::unique_ptr<Modal> modal_;
  std::shared_ptr<TControl*> focus_;       // the focused control (liveness cell)
  std::shared_ptr<TControl*> aFocaliser_;  // to focus at the next show
  TRect bornesNormales_;
  bool dejaMontree_ = false;
  bool libere_ = false;
  bool detruite_ = false;
};

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;
};

// The form holding a control: the topmost one, or the nearest with
// topForm false; null when there is none.
TCustomForm* GetParentForm(const TControl* control, bool topForm = true);

// Installs the test hook called (from the event loop) after each show of a
// form; an empty function removes it.
void SetFormHook(std::function<void(TCustomForm*)> hook);
bool HasFormHook();

}  // namespace vcl

namespace Vcl {
namespace Forms {
using TCustomForm = vcl::TCustomForm;
using TForm = vcl::TForm;
using TCloseAction = vcl::TCloseAction;
}  // namespace Forms
}  // namespace Vcl
