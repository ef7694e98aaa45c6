// What the two event-type classes share: the visibility change and the
// lists, over their own table.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/metier/ChargeListe.h"

namespace zyl::govane::types {

// The text stored for a visibility (0 "Visible", 1 "Invisible"); any other
// value throws except::ZYLException.
std::wstring visibilite(int valeur);

// "UPDATE <table> SET visibilite = '<text>'\n WHERE id IN (<ids>)", or
// nothing for an empty set.
void changeVisibilite(bd::Sgbd& base, std::wstring const& table, std::set<int> const& ids, int valeur);

// situation + justification + " - " + libelle.
std::wstring label(metier::Objet const& type);

template <class T>
std::vector<boost::shared_ptr<T>> liste(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& table,
                                        bool visiblesSeulement) {
  return metier::ChargeListeTypee<T>(
      base,
      L"SELECT * FROM " + table + (visiblesSeulement ? L" WHERE visibilite = 'Visible'" : L"") + L" ORDER BY id ASC",
      nullptr);
}

}  // namespace zyl::govane::types
