// The bar code shape: a data-bound text (ObjText) handed to the output
// surface as a symbol of its symbology ("39", "128" or "qr"; the device
// refuses any other) instead of letters, with the text as a legend when
// asked.
//
// Drawing: the text font and the orientation go to the surface (the
// orientation turns the whole symbol and stays set); the box is painted in
// the background colour, or white when transparent, so a symbol always has
// a light ground; then, in black, CodeBarreEnMM over the box with the text,
// the legend flag and the symbology.
//
// Keys after those of ObjText: "TypeCB" (text) and "Legende" (1 or 0). The
// face name ("FontName") is neither read nor written: the legend keeps the
// face the shape was built with.
#pragma once

#include <string>

#include "zyl/etats/ObjText.h"
#include "zyl/etats/fabrique.h"

namespace zyl::etats {

class BarCode : public ObjText {
 public:
  // The text shape's default font; no symbology; with a legend.
  BarCode(bande* b, std::wstring const& nom);
  // The font of that face, size 5, no style, black.
  BarCode(bande* b, std::wstring const& nom, std::wstring const& nomPolice);
  // Position and size in millimetres; the font of that face, its size the
  // height truncated to whole points; painted white (not transparent).
  BarCode(bande* b, std::wstring const& nom, std::wstring const& nomPolice, double gaucheMM, double hautMM,
          double largeurMM, double hauteurMM);

  std::wstring getTypeName() const override;
  // The data-bound text's attributes, then the symbology and the legend
  // flag (into a bar code).
  void CopieAttributs(forme* autre) const override;
  void Draw(ecran& e) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  bool ChargePolice() const override;

  std::wstring const& getTypeCB() const { return typeCB_; }
  void setTypeCB(std::wstring const& type) { typeCB_ = type; }
  bool getLegende() const { return legende_; }
  void setLegende(bool legende) { legende_ = legende; }

 private:
  std::wstring typeCB_;
  bool legende_ = true;
};

using CreateBarCode = CreateurDe<BarCode>;

}  // namespace zyl::etats
