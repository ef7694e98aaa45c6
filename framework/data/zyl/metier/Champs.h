// The fields of a business object: Variant values by name, names matched
// without regard to case and visited in name order, with the interface of
// a map (operator[], find, count, try_emplace, erase, iteration giving the
// name as first and the value as second).
//
// A loaded list holds hundreds of thousands of objects with the same
// fields. Their names and order are therefore laid out once per result, in
// a DispositionChamps every object of the result shares, and an object
// keeps only the values of that layout, side by side in one block sized
// once. A field the layout does not name (set later on one object, or on an
// object that was never loaded) goes into a map of the object's own; it
// never touches the other objects of the list.
//
// A field's value never moves while the field exists: references stay
// valid while other fields are added (classes write champs[a] = champs[b]).
//
// Iterators visit the fields in name order; dereferenced, they give a pair
// of references (name, value), so that `auto const& [nom, valeur]` and
// `it->second` read as with a map. Adding or removing a field invalidates
// iterators, not references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

#include "zyl/metier/NomChamp.h"
#include "zyl/variant.h"

namespace zyl::metier {

// The names of the fields an object may hold side by side, in name order,
// each once; immutable, shared by the objects laid out with it.
class DispositionChamps : public boost::intrusive_ref_counter<DispositionChamps, boost::thread_safe_counter> {
 public:
  static constexpr std::size_t absente = static_cast<std::size_t>(-1);

  // The names sorted by field order; of names equal but for case, the
  // first given stays.
  static boost::intrusive_ptr<DispositionChamps const> Cree(std::vector<NomChamp> noms);

  std::size_t taille() const noexcept { return noms_.size(); }
  NomChamp const& nom(std::size_t place) const noexcept { return noms_[place]; }
  // The place of the name (case ignored), or absente.
  std::size_t place(std::wstring_view nom) const noexcept;
  // The first place whose name comes after the name.
  std::size_t placeApres(std::wstring_view nom) const noexcept;

 private:
  explicit DispositionChamps(std::vector<NomChamp> noms) : noms_(std::move(noms)) {}
  std::vector<NomChamp> noms_;
};

class Champs {
  using Autres = std::map<NomChamp, Variant, OrdreNoms>;

  template <bool Constant>
  class Iterateur {
    using Proprietaire = std::conditional_t<Constant, Champs const, Champs>;
    using IterateurAutres = std::conditional_t<Constant, Autres::const_iterator, Autres::iterator>;
    using Valeur = std::conditional_t<Constant, Variant const, Variant>;

   public:
    using iterator_category = std::input_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using reference = std::pair<NomChamp const&, Valeur&>;
    using value_type = reference;
    struct Fleche {
      reference champ;
      reference const* operator->() const noexcept { return &champ; }
    };
    using pointer = Fleche;

    Iterateur() = default;
    // An iterator converts to its constant form.
    operator Iterateur<true>() const noexcept { return Iterateur<true>(champs, place, autre); }

    reference operator*() const {
      if (dansPlaces()) return reference(champs->disposition->nom(place), champs->valeurs[place]);
      return reference(autre->first, autre->second);
    }
    Fleche operator->() const { return Fleche{**this}; }
    Iterateur& operator++() {
      if (dansPlaces()) {
        place = champs->presenteDes(place + 1);
      } else {
        ++autre;
      }
      return *this;
    }
    Iterateur operator++(int) {
      Iterateur avant = *this;
      ++*this;
      return avant;
    }
    friend bool operator==(Iterateur const& a, Iterateur const& b) noexcept {
      return a.place == b.place && a.autre == b.autre;
    }

   private:
    friend class Champs;
    template <bool>
    friend class Iterateur;
    Iterateur(Proprietaire* champs, std::size_t place, IterateurAutres autre) noexcept
        : champs(champs), place(place), autre(autre) {}
    // Whether the field is the next of the layout rather than of the map.
    bool dansPlaces() const noexcept {
      if (place == champs->taillePlaces()) return false;
      return autre == champs->autresOuVide().end() ||
             OrdreNoms()(champs->disposition->nom(place), autre->first);
    }

    Proprietaire* champs = nullptr;
    std::size_t place = 0;
    IterateurAutres autre{};
  };

 public:
  using key_type = NomChamp;
  using mapped_type = Variant;
  using key_compare = OrdreNoms;
  using size_type = std::size_t;
  using iterator = Iterateur<false>;
  using const_iterator = Iterateur<true>;

  Champs() noexcept = default;
  Champs(Champs const& autre);
  Champs(Champs&& autre) noexcept;
  Champs& operator=(Champs const& autre);
  Champs& operator=(Champs&& autre) noexcept;
  ~Champs();

  // Lays out an object without field: the layout's fields side by side,
  // none of them there yet.
  void Dispose(boost::intrusive_ptr<DispositionChamps const> disposition);
  // The value of the layout's field at that place, the field now there
  // (a null value when it was not).
  Variant& Place(std::size_t place) noexcept;
  DispositionChamps const* Disposition() const noexcept { return disposition.get(); }

