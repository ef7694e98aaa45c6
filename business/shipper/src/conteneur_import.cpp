// The parcel CSV import (conteneur::importe).
#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <unordered_map>
#include <unordered_set>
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
#include "zyl/retenuelog.h"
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

// Which of a row's two addresses: the lines of its checks name it.
enum class Partie { Destination, Expedition };

// The checks of the addresses of a file's rows (the city and the first
// line, by the city list or the address service), made once per address
// before the file holds anything, and given again to each row of that
// address in its turn with the lines they wrote: the log reads as if each
// row had made them, in the rows' order, and the service is asked once.
class VerificationsAdresses {
 public:
  // The address as its checks leave it (verifie), checked now unless it
  // was, their lines held; null when they failed.
  AdresseColis const* prepare(Partie partie, AdresseColis const& lue,
                              std::function<void(AdresseColis&)> const& verifie) {
    auto [place, nouvelle] = verifiees_[static_cast<int>(partie)].try_emplace(lue);
    Verifiee& v = place->second;
    if (nouvelle) {
      v.adresse = lue;
      RetenueLog retenue;
      try {
        verifie(v.adresse);
      } catch (...) {
        v.echec = std::current_exception();
      }
      v.lignes = retenue.preleve();
    }
    return v.echec ? nullptr : &v.adresse;
  }

  // The address as its checks left it, their lines written again and
  // their failure thrown again; null when it was never checked here.
  AdresseColis const* rejoue(Partie partie, AdresseColis const& lue) const {
    auto const& verifiees = verifiees_[static_cast<int>(partie)];
    auto const place = verifiees.find(lue);
    if (place == verifiees.end()) return nullptr;
    Verifiee const& v = place->second;
    for (auto const& [niveau, texte] : v.lignes) log::journalise(niveau, texte);
    if (v.echec) std::rethrow_exception(v.echec);
    return &v.adresse;
  }

 private:
  struct Verifiee {
    AdresseColis adresse;
    std::vector<RetenueLog::Message> lignes;
    std::exception_ptr echec;
  };
  std::unordered_map<AdresseColis, Verifiee, metier::adresses::HachageTextes> verifiees_[2];
};

// What the notes a row can join are known by: its two addresses, checked,
// its flow and its carriage.
struct PrevisionLigne {
  AdresseColis expedition, destination;
  std::wstring flux, impression;
  bool portdu = false;
};

// One row of the file made into one parcel of a note of the sender. With
// verifications, a row whose addresses they checked takes their checks.
class LigneColis {
 public:
  LigneColis(bd::VueCSV const& vue, importcsv::Largeurs const& largeurs, metier::Objet const& moi, bool ban,
             VerificationsAdresses const* verifications = nullptr)
      : vue(vue), largeurs(largeurs), moi(moi), ban(ban), verifications(verifications) {}

