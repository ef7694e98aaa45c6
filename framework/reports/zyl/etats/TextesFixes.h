// The text shapes whose text does not come from the report's view: a
// constant text, a constant text in a coloured frame, the row counter of a
// band, the current date or time, the page number, the page count and the
// pass of a band. Each registers with the shape factory under its class
// name; each has the text shape's constructors.
#pragma once

#include <cstdint>
#include <string>

#include "zyl/etats/Text.h"
#include "zyl/etats/fabrique.h"

namespace zyl::etats {

// A constant text; key "Texte".
class Fixed : public Text {
 public:
  using Text::Text;

  std::wstring getTypeName() const override;
  void CopieAttributs(forme* autre) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  std::wstring getString() const override { return texte_; }

  std::wstring const& getValue() const { return texte_; }
  void setValue(std::wstring const& texte) { texte_ = texte; }

 private:
  std::wstring texte_;
};

// A constant text in a frame of its own: the frame is outlined in the line
// colour and filled with the background colour (whatever the transparency),
// its top-left corner moved by the offsets. Keys "LineColor",
// "DecalCadreX", "DecalCadreY" after those of Fixed.
class GroupBox : public Fixed {
 public:
  using Fixed::Fixed;

  std::wstring getTypeName() const override;
  void CopieAttributs(forme* autre) const override;
  void Draw(ecran& e) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;

  unsigned getColor() const { return couleurLigne_; }
  void setColor(unsigned couleur) { couleurLigne_ = couleur; }
  double getDecalX() const { return decalX_; }
  void setDecalX(double mm) { decalX_ = mm; }
  double getDecalY() const { return decalY_; }
  void setDecalY(double mm) { decalY_ = mm; }

 private:
  unsigned couleurLigne_ = 0;
  double decalX_ = -1.0;
  double decalY_ = 0.0;
};

// The row counter reached through the band's master chain.
class Counter : public Text {
 public:
  using Text::Text;

  std::wstring getTypeName() const override;
  std::wstring getString() const override;
};

// Today's date (DD/MM/YYYY), the time now (HH:MM:SS) or both; any other
// kind prints nothing. Key "TypeDate".
class DateText : public Text {
 public:
  enum TypeDate : std::int32_t { Date = 0, Heure = 1, DateHeure = 2 };

  using Text::Text;

  std::wstring getTypeName() const override;
  void CopieAttributs(forme* autre) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  std::wstring getString() const override;

  TypeDate getType() const { return type_; }
  void setType(TypeDate const& type) { type_ = type; }

 private:
  TypeDate type_ = Date;
};

// The current page; with a separator, followed by it and the page count
// ("3/12"). Key "Separateur".
class NumPage : public Text {
 public:
  using Text::Text;

  std::wstring getTypeName() const override;
  void CopieAttributs(forme* autre) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  std::wstring getString() const override;

  std::wstring getSeparateur() const { return separateur_; }
  void setSeparateur(std::wstring const& separateur) { separateur_ = separateur; }

 private:
  std::wstring separateur_;
};

// The page count.
class NbrPages : public Text {
 public:
  using Text::Text;

  std::wstring getTypeName() const override;
  std::wstring getString() const override;
};

// The pass of the band being drawn, from 1.
class NumBande : public Text {
 public:
  using Text::Text;

  std::wstring getTypeName() const override;
  std::wstring getString() const override;
};

using CreateFixed = CreateurDe<Fixed>;
using CreateGroupBox = CreateurDe<GroupBox>;
using CreateCounter = CreateurDe<Counter>;
using CreateDateText = CreateurDe<DateText>;
using CreateNumPage = CreateurDe<NumPage>;
using CreateNbrPages = CreateurDe<NbrPages>;
using CreateNumBande = CreateurDe<NumBande>;

}  // namespace zyl::etats
