// Probe controls for the window tests: they write what reaches them into
// a shared journal ("name:event").
#pragma once

#include <string>
#include <vector>

#include "vcl/controls/CustomControl.h"
#include "vcl/controls/GraphicControl.h"
#include "vcl/graphics/Canvas.h"

namespace vcl::test {

// Tests read the shared journal after sending events: every probe built on it appends to the same
// vector in arrival order. The journal is held by reference, so it must outlive its probes. Call
// vide() between steps.
struct Journal {
  std::vector<std::string> lignes;
  void note(const std::string& s) { lignes.push_back(s); }
  std::string texte() const {
    std::string t;
    // The lines are joined with commas and no trailing separator; an empty journal gives "".
    for (const auto& l : lignes) t += (t.empty() ? "" : ",") + l;
    return t;
  }
  // The same without the pointer's entering and leaving.
  std::string actions() const {
    std::string t;
    for (const auto& l : lignes) {
      // Lines ending in ":entre" or ":sort" are skipped, so the result holds only clicks, keys,
      // focus and the like, whatever path the pointer took.
      if (l.size() > 6 && (l.compare(l.size() - 6, 6, ":entre") == 0 || l.compare(l.size() - 5, 5, ":sort") == 0)) continue;
      t += (t.empty() ? "" : ",") + l;
    }
    return t;
  }
  void vide() { lignes.clear(); }
};

// For example, (3, -1) gives "(3,-1)".
inline std::string coordonnees(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// What both probes record.
template <class Base>
class Sonde : public Base {
 public:
  // The name prefixes every line this probe writes, as in "p:clic".
  Sonde(TComponent* owner, Journal& journal, std::string nom) : Base(owner), journal_(journal), nom_(std::move(nom)) {}

  bool deplacements = false;  // also record mouse moves

  // The listed messages are noted before every message, noted or not, goes on to Base::WndProc, so
  // the control still behaves normally. A wheel delta of -120 is written "molette(-120)".
  void WndProc(TMessage& m) override {
    switch (m.Msg) {
      case CM_MOUSEENTER: note("entre"); break;
      case CM_MOUSELEAVE: note("sort"); break;
      case CM_TEXTCHANGED: note("texte"); break;
      case zylwin::WM_CAPTURECHANGED: note("capture"); break;
      case zylwin::WM_MOUSEWHEEL: note("molette(" + std::to_string(zylwin::GET_WHEEL_DELTA_WPARAM(m.WParam)) + ")"); break;
      default: break;
    }
    Base::WndProc(m);
  }
  void Click() override {
    note("clic");
    Base::Click();
  }
  void DblClick() override {
    note("dblclic");
    Base::DblClick();
  }

 protected:
  void note(const std::string& s) { journal_.note(nom_ + ":" + s); }
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    // The right button writes "droit" and any other button "bas". A "2" is added when ssDouble is
    // set. A double left press at (4,5) gives "bas2(4,5)".
    note(std::string(b == mbRight ? "droit" : "bas") + (s.Contains(ssDouble) ? "2" : "") + coordonnees(x, y));
    Base::MouseDown(b, s, x, y);
  }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
    note("haut");
    Base::MouseUp(b, s, x, y);
  }
  void MouseMove(TShiftState s, int x, int y) override {
    // Moves are frequent, so they are noted only when deplacements is set.
    if (deplacements) note("deplace" + coordonnees(x, y));
    Base::MouseMove(s, x, y);
  }
  // Paint only fills the client area with the control's Color, so pixel tests see a plain block;
  // Base::Paint is not called.
  void Paint() override {
    TCanvas* c = this->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(this->Color());
    c->FillRect(this->ClientRect());
  }

  Journal& journal_;
  std::string nom_;
};

using SondeGraphique = Sonde<TGraphicControl>;

// A windowed probe that also records keys and focus, and answers
// WM_GETDLGCODE with `codeDialogue`.
class SondeFenetre : public Sonde<TCustomControl> {
 public:
  SondeFenetre(TComponent* owner, Journal& journal, std::string nom) : Sonde(owner, journal, std::move(nom)) {
    // A tab stop lets the probe receive focus by tabbing.
    SetTabStop(true);
  }
  LRESULT codeDialogue = 0;
  bool prendFocusAuClic = false;

  void WndProc(TMessage& m) override {
    // WM_GETDLGCODE is answered here and returned at once: it is neither journaled nor passed to
    // the base.
    if (m.Msg == zylwin::WM_GETDLGCODE) {
      m.Result = codeDialogue;
      return;
    }
    Sonde::WndProc(m);
  }

 protected:
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    // SetFocus runs before the press is noted or handled by the base, and only for the left
    // button.
    if (prendFocusAuClic && b == mbLeft) SetFocus();
    Sonde::MouseDown(b, s, x, y);
  }
  void KeyDown(WORD& key, TShiftState shift) override {
    // The virtual key code is followed by the modifiers, as in "touche65+maj+ctrl".
    note("touche" + std::to_string(key) + (shift.Contains(ssShift) ? "+maj" : "") + (shift.Contains(ssCtrl) ? "+ctrl" : ""));
    Sonde::KeyDown(key, shift);
  }
  void KeyUp(WORD& key, TShiftState shift) override {
    note("relache" + std::to_string(key));
    Sonde::KeyUp(key, shift);
  }
  void KeyPress(wchar_t& key) override {
    // The character is written as its integer code, for example "car97".
    note("car" + std::to_string(static_cast<int>(key)));
    Sonde::KeyPress(key);
  }
  void DoEnter() override {
    note("entree");
    Sonde::DoEnter();
  }
  void DoExit() override {
    note("sortie");
    Sonde::DoExit();
  }
};

}  // namespace vcl::test
