// The parcel CSV import (conteneur::importe).
#include <optional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include <boost/algorithm/string/split.hpp>
#include <boost/container_hash/hash.hpp>

#include "zyl/bavrin/adressestatique.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bd/Lot.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/metier/adresses.h"
#include "zyl/nombrecellule.h"
#include "zyl/observateur.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"
#include "zyl/webapi.h"

namespace zyl::bavrin {

namespace {

// Both addresses use the frozen addresses' widths.
importcsv::Largeurs::Table const kLargeursColis = {
    {L"reference", {L"adressestatique", L"reference"}}, {L"nom", {L"adressestatique", L"nom"}},
    {L"ligne2", {L"adressestatique", L"ligne2"}},       {L"ligne3", {L"adressestatique", L"ligne3"}},
    {L"ligne4", {L"adressestatique", L"ligne4"}},       {L"codepostal", {L"adressestatique", L"codepostal"}},
    {L"ville", {L"adressestatique", L"ville"}},         {L"pays", {L"adressestatique", L"pays"}},
    {L"libelle", {L"adressestatique", L"libelle"}},     {L"telephone", {L"adressestatique", L"telephone"}},
    {L"instructions", {L"lv", L"instructions"}},        {L"message", {L"lv", L"message"}},
    {L"tag", {L"conteneur", L"tag"}},                   {L"marchandise", {L"conteneur", L"marchandise"}},
    {L"operateur", {L"conteneur", L"operateur"}},       {L"numero", {L"conteneur", L"numero"}},
};

std::wstring const kImporteQuandMeme = L", ce conteneur sera importé quand même.";

using AdresseColis = metier::adresses::Textes;

// The frozen address of these texts, escaped once here: the lookup writes
// them as they come.
int fige(boost::shared_ptr<bd::Sgbd> const& base, AdresseColis const& a) {
  auto const E = [&](std::wstring const& texte) { return base->EchappeChaine(texte); };
  return adressestatique::id(base, E(a.reference), E(a.nom), E(a.ligne1), E(a.ligne2), E(a.ligne3), E(a.ligne4),
                             E(a.codepostal), E(a.ville), E(a.pays), L"", E(a.telephone), E(a.libelle));
}

// What one row of the file asks for, read and checked before anything is
// written.
struct ValeursColis {
  AdresseColis expedition, destination;
  lv::ligneColis ligne;
  Variant contreremboursement, valeurdeclaree;
  bool portdu = false;
  std::wstring flux, impression;
  std::optional<std::wstring> instructions, message, identifiantcommande;
};

// One row of the file made into one parcel of a note of the sender.
class LigneColis {
 public:
  LigneColis(bd::VueCSV const& vue, importcsv::Largeurs const& largeurs, metier::Objet const& moi, bool ban)
      : vue(vue), largeurs(largeurs), moi(moi), ban(ban) {}

