// The text shape: the base of every shape that prints a piece of text
// (fixed texts, counters, dates, page numbers, data-bound texts, operations,
// the bar code). It adds to the shape a font, a frame, an orientation,
// clipping, an alignment, word wrap, and a prefix and a suffix around the
// text each kind gives through getString.
//
// Keys after the shape's: "FontName" (unless the kind keeps its own face),
// "FontSize", "FontStyle", "TextColor", "Cadre", "Orientation", "Clipped",
// "Alignement", "WordWrap", "Prefixe", "Suffixe".
#pragma once

#include <string>

#include "zyl/etats/ecran.h"
#include "zyl/etats/forme.h"
#include "zyl/etats/police.h"

namespace zyl::etats {

class Text : public forme {
 public:
  // "Times" 10, black, no style; no frame, not clipped, no word wrap,
  // orientation 0, left-aligned, no prefix nor suffix.
  Text(bande* b, std::wstring const& nom);
  Text(bande* b, std::wstring const& nom, police const& p);
  // Position in millimetres, width and height 0; no frame, left-aligned.
  Text(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, police const& p, unsigned couleurFond,
       bool transparent, int orientation, bool clipped, bool retourALaLigne);

  // Copies the shape's attributes, then the font, frame, orientation,
  // clipping, alignment, word wrap, prefix and suffix (into a text shape).
  void CopieAttributs(forme* autre) const override;
  ~Text() override;
  // The background, then the text.
  void Draw(ecran& e) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  // The text to draw, without prefix and suffix.
  virtual std::wstring getString() const = 0;
  // Whether the face name is read from and written to the file.
  virtual bool ChargePolice() const;

  // The frame (in the background colour) and the text, without the
  // background: prefix, getString() and suffix, each backslash followed by
  // n becoming a line feed, in the box when clipped (else sized by the
  // text), in the shape's orientation, which the surface keeps.
  void DrawText(ecran& e) const;

  police const& getFont() const { return font_; }
  void setFont(police const& p) { font_ = p; }
  bool getFrame() const { return cadre_; }
  void setFrame(bool cadre) { cadre_ = cadre; }
  int getOrientation() const { return orientation_; }
  // Keeps the remainder by 360, with the argument's sign (450 gives 90,
  // -90 stays -90).
  void setOrientation(int degres) { orientation_ = degres % 360; }
  bool getClipped() const { return clipped_; }
  void setClipped(bool clipped) { clipped_ = clipped; }
  AligneTexte getAlignement() const { return alignement_; }
  void setAlignement(AligneTexte alignement) { alignement_ = alignement; }
  bool getWordWrap() const { return wordWrap_; }
  void setWordWrap(bool retour) { wordWrap_ = retour; }
  std::wstring getPrefixe() const { return prefixe_; }
  void setPrefixe(std::wstring const& prefixe) { prefixe_ = prefixe; }
  std::wstring getSuffixe() const { return suffixe_; }
  void setSuffixe(std::wstring const& suffixe) { suffixe_ = suffixe; }

 private:
  police font_{L"Times", 10, 0};
  bool cadre_ = false;
  int orientation_ = 0;
  bool clipped_ = false;
  AligneTexte alignement_ = AligneGauche;
  bool wordWrap_ = false;
  std::wstring prefixe_;
  std::wstring suffixe_;
};

}  // namespace zyl::etats
