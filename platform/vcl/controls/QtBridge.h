// Internal to the layer: the Qt widget behind every windowed control, which
// turns Qt's events into the control's messages, and the helpers the
// layer's sources share (liveness of controls, the guard around calls into
// the suite's code, access to the controls' private state).
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "vcl/controls/GraphicControl.h"
#include "vcl/controls/WinControl.h"

class QImage;

namespace vcl::detail {

// A reference to a control that turns null when the control is freed.
template <class T = TControl>
class Lien {
 public:
  Lien() = default;
  explicit Lien(TControl* c);
  T* get() const { return jeton_ ? static_cast<T*>(*jeton_) : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  bool operator==(const Lien& o) const { return get() == o.get(); }

 private:
  std::shared_ptr<TControl*> jeton_;
};

// The control behind a liveness cell: null once it is freed, or without a cell.
inline TControl* vivant(const std::shared_ptr<TControl*>& jeton) { return jeton ? *jeton : nullptr; }

// Runs a call from the event loop into the suite's code inside the guard.
void Garde(const std::function<void()>& code);

// The private state of controls, for the layer's own sources.
struct ControleInterne {
  static std::shared_ptr<TControl*> jeton(TControl* c) { return c->jeton_; }
  static QtBridge* pont(const TWinControl* c) { return c->pont_; }
  static QWidget* widget(const TWinControl* c);
  static QImage* tampon(TWinControl* c) { return c->tampon_.get(); }
  static bool estPopup(const TWinControl* c) { return c->popup_; }
  static bool estFiche(const TWinControl* c);
  static void repeint(TWinControl* c) { c->repeint(); }
  static bool enPeinture(const TWinControl* c) { return c->enPeinture_; }
  static void peintGraphique(TGraphicControl* g);
  static void prepareCanevas(TGraphicControl* g) { g->prepareCanevas(); }
  static const std::vector<TControl*>& graphiques(const TWinControl* c) { return c->graphiques_; }
  static const std::vector<TWinControl*>& fenetres(const TWinControl* c) { return c->fenetres_; }
  static TControl::Ancrage& ancrage(TControl* c) { return c->ancrage_; }
  static unsigned long ordreAlignement(const TControl* c) { return c->ordreAlignement_; }
  static bool nouvelAlignement(const TControl* c) { return c->nouvelAlignement_; }
  static void finNouvelAlignement(TControl* c) { c->nouvelAlignement_ = false; }
  static void placePourParent(TControl* c, const TRect& r);
  static const QRegion* region(const TWinControl* c) { return c->region_.get(); }
  static void fixeRegion(TWinControl* c, const QRegion* r);
  static long& styleFenetre(TWinControl* c) { return c->styleFenetre_; }
  static long& styleEtendu(TWinControl* c) { return c->styleEtendu_; }
  static void envoieEntreeSortie(TWinControl* ancien, TWinControl* nouveau);
  static int& dispatch(TWinControl* c) { return c->dispatch_; }
  static void finDispatch(TWinControl* c) { c->finDispatch(); }
  static bool apercuClavier(const TWinControl* c) { return c->apercuClavier(); }
  static void changeFocus(TWinControl* fiche, TWinControl* c) { fiche->changeFocus(c); }
  static void alloueHandlesVisibles(TWinControl* c);
  static bool handleAlloue(const TWinControl* c) { return c->handleAlloue_; }
};

template <class T>
Lien<T>::Lien(TControl* c) : jeton_(c != nullptr ? ControleInterne::jeton(c) : nullptr) {}

// The windowed control behind a handle of this process, or null.
TWinControl* ControleDeHandle(HWND h);
HWND HandleDe(const TWinControl* c);

// Numbers the arrivals of aligned controls.
unsigned long ProchainOrdreAlignement();

// Whether the control and all its parents are enabled.
bool ActifEnChaine(const TControl* c);
// The topmost form holding the control (the window it lies in), or null.
TWinControl* FicheDe(const TControl* c);
// The top-level window holding the control (a form or a popup).
TWinControl* FenetreDe(const TControl* c);

// The control under the mouse (CM_MOUSEENTER / CM_MOUSELEAVE), and the one
// holding the mouse capture.
TControl* ControleSouris();
void ChangeControleSouris(TControl* c);
TControl* ControleCapture();
void ChangeCapture(TControl* c);
// Forgets a control that is being freed (mouse, capture, caret).
void OublieControle(TControl* c);

// Counts the calls running for a control and its parents, so that a form
// released inside one of its own handlers is freed only once they all
// returned.
class Dispatch {
 public:
  explicit Dispatch(TWinControl* c);
  ~Dispatch();
  Dispatch(const Dispatch&) = delete;
  Dispatch& operator=(const Dispatch&) = delete;

 private:
  std::vector<Lien<TWinControl>> chaine_;
};
// How many calls are running for the control.
int DispatchEnCours(const TWinControl* c);

// The widget of a windowed control.
class QtBridge : public QWidget {
 public:
  explicit QtBridge(TWinControl* controle);
  ~QtBridge() override;

  TWinControl* controle() const { return controle_; }
  // The control is being freed: the widget forgets it and goes (later when
  // one of its events is running).
  void detache();
  int enCours = 0;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void souris(QEvent* e);
  void molette(QEvent* e);
  void clavier(QEvent* e);
  void survol(const QPoint& pos, bool dedans);
  TControl* controleEn(const QPoint& pos, bool inactifsAussi) const;

  TWinControl* controle_;
};

// Reads the mouse buttons and keyboard modifiers of a Qt event.
TShiftState EtatTouches(Qt::KeyboardModifiers modificateurs, Qt::MouseButtons boutons);

// Popups shown: a click outside all of them sends each WM_CAPTURECHANGED.
void PopupAffiche(TWinControl* popup, bool affiche);

// Raises a widget; top-level windows only where a window system stacks
// them (not on the offscreen platform).
void Eleve(QWidget* w);

// Qt's cursor for a layer cursor.
Qt::CursorShape FormeCurseur(TCursor c);

}  // namespace vcl::detail
