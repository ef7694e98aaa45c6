// The carrier's own identity for the DISPOR interchange, read from the
// settings table "parametres" (key cle, value valeur) at every call.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

namespace zyl::bd {
class Sgbd;
}

namespace zyl::bavrin {

class transporteur {
 public:
  transporteur() = delete;

  // The carrier's reference in the interchange (key "referenceinovert") and
  // its name (key "nom"): the value of the first row the database gives,
  // empty text when the key has no row or a null value.
  static std::wstring referenceInovert(boost::shared_ptr<bd::Sgbd> const& base);
  static std::wstring nom(boost::shared_ptr<bd::Sgbd> const& base);
};

}  // namespace zyl::bavrin
