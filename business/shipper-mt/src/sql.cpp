/*
 * Builds the SQL fragments the library's statements share: quoted and escaped texts, integer ids,
 * address column lists, LIKE patterns, paging clauses and text arrays. It also runs the small
 * queries that must give one row or an id. Every text value goes through texteSQL, which uses the
 * connection's escaping. The two address list builders walk the same kColonnesAdresse table, so an
 * UPDATE and an INSERT see the columns in one order.
 */
#include "sql.h"

#include <array>
#include <utility>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"

namespace zyl::quirel {

namespace {

// Column of an address row, and the field of a site or customer that feeds it.
std::array<std::pair<wchar_t const*, wchar_t const*>, 11> const kColonnesAdresse = {{
    {L"nom", L"adresse_nom"},
    {L"ligne1", L"adresse_ligne1"},
    {L"ligne2", L"adresse_ligne2"},
    {L"ligne3", L"adresse_ligne3"},
    {L"codepostal", L"adresse_codepostal"},
    {L"ville", L"adresse_ville"},
    {L"pays", L"adresse_pays"},
    {L"tag", L"adresse_tag"},
    {L"contact_nom", L"contact_nom"},
    {L"contact_telephone", L"contact_telephone"},
    {L"contact_email", L"contact_email"},
}};

}  // namespace

std::wstring texteSQL(bd::Sgbd& base, std::wstring const& texte) { return L"'" + base.EchappeChaine(texte) + L"'"; }

std::wstring identifiantSQL(metier::Objet const& objet, std::wstring const& champ, std::wstring const& quoi) {
  // An absent field is treated like a null one, so both reach the same exception instead of get
  // failing on the missing name.
  Variant const valeur = objet.champExiste(champ) ? objet.get(champ) : Variant();
  if (valeur.TypeReel() == Variant::tNul)
    throw except::ZYLException(L"Erreur", quoi + L" sans identifiant (" + champ + L")", L"");
  return bd::LitteralEntier(valeur);
}

std::wstring adresseComplete(metier::Objet const& objet) {
  auto const texte = [&](wchar_t const* champ) { return objet.get(champ).Chaine(); };
  std::wstring resultat = texte(L"adresse_nom") + L"\n";
  for (wchar_t const* ligne : {L"adresse_ligne1", L"adresse_ligne2", L"adresse_ligne3"}) {
    std::wstring const t = texte(ligne);
    if (!t.empty()) resultat += t + L"\n";
  }
  return resultat + texte(L"adresse_codepostal") + L" " + texte(L"adresse_ville") + L" - " + texte(L"adresse_pays");
}

std::wstring affectationsAdresse(metier::Objet const& objet) {
  bd::Sgbd& base = *objet.getBase();
  std::wstring resultat;
  // The table's order fixes the SET list here and the VALUES order in valeursAdresse, so an
  // INSERT's column list must follow the same order.
  for (auto const& [colonne, champ] : kColonnesAdresse) {
    // The separator goes before every item except the first, so the text never starts or ends with
    // ", ".
    if (!resultat.empty()) resultat += L", ";
    resultat += std::wstring(colonne) + L" = " + texteSQL(base, objet.get(champ).Chaine());
  }
  return resultat;
}

std::wstring valeursAdresse(metier::Objet const& objet) {
  bd::Sgbd& base = *objet.getBase();
  std::wstring resultat;
  for (auto const& [colonne, champ] : kColonnesAdresse) {
    if (!resultat.empty()) resultat += L", ";
    resultat += texteSQL(base, objet.get(champ).Chaine());
  }
  return resultat;
}

void exige(metier::Objet const& objet, wchar_t const* champ, wchar_t const* message) {
  if (objet.get(champ).Chaine().empty()) throw except::ZYLException(L"Exception", message, L"");
}

void exigeAdresse(metier::Objet const& objet) {
  exige(objet, L"adresse_ligne1", L"La première ligne de l'adresse est obligatoire");
  exige(objet, L"adresse_codepostal", L"Le code postal est obligatoire");
  exige(objet, L"adresse_ville", L"la ville est obligatoire");
  exige(objet, L"adresse_pays", L"Le pays est obligatoire");
}

std::wstring motifContient(bd::Sgbd& base, std::wstring const& texte) {
  // The % on both sides makes the pattern match the text anywhere in the column.
  return L"'%" + bd::MotifLike(base, texte) + L"%'";
}

std::wstring pagination(unsigned long long nbPage, unsigned long long aSauter) {
  // With a page size of 0, aSauter is dropped as well, so no OFFSET is written without a LIMIT.
  if (nbPage == 0) return {};
  std::wstring texte = L" LIMIT " + std::to_wstring(nbPage);
  // For example, (20, 40) gives " LIMIT 20 OFFSET 40" and (20, 0) gives " LIMIT 20".
  if (aSauter != 0) texte += L" OFFSET " + std::to_wstring(aSauter);
  return texte;
}

boost::shared_ptr<bd::Vue> ligneUnique(bd::Sgbd const& base, std::wstring const& sql) {
  boost::shared_ptr<bd::Vue> vue = base.OpenSQL(sql);
  // Zero rows and several rows both throw. On success, Premier leaves the view on the row so the
  // caller can read it straight away.
  if (vue->NombreLignes() != 1) throw except::ZYLException(L"Erreur", L"La vue doit contenir une ligne.", L"");
  vue->Premier();
  return vue;
}

unsigned long long totalSQL(bd::Vue const& vue, std::wstring const& colonne) {
  long long const valeur = vue.ValeurColonne(colonne).Entier();
  // A negative value becomes 0 instead of wrapping around to a huge unsigned number. For example,
  // -5 gives 0 and 12 gives 12.
  return valeur > 0 ? static_cast<unsigned long long>(valeur) : 0ULL;
}

std::wstring tableauSQL(bd::Sgbd& base, std::vector<std::wstring> const& textes) {
  std::wstring tableau;
  // With no texts, the result is "ARRAY[]::text[]", and the cast gives the empty array its type.
  for (std::wstring const& texte : textes) tableau += (tableau.empty() ? L"" : L", ") + texteSQL(base, texte);
  return L"ARRAY[" + tableau + L"]::text[]";
}

std::optional<int> idTrouve(bd::Sgbd const& base, std::wstring const& sql) {
  boost::shared_ptr<bd::Vue> const vue = base.OpenSQL(sql);
  if (vue->NombreLignes() <= 0) return std::nullopt;
  vue->Premier();
  Variant const id = vue->ValeurColonne(L"id");
  // A row whose id is NULL counts as no id, just like no row at all.
  if (id.TypeReel() == Variant::tNul) return std::nullopt;
  return static_cast<int>(id.Entier());
}

}  // namespace zyl::quirel
