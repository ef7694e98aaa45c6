// The folder pass of the import programs (kaldun, tarvik, solmek): files
// claimed only once complete, each imported in one transaction, results
// published and the file removed after its commit, nothing stored twice.
//
// Claiming. A file of the folder (not a sub-folder, not a link) is taken
// once its size and modification time have not changed over the settling
// delay (Observations), and never when its name starts with "." or ends
// with ".tmp", ".part" or ".filepart" (a transfer under way). The run locks
// it (exclusive flock, held until it is done with the file), asks it for a
// read lease and gives it back at once: a file some process still holds
// open for writing refuses it and waits for a later pass (where leases are
// refused for another reason, another file system or owner, the settling
// delay alone decides); one held so and unchanged for ten times the
// settling delay (a minute at least) gets "Fichier <nom> ouvert en écriture
// sans changer depuis plus de <n> s : il sera importé une fois fermé" at
// ATTENTION, once per state of the file when the passes keep Observations
// (at each pass otherwise). Then the run renames it into the folder
// "EnCours" beside it (created when missing) before anything is read:
// another run skips it, a run that dies lets it go. A claim that fails for
// another reason than the file being gone, locked by another run or a file
// of that name in "EnCours" (which comes first) logs "Impossible de prendre
// le fichier <nom> : <the system's reason>" at ERREUR; the file is not
// counted. A folder "EnCours" that cannot be made, or is not a folder,
// fails the pass as an invalid folder does (DossierInvalide). Files left in
// "EnCours" are taken back first, at every pass, when their lock can be had
// at once (their run died; a live run's file is never taken): finished at
// once when the table holds them (see the transaction below), else waiting
// the settling delay as any file.
//
// Marks. Before it reads a claimed file, the run leaves a mark beside it in
// "EnCours" (a hidden file, marqueDeTravail, on the disk before the work
// starts), and takes it back when it is done: a run that dies on the file
// (a conversion plug-in that ends the program, a kill, a reboot) leaves
// its mark. A file taken back is worked on again after one death; after
// two, unless the table holds it (only its finishing is left), it goes to
// "ImportsRates" under its own name (a free variant of it when taken) with
// "Fichier <nom> : deux passes interrompues sur ce fichier, conservé dans
// ImportsRates" at ERREUR, counted as failed, and the pass goes on. The
// marks go as soon as the file leaves "EnCours" (removed, kept in
// "ImportsRates", handed back), before what the program does after a file
// (tarvik's labels). A mark that cannot be made (a file system without a
// free inode) refuses the claim: "Impossible de marquer le fichier <nom> en
// cours : <the system's reason>" at ERREUR, once per state of the file as
// for a claim refused, the file handed back.
//
// One read. The run notes the held file's size and modification time (to
// the nanosecond), reads exactly that size once, and digests those bytes;
// a CSV file of the suite is viewed from them (FichierImport.h). A file
// the memory cannot hold is content no pass can import ("Fichier <nom> trop
// volumineux pour être lu (<n> octets)"). Just before the commit it looks
// again: a file that changed, or whose path in "EnCours" no longer names
// the held file, is rolled back and handed back to its folder, with
// "Fichier <nom> modifié pendant son importation : repris au passage
// suivant" at ATTENTION. Just before the removal it looks once more: a
// file that changed after the commit is never removed nor imported again
// whole (its first rows are in); it goes to "ImportsRates" under its own
// name, with "Fichier <nom> modifié après son importation : conservé dans
// ImportsRates" at ERREUR.
//
// One transaction per file. The file's rows are imported in one
// transaction of the connection, each row isolated in it (zyl/importcsv.h),
// with the file's row of the table "fichierimporte" (program, name where it
// was found, size, SHA-256 digest, rows stored and rejected, time, and the
// identity of the file read, from the held descriptor: device, inode and,
// where the file system keeps it, birth time, else the inode's generation
// where the file system gives one). The result files are written, on the
// disk, before the commit, and published after it; the file is removed
// after that. So, for a file taken back from "EnCours", the table holds it
// only through an import of this program of this very file (its name and
// identity): one of its size and digest means it was imported, and it is
// only finished (results published, file removed, counted by its rows);
// one of its first bytes (at least one), where the identity tells the file
// from a later file on its inode, means its run died after the commit and
// the file was written on since: its results published, it is kept in
// "ImportsRates" with the ERREUR line of a file changed after its import
// and counted as failed. Any other file taken back is a new file, whatever
// its start (a new day's file of the same name), and so is every file
// taken back where the file system keeps neither birth time nor
// generation, unless the table holds it whole. A new file whose digest is
// that of a file already imported with at least one row stored (the same
// bytes sent again, under any name) is not imported: it goes to
// "ImportsRates", "<nom> : Fichier déjà importé le <DD/MM/YYYY HH:MM:SS>"
// is logged at ATTENTION, and it counts as failed; any other is imported
// whole. Two runs check digests one after the other (a lock on the digest,
// held to the commit). A move into "ImportsRates" across file systems goes
// through a hidden copy in that folder, on the disk, then renamed: a run
// that dies meanwhile leaves no part of the file there, and the next pass
// removes its copy. A file that cannot be moved there (a full file system)
// stays in "EnCours", uncounted, a failure of the pass: "Fichier <nom>
// <why it is kept> : impossible de le conserver dans ImportsRates (<the
// system's reason>), il reste en cours" at ERREUR, once per state of the
// file as for a claim refused; a later pass moves it whole once there is
// room.
//
// Failures. A file whose import fails before its commit (conversion,
// reading, a result file that cannot be written, a lost link, a lock
// conflict that outlived its tries) is rolled back and handed back to its
// folder for the next pass; the pass goes on with the next file. A file
// whose own content fails (ContenuInimportable), from the folder or taken
// back from "EnCours", is handed back likewise and set aside by passes
// that keep Observations while its name, size and modification time stay
// the same: its failure is logged once, and it is tried again when it
// changes (or the program starts again). When a file of its name waits in
// the folder, it goes to "ImportsRates" instead, under its own name or a
// free variant, with "Fichier <nom> inimportable : conservé dans
// ImportsRates" at ERREUR, counted as failed, and the waiting file is
// taken at the next pass. A claim refused is logged once per state too,
// but tried at every pass. A failure at the commit or after it leaves the
// file in "EnCours", where the next pass finishes it. A stop asked between
// two rows rolls the file back, hands it back, logs "Arrêt demandé :
// importation de <nom> annulée" at INFO and ends the pass with
// importcsv::ArretDemande.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zyl/except.h"

