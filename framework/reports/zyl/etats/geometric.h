// The figures of a report: frames, rules and shaded rows. `geometric` adds
// a line colour to the shape (key "Couleur", black when missing); its kinds
// draw in the box of the shape:
//   Ellipse             the inscribed ellipse, outlined and filled
//   Line                from the top-left corner to the bottom-right one
//   Rectangle           the box, outlined and filled
//   RectangleAlternant  the box filled with BackColor and "BackColor2" in
//                       turn, one drawing after the other (striped rows)
// Unless transparent, a figure first paints its box in its background
// colour. A transparent ellipse or rectangle paints no interior: its fill is
// clNone, which the devices take as a clear brush, so the fill left by the
// shape drawn before never shows through it.
#pragma once

#include <optional>
#include <string>

#include "zyl/etats/fabrique.h"
#include "zyl/etats/forme.h"

namespace zyl::etats {

class geometric : public forme {
 public:
  // The shape's defaults, black lines.
  geometric(bande* b, std::wstring const& nom);
  // Position and size in millimetres, background and line colours.
  geometric(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, double largeurMM, double hauteurMM,
            unsigned couleurFond, unsigned couleurLigne, bool transparent);

  // The shape's attributes, then the line colour (into a figure).
  void CopieAttributs(forme* autre) const override;
  // The background (unless transparent), then the line colour is set; the
  // fill colour is left as it is.
  void Draw(ecran& e) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;

  unsigned getLineColor() const { return couleur_; }
  void setLineColor(unsigned couleur) { couleur_ = couleur; }

 protected:
  // A transparent figure's fill: no interior.
  void filTransparent(ecran& e) const;

 private:
  unsigned couleur_ = 0;
};

class Ellipse : public geometric {
 public:
  using geometric::geometric;
  // Transparent.
  Ellipse(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, double largeurMM, double hauteurMM,
          unsigned couleurFond, unsigned couleurLigne);

  std::wstring getTypeName() const override;
  void Draw(ecran& e) const override;
};

class Line : public geometric {
 public:
  using geometric::geometric;
  // From (x1, y1) to (x2, y2) in millimetres: the box is left x1, top y1,
  // width |x2 - x1|, height |y2 - y1|, so the line always falls to the
  // right. Background black, transparent.
  Line(bande* b, std::wstring const& nom, double x1, double y1, double x2, double y2, unsigned couleurLigne);

  std::wstring getTypeName() const override;
  // The base drawing, then one line in the surface's pen width.
  void Draw(ecran& e) const override;
};

class Rectangle : public geometric {
 public:
  using geometric::geometric;
  // Not transparent.
  Rectangle(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, double largeurMM, double hauteurMM,
            unsigned couleurFond, unsigned couleurLigne);

  std::wstring getTypeName() const override;
  void Draw(ecran& e) const override;
};

class RectangleAlternant : public Rectangle {
 public:
  // BackColor2 starts light grey (15790320), so that a new shape shows its
  // stripes; the first drawing uses BackColor.
  RectangleAlternant(bande* b, std::wstring const& nom);
  RectangleAlternant(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, double largeurMM,
                     double hauteurMM, unsigned couleurFond, unsigned couleurLigne);

  std::wstring getTypeName() const override;
  // The figure's attributes, then BackColor2 (into an alternating
  // rectangle). The fill of the last drawing is not copied.
  void CopieAttributs(forme* autre) const override;
  // Whatever the transparency: the fill becomes BackColor2 when the last
  // drawing used BackColor, else BackColor; the box is painted in it, then
  // outlined in the line colour. The last fill lives as long as the shape.
  void Draw(ecran& e) const override;
  // After reading, two DEBUG lines: the text of "BackColor2", and the colour
  // read from it.
  void Load(params::param& p) override;
  void Save(params::param& p) const override;

  unsigned getBackColor2() const { return couleur2_; }
  void setBackColor2(unsigned couleur) { couleur2_ = couleur; }

 private:
  unsigned couleur2_ = 15790320;
  mutable std::optional<unsigned> dernierFond_;
};

using CreeEllipse = CreateurDe<Ellipse>;
using CreateLine = CreateurDe<Line>;
using CreateRectangle = CreateurDe<Rectangle>;
using CreateRectangleAlternant = CreateurDe<RectangleAlternant>;

}  // namespace zyl::etats
