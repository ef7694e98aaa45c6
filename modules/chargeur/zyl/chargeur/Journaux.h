// The documents of a list of consignment notes of one flow, printed after a
// closing, a reprint or on demand: the flow journal for a flow printed at
// the depot ("Dépôt"), the notes themselves for a flow printed at the
// sender's ("Locale"), and the proforma journal of any list.
//
// The templates are the settings "etats"/"journal" and "etats"/"lv" of
// "chargeur.xml", plain names of the reports folder; each document prints
// on its report's own printer (else the suite's), with a view over every
// note of the list and its title replaced. Nothing is caught: a template
// that cannot be loaded or printed, or a failing database update, reaches
// the caller.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace zyl::metier {
class Objet;
}

namespace zyl::chargeur {

using NotesJournal = std::vector<boost::shared_ptr<metier::Objet>>;

// Prints what the first note's flow asks for (its fields "impression" and
// "flux" are read; every note is printed):
//  - "Dépôt": the flow journal, "Journal du flux <flux> (<n> lettre[s] de
//    voiture)";
//  - "Locale": the note template is found and loaded, then the notes are
//    stamped printed for the logged-in sender on the default connection
//    (they stay stamped when the printing then fails), then printed with
//    it, "<n> lettre[s] de voiture du flux <flux>"; a template that cannot
//    be found or loaded stamps nothing;
//  - any other value (the comparison is exact): an error line naming the
//    flow in the log, nothing printed or stamped.
// An empty list does nothing. Each print is logged "Impression : " + title.
void imprimeJournaux(NotesJournal const& lvs);

// Prints "Journal proforma (<n> lettre[s] de voiture)" with the flow journal
// template, an empty list included (a journal without rows).
void imprimeJournalProforma(NotesJournal const& lvs);

}  // namespace zyl::chargeur
