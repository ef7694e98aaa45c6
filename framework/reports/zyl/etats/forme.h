// The shape: a rectangle positioned in its band, with a name, a fill colour,
// a transparency flag and a Z order, and the common keys of its subsection
// in a report definition file. Every kind of shape derives from it and is
// created by kind name through the shape factory (fabrique.h).
//
// Geometry is kept in whole tenths of a millimetre, relative to the band's
// top-left corner; the interface speaks millimetres.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "zyl/non_copiable.h"
#include "zyl/observateur.h"

namespace zyl::params {
class param;
}

namespace zyl::etats {

class bande;
class ecran;

class forme : public non_copiable, public sujet {
 public:
  // Left and top 0, width and height 10 mm, white, transparent, the next Z
  // of the process; an empty name is replaced by a generated one (FindName).
  // A name setNom refuses throws as it does.
  forme(bande* b, std::wstring const& nom);
  // Position and size in millimetres (truncated to tenths), fill colour and
  // transparency, the next Z; an empty name stays empty.
  forme(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, double largeurMM, double hauteurMM,
        unsigned couleurFond, bool transparent);

  // The kind's name, as the factory knows it and as "Type" stores it.
  virtual std::wstring getTypeName() const = 0;
  // Copies the attributes into another shape: the position moved 0.2 mm
  // right and down (held at the bounds), the size, the colour, the transparency and the Z; not
  // the name nor the band. Kinds copy their own attributes after these.
  virtual void CopieAttributs(forme* autre) const;
  virtual ~forme();
  // The background: unless transparent, the box filled and outlined in the
  // fill colour.
  virtual void Draw(ecran& e) const;
  // Reads and writes the common keys of the shape's subsection (the current
  // section): "Left", "Top", "Width", "Height", "BackColor", "Transparent",
  // "ZOrder"; Save writes "Type" first. Kinds add their keys after these.
  virtual void Load(params::param& p);
  virtual void Save(params::param& p) const;

  // Paints the box white, whatever the transparency.
  void UnDraw(ecran& e) const;

  bande* getBande() const { return bande_; }
  void setBande(bande* b) { bande_ = b; }
  std::wstring const& getNom() const { return nom_; }
  // An empty name, the name "Params" that a band keeps for its settings, or
  // a name that cannot name the shape's section in the definition file (an
  // XML name: a letter or "_" first, then letters, digits, "_", "-", ".")
  // throws except::ZYLException "Saisie d'une forme" and leaves the name as
  // it was. Uniqueness in the band is not checked.
  void setNom(std::wstring const& nom);
  // An empty name becomes "Forme" followed by the process's generated-name
  // counter, first raised by one; a shape with a name keeps it.
  void FindName();

  double getGaucheEnMM() const { return gauche_ / 10.0; }
  double getHautEnMM() const { return haut_ / 10.0; }
  double getLargeurEnMM() const { return static_cast<double>(largeur_) / 10.0; }
  double getHauteurEnMM() const { return static_cast<double>(hauteur_) / 10.0; }
  double getDroitEnMM() const { return (gauche_ + static_cast<double>(largeur_)) / 10.0; }
  double getBasEnMM() const { return (haut_ + static_cast<double>(hauteur_)) / 10.0; }
  std::int32_t getGaucheEnDixiemeDeMM() const { return gauche_; }
  std::int32_t getHautEnDixiemeDeMM() const { return haut_; }
  std::uint64_t getLargeurEnDixiemeDeMM() const { return largeur_; }
  std::uint64_t getHauteurEnDixiemeDeMM() const { return hauteur_; }
  void setPositionEnMM(double gaucheMM, double hautMM);
  void setTailleEnMM(double largeurMM, double hauteurMM);
  // Adds dx and dy millimetres, truncating the results to tenths.
  void DeplaceEnMM(double dx, double dy);

  unsigned getBackColor() const { return couleurFond_; }
  void setBackColor(unsigned couleur) { couleurFond_ = couleur; }
  bool isTransparent() const { return transparent_; }
  void setTransparent(bool transparent) { transparent_ = transparent; }

  int Z() const { return z_; }
  // Stores Z, then has the band re-sort its shapes.
  void setZ(int z);
  // Lowers Z by one, not below 0; raises it by one. Neither re-sorts.
  void Up();
  void Down();

  // Whether the point (mm) lies in the box, edges included.
  bool isClickedEnMM(double x, double y) const;

  // A new shape of the same kind for the same band, with a generated name,
  // carrying this shape's attributes (CopieAttributs). It is not added to
  // the band.
  std::unique_ptr<forme> Clone() const;

  // A hold that expires when the shape is destroyed, for those that keep a
  // pointer to it (the operations observing it).
  std::weak_ptr<void const> Vie() const { return vie_; }

 private:
  std::int32_t gauche_ = 0;
  std::int32_t haut_ = 0;
  std::uint64_t largeur_ = 100;
  std::uint64_t hauteur_ = 100;
  std::wstring nom_;
  unsigned couleurFond_ = 16777215;
  bool transparent_ = true;
  int z_;
  bande* bande_;
  std::shared_ptr<void const> vie_ = std::make_shared<char const>(0);
};

}  // namespace zyl::etats
