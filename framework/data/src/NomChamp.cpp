/*
 * Interns field names. bits holds the address of a std::wstring: either one in a process-wide
 * table shared by every equal name, or a heap copy owned by this name and marked by setting the
 * lowest address bit. The table is bounded in count and in bytes, and once it is full, new names
 * become owned copies. All empty names point to one static empty text.
 */
#include "zyl/metier/NomChamp.h"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace zyl::metier {

namespace {

struct Hachage {
  using is_transparent = void;
  // Both functors take string views and are transparent, so find accepts a wstring_view without
  // building a std::wstring.
  std::size_t operator()(std::wstring_view nom) const noexcept { return std::hash<std::wstring_view>()(nom); }
};

struct Egalite {
  using is_transparent = void;
  bool operator()(std::wstring_view a, std::wstring_view b) const noexcept { return a == b; }
};

// The shared names. Never destroyed: keys held by objects of static
// storage may still read their names while the process ends.
struct Partages {
  std::mutex verrou;
  // Nodes never move, so the address of a text stays valid as the table
  // grows.
  std::unordered_set<std::wstring, Hachage, Egalite> noms;
  std::size_t octets = 0;
};

Partages& partages() {
  static Partages* const table = new Partages;
  return *table;
}

std::wstring const& texteVide() {
  static std::wstring const* const vide = new std::wstring;
  return *vide;
}

std::uintptr_t adresse(std::wstring const& texte) { return reinterpret_cast<std::uintptr_t>(&texte); }

std::uintptr_t propre(std::wstring&& texte) { return adresse(*new std::wstring(std::move(texte))) | 1; }

}  // namespace

static_assert(alignof(std::wstring) >= 2, "the lowest bit of a text's address marks an owned name");

std::uintptr_t NomChamp::vide() noexcept { return adresse(texteVide()); }

NomChamp::NomChamp() noexcept : bits(vide()) {}

NomChamp::NomChamp(std::wstring_view nom) : bits(0) {
  if (nom.empty()) {
    bits = vide();
    return;
  }
  Partages& table = partages();
  {
    std::lock_guard const garde(table.verrou);
    auto const trouve = table.noms.find(nom);
    if (trouve != table.noms.end()) {
      bits = adresse(*trouve);
      return;
    }
    std::size_t const octets = nom.size() * sizeof(wchar_t);
    // Written as a subtraction so the sum cannot overflow; e.g. with 10 bytes left, a 6-character
    // name of 2-byte characters (12 bytes) is not shared.
    if (table.noms.size() < NombreMaxPartages && octets <= OctetsMaxPartages - table.octets) {
      bits = adresse(*table.noms.emplace(nom).first);
      table.octets += octets;
      return;
    }
  }
  // The copy is made outside the lock, since it is owned and seen by no other name.
  bits = propre(std::wstring(nom));
}

NomChamp NomChamp::Propre(std::wstring nom) { return NomChamp(propre(std::move(nom))); }

// A shared name copies the address, while an owned one gets a fresh owned copy rather than a table
// lookup.
NomChamp::NomChamp(NomChamp const& autre) : bits(autre.EstPartage() ? autre.bits : propre(std::wstring(autre.texte()))) {}

NomChamp& NomChamp::operator=(NomChamp const& autre) {
  if (this != &autre) *this = NomChamp(autre);
  return *this;
}

NomChamp& NomChamp::operator=(NomChamp&& autre) noexcept {
  if (this != &autre) {
    libere();
    bits = autre.bits;
    // The source falls back to the empty name, so its destructor frees nothing.
    autre.bits = vide();
  }
  return *this;
}

NomChamp::~NomChamp() { libere(); }

void NomChamp::libere() noexcept {
  if (!EstPartage()) delete &texte();
  bits = vide();
}

std::size_t NomChamp::NombrePartages() {
  Partages& table = partages();
  std::lock_guard const garde(table.verrou);
  return table.noms.size();
}

}  // namespace zyl::metier
