/*
 * Turns Variants into integers for SQL text. A string must be digits with an optional sign and
 * must fit in a long long, while any other type goes through Variant::Entier. Object ids are
 * rendered as literals or comma lists, and an object without an id is refused.
 */
#include "zyl/bd/entiersql.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "zyl/except.h"
#include "zyl/metier/Objet.h"

namespace zyl::bd {

long long EntierSQL(Variant const& valeur) {
  if (valeur.TypeReel() != Variant::tChaine) return valeur.Entier();
  std::wstring const texte = valeur.Chaine();
  // An empty string gives 0.
  if (texte.empty()) return 0;
  std::size_t const debut = texte.front() == L'-' || texte.front() == L'+' ? 1 : 0;
  // A lone "-", "+12a" and " 12" are all refused.
  bool const numerique = debut < texte.size() && texte.find_first_not_of(L"0123456789", debut) == std::wstring::npos;
  if (!numerique) throw except::VariantException(L"entier", L"chaîne");
  // errno is reset so that ERANGE can come only from this conversion. For example,
  // "99999999999999999999" throws.
  errno = 0;
  long long const nombre = std::wcstoll(texte.c_str(), nullptr, 10);
  if (errno == ERANGE) throw except::VariantException(L"entier", L"chaîne");
  return nombre;
}

std::wstring LitteralEntier(Variant const& valeur) { return std::to_wstring(EntierSQL(valeur)); }

std::wstring ListeIds(std::vector<boost::shared_ptr<metier::Objet>> const& objets) {
  std::wstring liste;
  for (auto const& objet : objets) {
    if (!liste.empty()) liste += L", ";
    liste += LitteralEntier(objet->get(L"id"));
  }
  return liste;
}

long long EntierIdPourEcriture(metier::Objet const& objet, std::wstring const& classe,
                               std::wstring const& operation, std::wstring const& champ) {
  // A missing field, a null or an empty string means there is no id, and the error names
  // classe::operation. The string "0" passes as 0.
  if (objet.champExiste(champ)) {
    Variant const id = objet.get(champ);
    bool const sansId = id.TypeReel() == Variant::tNul || (id.TypeReel() == Variant::tChaine && id.Chaine().empty());
    if (!sansId) return EntierSQL(id);
  }
  throw except::ZYLException(L"Erreur", classe + L"::" + operation + L" impossible : l'objet n'a pas d'identifiant",
                             L"");
}

std::wstring IdPourEcriture(metier::Objet const& objet, std::wstring const& classe, std::wstring const& operation,
                            std::wstring const& champ) {
  return std::to_wstring(EntierIdPourEcriture(objet, classe, operation, champ));
}

// The first object without an id throws, so no partial list is returned.
std::wstring ListeIdsPourEcriture(std::vector<boost::shared_ptr<metier::Objet>> const& objets,
                                  std::wstring const& classe, std::wstring const& operation) {
  std::wstring liste;
  for (auto const& objet : objets) {
    if (!liste.empty()) liste += L", ";
    liste += IdPourEcriture(*objet, classe, operation);
  }
  return liste;
}

}  // namespace zyl::bd
