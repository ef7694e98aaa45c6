/*
 * Stores an object's fields in two parts. Names that belong to a shared, sorted DispositionChamps
 * layout live in one raw block of Variants indexed by their place, with one presence bit per
 * place. Any other name goes to an optional ordered map, Autres. Dispose must supply the layout
 * before Place fills slots, and lookups, removal and counting check the layout first and fall back
 * to the map. Iterators are given both a place and a map position so the two parts can be walked
 * in name order.
 */
#include "zyl/metier/Champs.h"

#include <algorithm>
#include <bit>
#include <new>

namespace zyl::metier {

// Sorts by OrdreNoms and keeps only the first of equal names, so each name has exactly one place;
// e.g. {b, a, b} gives a at place 0 and b at place 1.
boost::intrusive_ptr<DispositionChamps const> DispositionChamps::Cree(std::vector<NomChamp> noms) {
  OrdreNoms const avant;
  std::stable_sort(noms.begin(), noms.end(), avant);
  noms.erase(std::unique(noms.begin(), noms.end(),
                         [&avant](NomChamp const& a, NomChamp const& b) { return !avant(a, b) && !avant(b, a); }),
             noms.end());
  noms.shrink_to_fit();
  return boost::intrusive_ptr<DispositionChamps const>(new DispositionChamps(std::move(noms)));
}

// lower_bound gives the first name not before nom, and that name is the match only if nom is not
// before it either.
std::size_t DispositionChamps::place(std::wstring_view nom) const noexcept {
  OrdreNoms const avant;
  auto const trouve = std::lower_bound(noms_.begin(), noms_.end(), nom, avant);
  if (trouve == noms_.end() || avant(nom, *trouve)) return absente;
  return static_cast<std::size_t>(trouve - noms_.begin());
}

// The index of the first name after nom, whether or not nom is in the layout; e.g. with {a, c},
// both "a" and "b" give 1.
std::size_t DispositionChamps::placeApres(std::wstring_view nom) const noexcept {
  return static_cast<std::size_t>(std::upper_bound(noms_.begin(), noms_.end(), nom, OrdreNoms()) - noms_.begin());
}

Champs::Champs(Champs const& autre) : disposition(autre.disposition) {
  if (disposition) {
    std::size_t const n = taillePlaces();
    std::size_t const mots = n <= 64 ? 0 : motsPresences();
    // One block holds the n values and, past 64 places, the presence words after them; e.g. 100
    // places take 100 Variants and 2 words. With 64 places or fewer there is no word after the
    // values.
    void* const bloc = ::operator new(n * sizeof(Variant) + mots * sizeof(std::uint64_t));
    auto* const copies = static_cast<Variant*>(bloc);
    std::size_t faites = 0;
    try {
      // faites counts the values built so far, so a copy that throws destroys exactly those, in
      // reverse, before the block is freed and the error passes on.
      for (; faites < n; ++faites) new (copies + faites) Variant(autre.valeurs[faites]);
    } catch (...) {
      while (faites > 0) copies[--faites].~Variant();
      ::operator delete(bloc);
      throw;
    }
    valeurs = copies;
    presentes = autre.presentes;
    std::copy_n(autre.presences(), n <= 64 ? 1 : mots, presences());
  }
  if (autre.autres) autres = std::make_unique<Autres>(*autre.autres);
}

Champs::Champs(Champs&& autre) noexcept
    : disposition(std::move(autre.disposition)),
      valeurs(std::exchange(autre.valeurs, nullptr)),
      presentes(std::exchange(autre.presentes, 0)),
      autres(std::move(autre.autres)) {}

Champs& Champs::operator=(Champs const& autre) {
  if (this != &autre) *this = Champs(autre);
  return *this;
}

Champs& Champs::operator=(Champs&& autre) noexcept {
  if (this != &autre) {
    clear();
    disposition = std::move(autre.disposition);
    valeurs = std::exchange(autre.valeurs, nullptr);
    presentes = std::exchange(autre.presentes, 0);
    autres = std::move(autre.autres);
  }
  return *this;
}

Champs::~Champs() { libereValeurs(); }

void Champs::libereValeurs() noexcept {
  if (valeurs == nullptr) return;
  for (std::size_t i = taillePlaces(); i > 0; --i) valeurs[i - 1].~Variant();
  ::operator delete(valeurs);
  valeurs = nullptr;
}

void Champs::Dispose(boost::intrusive_ptr<DispositionChamps const> nouvelle) {
  clear();
  if (!nouvelle || nouvelle->taille() == 0) return;
  std::size_t const n = nouvelle->taille();
  std::size_t const mots = n <= 64 ? 0 : (n + 63) / 64;
  void* const bloc = ::operator new(n * sizeof(Variant) + mots * sizeof(std::uint64_t));
  // A null value is made without failing.
  auto* const nulles = static_cast<Variant*>(bloc);
  // Every slot starts as a null Variant, and the words after the values are zeroed, so no place is
  // present until Place marks it.
  for (std::size_t i = 0; i < n; ++i) new (nulles + i) Variant();
  std::fill_n(reinterpret_cast<std::uint64_t*>(nulles + n), mots, std::uint64_t{0});
  // The layout is taken only once the block is ready, so a failed allocation leaves the object
  // cleared.
  valeurs = nulles;
  disposition = std::move(nouvelle);
}

Variant& Champs::Place(std::size_t place) noexcept {
  // Marks the place present before handing out its slot, so writing through the reference needs no
  // other step; place is not checked and must be below the layout's size.
  presences()[place / 64] |= std::uint64_t{1} << (place % 64);
  return valeurs[place];
}

std::size_t Champs::presenteDes(std::size_t place) const noexcept {
  std::size_t const n = taillePlaces();
  std::uint64_t const* const bits = presences();
  while (place < n) {
    std::uint64_t const mot = bits[place / 64] >> (place % 64);
    // countr_zero skips the absent places in the shifted word; e.g. from place 70, word 1 shifted
    // by 6 being 0b1000 gives place 73. min keeps the result at most n.
    if (mot != 0) return std::min(n, place + static_cast<std::size_t>(std::countr_zero(mot)));
    // A word with nothing left jumps to the first place of the next word, e.g. from 70 to 128.
    place = (place / 64 + 1) * 64;
  }
  return n;
}

Champs::Autres& Champs::autresOuVide() const noexcept {
  // Never written: iterators of an object without a map of its own walk
  // this one's empty range.
  static Autres vide;
  return autres ? *autres : vide;
}

Champs::Autres::iterator Champs::autresApres(std::wstring_view nom) const {
  Autres& carte = autresOuVide();
  return carte.empty() ? carte.end() : carte.upper_bound(nom);
}

std::size_t Champs::placeApres(std::wstring_view nom) const noexcept {
  if (!disposition) return 0;
  return presenteDes(disposition->placeApres(nom));
}

Champs::iterator Champs::trouve(std::wstring_view nom) {
  if (disposition) {
    std::size_t const place = disposition->place(nom);
    if (place != DispositionChamps::absente) {
      // A layout name is answered from the values alone, and one that is not present yields end().
      if (!presente(place)) return end();
      return iterator(this, place, autresApres(nom));
    }
  }
  if (!autres) return end();
  auto const trouve = autres->find(nom);
  if (trouve == autres->end()) return end();
  // A map name is paired with the first present place after it, so the iterator goes on with the
  // layout names that follow.
  return iterator(this, placeApres(nom), trouve);
}

bool Champs::contient(std::wstring_view nom) const {
  if (disposition) {
    std::size_t const place = disposition->place(nom);
    if (place != DispositionChamps::absente) return presente(place);
  }
  return autres && autres->find(nom) != autres->end();
}

Champs::size_type Champs::retire(std::wstring_view nom) {
  if (disposition) {
    std::size_t const place = disposition->place(nom);
    if (place != DispositionChamps::absente) {
      if (!presente(place)) return 0;
      valeurs[place] = Variant();
      presences()[place / 64] &= ~(std::uint64_t{1} << (place % 64));
      return 1;
    }
  }
  if (!autres) return 0;
  auto const trouve = autres->find(nom);
  if (trouve == autres->end()) return 0;
  autres->erase(trouve);
  return 1;
}

Champs::size_type Champs::size() const noexcept {
  size_type n = autres ? autres->size() : 0;
  if (disposition) {
    std::uint64_t const* const bits = presences();
    for (std::size_t i = 0; i < motsPresences(); ++i) n += static_cast<size_type>(std::popcount(bits[i]));
  }
  return n;
}

void Champs::clear() noexcept {
  // The values are freed first, while the layout that sized them is still held.
  libereValeurs();
  disposition.reset();
  presentes = 0;
  autres.reset();
}

}  // namespace zyl::metier
