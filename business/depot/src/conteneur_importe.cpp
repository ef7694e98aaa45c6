// The import of a file of parcels, one a row, grouped onto the notes of the
// file's batch.
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "importdepot.h"
#include "sql.h"
#include "zyl/bd/Lot.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/bd/entiersql.h"
#include "zyl/datetime.h"
#include "zyl/dossan/conteneur.h"
#include "zyl/dossan/expediteur.h"
#include "zyl/dossan/lv.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/nombrecellule.h"

namespace zyl::dossan {

namespace {

using importdepot::Adresse;
using importdepot::ExpediteurConnu;
using importdepot::ImportDepot;
using importdepot::Partie;

std::vector<std::wstring> const ObligatoiresColis = {
    L"expediteur_reference", L"destinataire_nom",   L"destinataire_ligne1",
    L"destinataire_codepostal", L"destinataire_ville", L"poids",
};

// The row's value, or the sender's own when the row leaves it empty.
std::wstring ouDeLExpediteur(std::wstring const& valeur, expediteur const& exp, wchar_t const* champ) {
  return valeur.empty() ? exp.get(champ).Chaine() : valeur;
}

// The sender's name as its shipping address keeps it: the reference (cut)
// when the file has no name.
std::wstring nomDeLExpediteur(ImportDepot const& import, std::wstring const& reference) {
  return import.texte(L"expediteur_nom", L"nom", reference);
}

// The sender's and the consignee's values of the row, checked.
void lisAdresses(ImportDepot const& import, std::wstring const& referenceLue, Adresse& exp, Adresse& dest) {
  // The sender's values.
  exp.reference = import.coupe(referenceLue, L"reference");
  exp.nom = nomDeLExpediteur(import, exp.reference);
  exp.pays = import.pays(L"expediteur_pays");
  import.chargeVilles(exp.pays);
  exp.codepostal = import.texte(L"expediteur_codepostal", L"codepostal", L"99999");
  exp.ville = import.texte(L"expediteur_ville", L"ville", L"INCONNUE");
  if (exp.ville != L"INCONNUE") import.verifieVille(Partie::Expediteur, exp.pays, exp.codepostal, exp.ville);
  exp.ligne1 = import.colonne(L"expediteur_ligne1") ? import.texte(L"expediteur_ligne1") : L"";
  import.verifieLigne1(Partie::Expediteur, exp.pays, exp.ligne1, exp.ville, exp.codepostal);
  exp.ligne2 = import.texte(L"expediteur_ligne2", L"ligne2", L"");
  exp.ligne3 = import.texte(L"expediteur_ligne3", L"ligne3", L"");
  exp.ligne4 = import.texte(L"expediteur_ligne4", L"ligne4", L"");
  exp.telephone = import.texte(L"expediteur_telephone", L"telephone", L"");
  exp.libelle = import.texte(L"expediteur_libelleadresse", L"libelle", L"défaut");

  // The consignee's values.
  dest.nom = import.nomDestinataire();
  dest.pays = import.pays(L"destinataire_pays");
  import.chargeVilles(dest.pays);
  dest.codepostal = import.coupe(import.texte(L"destinataire_codepostal"), L"codepostal");
  dest.ville = import.coupe(import.texte(L"destinataire_ville"), L"ville");
  import.verifieVille(Partie::Destinataire, dest.pays, dest.codepostal, dest.ville);
  dest.ligne1 = import.texte(L"destinataire_ligne1");
  import.verifieLigne1(Partie::Destinataire, dest.pays, dest.ligne1, dest.ville, dest.codepostal);
  dest.ligne2 = import.texte(L"destinataire_ligne2", L"ligne2", L"");
  dest.ligne3 = import.texte(L"destinataire_ligne3", L"ligne3", L"");
  dest.ligne4 = import.texte(L"destinataire_ligne4", L"ligne4", L"");
  dest.telephone = import.texte(L"destinataire_telephone", L"telephone", L"");
  dest.libelle = import.texte(L"destinataire_libelleadresse", L"libelle", L"défaut");
  dest.reference = import.referenceDestinataire();
}

// A sender unknown by that reference, created unusable.
std::function<std::wstring(expediteur&)> creation(Adresse const& exp) {
  return [exp](expediteur& nouveau) {
    nouveau.set(L"reference", exp.reference);
    nouveau.set(L"nomcomplet", exp.nom);
    nouveau.set(L"estutilisable", false);
    nouveau.set(L"motdepasse", exp.reference);
    nouveau.set(L"fluxdefaut", L"Import");
    nouveau.set(L"telfixe", exp.telephone);
    nouveau.set(L"libelle", exp.libelle);
    nouveau.set(L"ligne1", exp.ligne1);
    nouveau.set(L"ligne2", exp.ligne2);
    nouveau.set(L"ligne3", exp.ligne3);
    nouveau.set(L"ligne4", exp.ligne4);
    nouveau.set(L"codepostal", exp.codepostal);
    nouveau.set(L"ville", exp.ville);
    nouveau.set(L"pays", exp.pays);
    return exp.reference;
  };
}

// The parcel rows sent in batches. What a row needs is looked up in what
// the run keeps (the sender, the frozen addresses and flow) and in the
// notes of the file's batch, which only this import fills: the oldest note
// of the sender, addresses and flow with room under the sender's limit
// takes the parcel. A row that misses any of them runs alone: it finds or
// makes what it misses, a new note included, and what it made is kept
// once the row is stored.
class ColisEnLot : public importcsv::LignesEnLot {
 public:
  ColisEnLot(ImportDepot const& import, datetime& derniereCloture)
      : import_(import), memoire_(import.memoire()), derniereCloture_(derniereCloture) {}

