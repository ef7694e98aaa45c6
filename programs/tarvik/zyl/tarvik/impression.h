// The multi-carrier shipper's printing: handling-unit labels, consignment
// notes and consignment listings, each with a template of the reports
// folder named in "chargeurmt.xml" and specialised per carrier and round.
//
// Template choice for a name "etiquette.xml", a SIRET S and a round 7: the
// file "etiquette_S_7.xml" of the reports folder, else "etiquette_S.xml",
// else "etiquette.xml" itself; each step is logged at INFO ("État déterminé
// pour la tournée 7 du siret S : <path>", then "Le fichier <path> n'existe
// pas, on bascule sur <path>"), each path as the settings spell it. Each
// candidate is found as zyl::chemins::etatExistant finds a template (exact
// name, then lower case; a folder at a candidate's name counts as
// missing), and the file found is the one returned. A template name that
// is not a plain file name, or a chosen file that does not exist, throws
// except::ZYLException titled "Le fichier <path> n'existe pas"; a SIRET
// that is not a plain name gives no specialised candidate.
//
// Labels are printed per carrier ("transporteur_siret") and round
// ("tournee_id") with the template of each; the documents of a batch (one
// round) whole with the template of their first element's carrier and
// round. Each on the report's own printer, else the suite's default one;
// an empty list prints nothing.
// Labels are stamped before they print, in the transaction of the
// printing; the other documents are stamped after the printing and only
// when it went through. Every failure (template, report, printer,
// database) reaches the caller.
#pragma once

#include <string>

#include "zyl/etats/etat.h"
#include "zyl/metier/ChargeListe.h"

class TFicheZYL;

namespace tarvik {

using ListeObjets = zyl::metier::ListeObjets;

// The template file for that name, SIRET and round, as above.
std::wstring choisitEtat(std::wstring const& nom, std::wstring const& siret, int tournee);
// The choice for the names etats/etiquette and etats/listingConsignation.
std::wstring cheminEtatEtiquette(std::wstring const& siret, int tournee);
std::wstring cheminEtatListingConsignation(std::wstring const& siret, int tournee);
// The consignment-note template of the carrier and round: empty text when
// only the default template of etats/lv exists (whatever the case of its
// file), or none at all (the failure is logged).
std::wstring cheminEtatLvTransporteur(std::wstring const& siret, int tournee);

// Prints the labels of the handling units, those of each carrier and round
// with the template of that round (cheminEtatEtiquette), every template
// found and every printer known (except::BadPrinter) before anything
// prints; stamps nothing. Each report has the follower given, if any
// (zyl::etats::etat::setSuivi).
void imprimeEtiquettes(ListeObjets const& ums, zyl::etats::SuiviImpression const& suivi = {});
// Prints the labels of the units no other run printed, stamped as printed
// in the transaction of their printing (um::reserveImpression), which a
// failed printing rolls back. The transaction sits idle at most as long as
// an import's ("zyl.inactivite_import"), the session kept clear of it label
// by label and checked before each job goes to the printer: a run frozen or
// cut off while it prints loses its session, its stamps are undone and its
// units free, and they print with the next file of their SIRET; the job it
// drew is never sent.
void imprimeEtiquettesUm(ListeObjets const& ums);
// The units of one transport order still to print, printed as above.
void imprimeEtiquettesOt(int idot);

// The documents of a consignment batch, its transport orders ordered by
// encours/cleTriImpression (their own order when the server refuses it,
// after an ERREUR line): nothing for a batch of the round "RETOUR" when
// etats/impressionListingClotureRetour is "0"; otherwise the consignment
// notes when the carrier has a template of its own (the orders then
// stamped printed), and the consignment listing in every case.
void imprimeConsignation(int idConsignation);
// The consignment notes of the transport orders with that template, titled
// "<n> lettre(s) de voiture pour le transporteur <nom> tournée <id>".
void imprimeLettresDeVoiture(ListeObjets const& ots, std::wstring const& chemin);
// The consignment listing, titled "1 listing de consignation (<n>
// lettre(s) de voiture) pour le transporteur <nom> tournée <id>".
void imprimeListingConsignation(ListeObjets const& ots);
// The consignment notes with the carrier's own template only: throws
// except::ZYLException ("Erreur", "Aucun état LV disponible pour le
// transporteur <nom> !") when it has none. Stamps nothing.
void imprimeLettresDeVoitureTransporteur(ListeObjets const& ots);

// Previews over the owner form, whose printing prints from them: the
// consignment listing of a batch (nothing for a batch without transport
// orders), and the listing "Listing (<n> ordre(s) de transport)" of
// transport orders with the template etats/listing, not specialised
// (found, or refused, as zyl::chemins::etat finds it).
void apercuListingConsignation(TFicheZYL* proprietaire, int idConsignation);
void apercuListingOt(TFicheZYL* proprietaire, ListeObjets const& ots);

// The titles above, for n documents.
std::wstring titreLettresDeVoiture(int n, std::wstring const& transporteur, std::wstring const& tournee);
std::wstring titreListingConsignation(int n, std::wstring const& transporteur, std::wstring const& tournee);
std::wstring titreListingOt(int n);

}  // namespace tarvik
