// The output surface of the report engine: every shape draws itself on it,
// the pagination moves its origin down the page and breaks pages through it,
// and the devices (canvas, bitmap, metafile, printer, the recording surface
// of the tests) derive from it.
//
// The interface takes millimetres as doubles; the surface keeps its own
// geometry in whole tenths of a millimetre, truncated toward zero. A point
// (x, y) given to a drawing operation lies x mm right of the left margin and
// y mm below the current origin. The surface neither clips nor checks that a
// shape fits the page; pixels, zoom and device offsets are the devices'
// business.
#pragma once

#include <string>

#include "zyl/non_copiable.h"
#include "zyl/ratio.h"

namespace zyl::etats {

class police;

// Text alignment; any other value draws as left-aligned.
enum AligneTexte : int { AligneGauche = 0, AligneCentre = 1, AligneDroite = 2 };

// The fill colour that paints nothing (the platform's clNone): the devices
// take it as a clear brush, so a figure drawn with it shows its outline only.
inline constexpr unsigned clNone = 0x1FFFFFFF;

class ecran : public non_copiable {
 public:
  virtual ~ecran();

  // Page size and margins from millimetres; the margins in the order top,
  // bottom, left, right.
  void setDimensionsEnMM(double largeurMM, double hauteurMM);
  void setLargeurEnMM(double largeurMM);
  void setHauteurEnMM(double hauteurMM);
  void SetMargesEnMM(double haut, double bas, double gauche, double droite);

  // Moves the origin by a signed count of tenths (negative moves it up).
  void DecaleOrigineEnDixiemeDeMM(int dixiemes);
  // Starts a new page on the device, then puts the origin on the top margin.
  void SautDePage();
  // Page height minus origin minus bottom margin, in tenths; negative when
  // the origin lies below the bottom margin.
  long long PlaceRestanteEnDixiemeDeMM() const;
  // Copies the ratio into the zoom.
  void Zoome(ratio const& facteur);

  // A rectangle between two opposite corners, outlined in the line colour
  // and filled with the fill colour.
  virtual void RectangleEnMM(double x1, double y1, double x2, double y2) = 0;
  // The picture of a file stretched into the box whose top-left corner is
  // (x, y).
  virtual void TraceImageFileEnMM(double x, double y, double largeurMM, double hauteurMM,
                                  std::wstring const& fichier) = 0;
  // A text in the current font and orientation, in the box whose top-left
  // corner is (x, y). A width or height of 0 lets the text size the box; the
  // text breaks at line feeds and, with retourALaLigne, between words to
  // stay inside the box width; the alignment places each line.
  virtual void TraceTexteEnMM(double x, double y, double largeurMM, double hauteurMM, std::wstring const& texte,
                              AligneTexte alignement, bool retourALaLigne) = 0;
  // A straight line in the line colour.
  virtual void LigneEnMM(double x1, double y1, double x2, double y2) = 0;
  // The ellipse inscribed in the box, outlined and filled.
  virtual void EllipseEnMM(double x1, double y1, double x2, double y2) = 0;
  // A bar code of the data in the box; type "39", "128" or "qr"; with
  // legende the data is also written as a caption in the current font.
  virtual void CodeBarreEnMM(double x1, double y1, double x2, double y2, std::wstring const& donnees, bool legende,
                             std::wstring const& type) = 0;
  // Colours are 32-bit platform colour values: red in the low byte, then
  // green, then blue (0 black, 16777215 white); passed on unchanged.
  virtual void ChangeCouleurFond(unsigned couleur) = 0;
  virtual void ChangeCouleurTrace(unsigned couleur) = 0;
  virtual void ChangePolice(police const& p) = 0;
  virtual unsigned DonneCouleurFond() const = 0;
  virtual unsigned DonneCouleurTrace() const = 0;
  // Ends the current page and starts a new one, as the device understands
  // a page.
  virtual void NouvellePage() = 0;
  // Throws away everything drawn and starts again from one empty page,
  // where the device can.
  virtual void Efface() = 0;
  // Hooks around Efface; they do nothing here.
  virtual void AvantEfface();
  virtual void ApresEfface();

  // Geometry, in tenths of a millimetre.
  long long largeur;
  long long hauteur;
  // Scale the device applies to every length and font size.
  ratio zoom;
  // Vertical position of the current origin from the top edge of the page.
  long long origine;
  // Degrees; the shapes set it before drawing texts and bar codes and never
  // put it back.
  int orientation;
  long long margeGauche;
  long long margeDroite;
  long long margeHaut;
  long long margeBas;

 protected:
  // A device's page size, in millimetres.
  ecran(double largeurMM, double hauteurMM);
};

}  // namespace zyl::etats
