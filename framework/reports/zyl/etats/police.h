// The font of the report engine: a face name, a size in points, a colour and
// a set of style marks. Text shapes store it in report definition files as
// four keys; its own stream form is "name size colour styles", for example
// "Times 10 255 5" for a bold italic Times of size 10 in colour 255.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "zyl/gere_flux.h"

namespace zyl::etats {

class police : public gere_flux {
 public:
  // The style marks; the style word of a font is the sum of its marks.
  enum style : unsigned { Gras = 1, Souligne = 2, Italique = 4, Barre = 8 };

  // The size keeps the integer part of the given one (truncated toward
  // zero); no style.
  police(std::wstring const& nom, double taille, unsigned couleur);
  police(police const&) = default;
  police& operator=(police const&) = default;
  virtual ~police() = default;

  std::wstring const& getNom() const { return nom; }
  void setNom(std::wstring const& valeur) { nom = valeur; }
  std::int32_t getTaille() const { return taille; }
  void setTaille(std::int32_t valeur) { taille = valeur; }
  // A colour number handed unchanged to the output surface.
  unsigned getCouleur() const { return couleur; }
  void setCouleur(unsigned valeur) { couleur = valeur; }
  std::set<style> const& Styles() const { return styles; }

  // Adds (no change when present) or removes a style.
  police& operator<<(style s);
  police& operator>>(style s);
  bool Contient(style s) const;
  // The sum of the styles held.
  unsigned StyleInt() const;
  // Empties the set, then adds the style of each of the bits 1, 2, 4 and 8
  // set in the word; other bits are ignored.
  void IntStyle(unsigned mot);

  // Name, size, colour and style word, separated by one blank.
  std::wostream& ToStream(std::wostream& flux) const override;
  // Reads one blank-delimited word as the name, then the size, the colour
  // and the style word. A field that does not parse becomes 0 and leaves the
  // stream failed; the fields after it keep their values and the style set
  // ends empty. A name holding blanks therefore does not come back.
  std::wistream& FromStream(std::wistream& flux) override;

  // The family names of the fonts installed on the machine, sorted by
  // character codes. Asked of the system once per process; fonts installed
  // later are not seen.
  static std::vector<std::wstring> NomsPolices();

  // Same name, size, colour and styles.
  bool operator==(police const& autre) const;

 private:
  std::wstring nom;
  std::int32_t taille;
  unsigned couleur;
  std::set<style> styles;
};

}  // namespace zyl::etats
