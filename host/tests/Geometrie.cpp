/*
 * Checks a form's layout and reports each fault as one French text in a vector that every helper
 * appends to by reference. Verifie walks the visible control tree through parcourt, which checks
 * bounds, sibling overlaps, empty sizes, caption fit (verifieTexte) and list lines
 * (verifieLignes). It then captures the form as an image to check list header contrast and the
 * frame's edge pixels, and has the layout of each owner-drawn list draw its rows into
 * MesureCellules, which measures text instead of painting it. Places records every control under a
 * path built from maillon, the same path nomme rebuilds, and Compare compares two such records.
 */
#include "Geometrie.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <typeinfo>

#include <boost/core/demangle.hpp>

#include "hurnet/custombutton.h"
#include "hurnet/customcheckbox.h"
#include "hurnet/customclickablelabel.h"
#include "hurnet/customedit.h"
#include "hurnet/customgroupbox.h"
#include "hurnet/customlabel.h"
#include "hurnet/customlightclickablelabel.h"
#include "hurnet/customlistbox.h"
#include "hurnet/customlistview.h"
#include "hurnet/custommagiclist.h"
#include "hurnet/custompanel.h"
#include "hurnet/lightclickablelabel.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Form.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/system/Strings.h"
#include "vcl/testing/Pixels.h"
#include "zyl/bd/Vue.h"
#include "zyl/etats/EcranBMP.h"
#include "zyl/etats/bande.h"
#include "zyl/ihm/MagicListEtat.h"
#include "zyl/textes.h"

namespace zyl::test::geometrie {

namespace {

// The class is the dynamic type, demangled, so a derived control shows as itself, e.g. "btnOk
// (SCustomButton)", or "(SCustomButton)" when unnamed.
std::string nomDe(vcl::TControl const* c) {
  std::string const classe = boost::core::demangle(typeid(*c).name());
  return c->Name().empty() ? "(" + classe + ")" : toUtf8(c->Name()) + " (" + classe + ")";
}

// One step of a control's path: its name, or its class and its index
// among its parent's controls.
std::wstring maillon(vcl::TControl const* c) {
  if (!c->Name().empty()) return c->Name();
  // The loop keeps the last match; a control without a parent, or not found in its parent's list,
  // gets index 0, so paths stay distinct only while sibling order stays the same.
  int index = 0;
  if (vcl::TWinControl const* p = c->Parent()) {
    for (int i = 0; i < p->ControlCount(); ++i) {
      if (p->Controls(i) == c) index = i;
    }
  }
  return L"(" + toUtf16(boost::core::demangle(typeid(*c).name())) + L")#" + std::to_wstring(index);
}

// Measures texts in one font, as the controls' canvases draw them.
class Mesure {
 public:
  // A 1x1 bitmap is enough: only its canvas's font metrics are used, never its pixels.
  Mesure(std::wstring const& nom, int taille, vcl::TFontStyles styles) {
    bitmap_.SetSize(1, 1);
    vcl::TFont* f = bitmap_.Canvas()->Font();
    f->SetName(nom);
    f->SetSize(taille);
    f->SetStyle(styles);
  }
  // Takes any control that exposes FontName, GetFontSize and FontStyles.
  template <class C>
  explicit Mesure(C const* c) : Mesure(c->FontName(), c->GetFontSize(), c->FontStyles()) {}

  int largeur(std::wstring const& texte) { return bitmap_.Canvas()->TextWidth(texte); }
  // An empty text is measured as "pP", so it still gets a line's height.
  int hauteur(std::wstring const& texte) { return bitmap_.Canvas()->TextHeight(texte.empty() ? L"pP" : texte); }
  // The box DrawText takes for the text within `largeurBoite`.
  vcl::TRect boite(std::wstring const& texte, int largeurBoite, unsigned format) {
    // With DT_CALCRECT nothing is drawn and r is resized to the text's extent; with DT_WORDBREAK
    // the height grows line by line, and a single word wider than largeurBoite makes r wider than
    // asked.
    vcl::TRect r(0, 0, largeurBoite, 0);
    bitmap_.Canvas()->DrawText(texte, r, format | vcl::DT_CALCRECT);
    return r;
  }