  // Every cell that can refuse the row, read; throws to reject it.
  ValeursColis lit() const {
    ValeursColis v;
    AdresseColis& destination = v.destination;
    destination.nom = StringUtils::trim(coupe(L"destinataire_nom", L"nom"));
    destination.pays = present(L"destinataire_pays") ? espaces(coupe(L"destinataire_pays", L"pays")) : L"fr";
    destination.codepostal = StringUtils::trim(coupe(L"destinataire_codepostal", L"codepostal"));
    destination.ville = coupe(L"destinataire_ville", L"ville");
    verifieVille(destination, L"Pas de correspondance trouvée pour la ville du destinataire ");
    destination.ligne1 = StringUtils::trim(
        cellule(present(L"destinataire_ligne1") ? L"destinataire_ligne1" : L"destinataire_lignevoie"));
    verifieLigne(destination, L"Pas de correspondance trouvée pour la ligne 1 du destinataire ");
    if (present(L"destinataire_ligne2"))
      destination.ligne2 = espaces(coupe(L"destinataire_ligne2", L"ligne2"));
    else if (present(L"destinataire_lignesup"))
      destination.ligne2 = espaces(coupe(L"destinataire_lignesup", L"ligne2"));
    destination.ligne3 = facultatif(L"destinataire_ligne3", L"ligne3", L"");
    destination.ligne4 = facultatif(L"destinataire_ligne4", L"ligne4", L"");
    destination.telephone = facultatif(L"destinataire_telephone", L"telephone", L"");
    destination.libelle = present(L"destinataire_libelleadresse")
                              ? espaces(coupe(L"destinataire_libelleadresse", L"libelle"))
                              : std::wstring(L"défaut");
    destination.reference = facultatif(L"destinataire_reference", L"reference", L"");

    // The sending address: the row's cells, or the logged-in sender's own.
    AdresseColis& expedition = v.expedition;
    expedition.reference = siVide(L"expediteur_reference", L"reference", L"reference");
    expedition.pays = sinon(L"expediteur_pays", L"pays", L"pays");
    expedition.nom = siVide(L"expediteur_nom", L"nom", L"nomcomplet");
    expedition.codepostal = sinon(L"expediteur_codepostal", L"codepostal", L"codepostal");
    expedition.ville = sinon(L"expediteur_ville", L"ville", L"ville");
    verifieVille(expedition, L"Pas de correspondance trouvée pour la ville de l'expéditeur ");
    expedition.ligne1 = espaces(present(L"expediteur_ligne1") ? cellule(L"expediteur_ligne1") : champ(L"ligne1"));
    verifieLigne(expedition, L"Pas de correspondance trouvée pour la ligne 1 de l'expéditeur ");
    expedition.ligne2 = sinon(L"expediteur_ligne2", L"ligne2", L"ligne2");
    expedition.ligne3 = sinon(L"expediteur_ligne3", L"ligne3", L"ligne3");
    expedition.ligne4 = sinon(L"expediteur_ligne4", L"ligne4", L"ligne4");
    expedition.telephone = sinon(L"expediteur_telephone", L"telephone", L"telfixe");
    expedition.libelle = sinon(L"expediteur_libelleadresse", L"libelle", L"libelle");

    v.ligne.poids = grammesCellule(cellule(L"poids"));
    v.ligne.nombre = 1;
    v.ligne.marchandise = facultatif(L"marchandise", L"marchandise", L"Non renseignée");
    v.ligne.operateur = facultatif(L"operateur", L"operateur", L"");
    v.ligne.tag = present(L"tag") ? coupe(L"tag", L"tag") : L"";
    v.ligne.numero = present(L"numero") ? coupe(L"numero", L"numero") : L"";
    v.contreremboursement = Variant(present(L"contreremboursement") ? cellule(L"contreremboursement") : L"0");
    v.valeurdeclaree = Variant(present(L"valeurdeclaree") ? cellule(L"valeurdeclaree") : L"0");
    v.contreremboursement.Convertit(Variant::tMonnaie);
    v.valeurdeclaree.Convertit(Variant::tMonnaie);
    v.portdu = present(L"portdu") && cellule(L"portdu").compare(0, 1, L"1") == 0;
    v.flux = present(L"flux") ? StringUtils::trim(cellule(L"flux")) : L"Import expéditeur";
    v.impression = present(L"fluximpression") ? StringUtils::trim(cellule(L"fluximpression")) : L"Locale";
    if (present(L"instructionslivraison")) {
      v.instructions = largeurs.coupe(StringUtils::trim(cellule(L"instructionslivraison")), L"instructions");
    }
    if (present(L"message")) v.message = largeurs.coupe(StringUtils::trim(cellule(L"message")), L"message");
    if (present(L"identifiantcommande")) v.identifiantcommande = StringUtils::trim(cellule(L"identifiantcommande"));
    return v;
  }

  // The row on its own: its addresses and flow found or made, then the
  // note's insertion, which groups it.
  void importe(boost::shared_ptr<bd::Sgbd> const& base) const {
    ValeursColis v = lit();
    boost::shared_ptr<lv> const note(new lv(base, true));
    note->set(L"idflux", Variant(lv::idFluxStatique(base, v.flux, v.impression)));
    note->set(L"idadressedestination", Variant(fige(base, v.destination)));
    note->set(L"idadresseexpedition", Variant(fige(base, v.expedition)));
    note->set(L"contreremboursement", v.contreremboursement, Variant::tMonnaie);
    note->set(L"valeurdeclaree", v.valeurdeclaree, Variant::tMonnaie);
    note->set(L"portdu", Variant(v.portdu));
    if (v.instructions) note->set(L"instructions", Variant(*v.instructions));
    if (v.message) note->set(L"message", Variant(*v.message));
    if (v.identifiantcommande) note->set(L"identifiantcommande", Variant(*v.identifiantcommande));
    note->colis.push_back(std::move(v.ligne));
    note->insert();
  }

