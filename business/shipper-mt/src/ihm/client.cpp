/*
 * Manages customers whose fields flatten the customer, its default site and that site's address.
 * insert writes all of these in one batch, while update changes only reference and nom. Liste
 * builds a filtered, sorted query on ihm.vueclient, and eraseListe deletes by a set of ids.
 * importe loads the town list, then walks the CSV rows. For each row, importeClient checks the
 * town against the postcode, cuts values to their column widths and inserts a new customer.
 */
#include "zyl/quirel/ihm/client.h"

#include <sstream>

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/bd/entiersql.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/observateur.h"
#include "zyl/textes.h"

namespace zyl::quirel::ihm {

namespace {

// The widths of the customer import: key → table and column, without schema.
importcsv::Largeurs::Table const kLargeursClient = {
    {L"reference", {L"client", L"reference"}},
    {L"nom", {L"client", L"nom"}},
    {L"contact_telephone", {L"contact", L"telephone"}},
    {L"contact_email", {L"contact", L"mail"}},
    {L"adresse_ligne1", {L"adresse", L"ligne1"}},
    {L"adresse_ligne2", {L"adresse", L"ligne2"}},
    {L"adresse_ligne3", {L"adresse", L"ligne3"}},
    {L"adresse_codepostal", {L"adresse", L"codepostal"}},
    {L"adresse_ville", {L"adresse", L"ville"}},
};

// Stores one row as a new customer, or throws.
void importeClient(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const& vue,
                   importcsv::Largeurs const& largeurs) {
  // Only safe for the four columns importe requires; the other columns are tested with
  // ColonneExiste first.
  auto const cellule = [&](std::wstring const& colonne) { return vue.ValeurColonne(colonne).Chaine(); };
  // An optional column cut to its width, or the default.
  auto const optionnel = [&](std::wstring const& colonne, std::wstring const& cle, std::wstring const& defaut) {
    return vue.ColonneExiste(colonne) ? largeurs.coupe(cellule(colonne), cle) : defaut;
  };
  // Read uncut so the town check sees the whole postcode; it is cut only when stored.
  std::wstring const codepostal = cellule(L"codepostal");
  // Cut before the check, and this variable, with anything the check writes into it, is what gets
  // stored as the town.
  std::wstring ville = largeurs.coupe(cellule(L"ville"), L"adresse_ville");
  client nouveau(base, true);
  // The check may put another postcode in its copy: the row's is stored.
  std::wstring codepostalVerifie = codepostal;
  // A failed match throws before any field is set or inserted, so nothing of the row is written.
  if (!utils::ListeVilles::get()->normalise(codepostalVerifie, ville)) {
    throw except::ZYLException(L"Pas de correspondance trouvée pour la ville " + codepostalVerifie + L" " + ville +
                                   L", ce destinataire ne sera pas importé.",
                               L"?", L"");
  }
  std::wstring const nom = largeurs.coupe(cellule(L"nom"), L"nom");
  nouveau.set(L"reference", Variant(largeurs.coupe(cellule(L"reference"), L"reference")));
  nouveau.set(L"nom", Variant(nom));
  nouveau.set(L"site_nom", Variant(L"Siège"));
  // The address takes the customer's name and the single site is always named "Siège".
  nouveau.set(L"adresse_nom", Variant(nom));
  // A missing ligne1 column gives "."; an empty cell stays empty.
  nouveau.set(L"adresse_ligne1", Variant(largeurs.coupe(vue.ColonneExiste(L"ligne1") ? cellule(L"ligne1") : L".",
                                                        L"adresse_ligne1")));
  nouveau.set(L"adresse_ligne2", Variant(optionnel(L"ligne2", L"adresse_ligne2", L"")));
  nouveau.set(L"adresse_ligne3", Variant(optionnel(L"ligne3", L"adresse_ligne3", L"")));
  nouveau.set(L"adresse_codepostal", Variant(largeurs.coupe(codepostal, L"adresse_codepostal")));
  nouveau.set(L"adresse_ville", Variant(ville));
  // Not cut to a width. "FR" applies only when the column is absent, not when the cell is empty.
  nouveau.set(L"adresse_pays", Variant(vue.ColonneExiste(L"adresse_pays") ? cellule(L"adresse_pays") : L"FR"));
  nouveau.set(L"contact_telephone", Variant(optionnel(L"telfixe", L"contact_telephone", L"")));
  nouveau.set(L"contact_email", Variant(optionnel(L"mail", L"contact_email", L"")));
  nouveau.insert();
}

}  // namespace

client::client(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : metier::Objet(base, nouveau) {}

client::~client() = default;

void client::CreeChampsCalcules() {
  // Base fields come first because both computed fields are built from them.
  metier::Objet::CreeChampsCalcules();
  champs[L"adressecomplete"] = Variant(adresseComplete(*this));
  // Joins the contact name and phone with a space, so two empty values give " ".
  champs[L"contact"] =
      Variant(get(L"adresse_contact_nom").Chaine() + L" " + get(L"adresse_contact_telephone").Chaine());
}

// Only nom is checked on an existing customer, matching update, which writes nothing else.
void client::ValideContraintesMetier() const {
  exige(*this, L"nom", L"Le nom du client est obligatoire");
  if (!EstNouveau()) return;
  exige(*this, L"site_nom", L"Le nom du site est obligatoire");
  exigeAdresse(*this);
}

std::wstring client::Label() const { return get(L"reference").Chaine() + L" - " + get(L"nom").Chaine(); }

std::wstring client::NomType() const { return L"client"; }

// Always returns 0; no new id is read back into the object.
int client::insert() {
  bd::Sgbd& base = *getBase();
  auto const texte = [&](wchar_t const* champ) { return texteSQL(base, get(champ).Chaine()); };
  // Each currval names the row inserted just before on this connection;
  // the four statements go to the server in one call.
  base.ExecSQL(L"INSERT INTO ihm.client(reference, nom) VALUES(" + texte(L"reference") + L", " + texte(L"nom") +
               L");\nINSERT INTO ihm.adresse_site(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag, "
               L"contact_nom, contact_telephone, contact_email) VALUES(" +
               valeursAdresse(*this) + L");INSERT INTO ihm.site_client(nom, idadresse, idclient) VALUES(" +
               texte(L"site_nom") +
               L", currval('base.adresse_id_seq'), currval('ihm.client_id_seq'));"
               L"UPDATE ihm.client SET idsiteclientdefaut = currval('base.site_id_seq') "
               L"WHERE id = currval('ihm.client_id_seq');");
  // The batch's order matters: site_client and the UPDATE read sequence values set by the earlier
  // inserts.
  return 0;
}

void client::update() {
  bd::Sgbd& base = *getBase();
  std::wstring const id = identifiantSQL(*this, L"id", L"Client " + Label());
  base.ExecSQL(L"UPDATE ihm.client SET reference = " + texteSQL(base, get(L"reference").Chaine()) +
               L", nom = " + texteSQL(base, get(L"nom").Chaine()) + L" WHERE id = " + id);
}

void client::setSiteClientParDefaut(int idsiteclient) {
  std::wstring const id = identifiantSQL(*this, L"id", L"Client " + Label());
  getBase()->ExecSQL(L"UPDATE ihm.client SET idsiteclientdefaut = " + std::to_wstring(idsiteclient) +
                     L" WHERE id = " + id);
}

// Each non-empty filter adds one condition. For example, pays "FR" and ville "lyon" give WHERE
// adresse_pays = 'FR' AND adresse_ville ILIKE '%lyon%'. The postcode is a case-sensitive prefix,
// and the town and text are case-insensitive substrings. With all filters empty, every row is
// returned.
metier::ListeObjets client::Liste(boost::shared_ptr<bd::Sgbd> const& base, metier::tri::ClesTri const& tri,
                                  std::wstring const& pays, std::wstring const& ville,
                                  std::wstring const& codepostal, std::wstring const& texte) {
  bd::Sgbd& sgbd = *base;
  std::vector<std::wstring> conditions;
  if (!pays.empty()) conditions.push_back(L"adresse_pays = '" + sgbd.EchappeChaine(pays) + L"'");
  if (!codepostal.empty()) conditions.push_back(L"adresse_codepostal LIKE '" + bd::MotifLike(sgbd, codepostal) + L"%'");
  if (!ville.empty()) conditions.push_back(L"adresse_ville ILIKE '%" + bd::MotifLike(sgbd, ville) + L"%'");
  if (!texte.empty()) {
    std::wstring const t = bd::MotifLike(sgbd, texte);
    conditions.push_back(L"(reference ILIKE '%" + t + L"%' OR nom ILIKE '%" + t + L"%')");
  }
  std::wostringstream sql;
  sql << L"SELECT * FROM ihm.vueclient";
  // The first condition opens with WHERE and each later one with AND.
  for (std::size_t i = 0; i < conditions.size(); ++i) sql << (i == 0 ? L"\nWHERE " : L"\nAND ") << conditions[i];
  if (!tri.empty()) sql << L"\nORDER BY " << tri;
  sql << L";";
  // tri is written as the ORDER BY clause only when it is not empty.
  return metier::ChargeListe<client>(base, sql.str(), nullptr);
}

// An empty set sends no query. One id uses "=", and several are joined with commas. Because ids is
// a set, they come sorted and unique, e.g. {7,3} gives "WHERE id  IN (3,7);".
void client::eraseListe(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids) {
  if (ids.empty()) return;
  std::wstring sql = L"DELETE FROM ihm.client WHERE id ";
  if (ids.size() == 1) {
    sql += L" = " + std::to_wstring(*ids.begin()) + L";";
  } else {
    std::wstring liste;
    for (int const id : ids) liste += (liste.empty() ? L"" : L",") + std::to_wstring(id);
    sql += L" IN (" + liste + L");";
  }
  base->ExecSQL(sql);
}

// The required columns are checked and the widths and town list are loaded before any row is read.
void client::importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& nbImportes,
                     int& nbEchecs, std::wostream& fluxEchecs, observateur* obs) {
  importcsv::verifieObligatoires(*vue, {L"reference", L"nom", L"codepostal", L"ville"});
  importcsv::Largeurs const largeurs(*base, kLargeursClient);
  utils::ListeVilles::get()->Charge(chemins::get(L"villes") + L"fr.villes");
  // The framework's exceptions are already in the log with their text.
  importcsv::Parcours parcours;
  // Every row runs against the same view, so importeClient reads whichever row the walk is on.
  parcours.ligne = [&] { importeClient(base, *vue, largeurs); };
  parcours.avancement = [&](int numero) {
    // The message falls back to an empty reference when the cell can't be read.
    return L"Import du destinataire " + std::to_wstring(numero) + L" (référence " +
           importcsv::celluleOuVide(*vue, L"reference") + L")";
  };
  parcours.rejet = L"Erreur à l'importation";
  importcsv::parcourt(*base, *vue, parcours, nbImportes, nbEchecs, nullptr, fluxEchecs, obs);
}

}  // namespace zyl::quirel::ihm