 private:
  vcl::TBitmap bitmap_;
};

void tropLong(std::vector<std::string>& fautes, vcl::TControl const* c, std::wstring const& texte, int besoin,
              int place) {
  fautes.push_back(nomDe(c) + " : \"" + toUtf8(texte) + "\" demande " + std::to_string(besoin) +
                   " pixels, le contrôle lui en donne " + std::to_string(place));
}

// A link draws its caption after its margin and its glyph's frame (a third
// of the glyph), up to its right edge less a pixel.
template <class Lien>
void verifieLien(Lien* l, std::vector<std::string>& fautes) {
  if (l->Caption().empty()) return;
  Mesure m(l);
  int x = l->Margin();
  // A glyph counts only if its height is nonzero, and then adds a second margin. For example,
  // Margin 4, glyph 48 wide, Width 100: x = 4 + 4 + 16 = 24 and place = 75.
  if (l->Glyph()->Height() != 0) x += l->Margin() + l->Glyph()->Width() / 3;
  int const place = l->Width() - 1 - x;
  if (m.largeur(l->Caption()) > place) tropLong(fautes, l, l->Caption(), m.largeur(l->Caption()), place);
}

void verifieTexte(vcl::TControl* c, std::vector<std::string>& fautes) {
  // Each branch returns, so a control is checked only by the first class it matches, in this
  // order.
  if (auto* l = dynamic_cast<SCustomLabel*>(c)) {
    if (l->Caption().empty()) return;
    Mesure m(l);
    // Measured with the label's own format within its width: a word too long shows as extra width,
    // too many lines as extra height.
    vcl::TRect const r = m.boite(l->Caption(), l->Width(), l->getFormat());
    if (r.Width() > l->Width()) tropLong(fautes, c, l->Caption(), r.Width(), l->Width());
    if (r.Height() > l->Height()) {
      fautes.push_back(nomDe(c) + " : \"" + toUtf8(l->Caption()) + "\" demande " + std::to_string(r.Height()) +
                       " pixels de haut, le contrôle en a " + std::to_string(l->Height()));
    }
    return;
  }
  if (auto* l = dynamic_cast<SCustomLightClickableLabel*>(c)) {
    verifieLien(l, fautes);
    return;
  }
  if (auto* l = dynamic_cast<SCustomClickableLabel*>(c)) {
    verifieLien(l, fautes);
    return;
  }
  if (auto* b = dynamic_cast<SCustomCheckBox*>(c)) {
    if (b->Caption().empty()) return;
    Mesure m(b);
    // For example, Width 120 and CrossSize 13 give 120 - 1 - 21 = 98 pixels for the caption.
    int const place = b->Width() - 1 - (b->CrossSize() + 8);
    if (m.largeur(b->Caption()) > place) tropLong(fautes, c, b->Caption(), m.largeur(b->Caption()), place);
    return;
  }
  if (auto* b = dynamic_cast<SCustomButton*>(c)) {
    if (b->Caption().empty()) return;
    Mesure m(b);
    // Inside its border, a pixel each side.
    int const place = b->Width() - 4;
    if (m.largeur(b->Caption()) > place) tropLong(fautes, c, b->Caption(), m.largeur(b->Caption()), place);
    return;
  }
  if (auto* e = dynamic_cast<SCustomEdit*>(c)) {
    Mesure m(e);
    vcl::TRect const zone = e->TextRect();
    std::wstring const texte = e->Text();
    if (texte.empty()) {
      // The placeholder is drawn from x = 3 within the text's zone.
      if (e->Filigrane().empty()) return;
      int const place = zone.Right - 3;
      if (m.largeur(e->Filigrane()) > place) tropLong(fautes, c, e->Filigrane(), m.largeur(e->Filigrane()), place);
      return;
    }
    // A masked text is as wide as its character count times the mask's width: 8 characters with a
    // 7-pixel '*' need 56.
    int const besoin = e->PasswordChar() != 0
                           ? static_cast<int>(texte.size()) * m.largeur(std::wstring(1, e->PasswordChar()))
                           : m.largeur(texte);
    if (besoin > zone.Width()) tropLong(fautes, c, texte, besoin, zone.Width());
    return;
  }
  if (auto* g = dynamic_cast<SCustomGroupBox*>(c)) {
    if (g->Caption().empty()) return;
    Mesure m(g);
    // The caption ends where a visible roll-up link begins, otherwise at the box's right edge,
    // less the corner's Round. For example, link at 170 and Round 6 leave 164.
    int droite = g->Width();
    if (g->Enrouleur() != nullptr && g->Enrouleur()->Visible()) droite = g->Enrouleur()->Left();
    int const place = droite - g->Round();
    if (m.largeur(g->Caption()) > place) tropLong(fautes, c, g->Caption(), m.largeur(g->Caption()), place);
    return;
  }
  if (auto* p = dynamic_cast<SCustomPanel*>(c)) {
    if (p->Caption().empty()) return;
    Mesure m(p);
    // Centred, and clear of the controls the panel holds (a title's
    // glyphs).
    int const w = m.largeur(p->Caption());
    // Integer centring: Width 200 and a 60-pixel text give Left 70 and Right 130.
    vcl::TRect const texte((p->Width() - w) / 2, (p->Height() - m.hauteur(p->Caption())) / 2,
                           (p->Width() + w) / 2, (p->Height() + m.hauteur(p->Caption())) / 2);
    if (w > p->Width()) tropLong(fautes, c, p->Caption(), w, p->Width());
    for (int i = 0; i < p->ControlCount(); ++i) {
      vcl::TControl const* enfant = p->Controls(i);
      if (!enfant->Visible()) continue;
      vcl::TRect const r = enfant->BoundsRect();
      // The comparisons are strict, so a child that only touches the text's edge is not reported.
      if (r.Left < texte.Right && texte.Left < r.Right && r.Top < texte.Bottom && texte.Top < r.Bottom) {
        fautes.push_back(nomDe(c) + " : \"" + toUtf8(p->Caption()) + "\" passe sous " + nomDe(enfant));
      }
    }
    return;
  }
  // A plain TButton is measured through its Font object and gets the same 4-pixel allowance as the
  // custom button.
  if (auto* b = dynamic_cast<vcl::TButton*>(c)) {
    if (b->Caption().empty()) return;
    Mesure m(b->Font()->Name(), b->Font()->Size(), b->Font()->Style());
    int const place = b->Width() - 4;
    if (m.largeur(b->Caption()) > place) tropLong(fautes, c, b->Caption(), m.largeur(b->Caption()), place);
  }
}

// A control the rules name, by its name or by its path.
bool nomme(std::set<std::wstring> const& noms, vcl::TControl const* c);

// The lines of a plain list (one text a row, from its indent to its right
// edge, clipped) and of a flowing list (each item as wide as its text, cut
// at the content's edge) fit.
void verifieLignes(vcl::TControl* c, std::vector<std::string>& fautes) {
  // Only a list without OnDrawItem is checked, since an owner-drawn list paints its own rows. Room
  // is the content width less 4 and less the indent plus 3: content 150 and indent 2 leave 141.
  if (auto* l = dynamic_cast<SCustomListBox*>(c); l != nullptr && !l->OnDrawItem) {
    Mesure m(l);
    int const largeur = l->ContentRect().Width();
    int const place = largeur - 4 - (l->Indent() + 3);
    vcl::TStrings const* items = l->GetItems();
    for (int i = 0; i < items->Count(); ++i) {
      std::wstring const texte = items->Strings(i);
      if (m.largeur(texte) > place) tropLong(fautes, c, texte, m.largeur(texte), place);
      // A row's text may use the line's height less one pixel.
      if (m.hauteur(texte) > l->LineHeight() - 1) {
        fautes.push_back(nomDe(c) + " : \"" + toUtf8(texte) + "\" demande " + std::to_string(m.hauteur(texte)) +
                         " pixels de haut, la ligne en a " + std::to_string(l->LineHeight() - 1));
      }
    }
    return;
  }
  // A flowing list's items are checked only for width, each against the whole content width.
  if (auto* l = dynamic_cast<SCustomListView*>(c)) {
    Mesure m(l);
    int const place = l->ContentRect().Width();
    vcl::TStrings const* items = l->GetItems();
    for (int i = 0; i < items->Count(); ++i) {
      std::wstring const texte = items->Strings(i);
      if (m.largeur(texte) > place) tropLong(fautes, c, texte, m.largeur(texte), place);
    }
  }
}

// The row bitmap of a painted list, on which a layout's band is drawn as
// the list draws it: each text measured in the font the layout gives it,
// against its box and against the row.
class MesureCellules : public zyl::etats::EcranBMP {
 public:
  // One pixel per millimetre both ways makes the layout's millimetre coordinates the row bitmap's
  // pixels. fautes_ is a reference, so the vector must outlive this object, as it does in
  // verifieCellules.
  MesureCellules(vcl::TBitmap* rangee, std::string quoi, std::vector<std::string>& fautes)
      : EcranBMP(rangee), rangee_(rangee), quoi_(std::move(quoi)), fautes_(fautes) {
    setPixelsParMM_H(1);
    setPixelsParMM_V(1);
    origine = margeHaut;
  }