  // Every cell that can refuse the row, read; throws to reject it.
  ValeursColis lit() const {
    ValeursColis v;
    v.destination = verifiee(Partie::Destination, destinationLue());
    v.expedition = verifiee(Partie::Expedition, expeditionLue());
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

  // Before the file holds anything: the row's addresses checked into the
  // file's checks (once per address, signeDeVie after each), its flow and
  // carriage; nothing when a check failed. The cells lit reads; throws as
  // it does on a cell that cannot be read.
  std::optional<PrevisionLigne> prevoit(VerificationsAdresses& dans, importcsv::SigneDeVie& signeDeVie) const {
    auto const prepare = [&](Partie partie, AdresseColis const& lue) {
      AdresseColis const* const verifiee =
          dans.prepare(partie, lue, [&](AdresseColis& adresse) { verifie(partie, adresse); });
      signeDeVie();
      return verifiee;
    };
    AdresseColis const* const destination = prepare(Partie::Destination, destinationLue());
    AdresseColis const* const expedition = prepare(Partie::Expedition, expeditionLue());
    if (destination == nullptr || expedition == nullptr) return std::nullopt;
    return PrevisionLigne{*expedition, *destination, flux(), impression(), portdu()};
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
  // The delivery address as the row's cells give it, before its checks.
  AdresseColis destinationLue() const {
    AdresseColis destination;
    destination.nom = nomDestinataire();
    destination.pays = present(L"destinataire_pays") ? espaces(coupe(L"destinataire_pays", L"pays")) : L"fr";
    destination.codepostal = StringUtils::trim(coupe(L"destinataire_codepostal", L"codepostal"));
    destination.ville = coupe(L"destinataire_ville", L"ville");
    destination.ligne1 = StringUtils::trim(
        cellule(present(L"destinataire_ligne1") ? L"destinataire_ligne1" : L"destinataire_lignevoie"));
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
    return destination;
  }
  // The sending address: the row's cells, or the logged-in sender's own;
  // before its checks.
  AdresseColis expeditionLue() const {
    AdresseColis expedition;
    expedition.reference = referenceExpediteur();
    expedition.pays = sinon(L"expediteur_pays", L"pays", L"pays");
    expedition.nom = nomExpediteur();
    expedition.codepostal = sinon(L"expediteur_codepostal", L"codepostal", L"codepostal");
    expedition.ville = sinon(L"expediteur_ville", L"ville", L"ville");
    expedition.ligne1 = espaces(present(L"expediteur_ligne1") ? cellule(L"expediteur_ligne1") : champ(L"ligne1"));
    expedition.ligne2 = sinon(L"expediteur_ligne2", L"ligne2", L"ligne2");
    expedition.ligne3 = sinon(L"expediteur_ligne3", L"ligne3", L"ligne3");
    expedition.ligne4 = sinon(L"expediteur_ligne4", L"ligne4", L"ligne4");
    expedition.telephone = sinon(L"expediteur_telephone", L"telephone", L"telfixe");
    expedition.libelle = sinon(L"expediteur_libelleadresse", L"libelle", L"libelle");
    return expedition;
  }

  // The address checked: as the file's checks left it, or checked now.
  AdresseColis verifiee(Partie partie, AdresseColis adresse) const {
    if (verifications != nullptr) {
      if (AdresseColis const* const faite = verifications->rejoue(partie, adresse)) return *faite;
    }
    verifie(partie, adresse);
    return adresse;
  }
  // Its city, then its first line.
  void verifie(Partie partie, AdresseColis& adresse) const {
    bool const destination = partie == Partie::Destination;
    verifieVille(adresse, destination ? L"Pas de correspondance trouvée pour la ville du destinataire "
                                      : L"Pas de correspondance trouvée pour la ville de l'expéditeur ");
    verifieLigne(adresse, destination ? L"Pas de correspondance trouvée pour la ligne 1 du destinataire "
                                      : L"Pas de correspondance trouvée pour la ligne 1 de l'expéditeur ");
  }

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
  VerificationsAdresses const* const verifications;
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

// What a file's rows can join and make, known before the file holds
// anything: the addresses of its rows as their frozen copies will hold
// them, each once, and for each row its two addresses (ranks in that
// list), its flow and its carriage, each key once.
struct PrevisionFichier {
  struct Cle {
    std::size_t expedition = 0, destination = 0;
    std::wstring flux, impression;
    bool portdu = false;
    auto operator<=>(Cle const&) const = default;
  };
  std::vector<AdresseColis> adresses;
  std::set<Cle> cles;
};

// Inside the file's transaction, before it holds what others wait for: each
// row read, its addresses checked once per address (verifications, which
// its turn takes), then each address as its frozen copy will hold it (its
// first line as idFigee stores it: adresses::ligne1Figee, whose lines the
// row writes in its turn). A row that cannot be read, or whose checks
// failed, is refused in its turn and counts for nothing here; the lines of
// that reading are left to its turn too. The session is kept clear of the
// file's idle bound, the address service may take long; a stop asked comes
// between two rows.
PrevisionFichier prevoitFichier(bd::Sgbd& base, bd::VueCSV const& vue, LigneColis const& lecteur,
                                VerificationsAdresses& verifications) {
  importcsv::FichierEnCours const* const fichier = importcsv::FichierEnCours::courant();
  importcsv::SigneDeVie signeDeVie(base);
  PrevisionFichier prevision;
  // Each address checked and each address frozen: its rank.
  std::unordered_map<AdresseColis, std::size_t, metier::adresses::HachageTextes> verifiees, figees;
  auto const rang = [&](AdresseColis const& verifiee) {
    auto [place, nouvelle] = verifiees.try_emplace(verifiee, 0);
    if (nouvelle) {
      AdresseColis figee = verifiee;
      RetenueLog pourSonTour;
      figee.ligne1 = metier::adresses::ligne1Figee(base, verifiee.ligne1, verifiee.nom, verifiee.codepostal,
                                                   verifiee.ville, verifiee.pays);
      pourSonTour.preleve();
      auto const [rangFigee, neuve] = figees.try_emplace(figee, prevision.adresses.size());
      if (neuve) prevision.adresses.push_back(std::move(figee));
      place->second = rangFigee->second;
    }
    return place->second;
  };
  for (int r = 0; r < vue.NombreLignes(); ++r) {
    if (fichier != nullptr && fichier->arretDemande()) throw importcsv::ArretDemande();
    vue.DeplaceSur(r);
    std::optional<PrevisionLigne> ligne;
    {
      RetenueLog pourSonTour;
      try {
        importcsv::verifieLigne(vue);
        ligne = lecteur.prevoit(verifications, signeDeVie);
      } catch (except::BDException const&) {
        // The session's, not the row's: the file's transaction is lost.
        throw;
      } catch (except::ZYLException const&) {
      } catch (std::exception const&) {
      }
      pourSonTour.preleve();
    }
    if (!ligne) continue;
    prevision.cles.insert(
        {rang(ligne->expedition), rang(ligne->destination), ligne->flux, ligne->impression, ligne->portdu});
  }
  return prevision;
}

// Inside the file's transaction, before its first row: the locks of what
// its rows may create that does not exist yet (zyl/metier/creations.h), the
// shipping and delivery addresses no frozen address holds all the texts of
// (a consignee's new street included) and the flows of no frozen flow, in
// the order of their keys, held to the commit. Another file that makes the
// same ones, a shipper's or a depot's, waits for this one before its own
// first row instead of crossing it. Taken before the notes: a file that
// waits here holds none that a clerk may want meanwhile.
void verrouilleCreations(bd::Sgbd const& base, PrevisionFichier const& prevision) {
  metier::creations::Creations creations;
  creations.adressesFigees = prevision.adresses;
  for (PrevisionFichier::Cle const& c : prevision.cles) creations.flux.emplace(c.flux, c.impression);
  metier::creations::verrouille(base, creations);
}

// Inside the file's transaction, before its first row, once its creations
// are locked: the sender's open, due notes that the rows can join, to both
// addresses of a row as their frozen copies hold them (every text), of its
// flow and carriage, locked by ascending id (the order of a closing and of
// the note form's grouping) and held to the commit. A second file, a
// closing or a form that needs one of them waits for the whole file before
// it holds any that this file needs: none waits for the other in a circle.
// The sender's other notes (other consignees, another address of the same
// consignee, other flows or carriage) are left to them. With pourChoisir,
// what the rows choose by, read once the locks are held: each note's
// addresses, flow, carriage and parcels, and the sender's limit.
NotesDuFichier verrouilleNotes(bd::Sgbd const& base, PrevisionFichier const& prevision, int idexpediteur,
                               bool pourChoisir) {
  std::vector<std::wstring> adresses[11];
  for (AdresseColis const& a : prevision.adresses) {
    std::size_t i = 0;
    for (std::wstring const* texte : {&a.reference, &a.nom, &a.ligne1, &a.ligne2, &a.ligne3, &a.ligne4,
                                      &a.codepostal, &a.ville, &a.pays, &a.telephone, &a.libelle})
      adresses[i++].push_back(*texte);
  }
  std::vector<std::wstring> cles[5];
  for (PrevisionFichier::Cle const& c : prevision.cles) {
    cles[0].push_back(std::to_wstring(c.expedition + 1));
    cles[1].push_back(std::to_wstring(c.destination + 1));
    cles[2].push_back(c.flux);
    cles[3].push_back(c.impression);
    cles[4].push_back(c.portdu ? L"t" : L"f");
  }
  std::vector<std::wstring> verrouillees;
  if (!prevision.cles.empty()) {
    bd::Parametres valeurs = {idexpediteur};
    for (auto const& colonne : adresses) valeurs.push_back(bd::TableauTexte(colonne));
    for (auto const& colonne : cles) valeurs.push_back(bd::TableauTexte(colonne));
    auto const vueNotes = base.OpenPrepare(
        L"WITH a AS (\n"
        L"  SELECT a.rang, x.id FROM unnest($2::text[], $3::text[], $4::text[], $5::text[], $6::text[], $7::text[],\n"
        L"                                  $8::text[], $9::text[], $10::text[], $11::text[], $12::text[])\n"
        L"    WITH ORDINALITY AS a(r, n, l1, l2, l3, l4, cp, v, p, t, l, rang)\n"
        L"  JOIN adressestatique x ON x.reference = a.r AND x.nom = a.n AND x.ligne1 = a.l1 AND x.ligne2 = a.l2\n"
        L"    AND x.ligne3 = a.l3 AND x.ligne4 = a.l4 AND x.codepostal = a.cp AND x.ville = a.v AND x.pays = a.p\n"
        L"    AND x.tag = '' AND x.telephone = a.t AND x.libelle = a.l),\n"
        L"c AS (\n"
        L"  SELECT e.id AS e, d.id AS d, f.id AS f, c.pd\n"
        L"  FROM unnest($13::bigint[], $14::bigint[], $15::text[], $16::text[], $17::boolean[]) AS c(e, d, fl, fi, pd)\n"
        L"  JOIN a e ON e.rang = c.e JOIN a d ON d.rang = c.d\n"
        L"  JOIN fluxstatique f ON f.libelle = c.fl AND f.impression::text = c.fi)\n"
        L"SELECT lv.id FROM lv\n"
        L"WHERE lv.idexpediteur = $1::integer AND lv.datecloture IS NULL AND lv.dateclotureprevue <= NOW()\n"
        L"  AND EXISTS (SELECT 1 FROM c WHERE c.e = lv.idadresseexpedition AND c.d = lv.idadressedestination\n"
        L"              AND c.f = lv.idflux AND c.pd = lv.portdu)\n"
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

  // The file's address checks, made before its first row in a transaction.
  VerificationsAdresses verifications;
  LigneColis const lecteur(*vue, largeurs, *moi, ban, &verifications);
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
  PrevisionFichier const prevision = prevoitFichier(*base, *vue, lecteur, verifications);
  verrouilleCreations(*base, prevision);
  NotesDuFichier const tenues = verrouilleNotes(*base, prevision, idexpediteur, enLot);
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
