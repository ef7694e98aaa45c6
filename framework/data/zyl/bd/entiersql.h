// Values that stand unquoted in SQL (ids, keys, counts) are written in
// decimal from a whole number, never from a value's text: a text such as
// "1) OR (1=1" must not reach a statement. Variant::Entier reads the leading
// number of a text ("12abc" is 12), which is right for users' input but not
// for SQL, so the readers below accept a text only when it is wholly a
// decimal integer.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/variant.h"

namespace zyl::metier {
class Objet;
}

namespace zyl::bd {

// The value as a whole number: Variant::Entier for every kind but text (null
// gives 0); a text only when it is empty (0) or an optional sign followed by
// decimal digits and nothing else. Any other text, and a number outside the
// 64-bit range, throws except::VariantException ("entier", "chaîne").
long long EntierSQL(Variant const& valeur);

// The same number written in decimal, ready to stand in a statement.
std::wstring LitteralEntier(Variant const& valeur);

// The field "id" of each object written so, in the list's order, separated
// by ", ": the body of an "IN (...)" list. Empty for no object.
std::wstring ListeIds(std::vector<boost::shared_ptr<metier::Objet>> const& objets);

// The key of the object that a write targets (an UPDATE or DELETE of its
// row, a change of state, a password), written as LitteralEntier writes it.
// An object without that key (the field missing, null or the empty text)
// is refused before anything is sent: except::ZYLException titled
// "Erreur", naming the class and the operation ("expediteur::erase
// impossible : l'objet n'a pas d'identifiant"). Written as 0, the statement
// would match no row and look like a success.
std::wstring IdPourEcriture(metier::Objet const& objet, std::wstring const& classe, std::wstring const& operation,
                            std::wstring const& champ = L"id");
// The same key as a number.
long long EntierIdPourEcriture(metier::Objet const& objet, std::wstring const& classe,
                               std::wstring const& operation, std::wstring const& champ = L"id");

// ListeIds for a write: each object's key through IdPourEcriture, so that
// an object without one stops the write before anything is sent.
std::wstring ListeIdsPourEcriture(std::vector<boost::shared_ptr<metier::Objet>> const& objets,
                                  std::wstring const& classe, std::wstring const& operation);

}  // namespace zyl::bd