  // Overrides the drawing of a text to measure it instead; nothing is painted on the row.
  void TraceTexteEnMM(double x, double y, double largeurMM, double hauteurMM, std::wstring const& texte,
                      zyl::etats::AligneTexte, bool retourALaLigne) override {
    // A turned text is drawn unclipped; an empty one draws nothing.
    if (texte.empty() || orientation != 0) return;
    vcl::TCanvas& c = toile();
    vcl::TRect boite = RectPhysique(x, y, x + largeurMM, y + hauteurMM);
    unsigned const format = vcl::DT_NOPREFIX | (retourALaLigne ? vcl::DT_WORDBREAK : 0u);
    // Starts at the box's width and zero height, so DT_CALCRECT returns the height that wrapping
    // within the cell needs.
    vcl::TRect texteRect(boite.Left, boite.Top, boite.Right, boite.Top);
    // A zero width or height means "as large as the text": boite becomes the text's own extent, so
    // only the row's edges can clip it.
    if (largeurMM == 0 || hauteurMM == 0) {
      // Sized to its text: only the row can cut it.
      c.DrawText(texte, boite, vcl::DT_CALCRECT | vcl::DT_NOPREFIX);
      texteRect = boite;
    } else {
      c.DrawText(texte, texteRect, format | vcl::DT_CALCRECT);
    }
    // What shows of the box: the box within the row.
    vcl::TRect const visible(std::max(boite.Left, 0), std::max(boite.Top, 0),
                             std::min(boite.Right, rangee_->Width()), std::min(boite.Bottom, rangee_->Height()));
    // visible is the box clipped to the row: a box from 300 to 380 on a 350-wide row shows 50, so
    // a 70-pixel text is a fault. A box wholly outside has a negative width, which the message
    // shows as 0.
    if (texteRect.Width() > visible.Width() || texteRect.Height() > visible.Height()) {
      fautes_.push_back(quoi_ + " : \"" + toUtf8(texte) + "\" demande " + std::to_string(texteRect.Width()) +
                        " x " + std::to_string(texteRect.Height()) + " pixels, sa cellule en montre " +
                        std::to_string(std::max(0, visible.Width())) + " x " +
                        std::to_string(std::max(0, visible.Height())));
    }
  }

