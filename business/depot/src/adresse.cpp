/*
 * Loads, writes and checks rows of the adresse table through the Objet base and its connection.
 * Liste and ListeAdressesDestinataires build SELECTs over vueadresse and hand them to ChargeListe.
 * insert, update and erase build SQL text, passing each string value through the connection's
 * EchappeChaine and normalising ligne1 first. CreeChampsCalcules derives one postal text from the
 * loaded fields, and ValideContraintesMetier throws on the first required field that is missing or
 * wrong.
 */
#include "zyl/dossan/adresse.h"

#include <sstream>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/listevilles.h"
#include "zyl/metier/adresses.h"
#include "zyl/stringutils.h"

namespace zyl::dossan {

adresse::adresse(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

adresse::~adresse() = default;

metier::ListeObjets adresse::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idtiers) {
  return metier::ChargeListe<adresse>(base, L"SELECT * FROM vueadresse WHERE idtiers = " + std::to_wstring(idtiers) + L";",
                                      nullptr);
}

metier::ListeObjets adresse::ListeAdressesDestinataires(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur,
                                                        std::wstring const& nom, metier::tri::ClesTri const& tri) {
  std::wostringstream sql;
  // The consignee addresses are those of the tiers that have a contact row for this sender.
  sql << L"SELECT * FROM vueadresse WHERE idtiers IN (SELECT idtiers FROM contact WHERE idexpediteur = "
      << idexpediteur << L")";
  if (!nom.empty()) {
    // The name matches anywhere in the lowercased full name; the search text goes through
    // MotifLike and is then lowercased, so both sides compare in lower case.
    sql << L"\nAND LOWER(nomcomplet) LIKE '%" << StringUtils::LowerString(bd::MotifLike(*base, nom)) << L"%'";
  }
  // The sort keys are streamed as they are; an empty tri leaves the order to the database.
  if (!tri.empty()) sql << L"\nORDER BY " << tri;
  sql << L";";
  return metier::ChargeListe<adresse>(base, sql.str(), nullptr);
}

std::wstring adresse::normaliseLigneAdresse(std::wstring const& ligne) {
  return metier::adresses::normaliseLigne(*getBase(), ligne);
}

std::wstring adresse::texte(std::wstring const& nom) const { return get(nom).Chaine(); }

int adresse::insert() {
  bd::Sgbd& base = *getBase();
  auto const E = [&](std::wstring const& t) { return base.EchappeChaine(t); };
  // tag and nom are named in the INSERT only when the field exists and is not empty; otherwise the
  // column is left out and the table's default applies.
  bool const avecTag = champExiste(L"tag") && !texte(L"tag").empty();
  bool const avecNom = champExiste(L"nom") && !texte(L"nom").empty();
  std::wstring sql = L"INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays";
  if (avecTag) sql += L", tag";
  if (avecNom) sql += L", nom";
  // Each value opens its quote after the previous "', '" piece and the last quote is closed by the
  // "');" appended below, so the optional tag and nom pieces must keep the same pattern.
  sql += L") VALUES(" + bd::LitteralEntier(get(L"idtiers")) + L", '" + E(texte(L"libelle")) + L"', '" +
         E(normaliseLigneAdresse(texte(L"ligne1"))) + L"', '" + E(texte(L"ligne2")) + L"', '" + E(texte(L"ligne3")) +
         L"', '" + E(texte(L"ligne4")) + L"', '" + E(texte(L"codepostal")) + L"', '" + E(texte(L"ville")) + L"', '" +
         E(texte(L"pays"));
  // tag and nom are cut to the width the connection reports for the column before they are
  // escaped.
  if (avecTag) sql += L"', '" + E(metier::adresses::coupe(texte(L"tag"), base.largeurMax(L"adresse", L"tag")));
  if (avecNom) sql += L"', '" + E(metier::adresses::coupe(texte(L"nom"), base.largeurMax(L"adresse", L"nom")));
  sql += L"');";
  // The return value is always 0.
  bd::ExecSQLDansTransaction(base, sql);
  return 0;
}

void adresse::update() {
  // The id is taken before any SQL is built.
  std::wstring const id = bd::IdPourEcriture(*this, L"adresse", L"update");
  bd::Sgbd& base = *getBase();
  auto const E = [&](std::wstring const& t) { return base.EchappeChaine(t); };
  std::wstring sql = L"UPDATE adresse SET libelle = '" + E(texte(L"libelle")) + L"', ligne1 = '" +
                     E(normaliseLigneAdresse(texte(L"ligne1"))) + L"', ligne2 = '" + E(texte(L"ligne2")) +
                     L"', ligne3 = '" + E(texte(L"ligne3")) + L"', ligne4 = '" + E(texte(L"ligne4")) +
                     L"', codepostal = '" + E(texte(L"codepostal")) + L"', ville = '" + E(texte(L"ville")) +
                     L"', tag = '" + E(texte(L"tag"));
  // Unlike insert, tag is always written here, even when empty, while nom is written whenever the
  // field exists, even empty, and is cut to its column width.
  if (champExiste(L"nom")) {
    sql += L"', nom = '" + E(metier::adresses::coupe(texte(L"nom"), base.largeurMax(L"adresse", L"nom")));
  }
  sql += L"' WHERE id = " + id + L";";
  base.ExecSQL(sql);
}

void adresse::erase() {
  getBase()->ExecSQL(L"DELETE FROM adresse WHERE id = " + bd::IdPourEcriture(*this, L"adresse", L"erase") + L";");
}

void adresse::CreeChampsCalcules() {
  std::wstring postale;
  if (std::wstring const libelle = champs[L"libelle"].Chaine(); !libelle.empty()) postale += libelle + L"\n";
  postale += champs[L"ligne1"].Chaine();
  for (wchar_t const* nom : {L"ligne2", L"ligne3", L"ligne4"}) {
    if (std::wstring const ligne = champs[nom].Chaine(); !ligne.empty()) postale += L"\n" + ligne;
  }
  postale += L"\n" + champs[L"codepostal"].Chaine() + L" " + champs[L"ville"].Chaine() + L" - " +
             champs[L"pays"].Chaine();
  champs[L"adressepostale"] = Variant(postale);
}

void adresse::ValideContraintesMetier() const {
  // The checks run in order and the first failure throws, so only one problem is reported at a
  // time.
  auto const refuse = [](wchar_t const* message) { throw except::ZYLException(L"Exception", message, L""); };
  if (texte(L"libelle").empty()) refuse(L"Le libellé de l'adresse est obligatoire");
  if (texte(L"pays").empty()) refuse(L"Le pays de l'adresse est obligatoire");
  if (texte(L"ligne1").empty()) refuse(L"La première ligne de l'adresse est obligatoire");
  if (texte(L"codepostal").empty()) refuse(L"Le code postal de l'adresse est obligatoire");
  // Only for pays "fr" is the postal code checked against ListeVilles; other countries need only a
  // non-empty code.
  if (texte(L"pays") == L"fr" && !utils::ListeVilles::EstUnCp(texte(L"codepostal"))) {
    refuse(L"Le code postal de l'adresse est incorrect");
  }
  if (texte(L"ville").empty()) refuse(L"La ville de l'adresse est obligatoire");
}

std::wstring adresse::Label() const { return texte(L"libelle"); }

std::wstring adresse::NomType() const { return L""; }

}  // namespace zyl::dossan
