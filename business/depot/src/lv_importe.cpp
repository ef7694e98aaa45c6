// The import of a file of whole consignment notes, one a row.
#include <functional>
#include <map>
#include <string>

#include "importdepot.h"
#include "sql.h"
#include "zyl/bd/Lot.h"
#include "zyl/bd/Parametre.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/bd/entiersql.h"
#include "zyl/date.h"
#include "zyl/datetime.h"
#include "zyl/dossan/expediteur.h"
#include "zyl/dossan/lv.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/nombrecellule.h"
#include "zyl/numerotelephone.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"

namespace zyl::dossan {

namespace {

using importdepot::Adresse;
using importdepot::ExpediteurConnu;
using importdepot::ImportDepot;
using importdepot::Partie;

// Appended to the import's warnings, to say the row goes in despite them.
std::wstring const SuffixeLv = L", cette lettre de voiture sera importée quand même.";

// The columns a file must have for ImportDepot to accept it. detailconteneurs is among them, so
// every row names its parcels.
std::vector<std::wstring> const ObligatoiresLv = {
    L"expediteur_reference", L"expediteur_nom",      L"expediteur_ligne1",       L"expediteur_codepostal",
    L"expediteur_ville",     L"destinataire_nom",    L"destinataire_ligne1",     L"destinataire_codepostal",
    L"destinataire_ville",   L"detailconteneurs",
};

// Every backslash followed by n becomes a line feed.
std::wstring sautsDeLigne(std::wstring texte) {
  // Each replacement turns two characters into one, so the search goes on just after the new line
  // feed: "a\\nb\\nc" becomes three lines.
  for (std::size_t i = texte.find(L"\\n"); i != std::wstring::npos; i = texte.find(L"\\n", i + 1)) {
    texte.replace(i, 2, L"\n");
  }
  return texte;
}

// A cell whose empty text means "not given".
bool donnee(ImportDepot const& import, std::wstring const& colonne) {
  // The column must exist and its cell must not be empty; either one missing counts as not given.
  return import.colonne(colonne) && !import.texte(colonne).empty();
}

// The sender's reference and name, as its shipping address keeps them;
// a row without a sender reference goes no further.
std::wstring referenceDeLExpediteur(ImportDepot const& import) {
  // The reference is normalised by importcsv::referenceExpediteur before coupe.
  return import.coupe(importcsv::referenceExpediteur(import.texte(L"expediteur_reference")), L"reference");
}
std::wstring nomDeLExpediteur(ImportDepot const& import) {
  return import.coupe(import.texte(L"expediteur_nom"), L"nom");
}

// The sender's values.
void lisExpediteur(ImportDepot const& import, Adresse& exp, std::wstring& referenceinovert) {
  exp.reference = referenceDeLExpediteur(import);
  referenceinovert = import.texte(L"expediteur_referenceinovert", L"referenceinovert", L"");
  exp.nom = nomDeLExpediteur(import);
  // The country is read first because chargeVilles loads its cities before the city is checked
  // against them.
  exp.pays = import.pays(L"expediteur_pays");
  import.chargeVilles(exp.pays);
  exp.codepostal = import.coupe(import.texte(L"expediteur_codepostal"), L"codepostal");
  exp.ville = import.coupe(import.texte(L"expediteur_ville"), L"ville");
  // The sender's city is checked only when given, unlike the consignee's, which is always checked.
  if (!exp.ville.empty()) import.verifieVille(Partie::Expediteur, exp.pays, exp.codepostal, exp.ville);
  exp.ligne1 = import.texte(L"expediteur_ligne1");
  import.verifieLigne1(Partie::Expediteur, exp.pays, exp.ligne1, exp.ville, exp.codepostal);
  exp.ligne2 = import.texte(L"expediteur_ligne2", L"ligne2", L"");
  exp.ligne3 = import.texte(L"expediteur_ligne3", L"ligne3", L"");
  exp.ligne4 = import.texte(L"expediteur_ligne4", L"ligne4", L"");
  exp.telephone = numeroTelephone::normalize(import.texte(L"expediteur_telephone", L"telephone", L""));
  exp.libelle = import.texte(L"expediteur_libelleadresse", L"libelle", L"");
}

// The sender, created unusable when no sender has the reference.
std::function<std::wstring(expediteur&)> creation(ImportDepot const& import, Adresse const& exp,
                                                 std::wstring const& referenceinovert) {
  // A file without a numerocontrat column gives the new sender an empty contract number.
  Variant const numerocontrat = import.colonne(L"numerocontrat") ? import.cellule(L"numerocontrat") : Variant(L"");
  // Everything is captured by copy, so the function can run after the row has moved on, as LvEnLot
  // does when it calls it from execute.
  return [exp, referenceinovert, numerocontrat](expediteur& nouveau) {
    nouveau.set(L"reference", exp.reference);
    nouveau.set(L"referenceinovert", referenceinovert);
    if (!exp.telephone.empty()) nouveau.set(L"telfixe", exp.telephone);
    nouveau.set(L"nomcomplet", exp.nom);
    nouveau.set(L"estutilisable", false);
    // The password starts out as the reference.
    nouveau.set(L"motdepasse", exp.reference);
    nouveau.set(L"fluxdefaut", L"Import transporteur");
    nouveau.set(L"numerocontrat", numerocontrat);
    nouveau.set(L"ligne1", exp.ligne1);
    nouveau.set(L"ligne2", exp.ligne2);
    nouveau.set(L"ligne3", exp.ligne3);
    nouveau.set(L"ligne4", exp.ligne4);
    // Missing address parts get fixed defaults: label "Défaut", postcode "99999", city
    // "NON-MENTIONNEE", country "fr".
    nouveau.set(L"libelle", exp.libelle.empty() ? std::wstring(L"Défaut") : exp.libelle);
    nouveau.set(L"codepostal", exp.codepostal.empty() ? std::wstring(L"99999") : exp.codepostal);
    nouveau.set(L"ville", exp.ville.empty() ? std::wstring(L"NON-MENTIONNEE") : exp.ville);
    nouveau.set(L"pays", exp.pays.empty() ? std::wstring(L"fr") : exp.pays);
    return exp.reference;
  };
}

// The consignee's values.
void lisDestinataire(ImportDepot const& import, Adresse& dest) {
  dest.nom = import.nomDestinataire();
  dest.codepostal = import.coupe(import.texte(L"destinataire_codepostal"), L"codepostal");
  dest.ville = import.coupe(import.texte(L"destinataire_ville"), L"ville");
  dest.pays = import.pays(L"destinataire_pays");
  import.chargeVilles(dest.pays);
  import.verifieVille(Partie::Destinataire, dest.pays, dest.codepostal, dest.ville);
  dest.ligne1 = import.texte(L"destinataire_ligne1");
  import.verifieLigne1(Partie::Destinataire, dest.pays, dest.ligne1, dest.ville, dest.codepostal);
  dest.ligne2 = import.texte(L"destinataire_ligne2", L"ligne2", L"");
  dest.ligne3 = import.texte(L"destinataire_ligne3", L"ligne3", L"");
  dest.ligne4 = import.texte(L"destinataire_ligne4", L"ligne4", L"");
  dest.telephone = numeroTelephone::normalize(import.texte(L"destinataire_telephone", L"telephone", L""));
  dest.libelle = import.texte(L"destinataire_libelleadresse", L"libelle", L"");
  dest.reference = import.referenceDestinataire();
}

// The shipping address: without a city or postcode of its own, a row
// naming the sender exactly ships from the sender's stored address.
Adresse expedition(Adresse const& exp, ExpediteurConnu const& sien) {
  Adresse expedition = exp;
  // All three conditions must hold: a row with a postcode, with a city, or with a name differing
  // from the stored full name keeps its own address.
  if (exp.ville.empty() && exp.codepostal.empty() && exp.nom == sien.nomcomplet) {
    expedition.ligne1 = sien.ligne1;
    expedition.ligne2 = sien.ligne2;
    expedition.ligne3 = sien.ligne3;
    expedition.ligne4 = sien.ligne4;
    expedition.codepostal = sien.codepostal;
    expedition.ville = sien.ville;
    expedition.pays = sien.pays;
    expedition.telephone = sien.telfixe;
    expedition.libelle = sien.libelle;
  }
  return expedition;
}

// The note's fields read from the row, but its keys and batch.
std::map<std::wstring, Variant> champsDeLaNote(ImportDepot const& import, datetime const& debut) {
  std::map<std::wstring, Variant> champs;
  // Any text other than "1" gives "false", and a missing column leaves the field out.
  if (import.colonne(L"portdu")) {
    champs[L"portdu"] = Variant(import.texte(L"portdu") == L"1" ? L"true" : L"false");
  }
  if (import.colonne(L"valeurdeclaree")) champs[L"valeurdeclaree"] = Variant(import.cellule(L"valeurdeclaree").Monnaie());
  // The file's contreremboursement column fills the declared amount, not contreremboursement
  // itself.
  if (import.colonne(L"contreremboursement")) {
    champs[L"contreremboursementdeclare"] = Variant(import.cellule(L"contreremboursement").Monnaie());
  }
  if (import.colonne(L"instructionslivraison")) {
    champs[L"instructions"] = Variant(import.coupe(sautsDeLigne(import.texte(L"instructionslivraison")), L"instructions"));
  }
  if (import.colonne(L"message")) champs[L"message"] = Variant(import.coupe(import.texte(L"message"), L"message"));
  for (wchar_t const* nom : {L"tag", L"regime", L"referenceinovert"}) {
    if (import.colonne(nom)) champs[nom] = import.cellule(nom);
  }
  // An empty date cell is no date: the column is left to its default.
  if (donnee(import, L"datecloture")) {
    Variant const cellule = import.cellule(L"datecloture");
    datetime const lue = cellule.DateTime();
    date const& jour = lue;
    // Dated today: the run's start, the same for every such row.
    champs[L"datecloture"] = jour == date() ? Variant(debut) : cellule;
  } else {
    champs[L"datecloture"] = Variant(datetime());
  }
  // These go in only when their cell holds text, so an empty cell leaves the column to the server.
  for (wchar_t const* nom : {L"numero", L"dateimpression", L"url", L"conditionscontrat", L"naturechargement",
                             L"instructionsservice", L"referencecommande"}) {
    if (donnee(import, nom)) champs[nom] = import.cellule(nom);
  }
  return champs;
}

// Imports one row by itself. The sender is found or created by reference, and both addresses are
// fixed to ids. The note is inserted under a key drawn in advance, then its parcels, options,
// order references, first tracking event and the nouvelimportlv call follow, all in one script.
void importeLv(ImportDepot const& import, datetime const& debut) {
  bd::Sgbd& base = import.base();

  Adresse exp;
  std::wstring referenceinovert;
  lisExpediteur(import, exp, referenceinovert);
  // creation runs only when no sender has the reference, and the returned sender is used either
  // way.
  auto const expediteur = import.expediteurDeReference(exp.reference, creation(import, exp, referenceinovert));

  Adresse dest;
  lisDestinataire(import, dest);
  int const idadressedestination = import.adresseFigee(dest);

  // The stored sender's address, which expedition uses when the row gives none of its own.
  ExpediteurConnu connu;
  connu.nomcomplet = expediteur->get(L"nomcomplet").Chaine();
  for (auto [champ, valeur] : {std::pair{L"ligne1", &connu.ligne1}, {L"ligne2", &connu.ligne2}, {L"ligne3", &connu.ligne3},
                               {L"ligne4", &connu.ligne4}, {L"codepostal", &connu.codepostal}, {L"ville", &connu.ville},
                               {L"pays", &connu.pays}, {L"telfixe", &connu.telfixe}, {L"libelle", &connu.libelle}}) {
    *valeur = expediteur->get(champ).Chaine();
  }
  int const idadresseexpedition = import.adresseFigee(expedition(exp, connu));
  int const idflux = import.flux();

  // The note's fields; the ids stand unquoted, so they are whole numbers.
  std::map<std::wstring, Variant> champs = champsDeLaNote(import, debut);
  // EntierSQL makes the sender id a whole number for the unquoted literal.
  champs[L"idexpediteur"] = Variant(bd::EntierSQL(expediteur->get(L"id")));
  champs[L"idadresseexpedition"] = Variant(idadresseexpedition);
  champs[L"idadressedestination"] = Variant(idadressedestination);
  champs[L"idflux"] = Variant(idflux);

  champs[L"numerolot"] = Variant(import.numeroLot());

  // The note's key is drawn before the script is sent: should the answer
  // be lost and the script sent again, the key tells whether the first
  // send stored the note.
  int const id = base.getCle(L"lv");
  champs[L"id"] = Variant(id);

  // One script: the note, then what belongs to it under its key.
  std::wstring const cle = std::to_wstring(id);
  std::wstring script = lv::genereInsert(import.connexion(), L"lv", champs) + L"\n";

  // The goods text defaults to "Non renseignée" and is escaped once for every parcel.
  std::wstring const marchandise =
      base.EchappeChaine(import.texte(L"marchandise", L"marchandise", L"Non renseignée"));
  std::vector<std::wstring> const colis = sql::morceaux(import.texte(L"detailconteneurs"), L'#');
  // Pieces are taken two by two as number and weight, and a last piece without a partner is
  // dropped. An empty weight becomes 1, and a parcel without a number leaves that column to the
  // server.
  for (std::size_t i = 0; i + 1 < colis.size(); i += 2) {
    std::wstring const& numero = colis[i];
    std::wstring const& poids = colis[i + 1];
    script += L"INSERT INTO conteneur(idlv, ";
    if (!numero.empty()) script += L"numero, ";
    script += L"poidsdeclare, marchandise) VALUES(" + cle + L", ";
    if (!numero.empty()) script += L"'" + base.EchappeChaine(numero) + L"', ";
    script += std::to_wstring(poids.empty() ? 1 : grammesTexte(poids)) + L", '" + marchandise + L"');\n";
  }

  if (import.colonne(L"options")) {
    std::vector<std::wstring> const options = sql::morceaux(import.texte(L"options"), L'#');
    for (std::size_t i = 0; i + 1 < options.size(); i += 2) {
      // The quantity is the file's text: quoted, the server reads it as a
      // number or refuses the script.
      script += L"INSERT INTO optionlv(idlv, idoption, quantite) VALUES(" + cle + L", idoption('" +
                base.EchappeChaine(options[i]) + L"'), '" + base.EchappeChaine(options[i + 1]) + L"');\n";
    }
  }

  if (import.colonne(L"identifiantcommande")) {
    // References are trimmed, and blank ones are skipped.
    for (std::wstring const& champ : sql::morceaux(import.texte(L"identifiantcommande"), L'#')) {
      std::wstring const reference = StringUtils::trim(champ);
      if (reference.empty()) continue;
      // A reference given twice for one note is stored once.
      script += L"INSERT INTO commande(reference, idlv) VALUES('" +
                base.EchappeChaine(import.coupe(reference, L"referencecommande")) + L"', " + cle +
                L") ON CONFLICT DO NOTHING;";
    }
  }

  script += L"INSERT INTO tracereport(date, situation, justification, idacteur, idlv) VALUES(NOW(), 'COM', 'CFM', "
            L"id_acteur(transporteur_nomcommercial()) ," +
            cle + L");\n";
  // nouvelimportlv is called last, once the note and everything under its key are in the script.
  script += L"CALL nouvelimportlv(" + cle + L");";
  try {
    base.ExecSQL(script);
  } catch (except::BDException const&) {
    // Sent again after a lost link, a script the server had already run
    // meets the note's key, and the note stands whole (the script is one
    // transaction): the row is imported, once. Inside a transaction
    // nothing is sent again.
    if (base.EnTransaction() || !importdepot::existe(base, L"lv", id)) throw;
    log::warning(L"La lettre de voiture " + (donnee(import, L"numero") ? import.texte(L"numero") : cle) +
                 L" est déjà importée : la réponse du serveur a été perdue, l'envoi répété l'a trouvée enregistrée.");
  }
}

// A field of the note as a value sent apart from the statement, and how
// the statement names it: as the row-by-row script writes its literal (a
// date in the program's local time, with its offset).
std::pair<bd::Parametre, std::wstring> valeurDuChamp(Variant const& valeur, std::wstring const& marque) {
  // The second member is the placeholder as the statement writes it. It stays as given, except for
  // a zoned date, which gets a cast.
  switch (valeur.TypeReel()) {
    case Variant::tNul: return {bd::Parametre(), marque};
    case Variant::tBooleen: return {bd::Parametre(valeur.Booleen()), marque};
    case Variant::tEntier: return {bd::Parametre(static_cast<long long>(valeur.Entier())), marque};
    // Money goes as the integer of Valeur.
    case Variant::tMonnaie: return {bd::Parametre(valeur.Monnaie().Valeur()), marque};
    case Variant::tDate: {
      std::wstring const litteral = valeur.DateTime().PourSQLAvecZone();
      // The value is the text between the first and last quote of the literal. A literal without
      // two quotes gives a null parameter.
      std::size_t const debut = litteral.find(L'\'');
      std::size_t const fin = litteral.rfind(L'\'');
      if (debut == std::wstring::npos || fin <= debut) return {bd::Parametre(), marque};
      std::wstring const texte = litteral.substr(debut + 1, fin - debut - 1);
      // With marque "$3", a literal starting with TIMESTAMP WITH TIME ZONE gives
      // "$3::timestamptz", so the server reads the text with its offset.
      return {bd::Parametre(texte), litteral.starts_with(L"TIMESTAMP WITH TIME ZONE") ? marque + L"::timestamptz" : marque};
    }
    default: return {bd::Parametre(valeur.Chaine()), marque};
  }
}

// The note rows sent in batches: each row's note, parcels, options, orders
// and first tracking event go at once, the parcels and the rest under the
// note's key as the server just drew it. A row whose sender, addresses or
// flow the run has not kept yet runs alone and finds or makes them.
class LvEnLot : public importcsv::LignesEnLot {
 public:
  LvEnLot(ImportDepot const& import, datetime const& debut)
      : import_(import), memoire_(import.memoire()), debut_(debut) {}