  void lit(std::size_t slot) override {
    if (slot >= lignes_.size()) lignes_.resize(slot + 1);
    Ligne& l = lignes_[slot];
    l = Ligne();
    l.reference = importcsv::referenceExpediteur(import_.texte(L"expediteur_reference"));
    lisAdresses(import_, l.reference, l.exp, l.dest);
    l.marchandise = import_.texte(L"marchandise", L"marchandise", L"Non renseignée");
    l.flux = import_.libelleFlux();
    if (import_.colonne(L"valeurdeclaree")) l.valeurdeclaree = import_.cellule(L"valeurdeclaree").Monnaie().Valeur();
    if (import_.colonne(L"contreremboursement")) {
      l.contreremboursement = import_.cellule(L"contreremboursement").Monnaie().Valeur();
    }
    if (import_.colonne(L"instructionslivraison")) {
      l.instructions = import_.coupe(import_.texte(L"instructionslivraison"), L"instructions");
    }
    if (import_.colonne(L"message")) l.message = import_.coupe(import_.texte(L"message"), L"message");
    if (import_.colonne(L"numero") && !import_.texte(L"numero").empty()) l.numero = import_.texte(L"numero");
    if (import_.colonne(L"identifiantcommande") && !import_.texte(L"identifiantcommande").empty()) {
      l.commande = import_.coupe(import_.texte(L"identifiantcommande"), L"referencecommande");
    }
    l.poids = grammesCellule(import_.texte(L"poids"));
    if (import_.colonne(L"datecloture") && !import_.texte(L"datecloture").empty()) {
      datetime const cloture = import_.cellule(L"datecloture").DateTime();
      if (derniereCloture_ < cloture) derniereCloture_ = cloture;
    }
    if (import_.colonne(L"lv_dateimpression") && !import_.texte(L"lv_dateimpression").empty()) {
      l.dateimpression = import_.texte(L"lv_dateimpression");
    }
  }