 private:
  vcl::TBitmap* rangee_;
  std::string quoi_;
  std::vector<std::string>& fautes_;
};

// Every row of a painted list in both heights, and its header, drawn by
// its layout on bitmaps of the sizes the list gives them.
void verifieCellules(SCustomMagicList* liste, zyl::ihm::MagicListEtat* gabarit, std::vector<std::string>& fautes) {
  int const largeur = liste->ContentRect().Width();
  // A list without content width has nothing to measure.
  if (largeur <= 0) return;
  if (liste->HeaderHeight() > 0) {
    vcl::TBitmap entete;
    // The header spans the list's border width, not only its content width.
    entete.SetSize(liste->BorderRect().Width(), liste->HeaderHeight());
    MesureCellules e(&entete, nomDe(liste) + ", en-tête", fautes);
    gabarit->getBandeEntete().Dessine(e);
  }
  boost::shared_ptr<zyl::bd::Vue> const vue = gabarit->getVue();
  // Without a view the rows cannot be positioned, so only the header is checked.
  if (!vue) return;
  int const n = liste->GetItems()->Count();
  for (int ligne = 0; ligne < n; ++ligne) {
    // Each row is drawn twice, by band 0 at the normal height and by band 1 at the dropped-down
    // height. A band the layout lacks, or a height of zero or less, is skipped. DeplaceSur puts
    // the view on the row before its band draws, and messages count rows from 1.
    for (bool const deroulee : {false, true}) {
      int const bande = deroulee ? 1 : 0;
      int const hauteur = deroulee ? liste->LineHeightDropDowned() : liste->LineHeight();
      if (bande >= gabarit->NbrBandes() || hauteur <= 0) continue;
      vue->DeplaceSur(ligne);
      vcl::TBitmap rangee;
      rangee.SetSize(largeur, hauteur);
      MesureCellules e(&rangee,
                       nomDe(liste) + ", ligne " + std::to_string(ligne + 1) + (deroulee ? " déroulée" : ""),
                       fautes);
      gabarit->Bande(bande).Dessine(e);
    }
  }
}

// Matches by name only, in either order: unnamed controls are excused only by a pair written with
// empty names.
bool chevauchementPermis(Regles const& regles, vcl::TControl const* a, vcl::TControl const* b) {
  return regles.chevauchements.count({a->Name(), b->Name()}) != 0 ||
         regles.chevauchements.count({b->Name(), a->Name()}) != 0;
}

// WCAG's relative luminance and contrast ratio.
double luminance(QRgb c) {
  // Example: white gives 1 and black 0, so contrast is 1.05 / 0.05 = 21, the maximum; equal
  // colours give 1.
  auto const lineaire = [](int v) {
    double const s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lineaire(qRed(c)) + 0.7152 * lineaire(qGreen(c)) + 0.0722 * lineaire(qBlue(c));
}

double contraste(QRgb a, QRgb b) {
  double const la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The header of a list: its background is its most frequent colour; its
// text, the pixel that stands out most from it, must stand out 4.5 times.
void verifieEntete(SCustomMagicList* liste, vcl::TCustomForm* fiche, QImage const& image,
                   std::vector<std::string>& fautes) {
  if (liste->HeaderHeight() <= 2) return;
  // The list's origin in the form's client coordinates, taken through screen coordinates.
  vcl::TPoint const coin = fiche->ScreenToClient(liste->ClientToScreen(vcl::TPoint(0, 0)));
  // The capture's pixels are the device's: the form's times the scale.
  double const r = image.devicePixelRatio();
  // Rounds to device pixels: at ratio 2, form coordinate 10 becomes 20.
  auto const px = [r](int v) { return static_cast<int>(std::lround(v * r)); };
  std::map<QRgb, int> couleurs;
  // Scans the header less one pixel on each side, skipping pixels outside the capture; alpha is
  // forced opaque, so one colour is counted once.
  for (int y = px(coin.Y + 1); y < px(coin.Y + liste->HeaderHeight() - 1); ++y) {
    for (int x = px(coin.X + 1); x < px(coin.X + liste->Width() - 1); ++x) {
      if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) ++couleurs[image.pixel(x, y) | 0xFF000000u];
    }
  }
  if (couleurs.size() < 2) return;  // no text
  // The most frequent colour is the background; on a tie the smaller QRgb wins, since the map
  // iterates in order and only a strict > replaces it.
  QRgb fond = 0;
  int n = -1;
  for (auto const& [c, compte] : couleurs) {
    if (compte > n) {
      fond = c;
      n = compte;
    }
  }
  // Starts at 1, the lowest possible ratio; the best contrast of any colour against the background
  // stands for the text. substr(0, 4) prints, e.g., "3.21".
  double meilleur = 1;
  for (auto const& [c, compte] : couleurs) meilleur = std::max(meilleur, contraste(c, fond));
  if (meilleur < 4.5) {
    fautes.push_back(nomDe(liste) + " : le texte de l'en-tête ressort " + std::to_string(meilleur).substr(0, 4) +
                     " fois de son fond, moins de 4,5");
  }
}

// Depth-first: only visible controls are checked, and an invisible one hides its whole subtree.
void parcourt(vcl::TWinControl* parent, Regles const& regles, std::vector<std::string>& fautes) {
  std::vector<vcl::TControl*> visibles;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    vcl::TControl* c = parent->Controls(i);
    if (c->Visible()) visibles.push_back(c);
  }
  // A scroll box's children scroll past its edges: only what is in view
  // has to fit.
  bool const defile = dynamic_cast<vcl::TScrollBox*>(parent) != nullptr;
  vcl::TRect client = parent->ClientRect();
  // A group box's children lie inside its frame, clear of its lines; its
  // roll-up link stands above the frame, by the caption.
  auto* groupe = dynamic_cast<SCustomGroupBox*>(parent);
  if (groupe != nullptr) {
    vcl::TRect const b = groupe->BorderRect();
    // The frame's inside is inset one pixel at the left and top only.
    client = vcl::TRect(b.Left + 1, b.Top + 1, b.Right, b.Bottom);
  }
  for (std::size_t i = 0; i < visibles.size(); ++i) {
    vcl::TControl* c = visibles[i];
    vcl::TRect const r = c->BoundsRect();
    // The roll-up link is exempt from the bounds check, since it sits above the frame.
    bool const lien = groupe != nullptr && c == groupe->Enrouleur();
    if (!defile && !lien && (r.Left < client.Left || r.Top < client.Top || r.Right > client.Right ||
                    r.Bottom > client.Bottom)) {
      fautes.push_back(nomDe(c) + " dépasse de " + nomDe(parent) + " : (" + std::to_string(r.Left) + ", " +
                       std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " + std::to_string(r.Bottom) +
                       ") hors de (" + std::to_string(client.Left) + ", " + std::to_string(client.Top) + ", " +
                       std::to_string(client.Right) + ", " + std::to_string(client.Bottom) + ")");
    }
    // Each pair of siblings is compared once (j > i); empty rectangles are left to the size check.
    for (std::size_t j = i + 1; j < visibles.size(); ++j) {
      vcl::TControl* d = visibles[j];
      vcl::TRect const s = d->BoundsRect();
      bool const recouvre = r.Left < s.Right && s.Left < r.Right && r.Top < s.Bottom && s.Top < r.Bottom;
      if (recouvre && !r.IsEmpty() && !s.IsEmpty() && !chevauchementPermis(regles, c, d)) {
        fautes.push_back(nomDe(c) + " et " + nomDe(d) + " se recouvrent");
      }
    }
    // A field's caption keeps a margin from the edges.
    if (auto* l = dynamic_cast<SCustomLabel*>(c); l != nullptr && l->Buddy() != nullptr && !defile) {
      // The label must stay 4 pixels clear of the left edge and 2 of the right.
      if (r.Left < client.Left + 4 || r.Right > client.Right - 2) {
        fautes.push_back(nomDe(c) + " touche le bord de " + nomDe(parent) + " (de " + std::to_string(r.Left) +
                         " à " + std::to_string(r.Right) + ")");
      }
    }
    if ((r.Width() <= 0 || r.Height() <= 0) && !nomme(regles.sansTaille, c)) {
      fautes.push_back(nomDe(c) + " est visible sans taille : " + std::to_string(r.Width()) + " x " +
                       std::to_string(r.Height()));
    }
    verifieTexte(c, fautes);
    verifieLignes(c, fautes);
    // Recursion comes after the control's own checks, so a parent's faults are listed before its
    // children's.
    if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) parcourt(w, regles, fautes);
  }
}

// Tries the name first, then the full path. The loop stops below the parentless form, so the path
// starts at the form's child, as releve builds it, e.g. "pnlHaut/(SCustomLabel)#0".
bool nomme(std::set<std::wstring> const& noms, vcl::TControl const* c) {
  if (!c->Name().empty() && noms.count(c->Name()) != 0) return true;
  std::wstring chemin;
  for (vcl::TControl const* p = c; p != nullptr && p->Parent() != nullptr; p = p->Parent()) {
    chemin = maillon(p) + (chemin.empty() ? L"" : L"/" + chemin);
  }
  return noms.count(chemin) != 0;
}

// Records every control, visible or not, and descends into every windowed one; a path that occurs
// twice keeps the last control.
void releve(vcl::TWinControl* parent, std::wstring const& chemin, Releve& places) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    vcl::TControl* c = parent->Controls(i);
    std::wstring const sien = chemin.empty() ? maillon(c) : chemin + L"/" + maillon(c);
    places[sien] = Place{c->BoundsRect(), c->Visible(), c->Name()};
    if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) releve(w, sien, places);
  }
}

