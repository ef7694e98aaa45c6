#include "zyl/bavrin/conteneur.h"

#include <cstddef>
#include <map>
#include <set>
#include <unordered_set>

#include "outils.h"
#include "zyl/bavrin/session.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"

namespace zyl::bavrin {

namespace {

using metier::ListeObjets;

ListeObjets chargeColis(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& sql) {
  return metier::ChargeListe<conteneur>(base, sql, nullptr);
}

void numerote(metier::Objet& colis, std::size_t position, std::size_t nombre) {
  colis.set(L"position", Variant(static_cast<long long>(position)));
  colis.set(L"nbcolis", Variant(static_cast<long long>(nombre)));
}

bool estImprime(metier::Objet const& colis) { return !colis.get(L"dateimpression").Chaine().empty(); }

long long idlvDe(metier::Objet const& colis) { return colis.get(L"idlv").Entier(); }

// Calls f(first, end) for each run of consecutive parcels of one note, in a
// list ordered by note.
template <class F>
void parNote(ListeObjets const& liste, F&& f) {
  std::size_t debut = 0;
  while (debut < liste.size()) {
    long long const note = idlvDe(*liste[debut]);
    std::size_t fin = debut + 1;
    while (fin < liste.size() && idlvDe(*liste[fin]) == note) ++fin;
    f(debut, fin);
    debut = fin;
  }
}

// Parcels ordered by note then id become 1..n within their note, each
// counted n, whatever other notes the list holds.
void numeroteParNote(ListeObjets const& liste) {
  parNote(liste, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t i = debut; i < fin; ++i) numerote(*liste[i], i - debut + 1, fin - debut);
  });
}

// The condition that keeps a write on parcels to the logged-in sender's
// notes: another sender's ids change nothing.
std::wstring desNotesDuConnecte() {
  return L"idlv IN (SELECT id FROM lv WHERE idexpediteur = " + session::instance().sqlIdExpediteur() + L")";
}


}  // namespace

conteneur::conteneur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

conteneur::~conteneur() = default;

void conteneur::FixeTypeReels() {
  Objet::FixeTypeReels();
  for (wchar_t const* nom : {L"lv_valeurdeclaree", L"lv_contreremboursement"}) champs[nom].Convertit(Variant::tMonnaie);
}

// Replaces the base's calculation: a parcel has no other calculated field.
void conteneur::CreeChampsCalcules() {
  champs[L"destinataire_departement"] = Variant(champs[L"destinataire_codepostal"].Chaine().substr(0, 2));
}

std::wstring conteneur::Label() const { return get(L"numero").Chaine(); }

std::wstring conteneur::NomType() const { return L"conteneur"; }

// --- Lists -------------------------------------------------------------------

ListeObjets conteneur::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv) {
  ListeObjets liste =
      chargeColis(base, L"SELECT * FROM vueconteneur WHERE idlv = " + std::to_wstring(idlv) + L" ORDER BY id ASC;");
  for (std::size_t i = 0; i < liste.size(); ++i) numerote(*liste[i], i + 1, liste.size());
  return liste;
}

ListeObjets conteneur::Liste(boost::shared_ptr<bd::Sgbd> const& base, ListeObjets const& lvs) {
  if (lvs.empty()) return {};
  ListeObjets liste = chargeColis(base, L"SELECT * FROM vueconteneur WHERE idlv IN (" + bd::ListeIds(lvs) +
                                       L") ORDER BY idlv ASC, id ASC;");
  numeroteParNote(liste);
  return liste;
}

ListeObjets conteneur::ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base) {
  ListeObjets liste =
      chargeColis(base, L"SELECT * FROM vueconteneur WHERE lv_datecloture IS NULL ORDER BY idlv ASC, id ASC;");
  numeroteParNote(liste);
  return liste;
}

void conteneur::AffecteDateImpression(ListeObjets const& conteneurs) {
  if (conteneurs.empty()) return;
  conteneurs.front()->getBase()->ExecSQL(
      L"UPDATE conteneur SET dateimpression = NOW() WHERE id IN (" +
      bd::ListeIdsPourEcriture(conteneurs, L"conteneur", L"AffecteDateImpression") + L") AND " + desNotesDuConnecte() +
      L";");
}