 private:
  bool present(wchar_t const* colonne) const { return vue.ColonneExiste(colonne); }
  std::wstring cellule(wchar_t const* colonne) const { return vue.ValeurColonne(colonne).Chaine(); }
  std::wstring coupe(wchar_t const* colonne, wchar_t const* cle) const {
    return largeurs.coupe(cellule(colonne), cle);
  }
  static std::wstring espaces(std::wstring const& texte) { return importcsv::sansEspaces(texte); }
  // The sender's field as text, not cut.
  std::wstring champ(wchar_t const* nom) const { return moi.get(nom).Chaine(); }
  // A column that may be absent: cut and trimmed of white space, or the
  // default.
  std::wstring facultatif(wchar_t const* colonne, wchar_t const* cle, std::wstring const& defaut) const {
    return present(colonne) ? espaces(coupe(colonne, cle)) : defaut;
  }
  // A part of the sending address: the cell, or the sender's field when
  // the column is absent.
  std::wstring sinon(wchar_t const* colonne, wchar_t const* cle, wchar_t const* nom) const {
    return espaces(present(colonne) ? coupe(colonne, cle) : champ(nom));
  }
  // The same, the sender's field also standing for an empty cell.
  std::wstring siVide(wchar_t const* colonne, wchar_t const* cle, wchar_t const* nom) const {
    return espaces(present(colonne) && !cellule(colonne).empty() ? coupe(colonne, cle) : champ(nom));
  }

  // The postcode and city checked, by the city list or, for a French
  // address with the service on, by the service; an unconfirmed one is
  // only logged.
  void verifieVille(AdresseColis& adresse, std::wstring const& message) const {
    bool const trouvee = adresse.pays == L"fr" && ban
                             ? WebAPI::normaliseVille(adresse.ville, adresse.codepostal)
                             : utils::ListeVilles::get()->normalise(adresse.codepostal, adresse.ville);
    if (!trouvee) log::error(message + adresse.codepostal + L" " + adresse.ville + kImporteQuandMeme);
  }
  // Line 1 of a French address, with the service on, rewritten by it.
  void verifieLigne(AdresseColis& adresse, std::wstring const& message) const {
    if (adresse.ligne1.empty() || adresse.pays != L"fr" || !ban) return;
    if (!WebAPI::normaliseLigne1(adresse.ligne1, adresse.ville, adresse.codepostal)) {
      log::error(message + adresse.ligne1 + L", " + adresse.codepostal + L" " + adresse.ville + kImporteQuandMeme);
    }
  }