// Collects only visible lists inside visible parents, in tree order.
void listes(vcl::TWinControl* parent, std::vector<SCustomMagicList*>& trouvees) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    vcl::TControl* c = parent->Controls(i);
    if (!c->Visible()) continue;
    if (auto* l = dynamic_cast<SCustomMagicList*>(c)) trouvees.push_back(l);
    if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) listes(w, trouvees);
  }
}

}  // namespace

std::vector<std::string> Verifie(vcl::TCustomForm* fiche, Regles const& regles) {
  std::vector<std::string> fautes;
  parcourt(fiche, regles, fautes);
  // The capture comes after the tree walk; the header and frame checks read it, and every painted
  // list needs a layout from regles.listes, so without that function each one is a fault.
  QImage const image = vcl::test::Capture(fiche);
  std::vector<SCustomMagicList*> trouvees;
  listes(fiche, trouvees);
  for (SCustomMagicList* l : trouvees) verifieEntete(l, fiche, image, fautes);
  std::vector<ListePeinte> const gabarits = regles.listes ? regles.listes(fiche) : std::vector<ListePeinte>{};
  for (SCustomMagicList* l : trouvees) {
    if (!l->OnDrawItem) continue;
    auto const g = std::find_if(gabarits.begin(), gabarits.end(), [l](ListePeinte const& p) { return p.first == l; });
    if (g == gabarits.end() || g->second == nullptr) {
      fautes.push_back(nomDe(l) + " : liste peinte sans gabarit dans les règles de la fiche");
      continue;
    }
    verifieCellules(l, g->second, fautes);
  }
  // Counts, per edge, the pixels not in the frame's colour; a corner counts on both its row and
  // its column. For example, 3 wrong pixels along the top give manque[0] = 3.
  if (regles.cadre != -1) {
    int const w = image.width();
    int const h = image.height();
    int manque[4] = {};
    for (int x = 0; x < w; ++x) {
      manque[0] += vcl::test::Pixel(image, x, 0) != regles.cadre;
      manque[1] += vcl::test::Pixel(image, x, h - 1) != regles.cadre;
    }
    for (int y = 0; y < h; ++y) {
      manque[2] += vcl::test::Pixel(image, 0, y) != regles.cadre;
      manque[3] += vcl::test::Pixel(image, w - 1, y) != regles.cadre;
    }
    if (manque[0] + manque[1] + manque[2] + manque[3] != 0) {
      fautes.push_back("cadre incomplet : pixels manquants en haut " + std::to_string(manque[0]) + ", en bas " +
                       std::to_string(manque[1]) + ", à gauche " + std::to_string(manque[2]) + ", à droite " +
                       std::to_string(manque[3]));
    }
  }
  return fautes;
}