  // Reads the current row into the slot, growing the list when needed, and clears what an earlier
  // row left there.
  void lit(std::size_t slot) override {
    if (slot >= lignes_.size()) lignes_.resize(slot + 1);
    Ligne& l = lignes_[slot];
    l = Ligne();
    lisExpediteur(import_, l.exp, l.referenceinovert);
    l.creation = creation(import_, l.exp, l.referenceinovert);
    lisDestinataire(import_, l.dest);
    l.flux = import_.libelleFlux();
    l.champs = champsDeLaNote(import_, debut_);
    l.champs[L"numerolot"] = Variant(import_.numeroLot());
    std::wstring const marchandise = import_.texte(L"marchandise", L"marchandise", L"Non renseignée");
    std::vector<std::wstring> const colis = sql::morceaux(import_.texte(L"detailconteneurs"), L'#');
    for (std::size_t i = 0; i + 1 < colis.size(); i += 2) {
      std::wstring const& poids = colis[i + 1];
      // Same pairing as the row-by-row script: an empty weight becomes 1 gram, and a lone last
      // piece is dropped.
      l.colis.push_back({colis[i], poids.empty() ? 1 : grammesTexte(poids), marchandise});
    }
    if (import_.colonne(L"options")) {
      std::vector<std::wstring> const options = sql::morceaux(import_.texte(L"options"), L'#');
      for (std::size_t i = 0; i + 1 < options.size(); i += 2) l.options.emplace_back(options[i], options[i + 1]);
    }
    if (import_.colonne(L"identifiantcommande")) {
      for (std::wstring const& champ : sql::morceaux(import_.texte(L"identifiantcommande"), L'#')) {
        std::wstring const reference = StringUtils::trim(champ);
        if (!reference.empty()) l.commandes.push_back(import_.coupe(reference, L"referencecommande"));
      }
    }
  }