  bd::VueCSV const& vue;
  importcsv::Largeurs const& largeurs;
  metier::Objet const& moi;
  bool const ban;
};

// The keys a run keeps: frozen addresses by their texts, flows by their
// label and printing.
struct MemoireColis {
  using Flux = std::pair<std::wstring, std::wstring>;
  importcsv::MemoireDesCles<AdresseColis, int, metier::adresses::HachageTextes> adresses;
  importcsv::MemoireDesCles<Flux, int, boost::hash<Flux>> flux;
};

// One statement groups the parcel of a row onto the sender's open note of
// the same addresses, flow and carriage, or makes a new note for it, as
// the note's insertion does for a note of one parcel: the note with the
// most parcels that still has room under the sender's limit, locked as it
// is chosen. The file locked the sender's open notes before its first row
// (verrouilleNotes), so that lock is its own already; a note another
// workstation made since and holds is passed over, not waited for: waiting
// for it in the order of the rows, the file could hold what that
// workstation waits for. The note is updated only when the row changes it
// (amounts, a first instruction or message): the lock taken first makes
// the key locks of the parcel and references a no-op, and the next row's
// lock finds the row's own, so no multi-transaction lock builds up over a
// file whose rows add nothing to their note. Gives the note's key, and
// whether it is new.
//   $1, $2 shipping and delivery addresses, $3 flow, $4 sender, $5 carriage
//   forward, $6 cash on delivery and $7 declared value (cents), $8
//   instructions and $9 message (NULL when the file has no such column),
//   $10 weight (g), $11 goods, $12 operator, $13 tag, $14 parcel number
//   (NULL: drawn), $15 order references (text[]).
std::wstring const kGroupage =
    L"WITH candidate AS (\n"
    L"  SELECT lv.id FROM lv\n"
    L"  WHERE lv.datecloture IS NULL AND lv.dateclotureprevue <= NOW() AND lv.idadresseexpedition = $1::integer\n"
    L"    AND lv.idadressedestination = $2::integer AND lv.idflux = $3::integer AND lv.idexpediteur = $4::integer\n"
    L"    AND lv.portdu = $5::boolean\n"
    L"    AND (COALESCE((SELECT limitecolis FROM expediteur WHERE idtiers = $4::integer), 0) = 0\n"
    L"         OR (SELECT limitecolis FROM expediteur WHERE idtiers = $4::integer)\n"
    L"            >= (SELECT COUNT(*) FROM conteneur WHERE conteneur.idlv = lv.id) + 1)\n"
    L"  ORDER BY (SELECT COUNT(*) FROM conteneur WHERE conteneur.idlv = lv.id) DESC\n"
    L"  LIMIT 1 FOR UPDATE OF lv SKIP LOCKED),\n"
    L"nouvelle AS (\n"
    L"  INSERT INTO lv(portdu, contreremboursementdeclare, valeurdeclaree, idflux, idadresseexpedition,\n"
    L"                 idadressedestination, idexpediteur, instructions, message)\n"
    L"  SELECT $5::boolean, $6::bigint, $7::bigint, $3::integer, $1::integer, $2::integer, $4::integer,\n"
    L"         $8::text, $9::text\n"
    L"  WHERE NOT EXISTS (SELECT 1 FROM candidate)\n"
    L"  RETURNING id),\n"
    L"cible AS (SELECT id FROM candidate UNION ALL SELECT id FROM nouvelle),\n"
    L"colis AS (\n"
    L"  INSERT INTO conteneur(idlv, poidsdeclare, marchandise, operateur, tag, numero)\n"
    L"  SELECT id, $10::integer, $11::text, $12::text, $13::text, COALESCE($14::text, nextnumero('C')) FROM cible),\n"
    L"commandes AS (\n"
    L"  INSERT INTO commande(idlv, reference) SELECT cible.id, r FROM cible, unnest($15::text[]) AS r\n"
    L"  ON CONFLICT DO NOTHING),\n"
    L"ajout AS (\n"
    L"  UPDATE lv SET\n"
    L"    instructions = CASE WHEN COALESCE(lv.instructions, '') = '' THEN COALESCE($8::text, '') ELSE lv.instructions END,\n"
    L"    message = CASE WHEN COALESCE(lv.message, '') = '' THEN COALESCE($9::text, '') ELSE lv.message END,\n"
    L"    valeurdeclaree = lv.valeurdeclaree + $7::bigint,\n"
    L"    contreremboursementdeclare = lv.contreremboursementdeclare + $6::bigint\n"
    L"  FROM candidate WHERE lv.id = candidate.id AND ($6::bigint <> 0 OR $7::bigint <> 0\n"
    L"    OR (COALESCE(lv.instructions, '') = '' AND lv.instructions IS DISTINCT FROM COALESCE($8::text, ''))\n"
    L"    OR (COALESCE(lv.message, '') = '' AND lv.message IS DISTINCT FROM COALESCE($9::text, ''))))\n"
    L"SELECT id, NOT EXISTS (SELECT 1 FROM candidate) AS nouvelle FROM cible";

// The parcel rows sent in batches. A row whose addresses and flow the run
// already knows goes into the batch as one statement (kGroupage), which
// asks the server for its note; a row that misses one of them runs alone:
// it finds or makes what it misses, then sends the same statement, and
// what it found or made is kept once the row is stored.
class ColisEnLot : public importcsv::LignesEnLot {
 public:
  ColisEnLot(boost::shared_ptr<bd::Sgbd> base, LigneColis const& lecteur, int idexpediteur)
      : base_(std::move(base)),
        lecteur_(lecteur),
        memoire_(importcsv::memoireDuRun<MemoireColis>(base_)),
        idexpediteur_(idexpediteur),
        largeurReference_(base_->largeurMax(L"commande", L"reference")) {}

