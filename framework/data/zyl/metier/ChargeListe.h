// The list loader of every business library: runs one query and turns each
// row into a stored business object of class T (built with the connection
// and nouveau false, then loaded with Charge), in row order.
//
// An observer, when given, receives "Exécution de la requête...", the
// progress 50, "Chargement des objets métiers...", then 50 + 50·i/n
// (truncated) after row i counted from 0; never 100: the caller decides
// what follows. The loading is timed on a DEBUG log line.
//
// Nothing is caught: a failing query, constructor or Charge reaches the
// caller and the objects already made are released.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/chrono.h"
#include "zyl/log.h"
#include "zyl/metier/Objet.h"
#include "zyl/observateur.h"

namespace zyl::metier {

using ListeObjets = std::vector<boost::shared_ptr<Objet>>;

// T derives from Objet and has the constructor
// T(boost::shared_ptr<bd::Sgbd> const&, bool nouveau). The observer is not
// owned and may be null.
template <class T>
ListeObjets ChargeListe(boost::shared_ptr<bd::Sgbd> base, std::wstring sql, observateur* obs) {
  static_assert(std::is_base_of_v<Objet, T>, "ChargeListe loads business objects");
  if (obs) obs->Message(log::MsgLog(L"Exécution de la requête...", log::Info));
  boost::shared_ptr<bd::Vue> const vue = base->OpenSQL(sql);
  if (obs) {
    obs->Avancement(50);
    obs->Message(log::MsgLog(L"Chargement des objets métiers...", log::Info));
  }

  ListeObjets resultat;
  int const n = vue->NombreLignes();
  {
    // Reports its one DEBUG line when the loading ends.
    utils::chrono const chrono(&log::debug, L"Chargement des objets métiers (" + std::to_wstring(n) + L")");
    double const pas = n != 0 ? 50.0 / n : 0.0;
    if (n > 0) resultat.reserve(static_cast<std::size_t>(n));
    // Every row has the columns of the first: their field order is worked
    // out once, with the names and the layout every object shares. Once the
    // first object is loaded, the layout also makes room for the fields it
    // gained (its calculated fields), which the others will gain too.
    Objet::Colonnes colonnes = Objet::ColonnesChargees(*vue);
    int i = 0;
    for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
      boost::shared_ptr<Objet> objet;
      if constexpr (std::is_constructible_v<T, boost::shared_ptr<bd::Sgbd> const&, bool>) {
        // One block for the object and its count.
        objet = boost::make_shared<T>(base, false);
      } else {
        // A class that lets only its friends build it.
        objet.reset(new T(base, false));
      }
      objet->Charge(*vue, colonnes);
      if (i == 0) colonnes = Objet::ColonnesChargees(*vue, *objet);
      resultat.push_back(std::move(objet));
      if (obs) obs->Avancement(static_cast<int>(i * pas + 50.0));
      ++i;
    }
  }
  return resultat;
}

// The same list with each element as a T, for the list operations whose
// result is typed.
template <class T>
std::vector<boost::shared_ptr<T>> ChargeListeTypee(boost::shared_ptr<bd::Sgbd> base, std::wstring sql,
                                                   observateur* obs) {
  ListeObjets const objets = ChargeListe<T>(std::move(base), std::move(sql), obs);
  std::vector<boost::shared_ptr<T>> resultat;
  resultat.reserve(objets.size());
  for (boost::shared_ptr<Objet> const& objet : objets) resultat.push_back(boost::static_pointer_cast<T>(objet));
  return resultat;
}

}  // namespace zyl::metier
