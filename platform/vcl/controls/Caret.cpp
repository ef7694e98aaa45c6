/*
 * Keeps at most one caret, in a heap object reached through caret(). CreeCaret replaces any
 * existing caret. AfficheCaret and CacheCaret move a hide counter that starts and stops a QTimer.
 * Each timeout flips the blink phase and schedules a repaint of the owning window. DessineCaret,
 * run from that window's painting, inverts the caret rectangle while it is shown and in its
 * visible phase. OublieCaret drops the caret when its window is freed.
 */
#include "vcl/controls/Caret.h"

#include <QPainter>
#include <QTimer>

#include <memory>

#include "vcl/controls/QtBridge.h"
#include "vcl/graphics/Surface.h"

namespace vcl {

namespace {

// Blink interval in milliseconds, as QTimer::setInterval takes it.
constexpr int kClignotement = 530;

struct Caret {
  // Checked for truthiness before every use; it can be empty once the window is gone.
  detail::Lien<TWinControl> fenetre;
  TRect rect;
  // Hide count: 0 means shown; each CacheCaret adds one, each AfficheCaret removes one down to 0.
  int caches = 1;  // created hidden
  // True for the half of the blink in which the caret is drawn.
  bool phase = true;
  std::unique_ptr<QTimer> minuterie;
};

std::unique_ptr<Caret>& caret() {
  // Never freed: the forms still open at the end are freed after the
  // static objects, and use it.
  static auto* c = new std::unique_ptr<Caret>();
  return *c;
}

// update() only schedules a repaint; the window's painting then calls DessineCaret, which draws or
// leaves out the caret.
void redessine() {
  if (caret() && caret()->fenetre) {
    detail::ControleInterne::widget(caret()->fenetre.get())->update();
  }
}

}  // namespace

CaretInfo CaretState() {
  CaretInfo i;
  if (caret() && caret()->fenetre) {
    i.Window = detail::HandleDe(caret()->fenetre.get());
    i.Bounds = caret()->rect;
    i.Shown = caret()->caches == 0;
  }
  return i;
}

namespace detail {

bool CreeCaret(TWinControl* fenetre, int largeur, int hauteur) {
  if (fenetre == nullptr) return false;
  DetruitCaret();
  auto c = std::make_unique<Caret>();
  c->fenetre = Lien<TWinControl>(fenetre);
  // A width of 0 or less becomes 1, a height of 0 or less becomes 16.
  c->rect = {0, 0, largeur > 0 ? largeur : 1, hauteur > 0 ? hauteur : 16};
  c->minuterie = std::make_unique<QTimer>();
  c->minuterie->setInterval(kClignotement);
  // The lambda reads caret() again instead of holding `c`; the timer belongs to the caret, so it
  // stops with it.
  QObject::connect(c->minuterie.get(), &QTimer::timeout, [] {
    if (!caret()) return;
    caret()->phase = !caret()->phase;
    redessine();
  });
  // The new caret is hidden (count 1) and its timer is not started until AfficheCaret brings the
  // count to 0.
  caret() = std::move(c);
  return true;
}

bool DetruitCaret() {
  if (!caret()) return false;
  // Repainting before the reset lets the window draw itself without the caret.
  redessine();
  caret().reset();
  return true;
}

bool AfficheCaret(TWinControl* fenetre) {
  Caret* c = caret().get();
  // A null window matches whichever window owns the caret; any other window fails.
  if (c == nullptr || (fenetre != nullptr && c->fenetre.get() != fenetre)) return false;
  // Example: created at 1, two CacheCaret make 3, so three AfficheCaret are needed to show it; an
  // extra one at 0 does nothing but still returns true.
  if (c->caches > 0 && --c->caches == 0) {
    c->phase = true;
    c->minuterie->start();
    redessine();
  }
  return true;
}

bool CacheCaret(TWinControl* fenetre) {
  Caret* c = caret().get();
  if (c == nullptr || (fenetre != nullptr && c->fenetre.get() != fenetre)) return false;
  // Only the first hide stops the blinking; later ones just count.
  if (c->caches++ == 0) {
    c->minuterie->stop();
    redessine();
  }
  return true;
}

bool PlaceCaret(int x, int y) {
  Caret* c = caret().get();
  if (c == nullptr) return false;
  const int w = c->rect.Width(), h = c->rect.Height();
  // Moves the caret and keeps its size; restarting the timer and the visible phase shows it solid
  // right after a move.
  c->rect = {x, y, x + w, y + h};
  c->phase = true;
  if (c->caches == 0) c->minuterie->start();
  redessine();
  return true;
}

TPoint PositionCaret() { return caret() ? caret()->rect.TopLeft() : TPoint(); }

void DessineCaret(const TWinControl* fenetre, QPainter& peintre) {
  const Caret* c = caret().get();
  // Nothing is drawn for another window, while hidden, or during the off phase of the blink.
  if (c == nullptr || c->fenetre.get() != fenetre || c->caches > 0 || !c->phase) return;
  peintre.save();
  // XOR with white inverts the pixels under the caret, so it stays visible on any background.
  peintre.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  peintre.fillRect(qrect(c->rect), Qt::white);
  peintre.restore();
}

void OublieCaret(const TWinControl* fenetre) {
  // Also dropped when its link is already empty, since its window no longer exists.
  if (caret() && (caret()->fenetre.get() == fenetre || !caret()->fenetre)) caret().reset();
}

}  // namespace detail

}  // namespace vcl