  bool ajoute(std::size_t slot, bd::Lot& lot) override {
    Ligne& l = lignes_[slot];
    ExpediteurConnu const* const exp = memoire_.expediteurs.trouve(l.reference);
    if (exp == nullptr) return false;
    int const* const expedition = memoire_.adresses.trouve(expedition_(l, *exp));
    int const* const destination = memoire_.adresses.trouve(l.dest);
    int const* const flux = memoire_.flux.trouve(l.flux);
    auto const limite = limites_.find(exp->id);
    if (expedition == nullptr || destination == nullptr || flux == nullptr || limite == limites_.end()) return false;
    Note* const note = place(CleNote{exp->id, *expedition, *destination, *flux}, limite->second);
    if (note == nullptr) return false;
    ++note->colis;
    l.note = note;
    accroche(l, *note, lot);
    return true;
  }

  void execute(std::size_t slot) override {
    Ligne& l = lignes_[slot];
    bd::Sgbd const& base = import_.base();
    bool const connu = memoire_.expediteurs.trouve(l.reference) != nullptr;
    ExpediteurConnu exp = import_.expediteurDuRun(l.reference, creation(l.exp), l.aRetenir);
    // The limit may have changed since the run met the sender: read once
    // per file.
    if (connu && !limites_.contains(exp.id)) {
      auto const vue = base.OpenPrepare(L"SELECT limitecolis FROM expediteur WHERE idtiers = $1", {exp.id});
      vue->Premier();
      exp.limitecolis = vue->EstFini() ? 0 : vue->ValeurColonne(0).Entier();
    }
    limites_.try_emplace(exp.id, exp.limitecolis);
    long long const limitecolis = limites_.at(exp.id);
    int const expedition = import_.adresseDuRun(expedition_(l, exp), l.aRetenir);
    int const destination = import_.adresseDuRun(l.dest, l.aRetenir);
    int const idflux = import_.fluxDuRun(l.flux, l.aRetenir);
    CleNote const cleNote{exp.id, expedition, destination, idflux};
    Note* note = place(cleNote, limitecolis);
    Note nouvelle;
    if (note == nullptr) {
      log::info(L"Création d'une lettre de voiture pour accueillir un colis.");
      bd::Parametres valeurs = {exp.id, expedition, destination, idflux, import_.numeroLot()};
      std::wstring colonnes = L"idexpediteur, idadresseexpedition, idadressedestination, idflux, numerolot";
      std::wstring marques = L"$1, $2, $3, $4, $5";
      if (l.dateimpression) {
        colonnes += L", dateimpression";
        marques += L", $6";
        valeurs.emplace_back(*l.dateimpression);
      }
      auto const vue = base.OpenPrepare(L"INSERT INTO lv(" + colonnes + L") VALUES(" + marques + L") RETURNING id, numero",
                                        valeurs);
      vue->Premier();
      nouvelle.id = static_cast<int>(vue->ValeurColonne(0).Entier());
      nouvelle.numero = vue->ValeurColonne(1).Chaine();
      // A sender whose limit admits no parcel: the note goes with the row.
      if (!aDeLaPlace(nouvelle, limitecolis)) {
        throw except::ZYLException(L"Erreur à l'importation", L"Aucune lettre de voiture ouverte trouvée pour le colis",
                                   L"");
      }
      nouvelle.colis = 1;
      l.aRetenir.ajoute([this, cleNote, nouvelle] { notes_[cleNote].push_back(nouvelle); });
      note = &nouvelle;
    } else {
      ++note->colis;
      l.note = note;
    }
    bd::Lot lot;
    // The batch's record of its notes, as every new note of it updates it.
    if (note == &nouvelle) lot.ajoute(L"CALL cloture($1)", {import_.numeroLot()});
    accroche(l, *note, lot);
    importcsv::envoieSeule(base, lot);
  }

  void liberee(std::size_t slot) override {
    Ligne& l = lignes_[slot];
    l.aRetenir.retiens();
    l.note = nullptr;
  }

