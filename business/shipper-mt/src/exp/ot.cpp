#include "zyl/quirel/exp/ot.h"

#include <boost/algorithm/string/trim.hpp>
#include <sstream>

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/metier/tri/OrdreSQL.h"
#include "zyl/quirel/exp/adresse.h"
#include "zyl/quirel/exp/consignation.h"
#include "zyl/quirel/exp/tournee.h"
#include "zyl/quirel/exp/transporteur.h"

namespace zyl::quirel::exp {

namespace {

// The round whose orders go back to their sender.
constexpr wchar_t const* kRetour = L"RETOUR";

// A department: the first two characters of a postcode.
Variant departement(Variant const& codepostal) { return Variant(codepostal.Chaine().substr(0, 2)); }

}  // namespace

ot::ot(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : metier::Objet(base, nouveau) {}

ot::~ot() = default;

int ot::Cle() const { return static_cast<int>(get(L"id").Entier()); }

void ot::FixeTypeReels() {
  metier::Objet::FixeTypeReels();
  champs[L"valeurdeclaree"].Convertit(Variant::tMonnaie);
  champs[L"contreremboursement"].Convertit(Variant::tMonnaie);
  champs[L"poidsenkg"].Convertit(Variant::tFlottant);
}

void ot::CreeChampsCalcules() {
  metier::Objet::CreeChampsCalcules();
  champs[L"poidsenkg"] = metier::PoidsEnKg(champs[L"poids"]);
  champs[L"poidsenkg_float"] = Variant(static_cast<double>(champs[L"poids"].Entier()) / 1000.0);
  champs[L"destinataire_departement"] = departement(champs[L"destinataire_codepostal"]);
  champs[L"suiviimage"] = Variant(L"statutsuivi" + get(L"statutsuivi").Chaine());
  if (champs[L"tournee_nom"].Chaine() == kRetour) {
    champs[L"client_nom"] = champs[L"expediteur_nom"];
    champs[L"client_codepostal"] = champs[L"expediteur_codepostal"];
    champs[L"client_departement"] = departement(champs[L"expediteur_codepostal"]);
    champs[L"client_ville"] = champs[L"expediteur_ville"];
  } else {
    champs[L"client_nom"] = champs[L"destinataire_nom"];
    champs[L"client_codepostal"] = champs[L"destinataire_codepostal"];
    champs[L"client_departement"] = champs[L"destinataire_departement"];
    champs[L"client_ville"] = champs[L"destinataire_ville"];
  }
}

std::wstring ot::Label() const { return get(L"numero").Chaine(); }

std::wstring ot::NomType() const { return L"exp.ot"; }

std::wstring ot::texte(std::wstring const& champ) const { return get(champ).Chaine(); }

std::wstring ot::montant(std::wstring const& champ) const {
  // As money, whatever kind the caller stored: the SQL form is then always
  // a whole count of hundredths, and an absent amount is 0, never null
  // (the columns are not nullable).
  Variant valeur = get(champ);
  valeur.Convertit(Variant::tMonnaie);
  return valeur.SQL();
}

std::wstring ot::scriptUnites(std::wstring const& idot, std::wstring const& condition) const {
  bd::Sgbd& base = *getBase();
  std::wstring script;
  for (ligneUM const& ligne : lignesUM) {
    if (ligne.nombre <= 0) continue;
    bool const avecCodeBarres = !ligne.codebarres.empty();
    std::wstring const marchandise = texteSQL(base, ligne.marchandise);
    std::wstring const operateur = texteSQL(base, ligne.operateur);
    std::wstring const codebarres = avecCodeBarres ? texteSQL(base, ligne.codebarres) : std::wstring();
    std::vector<std::wstring> references;
    for (std::wstring const& reference : ligne.references) {
      std::wstring const libelle = boost::algorithm::trim_copy(reference);
      if (!libelle.empty()) references.push_back(texteSQL(base, libelle));
    }
    // The first unit takes the remainder, so the line's weight is kept.
    int const part = ligne.poids / ligne.nombre;
    int const reste = ligne.poids % ligne.nombre;
    for (int i = 0; i < ligne.nombre; ++i) {
      script += L"\nINSERT INTO exp.um(idot, poids, marchandise, operateur";
      if (avecCodeBarres) script += L", codebarres";
      script += L") SELECT " + idot + L", " + std::to_wstring(i == 0 ? part + reste : part) + L", " + marchandise +
                L", " + operateur;
      if (avecCodeBarres) script += L", " + codebarres;
      script += condition + L";";
      for (std::wstring const& libelle : references) {
        script += L"\nINSERT INTO exp.reference(idum, libelle) SELECT currval('exp.um_id_seq'), " + libelle +
                  condition + L";";
      }
    }
  }
  return script;
}

int ot::insert() {
  boost::shared_ptr<bd::Sgbd> const base = getBase();
  // Read first, so that an amount that is not one fails before anything is
  // written.
  std::wstring const contreremboursement = montant(L"contreremboursement");
  std::wstring const valeurdeclaree = montant(L"valeurdeclaree");

  auto const adresseDe = [&](std::wstring const& prefixe) {
    return adresse::insertOrSelect(base, texte(prefixe + L"nom"), texte(prefixe + L"ligne1"),
                                   texte(prefixe + L"ligne2"), texte(prefixe + L"ligne3"),
                                   texte(prefixe + L"codepostal"), texte(prefixe + L"ville"), texte(prefixe + L"pays"),
                                   texte(prefixe + L"tag"), texte(prefixe + L"contact_nom"),
                                   texte(prefixe + L"contact_telephone"), texte(prefixe + L"contact_email"));
  };
  int const idExpedition = adresseDe(L"adresse_expedition_");
  int const idDestination = adresseDe(L"adresse_destination_");
  std::wstring const a = L"transporteur_adresse_";
  int const idTransporteur = transporteur::insertOrSelect(
      base, texte(L"transporteur_nom"), texte(L"transporteur_siren"), texte(L"transporteur_siret"),
      texte(L"transporteur_numerocontrat"), texte(a + L"nom"), texte(a + L"ligne1"), texte(a + L"ligne2"),
      texte(a + L"ligne3"), texte(a + L"codepostal"), texte(a + L"ville"), texte(a + L"pays"), texte(a + L"tag"),
      texte(a + L"contact_nom"), texte(a + L"contact_telephone"), texte(a + L"contact_email"));
  int const idTournee = tournee::insertOrSelect(base, texte(L"tournee_nom"), idTransporteur);
  std::wstring const portdu = base->LitteralBooleen(get(L"portdu").Booleen());

  // Nothing holds the batch between the lookups and the script, and a
  // closing may close it meanwhile: the script writes only while the batch
  // is open. Each script first takes the batch's write lock for its own end
  // (a closing takes it first too, exclusive, then waits), and its last statement tells
  // whether it wrote. A batch closed in between sends the order to the
  // round's next open batch; that happening again and again is an error.
  for (int essai = 0; essai < 3; ++essai) {
    int const idConsignation = consignation::getIdEnCours(base, idTournee);
    std::wstring const lot = std::to_wstring(idConsignation);
    std::wstring const verrou = consignation::sqlVerrouEcriture(lot);

    boost::shared_ptr<bd::Vue> const candidat = base->OpenSQL(
        L"SELECT ot.id FROM exp.ot\nJOIN exp.consignation ON consignation.id = ot.idconsignation"
        L" WHERE consignation.datecloture IS NULL AND\nidadresseexpedition = " +
        std::to_wstring(idExpedition) + L" AND\nidadressedestination = " + std::to_wstring(idDestination) +
        L" AND\nidconsignation = " + lot + L" AND\nportdu = " + portdu + L"\nORDER BY id DESC;");

    if (candidat->NombreLignes() > 0) {
      int const id = static_cast<int>(candidat->ValeurColonne(L"id").Entier());
      std::wstring const idTexte = std::to_wstring(id);
      log::info(L"Groupage sur l'ordre de transport d'id " + idTexte);
      // The order in that batch, still open: held by the lock above, the
      // order cannot move to another batch either.
      std::wstring const dansLeLot = L" AND idconsignation = " + lot +
                                     L" AND EXISTS (SELECT 1 FROM exp.consignation WHERE id = " + lot +
                                     L" AND datecloture IS NULL)";
      std::wstring const siDansLeLot =
          L" WHERE EXISTS (SELECT 1 FROM exp.ot WHERE id = " + idTexte + dansLeLot + L")";
      // The units come before the order's one update: inside an import's
      // transaction, where each row is a savepoint of its own, the key lock
      // their insertion takes on the order then belongs to the savepoint
      // that updates it, and no later row finds another savepoint's lock to
      // share the order's row with (the server would keep a
      // multi-transaction lock for every row, and every later read of the
      // order would slow down).
      std::wstring script = verrou + scriptUnites(idTexte, siDansLeLot);
      script += L"\nUPDATE exp.ot SET valeurdeclaree = COALESCE(valeurdeclaree, 0) + COALESCE(" + valeurdeclaree +
                L", 0), contreremboursement = COALESCE(contreremboursement, 0) + COALESCE(" + contreremboursement +
                L", 0)";
      // Instructions and message only where the order has none yet.
      for (wchar_t const* champ : {L"instructions", L"message"}) {
        if (!champExiste(champ)) continue;
        std::wstring const colonne(champ);
        script += L", " + colonne + L" = CASE WHEN COALESCE(" + colonne + L", '') = '' THEN " +
                  texteSQL(*base, texte(champ)) + L" ELSE " + colonne + L" END";
      }
      script += L" WHERE id = " + idTexte + dansLeLot + L";";
      script += L"\nSELECT id FROM exp.ot WHERE id = " + idTexte + dansLeLot + L";";
      if (base->OpenSQL(script)->NombreLignes() > 0) return id;
      log::info(L"Le lot de l'ordre de transport d'id " + idTexte + L" a été clôturé entre-temps");
      continue;
    }

    log::info(L"Création d'un nouvel OT");
    std::wstring const siOuvert =
        L" WHERE EXISTS (SELECT 1 FROM exp.consignation WHERE id = " + lot + L" AND datecloture IS NULL)";
    std::wstring colonnes =
        L"INSERT INTO exp.ot(idadresseexpedition, idadressedestination, idconsignation, portdu, contreremboursement, "
        L"valeurdeclaree";
    std::wstring valeurs = L"SELECT " + std::to_wstring(idExpedition) + L", " + std::to_wstring(idDestination) +
                           L", " + lot + L", " + portdu + L", " + contreremboursement + L", " + valeurdeclaree;
    for (wchar_t const* champ : {L"message", L"instructions", L"referencedestinataire"}) {
      if (!champExiste(champ)) continue;
      colonnes += L", " + std::wstring(champ);
      valeurs += L", " + texteSQL(*base, texte(champ));
    }
    boost::shared_ptr<bd::Vue> const cree =
        base->OpenSQL(verrou + colonnes + L")\n" + valeurs + siOuvert + L";\n" +
                      scriptUnites(L"currval('exp.ot_id_seq')", siOuvert) +
                      L"\nSELECT currval('exp.ot_id_seq') AS id" + siOuvert + L";");
    if (cree->NombreLignes() > 0) return static_cast<int>(cree->ValeurColonne(L"id").Entier());
    log::info(L"Le lot de consignation d'id " + lot + L" a été clôturé entre-temps");
  }
  throw except::ZYLException(
      L"Erreur", L"Le lot de consignation a été clôturé pendant chaque tentative d'insertion", L"");
}

void ot::cloture(metier::ListeObjets const& ots) {
  if (ots.empty()) return;
  metier::Objet const& premier = *ots.front();
  // An order built in memory names no batch: say so rather than close
  // batch 0, which would change nothing and look like success.
  for (wchar_t const* champ : {L"consignation_id", L"tournee_id"}) {
    if (!premier.champExiste(champ) || premier.get(champ).TypeReel() == Variant::tNul) {
      throw except::ZYLException(L"Erreur", L"L'ordre de transport à clôturer n'a pas de consignation", L"");
    }
  }
  std::wstring const ids = bd::ListeIdsPourEcriture(ots, L"ot", L"cloture");
  std::wstring const tournee = bd::LitteralEntier(premier.get(L"tournee_id"));
  std::wstring const id = bd::LitteralEntier(premier.get(L"consignation_id"));
  // Every statement acts only while the batch is still open, so closing a
  // closed batch again changes nothing.
  std::wstring const ouverte =
      L" AND EXISTS (SELECT 1 FROM exp.consignation WHERE id = " + id + L" AND datecloture IS NULL)";
  premier.getBase()->ExecSQL(
      consignation::sqlVerrouCloture(id) + L"SELECT id FROM exp.consignation WHERE id = " + id + L" FOR UPDATE;\n"
      L"INSERT INTO exp.consignation(idtournee)\nSELECT id\nFROM (VALUES(" + tournee +
      L")) AS tournee(id)\nWHERE EXISTS (SELECT * FROM exp.ot WHERE id NOT IN (" + ids + L") AND idconsignation = " +
      id + L")" + ouverte +
      L";\nUPDATE exp.ot SET idconsignation = currval('exp.consignation_id_seq')\nWHERE idconsignation = " + id +
      L" AND ot.id NOT IN (" + ids + L")" + ouverte + L";UPDATE exp.consignation SET datecloture = NOW() WHERE id = " +
      id + L" AND datecloture IS NULL;");
}

void ot::eraseListe(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& ots) {
  if (ots.empty()) return;
  std::wstring const sql =
      L"DELETE FROM exp.ot WHERE id IN (" + bd::ListeIdsPourEcriture(ots, L"ot", L"eraseListe") +
      L") RETURNING idconsignation;";
  // Sent again after a lost answer, the deletion would find the orders
  // gone and name no batch: those it emptied would stay.
  bd::DansTransaction(*base, [&] {
    boost::shared_ptr<bd::Vue> const supprimes = base->OpenSQL(sql);
    std::set<int> consignations;
    for (supprimes->Premier(); !supprimes->EstFini(); supprimes->Suivant()) {
      consignations.insert(static_cast<int>(supprimes->ValeurColonne(L"idconsignation").Entier()));
    }
    consignation::effaceSiVide(base, consignations);
  });
}

metier::ListeObjets ot::ListeConsignation(boost::shared_ptr<bd::Sgbd> const& base, int idconsignation,
                                          std::wstring const& tri) {
  std::wstring const ordre = metier::tri::OrdreEffectif(tri);
  std::wstring sql = L"SELECT * FROM exp.vueot WHERE idconsignation = " + std::to_wstring(idconsignation);
  if (!ordre.empty()) sql += L"\nORDER BY " + ordre;
  sql += L";";
  return metier::ChargeListe<ot>(base, sql, nullptr);
}

void ot::imprime(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& ots) {
  if (ots.empty()) return;
  base->ExecSQL(L"UPDATE exp.ot SET dateimpression = NOW() WHERE id IN (" +
                bd::ListeIdsPourEcriture(ots, L"ot", L"imprime") + L");");
}

metier::ListeObjets ot::ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& transporteurTournee,
                                    std::wstring const& codepostal, std::wstring const& destinataire,
                                    std::wstring const& reference, metier::tri::ClesTri const& tri) {
  bd::Sgbd& sgbd = *base;
  std::wostringstream sql;
  sql << L"SELECT * FROM exp.vueot WHERE consignation_datecloture IS NULL";
  if (!transporteurTournee.empty())
    sql << L" AND transporteur_nom || ' - ' || tournee_nom ILIKE " << motifContient(sgbd, transporteurTournee);
  if (!codepostal.empty()) sql << L" AND destinataire_codepostal LIKE '" << bd::MotifLike(sgbd, codepostal) << L"%'";
  if (!destinataire.empty()) {
    std::wstring const motif = motifContient(sgbd, destinataire);
    sql << L" AND (destinataire_nom ILIKE " << motif << L" OR referencedestinataire ILIKE " << motif << L")";
  }
  if (!reference.empty()) sql << L" AND reference_libelles ILIKE " << motifContient(sgbd, reference);
  if (!tri.empty()) sql << L"\nORDER BY " << tri;
  sql << L";";
  return metier::ChargeListe<ot>(base, sql.str(), nullptr);
}

metier::ListeObjets ot::ListeCloturees(boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& nbOT,
                                      unsigned long long& nbUM, unsigned long long& poidsTotal,
                                      std::wstring const& transporteurTournee, std::wstring const& destinataire,
                                      std::wstring const& referenceNumero, std::wstring const& marchandise,
                                      datetime const& debut, datetime const& fin, unsigned long long nbPage,
                                      unsigned long long aSauter, metier::tri::ClesTri const& tri) {
  bd::Sgbd& sgbd = *base;
  std::wostringstream condition;
  condition << L"\n\tconsignation_datecloture IS NOT NULL";
  if (!debut.EstNulle() && !fin.EstNulle())
    condition << L" AND\n\tconsignation_datecloture BETWEEN " << debut.PourSQL() << L" AND " << fin.PourSQL();
  if (!destinataire.empty()) {
    std::wstring const motif = motifContient(sgbd, destinataire);
    condition << L" AND (destinataire_nom ILIKE " << motif << L" OR referencedestinataire ILIKE " << motif << L")";
  }
  if (!transporteurTournee.empty())
    condition << L" AND\n\ttransporteur_nom || ' - ' || tournee_nom ILIKE " << motifContient(sgbd, transporteurTournee);
  if (!referenceNumero.empty()) {
    std::wstring const motif = motifContient(sgbd, referenceNumero);
    condition << L" AND\n\t(reference_libelles ILIKE " << motif << L" OR numero ILIKE " << motif
              << L" OR EXISTS (SELECT * FROM exp.um WHERE exp.um.idot = vueot.id AND numero ILIKE " << motif << L"))";
  }
  if (!marchandise.empty()) condition << L" AND marchandises ILIKE " << motifContient(sgbd, marchandise);
  std::wstring const where = condition.str();

  // The keys are checked before any query.
  std::wostringstream ordre;
  if (!tri.empty()) ordre << L"\n\tORDER BY " << tri;

  boost::shared_ptr<bd::Vue> const totaux = ligneUnique(
      sgbd, L"SELECT COUNT(*) AS nbot, SUM(um_nb) AS nbum, SUM(poids) AS poidstotal FROM exp.vueot WHERE" + where +
                L";");
  nbOT = totalSQL(*totaux, L"nbot");
  nbUM = totalSQL(*totaux, L"nbum");
  poidsTotal = totalSQL(*totaux, L"poidstotal");

  return metier::ChargeListe<ot>(
      base, L"SELECT * FROM exp.vueot WHERE" + where + ordre.str() + pagination(nbPage, aSauter) + L";", nullptr);
}

}  // namespace zyl::quirel::exp
