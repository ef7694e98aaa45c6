// The shipper module's settings, "chargeur.xml" in the "config" folder: one
// free function per key and direction. Each call opens the file as the
// program's one open parameter file (a different open file is written back
// and closed first), reads or sets one key and saves nothing: a value set
// reaches the disk when that file is released, by the opening of another
// parameter file or at the program's end. No value is cached.
//
// Reading a key of a missing section leaves that empty section in the file.
// Booleans are stored "1" or "0"; only "1" reads true. A missing key reads
// as the default below (empty text, false, 0) with the framework's warning
// in the log. A file that cannot be parsed, or that exists and cannot be
// read, throws and is left as it is; a file created here is private to its
// owner.
#pragma once

#include <cstdint>
#include <string>

#include "zyl/metier/tri/OrdreDeReglage.h"

namespace zyl::params::chargeur {

// The path every user of the file names it by.
std::wstring fichier();

// connexion: the sender's login, and its password stored enciphered.
std::wstring login();
void setLogin(std::wstring const& valeur);
std::wstring motDePasse();
void setMotDePasse(std::wstring const& clair);

// etats: the template names of the reports folder, and whether a pickup
// request is printed once saved.
std::wstring etatEtiquette();
void setEtatEtiquette(std::wstring const& valeur);
std::wstring etatLv();
void setEtatLv(std::wstring const& valeur);
std::wstring etatJournal();
void setEtatJournal(std::wstring const& valeur);
std::wstring etatControleRamasse();
void setEtatControleRamasse(std::wstring const& valeur);
std::wstring etatDemandeEnlevement();
void setEtatDemandeEnlevement(std::wstring const& valeur);
bool impressionDemandeEnlevement();
void setImpressionDemandeEnlevement(bool valeur);

// operateur, reference, marchandise: the entry fields of a note.
bool operateurPresent();
void setOperateurPresent(bool valeur);
bool operateurAutocomplete();
void setOperateurAutocomplete(bool valeur);
bool operateurObligatoire();
void setOperateurObligatoire(bool valeur);
bool referencePresent();
void setReferencePresent(bool valeur);
bool referenceObligatoire();
void setReferenceObligatoire(bool valeur);
bool referenceUnique();
bool referenceControle();
bool marchandiseAutocomplete();
void setMarchandiseAutocomplete(bool valeur);
std::wstring marchandiseDefaut();
void setMarchandiseDefaut(std::wstring const& valeur);

// poids: weights typed as one total per group unless "saisie" is exactly
// "unitaire"; the default weight in grams, "1000" written when the key is
// absent (an empty or non-numeric value reads 0 and is left).
bool poidsSaisieTotal();
void setPoidsSaisieTotal(bool total);
bool poidsChoixSaisie();
void setPoidsChoixSaisie(bool valeur);
int poidsDefaut();
void setPoidsDefaut(int grammes);

// historique: the history list's page size (a negative text reads 0) and
// its export fields.
std::uint64_t historiqueLimit();
void setHistoriqueLimit(std::uint64_t valeur);
std::wstring champsExportHistorique();
void setChampsExportHistorique(std::wstring const& valeur);

// dispor: the interchange file written at closing, its folder and the
// command run after it.
bool disporGenerationCloture();
void setDisporGenerationCloture(bool valeur);
std::wstring disporDossier();
void setDisporDossier(std::wstring const& valeur);
std::wstring disporScript();
void setDisporScript(std::wstring const& valeur);

// encours: the list of notes in progress. cleTriImpression is an ORDER BY
// text: one that is not a plain sort list is logged and read as empty.
// ordreCleTriImpression gives the same text with its key and its default
// (empty), for a statement that carries it (zyl/metier/tri/OrdreDeReglage.h).
bool encoursCloture();
bool encoursClotureFluxUnique();
bool impressionJournalEnPlus();
void setImpressionJournalEnPlus(bool valeur);
std::wstring cleTriImpression();
metier::tri::OrdreDeReglage ordreCleTriImpression();

// saisieLv: the note entry form. triDestinataire falls back to
// "nomcomplet" when empty or not a plain sort list (logged);
// ordreTriDestinataire gives it with its key and that default.
std::wstring triDestinataire();
metier::tri::OrdreDeReglage ordreTriDestinataire();
bool fluxAutoSelect();
bool tagConteneur();
bool autocompletionDestinataire();
bool tag2Ref();

// carnet: changes to the address book forbidden.
bool modificationCarnetInterdite();

// pays: the default country code, "fr" when empty. utiliseBAN, a key of
// the root itself: address proposals from the address web service.
std::wstring paysDefaut();
bool utiliseBAN();

}  // namespace zyl::params::chargeur
