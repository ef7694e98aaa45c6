// The parcel CSV import (conteneur::importe).
#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include <boost/algorithm/string/split.hpp>
#include <boost/container_hash/hash.hpp>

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
#include "zyl/metier/creations.h"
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
// them as they come. A new one is inserted under its lock, which the file
// took before its first row (verrouilleCreations).
int fige(boost::shared_ptr<bd::Sgbd> const& base, AdresseColis const& a) {
  auto const E = [&](std::wstring const& texte) { return base->EchappeChaine(texte); };
  return metier::adresses::idFigee(base, E(a.reference), E(a.nom), E(a.ligne1), E(a.ligne2), E(a.ligne3),
                                   E(a.ligne4), E(a.codepostal), E(a.ville), E(a.pays), L"", E(a.telephone),
                                   E(a.libelle), metier::adresses::Insertion::SousVerrou);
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

// What the notes a row can join are known by before its addresses are
// checked and frozen (LigneColis::cle).
struct CleLigne {
  std::wstring referenceExpedition, nomExpedition, referenceDestination, nomDestination, flux, impression;
  bool portdu = false;
  auto operator<=>(CleLigne const&) const = default;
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
    destination.nom = nomDestinataire();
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
    destination.reference = referenceDestinataire();

    // The sending address: the row's cells, or the logged-in sender's own.
    AdresseColis& expedition = v.expedition;
    expedition.reference = referenceExpediteur();
    expedition.pays = sinon(L"expediteur_pays", L"pays", L"pays");
    expedition.nom = nomExpediteur();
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
    v.portdu = portdu();
    v.flux = flux();
    v.impression = impression();
    if (present(L"instructionslivraison")) {
      v.instructions = largeurs.coupe(StringUtils::trim(cellule(L"instructionslivraison")), L"instructions");
    }
    if (present(L"message")) v.message = largeurs.coupe(StringUtils::trim(cellule(L"message")), L"message");
    if (present(L"identifiantcommande")) v.identifiantcommande = StringUtils::trim(cellule(L"identifiantcommande"));
    return v;
  }

  // What the notes the row can join are known by, read without a check nor
  // a word: the reference and name of both addresses (the checks of the
  // city and the first line change neither), the flow and the carriage.
  // The same cells, cut and trimmed as lit reads them; throws as it does
  // on a cell that cannot be read.
  CleLigne cle() const {
    return {referenceExpediteur(), nomExpediteur(), referenceDestinataire(), nomDestinataire(),
            flux(),                impression(),    portdu()};
  }

  // The row on its own: its addresses and flow found or made, then the
  // note's insertion, which groups it.
  void importe(boost::shared_ptr<bd::Sgbd> const& base) const {
    ValeursColis v = lit();
    boost::shared_ptr<lv> const note(new lv(base, true));
    note->set(L"idflux", Variant(metier::creations::idFlux(*base, v.flux, v.impression)));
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
  std::wstring nomDestinataire() const { return StringUtils::trim(coupe(L"destinataire_nom", L"nom")); }
  std::wstring referenceDestinataire() const { return facultatif(L"destinataire_reference", L"reference", L""); }
  std::wstring referenceExpediteur() const { return siVide(L"expediteur_reference", L"reference", L"reference"); }
  std::wstring nomExpediteur() const { return siVide(L"expediteur_nom", L"nom", L"nomcomplet"); }
  std::wstring flux() const { return present(L"flux") ? StringUtils::trim(cellule(L"flux")) : L"Import expéditeur"; }
  std::wstring impression() const {
    return present(L"fluximpression") ? StringUtils::trim(cellule(L"fluximpression")) : L"Locale";
  }
  bool portdu() const { return present(L"portdu") && cellule(L"portdu").compare(0, 1, L"1") == 0; }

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

// The notes a file can group onto, locked by its transaction before its
// first row (verrouilleNotes), and what its rows choose among them by.
struct NotesDuFichier {
  struct Note {
    int id = 0;
    int expedition = 0, destination = 0, flux = 0;
    bool portdu = false;
    long long colis = 0;
  };
  std::vector<Note> notes;
  // The sender's parcel limit: 0 for none, below 0 no room ever.
  long long limite = 0;
};

// The parcel of a row onto a note the file holds (locked before its first
// row, or made by one of its rows), $1. The note is updated only when the
// row changes it (amounts, a first instruction or message): the key locks
// of the parcel and references find the file's own hold on the note and
// add nothing, so no multi-transaction lock builds up over a file whose
// rows add nothing to their note.
//   $1 the note, $2 cash on delivery and $3 declared value (cents), $4
//   instructions and $5 message (NULL when the file has no such column), $6
//   weight (g), $7 goods, $8 operator, $9 tag, $10 parcel number (NULL:
//   drawn), $11 order references (text[]).
std::wstring const kSurLaNote =
    L"WITH colis AS (\n"
    L"  INSERT INTO conteneur(idlv, poidsdeclare, marchandise, operateur, tag, numero)\n"
    L"  VALUES ($1::integer, $6::integer, $7::text, $8::text, $9::text, COALESCE($10::text, nextnumero('C')))),\n"
    L"commandes AS (\n"
    L"  INSERT INTO commande(idlv, reference) SELECT $1::integer, r FROM unnest($11::text[]) AS r\n"
    L"  ON CONFLICT DO NOTHING)\n"
    L"UPDATE lv SET\n"
    L"  instructions = CASE WHEN COALESCE(lv.instructions, '') = '' THEN COALESCE($4::text, '') ELSE lv.instructions END,\n"
    L"  message = CASE WHEN COALESCE(lv.message, '') = '' THEN COALESCE($5::text, '') ELSE lv.message END,\n"
    L"  valeurdeclaree = lv.valeurdeclaree + $3::bigint,\n"
    L"  contreremboursementdeclare = lv.contreremboursementdeclare + $2::bigint\n"
    L"WHERE lv.id = $1::integer AND ($2::bigint <> 0 OR $3::bigint <> 0\n"
    L"  OR (COALESCE(lv.instructions, '') = '' AND lv.instructions IS DISTINCT FROM COALESCE($4::text, ''))\n"
    L"  OR (COALESCE(lv.message, '') = '' AND lv.message IS DISTINCT FROM COALESCE($5::text, '')))";

// A new note of key $1 (drawn by the file) with the parcel of a row.
//   $2, $3 shipping and delivery addresses, $4 flow, $5 sender, $6
//   carriage forward, then as kSurLaNote from $2: $7 and $8 the amounts,
//   $9 instructions, $10 message, $11 weight, $12 goods, $13 operator, $14
//   tag, $15 parcel number, $16 order references.
std::wstring const kNouvelleNote =
    L"WITH nouvelle AS (\n"
    L"  INSERT INTO lv(id, portdu, contreremboursementdeclare, valeurdeclaree, idflux, idadresseexpedition,\n"
    L"                 idadressedestination, idexpediteur, instructions, message)\n"
    L"  VALUES ($1::integer, $6::boolean, $7::bigint, $8::bigint, $4::integer, $2::integer, $3::integer, $5::integer,\n"
    L"          $9::text, $10::text)),\n"
    L"commandes AS (\n"
    L"  INSERT INTO commande(idlv, reference) SELECT $1::integer, r FROM unnest($16::text[]) AS r\n"
    L"  ON CONFLICT DO NOTHING)\n"
    L"INSERT INTO conteneur(idlv, poidsdeclare, marchandise, operateur, tag, numero)\n"
    L"VALUES ($1::integer, $11::integer, $12::text, $13::text, $14::text, COALESCE($15::text, nextnumero('C')))";

// The parcel rows sent in batches. Each row goes onto a note the file
// holds, chosen here as the note's insertion chooses among the sender's
// open notes: of the row's addresses, flow and carriage, with room under
// the sender's limit, the one of most parcels (the lowest key among
// equals); a new note when none has room. The file counts the parcels of
// the notes it holds as its rows add them: nobody else can add to them
// before its commit, so no row counts them on the server. A row whose
// addresses and flow the run already knows goes into the batch as one
// statement; a row that misses one of them runs alone: it finds or makes
// what it misses, and what it found or made is kept once the row is
// stored. The keys of new notes are drawn beforehand, so that the rows
// after one in a batch can join it.
class ColisEnLot : public importcsv::LignesEnLot {
 public:
  ColisEnLot(boost::shared_ptr<bd::Sgbd> base, LigneColis const& lecteur, int idexpediteur,
             NotesDuFichier const& tenues, int lignesDuFichier)
      : base_(std::move(base)),
        lecteur_(lecteur),
        memoire_(importcsv::memoireDuRun<MemoireColis>(base_)),
        idexpediteur_(idexpediteur),
        largeurReference_(base_->largeurMax(L"commande", L"reference")),
        limite_(tenues.limite),
        clesParTirage_(std::clamp(lignesDuFichier, 1, 64)) {
    for (NotesDuFichier::Note const& n : tenues.notes) {
      notes_.push_back(Note{n.id, n.colis});
      parCle_[CleNote{n.expedition, n.destination, n.flux, n.portdu}].push_back(&notes_.back());
    }
  }

  void lit(std::size_t slot) override {
    if (slot >= lignes_.size()) lignes_.resize(slot + 1);
    lignes_[slot] = Ligne();
    lignes_[slot].valeurs = lecteur_.lit();
  }

  bool ajoute(std::size_t slot, bd::Lot& lot) override {
    Ligne& l = lignes_[slot];
    ValeursColis const& v = l.valeurs;
    int const* const expedition = memoire_.adresses.trouve(v.expedition);
    int const* const destination = memoire_.adresses.trouve(v.destination);
    int const* const flux = memoire_.flux.trouve({v.flux, v.impression});
    if (expedition == nullptr || destination == nullptr || flux == nullptr) return false;
    return place(l, CleNote{*expedition, *destination, *flux, v.portdu}, lot);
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
      idflux = metier::creations::idFlux(*base_, v.flux, v.impression);
      l.aRetenir.ajoute([this, cleFlux, idflux] { memoire_.flux.retient(*base_, cleFlux, idflux); });
    }
    CleNote const cle{expedition, destination, idflux, v.portdu};
    bd::Lot lot;
    if (!place(l, cle, lot)) {
      tireCles();
      if (!place(l, cle, lot))
        throw except::ZYLException(L"Erreur", L"Aucune clé de lettre de voiture n'a pu être tirée", L"");
    }
    importcsv::envoieSeule(*base_, lot);
  }

  void liberee(std::size_t slot) override {
    Ligne& l = lignes_[slot];
    l.aRetenir.retiens();
    l.note = nullptr;
  }

  void annulee(std::size_t slot) override {
    Ligne& l = lignes_[slot];
    l.aRetenir.oublie();
    if (l.note == nullptr) return;
    --l.note->colis;
    if (l.nouvelle) {
      // Its note was undone with it: no row can join it, and its key is
      // free again. The rows after it that joined it are undone too.
      std::erase(parCle_[l.cle], l.note);
      clesLibres_.insert(l.note->id);
    }
    l.note = nullptr;
  }

 private:
  // A note the file holds and the parcels it has now.
  struct Note {
    int id = 0;
    long long colis = 0;
  };
  // What notes a row can join are found by: addresses, flow, carriage.
  struct CleNote {
    int expedition = 0, destination = 0, flux = 0;
    bool portdu = false;
    auto operator<=>(CleNote const&) const = default;
  };
  struct Ligne {
    ValeursColis valeurs;
    importcsv::ARetenir aRetenir;
    // The place the row took, until it is stored or undone; whether it
    // made that note.
    Note* note = nullptr;
    bool nouvelle = false;
    CleNote cle;
  };

  bool aDeLaPlace(Note const& note) const { return limite_ == 0 || limite_ >= note.colis + 1; }

  // The row's place: the note of its key with room and most parcels (the
  // lowest key among equals), or a new note with a key drawn beforehand,
  // and its statement added. False, nothing added, when it needs a new
  // note and no key is left.
  bool place(Ligne& l, CleNote const& cle, bd::Lot& lot) {
    std::vector<Note*>& candidates = parCle_[cle];
    Note* choisie = nullptr;
    for (Note* note : candidates) {
      if (!aDeLaPlace(*note)) continue;
      if (choisie == nullptr || note->colis > choisie->colis ||
          (note->colis == choisie->colis && note->id < choisie->id))
        choisie = note;
    }
    bool const nouvelle = choisie == nullptr;
    if (nouvelle) {
      if (clesLibres_.empty()) return false;
      notes_.push_back(Note{*clesLibres_.begin(), 0});
      clesLibres_.erase(clesLibres_.begin());
      choisie = &notes_.back();
      candidates.push_back(choisie);
    }
    ++choisie->colis;
    l.note = choisie;
    l.nouvelle = nouvelle;
    l.cle = cle;
    ecrit(l.valeurs, cle, choisie->id, nouvelle, lot);
    return true;
  }

  // Keys for the notes the file will make, drawn from the notes' sequence
  // (a key drawn and not used is only a gap).
  void tireCles() {
    auto const vue =
        base_->OpenPrepare(L"SELECT nextval('cle_lv') FROM generate_series(1, $1::integer)", {clesParTirage_});
    for (vue->Premier(); !vue->EstFini(); vue->Suivant())
      clesLibres_.insert(static_cast<int>(vue->ValeurColonne(0).Entier()));
  }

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

  void ecrit(ValeursColis const& v, CleNote const& cle, int idlv, bool nouvelle, bd::Lot& lot) const {
    lv::ligneColis const& c = v.ligne;
    bd::Parametres valeurs = {idlv};
    if (nouvelle) {
      valeurs.insert(valeurs.end(), {cle.expedition, cle.destination, cle.flux, idexpediteur_, cle.portdu});
    }
    valeurs.insert(valeurs.end(),
                   {v.contreremboursement.Monnaie().Valeur(), v.valeurdeclaree.Monnaie().Valeur(), v.instructions,
                    v.message, c.poids, c.marchandise, c.operateur, c.tag,
                    c.numero.empty() ? std::optional<std::wstring>() : std::optional<std::wstring>(c.numero),
                    bd::TableauTexte(references(v))});
    std::wstring const journal =
        (nouvelle ? L"Création d'une nouvelle lv d'id " : L"Groupage sur la lv d'id ") + std::to_wstring(idlv);
    lot.ajoute(nouvelle ? kNouvelleNote : kSurLaNote, std::move(valeurs), [journal](bd::Lot::Issue const& issue) {
      if (issue.etat == bd::Lot::Etat::Reussie) log::info(journal);
    });
  }

  boost::shared_ptr<bd::Sgbd> base_;
  LigneColis const& lecteur_;
  MemoireColis& memoire_;
  int const idexpediteur_;
  int const largeurReference_;
  long long const limite_;
  int const clesParTirage_;
  std::vector<Ligne> lignes_;
  // Notes never move: rows and keys point to them.
  std::deque<Note> notes_;
  std::map<CleNote, std::vector<Note*>> parCle_;
  std::set<int> clesLibres_;
};

// The switch of the address service: key "utiliseBAN" of the unattended
// import's settings, "1" for on; missing or anything else, off.
bool utiliseBAN() {
  params::param* const parametres = params::Parametres::get(chemins::fichierConfiguration(L"solmek.xml"));
  return from_wstring<bool>(parametres->ReadValue(L"utiliseBAN"));
}

// The keys of the file's rows, read without a check nor a word: each is
// read again, and checked, in its turn; one that cannot be read is refused
// then.
std::set<CleLigne> clesDuFichier(bd::VueCSV const& vue, LigneColis const& lecteur) {
  std::set<CleLigne> cles;
  for (int rang = 0; rang < vue.NombreLignes(); ++rang) {
    vue.DeplaceSur(rang);
    try {
      cles.insert(lecteur.cle());
    } catch (except::ZYLException const&) {
    } catch (std::exception const&) {
    }
  }
  return cles;
}

// Inside the file's transaction, before its first row: the locks of what
// its rows may create that does not exist yet (zyl/metier/creations.h), the
// shipping and delivery addresses no frozen address has the reference and
// name of and the flows of no frozen flow, in the order of their keys, held
// to the commit. Another file that makes the same ones, a shipper's or a
// depot's, waits for this one before its own first row instead of
// crossing it. Taken before the notes: a file that waits here holds none
// that a clerk may want meanwhile.
void verrouilleCreations(bd::Sgbd const& base, std::set<CleLigne> const& cles) {
  metier::creations::Creations creations;
  for (CleLigne const& c : cles) {
    creations.adressesNouvelles.emplace(c.referenceExpedition, c.nomExpedition);
    creations.adressesNouvelles.emplace(c.referenceDestination, c.nomDestination);
    creations.flux.emplace(c.flux, c.impression);
  }
  metier::creations::verrouille(base, creations);
}

// Inside the file's transaction, before its first row, once its creations
// are locked: the sender's open, due notes that the rows (their keys) can
// join, by the reference and name of both addresses, the flow and the
// carriage of a row, locked by ascending id (the order of a closing and of
// the note form's grouping) and held to the commit. A second file, a
// closing or a form that needs one of them waits for the whole file before
// it holds any that this file needs: none waits for the other in a circle.
// The sender's other notes (other consignees, flows or carriage) are left
// to them. With pourChoisir, what the rows choose by, read once the locks
// are held: each note's addresses, flow, carriage and parcels, and the
// sender's limit.
NotesDuFichier verrouilleNotes(bd::Sgbd const& base, std::set<CleLigne> const& cles, int idexpediteur,
                               bool pourChoisir) {
  std::vector<std::wstring> colonnes[7];
  for (CleLigne const& c : cles) {
    colonnes[0].push_back(c.referenceExpedition);
    colonnes[1].push_back(c.nomExpedition);
    colonnes[2].push_back(c.referenceDestination);
    colonnes[3].push_back(c.nomDestination);
    colonnes[4].push_back(c.flux);
    colonnes[5].push_back(c.impression);
    colonnes[6].push_back(c.portdu ? L"t" : L"f");
  }
  std::vector<std::wstring> verrouillees;
  if (!cles.empty()) {
    bd::Parametres valeurs = {idexpediteur};
    for (auto const& colonne : colonnes) valeurs.push_back(bd::TableauTexte(colonne));
    auto const vueNotes = base.OpenPrepare(
        L"SELECT lv.id FROM lv\n"
        L"WHERE lv.idexpediteur = $1::integer AND lv.datecloture IS NULL AND lv.dateclotureprevue <= NOW()\n"
        L"  AND EXISTS (\n"
        L"    SELECT 1 FROM unnest($2::text[], $3::text[], $4::text[], $5::text[], $6::text[], $7::text[],\n"
        L"                         $8::boolean[]) AS c(re, ne, rd, nd, fl, fi, pd)\n"
        L"    JOIN adressestatique e ON e.reference = c.re AND e.nom = c.ne\n"
        L"    JOIN adressestatique d ON d.reference = c.rd AND d.nom = c.nd\n"
        L"    JOIN fluxstatique f ON f.libelle = c.fl AND f.impression::text = c.fi\n"
        L"    WHERE e.id = lv.idadresseexpedition AND d.id = lv.idadressedestination AND f.id = lv.idflux\n"
        L"      AND c.pd = lv.portdu)\n"
        L"ORDER BY lv.id FOR UPDATE OF lv",
        valeurs);
    for (vueNotes->Premier(); !vueNotes->EstFini(); vueNotes->Suivant())
      verrouillees.push_back(vueNotes->ValeurColonne(0).Chaine());
  }
  NotesDuFichier tenues;
  if (!pourChoisir) return tenues;
  // A statement of its own, which sees what the sessions this file waited
  // for committed.
  auto const vueNotes = base.OpenPrepare(
      L"SELECT e.limitecolis, lv.id, lv.idadresseexpedition, lv.idadressedestination, lv.idflux, lv.portdu,\n"
      L"       (SELECT count(*) FROM conteneur c WHERE c.idlv = lv.id) AS colis\n"
      L"FROM expediteur e LEFT JOIN lv ON lv.id = ANY($2::integer[])\n"
      L"WHERE e.idtiers = $1::integer ORDER BY lv.id",
      {idexpediteur, bd::TableauTexte(verrouillees)});
  for (vueNotes->Premier(); !vueNotes->EstFini(); vueNotes->Suivant()) {
    tenues.limite = vueNotes->ValeurColonne(0).Entier();
    if (vueNotes->ValeurColonne(1).TypeReel() == Variant::tNul) continue;
    auto const entier = [&](int colonne) { return static_cast<int>(vueNotes->ValeurColonne(colonne).Entier()); };
    tenues.notes.push_back({entier(1), entier(2), entier(3), entier(4), vueNotes->ValeurColonne(5).Booleen(),
                            vueNotes->ValeurColonne(6).Entier()});
  }
  return tenues;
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
  // Outside a transaction every row is stored on its own and holds no
  // lock.
  if (!importcsv::enTransaction(*base)) {
    importcsv::parcourt(*base, *vue, parcours, nbReussites, nbEchecs, &fluxReussites, fluxEchecs, obs);
    return;
  }
  bool const enLot = importcsv::envoiEnLot();
  std::set<CleLigne> const cles = clesDuFichier(*vue, lecteur);
  verrouilleCreations(*base, cles);
  NotesDuFichier const tenues = verrouilleNotes(*base, cles, idexpediteur, enLot);
  // Batches off, the note's insertion groups each row.
  if (!enLot) {
    importcsv::parcourt(*base, *vue, parcours, nbReussites, nbEchecs, &fluxReussites, fluxEchecs, obs);
    return;
  }
  ColisEnLot lignes(base, lecteur, idexpediteur, tenues, vue->NombreLignes());
  // The walk's lookups go by index: the notes and parcels grow with every
  // row of the file while the statistics (a new database's: empty) do not,
  // and a plan made on them would read the whole tables each time. For the
  // walk only; a walk that fails leaves it to the rollback.
  auto const avant = base->OpenPrepare(
      L"SELECT current_setting('enable_seqscan'), set_config('enable_seqscan', 'off', true)", {});
  avant->Premier();
  std::wstring const parcoursSequentiel = avant->ValeurColonne(0).Chaine();
  importcsv::parcourtEnLot(*base, *vue, parcours, lignes, nbReussites, nbEchecs, &fluxReussites, fluxEchecs, obs);
  base->ExecPrepare(L"SELECT set_config('enable_seqscan', $1, true)", {parcoursSequentiel});
}

}  // namespace zyl::bavrin