namespace zyl::bd {
class Sgbd;
class VueCSV;
}  // namespace zyl::bd
namespace zyl::params {
class param;
}

namespace zyl::importfichiers {

class FichierImport;

// A folder a pass cannot work in: the folder to import (empty, relative or
// missing), or its "EnCours" (cannot be made, not a folder). Logged when
// built, as any exception of the framework.
class DossierInvalide : public except::ZYLException {
 public:
  explicit DossierInvalide(std::wstring const& message) : ZYLException(L"Erreur", message, L"") {}
};

// A claimed file: where it was found, and where it is read.
struct Fichier {
  std::wstring dossier;  // the watched folder it was found in
  std::wstring nom;      // its path there, which the logs and the table name
  std::wstring reclame;  // its path in "EnCours"
};

// What one program does with the files of a pass.
class Programme {
 public:
  virtual ~Programme();
  // The program's name in the table "fichierimporte" ("kaldun").
  virtual std::wstring nom() const = 0;
  // When the work on the claimed file begins, before it is read (tarvik:
  // its stopwatch). A failure leaves the file for the next pass.
  virtual void debut(Fichier const& fichier);
  // Once the file is read, before its view is made, outside its
  // transaction (solmek: its backup copy). A failure leaves the file for
  // the next pass.
  virtual void avant(Fichier const& fichier);
  // Once the pass has decided to import the file, before its copy or its
  // conversion: its first line ("Importation de " + its name).
  virtual void annonce(Fichier const& fichier);
  // The file's rows into the connection, inside the file's transaction:
  // nbOk and nbKo are set to its rows stored and rejected. Throws to fail
  // the file (a type it does not import, a failure outside the rows).
  virtual void importe(Fichier const& fichier, FichierImport& import, int& nbOk, int& nbKo) = 0;
  // After the file's commit, for a file imported or finished: its summary,
  // and what follows an import (tarvik: the labels). Its failures are its
  // own business (logged), the file being imported.
  virtual void apres(Fichier const& fichier, int nbOk, int nbKo);
  // Instead, for a file not imported since its contents were, once it is
  // in "ImportsRates" (tarvik: its end line). Nothing by default.
  virtual void dejaImporte(Fichier const& fichier);
};

// What a program that passes over its folders again and again keeps from
// one pass to the next: the state (size, modification time) in which each
// file was last seen to change, so that a pass takes a file once it has
// not changed for the settling delay, without waiting itself; the files set
// aside, whose own content failed, in the state they failed in; the claims
// refused, in the state whose refusal was logged.
class Observations {
 public:
  Observations();
  ~Observations();
  Observations(Observations const&) = delete;
  Observations& operator=(Observations const&) = delete;

