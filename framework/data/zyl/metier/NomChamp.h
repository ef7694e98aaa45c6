// The name of a business object's field: the key of Objet::champs.
//
// A loaded list holds hundreds of thousands of objects bearing the same few
// names, and a wide name longer than three characters costs a heap block of
// its own in every one of them. A NomChamp built from a text therefore
// refers to the one copy of that text that the process keeps: the table of
// shared names only grows (a shared name is never freed, so keys are
// copied and outlive any object freely), is guarded by a mutex and holds at
// most NombreMaxPartages names and OctetsMaxPartages bytes of text; past
// that, a name keeps a copy of its own, as it does with Propre.
//
// A key reads as the const std::wstring of its text (it converts to one
// implicitly) and compares with OrdreNoms, the order of field names: case
// ignored, any mix of keys and texts, no key built to look a text up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "zyl/textes.h"

namespace zyl::metier {

class NomChamp {
 public:
  // The names the table of shared names holds at most, and the bytes of
  // their texts.
  static constexpr std::size_t NombreMaxPartages = 16384;
  static constexpr std::size_t OctetsMaxPartages = std::size_t{4} << 20;

  // The empty name.
  NomChamp() noexcept;
  // The shared name of the text (its own copy when the table is full).
  NomChamp(std::wstring_view nom);
  NomChamp(std::wstring const& nom) : NomChamp(std::wstring_view(nom)) {}
  NomChamp(wchar_t const* nom) : NomChamp(std::wstring_view(nom != nullptr ? nom : L"")) {}
  // A name with a copy of its own, never shared.
  static NomChamp Propre(std::wstring nom);

  NomChamp(NomChamp const& autre);
  // The other becomes the empty name.
  NomChamp(NomChamp&& autre) noexcept : bits(autre.bits) { autre.bits = vide(); }
  NomChamp& operator=(NomChamp const& autre);
  NomChamp& operator=(NomChamp&& autre) noexcept;
  ~NomChamp();

  std::wstring const& texte() const noexcept {
    return *reinterpret_cast<std::wstring const*>(bits & ~std::uintptr_t{1});
  }
  operator std::wstring const&() const noexcept { return texte(); }
  // Whether the text is the process's shared copy.
  bool EstPartage() const noexcept { return (bits & 1) == 0; }

  // The number of names the table of shared names holds.
  static std::size_t NombrePartages();

  // The text's own operations, so that code written for std::wstring keys
  // reads the same: concatenation, exact comparison (case counts, as
  // between texts) and writing to a stream.
  friend std::wstring operator+(NomChamp const& a, NomChamp const& b) { return a.texte() + b.texte(); }
  friend std::wstring operator+(NomChamp const& a, std::wstring const& b) { return a.texte() + b; }
  friend std::wstring operator+(std::wstring const& a, NomChamp const& b) { return a + b.texte(); }
  friend std::wstring operator+(NomChamp const& a, wchar_t const* b) { return a.texte() + b; }
  friend std::wstring operator+(wchar_t const* a, NomChamp const& b) { return a + b.texte(); }
  friend std::wstring operator+(NomChamp const& a, wchar_t b) { return a.texte() + b; }
  friend std::wstring operator+(wchar_t a, NomChamp const& b) { return a + b.texte(); }
  friend bool operator==(NomChamp const& a, NomChamp const& b) noexcept { return a.texte() == b.texte(); }
  friend bool operator==(NomChamp const& a, std::wstring const& b) noexcept { return a.texte() == b; }
  friend bool operator==(NomChamp const& a, wchar_t const* b) noexcept { return a.texte() == b; }
  friend std::wostream& operator<<(std::wostream& flux, NomChamp const& nom) { return flux << nom.texte(); }

 private:
  explicit NomChamp(std::uintptr_t bits) noexcept : bits(bits) {}
  static std::uintptr_t vide() noexcept;
  void libere() noexcept;

  // The address of the text; its lowest bit set (texts are aligned) when
  // the name owns it.
  std::uintptr_t bits;
};

// The order of field names (LessIgnoreCase) on keys and texts alike.
struct OrdreNoms {
  using is_transparent = void;

  static std::wstring_view vue(NomChamp const& nom) noexcept { return nom.texte(); }
  static std::wstring_view vue(std::wstring const& nom) noexcept { return nom; }
  static std::wstring_view vue(std::wstring_view nom) noexcept { return nom; }
  static std::wstring_view vue(wchar_t const* nom) noexcept { return nom != nullptr ? nom : L""; }

  template <class Gauche, class Droite>
  bool operator()(Gauche const& gauche, Droite const& droite) const noexcept {
    std::wstring_view const g = vue(gauche);
    std::wstring_view const d = vue(droite);
    // One shared text is one name.
    if (g.data() == d.data() && g.size() == d.size()) return false;
    return LessIgnoreCase::avant(g, d);
  }
};

}  // namespace zyl::metier
