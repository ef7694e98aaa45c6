// The closing of notes in progress apart from its window: the selected
// notes closed in the database (one batch per flow and sending address),
// those this closing closed read back in print order ("encours"/
// "cleTriImpression", else the library's order, which also stands in for
// an order the server refuses) and grouped by (flow, sending address), and,
// when "dispor"/"generationCloture" is set, their DISPOR file written into
// "dispor"/"dossier" under "dispor" + the closing's second as
// YYYYMMDDHHMMSS + ".edi", or the next free second's name when another
// closing holds that one, or used it before, though its file has left the
// folder since (dispor::genereDansDossier; the notes keep the name of
// their file once handed on). The command after the file and the
// documents are the form's (TFLVEnCours).
//
// The notes a closing closes keep its mark until their DISPOR file is
// published and they are handed on (or, without a file, until they are
// read back): a closing whose answer was lost to a renewed link still hands
// on what it closed, and one that stops before (a failure, a link that
// cannot be renewed, a program that ends) leaves its notes to the next
// closing, which hands them on first, as that closing would have: in a
// file of their own, or, when that closing had recorded the name of its
// file with its notes, in that file, which is put in place if it still
// waits and never written a second time (dispor::publieFichierLaisse).
// That file is judged only in the very folder its name was claimed in
// (the folder's identity is recorded with the name): a workstation whose
// DISPOR folder of that path is another one (its own disk), or which does
// not see it, neither writes the notes nor takes them for sent; it lets
// them go still marked, for the workstation that sees the folder to send
// them at its next closing, names them (count and file) in an ATTENTION
// line and in avertissements, and goes on with its own closing. Notes of a
// closing that another session of the server still holds (a closing
// running elsewhere, or a cut link the server keeps) are left to it, and
// counted the same way.
//
// The DISPOR file is published only once the closing's session is known to
// still hold it and the file's name is recorded with its notes: an answer
// that came from a session a renewed link ended is asked again; one whose
// notes another closing took over meanwhile publishes nothing and hands on
// nothing. The marks are cleared by the session that holds the closing,
// taken again should a renewed link have lost it: notes another closing
// took over meanwhile are that closing's to print. Either way the clerk
// reads it among the avertissements. Every wait of the hand-on lasts at
// most "zyl.attente_cloture"; past it the clerk reads who holds the notes
// and that they go with the next closing, nothing of that step done.
//
// Notes of the selection found closed already are told apart: those an
// earlier closing of this workstation (this connection) handed on, and
// those closed elsewhere; the text of a closing that closed nothing says
// which, and where this workstation's went.
//
// Messages and progress go to the observer, when one is given, as the
// closing's progress window shows them. A failure stops the closing where
// it stands, the notes closed so far staying so; its except::ZYLException
// comes back with what the clerk needs beside it: the DISPOR files written
// (their notes print from "Réimpressions"), when its own script was sent
// and may have closed notes that still wait for the next closing, that it
// will send and print them, and the avertissements. Refused with an
// except::ZYLException before anything is done: a second closing while one
// runs in the program (the progress window lets other windows run), and a
// database below the schema version of the closing's marks.
//
// Test builds: at the fault point "cloture-apres-publication" the program
// ends (SIGKILL) once a closing's file is published, before its notes are
// handed on; at "cloture-avant-publication" once its file's name is
// recorded, before the file is published.
#pragma once

#include <string>
#include <vector>

#include "zyl/dispor/dispor.h"
#include "zyl/metier/Objet.h"

namespace zyl {
class observateur;
}

namespace zyl::chargeur {

// What one closing hands on: its groups, each in print order, and the
// DISPOR file written for them (empty when none was).
struct Envoi {
  dispor::Groupes groupes;
  std::wstring fichierDispor;
};

struct BilanEnvoi {
  // Each closing's notes, to print in this order: an earlier closing's
  // left to this one first, then this one's.
  std::vector<Envoi> envois;
  // Whether this closing closed any note of its selection.
  bool aClos = false;
  // When it closed none, what it says: texteAucuneACloturer, then who
  // closed the selection (texteClotureesAilleurs when another workstation
  // did), and where the notes this workstation closed before went.
  std::wstring rien;
  // What the clerk reads besides, each a sentence: notes left to a
  // closing another session holds, or to the workstation that sees their
  // DISPOR file's folder, and notes of this closing another closing took
  // over and handed on.
  std::vector<std::wstring> avertissements;
};

// What a closing that closed nothing says.
extern std::wstring const texteAucuneACloturer;
// What it says when another workstation closed the selection.
extern std::wstring const texteClotureesAilleurs;

// Closes the notes and writes their DISPOR file (see above).
BilanEnvoi clotureEtEnvoi(metier::ListeObjets lvs, observateur* suivi);

// What the clerk learns after the error of the command run once the
// closing is done (it could not start): its notes are closed, their
// DISPOR files (named) are written and not sent, their documents print
// from "Réimpressions"; then the avertissements. Each part after a blank
// line; empty when the closing handed nothing on and has nothing to say.
std::wstring suiteCommandeEchouee(BilanEnvoi const& bilan);

// Appends each note to the group of its "idflux" and "idadresseexpedition"
// (null: 0), keeping their order.
void groupesCloture(dispor::Groupes& groupes, metier::ListeObjets const& lvs);

}  // namespace zyl::chargeur
