// The one dynamic value of the system: every business-object field, every
// cell of a database or CSV view and the value of an observer message.
//
// A Variant holds a value of one of seven kinds and converts it on demand.
// Conversions that make no sense (a date as money, a boolean as a date, a
// text that is not a number as a number...) throw
// except::VariantException, titled "Erreur de conversion Variant" with the
// message "La conversion demandée est impossible"; a failed conversion never
// changes the value. Integers become money as HUNDREDTHS (12 gives 0,12 €),
// doubles as units (12.0 gives 12,00 €).
//
// The conversions, by kind held:
//   null     "", 0, 0.0, 0 hundredths, the null date, false
//   text     itself; the leading integer or double («12abc» is 12, a text
//            with no number throws, the empty text is 0); the money reader;
//            the date-time read from it (blank text: the null date); true
//            when the first character is '1'
//   integer  decimal text; itself; exact double; that many hundredths;
//            date throws; != 0
//   double   fixed notation with 6 decimals; truncated toward zero; itself;
//            units as money (rounded to a millionth, then truncated); date
//            throws; != 0
//   date     DD/MM/YYYY HH:MM:SS (empty for the null date); integer,
//            double and money throw; itself; true unless the null date
//   boolean  "1"/"0"; 1/0; 1.0/0.0; money and date throw; itself
//   money    «12,50»; whole units; units; itself; date and boolean throw
//
// SQL() is the literal that generated INSERT and UPDATE statements write
// as it stands: texts in apostrophes with apostrophes doubled (the server
// runs with standard_conforming_strings, so nothing else needs escaping),
// booleans 1 and 0, money as its count of hundredths, doubles in fixed
// notation with 6 decimals and '.', dates quoted, and null.
//
// Two values are equal when their Chaine() texts are, whatever their kinds:
// the integer 1, the text «1» and true are equal; null equals the empty text.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "zyl/datetime.h"
#include "zyl/gere_flux.h"
#include "zyl/money.h"
#include "zyl/valeurphysique.h"

namespace zyl {

class variant;

// Final: containers build and destroy values in place as Variant, and
// gere_flux gives no virtual destructor to destroy through.
class Variant final : public gere_flux {
 public:
  enum Type { tNul = 0, tChaine = 1, tEntier = 2, tFlottant = 3, tDate = 4, tBooleen = 5, tMonnaie = 6 };

  // The null value.
  Variant();
  Variant(Variant const& autre);
  // Takes the other's value; the other becomes null.
  Variant(Variant&& autre) noexcept;
  // Integers.
  Variant(long long valeur);
  Variant(long valeur);
  Variant(int valeur);
  Variant(bool valeur);
  Variant(std::wstring const& texte);
  // A null pointer gives the empty text.
  Variant(wchar_t const* texte);
  // A narrow text would silently become the boolean true.
  Variant(char const*) = delete;
  Variant(double valeur);
  Variant(datetime const& valeur);
  Variant(money const& valeur);
  ~Variant();

  Variant& operator=(Variant const& autre);
  // Exchanges the two values.
  Variant& operator=(Variant&& autre) noexcept;

  // The shared null value.
  static Variant const& VARNUL();

  Type TypeReel() const;

  // The conversions of the value (above).
  std::wstring Chaine() const;
  long long Entier() const;
  double Flottant() const;
  money Monnaie() const;
  datetime DateTime() const;
  bool Booleen() const;
  std::wstring SQL() const;
  // The text shown to users: Chaine(), but money with its symbol («12,50 €»).
  std::wstring Imprime() const;
  // As a physical value: integers and money count units of
  // 10^-decimales, doubles are scaled; texts (and null) are read, unit and
  // decimals ignored; booleans and dates throw.
  ValeurPhysique Valeur(std::wstring const& unite, int decimales) const;

  // True when the value holds data: a text that is not empty, a date that
  // is not the null date, any integer, double, boolean or money; never null.
  bool DonneesPresentes() const;
  // Whether the conversion of the same name makes sense for the kind held
  // (dates answer false to EstDate).
  bool EstChaine() const;
  bool EstEntier() const;
  bool EstFlottant() const;
  bool EstMonnaie() const;
  bool EstBooleen() const;
  bool EstDate() const;

  // Makes the value an empty text and gives that text's storage, for a
  // reader that decodes a text straight into the value. The reference is
  // valid until the value next changes.
  std::wstring& ChaineEnPlace();

  // Give the value a kind and a value in place: the same as assigning a
  // Variant built from the argument, without building one (a reader
  // filling the fields of a list does it once per cell). A value of the
  // same kind is overwritten where it lies; a text keeps its room. When
  // DevientChaine or DevientDate fails for want of memory, the value is
  // unchanged.
  void DevientNul() noexcept;
  void DevientEntier(long long valeur) noexcept;
  void DevientFlottant(double valeur) noexcept;
  void DevientBooleen(bool valeur) noexcept;
  void DevientMonnaie(money const& valeur) noexcept;
  void DevientDate(datetime const& valeur);
  void DevientChaine(std::wstring_view texte);