ListeObjets conteneur::reserveImpression(ListeObjets const& conteneurs) {
  if (conteneurs.empty()) return {};
  boost::shared_ptr<bd::Vue> const vue = conteneurs.front()->getBase()->OpenSQL(
      L"UPDATE conteneur SET dateimpression = NOW() WHERE id IN (" + bd::ListeIds(conteneurs) +
      L") AND dateimpression IS NULL AND idlv IN (SELECT id FROM lv WHERE idexpediteur = " +
      session::instance().sqlIdExpediteur() + L") RETURNING id;");
  std::set<long long> reserves;
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) reserves.insert(vue->ValeurColonne(L"id").Entier());
  ListeObjets resultat;
  for (auto const& colis : conteneurs) {
    if (reserves.count(bd::EntierSQL(colis->get(L"id"))) != 0) resultat.push_back(colis);
  }
  return resultat;
}

void conteneur::eraseListe(boost::shared_ptr<bd::Sgbd> const& base, ListeObjets const& conteneurs) {
  if (conteneurs.empty()) return;
  std::wstring const ids = bd::ListeIdsPourEcriture(conteneurs, L"conteneur", L"eraseListe");
  // The notes first, by id: an import that counts the parcels of the notes
  // it holds, or a save grouping onto one, sees the deletion before or
  // after its own work, never in the middle of it.
  base->ExecSQL(L"DELETE FROM conteneur WHERE conteneur.id IN (" + ids + L") AND idlv IN (SELECT id FROM lv WHERE " +
                outils::notesVerrouilleesParId(L"SELECT idlv FROM conteneur WHERE id IN (" + ids + L")") + L");");
}

bool conteneur::numeroLV(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numero,
                         std::wstring& numeroLv) {
  auto const vue = base->OpenSQL(L"SELECT DISTINCT numero FROM lv WHERE id IN (SELECT idlv FROM conteneur WHERE "
                                 L"numero = " +
                                 outils::litteral(*base, numero) + L");");
  if (vue->NombreLignes() == 0) return false;
  vue->Premier();
  numeroLv = vue->ValeurColonne(L"numero").Chaine();
  return true;
}

// --- Label selections ----------------------------------------------------------

ListeObjets conteneur::nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& flux) {
  std::wstring const conditionFlux =
      flux.empty() ? std::wstring(L"\tAND fluxstatique.libelle <> 'Enlèvement'\n")
                   : L"\tAND fluxstatique.libelle = " + outils::litteral(*base, flux) + L"\n";
  std::wstring sql = L"SELECT * FROM vueconteneur WHERE idlv IN\n(\n";
  sql += L"\tSELECT lv.id\n\tFROM lv\n\tJOIN fluxstatique ON fluxstatique.id = lv.idflux\n";
  sql += L"\tWHERE idexpediteur =\n\t" + session::instance().sqlIdExpediteur() + L"\n\tAND datecloture IS NULL\n" + conditionFlux;
  sql += L"\tAND EXISTS\n\t(\n\t\tSELECT * FROM conteneur\n\t\tWHERE conteneur.idlv = lv.id AND\n";
  sql += L"\t\tconteneur.dateimpression IS NULL\n\t)\n) ORDER BY idlv ASC, id ASC;";
  ListeObjets const liste = chargeColis(base, sql);
  // Printed parcels keep their rank but are not printed again.
  ListeObjets resultat;
  parNote(liste, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t i = debut; i < fin; ++i) {
      if (estImprime(*liste[i])) continue;
      numerote(*liste[i], i - debut + 1, fin - debut);
      resultat.push_back(liste[i]);
    }
  });
  return resultat;
}

ListeObjets conteneur::nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, int idlv) {
  std::wstring const note = std::to_wstring(idlv);
  std::unordered_set<long long> tamponnes;
  {
    auto const vue = base->OpenSQL(L"UPDATE conteneur SET dateimpression = NOW() WHERE dateimpression IS NULL AND "
                                   L"idlv = " +
                                   note + L" AND " + desNotesDuConnecte() + L" RETURNING id;");
    for (vue->Premier(); !vue->EstFini(); vue->Suivant()) tamponnes.insert(vue->ValeurColonne(L"id").Entier());
  }
  ListeObjets const liste = chargeColis(base, L"SELECT * FROM vueconteneur WHERE idlv = " + note + L" ORDER BY id ASC;");
  ListeObjets resultat;
  for (std::size_t i = 0; i < liste.size(); ++i) {
    if (tamponnes.count(liste[i]->get(L"id").Entier()) == 0) continue;
    numerote(*liste[i], i + 1, liste.size());
    resultat.push_back(liste[i]);
  }
  return resultat;
}

