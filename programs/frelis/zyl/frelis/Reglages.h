// The settings of frelis, the depot's unattended printing, and what it keeps
// of them for the run.
//
// Two files of the folder "config":
//  - "frelis.xml", the program's own: "tailleLotImpression" (the batch
//    size), "tri" (sort keys of the notes, one child per key with "champ"
//    and "sens"), "pause" and "impressionTotale" (time windows, one child per
//    window with "debut" and "fin"), "imprimerVilleSansTournee",
//    "etiquettesEnlevement"/"impression" and "impressionCR";
//  - "depot_impression.xml", shared with the depot: "imprimerAvecDepot",
//    "depot" ("depotImpression", "TourneesSansImpression",
//    "FluxSansImpression"), "tournee", "EtatLV", "EtatJournalSoustraitance",
//    "TriJournalSousTraitance" and "EtatEtiquetteEnlevement".
// Only one parameter file is open at a time, so every accessor fetches its
// file again and keeps nothing of it. A missing key reads as the empty text
// (with the framework's warning line).
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zyl/metier/tri/ClesTri.h"
#include "zyl/metier/tri/OrdreDeReglage.h"
#include "zyl/time.h"

namespace frelis {

// A time window as written: from "debut" to "fin", both included. When
// "debut" is later than "fin" the window runs across midnight.
using Plage = std::pair<zyl::time, zyl::time>;
using Plages = std::vector<Plage>;

// Run state, written only by chargeParametres.
// The batch size of the notes, 1 to 10.
extern unsigned long long tailleLotImpression;
// The sort keys of the selection of notes, in the file's order.
extern zyl::metier::tri::ClesTri tri;
extern Plages plagesPause;
extern Plages plagesImpressionTotale;
extern bool imprimerVilleSansTournee;

// Reads the run state, logging each step: the print depot, the batch size
// ("tailleLotImpression" read as a whole number: 0 or unreadable gives 1,
// above 10 or negative gives 10), the sort keys (a key whose field is not
// an identifier is skipped after its ERREUR line; "sens" exactly "ASC" is
// ascending, anything else descending), each pause and full-printing window
// as written, and "imprimerVilleSansTournee". Starts from an empty state.
void chargeParametres();

// Whether t lies in one of the windows, ends included; never for none.
bool dansPlage(Plages const& plages, zyl::time const& t);
// The current time of day in a pause or in a full-printing window.
bool enPause();
bool impressionTotaleEnCours();
// A copy of the sort keys.
zyl::metier::tri::ClesTri clesTri();
// The sort keys as the statement carries them, with their file and section
// ("frelis.xml", "tri"), their default none (zyl/metier/tri/OrdreDeReglage.h).
zyl::metier::tri::OrdreDeReglage ordreTri();

// Accessors of depot_impression.xml.
// "depot"/"depotImpression".
int depotImpression();
// The texts of the children of "depot"/"TourneesSansImpression",
// "depot"/"FluxSansImpression" and "tournee".
std::set<std::wstring> tourneesSansImpression();
std::set<std::wstring> fluxSansImpression();
std::set<std::wstring> tournees();
// A root key of depot_impression.xml, read when it is used.
std::wstring litImpressionDepot(std::wstring const& cle);
// "TriJournalSousTraitance" when it is a sort list; any other text is
// logged at ERREUR and gives the empty text (no order). ordreJournalSoustraitance
// gives it with its file and key, its default no order.
std::wstring triJournalSoustraitance();
zyl::metier::tri::OrdreDeReglage ordreJournalSoustraitance();
// The pickup label template: empty when "EtatEtiquetteEnlevement" is, else
// its path in the reports folder as zyl::chemins::etat finds it (which
// refuses a name that would leave the folder).
std::wstring etatEtiquetteEnlevement();

// Accessors of frelis.xml.
// "etiquettesEnlevement"/"impression" empty or exactly "toujours": labels
// are printed again for parcels printed before.
bool impressionEtiquettesToujours();
// "impressionCR": 0 when absent or exactly "tous", 1 for exactly "avec",
// 2 for anything else.
int impressionCR();

}  // namespace frelis
