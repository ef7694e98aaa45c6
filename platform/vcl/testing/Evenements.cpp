/*
 * Turns a control and client coordinates into a top-level QWindow and window coordinates, then
 * drives QTest on that window so that mouse events travel Qt's window path. Key helpers target the
 * window that holds the keyboard and process events after each send. Wheel turns skip the window
 * and are sent straight to the deepest widget under the point.
 */
#include "vcl/testing/Evenements.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

#include "vcl/controls/WinControl.h"
#include "vcl/testing/Fixture.h"

namespace vcl::test {

namespace {

// fenetre and pos feed QTest at window level; widget and local serve direct delivery by Molette.
struct Cible {
  QWindow* fenetre;
  QPoint pos;
  QWidget* widget;
  QPoint local;
};

// A windowed control uses its own widget, and a graphic one uses its parent's with its Left/Top
// added: a control at (10, 20) clicked at (3, 4) gives (13, 24). It throws when there is neither
// widget nor parent, or when the top window was never shown and so has no handle.
Cible cible(TControl* c, int x, int y) {
  QWidget* w = nullptr;
  QPoint p(x, y);
  if (auto* wc = dynamic_cast<TWinControl*>(c)) {
    w = Widget(wc);
  } else if (c->Parent() != nullptr) {
    w = Widget(c->Parent());
    p += QPoint(c->Left(), c->Top());
  } else {
    throw std::logic_error("contrôle sans fenêtre ni parent");
  }
  QWidget* haut = w->window();
  if (haut->windowHandle() == nullptr) throw std::logic_error("fenêtre jamais montrée");
  return {haut->windowHandle(), w->mapTo(haut, p), w, p};
}

// The focus widget's window comes first, then the active window, then Qt's focus window; the
// result may be null.
QWindow* fenetreClavier() {
  if (QWidget* f = QApplication::focusWidget()) return f->window()->windowHandle();
  if (QWidget* a = QApplication::activeWindow()) return a->windowHandle();
  return QGuiApplication::focusWindow();
}

}  // namespace

void Clic(TControl* c, int x, int y, Qt::MouseButton bouton, Qt::KeyboardModifiers modificateurs) {
  const Cible k = cible(c, x, y);
  QTest::mouseClick(k.fenetre, bouton, modificateurs, k.pos);
}

void DoubleClic(TControl* c, int x, int y, Qt::MouseButton bouton) {
  const Cible k = cible(c, x, y);
  QTest::mouseDClick(k.fenetre, bouton, Qt::NoModifier, k.pos);
}

void Enfonce(TControl* c, int x, int y, Qt::MouseButton bouton) {
  const Cible k = cible(c, x, y);
  QTest::mousePress(k.fenetre, bouton, Qt::NoModifier, k.pos);
}

void Relache(TControl* c, int x, int y, Qt::MouseButton bouton) {
  const Cible k = cible(c, x, y);
  QTest::mouseRelease(k.fenetre, bouton, Qt::NoModifier, k.pos);
}

void Deplace(TControl* c, int x, int y) {
  const Cible k = cible(c, x, y);
  QTest::mouseMove(k.fenetre, k.pos);
}

void SortDesFenetres() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowHandle() != nullptr) {
      // (-50, -50) lies outside every window, so each one sees the pointer leave.
      QTest::mouseMove(w->windowHandle(), QPoint(-50, -50));
    }
  }
  QCoreApplication::processEvents();
}

void Molette(TControl* c, int x, int y, int delta) {
  const Cible k = cible(c, x, y);
  // Falls back to the control's own widget when no child lies under the point.
  QWidget* recepteur = k.widget->childAt(k.local);
  if (recepteur == nullptr) recepteur = k.widget;
  const QPoint local = recepteur->mapFrom(k.widget, k.local);
  // angleDelta carries (0, delta) with a zero pixel delta, and the global position is mapped from
  // the receiver.
  QWheelEvent e(QPointF(local), QPointF(recepteur->mapToGlobal(local)), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(recepteur, &e);
  QCoreApplication::processEvents();
}

void Touche(int cle, Qt::KeyboardModifiers modificateurs) {
  QTest::keyClick(fenetreClavier(), static_cast<Qt::Key>(cle), modificateurs);
  QCoreApplication::processEvents();
}

void ToucheEnfoncee(int cle, Qt::KeyboardModifiers modificateurs) {
  QTest::keyPress(fenetreClavier(), static_cast<Qt::Key>(cle), modificateurs);
  QCoreApplication::processEvents();
}

void ToucheRelachee(int cle, Qt::KeyboardModifiers modificateurs) {
  QTest::keyRelease(fenetreClavier(), static_cast<Qt::Key>(cle), modificateurs);
  QCoreApplication::processEvents();
}

// Key events are sent one character at a time and processed together at the end; a character above
// 0xFFFF throws before anything after it is sent.
void Tape(const std::wstring& texte) {
  for (wchar_t c : texte) {
    if (c < 0x80) {
      QTest::keyClick(fenetreClavier(), static_cast<char>(c));
    } else if (c <= 0xFFFF) {
      // No key of the test keyboard gives it (accents, "€"): the key event
      // carries the character as its text, as an input method would.
      QTest::sendKeyEvent(QTest::Click, fenetreClavier(), Qt::Key_unknown, QString(QChar(static_cast<char16_t>(c))),
                          Qt::NoModifier);
    } else {
      throw std::logic_error("Tape : caractère hors du plan multilingue de base");
    }
  }
  QCoreApplication::processEvents();
}

}  // namespace vcl::test
