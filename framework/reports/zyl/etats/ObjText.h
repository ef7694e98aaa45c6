// Data-bound texts. ObjText prints values of the current row of the
// report's view, mixed with literal texts, and publishes what it printed to
// its observers (its band, and the operations that total it).
// TextIfNotNull and TextIfNull print a fixed text or nothing, according to
// a field of the row.
//
// The line of an ObjText is stored under "NomChamp" as its pieces separated
// by ";", a literal between two "#" ("nom;#, #;prenom"); "NbDecimales"
// fixes the decimals of a lone floating field (-1: as the value writes
// itself). "Unite", when the section holds it and it is not empty, shows a
// lone number field as a quantity of that unit, the way the user reads
// numbers: "12,5 kg" (see getString). The conditional texts add "Texte".
#pragma once

#include <string>
#include <vector>

#include "zyl/etats/Text.h"
#include "zyl/etats/fabrique.h"

namespace zyl::etats {

class ObjText : public Text {
 public:
  using Text::Text;

  std::wstring getTypeName() const override;
  // Copies the text shape's attributes and the line; the number of
  // decimals of the other shape is left as it is.
  void CopieAttributs(forme* autre) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  // A line of one field: its value, published first as a message with an
  // empty text; with a unit, a whole or floating value as a quantity of it
  // (below); else a floating value with the set decimals, the null
  // date-time as nothing, any other value as it writes itself. A line of one
  // literal: that literal. Any other line: the pieces joined, fields as
  // their values' texts, then published as a message of that text and a
  // null value.
  //
  // A quantity: the value as a physical value of the unit with the set
  // decimals (Variant::Valeur: a whole number counts units of 10^-decimals,
  // so grams with 3 decimals are kilograms; a floating value is the
  // quantity itself; 6 decimals at most, 0 for a whole number and 6 for a
  // floating one when none is set), written with a decimal comma and
  // without trailing zeros, then a blank and the unit: 12500 gives
  // "12,5 kg", 6.25 "6,25 kg", 2000 "2 kg".
  std::wstring getString() const override;

  // Replaces the line by the pieces of its text form; an empty item ends
  // the reading, and a literal loses its first and last characters.
  void ReadLine(std::wstring const& texte);
  std::wstring BuildLine() const;
  // Piece i in its text form; setField takes a literal between "#". A
  // position outside the line throws std::out_of_range.
  std::wstring getField(int i) const;
  void setField(int i, std::wstring const& valeur);
  int getFields() const { return static_cast<int>(ligne_.size()); }
  // New pieces are empty fields.
  void setFields(int n);

  int getNbDecimales() const { return nbDecimales_; }
  void setNbDecimales(int decimales) { nbDecimales_ = decimales; }
  // Written only when not empty.
  std::wstring const& getUnite() const { return unite_; }
  void setUnite(std::wstring const& unite) { unite_ = unite; }

 private:
  struct Morceau {
    std::wstring texte;
    bool litteral = false;
  };
  static Morceau morceau(std::wstring const& forme);

  std::vector<Morceau> ligne_;
  int nbDecimales_ = -1;
  std::wstring unite_;
};

// Prints its fixed text when the line's text reads as a whole number other
// than 0 ("12 kg" yes; "0", "0.5", "", "abc" no); the background is always
// drawn.
class TextIfNotNull : public ObjText {
 public:
  using ObjText::ObjText;

  std::wstring getTypeName() const override;
  void CopieAttributs(forme* autre) const override;
  void Draw(ecran& e) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  // The fixed text.
  std::wstring getString() const override;
  // Whether the text is drawn for the current row (publishes the line's
  // value as ObjText does).
  virtual bool Affichable() const;

  std::wstring const& getTexte() const { return texte_; }
  void setTexte(std::wstring const& texte) { texte_ = texte; }

 private:
  std::wstring texte_;
};

// The opposite rule.
class TextIfNull : public TextIfNotNull {
 public:
  using TextIfNotNull::TextIfNotNull;

  std::wstring getTypeName() const override;
  bool Affichable() const override;
};

using CreateObjText = CreateurDe<ObjText>;
using CreateTextIfNotNull = CreateurDe<TextIfNotNull>;
using CreateTextIfNull = CreateurDe<TextIfNull>;

}  // namespace zyl::etats
