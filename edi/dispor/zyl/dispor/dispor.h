// The DISPOR interchange file: what a shipper sends the carrier after a
// closing, one UN/EDIFACT interchange (syntax "UNOC", version 1) holding one
// DISPOR message (3, 2, "GT", "GTF110") per closing group.
//
// The file is ISO 8859-1 with the service characters of its UNA segment
// (":" "+" "," "?" " " "'"); every segment but the last (UNZ) ends with "'"
// and CR LF, UNZ with "'" alone. Every value goes through echappe. A
// character of a business text outside ISO 8859-1 becomes its unaccented
// base letter when its Unicode decomposition begins with a Latin-1 letter
// ("ř" gives "r"), otherwise "."; control characters become blanks. One
// ATTENTION line of the log then names the notes concerned.
//
// The notes are the shipper library's (bavrin::lv): fields "numerolot",
// "datecloture", "numero", "id", "nbcolis", "poidstotal" (grams), the
// expediteur_* and destinataire_* address texts, "destinataire_telephone",
// "portdu", the amounts "contreremboursement" and "valeurdeclaree" (money:
// a VAL segment is written for any amount of hundredths but 0, with its
// money text, "0,50"), "regime", "instructions", "message" and
// "marchandises". The logged-in sender, the carrier's settings, the parcels
// and the goods summary are read on the first note's connection (the goods
// summary on its own group's first note's).
#pragma once

#include <boost/shared_ptr.hpp>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "zyl/date.h"
#include "zyl/time.h"

namespace zyl::metier {
class Objet;
}

namespace zyl::dispor {

using Notes = std::vector<boost::shared_ptr<metier::Objet>>;
// The closing groups by (flow id, sending-address id), written in key order;
// each holds its closed notes, written in the vector's order.
using Groupes = std::map<std::pair<int, int>, Notes>;

// Writes the interchange of the groups to `chemin`, replacing a file of that
// name. Nothing is written or logged for no group. Otherwise the INFO line
// "Génération du fichier dispor " + path comes first; the interchange is
// written under a hidden provisional name in the same folder and renamed
// onto `chemin` only once complete, so the old file (if any) stays until then and a
// reader never meets half an interchange.
//
// Throws except::ZYLException ("Erreur", "Impossible d'écrire le fichier
// DISPOR " + path) when anything fails (the file, the database, the
// business layer), leaving neither the temporary nor a new file; a group
// without notes, or with a null note or a note without a connection, is
// refused the same way (its key named) before anything is written or
// logged.
void genere(Groupes const& groupes, std::wstring const& chemin);

// Writes the interchange of a closing's groups into `dossier` under
// "dispor" + the local time of the call as YYYYMMDDHHMMSS + ".edi" (joined
// as zylwin::joinPath joins), and returns the path used. The file is put
// there whole and never over a file or a link: when that name is taken (by
// another closing of the same second, on this machine or another one
// writing into the folder), the next free second's name is used. Then the
// INFO line "Génération du fichier dispor " + that path. Nothing is written
// or logged for no group, and the path is then empty. Fails as genere
// does, naming the path of the call's second (or of the name claimed).
//
// Once the whole interchange is written, its name is claimed: the file
// waits under a hidden claim beside it ('.' + name + ".reserve"), which
// only one writer can make, and goes under the name only after
// `publiable`, when given, was asked with that path and the identity of
// the folder (identiteDossier, made in the folder when it has none; a
// failure there fails the generation). Renoncer removes the
// claim and gives an empty path. NomDejaUtilise (the name went out
// before, in a file that has left the folder since) moves the claim to
// the next free second's name, and `publiable` is asked again with that
// path. Publier, or an exception (which goes on, nothing published),
// leaves the claim until the file is in place, so that whoever recorded
// the path in `publiable` learns later whether the file was published
// (publieFichierLaisse): should this writer stop first, the claim stays,
// holding the file.
enum class Decision { Publier, Renoncer, NomDejaUtilise };
using Publiable = std::function<Decision(std::wstring const& chemin, std::wstring const& dossier)>;
std::wstring genereDansDossier(Groupes const& groupes, std::wstring const& dossier, Publiable const& publiable = {});

// The identity of a DISPOR folder: a random id the folder keeps in a
// hidden file (".dispor.dossier"), made once, the first time a file's
// name is claimed there. Recorded with a claimed name, it tells a machine
// that reaches a folder by that path whether it is the folder the name was
// claimed in: another machine's own folder of that path (its own disk) has
// an identity of its own, or none. Empty when the folder holds none or
// cannot be read.
std::wstring identiteDossier(std::wstring const& dossier);

// What became of the file a writer left (publieFichierLaisse).
struct Reprise {
  enum class Issue {
    // Put in place now, under `chemin`.
    Publie,
    // Put in place before (by its writer, or an earlier call): nothing
    // done; `chemin` is the name judged.
    DejaPublie,
    // No folder this machine reaches is known to be the one the name was
    // claimed in (another machine's folder of that path, a folder this
    // machine cannot read, or none): nothing is known of the file and
    // nothing is done; only a machine that sees that folder can put it in
    // place.
    HorsDeVue,
  };
  Issue issue;
  std::wstring chemin;
};

// The file of a writer of genereDansDossier that claimed `chemin` in the
// folder of identity `dossier` (as `publiable` was told) and stopped
// before putting the file in place (its program ended, its link was
// lost), put in place now: under its name, or, when that name is taken,
// the first free name of the seconds from now on, with the INFO line
// "Génération du fichier dispor " + path. Done only in a folder here that
// is the one the name was claimed in: the folder of `chemin`, or
// `dossierPoste` (this workstation's DISPOR folder, which may reach the
// same folder by another path), the name then taken in it; then a file put
// in place is never put twice. Such a folder has that identity; or it has
// lost its identity file and holds the claim of that very name, and gets
// the identity back. A record without identity (made before folders had
// one) has its claim looked for by its name in those two folders; none
// there, in a folder this machine reads, reads as a file put in place.
// DejaPublie gives the path judged. Throws except::ZYLException
// ("Erreur", "Impossible de savoir si le fichier DISPOR " + chemin + " est
// publié") when the file cannot be put in place.
Reprise publieFichierLaisse(std::wstring const& chemin, std::wstring const& dossier,
                            std::wstring const& dossierPoste = {});

// EDIFACT release: "?" becomes "??", then "'", "+" and ":" get a "?" before
// them; nothing else changes.
std::wstring echappe(std::wstring const& texte);

// YYMMDD.
std::wstring formateDate(date const& jour);
// HHMM.
std::wstring formateHeure(time const& heure);
// Kilograms from grams: 1050 gives "1,050", 2000 gives "2", 5 gives "0,005"
// (a negative weight keeps its sign in front).
std::wstring formatePoids(long long grammes);

// The goods of the group's parcels, the most frequent first, joined by ", ";
// empty for no note. Read on the first note's connection.
std::wstring resumeMarchandises(Notes const& lvs);

}  // namespace zyl::dispor
