// The value of one parameter ($1, $2...) of a statement run with
// parameters (Sgbd::ExecPrepare, OpenPrepare, ExecLot): a text, or NULL.
//
// The value travels apart from the statement's text, as its UTF-8 bytes,
// and the server reads it by the type the statement gives the parameter: it
// is never escaped nor quoted, so no value can change what the statement
// does. Texts are taken byte for byte (quotes, backslashes, line ends, any
// character), except the NUL character, which no text of the database can
// hold: the connection refuses a statement given one, naming the
// parameter. Integers are written in decimal, floating numbers in their
// shortest exact form with '.' as the decimal point, booleans as t and f.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <vector>

namespace zyl::bd {

class Parametre {
 public:
  // NULL.
  Parametre() = default;
  Parametre(std::nullopt_t) {}
  Parametre(std::wstring const& texte);
  Parametre(wchar_t const* texte);
  // A text, or NULL when absent.
  Parametre(std::optional<std::wstring> const& texte);
  Parametre(char const*) = delete;  // a text is wide: its encoding is known
  Parametre(bool valeur);
  template <std::integral Entier>
    requires(!std::same_as<Entier, bool> && !std::same_as<Entier, char> && !std::same_as<Entier, wchar_t> &&
             !std::same_as<Entier, char8_t> && !std::same_as<Entier, char16_t> && !std::same_as<Entier, char32_t>)
  Parametre(Entier valeur) : octets_(std::to_string(valeur)), nul_(false) {}
  Parametre(double valeur);

  bool nul() const { return nul_; }
  // The UTF-8 bytes sent (empty for NULL).
  std::string const& octets() const { return octets_; }

 private:
  std::string octets_;
  bool nul_ = true;
};

using Parametres = std::vector<Parametre>;

// A value the statement reads as text[] ("$1::text[]"): each element
// between double quotes, its quotes and backslashes escaped, so that any
// text comes back as it was.
Parametre TableauTexte(std::vector<std::wstring> const& elements);

}  // namespace zyl::bd