Releve Places(vcl::TCustomForm* fiche) {
  Releve places;
  // The form is recorded under the empty path, and Compare compares its bounds even when it is
  // hidden.
  places[L""] = Place{fiche->BoundsRect(), fiche->Visible(), fiche->Name()};
  releve(fiche, L"", places);
  return places;
}

// A control is excused by its path or its name. A vanished one is a fault only if it was visible.
// A control that changes visibility is reported as appearing or vanishing, not as moving. A hidden
// control that moves is ignored, except the form.
std::vector<std::string> Compare(Releve const& avant, Releve const& apres, Regles const& regles) {
  std::vector<std::string> fautes;
  auto const permis = [&](std::wstring const& chemin, Place const& p) {
    return regles.bougent.count(chemin) != 0 || (!p.nom.empty() && regles.bougent.count(p.nom) != 0);
  };
  auto const texte = [](vcl::TRect const& r) {
    return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
           std::to_string(r.Bottom) + ")";
  };
  std::string const forme = "la fiche";
  for (auto const& [chemin, a] : avant) {
    std::string const nom = chemin.empty() ? forme : toUtf8(chemin);
    auto const b = apres.find(chemin);
    if (b == apres.end()) {
      if (a.visible && !permis(chemin, a)) fautes.push_back(nom + " disparaît une fois la fiche remplie");
      continue;
    }
    // The exemption is read from the earlier state's name.
    if (permis(chemin, a)) continue;
    if (a.visible != b->second.visible) {
      fautes.push_back(nom + (b->second.visible ? " apparaît" : " disparaît") + " une fois la fiche remplie");
    } else if (a.bornes != b->second.bornes && (a.visible || chemin.empty())) {
      fautes.push_back(nom + " bouge une fois la fiche remplie : " + texte(a.bornes) + " puis " +
                       texte(b->second.bornes));
    }
  }
  for (auto const& [chemin, b] : apres) {
    // A control that exists only after filling is a fault only if it is visible.
    if (avant.count(chemin) == 0 && b.visible && !permis(chemin, b)) {
      fautes.push_back(toUtf8(chemin) + " apparaît une fois la fiche remplie");
    }
  }
  return fautes;
}

}  // namespace zyl::test::geometrie
