// The parcel CSV import (conteneur::importe).
#include <ostream>

#include "zyl/bavrin/adressestatique.h"
#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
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

// The twelve texts of one address, clear.
struct AdresseColis {
  std::wstring reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, telephone, libelle;

  // The frozen address of these texts, escaped once here: the lookup
  // writes them as they come.
  int fige(boost::shared_ptr<bd::Sgbd> const& base) const {
    auto const E = [&](std::wstring const& texte) { return base->EchappeChaine(texte); };
    return adressestatique::id(base, E(reference), E(nom), E(ligne1), E(ligne2), E(ligne3), E(ligne4), E(codepostal),
                               E(ville), E(pays), L"", E(telephone), E(libelle));
  }
};

// One row of the file made into one parcel of a note of the sender.
class LigneColis {
 public:
  LigneColis(bd::VueCSV const& vue, importcsv::Largeurs const& largeurs, metier::Objet const& moi, bool ban)
      : vue(vue), largeurs(largeurs), moi(moi), ban(ban) {}

  void importe(boost::shared_ptr<bd::Sgbd> const& base) {
    AdresseColis destination;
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
    AdresseColis expedition;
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

    // Every cell that can refuse the row is read before the first write.
    lv::ligneColis ligne;
    ligne.poids = grammesCellule(cellule(L"poids"));
    ligne.nombre = 1;
    ligne.marchandise = facultatif(L"marchandise", L"marchandise", L"Non renseignée");
    ligne.operateur = facultatif(L"operateur", L"operateur", L"");
    ligne.tag = present(L"tag") ? coupe(L"tag", L"tag") : L"";
    ligne.numero = present(L"numero") ? coupe(L"numero", L"numero") : L"";
    Variant const contreremboursement(present(L"contreremboursement") ? cellule(L"contreremboursement") : L"0");
    Variant const valeurdeclaree(present(L"valeurdeclaree") ? cellule(L"valeurdeclaree") : L"0");
    contreremboursement.Monnaie();
    valeurdeclaree.Monnaie();
    bool const portdu = present(L"portdu") && cellule(L"portdu").compare(0, 1, L"1") == 0;

    int const idexpedition = expedition.fige(base);
    int const iddestination = destination.fige(base);
    std::wstring const flux = present(L"flux") ? StringUtils::trim(cellule(L"flux")) : L"Import expéditeur";
    std::wstring const impression =
        present(L"fluximpression") ? StringUtils::trim(cellule(L"fluximpression")) : L"Locale";
    int const idflux = lv::idFluxStatique(base, flux, impression);

    boost::shared_ptr<lv> const note(new lv(base, true));
    note->set(L"idflux", Variant(idflux));
    note->set(L"idadressedestination", Variant(iddestination));
    note->set(L"idadresseexpedition", Variant(idexpedition));
    note->set(L"contreremboursement", contreremboursement, Variant::tMonnaie);
    note->set(L"valeurdeclaree", valeurdeclaree, Variant::tMonnaie);
    note->set(L"portdu", Variant(portdu));
    if (present(L"instructionslivraison")) {
      note->set(L"instructions",
                Variant(largeurs.coupe(StringUtils::trim(cellule(L"instructionslivraison")), L"instructions")));
    }
    if (present(L"message"))
      note->set(L"message", Variant(largeurs.coupe(StringUtils::trim(cellule(L"message")), L"message")));
    if (present(L"identifiantcommande"))
      note->set(L"identifiantcommande", Variant(StringUtils::trim(cellule(L"identifiantcommande"))));
    note->colis.push_back(std::move(ligne));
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

// The switch of the address service: key "utiliseBAN" of the unattended
// import's settings, "1" for on; missing or anything else, off.
bool utiliseBAN() {
  params::param* const parametres = params::Parametres::get(chemins::fichierConfiguration(L"solmek.xml"));
  return from_wstring<bool>(parametres->ReadValue(L"utiliseBAN"));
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

  importcsv::Parcours parcours;
  parcours.ligne = [&] { LigneColis(*vue, largeurs, *moi, ban).importe(base); };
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
  importcsv::parcourt(*base, *vue, parcours, nbReussites, nbEchecs, &fluxReussites, fluxEchecs, obs);
}

}  // namespace zyl::bavrin
