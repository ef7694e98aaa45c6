// The import of a file of whole consignment notes, one a row.
#include <map>
#include <string>

#include "importdepot.h"
#include "sql.h"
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
using importdepot::ImportDepot;
using importdepot::Partie;

std::wstring const SuffixeLv = L", cette lettre de voiture sera importée quand même.";

std::vector<std::wstring> const ObligatoiresLv = {
    L"expediteur_reference", L"expediteur_nom",      L"expediteur_ligne1",       L"expediteur_codepostal",
    L"expediteur_ville",     L"destinataire_nom",    L"destinataire_ligne1",     L"destinataire_codepostal",
    L"destinataire_ville",   L"detailconteneurs",
};

// Every backslash followed by n becomes a line feed.
std::wstring sautsDeLigne(std::wstring texte) {
  for (std::size_t i = texte.find(L"\\n"); i != std::wstring::npos; i = texte.find(L"\\n", i + 1)) {
    texte.replace(i, 2, L"\n");
  }
  return texte;
}

// A cell whose empty text means "not given".
bool donnee(ImportDepot const& import, std::wstring const& colonne) {
  return import.colonne(colonne) && !import.texte(colonne).empty();
}

void importeLv(ImportDepot const& import, datetime const& debut) {
  bd::Sgbd& base = import.base();

  // The sender's values; a row without a sender reference goes no further.
  Adresse exp;
  exp.reference = import.coupe(importcsv::referenceExpediteur(import.texte(L"expediteur_reference")), L"reference");
  std::wstring const referenceinovert = import.texte(L"expediteur_referenceinovert", L"referenceinovert", L"");
  exp.nom = import.coupe(import.texte(L"expediteur_nom"), L"nom");
  exp.pays = import.pays(L"expediteur_pays");
  import.chargeVilles(exp.pays);
  exp.codepostal = import.coupe(import.texte(L"expediteur_codepostal"), L"codepostal");
  exp.ville = import.coupe(import.texte(L"expediteur_ville"), L"ville");
  if (!exp.ville.empty()) import.verifieVille(Partie::Expediteur, exp.pays, exp.codepostal, exp.ville);
  exp.ligne1 = import.texte(L"expediteur_ligne1");
  import.verifieLigne1(Partie::Expediteur, exp.pays, exp.ligne1, exp.ville, exp.codepostal);
  exp.ligne2 = import.texte(L"expediteur_ligne2", L"ligne2", L"");
  exp.ligne3 = import.texte(L"expediteur_ligne3", L"ligne3", L"");
  exp.ligne4 = import.texte(L"expediteur_ligne4", L"ligne4", L"");
  exp.telephone = numeroTelephone::normalize(import.texte(L"expediteur_telephone", L"telephone", L""));
  exp.libelle = import.texte(L"expediteur_libelleadresse", L"libelle", L"");

  // The sender, created unusable when no sender has the reference.
  auto const expediteur = import.expediteurDeReference(exp.reference, [&](dossan::expediteur& nouveau) {
    nouveau.set(L"reference", exp.reference);
    nouveau.set(L"referenceinovert", referenceinovert);
    if (!exp.telephone.empty()) nouveau.set(L"telfixe", exp.telephone);
    nouveau.set(L"nomcomplet", exp.nom);
    nouveau.set(L"estutilisable", false);
    nouveau.set(L"motdepasse", exp.reference);
    nouveau.set(L"fluxdefaut", L"Import transporteur");
    nouveau.set(L"numerocontrat", import.colonne(L"numerocontrat") ? import.cellule(L"numerocontrat") : Variant(L""));
    nouveau.set(L"ligne1", exp.ligne1);
    nouveau.set(L"ligne2", exp.ligne2);
    nouveau.set(L"ligne3", exp.ligne3);
    nouveau.set(L"ligne4", exp.ligne4);
    nouveau.set(L"libelle", exp.libelle.empty() ? std::wstring(L"Défaut") : exp.libelle);
    nouveau.set(L"codepostal", exp.codepostal.empty() ? std::wstring(L"99999") : exp.codepostal);
    nouveau.set(L"ville", exp.ville.empty() ? std::wstring(L"NON-MENTIONNEE") : exp.ville);
    nouveau.set(L"pays", exp.pays.empty() ? std::wstring(L"fr") : exp.pays);
    return exp.reference;
  });

  // The consignee's values.
  Adresse dest;
  dest.nom = import.coupe(import.texte(L"destinataire_nom"), L"nom");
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
  dest.reference = import.texte(L"destinataire_reference", L"reference", L"");
  int const idadressedestination = import.adresseFigee(dest);

  // Without a city or postcode of its own, a row naming the sender exactly
  // ships from the sender's stored address.
  Adresse expedition = exp;
  if (exp.ville.empty() && exp.codepostal.empty() && exp.nom == expediteur->get(L"nomcomplet").Chaine()) {
    auto const champ = [&](wchar_t const* nom) { return expediteur->get(nom).Chaine(); };
    expedition.ligne1 = champ(L"ligne1");
    expedition.ligne2 = champ(L"ligne2");
    expedition.ligne3 = champ(L"ligne3");
    expedition.ligne4 = champ(L"ligne4");
    expedition.codepostal = champ(L"codepostal");
    expedition.ville = champ(L"ville");
    expedition.pays = champ(L"pays");
    expedition.telephone = champ(L"telfixe");
    expedition.libelle = champ(L"libelle");
  }
  int const idadresseexpedition = import.adresseFigee(expedition);
  int const idflux = import.flux();

  // The note's fields; the ids stand unquoted, so they are whole numbers.
  std::map<std::wstring, Variant> champs;
  champs[L"idexpediteur"] = Variant(bd::EntierSQL(expediteur->get(L"id")));
  champs[L"idadresseexpedition"] = Variant(idadresseexpedition);
  champs[L"idadressedestination"] = Variant(idadressedestination);
  champs[L"idflux"] = Variant(idflux);
  if (import.colonne(L"portdu")) {
    champs[L"portdu"] = Variant(import.texte(L"portdu") == L"1" ? L"true" : L"false");
  }
  if (import.colonne(L"valeurdeclaree")) champs[L"valeurdeclaree"] = Variant(import.cellule(L"valeurdeclaree").Monnaie());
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
  for (wchar_t const* nom : {L"numero", L"dateimpression", L"url", L"conditionscontrat", L"naturechargement",
                             L"instructionsservice", L"referencecommande"}) {
    if (donnee(import, nom)) champs[nom] = import.cellule(nom);
  }
  champs[L"numerolot"] = Variant(import.numeroLot());

  // The note's key is drawn before the script is sent: should the answer
  // be lost and the script sent again, the key tells whether the first
  // send stored the note.
  int const id = base.getCle(L"lv");
  champs[L"id"] = Variant(id);

  // One script: the note, then what belongs to it under its key.
  std::wstring const cle = std::to_wstring(id);
  std::wstring script = lv::genereInsert(import.connexion(), L"lv", champs) + L"\n";

  std::wstring const marchandise =
      base.EchappeChaine(import.texte(L"marchandise", L"marchandise", L"Non renseignée"));
  std::vector<std::wstring> const colis = sql::morceaux(import.texte(L"detailconteneurs"), L'#');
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

}  // namespace

void lv::importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& importees, int& rejetees,
                 std::wostream& importes, std::wostream& rejetes, observateur* obs) {
  ImportDepot import(base, *vue, ObligatoiresLv, {{L"referenceinovert", {L"expediteur", L"referenceinovert"}}},
                     SuffixeLv);
  datetime const debut;
  import.litReglages();
  importcsv::Parcours parcours;
  parcours.ligne = [&] { importeLv(import, debut); };
  parcours.avancement = [&](int position) {
    std::wstring texte = L"Import de la LV " + std::to_wstring(position);
    if (import.colonne(L"numero")) texte += L" (" + import.texteSur(L"numero") + L")";
    return texte + L" de l'expéditeur " + import.coupe(import.texteSur(L"expediteur_nom"), L"nom");
  };
  parcours.rejet = L"Erreur à l'importation";
  import.parcourt(parcours, importees, rejetees, &importes, rejetes, obs);
  nouveaulotlv(base, import.numeroLot());
}

}  // namespace zyl::dossan