  // Returns false, adding nothing, as soon as the sender, either address or the flux is not yet in
  // the run's memory. The shipping address is looked up in its expedition form, as execute would
  // make it.
  bool ajoute(std::size_t slot, bd::Lot& lot) override {
    Ligne& l = lignes_[slot];
    // The flux is looked up by its label, read by libelleFlux in lit.
    ExpediteurConnu const* const exp = memoire_.expediteurs.trouve(l.exp.reference);
    if (exp == nullptr) return false;
    int const* const destination = memoire_.adresses.trouve(l.dest);
    int const* const depart = memoire_.adresses.trouve(expedition(l.exp, *exp));
    int const* const flux = memoire_.flux.trouve(l.flux);
    if (destination == nullptr || depart == nullptr || flux == nullptr) return false;
    instructions(l, exp->id, *depart, *destination, *flux, lot);
    return true;
  }

  // Resolves everything through the run, creating what is missing and noting it in aRetenir, then
  // sends the row's statements alone through envoieSeule.
  void execute(std::size_t slot) override {
    Ligne& l = lignes_[slot];
    ExpediteurConnu const exp = import_.expediteurDuRun(l.exp.reference, l.creation, l.aRetenir);
    int const destination = import_.adresseDuRun(l.dest, l.aRetenir);
    int const depart = import_.adresseDuRun(expedition(l.exp, exp), l.aRetenir);
    int const idflux = import_.fluxDuRun(l.flux, l.aRetenir);
    bd::Lot lot;
    instructions(l, exp.id, depart, destination, idflux, lot);
    importcsv::envoieSeule(import_.base(), lot);
  }

