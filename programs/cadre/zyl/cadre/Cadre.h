// The start-up and shutdown that the unattended programs share.
//
// Start-up: the named folders from the program's folder and its command
// line; the program's settings file "<nom>.xml" of the folder "config"; the
// log "<nom>.log" of the folder "logs", started with "tailleMaxiJournal" and
// "niveauLogMini" of that file and followed by the folder table; the logger
// subscribed to the start-up subject, which carries "Initialisation du
// moteur de données..."; then the default connection, opened under the
// program's application name and file version ("Kaldun 3.0.0.1"). A
// missing logs folder is created.
// Shutdown: "Fermeture de l'application " and the program's path, the
// logger unsubscribed, the connections and the settings file released.
// While the frame lives, every ERREUR line of the log is also written on
// standard error: nobody watches these programs' windows or logs, but
// whoever starts them (cron, a service manager) keeps what they print.
//
// Each program calls the steps in its order around its own work and keeps
// its own failure handling, or goes through lanceSansFenetre below; window
// programs go through lanceFenetre (CadreFenetre.h).
#pragma once

#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zyl/log.h"
#include "zyl/observateur.h"

namespace zyl::bd {
class Sgbd;
}
namespace zyl::params {
class param;
}

namespace zyl::cadre {

// What tells one program from another in the shared sequence.
struct Programme {
  // "kaldun": settings file "kaldun.xml", log file "kaldun.log".
  std::wstring nom;
  // "Kaldun ": given to the connection, followed by the file version.
  std::wstring application;
};

// The message of a settings file that cannot be loaded (vcl::Exception).
inline constexpr wchar_t ParametresIllisibles[] =
    L"Impossible de charger le fichier de paramètres (impossible à parser)";

// The command line of the Windows entry point: the program's arguments
// after its name, joined by blanks (the data root, or nothing).
std::wstring ligneCommande(int argc, char** argv);

// Closes every descriptor the process inherited beyond standard input,
// output and error. An unattended program started from a shell or a
// service manager may inherit one open for writing on a file of its
// folder: the file would then refuse the program its own read lease for as
// long as it runs. Called first in the import programs' main.
void fermeDescripteursHerites();

// What a program's work throws to end the run with 1 after a failure whose
// ERREUR line the log already holds (a framework exception logs itself when
// it is built): lanceSansFenetre then writes no second line.
struct EchecJournalise {};

class Cadre {
 public:
  // ligneCommande names the data root (empty: the default one);
  // cheminProgramme is the program's full file name (empty: this process's
  // own file).
  Cadre(Programme programme, std::wstring ligneCommande, std::wstring cheminProgramme = {});
  // Unsubscribes the logger when the shutdown did not. Never throws.
  ~Cadre();
  Cadre(Cadre const&) = delete;
  Cadre& operator=(Cadre const&) = delete;

  // Folders, settings file and log. A settings file that cannot be loaded
  // throws vcl::Exception (ParametresIllisibles) before the log is started;
  // a missing one is created empty and every key reads as 0.
  void prepare();
  // Subscribes the logger to the start-up subject.
  void abonneJournal();
  // Sends a text at a level through the start-up subject.
  void annonce(std::wstring const& texte, log::Niveau niveau) const;
  // "Initialisation du moteur de données..." at INFO.
  void annonceDemarrage() const;
  // Creates the connections and opens the default one.
  void connecte();
  // "Fermeture de l'application " + the program's path at INFO; with
  // deconnecte, the default connection closed; then the logger
  // unsubscribed, the connections and the settings file released.
  void termine(bool deconnecte);

  // For the failure handlers, which must not throw: closes the default
  // connection when it was fetched and is open; starts the log with default
  // settings (every level, no size limit) when prepare did not get that
  // far, so that the handler's line reaches the program's log file.
  void fermeConnexion() noexcept;
  void assureJournal() noexcept;

  Programme const& programme() const { return programme_; }
  std::wstring const& cheminProgramme() const { return cheminProgramme_; }
  // The full path of the settings file, as every reader of it names it.
  std::wstring fichierParametres() const;
  // The settings file, opened again when another parameter file was
  // opened in between (position at the top).
  params::param* parametres() const;
  // The default connection once connecte has fetched it; null before.
  boost::shared_ptr<bd::Sgbd> const& connexion() const { return connexion_; }
  // The exit code of a run that ends with its normal shutdown: 0 unless the
  // work asked for another (kaldun: 1 when it could not take or had to keep
  // a file, logged at ERREUR).
  int codeSortie() const { return codeSortie_; }
  void codeSortie(int code) { codeSortie_ = code; }

 private:
  // "<nom>.log" of the folder "logs", which is created when missing.
  std::wstring fichierJournal() const;

  Programme programme_;
  std::wstring ligneCommande_;
  std::wstring cheminProgramme_;
  sujet demarrage_;
  bool abonne_ = false;
  bool journal_ = false;
  bool recopieAvant_ = false;  // the logger's copy to standard error, given back at the end
  boost::shared_ptr<bd::Sgbd> connexion_;
  int codeSortie_ = 0;
};

// The run of a windowless program that does its work once and ends (kaldun,
// zylcharge): the start-up up to the open connection, travail, then the
// shutdown with the connection closed, and the code travail set (0 unless it
// set one, Cadre::codeSortie). A failure anywhere closes the
// connection, makes sure the log has started and writes one ERREUR line,
// then gives 1: the framework's message, or echecInconnu for any other
// failure (followed by " : " and its text when it has one); none for
// EchecJournalise, whose line is written.
int lanceSansFenetre(Programme const& programme, int argc, char** argv, std::wstring const& echecInconnu,
                     std::function<void(Cadre&)> const& travail);

}  // namespace zyl::cadre