  // Converts the value to another kind in place; any code that is not a
  // kind, tNul included, gives null. When the conversion throws the value
  // keeps its kind and value.
  void Convertit(Type type);

  // Adds the other value into this one: texts append its text, numbers and
  // money add, booleans or; null stays null; a date throws
  // except::ZYLException ("Erreur", "non implémenté"). An integer or money
  // sum beyond the 64-bit range throws except::VariantException ("entier"
  // or "monnaie" from the same kind) and leaves the value as it was.
  Variant& operator+=(Variant const& autre);

  bool operator==(Variant const& autre) const;
  bool operator!=(Variant const& autre) const { return !(*this == autre); }

  operator std::wstring() const { return Chaine(); }
  operator long long() const { return Entier(); }
  operator long() const { return static_cast<long>(Entier()); }
  operator int() const { return static_cast<int>(Entier()); }
  operator short() const { return static_cast<short>(Entier()); }
  operator double() const { return Flottant(); }
  operator float() const { return static_cast<float>(Flottant()); }
  operator money() const { return Monnaie(); }
  operator datetime() const { return DateTime(); }
  operator bool() const { return Booleen(); }
  // Chaine() as a C string, valid until the value changes or the next call
  // of either.
  wchar_t const* ChaineC() const;
  operator wchar_t const*() const { return ChaineC(); }

  // Writes Chaine().
  std::wostream& ToStream(std::wostream& flux) const override;
  // Not supported: throws except::ZYLException ("Erreur", "Non implémenté")
  // and leaves the value as it was.
  std::wistream& FromStream(std::wistream& flux) override;

  // The room a body has inside the value, and its alignment.
  static constexpr std::size_t tailleCorps = 40;
  static constexpr std::size_t alignementCorps = alignof(void*);

 private:
  // Builds a body of that class in the value's own room.
  template <class Corps, class... Arguments>
  void pose(Arguments&&... arguments);
  // Exchanges the two bodies.
  void echange(Variant& autre) noexcept;
  // Takes the other's body, dropping its own; the other becomes null.
  void remplace(Variant& autre) noexcept;
  // Ends the body before another is built in its room. Only texts and
  // dates own memory: the other bodies are simply built over.
  void libere(Type type) noexcept;

  // The body, always built at the start of stockage. Defined below the
  // body's class: std::launder needs a complete type.
  variant* corps() noexcept;
  variant const* corps() const noexcept;

  // The body lives inside the value, so a number, a boolean, money or a
  // text costs no block of its own: lists of business objects hold
  // hundreds of thousands of values, and each value's size counts.
  alignas(alignementCorps) unsigned char stockage[tailleCorps];
  // The storage behind ChaineC(), made by its first call, so that the
  // values that never need it (nearly all) stay small.
  mutable std::unique_ptr<std::wstring> chaineC;
};

// The body of a Variant: one class per kind (variantNull, variantChaine,
// variantEntier, variantFlottant, variantDate, variantBooleen,
// variantMonnaie), each answering every operation for its kind.
class variant {
 public:
  virtual Variant::Type TypeReel() const = 0;
  virtual std::wstring Chaine() const = 0;
  virtual long long Entier() const = 0;
  virtual double Flottant() const = 0;
  virtual money Monnaie() const = 0;
  virtual datetime DateTime() const = 0;
  virtual bool Booleen() const = 0;
  virtual std::wstring SQL() const = 0;
  virtual std::wstring Imprime() const = 0;
  // A body of the same kind built at the place (room for
  // Variant::tailleCorps bytes), holding a copy of the value, or taking it.
  virtual variant* CopieDans(void* place) const = 0;
  virtual variant* DeplaceDans(void* place) noexcept = 0;
  virtual ValeurPhysique Valeur(std::wstring const& unite, int decimales) const = 0;
  virtual ~variant();
  // No data held (the negation of DonneesPresentes).
  virtual bool EstVide() const = 0;
  virtual bool EstChaine() const = 0;
  virtual bool EstEntier() const = 0;
  virtual bool EstFlottant() const = 0;
  virtual bool EstBooleen() const = 0;
  virtual bool EstMonnaie() const = 0;
  virtual bool EstDate() const = 0;
  virtual bool EstNonNul() const = 0;
  // Adds the other value into this one and returns this body; unchanged
  // when the other's conversion throws.
  virtual variant& Accumule(Variant const& autre) = 0;

 protected:
  variant() = default;
  variant(variant const&) = default;
  variant& operator=(variant const&) = default;
};

inline variant* Variant::corps() noexcept {
  return std::launder(reinterpret_cast<variant*>(stockage));
}
inline variant const* Variant::corps() const noexcept {
  return std::launder(reinterpret_cast<variant const*>(stockage));
}

}  // namespace zyl