  void annulee(std::size_t slot) override {
    Ligne& l = lignes_[slot];
    if (l.note != nullptr) --l.note->colis;
    l.note = nullptr;
    l.aRetenir.oublie();
  }

 private:
  struct Note {
    int id = 0;
    std::wstring numero;
    int colis = 0;
  };
  struct Ligne {
    std::wstring reference;
    Adresse exp, dest;
    std::wstring marchandise, flux;
    std::optional<long long> valeurdeclaree, contreremboursement;
    std::optional<std::wstring> instructions, message, numero, commande, dateimpression;
    int poids = 0;
    // The place taken on a note of the batch, until the row is stored or
    // undone; what the row made, kept once it is stored.
    Note* note = nullptr;
    importcsv::ARetenir aRetenir;
  };
  // Sender, shipping address, delivery address, flow.
  using CleNote = std::array<int, 4>;

  // The shipping address: what the row leaves empty comes from the
  // sender's stored address.
  static Adresse expedition_(Ligne const& l, ExpediteurConnu const& exp) {
    Adresse a = l.exp;
    auto const ou = [](std::wstring const& valeur, std::wstring const& sienne) { return valeur.empty() ? sienne : valeur; };
    a.ligne1 = ou(a.ligne1, exp.ligne1);
    a.ligne2 = ou(a.ligne2, exp.ligne2);
    a.ligne3 = ou(a.ligne3, exp.ligne3);
    a.ligne4 = ou(a.ligne4, exp.ligne4);
    a.codepostal = ou(a.codepostal, exp.codepostal);
    a.ville = ou(a.ville, exp.ville);
    a.pays = ou(a.pays, exp.pays);
    a.telephone = ou(a.telephone, exp.telfixe);
    return a;
  }

  static bool aDeLaPlace(Note const& note, long long limitecolis) {
    return limitecolis == 0 || limitecolis >= note.colis + 1;
  }

  // The oldest note of the batch for that key with room for one more
  // parcel; null when none has.
  Note* place(CleNote const& cle, long long limitecolis) {
    auto const trouvees = notes_.find(cle);
    if (trouvees == notes_.end()) return nullptr;
    for (Note& note : trouvees->second) {
      if (aDeLaPlace(note, limitecolis)) return &note;
    }
    return nullptr;
  }

  // The parcel's statements on its note, in the order of the row-by-row
  // import.
  void accroche(Ligne const& l, Note const& note, bd::Lot& lot) const {
    log::info(L"Accrochage d'un colis à la lettre de voiture " + note.numero);
    if (l.instructions) {
      lot.ajoute(L"UPDATE lv SET instructions = $2 WHERE id = $1 AND COALESCE(instructions, '') = ''",
                 {note.id, *l.instructions});
    }
    if (l.message) {
      lot.ajoute(L"UPDATE lv SET message = $2 WHERE id = $1 AND COALESCE(message, '') = ''", {note.id, *l.message});
    }
    if (l.valeurdeclaree) {
      lot.ajoute(L"UPDATE lv SET valeurdeclaree = valeurdeclaree + $2::bigint WHERE id = $1",
                 {note.id, *l.valeurdeclaree});
    }
    if (l.contreremboursement) {
      lot.ajoute(L"UPDATE lv SET contreremboursement = contreremboursement + $2::bigint WHERE id = $1",
                 {note.id, *l.contreremboursement});
    }
    if (l.commande) {
      lot.ajoute(L"INSERT INTO commande(idlv, reference) VALUES($1, $2) ON CONFLICT DO NOTHING", {note.id, *l.commande});
    }
    if (l.numero) {
      lot.ajoute(L"INSERT INTO conteneur(idlv, poidsdeclare, marchandise, numero) VALUES($1, $2, $3, $4)",
                 {note.id, l.poids, l.marchandise, *l.numero});
    } else {
      lot.ajoute(L"INSERT INTO conteneur(idlv, poidsdeclare, marchandise) VALUES($1, $2, $3)",
                 {note.id, l.poids, l.marchandise});
    }
  }

