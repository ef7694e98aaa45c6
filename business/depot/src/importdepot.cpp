#include "importdepot.h"

#include <ostream>
#include <set>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "zyl/bd/Parametre.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/dossan/adressestatique.h"
#include "zyl/dossan/expediteur.h"
#include "zyl/dossan/fluxstatique.h"
#include "zyl/dossan/lv.h"
#include "zyl/except.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/metier/adresses.h"
#include "zyl/metier/creations.h"
#include "zyl/observateur.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"
#include "zyl/webapi.h"

namespace zyl::dossan::importdepot {

namespace {

std::wstring const TitreImport = L"Erreur à l'importation";

// The widths every depot import asks: key, (table, column).
importcsv::Largeurs::Table const LargeursCommunes = {
    {L"referencecommande", {L"commande", L"reference"}},
    {L"reference", {L"adressestatique", L"reference"}},
    {L"nom", {L"adressestatique", L"nom"}},
    {L"ligne2", {L"adressestatique", L"ligne2"}},
    {L"ligne3", {L"adressestatique", L"ligne3"}},
    {L"ligne4", {L"adressestatique", L"ligne4"}},
    {L"codepostal", {L"adressestatique", L"codepostal"}},
    {L"ville", {L"adressestatique", L"ville"}},
    {L"pays", {L"adressestatique", L"pays"}},
    {L"libelle", {L"adressestatique", L"libelle"}},
    {L"telephone", {L"adressestatique", L"telephone"}},
    {L"instructions", {L"lv", L"instructions"}},
    {L"message", {L"lv", L"message"}},
    {L"marchandise", {L"conteneur", L"marchandise"}},
};

using metier::creations::fluxAbsent;
using metier::creations::verrouAdresse;
using metier::creations::verrouFlux;

wchar_t const* dePartie(Partie partie) { return partie == Partie::Expediteur ? L"de l'expéditeur " : L"du destinataire "; }

// The lookup's own "no sender of that reference": the plain framework
// exception with the import's title. A failed statement is a subclass
// (BDException) and never means "not found".
bool estIntrouvable(except::ZYLException const& e) {
  return typeid(e) == typeid(except::ZYLException) && std::wstring(e.getTitre()) == TitreImport;
}

}  // namespace

bool existe(bd::Sgbd const& base, wchar_t const* table, int id) {
  try {
    return base.OpenSQL(L"SELECT 1 FROM " + std::wstring(table) + L" WHERE id = " + std::to_wstring(id))
               ->NombreLignes() > 0;
  } catch (except::ZYLException const&) {
    return false;
  }
}

namespace {

importcsv::Largeurs::Table avecCommunes(importcsv::Largeurs::Table const& enPlus) {
  importcsv::Largeurs::Table table = LargeursCommunes;
  table.insert(table.end(), enPlus.begin(), enPlus.end());
  return table;
}

}  // namespace

ImportDepot::ImportDepot(boost::shared_ptr<bd::Sgbd> base, bd::VueCSV const& vue,
                         std::vector<std::wstring> const& obligatoires,
                         importcsv::Largeurs::Table const& largeursEnPlus, std::wstring suffixe)
    : importcsv::Import(std::move(base), vue, obligatoires, avecCommunes(largeursEnPlus)),
      suffixe_(std::move(suffixe)),
      numeroLot_(lv::nextNumeroLot(connexion())) {}

void ImportDepot::litReglages() {
  params::param* const reglages =
      params::Parametres::get(chemins::fichierConfiguration(L"depot_import.xml"), nullptr);
  utiliseBAN_ = from_wstring<bool>(reglages->ReadValue(L"utiliseBAN"));
}

std::wstring ImportDepot::pays(std::wstring const& colonne) const {
  return this->colonne(colonne) ? StringUtils::LowerString(coupe(texte(colonne), L"pays")) : L"fr";
}

void ImportDepot::chargeVilles(std::wstring const& pays) const {
  if (utiliseBAN_ && pays == L"fr") return;
  // fichierVilles gives no file for a country that is not a plain code, so
  // a cell cannot name a file outside the cities folder.
  utils::ListeVilles::get()->Charge(utils::ListeVilles::fichierVilles(pays));
}

void ImportDepot::verifieVille(Partie partie, std::wstring const& pays, std::wstring& codepostal,
                          std::wstring& ville) const {
  bool const trouvee = utiliseBAN_ && pays == L"fr" ? WebAPI::normaliseVille(ville, codepostal)
                                                     : utils::ListeVilles::get()->normalise(codepostal, ville);
  if (!trouvee) {
    log::error(L"Pas de correspondance trouvée pour la ville " + std::wstring(dePartie(partie)) + codepostal + L" " +
               ville + suffixe_);
  }
}

void ImportDepot::verifieLigne1(Partie partie, std::wstring const& pays, std::wstring& ligne1, std::wstring const& ville,
                           std::wstring const& codepostal) const {
  if (ligne1.empty() || !utiliseBAN_ || pays != L"fr") return;
  if (!WebAPI::normaliseLigne1(ligne1, ville, codepostal)) {
    log::error(L"Pas de correspondance trouvée pour la ligne 1 " + std::wstring(dePartie(partie)) + ligne1 + L", " +
               codepostal + L" " + ville + suffixe_);
  }
}

int ImportDepot::adresseFigee(Adresse const& a) const {
  if (base().EnTransaction()) {
    base().OpenPrepare(L"SELECT " + verrouAdresse(L"$1::text", L"$2::text"), {a.reference, a.nom});
  }
  auto const e = [this](std::wstring const& texte) { return base().EchappeChaine(texte); };
  return adressestatique::id(connexion(), e(a.reference), e(a.nom), e(a.ligne1), e(a.ligne2), e(a.ligne3), e(a.ligne4),
                             e(a.codepostal), e(a.ville), e(a.pays), L"", e(a.telephone), e(a.libelle));
}

int ImportDepot::flux() const {
  std::wstring const libelle = libelleFlux();
  // Only a flow still to insert is locked, as before the first row: an
  // existing one is only read, and its lock, held to the commit where the
  // row meets it, would let two files naming two flows in opposite orders
  // wait for each other.
  if (base().EnTransaction()) {
    base().OpenPrepare(L"SELECT " + verrouFlux(L"$1::text") + L" WHERE " + fluxAbsent(L"$1::text", L"'Dépôt'"),
                       {libelle});
  }
  return fluxstatique::id(connexion(), libelle, L"Dépôt");
}

std::wstring ImportDepot::libelleFlux() const {
  return colonne(L"flux") ? texte(L"flux") : std::wstring(L"Import transporteur");
}

MemoireDepot& ImportDepot::memoire() const { return importcsv::memoireDuRun<MemoireDepot>(connexion()); }

int ImportDepot::adresseFigeeParValeurs(Adresse const& a) const {
  // The first line as the frozen copy keeps it: normalised when French
  // (a long line through the address tables), cut to the column.
  if (!largeurLigne1_) largeurLigne1_ = base().largeurMax(L"adressestatique", L"ligne1");
  int const largeur = *largeurLigne1_;
  std::wstring ligne = a.ligne1;
  if (a.pays == L"fr") {
    if (ligne.size() >= metier::adresses::SeuilNormalisation) ligne = metier::adresses::normaliseParLaBase(base(), ligne);
    ligne = metier::adresses::coupe(ligne, largeur);
  } else if (std::wstring const coupee = metier::adresses::coupe(ligne, largeur); coupee.size() != ligne.size()) {
    log::warning(L"Adresse " + a.nom + L" (" + a.codepostal + L" " + a.ville + L", " + a.pays +
                 L") : première ligne de " + std::to_wstring(ligne.size()) + L" caractères coupée à " +
                 std::to_wstring(largeur));
    ligne = coupee;
  }
  std::wstring const recherche =
      L"SELECT id FROM adressestatique WHERE reference = $1 AND nom = $2 AND ligne1 = $3 AND ligne2 = $4 AND "
      L"ligne3 = $5 AND ligne4 = $6 AND codepostal = $7 AND ville = $8 AND pays = $9 AND tag = '' AND "
      L"telephone = $10 AND libelle = $11";
  // The lock first: the insertion takes its values from it.
  return metier::creations::cleInseree(
      base(),
      L"WITH verrou AS MATERIALIZED (SELECT " + verrouAdresse(L"$1::text", L"$2::text") +
          L"), nouvelle AS (INSERT INTO adressestatique(reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, "
          L"ville, pays, tag, telephone, libelle) SELECT $1, $2, $3, $4, $5, $6, $7, $8, $9, '', $10, $11 FROM verrou "
          L"ON CONFLICT (reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, telephone, "
          L"libelle) DO NOTHING RETURNING id) SELECT id FROM nouvelle UNION ALL " +
          recherche + L" LIMIT 1",
      recherche,
      {a.reference, a.nom, ligne, a.ligne2, a.ligne3, a.ligne4, a.codepostal, a.ville, a.pays, a.telephone, a.libelle},
      L"Adresse figée introuvable après insertion");
}

int ImportDepot::fluxParValeurs(std::wstring const& libelle) const {
  return metier::creations::idFlux(base(), libelle, L"Dépôt");
}

ExpediteurConnu ImportDepot::expediteurDuRun(std::wstring const& reference,
                                             std::function<std::wstring(expediteur&)> const& cree,
                                             ARetenir& aRetenir) const {
  if (auto const* const connu = memoire().expediteurs.trouve(reference)) return *connu;
  ExpediteurConnu const trouve = expediteurConnu(reference, cree);
  aRetenir.ajoute([this, reference, trouve] { memoire().expediteurs.retient(base(), reference, trouve); });
  return trouve;
}

int ImportDepot::adresseDuRun(Adresse const& adresse, ARetenir& aRetenir) const {
  if (int const* const connue = memoire().adresses.trouve(adresse)) return *connue;
  int const id = adresseFigeeParValeurs(adresse);
  aRetenir.ajoute([this, adresse, id] { memoire().adresses.retient(base(), adresse, id); });
  return id;
}

int ImportDepot::fluxDuRun(std::wstring const& libelle, ARetenir& aRetenir) const {
  if (int const* const connu = memoire().flux.trouve(libelle)) return *connu;
  int const id = fluxParValeurs(libelle);
  aRetenir.ajoute([this, libelle, id] { memoire().flux.retient(base(), libelle, id); });
  return id;
}

ExpediteurConnu ImportDepot::expediteurConnu(std::wstring const& reference,
                                              std::function<std::wstring(expediteur&)> const& cree) const {
  auto const trouve = expediteurDeReference(reference, cree);
  ExpediteurConnu connu;
  connu.id = static_cast<int>(trouve->get(L"id").Entier());
  connu.limitecolis = trouve->get(L"limitecolis").Entier();
  connu.nomcomplet = trouve->get(L"nomcomplet").Chaine();
  connu.libelle = trouve->get(L"libelle").Chaine();
  connu.ligne1 = trouve->get(L"ligne1").Chaine();
  connu.ligne2 = trouve->get(L"ligne2").Chaine();
  connu.ligne3 = trouve->get(L"ligne3").Chaine();
  connu.ligne4 = trouve->get(L"ligne4").Chaine();
  connu.codepostal = trouve->get(L"codepostal").Chaine();
  connu.ville = trouve->get(L"ville").Chaine();
  connu.pays = trouve->get(L"pays").Chaine();
  connu.telfixe = trouve->get(L"telfixe").Chaine();
  return connu;
}

std::wstring ImportDepot::referenceDestinataire() const { return texte(L"destinataire_reference", L"reference", L""); }

std::wstring ImportDepot::nomDestinataire() const { return coupe(texte(L"destinataire_nom"), L"nom"); }

void ImportDepot::reserve(std::function<void(Reservations&)> const& expediteur) const {
  if (!base().EnTransaction()) return;
  Reservations r;
  for (int rang = 0; rang < vue().NombreLignes(); ++rang) {
    vue().DeplaceSur(rang);
    // A row that cannot be read is refused in its turn, with its line.
    try {
      expediteur(r);
      r.adresses.emplace(referenceDestinataire(), nomDestinataire());
      r.flux.insert(libelleFlux());
    } catch (except::ZYLException const&) {
    } catch (std::exception const&) {
    }
  }
  // The senders first, by the key each row's lock takes
  // (expediteurDeReference), for the references no sender has.
  if (!r.expediteurs.empty()) {
    boost::shared_ptr<bd::Vue> const cles = base().OpenPrepare(
        L"SELECT DISTINCT hashtext('expediteur:' || r) AS cle FROM unnest($1::text[]) AS r "
        L"WHERE NOT EXISTS (SELECT 1 FROM vueexpediteur e WHERE e.reference = r) ORDER BY 1",
        {bd::TableauTexte({r.expediteurs.begin(), r.expediteurs.end()})});
    for (cles->Premier(); !cles->EstFini(); cles->Suivant())
      base().OpenSQL(L"SELECT pg_advisory_xact_lock(" + std::to_wstring(cles->ValeurColonne(L"cle").Entier()) + L")");
  }
  // Then the addresses' shares and the new flows, as the insertions take
  // them.
  metier::creations::Creations creations;
  creations.adresses = r.adresses;
  for (std::wstring const& libelle : r.flux) creations.flux.emplace(libelle, L"Dépôt");
  metier::creations::verrouille(base(), creations);
}

boost::shared_ptr<expediteur> ImportDepot::expediteurDeReference(
    std::wstring const& reference, std::function<std::wstring(expediteur&)> const& cree) const {
  importcsv::referenceExpediteur(reference);
  auto const cherche = [&]() -> boost::shared_ptr<expediteur> {
    try {
      return expediteur::Cherche(connexion(), reference);
    } catch (except::ZYLException const& e) {
      // A lost link or a failed query must not create a second sender.
      if (!estIntrouvable(e)) throw;
    }
    return {};
  };
  if (auto const trouve = cherche()) return trouve;
  // Another import may be creating the same sender: the reference is locked
  // until this transaction ends, and the second importer finds the sender
  // the first one made. Outside a transaction the lock would end with its
  // own statement and guard nothing: no sender is made there.
  if (!base().EnTransaction()) {
    throw except::ZYLException(L"Erreur",
                               L"Création de l'expéditeur " + reference +
                                   L" impossible : aucune transaction n'est en cours pour verrouiller sa référence",
                               L"ImportDepot::expediteurDeReference");
  }
  base().OpenSQL(L"SELECT pg_advisory_xact_lock(hashtext('expediteur:" + base().EchappeChaine(reference) + L"'))");
  // Asked again under the lock without the lookup's ERREUR line, which the
  // first lookup wrote: one line per new sender.
  if (base().OpenPrepare(L"SELECT 1 FROM vueexpediteur WHERE reference = $1", {reference})->NombreLignes() > 0) {
    if (auto const trouve = cherche()) return trouve;
  }
  std::wstring stockee;
  {
    expediteur nouveau(connexion(), true);
    stockee = cree(nouveau);
    nouveau.insert();
  }
  return expediteur::Cherche(connexion(), stockee);
}

}  // namespace zyl::dossan::importdepot
