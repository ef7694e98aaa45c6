// Sort keys of a list query: field names, each with a direction, most
// significant first. A list operation appends them after its WHERE part as
// "ORDER BY " followed by the keys written through zyl::operator<<
// ("datecreation DESC, nom ASC"), and writes no ORDER BY when there is no key.
//
// Field names go into SQL as they stand, so only identifiers are accepted,
// optionally qualified by one dot ("nom", "lv.datecreation"): every way of
// adding a key through ClesTri checks the name, and writing the keys checks
// them again, so a name that reached the vector some other way never reaches
// a query. A refused name throws except::ZYLException titled "Erreur" with
// the message "Clé de tri invalide : " followed by the name.
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "zyl/gere_flux.h"

namespace zyl::metier::tri {

// A fixed underlying type: a stored direction other than these two is a
// valid value (written with no keyword), not undefined behaviour.
enum SensTri : int { Croissant = 0, Decroissant = 1 };

using CleTri = std::pair<std::wstring, SensTri>;

class ClesTri : public gere_flux, public std::vector<CleTri> {
 public:
  using Base = std::vector<CleTri>;

  ClesTri() = default;
  ClesTri(std::initializer_list<CleTri> cles) { insert(end(), cles); }

  // Whether a field name may be used as a sort key.
  static bool EstNomValide(std::wstring const& nom);
  // Throws the refusal above when the name is not valid.
  static void VerifieNom(std::wstring const& nom);

  // The vector's own ways of adding keys, each checking the names first;
  // nothing is added when one of them is refused.
  void push_back(CleTri const& cle) {
    VerifieNom(cle.first);
    Base::push_back(cle);
  }
  void push_back(CleTri&& cle) {
    VerifieNom(cle.first);
    Base::push_back(std::move(cle));
  }
  template <class... Args>
  reference emplace_back(Args&&... args) {
    CleTri cle(std::forward<Args>(args)...);
    VerifieNom(cle.first);
    return Base::emplace_back(std::move(cle));
  }
  iterator insert(const_iterator position, CleTri const& cle) {
    VerifieNom(cle.first);
    return Base::insert(position, cle);
  }
  iterator insert(const_iterator position, std::initializer_list<CleTri> cles) {
    for (auto const& cle : cles) VerifieNom(cle.first);
    return Base::insert(position, cles);
  }
  template <class It>
  iterator insert(const_iterator position, It premier, It dernier) {
    Base const cles(premier, dernier);
    for (auto const& cle : cles) VerifieNom(cle.first);
    return Base::insert(position, cles.begin(), cles.end());
  }
  // Replacing every key checks the new ones the same way.
  void assign(std::initializer_list<CleTri> cles) {
    for (auto const& cle : cles) VerifieNom(cle.first);
    Base::assign(cles);
  }

  // The keys as the body of an ORDER BY clause: ", " between keys, each
  // field name followed by " ASC" (Croissant), " DESC" (Decroissant) or
  // nothing for any other direction value; nothing at all without keys.
  // Throws the refusal above for a name that is not valid, before writing.
  std::wostream& ToStream(std::wostream& flux) const override;
  // Sort keys are never read from a stream: reads nothing, changes nothing.
  std::wistream& FromStream(std::wistream& flux) override;
};

}  // namespace zyl::metier::tri