  // Keeps in the run's memory what the row made.
  void liberee(std::size_t slot) override { lignes_[slot].aRetenir.retiens(); }

  // Forgets what the row made.
  void annulee(std::size_t slot) override { lignes_[slot].aRetenir.oublie(); }

 private:
  struct Colis {
    std::wstring numero;
    int grammes = 0;
    std::wstring marchandise;
  };
  // One row as lit read it, held until ajoute or execute sends it.
  struct Ligne {
    Adresse exp, dest;
    std::wstring referenceinovert, flux;
    std::function<std::wstring(expediteur&)> creation;
    std::map<std::wstring, Variant> champs;
    std::vector<Colis> colis;
    std::vector<std::pair<std::wstring, std::wstring>> options;
    std::vector<std::wstring> commandes;
    // What the row made, kept once it is stored.
    importcsv::ARetenir aRetenir;
  };

  // The row's statements, in the order of the row-by-row script; what
  // follows the note names it by the key its insertion just drew.
  static void instructions(Ligne const& l, int idexpediteur, int depart, int destination, int idflux, bd::Lot& lot) {
    // A copy, so the row's own fields stay without ids for a later call.
    std::map<std::wstring, Variant> champs = l.champs;
    champs[L"idexpediteur"] = Variant(idexpediteur);
    champs[L"idadresseexpedition"] = Variant(depart);
    champs[L"idadressedestination"] = Variant(destination);
    champs[L"idflux"] = Variant(idflux);
    std::wstring colonnes, marques;
    bd::Parametres valeurs;
    for (auto const& [nom, valeur] : champs) {
      // Placeholders are numbered in the map's key order, from $1, matching the order of the
      // parameters pushed.
      auto [parametre, marque] = valeurDuChamp(valeur, L"$" + std::to_wstring(valeurs.size() + 1));
      colonnes += (colonnes.empty() ? L"" : L", ") + nom;
      marques += (marques.empty() ? L"" : L", ") + marque;
      valeurs.push_back(std::move(parametre));
    }
    lot.ajoute(L"INSERT INTO lv(" + colonnes + L") VALUES(" + marques + L")", std::move(valeurs));
    // currval returns the last value this session drew from cle_lv, so each statement below names
    // this note only while no other note's insertion comes between them.
    std::wstring const note = L"currval('cle_lv')";
    for (Colis const& c : l.colis) {
      if (c.numero.empty()) {
        // Values go as parameters here, so the goods text is not escaped as it is in the
        // row-by-row script.
        lot.ajoute(L"INSERT INTO conteneur(idlv, poidsdeclare, marchandise) VALUES(" + note + L", $1, $2)",
                   {c.grammes, c.marchandise});
      } else {
        lot.ajoute(L"INSERT INTO conteneur(idlv, numero, poidsdeclare, marchandise) VALUES(" + note + L", $1, $2, $3)",
                   {c.numero, c.grammes, c.marchandise});
      }
    }
    for (auto const& [code, quantite] : l.options) {
      lot.ajoute(L"INSERT INTO optionlv(idlv, idoption, quantite) VALUES(" + note + L", idoption($1), $2)",
                 {code, quantite});
    }
    for (std::wstring const& reference : l.commandes) {
      lot.ajoute(L"INSERT INTO commande(reference, idlv) VALUES($1, " + note + L") ON CONFLICT DO NOTHING", {reference});
    }
    lot.ajoute(L"INSERT INTO tracereport(date, situation, justification, idacteur, idlv) VALUES(NOW(), 'COM', 'CFM', "
               L"id_acteur(transporteur_nomcommercial()), " + note + L")");
    lot.ajoute(L"CALL nouvelimportlv(" + note + L")");
  }

