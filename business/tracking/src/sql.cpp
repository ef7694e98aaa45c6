/*
 * Small builders of SQL text shared by the report and storage code; none of them runs a statement.
 */
#include "sql.h"

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/entiersql.h"
#include "zyl/version.h"

namespace zyl::govane::sql {

std::wstring litteral(bd::Sgbd& base, std::wstring const& texte) { return L"'" + base.EchappeChaine(texte) + L"'"; }

std::wstring coupe(std::wstring const& texte, int largeur) {
  // Cuts by wchar_t count: coupe(L"ABCDEFG", 5) gives L"ABCDE". A width of 0 or less, or a shorter
  // text, comes back unchanged.
  if (largeur <= 0 || texte.size() <= static_cast<std::size_t>(largeur)) return texte;
  return texte.substr(0, static_cast<std::size_t>(largeur));
}

std::wstring coupe(bd::Sgbd& base, std::wstring const& texte, std::wstring const& table,
                   std::wstring const& colonne) {
  return coupe(texte, base.largeurMax(table, colonne));
}

std::wstring entierOuNull(Variant const& valeur) {
  if (valeur.TypeReel() == Variant::tNul) return L"null";
  return bd::LitteralEntier(valeur);
}

std::wstring expressionTraceur(bd::Sgbd& base) {
  // The program's own file, wherever it was started from.
  version const v(version::getFileName(nullptr));
  // The system description and the file version are escaped as literals; the product name and
  // machine kind are fixed.
  return L"traceur.id_traceur(CURRENT_USER::character varying,"
         L"'Ordinateur'::character varying, null::character varying, '" +
         base.EchappeChaine(L"Linux " + v.VersionOS() + L" " + v.getWindowsBits()) +
         L"'::character varying"
         L", null::character varying,"
         L" 'PINTRAL'::character varying,'" +
         base.EchappeChaine(v.fileVersion()) + L"'::character varying)";
}

std::wstring acteursParNom(bd::Sgbd& base, std::set<std::wstring> const& noms) {
  if (noms.empty()) return {};
  // Ranked as the set orders them; the rows are read, and their keys
  // asked, in that rank.
  std::wstring sql = L"SELECT v.o, id_acteur(v.nom) AS id FROM (VALUES ";
  // With {"Bernard", "Alice"} this gives VALUES (0, 'Alice'), (1, 'Bernard'), since the set
  // iterates sorted.
  std::size_t rang = 0;
  for (std::wstring const& nom : noms) {
    if (rang != 0) sql += L", ";
    sql += L"(" + std::to_wstring(rang++) + L", " + litteral(base, nom) + L")";
  }
  return sql + L") AS v(o, nom) ORDER BY v.o";
}

std::wstring conditions(std::vector<std::wstring> const& liste) {
  std::wstring resultat;
  // With {"a = 1", "b = 2"} this gives "\nWHERE a = 1\nAND b = 2".
  for (std::size_t i = 0; i < liste.size(); ++i) resultat += (i == 0 ? L"\nWHERE " : L"\nAND ") + liste[i];
  return resultat;
}

}  // namespace zyl::govane::sql