  ImportDepot const& import_;
  importdepot::MemoireDepot& memoire_;
  datetime& derniereCloture_;
  std::vector<Ligne> lignes_;
  // The parcel limit of each sender met in the file, read once.
  std::map<int, long long> limites_;
  // Notes never move: rows keep pointers to them.
  std::map<CleNote, std::deque<Note>> notes_;
};

}  // namespace

boost::shared_ptr<lv> conteneur::chercheLvOuverte(std::wstring const& numerolot) const {
  auto const base = getBase();
  std::wstring const idexpediteur = bd::LitteralEntier(get(L"idexpediteur"));
  std::wstring const requete =
      L"SELECT * FROM lv\nWHERE numerolot = '" + base->EchappeChaine(numerolot) + L"' AND\nidadresseexpedition = " +
      bd::LitteralEntier(get(L"idadresseexpedition")) + L" AND\nidadressedestination = " +
      bd::LitteralEntier(get(L"idadressedestination")) + L" AND\nidflux = " + bd::LitteralEntier(get(L"idflux")) +
      L" AND\nidexpediteur = " + idexpediteur +
      L" AND\n(((SELECT limitecolis FROM expediteur WHERE expediteur.idtiers = " + idexpediteur +
      L") = 0) OR\n((SELECT limitecolis FROM expediteur WHERE expediteur.idtiers = " + idexpediteur +
      L") >= (SELECT COUNT(*) FROM conteneur WHERE conteneur.idlv = lv.id) + 1))\nORDER BY id ASC;";
  auto const vue = base->OpenSQL(requete);
  if (vue->NombreLignes() == 0) return {};
  vue->Premier();
  auto note = boost::shared_ptr<lv>(new lv(base, false));
  note->Charge(vue);
  return note;
}

void conteneur::accroche(lv const* note) {
  auto const base = getBase();
  log::info(L"Accrochage d'un colis à la lettre de voiture " + note->get(L"numero").Chaine());
  std::wstring const id = bd::LitteralEntier(note->get(L"id"));
  auto const texte = [&](wchar_t const* champ) { return base->EchappeChaine(get(champ).Chaine()); };
  std::wstring script;
  if (champExiste(L"instructions")) {
    script += L"UPDATE lv SET instructions = '" + texte(L"instructions") + L"' WHERE id = " + id +
              L" AND COALESCE(instructions, '') = '';";
  }
  if (champExiste(L"message")) {
    script += L"\nUPDATE lv SET message = '" + texte(L"message") + L"' WHERE id = " + id +
              L" AND COALESCE(message, '') = '';";
  }
  if (champExiste(L"valeurdeclaree")) {
    script += L"\nUPDATE lv SET valeurdeclaree = valeurdeclaree + COALESCE(" + get(L"valeurdeclaree").SQL() +
              L", 0) WHERE id = " + id + L";";
  }
  if (champExiste(L"contreremboursement")) {
    script += L"\nUPDATE lv SET contreremboursement = contreremboursement + COALESCE(" +
              get(L"contreremboursement").SQL() + L", 0) WHERE id = " + id + L";";
  }
  if (champExiste(L"identifiantcommande")) {
    // Several parcels of one order share its note: the reference is kept
    // once.
    script += L"\nINSERT INTO commande(idlv, reference) VALUES(" + id + L", '" + texte(L"identifiantcommande") +
              L"') ON CONFLICT DO NOTHING;";
  }
  Variant const numero = get(L"numero");
  bool const numerote = numero.EstChaine() && !numero.Chaine().empty();
  // The parcel's key is drawn before the script is sent: should the answer
  // be lost and the script sent again, the key tells whether the first
  // send stored the parcel.
  int const cle = base->getCle(L"conteneur");
  script += L"\nINSERT INTO conteneur(id, idlv, poidsdeclare, marchandise";
  if (numerote) script += L", numero";
  script += L") VALUES(" + std::to_wstring(cle) + L", " + id + L", " + std::to_wstring(get(L"poids").Entier()) + L", '" +
            texte(L"marchandise") + L"'";
  if (numerote) script += L", '" + base->EchappeChaine(get(L"numero").Chaine()) + L"'";
  script += L");";
  try {
    base->ExecSQL(script);
  } catch (except::BDException const&) {
    // Sent again after a lost link, a script the server had already run
    // meets the parcel's key; the whole script is one transaction, so the
    // note's sums were not added twice either. Inside a transaction
    // nothing is sent again.
    if (base->EnTransaction() || !importdepot::existe(*base, L"conteneur", cle)) throw;
    log::warning(L"Le colis " + (numerote ? numero.Chaine() : std::to_wstring(cle)) +
                 L" est déjà importé : la réponse du serveur a été perdue, l'envoi répété l'a trouvé enregistré.");
  }
}

void conteneur::nettoieErreursImport(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numerolot) {
  base->ExecSQL(L"DELETE FROM lv WHERE numerolot = '" + base->EchappeChaine(numerolot) +
                L"' AND NOT EXISTS (SELECT * FROM conteneur WHERE idlv = lv.id)");
}

void conteneur::importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& importees,
                        int& rejetees, std::wostream& importes, std::wostream& rejetes, observateur* obs) {
  ImportDepot import(base, *vue, ObligatoiresColis, {}, L", ce conteneur sera importé quand même.");
  import.litReglages();
  datetime derniereCloture = datetime::DateNulle();

  auto const ligne = [&] {
    conteneur colis(base, true);

    std::wstring const referenceLue = importcsv::referenceExpediteur(import.texte(L"expediteur_reference"));
    Adresse exp, dest;
    lisAdresses(import, referenceLue, exp, dest);

    std::wstring const marchandise = import.texte(L"marchandise", L"marchandise", L"Non renseignée");

    // The sender, looked up by the reference as read; created unusable
    // when none has it.
    auto const expediteur = import.expediteurDeReference(referenceLue, creation(exp));
    colis.set(L"idexpediteur", Variant(bd::EntierSQL(expediteur->get(L"id"))));

    // What the row leaves empty comes from the sender's stored address.
    Adresse expedition = exp;
    expedition.ligne1 = ouDeLExpediteur(exp.ligne1, *expediteur, L"ligne1");
    expedition.ligne2 = ouDeLExpediteur(exp.ligne2, *expediteur, L"ligne2");
    expedition.ligne3 = ouDeLExpediteur(exp.ligne3, *expediteur, L"ligne3");
    expedition.ligne4 = ouDeLExpediteur(exp.ligne4, *expediteur, L"ligne4");
    expedition.codepostal = ouDeLExpediteur(exp.codepostal, *expediteur, L"codepostal");
    expedition.ville = ouDeLExpediteur(exp.ville, *expediteur, L"ville");
    expedition.pays = ouDeLExpediteur(exp.pays, *expediteur, L"pays");
    expedition.telephone = ouDeLExpediteur(exp.telephone, *expediteur, L"telfixe");
    int const idadresseexpedition = import.adresseFigee(expedition);
    int const idadressedestination = import.adresseFigee(dest);
    int const idflux = import.flux();

    colis.set(L"idflux", Variant(idflux));
    colis.set(L"idadressedestination", Variant(idadressedestination));
    colis.set(L"idadresseexpedition", Variant(idadresseexpedition));
    if (import.colonne(L"valeurdeclaree")) colis.set(L"valeurdeclaree", Variant(import.cellule(L"valeurdeclaree").Monnaie()));
    if (import.colonne(L"contreremboursement")) {
      colis.set(L"contreremboursement", Variant(import.cellule(L"contreremboursement").Monnaie()));
    }
    if (import.colonne(L"instructionslivraison")) {
      colis.set(L"instructions", Variant(import.coupe(import.texte(L"instructionslivraison"), L"instructions")));
    }
    if (import.colonne(L"message")) colis.set(L"message", Variant(import.coupe(import.texte(L"message"), L"message")));
    if (import.colonne(L"numero") && !import.texte(L"numero").empty()) {
      colis.set(L"numero", Variant(import.texte(L"numero")));
    }
    // An empty cell names no order: no reference row for it.
    if (import.colonne(L"identifiantcommande") && !import.texte(L"identifiantcommande").empty()) {
      colis.set(L"identifiantcommande",
                Variant(import.coupe(import.texte(L"identifiantcommande"), L"referencecommande")));
    }
    colis.set(L"poids", Variant(grammesCellule(import.texte(L"poids"))));
    colis.set(L"marchandise", Variant(marchandise));

    // The latest closing date counts even when the row fails later; an
    // empty cell gives none.
    if (import.colonne(L"datecloture") && !import.texte(L"datecloture").empty()) {
      datetime const cloture = import.cellule(L"datecloture").DateTime();
      if (derniereCloture < cloture) derniereCloture = cloture;
    }

    boost::shared_ptr<lv> note = colis.chercheLvOuverte(import.numeroLot());
    if (!note) {
      log::info(L"Création d'une lettre de voiture pour accueillir un colis.");
      {
        lv nouvelle(base, true);
        nouvelle.set(L"idexpediteur", colis.get(L"idexpediteur"));
        nouvelle.set(L"idadresseexpedition", Variant(idadresseexpedition));
        nouvelle.set(L"idadressedestination", Variant(idadressedestination));
        nouvelle.set(L"idflux", Variant(idflux));
        nouvelle.set(L"numerolot", Variant(import.numeroLot()));
        nouvelle.set(L"nbcolis", Variant(0));
        if (import.colonne(L"lv_dateimpression") && !import.texte(L"lv_dateimpression").empty()) {
          nouvelle.set(L"dateimpression", import.cellule(L"lv_dateimpression"));
        }
        nouvelle.insert();
      }
      note = colis.chercheLvOuverte(import.numeroLot());
      // A sender whose limit admits no parcel: the note stays empty and
      // goes at the closing.
      if (!note) {
        throw except::ZYLException(L"Erreur à l'importation",
                                   L"Aucune lettre de voiture ouverte trouvée pour le colis", L"");
      }
    }
    colis.accroche(note.get());
  };

  importcsv::Parcours parcours;
  parcours.ligne = ligne;
  parcours.avancement = [&](int position) {
    std::wstring texte = L"Import du colis " + std::to_wstring(position);
    if (import.colonne(L"numero")) texte += L" (" + import.texteSur(L"numero") + L")";
    return texte + L" de l'expéditeur " + import.coupe(import.texteSur(L"expediteur_reference"), L"nom");
  };
  parcours.rejet = L"Erreur survenue lors de l'import d'un colis";
  parcours.rejetAussiPourLeCadre = true;
  import.reserve([&](ImportDepot::Reservations& r) {
    std::wstring const referenceLue = importcsv::referenceExpediteur(import.texte(L"expediteur_reference"));
    r.expediteurs.insert(referenceLue);
    std::wstring const reference = import.coupe(referenceLue, L"reference");
    r.adresses.emplace(reference, nomDeLExpediteur(import, reference));
  });
  ColisEnLot enLot(import, derniereCloture);
  import.parcourt(parcours, enLot, importees, rejetees, &importes, rejetes, obs);

  nettoieErreursImport(base, import.numeroLot());
  lv::cloture(base, import.numeroLot(), derniereCloture);
  lv::nouveaulotlv(base, import.numeroLot());
}

}  // namespace zyl::dossan