  // The import and its memory must outlive this object, and so must debut_, a reference to the
  // run's start.
  ImportDepot const& import_;
  importdepot::MemoireDepot& memoire_;
  datetime const& debut_;
  std::vector<Ligne> lignes_;
};

}  // namespace

void lv::importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& importees, int& rejetees,
                 std::wostream& importes, std::wostream& rejetes, observateur* obs) {
  // The import is set up with the mandatory columns and SuffixeLv, the note that rows go in
  // despite warnings.
  ImportDepot import(base, *vue, ObligatoiresLv, {{L"referenceinovert", {L"expediteur", L"referenceinovert"}}},
                     SuffixeLv);
  // One start time for the whole run, used by every row dated today.
  datetime const debut;
  import.litReglages();
  importcsv::Parcours parcours;
  parcours.ligne = [&] { importeLv(import, debut); };
  parcours.avancement = [&](int position) {
    std::wstring texte = L"Import de la LV " + std::to_wstring(position);
    // For example "Import de la LV 12 (L0042) de l'expéditeur X", the number appearing only when
    // the file has that column.
    if (import.colonne(L"numero")) texte += L" (" + import.texteSur(L"numero") + L")";
    return texte + L" de l'expéditeur " + import.coupe(import.texteSur(L"expediteur_nom"), L"nom");
  };
  parcours.rejet = L"Erreur à l'importation";
  import.reserve([&](ImportDepot::Reservations& r) {
    // For each row, the sender's reference, and the reference with the sender's name for its
    // address.
    std::wstring const reference = referenceDeLExpediteur(import);
    r.expediteurs.insert(reference);
    r.adresses.emplace(reference, nomDeLExpediteur(import));
  });
  LvEnLot enLot(import, debut);
  import.parcourt(parcours, enLot, importees, rejetees, &importes, rejetes, obs);
  // Runs nouveaulotlv on the run's batch number, once every row has been imported or rejected.
  nouveaulotlv(base, import.numeroLot());
}

}  // namespace zyl::dossan
