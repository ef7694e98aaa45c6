/*
 * Manages tournee rows in the schema tournee and their zones. zonetournee rows link a zone to a
 * tournee under a plagecloture text. Instance methods write the tournee itself and add or remove
 * its zone links, after bd::IdPourEcriture has checked that the object has an id. Static methods
 * list names, groups and plages, rename, copy or drop a plage, look up the tournees of an address,
 * and reassign a zone. Zones are created on demand by AjouteZone and are only ever unlinked here.
 */
#include "zyl/dossan/tournee.h"

#include <iterator>
#include <sstream>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/except.h"
#include "zyl/metier/tri/OrdreSQL.h"

namespace zyl::dossan {

tournee::tournee(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

tournee::~tournee() = default;

std::wstring tournee::typeToWstring(Type type) {
  switch (type) {
    // These texts must match the values of tournee.type, since callers cast them with
    // ::tournee.type; any other value of Type gives the empty text.
    case Livraison:
      return L"Livraison";
    case Enlevement:
      return L"Enlèvement";
  }
  return {};
}

std::vector<boost::shared_ptr<tournee>> tournee::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                       std::wstring const& ordre) {
  // When OrdreEffectif gives the empty text, no ORDER BY is added.
  std::wstring const tri = metier::tri::OrdreEffectif(ordre);
  return metier::ChargeListeTypee<tournee>(
      base, L"SELECT * FROM tournee.tournee" + (tri.empty() ? std::wstring() : L" ORDER BY " + tri) + L";", nullptr);
}

std::set<std::wstring> tournee::ListeDistinct(boost::shared_ptr<bd::Sgbd> const& base, Type type) {
  // The text of the enum value is quoted and then cast to the database enumeration before it is
  // compared.
  return sql::textes(*base,
                     L"SELECT DISTINCT nom FROM tournee.tournee WHERE tournee.type = " +
                         sql::texte(*base, typeToWstring(type)) + L"::tournee.type ORDER BY nom;",
                     L"nom");
}

std::set<std::wstring> tournee::ListePlages(boost::shared_ptr<bd::Sgbd> const& base, int idtournee) {
  return sql::textes(*base,
                     L"SELECT DISTINCT plagecloture FROM tournee.zonetournee WHERE idtournee = " +
                         std::to_wstring(idtournee) + L" ORDER BY plagecloture;",
                     L"plagecloture");
}

std::set<std::wstring> tournee::ListeGroupe(boost::shared_ptr<bd::Sgbd> const& base) {
  return sql::textes(*base, L"SELECT DISTINCT groupe FROM tournee.tournee ORDER BY groupe;", L"groupe");
}

std::wstring tournee::Label() const {
  // nom Nord, groupe A and an empty type give Nord - A; an empty part adds no separator.
  std::wstring label = get(L"nom").Chaine();
  for (wchar_t const* champ : {L"groupe", L"type"}) {
    std::wstring const texte = get(champ).Chaine();
    if (!texte.empty()) label += L" - " + texte;
  }
  return label;
}

std::wstring tournee::NomType() const { return L"tournee"; }

int tournee::insert() {
  bd::Sgbd& base = *getBase();
  // groupe is named in the INSERT only when non-empty, so an empty groupe takes the column's
  // default. type is always given, and it is cast.
  bool const avecGroupe = !get(L"groupe").Chaine().empty();
  std::wstring requete = L"INSERT INTO tournee.tournee (nom";
  if (avecGroupe) requete += L", groupe";
  requete += L", type) VALUES (" + get(L"nom").SQL();
  if (avecGroupe) requete += L", " + get(L"groupe").SQL();
  requete += L", " + get(L"type").SQL() + L"::tournee.type) RETURNING id;";
  // Returns the new id from RETURNING, or 0 when no row comes back.
  auto const vue = bd::OpenSQLDansTransaction(base, requete);
  if (vue->NombreLignes() == 0) return 0;
  vue->Premier();
  return static_cast<int>(bd::EntierSQL(vue->ValeurColonne(L"id")));
}

void tournee::update() {
  // Throws before any SQL when the object has no id. Every column is written here, groupe
  // included, unlike in insert.
  std::wstring const id = bd::IdPourEcriture(*this, L"tournee", L"update");
  getBase()->ExecSQL(L"UPDATE tournee.tournee SET nom = " + get(L"nom").SQL() + L", groupe = " +
                     get(L"groupe").SQL() + L", type = " + get(L"type").SQL() + L"::tournee.type WHERE id = " + id +
                     L";");
}

void tournee::erase() {
  getBase()->ExecSQL(L"DELETE FROM tournee.tournee WHERE id = " + bd::IdPourEcriture(*this, L"tournee", L"erase") +
                     L";");
}

namespace {

// The six parts of a zone, from the widest grain.
constexpr wchar_t const* Parties[] = {L"pays", L"departement", L"codepostal", L"ville", L"rue", L"numero"};

}  // namespace

void tournee::AjouteZone(std::wstring const& plage, boost::shared_ptr<metier::Objet> const& zone) {
  bd::Sgbd& base = *getBase();
  // Fails before any write when this tournee has no id.
  std::wstring const id = bd::IdPourEcriture(*this, L"tournee", L"AjouteZone");
  // The country is always named; the finer parts only when present, so
  // that the others take the column's empty default. The lookup names all six.
  std::wstring colonnes = L"pays";
  // With pays FR and codepostal 75001 and every other part empty, the INSERT names pays and
  // codepostal with the values 'FR', '75001', while the lookup still tests all six parts,
  // departement = '' among them.
  std::wstring valeurs = base.EchappeChaine(zone->get(L"pays").Chaine());
  // Each value is left without its closing apostrophe; the next piece begins with it, and the
  // final apostrophe is added when the SQL is put together.
  std::wstring recherche = L"\nWHERE pays = '" + valeurs;
  for (std::size_t i = 1; i < std::size(Parties); ++i) {
    std::wstring const texte = base.EchappeChaine(zone->get(Parties[i]).Chaine());
    recherche += std::wstring(L"' AND ") + Parties[i] + L" = '" + texte;
    if (texte.empty()) continue;
    colonnes += std::wstring(L", ") + Parties[i];
    valeurs += L"', '" + texte;
  }
  // The zone insert leaves an existing zone in place, and the SELECT then links whichever zone row
  // matches all six parts. Both statements go in one ExecSQL.
  base.ExecSQL(L"INSERT INTO tournee.zone(" + colonnes + L")\nVALUES('" + valeurs +
               L"')\nON CONFLICT DO NOTHING;"
               L"\nINSERT INTO tournee.zonetournee(idzone, plagecloture, idtournee)"
               L"\nSELECT zone.id, '" +
               base.EchappeChaine(plage) + L"', " + id + L" FROM tournee.zone" + recherche + L"';\n");
}

void tournee::AjouteZones(std::wstring const& plage, std::vector<boost::shared_ptr<metier::Objet>>& zones) {
  // The zones are added one at a time, in vector order, each with its own SQL.
  for (auto const& zone : zones) AjouteZone(plage, zone);
}

void tournee::SupprimeZone(std::wstring const& plage, std::set<int> const& idszones) {
  bd::Sgbd& base = *getBase();
  std::wstring const id = bd::IdPourEcriture(*this, L"tournee", L"SupprimeZone");
  // Only this tournee's links under this plage are removed; the zones themselves stay in
  // tournee.zone.
  base.ExecSQL(L"DELETE FROM tournee.zonetournee\nWHERE idtournee = " + id +
               L"\nAND plagecloture = '" + base.EchappeChaine(plage) + L"'\nAND idzone IN (" + sql::ids(idszones) +
               L");");
}

void tournee::SupprimeVilles(std::wstring const& plage, std::set<int> const& idszones) {
  SupprimeZone(plage, idszones);
}

void tournee::SupprimeVillePlage() {
  bd::Sgbd& base = *getBase();
  // The ids come from the fields tournee_id and zone_id rather than id, and the plage comes from
  // this object's plagecloture field.
  std::wstring const idtournee = bd::IdPourEcriture(*this, L"tournee", L"SupprimeVillePlage", L"tournee_id");
  std::wstring const idzone = bd::IdPourEcriture(*this, L"tournee", L"SupprimeVillePlage", L"zone_id");
  base.ExecSQL(L"DELETE FROM tournee.zonetournee\nWHERE idtournee = " + idtournee + L"\nAND plagecloture = '" +
               base.EchappeChaine(get(L"plagecloture").Chaine()) + L"'\nAND idzone = " + idzone + L";");
}

void tournee::changePlage(boost::shared_ptr<bd::Sgbd> const& base, int idtournee, std::wstring const& ancienne,
                          std::wstring const& nouvelle) {
  // Every link of this tournee under ancienne moves to nouvelle; links of other tournees are left
  // alone.
  base->ExecSQL(L"UPDATE tournee.zonetournee SET plagecloture = '" + base->EchappeChaine(nouvelle) +
                L"' WHERE idtournee = " + std::to_wstring(idtournee) + L" AND plagecloture = '" +
                base->EchappeChaine(ancienne) + L"';");
}

void tournee::supprimePlage(boost::shared_ptr<bd::Sgbd> const& base, int idtournee, std::wstring const& plage) {
  // Removes every zone link of this tournee under that plage.
  base->ExecSQL(L"DELETE FROM tournee.zonetournee WHERE plagecloture = '" + base->EchappeChaine(plage) +
                L"' AND idtournee = " + std::to_wstring(idtournee) + L";");
}

void tournee::dupliquerPlage(boost::shared_ptr<bd::Sgbd> const& base, int idtournee, std::wstring const& source,
                             std::wstring const& nouvelle) {
  // Copies each link of source under nouvelle for the same tournee. If source has zones 4 and 9,
  // this adds (4, nouvelle) and (9, nouvelle), and the source rows stay.
  base->ExecSQL(L"INSERT INTO tournee.zonetournee(idzone, plagecloture, idtournee)\nSELECT idzone, '" +
                base->EchappeChaine(nouvelle) + L"', idtournee FROM tournee.zonetournee\nWHERE idtournee = " +
                std::to_wstring(idtournee) + L" AND plagecloture = '" + base->EchappeChaine(source) + L"';");
}

std::vector<boost::shared_ptr<tournee>> tournee::ChercheZone(boost::shared_ptr<bd::Sgbd> const& base,
                                                            std::wstring const& plage, std::wstring const& type,
                                                            boost::shared_ptr<metier::Objet> const& zone) {
  // Each part of the zone is escaped. pays and numero compare without regard to case; ville and
  // rue also ignore accents through UNACCENT; departement and codepostal must match exactly. The
  // plage is tested with && against plagecloture. tournee_groupe and tournee_nom are also exposed
  // as groupe and nom, the fields Label reads.
  auto const partie = [&](wchar_t const* nom) { return base->EchappeChaine(zone->get(nom).Chaine()); };
  return metier::ChargeListeTypee<tournee>(
      base,
      L"SELECT *, tournee_groupe AS groupe, tournee_nom AS nom FROM tournee.vuezonetournee WHERE plagecloture && '" +
          base->EchappeChaine(plage) + L"' AND tournee_type = '" + base->EchappeChaine(type) +
          L"'::tournee.type AND LOWER(pays) = LOWER('" + partie(L"pays") + L"') AND departement = '" +
          partie(L"departement") + L"' AND codepostal = '" + partie(L"codepostal") +
          L"' AND LOWER(UNACCENT(ville)) = LOWER(UNACCENT('" + partie(L"ville") +
          L"')) AND LOWER(UNACCENT(rue)) = LOWER(UNACCENT('" + partie(L"rue") + L"')) AND LOWER(numero) = LOWER('" +
          partie(L"numero") + L"');",
      nullptr);
}

std::vector<std::wstring> tournee::ListeVillesAffectees(boost::shared_ptr<bd::Sgbd> const& base) {
  std::vector<std::wstring> villes;
  // Each entry is codepostal, a space, then the ville without accents, one per view row, so
  // duplicates stay; for example 75001 Paris.
  auto const vue = base->OpenSQL(L"SELECT UNACCENT(ville) as ville_sans_accent, * FROM tournee.vuezonetournee");
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    std::wostringstream ligne;
    ligne << vue->ValeurColonne(L"codepostal") << L" " << vue->ValeurColonne(L"ville_sans_accent");
    villes.push_back(ligne.str());
  }
  return villes;
}

