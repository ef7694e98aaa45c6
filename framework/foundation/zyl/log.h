// The one log file of a running program.
//
// Each line reads "[DD/MM/YYYY HH:MM:SS:mmmm] LEVEL text": the file is opened
// for appending, written, flushed and closed for every line, in ISO-8859-1
// ('?' for characters beyond it) with CR LF line ends. A file that cannot be
// opened makes every write a silent no-op: logging never throws.
//
// A program calls init before anything is logged. The logger object is
// created by the first use (get, an entry point, or any exception built):
// only then the file is measured, archived past its maximum size (renamed to
// its stem + YYYYMMDDHHMMSS + ".log", keeping at most 10 "*.log" files in its
// folder) and the start line "Loggueur démarré le <date-time>" appended.
//
// The logger is also an observer: subscribed to a subject, it writes the
// log::MsgLog messages at or above the minimum level and ignores all others.
//
// A program that runs unattended asks for its ERREUR and ERREUR FATALE
// lines on standard error too (recopieErreurs): whoever started it (cron, a
// service manager) then sees why it failed without reading its log.
#pragma once

#include <string>

#include "zyl/non_copiable.h"
#include "zyl/observateur.h"

namespace zyl {

class log final : public observateur, public non_copiable {
 public:
  enum Niveau : int { Debug = 0, Info = 1, Attention = 2, Erreur = 3, ErreurFatale = 4 };

  // A message with a level: the only kind of message the logger writes.
  class MsgLog : public MsgObs {
   public:
    MsgLog(std::wstring const& texte, Niveau niveau, Variant const& valeur = Variant());
    ~MsgLog() override;

    Niveau niveau;
  };

  // The largest maximum size that init keeps, in bytes.
  static constexpr unsigned int TailleMaxiPlafond = 1024576;

  // Sets the file (full path), the minimum level and the maximum size (capped
  // at TailleMaxiPlafond) for every later line. The size check and the start
  // line happen only when the logger is created.
  static void init(std::wstring const& fichier, Niveau minimum, unsigned int tailleMax);

  // The logger, created at the first call.
  static log* get();
  // Releases the logger: the next use creates it again, with the settings of
  // that moment (a new size check and start line).
  static void libere();

  static void debug(std::wstring const& texte);
  static void info(std::wstring const& texte);
  static void warning(std::wstring const& texte);
  static void error(std::wstring const& texte);
  static void fatal(std::wstring const& texte);
  // A message at its level: a line taken away from a holding
  // (RetenueLog::preleve), written in its turn.
  static void journalise(Niveau niveau, std::wstring const& texte);

  // The file name given to init.
  static std::wstring chemin();

  // Whether each line written at ERREUR or above is also written, the same
  // text in UTF-8 with a line feed, on standard error; off at start. Gives
  // the setting it replaces.
  static bool recopieErreurs(bool actif);

  // The current local date and time as DD/MM/YYYY HH:MM:SS:mmmm.
  std::wstring dateHeureSysteme() const;

  // Whether a line of that level is written (at or above the minimum
  // level): a caller may spare building a text the log would drop.
  bool retient(Niveau niveau) const;
  // Writes the message if it is a MsgLog at or above the minimum level.
  void Message(MsgObs const& message) const override;
  // Progress is not logged.
  void Avancement(int avancement) override;
  // Writes "Annulation" at level Info.
  void Annule() override;

  // The text written for a level: "DEBUG" ... "ERREUR FATALE", "INCONNU"
  // for a value with no enumerator.
  static wchar_t const* texteNiveau(Niveau niveau);

  ~log();

 private:
  log() = default;

  // The creation steps: size check, archiving, start line.
  void demarre();
  // Moves the file aside under its time-stamped name and deletes the oldest
  // "*.log" of its folder when more than 10 are left. Throws on failure.
  void archive();
};

}  // namespace zyl
