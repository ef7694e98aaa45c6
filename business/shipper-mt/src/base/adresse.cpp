/*
 * Reads and writes rows of the table adresse for base.adresse objects. insert writes an object's
 * eleven text fields, and the static functions work from plain texts or from a site. Addresses a
 * site points at through site.idadresse are kept apart from free ones: id copies a site's address
 * into a new row, and insertOrSelect returns a free address with the same eight texts, searching
 * first and otherwise asking the server function base.adresse_libre_de. An unknown site id throws
 * the same ZYLException from both site-based functions.
 */
#include "zyl/quirel/base/adresse.h"

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::quirel::base {

namespace {

// Shared by id and insertOrSelect(base, idsite) so that an unknown site always reports the same
// message; [[noreturn]] lets each caller end its branch with it.
[[noreturn]] void siteInconnu(int idsite) {
  throw except::ZYLException(L"Erreur", L"Le site d'id " + std::to_wstring(idsite) + L" n'existe pas", L"");
}

}  // namespace

adresse::adresse(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : metier::Objet(base, nouveau) {}

adresse::~adresse() = default;

std::wstring adresse::Label() const { return get(L"nom").Chaine(); }

std::wstring adresse::NomType() const { return L"base.adresse"; }

int adresse::insert() {
  bd::Sgbd& sgbd = *getBase();
  std::wstring valeurs;
  // Every field is read as text and quoted by texteSQL, in the order of the column list below;
  // only the first value gets no leading comma.
  for (wchar_t const* champ : {L"nom", L"ligne1", L"ligne2", L"ligne3", L"codepostal", L"ville", L"pays", L"tag",
                               L"contact_nom", L"contact_telephone", L"contact_email"}) {
    if (!valeurs.empty()) valeurs += L", ";
    valeurs += texteSQL(sgbd, get(champ).Chaine());
  }
  sgbd.ExecSQL(
      L"INSERT INTO adresse(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag, contact_nom, "
      L"contact_telephone, contact_email)\nVALUES(" +
      valeurs + L");");
  // The new key is not read back, so the caller gets 0 rather than the row's id.
  return 0;
}

int adresse::id(boost::shared_ptr<bd::Sgbd> const& base, int idsite) {
  // One statement copies and answers: INSERT ... SELECT writes a row for the site of that id,
  // leaving out the three contact columns, and RETURNING gives the new key.
  boost::shared_ptr<bd::Vue> const copie = base->OpenSQL(
      L"INSERT INTO adresse(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag)\n"
      L"SELECT adresse.nom, adresse.ligne1, adresse.ligne2, adresse.ligne3, adresse.codepostal, adresse.ville, "
      L"adresse.pays, tag FROM adresse\nJOIN site ON site.idadresse = adresse.id\nWHERE site.id = " +
      std::to_wstring(idsite) + L"\nRETURNING id;");
  // No row back means the join found no site of that id, so nothing was inserted.
  if (copie->NombreLignes() <= 0) siteInconnu(idsite);
  return static_cast<int>(copie->ValeurColonne(L"id").Entier());
}

int adresse::insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom,
                            std::wstring const& ligne1, std::wstring const& ligne2, std::wstring const& ligne3,
                            std::wstring const& codepostal, std::wstring const& ville, std::wstring const& pays,
                            std::wstring const& tag) {
  bd::Sgbd& sgbd = *base;
  // The LEFT JOIN with site.id IS NULL keeps only addresses no site points at, so a site's own
  // address is never returned here; contact fields are not compared.
  std::wstring const recherche =
      L"SELECT adresse.id FROM adresse\nLEFT JOIN site ON site.idadresse = adresse.id\n"
      L"WHERE site.id IS NULL AND adresse.nom =  " +
      texteSQL(sgbd, nom) + L" AND adresse.ligne1 = " + texteSQL(sgbd, ligne1) + L" AND adresse.ligne2 = " +
      texteSQL(sgbd, ligne2) + L" AND adresse.ligne3 = " + texteSQL(sgbd, ligne3) + L" AND adresse.codepostal = " +
      texteSQL(sgbd, codepostal) + L" AND adresse.ville = " + texteSQL(sgbd, ville) + L" AND adresse.pays = " +
      texteSQL(sgbd, pays) + L" AND adresse.tag = " + texteSQL(sgbd, tag);
  boost::shared_ptr<bd::Vue> const vue = sgbd.OpenSQL(recherche);
  // With several equal free addresses, the first row the server returns is used.
  if (vue->NombreLignes() > 0) return static_cast<int>(vue->ValeurColonne(L"id").Entier());
  // Inserted by the server under the lock of its texts, after looking
  // again: two sessions that both found none insert it once. A database
  // that stores other texts than those given gives none back: an error,
  // not a loop.
  std::optional<int> const inseree = idTrouve(
      sgbd, L"SELECT base.adresse_libre_de(" +
                tableauSQL(sgbd, {nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag}) + L") AS id;");
  if (inseree) return *inseree;
  throw except::ZYLException(L"Erreur", L"Adresse introuvable après insertion", L"");
}

// Passes the site address's eight texts to the other overload, so the result is a free address
// equal to the site's, never the site's own row, and its contacts are not carried over.
int adresse::insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, int idsite) {
  boost::shared_ptr<bd::Vue> const vue = base->OpenSQL(
      L"SELECT adresse.* FROM adresse\nJOIN site ON site.idadresse = adresse.id\nWHERE site.id = " +
      std::to_wstring(idsite) + L";");
  if (vue->NombreLignes() <= 0) siteInconnu(idsite);
  auto const texte = [&](wchar_t const* colonne) { return vue->ValeurColonne(colonne).Chaine(); };
  return insertOrSelect(base, texte(L"nom"), texte(L"ligne1"), texte(L"ligne2"), texte(L"ligne3"),
                        texte(L"codepostal"), texte(L"ville"), texte(L"pays"), texte(L"tag"));
}

}  // namespace zyl::quirel::base
