// The import of a file of parcels, one a row, grouped onto the notes of the
// file's batch.
#include <string>

#include "importdepot.h"
#include "sql.h"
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

    // The sender's values; a row without a sender reference goes no further.
    std::wstring const referenceLue = importcsv::referenceExpediteur(import.texte(L"expediteur_reference"));
    Adresse exp;
    exp.reference = import.coupe(referenceLue, L"reference");
    exp.nom = import.texte(L"expediteur_nom", L"nom", exp.reference);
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
    Adresse dest;
    dest.nom = import.coupe(import.texte(L"destinataire_nom"), L"nom");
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
    dest.reference = import.texte(L"destinataire_reference", L"reference", L"");

    std::wstring const marchandise = import.texte(L"marchandise", L"marchandise", L"Non renseignée");

    // The sender, looked up by the reference as read; created unusable
    // when none has it.
    auto const expediteur = import.expediteurDeReference(referenceLue, [&](dossan::expediteur& nouveau) {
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
    });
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
  import.parcourt(parcours, importees, rejetees, &importes, rejetes, obs);

  nettoieErreursImport(base, import.numeroLot());
  lv::cloture(base, import.numeroLot(), derniereCloture);
  lv::nouveaulotlv(base, import.numeroLot());
}

}  // namespace zyl::dossan