std::set<std::wstring> conteneur::ListeImprimantes(boost::shared_ptr<bd::Sgbd> const& base) {
  auto const vue = base->OpenSQL(
      L"SELECT DISTINCT REVERSE(SPLIT_PART(REVERSE(conteneur.tag), '#', 1)) as nom_imprimante FROM conteneur JOIN lv "
      L"ON conteneur.idlv = lv.id WHERE lv.idexpediteur = " +
      session::instance().sqlIdExpediteur() +
      L"AND conteneur.dateimpression IS NULL AND COALESCE(REVERSE(SPLIT_PART(REVERSE(conteneur.tag), '#', 1)), '') "
      L"<> '' AND POSITION('#' IN conteneur.tag) <> 0");
  std::set<std::wstring> imprimantes;
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    imprimantes.insert(vue->ValeurColonne(L"nom_imprimante").Chaine());
  }
  return imprimantes;
}

ListeObjets conteneur::conteneursNonimprimes(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& imprimante) {
  // The printer name comes from imported tags: escaped like any text.
  ListeObjets const liste =
      chargeColis(base,
             L"SELECT *FROM vueconteneur WHERE idlv IN (SELECT DISTINCT conteneur.idlv FROM conteneur JOIN lv ON "
             L"conteneur.idlv = lv.id WHERE lv.idexpediteur = " +
                 session::instance().sqlIdExpediteur() +
                 L"\n AND conteneur.dateimpression IS NULL AND REVERSE(SPLIT_PART(REVERSE(conteneur.tag), '#', 1)) = " +
                 outils::litteral(*base, imprimante) + L") ORDER BY idlv ASC, id ASC");
  // A label's "N/M" is read as parcel N of the M of its note: every parcel
  // of the notes is numbered within its note, printed ones and those of
  // other printers keeping their place.
  numeroteParNote(liste);
  ListeObjets resultat;
  for (auto const& colis : liste) {
    if (!estImprime(*colis) && Imprimante(colis->get(L"tag").Chaine()) == imprimante) resultat.push_back(colis);
  }
  return resultat;
}

std::wstring conteneur::Imprimante(std::wstring const& tag) {
  std::size_t const diese = tag.rfind(L'#');
  return diese == std::wstring::npos ? tag : tag.substr(diese + 1);
}

void conteneur::nettoyerTag(ListeObjets const& conteneurs) {
  if (conteneurs.empty()) return;
  // Ids first: one that is not a whole number stops the call before any
  // object changes.
  std::wstring const ids = bd::ListeIdsPourEcriture(conteneurs, L"conteneur", L"nettoyerTag");
  boost::shared_ptr<bd::Vue> const vue = conteneurs.front()->getBase()->OpenSQL(
      L"UPDATE conteneur SET tag = REVERSE(SUBSTRING(REVERSE(tag), POSITION('#' IN REVERSE(tag)) + 1, LENGTH(tag))) "
      L"WHERE id IN(" +
      ids + L") AND " + desNotesDuConnecte() + L" RETURNING id, tag;\n");
  // Each object takes the tag its row now holds: a parcel listed twice is
  // cut once in the database, and must be in memory too. Only the parcels
  // the statement changed change in memory: another sender's keep the tag
  // they have in the database.
  std::map<long long, std::wstring> tags;
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    tags.emplace(vue->ValeurColonne(L"id").Entier(), vue->ValeurColonne(L"tag").Chaine());
  }
  for (auto const& colis : conteneurs) {
    auto const ligne = tags.find(bd::EntierSQL(colis->get(L"id")));
    if (ligne == tags.end() || colis->get(L"tag").Chaine() == ligne->second) continue;
    colis->set(L"tag", Variant(ligne->second));
  }
}

std::map<int, ListeObjets> conteneur::conteneursPourDispor(ListeObjets const& lvs) {
  std::map<int, ListeObjets> parNote;
  if (lvs.empty()) return parNote;
  ListeObjets const liste = chargeColis(lvs.front()->getBase(),
                                   L"SELECT idlv, numero, marchandise, COALESCE(poidsconstate, poidsdeclare) AS poids "
                                   L"FROM conteneur WHERE idlv IN (" +
                                       bd::ListeIds(lvs) + L") ORDER BY id");
  for (auto const& colis : liste) parNote[static_cast<int>(idlvDe(*colis))].push_back(colis);
  return parNote;
}

}  // namespace zyl::bavrin