  void lit(std::size_t slot) override {
    if (slot >= lignes_.size()) lignes_.resize(slot + 1);
    lignes_[slot] = Ligne{lecteur_.lit(), {}};
  }

  bool ajoute(std::size_t slot, bd::Lot& lot) override {
    ValeursColis const& v = lignes_[slot].valeurs;
    int const* const expedition = memoire_.adresses.trouve(v.expedition);
    int const* const destination = memoire_.adresses.trouve(v.destination);
    int const* const flux = memoire_.flux.trouve({v.flux, v.impression});
    if (expedition == nullptr || destination == nullptr || flux == nullptr) return false;
    groupe(v, *expedition, *destination, *flux, lot);
    return true;
  }

  void execute(std::size_t slot) override {
    Ligne& l = lignes_[slot];
    ValeursColis const& v = l.valeurs;
    int const expedition = adresseDuRun(v.expedition, l.aRetenir);
    int const destination = adresseDuRun(v.destination, l.aRetenir);
    MemoireColis::Flux const cleFlux{v.flux, v.impression};
    int idflux = 0;
    if (int const* const connu = memoire_.flux.trouve(cleFlux)) {
      idflux = *connu;
    } else {
      idflux = lv::idFluxStatique(base_, v.flux, v.impression);
      l.aRetenir.ajoute([this, cleFlux, idflux] { memoire_.flux.retient(*base_, cleFlux, idflux); });
    }
    bd::Lot lot;
    groupe(v, expedition, destination, idflux, lot);
    importcsv::envoieSeule(*base_, lot);
  }

  void liberee(std::size_t slot) override { lignes_[slot].aRetenir.retiens(); }

  void annulee(std::size_t slot) override { lignes_[slot].aRetenir.oublie(); }

 private:
  struct Ligne {
    ValeursColis valeurs;
    importcsv::ARetenir aRetenir;
  };

  int adresseDuRun(AdresseColis const& adresse, importcsv::ARetenir& aRetenir) {
    if (int const* const connue = memoire_.adresses.trouve(adresse)) return *connue;
    int const id = fige(base_, adresse);
    aRetenir.ajoute([this, adresse, id] { memoire_.adresses.retient(*base_, adresse, id); });
    return id;
  }

  // The order references of the row as the note's insertion takes them:
  // the pieces between "#", trimmed, cut to the column, once each.
  std::vector<std::wstring> references(ValeursColis const& v) const {
    std::set<std::wstring> pieces;
    if (v.identifiantcommande) {
      std::vector<std::wstring> morceaux;
      boost::algorithm::split(morceaux, *v.identifiantcommande, [](wchar_t c) { return c == L'#'; });
      for (std::wstring& morceau : morceaux) {
        StringUtils::trim(morceau);
        if (morceau.empty()) continue;
        std::wstring coupee = metier::adresses::coupe(morceau, largeurReference_);
        StringUtils::trim(coupee);
        if (!coupee.empty()) pieces.insert(std::move(coupee));
      }
    }
    return {pieces.begin(), pieces.end()};
  }

  void groupe(ValeursColis const& v, int expedition, int destination, int idflux, bd::Lot& lot) const {
    lv::ligneColis const& c = v.ligne;
    lot.ajoute(kGroupage,
               {expedition, destination, idflux, idexpediteur_, v.portdu, v.contreremboursement.Monnaie().Valeur(),
                v.valeurdeclaree.Monnaie().Valeur(), v.instructions, v.message, c.poids, c.marchandise, c.operateur,
                c.tag, c.numero.empty() ? std::optional<std::wstring>() : std::optional<std::wstring>(c.numero),
                bd::TableauTexte(references(v))},
               [](bd::Lot::Issue const& issue) {
                 if (issue.etat != bd::Lot::Etat::Reussie || !issue.lignes) return;
                 issue.lignes->Premier();
                 if (issue.lignes->EstFini()) return;
                 std::wstring const cle = issue.lignes->ValeurColonne(0).Chaine();
                 log::info(issue.lignes->ValeurColonne(1).Booleen() ? L"Création d'une nouvelle lv d'id " + cle
                                                                     : L"Groupage sur la lv d'id " + cle);
               });
  }

