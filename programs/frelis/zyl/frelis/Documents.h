// What frelis prints: the closed notes waiting at its depot, grouped by the
// class of their sender and printed in whole batches with a template chosen
// per class, the pickup labels of those notes, and the journals of the
// subcontracting records. Everything printed is stamped as printed in the
// transaction of its printing.
//
// Templates are report definitions of the folder "etats", printed over the
// objects on the report's own printer (else the suite's default printer).
// Template names from the settings must be plain names; a file is found as
// a case-insensitive system would find it.
#pragma once

#include <functional>
#include <string>

#include "zyl/metier/ChargeListe.h"

namespace frelis {

// Whether the run must stop before its next document (the stop the system
// asks with SIGTERM or SIGINT); empty: never. A document under way is
// finished and stamped first: what is printed is stamped, and what is not
// waits for the next run.
using Arret = std::function<bool()>;

// The notes waiting for printing (by print depot or by round, as
// "imprimerAvecDepot" says), each class of senders in ascending order
// through imprimeLvClasse. A failure of the selection or of the class query
// passes out. The stop is looked at before each class: false when it
// ended the printing before the last class.
bool imprimeLv(Arret const& arret = {});
// The notes of one class: outside a full-printing window only the whole
// batches; the template "EtatLV" with "_<classe>" after its stem (class 0:
// none), else "EtatLV" itself; then their pickup labels. The notes are
// claimed by their stamps (lv::reserveImpression) in the transaction of
// their printing, which a failed printing rolls back: of two runs at once,
// each prints the notes it claimed and none twice. Any failure after the
// counting line ends this class only: false. The pickup labels go with the
// notes they belong to, a stop notwithstanding: they are found through
// notes not yet printed, so that once those are stamped no later run would
// print them. So they are stamped and printed in the notes' transaction,
// whose stamps a failed label printing rolls back too (the next run prints
// the notes and their labels), and the class's templates, the notes' and,
// when its notes have pickup labels to print, the labels', are found and
// loaded before any note is claimed: a template that cannot be found or
// read ends the class with the lookup's error, nothing stamped. So are
// their printers: one the machine does not know ends the class with the
// one ERREUR line naming it, nothing printed nor stamped (a printer that
// fails during its job still rolls back the notes printed before it).
bool imprimeLvClasse(zyl::metier::ListeObjets const& notes, int classe);
// The labels of the parcels of the pickup notes ("Enlèvement" created by
// "Expéditeur") whose sender asks for them; parcels printed before only
// when impressionEtiquettesToujours. The parcels are stamped as printed in
// the transaction of their printing, which a failed printing rolls back.
void imprimeEtiquettesEnlevement(zyl::metier::ListeObjets const& notes);
// One journal per subcontracting record not printed yet, in list order,
// each over the record's notes (even none), its template found and loaded
// first, then claimed with them by its stamp in the transaction of its
// printing (soustraitance::reserveImpression) as the notes are. A failure
// passes out and leaves that record and the following ones. The stop is looked at before each journal: false when it
// ended the printing there.
bool imprimeJournalSoustraitance(Arret const& arret = {});

}  // namespace frelis
