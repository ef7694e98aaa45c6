// The streaming interface of every value type of the framework (dates,
// times, money, ratios, physical values, the Variant, observer messages,
// sort keys): each writes its text form to, and reads it from, a wide
// text stream.
#pragma once

#include <iosfwd>

namespace zyl {

class gere_flux {
 public:
  // Writes the value's text form into the stream and returns the stream.
  virtual std::wostream& ToStream(std::wostream& flux) const = 0;
  // Reads the value from its text form and returns the stream.
  virtual std::wistream& FromStream(std::wistream& flux) = 0;

 protected:
  // Values are never destroyed through this interface.
  gere_flux() = default;
  gere_flux(gere_flux const&) = default;
  gere_flux& operator=(gere_flux const&) = default;
  ~gere_flux() = default;
};

// flux << valeur calls valeur.ToStream(flux).
std::wostream& operator<<(std::wostream& flux, gere_flux const& valeur);
// flux >> valeur calls valeur.FromStream(flux).
std::wistream& operator>>(std::wistream& flux, gere_flux& valeur);

}  // namespace zyl
