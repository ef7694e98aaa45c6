/*
 * Keeps the catalogue of delivery instruction texts: lists with optional number and text filters,
 * the set of distinct texts, and single-row writes. id maps a text to its key by matching the
 * whole text case-insensitively and inserting it when absent; ModifieConsigne of the link class
 * gets its key this way. Each insert reads the new key back through RETURNING id and cleInseree.
 */
#include "zyl/trisane/consignelivraison.h"

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::trisane {

namespace {

// The new row's key from an INSERT ... RETURNING id.
int cleInseree(bd::Vue& vue) {
  // id also passes its SELECT result here; either way the id column of the first row is read, and
  // no row at all throws.
  if (vue.NombreLignes() == 0)
    throw except::ZYLException(L"Erreur", L"Consigne de livraison introuvable après insertion", L"");
  vue.Premier();
  return static_cast<int>(vue.ValeurColonne(L"id").Entier());
}

// The text as an ILIKE pattern that matches only itself, case aside: the
// pattern's own characters lose their meaning.
std::wstring motifExact(std::wstring const& texte) {
  std::wstring motif;
  motif.reserve(texte.size());
  for (wchar_t const c : texte) {
    // Each backslash, % and _ gets a backslash in front, so 100%_sûr becomes 100\%\_sûr and no
    // longer matches 100X_sûr.
    if (c == L'\\' || c == L'%' || c == L'_') motif += L'\\';
    motif += c;
  }
  return motif;
}

}  // namespace

consignelivraison::consignelivraison(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

consignelivraison::~consignelivraison() = default;

std::vector<boost::shared_ptr<consignelivraison>> consignelivraison::Liste(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListeTypee<consignelivraison>(base, L"SELECT * FROM consignelivraison ORDER BY numero ASC;",
                                                     nullptr);
}

std::vector<boost::shared_ptr<consignelivraison>> consignelivraison::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                                           std::wstring const& numero,
                                                                           std::wstring const& texte,
                                                                           bool descendant) {
  // Conditions join with WHERE, then AND; with no filter the space after the table name stays
  // before ORDER BY.
  std::wstring requete = L"SELECT * FROM consignelivraison ";
  std::wstring lien = L"\nWHERE ";
  if (!numero.empty()) {
    // sql::numero throws MauvaisFormat for anything but a whole number, before the query is built.
    requete += lien + L"numero = " + sql::numero(numero);
    lien = L"\nAND ";
  }
  // The text matches anywhere in the description, case aside.
  if (!texte.empty()) requete += lien + L"description ILIKE '%" + bd::MotifLike(*base, texte) + L"%'";
  requete += L" ORDER BY numero ";
  requete += descendant ? L"DESC" : L"ASC";
  requete += L";";
  return metier::ChargeListeTypee<consignelivraison>(base, requete, nullptr);
}

std::set<std::wstring> consignelivraison::ListeDistinct(boost::shared_ptr<bd::Sgbd> const& base) {
  std::set<std::wstring> textes;
  auto const vue = base->OpenSQL(L"SELECT DISTINCT description FROM consignelivraison;");
  // The set drops repeated texts and sorts by wide-string comparison, so texts differing only by
  // case stay separate entries.
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) textes.insert(vue->ValeurColonne(L"description").Chaine());
  return textes;
}

int consignelivraison::id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& texte) {
  // Pattern escapes come first, then EchappeChaine makes a string literal; with no wildcard left,
  // ILIKE matches the whole text only, case aside: SONNER deux FOIS finds Sonner deux fois, but an
  // extra trailing blank does not.
  auto vue = base->OpenSQL(L"SELECT id FROM consignelivraison WHERE description ILIKE '" +
                           base->EchappeChaine(motifExact(texte)) + L"';");
  // When nothing matches, the text is inserted as given, in its own case, inside a transaction,
  // and its RETURNING row supplies the key.
  if (vue->NombreLignes() == 0)
    vue = bd::OpenSQLDansTransaction(*base, L"INSERT INTO consignelivraison(description) VALUES('" +
                                                base->EchappeChaine(texte) + L"') RETURNING id;");
  return cleInseree(*vue);
}

void consignelivraison::eraseListe(boost::shared_ptr<bd::Sgbd> const& base,
                                   std::vector<boost::shared_ptr<metier::Objet>> const& objets) {
  // An empty list sends nothing; an id that is not wholly a number throws VariantException before
  // the statement is sent.
  if (objets.empty()) return;
  base->ExecSQL(L"DELETE FROM consignelivraison WHERE id IN (" +
                sql::listeEntiers(objets, L"id", L"consignelivraison", L"eraseListe") + L");");
}

std::wstring consignelivraison::Label() const { return get(L"description").Chaine(); }

std::wstring consignelivraison::NomType() const { return L"consignelivraison"; }

// Returns the key the database gave the new row.
int consignelivraison::insert() {
  bd::Sgbd& base = *getBase();
  auto const vue = bd::OpenSQLDansTransaction(base, L"INSERT INTO consignelivraison(description) VALUES('" +
                                                        base.EchappeChaine(get(L"description").Chaine()) +
                                                        L"') RETURNING id;\n");
  return cleInseree(*vue);
}

void consignelivraison::update() {
  bd::Sgbd& base = *getBase();
  // The row is addressed by its own id through IdPourEcriture; the tests show a non-numeric id
  // throwing before the statement runs.
  base.ExecSQL(L"UPDATE consignelivraison SET description = '" + base.EchappeChaine(get(L"description").Chaine()) +
               L"' WHERE id = " + bd::IdPourEcriture(*this, L"consignelivraison", L"update") + L";\n");
}

void consignelivraison::erase() {
  getBase()->ExecSQL(L"DELETE FROM consignelivraison WHERE id = " +
                     bd::IdPourEcriture(*this, L"consignelivraison", L"erase") + L";\n");
}

}  // namespace zyl::trisane