void tournee::reaffecteZone(boost::shared_ptr<bd::Sgbd> const& base, zone::zoneAReaffecter& zar) {
  // Only the first element of zar.zones is reassigned; both checks throw before any write.
  if (zar.zones.empty() || !zar.zones.front()) throw except::ZYLException(L"Erreur", L"Aucune zone à réaffecter", L"");
  if (!zar.tournee) throw except::ZYLException(L"Erreur", L"Aucune tournée à qui réaffecter la zone", L"");
  // The zone id comes from the field zone_id. Every existing link of that zone is deleted,
  // whatever its tournee or plage, so the zone ends with exactly the one new link.
  std::wstring const idzone = bd::IdPourEcriture(*zar.zones.front(), L"tournee", L"reaffecteZone", L"zone_id");
  std::wstring const idtournee = bd::IdPourEcriture(*zar.tournee, L"tournee", L"reaffecteZone");
  // One text, so one transaction: the caller's, or else the connector's
  // own.
  base->ExecSQL(L"DELETE FROM tournee.zonetournee WHERE idzone = " + idzone +
                L";\nINSERT INTO tournee.zonetournee (idzone, idtournee, plagecloture) VALUES (" + idzone + L", " +
                idtournee + L", '" + base->EchappeChaine(zar.plage) + L"');\n");
}

}  // namespace zyl::dossan
