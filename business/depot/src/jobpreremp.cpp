/*
 * Lists, validates, inserts, updates and deletes jobpreremp rows, each holding a reference, a
 * name, an address of up to four lines, a telephone and a number of copies. Texts are written as
 * escaped literals in the fixed order of ColonnesTexte. insert and update do not call valide, so a
 * caller runs it first to refuse incomplete rows.
 */
#include "zyl/dossan/jobpreremp.h"

#include <sstream>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

namespace {

// The text columns in the order of the statements.
constexpr wchar_t const* ColonnesTexte[] = {L"reference", L"nom",   L"ligne1", L"ligne2",    L"ligne3",
                                            L"ligne4",    L"codepostal", L"ville", L"pays", L"telephone"};

}  // namespace

jobpreremp::jobpreremp(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

jobpreremp::~jobpreremp() = default;

std::vector<boost::shared_ptr<jobpreremp>> jobpreremp::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                             std::wstring const& filtre,
                                                             metier::tri::ClesTri const& tri) {
  std::wostringstream script;
  script << L"SELECT * FROM jobpreremp ";
  if (!filtre.empty()) {
    std::wstring const motif = bd::MotifLike(*base, filtre);
    // The filter is matched anywhere in the reference or the name, once MotifLike has turned it
    // into a pattern.
    script << L"WHERE reference LIKE '%" << motif << L"%' OR nom LIKE '%" << motif << L"%' ";
  }
  if (!tri.empty()) script << L"\nORDER BY " << tri;
  script << L";";
  return metier::ChargeListeTypee<jobpreremp>(base, script.str(), nullptr);
}

void jobpreremp::efface(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids) {
  if (ids.empty()) return;
  // One id gives " = 3;", and several give an IN list built by sql::ids; an empty set returns
  // above without sending anything.
  std::wstring const condition =
      ids.size() == 1 ? L" = " + std::to_wstring(*ids.begin()) + L";" : L" IN (" + sql::ids(ids) + L");";
  base->ExecSQL(L"DELETE FROM jobpreremp WHERE id" + condition);
}

std::wstring jobpreremp::texte(std::wstring const& nom) const { return get(nom).Chaine(); }

void jobpreremp::valide() const {
  // Checks run in order and the first empty field throws its own message, so a row missing both
  // reference and name reports only the reference.
  auto const refuse = [](wchar_t const* message) { throw except::ZYLException(L"Erreur", message, L""); };
  if (texte(L"reference").empty()) refuse(L"Il faut spécifier une référence.");
  if (texte(L"nom").empty()) refuse(L"Il faut spécifier un nom.");
  if (texte(L"ligne1").empty()) refuse(L"Il faut spécifier au moins une ligne d'adresse.");
  if (texte(L"codepostal").empty()) refuse(L"Il faut spécifier un code postal.");
  if (texte(L"ville").empty()) refuse(L"Il faut spécifier une ville.");
  if (get(L"nbexemplaires").Entier() <= 0) refuse(L"Le nombre d'exemplaires doit être supérieur ou égal à 1.");
}

int jobpreremp::insert() {
  bd::Sgbd& base = *getBase();
  std::wstring const exemplaires = bd::LitteralEntier(get(L"nbexemplaires"));
  std::wstring valeurs;
  // The values follow ColonnesTexte, which must keep the order of the INSERT's column list, or
  // each text would land in another column.
  for (wchar_t const* colonne : ColonnesTexte) {
    if (!valeurs.empty()) valeurs += L", ";
    valeurs += sql::texte(base, texte(colonne));
  }
  base.ExecSQL(L"INSERT INTO jobpreremp (reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, "
               L"telephone, nbexemplaires) VALUES (" +
               valeurs + L", " + exemplaires + L");");
  // Returns 0 whatever key the table gives the new row.
  return 0;
}

void jobpreremp::update() {
  bd::Sgbd& base = *getBase();
  std::wstring const exemplaires = bd::LitteralEntier(get(L"nbexemplaires"));
  std::wstring const id = bd::IdPourEcriture(*this, L"jobpreremp", L"update");
  std::wstring affectations;
  for (wchar_t const* colonne : ColonnesTexte) {
    if (!affectations.empty()) affectations += L", ";
    // Every text column is rewritten, empty ones included, along with nbexemplaires.
    affectations += std::wstring(colonne) + L" = " + sql::texte(base, texte(colonne));
  }
  base.ExecSQL(L"UPDATE jobpreremp SET " + affectations + L", nbexemplaires = " + exemplaires + L" WHERE id = " + id +
               L";");
}

std::wstring jobpreremp::Label() const { return texte(L"nom"); }

std::wstring jobpreremp::NomType() const { return L""; }

}  // namespace zyl::dossan
