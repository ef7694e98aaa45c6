// The multi-carrier module's settings, "chargeurmt.xml" in the "config"
// folder: one free function per key and direction. Each call opens the file
// as the program's one open parameter file (a different open file is
// written back and closed first), enters the key's sections from the top,
// reads or sets one key and saves nothing: a value set reaches the disk
// when that file is released, by the opening of another parameter file or
// at the program's end. No value is cached.
//
// Reading a key of a missing section leaves that empty section in the file.
// Booleans are stored "1" or "0"; only "1" reads true. A missing or empty
// key reads as the default given below (empty text, false or 0 when none
// is given) with the framework's warning in the log. A file that cannot be
// parsed throws and is left as it is.
#pragma once

#include <cstdint>
#include <string>

#include "zyl/metier/tri/OrdreDeReglage.h"

namespace zyl::params::chargeurmt {

// The path every user of the file names it by.
std::wstring fichier();

// etats: template names of the reports folder, and whether the entry of a
// return and the listing of a closed return batch are printed (the latter
// true by default).
std::wstring etatControleRamasse();
void setEtatControleRamasse(std::wstring const& valeur);
std::wstring etatDemandeEnlevement();
void setEtatDemandeEnlevement(std::wstring const& valeur);
std::wstring etatEtiquette();
void setEtatEtiquette(std::wstring const& valeur);
std::wstring etatLv();
void setEtatLv(std::wstring const& valeur);
std::wstring etatListing();
void setEtatListing(std::wstring const& valeur);
std::wstring etatListingConsignation();
void setEtatListingConsignation(std::wstring const& valeur);
bool impressionSaisieRetour();
void setImpressionSaisieRetour(bool valeur);
bool impressionListingClotureRetour();

// saisieOT: the transport order entry. Goods autocomplete, first round
// selected and consignee autocompletion are true by default; weights are
// typed as one total unless "saisie" is exactly "unitaire"; the default
// weight in grams has "1000" written when the key is absent (an empty
// value reads 0); the consignee sort is "nomcomplet" by default.
bool operateurPresent();
void setOperateurPresent(bool valeur);
bool operateurAutocomplete();
void setOperateurAutocomplete(bool valeur);
bool operateurObligatoire();
void setOperateurObligatoire(bool valeur);
bool marchandiseAutocomplete();
void setMarchandiseAutocomplete(bool valeur);
std::wstring marchandiseDefaut();
void setMarchandiseDefaut(std::wstring const& valeur);
bool referencePresent();
void setReferencePresent(bool valeur);
bool referenceObligatoire();
void setReferenceObligatoire(bool valeur);
bool referenceUnique();
bool referenceControle();
bool poidsSaisieTotale();
void setPoidsSaisieTotale(bool totale);
bool poidsChoixSaisie();
void setPoidsChoixSaisie(bool valeur);
int poidsDefaut();
void setPoidsDefaut(int grammes);
// A sort text goes into SQL: one that is not a plain sort list is logged
// at ERREUR and replaced by the default.
std::wstring triDestinataire();
bool premiereTourneeAutoSelect();
bool autocompletionDestinataire();

// historique: the page size of the history and its export fields.
std::int64_t historiqueLimit();
void setHistoriqueLimit(std::int64_t valeur);
std::wstring champsExportHistorique();
void setChampsExportHistorique(std::wstring const& valeur);

// inovert: the exchange file written at closing, its folder and command.
bool inovertGenerationCloture();
void setInovertGenerationCloture(bool valeur);
std::wstring inovertDossier();
void setInovertDossier(std::wstring const& valeur);
std::wstring inovertScript();
void setInovertScript(std::wstring const& valeur);

// encours: closing (true by default), closing by single flow, the extra
// journal, and the order of the transport orders of a printed batch (a
// plain sort list, else empty after an ERREUR line); ordreCleTriImpression
// gives that order with its key and its default (empty), for a statement
// that carries it (zyl/metier/tri/OrdreDeReglage.h).
bool encoursCloture();
bool encoursClotureFluxUnique();
bool impressionJournalEnPlus();
void setImpressionJournalEnPlus(bool valeur);
std::wstring cleTriImpression();
metier::tri::OrdreDeReglage ordreCleTriImpression();

// pays: the default country ("fr"); suivimt: the tracking address.
std::wstring paysDefaut();
std::wstring suiviMtUrl();

// Lists of the cities folder, paths only.
std::wstring fichierMarchandises();
std::wstring fichierOperateurs();
std::wstring fichierInstructions();

}  // namespace zyl::params::chargeurmt