  // For a program's own line about an entry of a folder it passes over
  // (tarvik: a SIRET folder it leaves out): whether to log it, that is
  // the first time it is asked for the entry (a path) in that state (the
  // caller's words for it), and again once the state changed; false
  // while it stays the same. The entries of the folder not among those
  // given to oublieAutres are forgotten there, so that one that comes back
  // is logged again.
  bool aSignaler(std::wstring const& entree, std::wstring const& etat);
  void oublieAutres(std::wstring const& dossier, std::set<std::wstring> const& presentes);

 private:
  friend class Passe;
  struct Memoire;
  std::unique_ptr<Memoire> memoire_;
};

struct Reglages {
  boost::shared_ptr<bd::Sgbd> base;
  // The folder whose files are imported (an absolute path).
  std::wstring dossier;
  // The folder of "ImportsOK" and "ImportsRates" (an absolute path).
  std::wstring resultats;
  // The settling delay, in seconds: 0 takes a file at once.
  int delaiStabilite = 2;
  // Without observations (kaldun's single pass), the pass waits the delay
  // itself and takes the files that did not change meanwhile; with them, it
  // takes the files unchanged since the delay and waits for none.
  Observations* observations = nullptr;
  // Asked before each file and between two rows: whether to stop.
  std::function<bool()> arret;
  // When set, counts the files the pass could not take (a claim refused, a
  // mark it could not make), had to keep in "ImportsRates" (already
  // imported, changed after their import, no pass can import them, two
  // runs died on them) or could not move there: a program that runs once
  // (kaldun) then ends with a failing exit code.
  int* echecs = nullptr;
};

// The settings of a pass of an import program over that folder: the
// default connection, the results in the named folder "imports".
Reglages reglagesPour(std::wstring const& dossier, int delaiStabilite, std::function<bool()> arret,
                      Observations* observations = nullptr);

// A folder a pass may empty must be an absolute path to an existing
// folder: otherwise DossierInvalide ("Dossier d'import invalide : " +
// dossier).
void verifieDossier(std::wstring const& dossier);

// The settling delay of a program's settings, "delaiStabilite" at the
// current position of that parameter set: a whole number of seconds; 2
// when the key is missing (read without the missing key's warning, as
// passes run often), not a number or negative.
int delaiStabilite(params::param& reglages);

// One pass over the folder. Adds one to correct for a file without
// refused row, to partiel for one with rows stored and refused, to rate
// for one whose rows were all refused and for every file kept in
// "ImportsRates", whatever rows an import of it stored (already imported,
// written on after its import, even while it was finished, no pass can
// import it, two runs died on it). A file whose import failed, that the
// pass could not take, or that it could not move into "ImportsRates", is
// not counted; the failure is logged and does not escape (an exception of
// the framework has logged itself; any other is logged at ERREUR). Throws
// verifieDossier's exception before anything is touched, DossierInvalide
// ("Dossier des fichiers en cours invalide : " + path + " : " + reason)
// when "EnCours" cannot be made or is no folder, and
// importcsv::ArretDemande when asked to stop.
void importeDossier(Reglages const& reglages, Programme& programme, int& correct, int& partiel, int& rate);

// The mark of the run of that rank (1 or 2) beside a claimed file (its path
// in "EnCours"): hidden, made of a digest of the file's name, so that any
// name of the folder has one.
std::wstring marqueDeTravail(std::wstring const& reclame, int rang);

}  // namespace zyl::importfichiers