  boost::shared_ptr<bd::Sgbd> base_;
  LigneColis const& lecteur_;
  MemoireColis& memoire_;
  int const idexpediteur_;
  int const largeurReference_;
  std::vector<Ligne> lignes_;
};

// The switch of the address service: key "utiliseBAN" of the unattended
// import's settings, "1" for on; missing or anything else, off.
bool utiliseBAN() {
  params::param* const parametres = params::Parametres::get(chemins::fichierConfiguration(L"solmek.xml"));
  return from_wstring<bool>(parametres->ReadValue(L"utiliseBAN"));
}

// Inside the file's transaction, before its first row: every open note of
// the sender that a row could group onto, locked by ascending id (the order
// of a closing and of the note form's grouping) and held to the commit. A
// second file, a closing or a form that needs one of them then waits for
// the whole file; before, each note was locked as a row first met it, and
// two files meeting two notes in opposite orders, or a file and a closing,
// each held a note the other waited for.
void verrouilleNotes(bd::Sgbd const& base, int idexpediteur) {
  base.ExecPrepare(L"SELECT 1 FROM lv WHERE idexpediteur = $1::integer AND datecloture IS NULL "
                   L"AND dateclotureprevue <= NOW() ORDER BY id FOR UPDATE",
                   {idexpediteur});
}

}  // namespace

void conteneur::importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& nbReussites,
                        int& nbEchecs, std::wostream& fluxReussites, std::wostream& fluxEchecs, observateur* obs) {
  importcsv::verifieColonnesColis(*vue);

  importcsv::Largeurs const largeurs(*base, kLargeursColis);
  boost::shared_ptr<expediteur> moi;
  try {
    moi = expediteur::Moi(base);
  } catch (...) {
    // Whatever the cause (no sender for the login, a database error), the
    // user's answer is the same: check the credentials.
    throw except::ZYLException(L"Importation impossible",
                               L"L'importation est impossible car vos identifiants sont incorrects", L"");
  }
  bool const ban = utiliseBAN();
  // Before it holds anything: a clerk's window that waits for what the
  // file holds tells its clerk that this import is why.
  if (importcsv::enTransaction(*base)) attente::annonceImport(*base);

  LigneColis const lecteur(*vue, largeurs, *moi, ban);
  importcsv::Parcours parcours;
  parcours.ligne = [&] { lecteur.importe(base); };
  parcours.avancement = [&](int numero) {
    std::wstring texte = L"Import du colis " + std::to_wstring(numero);
    if (vue->ColonneExiste(L"numero")) texte += L" (" + importcsv::celluleOuVide(*vue, L"numero") + L")";
    if (vue->ColonneExiste(L"expediteur_reference")) {
      texte += L" de l'expéditeur " + largeurs.coupe(importcsv::celluleOuVide(*vue, L"expediteur_reference"), L"nom");
    }
    return texte;
  };
  parcours.rejet = L"Erreur survenue lors de l'import d'un colis";
  parcours.rejetAussiPourLeCadre = true;
  int const idexpediteur = static_cast<int>(moi->get(L"id").Entier());
  if (importcsv::enTransaction(*base)) verrouilleNotes(*base, idexpediteur);
  // Inside the import program's transaction, in batches.
  if (importcsv::enTransaction(*base) && importcsv::envoiEnLot()) {
    ColisEnLot enLot(base, lecteur, idexpediteur);
    // The walk's lookups go by index: the notes and parcels grow with every
    // row of the file while the statistics (a new database's: empty) do
    // not, and a plan made on them would read the whole tables each time.
    // For the walk only; a walk that fails leaves it to the rollback.
    auto const avant = base->OpenPrepare(
        L"SELECT current_setting('enable_seqscan'), set_config('enable_seqscan', 'off', true)", {});
    avant->Premier();
    std::wstring const parcoursSequentiel = avant->ValeurColonne(0).Chaine();
    importcsv::parcourtEnLot(*base, *vue, parcours, enLot, nbReussites, nbEchecs, &fluxReussites, fluxEchecs, obs);
    base->ExecPrepare(L"SELECT set_config('enable_seqscan', $1, true)", {parcoursSequentiel});
    return;
  }
  importcsv::parcourt(*base, *vue, parcours, nbReussites, nbEchecs, &fluxReussites, fluxEchecs, obs);
}

}  // namespace zyl::bavrin