  // The field's value, created null when missing.
  template <class Nom>
  Variant& operator[](Nom const& nom) {
    return acces(OrdreNoms::vue(nom), [&nom] { return NomChamp(nom); });
  }
  Variant& operator[](NomChamp const& nom) {
    return acces(OrdreNoms::vue(nom), [&nom] { return nom; });
  }

  template <class Nom>
  iterator find(Nom const& nom) {
    return trouve(OrdreNoms::vue(nom));
  }
  template <class Nom>
  const_iterator find(Nom const& nom) const {
    return const_cast<Champs*>(this)->trouve(OrdreNoms::vue(nom));
  }
  template <class Nom>
  size_type count(Nom const& nom) const {
    return contient(OrdreNoms::vue(nom)) ? 1 : 0;
  }
  template <class Nom>
  bool contains(Nom const& nom) const {
    return contient(OrdreNoms::vue(nom));
  }

  // The field made from the arguments when missing; an existing field is
  // left as it is.
  template <class Nom, class... Arguments>
  std::pair<iterator, bool> try_emplace(Nom const& nom, Arguments&&... arguments) {
    auto resultat = insere(OrdreNoms::vue(nom), [&nom] { return NomChamp(nom); });
    if (resultat.second && sizeof...(Arguments) != 0) resultat.first->second = Variant(std::forward<Arguments>(arguments)...);
    return resultat;
  }
  template <class... Arguments>
  std::pair<iterator, bool> try_emplace(NomChamp const& nom, Arguments&&... arguments) {
    auto resultat = insere(OrdreNoms::vue(nom), [&nom] { return nom; });
    if (resultat.second && sizeof...(Arguments) != 0) resultat.first->second = Variant(std::forward<Arguments>(arguments)...);
    return resultat;
  }
  template <class Nom, class Valeur>
  std::pair<iterator, bool> emplace(Nom const& nom, Valeur&& valeur) {
    return try_emplace(nom, std::forward<Valeur>(valeur));
  }
  // The field removed; 1 when it was there.
  template <class Nom>
  size_type erase(Nom const& nom) {
    return retire(OrdreNoms::vue(nom));
  }

  iterator begin() noexcept { return iterator(this, presenteDes(0), autresOuVide().begin()); }
  iterator end() noexcept { return iterator(this, taillePlaces(), autresOuVide().end()); }
  const_iterator begin() const noexcept { return const_iterator(this, presenteDes(0), autresOuVide().begin()); }
  const_iterator end() const noexcept { return const_iterator(this, taillePlaces(), autresOuVide().end()); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  bool empty() const noexcept { return size() == 0; }
  size_type size() const noexcept;
  // No field left, nor layout.
  void clear() noexcept;

 private:
  std::size_t taillePlaces() const noexcept { return disposition ? disposition->taille() : 0; }
  std::uint64_t* presences() noexcept { return taillePlaces() <= 64 ? &presentes : reinterpret_cast<std::uint64_t*>(valeurs + taillePlaces()); }
  std::uint64_t const* presences() const noexcept { return const_cast<Champs*>(this)->presences(); }
  std::size_t motsPresences() const noexcept { return taillePlaces() <= 64 ? 1 : (taillePlaces() + 63) / 64; }
  bool presente(std::size_t place) const noexcept { return (presences()[place / 64] >> (place % 64) & 1) != 0; }
  // The first place from this one whose field is there (taillePlaces when none).
  std::size_t presenteDes(std::size_t place) const noexcept;
  Autres& autresOuVide() const noexcept;

  template <class FaitNom>
  Variant& acces(std::wstring_view nom, FaitNom&& faitNom) {
    return insere(nom, std::forward<FaitNom>(faitNom)).first->second;
  }
  template <class FaitNom>
  std::pair<iterator, bool> insere(std::wstring_view nom, FaitNom&& faitNom) {
    std::size_t const place = disposition ? disposition->place(nom) : DispositionChamps::absente;
    if (place != DispositionChamps::absente) {
      bool const nouveau = !presente(place);
      Place(place);
      return {iterator(this, place, autresApres(nom)), nouveau};
    }
    if (!autres) autres = std::make_unique<Autres>();
    auto const trouve = autres->lower_bound(nom);
    if (trouve != autres->end() && !OrdreNoms()(nom, trouve->first)) return {iterator(this, placeApres(nom), trouve), false};
    auto const cree = autres->emplace_hint(trouve, std::piecewise_construct, std::forward_as_tuple(faitNom()), std::forward_as_tuple());
    return {iterator(this, placeApres(nom), cree), true};
  }
  iterator trouve(std::wstring_view nom);
  bool contient(std::wstring_view nom) const;
  size_type retire(std::wstring_view nom);
  // The first field of the map after the name, and the first place there
  // after it.
  Autres::iterator autresApres(std::wstring_view nom) const;
  std::size_t placeApres(std::wstring_view nom) const noexcept;
  void libereValeurs() noexcept;

  // The layout and its values (taillePlaces of them, then, past 64
  // places, the words of their presence bits), one block.
  boost::intrusive_ptr<DispositionChamps const> disposition;
  Variant* valeurs = nullptr;
  // The presence bits of up to 64 places.
  std::uint64_t presentes = 0;
  // The fields outside the layout.
  std::unique_ptr<Autres> autres;
};

}  // namespace zyl::metier
