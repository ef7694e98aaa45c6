// A report that prints itself on a printer of the machine: labels,
// consignment notes and journals.
//
// The printer is the name given, else the report's own "Imprimante", else
// key "Imprimante" of section "General" of the main parameter file. Each
// Imprime is one print job, titled with the report's "Titre", on the
// report's paper ("Format", or its own size) with its "NbCopies".
//
// Errors:
//  - no printer name anywhere, or a name the machine does not know:
//    except::BadPrinter, before any job exists (the observers have been
//    told "Choix de " + name for a name that is not installed);
//  - a report that cannot be laid out (a band taller than the page...),
//    or a framework exception of the report's follower (etat::setSuivi,
//    told of each page and, after the last, of the job's sending): the job
//    is aborted and the exception passes on;
//  - any other failure while printing: the job is aborted and
//    except::ZYLException "Erreur lors de l'impression de l'état" /
//    "erreur inconnue" is thrown;
//  - a job the spooler refuses: except::ZYLException "Erreur lors de
//    l'impression de l'état" with the spooler's reason.
// A shape that fails to draw (an unknown symbology, a QR code that cannot
// be drawn) does not stop the job: its band logs it and skips it.
#pragma once

#include <string>

#include "zyl/etats/etat.h"

namespace zyl::etats {

// Key "Imprimante" of section "General" of the main parameter file: the
// suite's general printer ("" when missing).
std::wstring imprimanteParDefaut();

class EtatVCL : public etat {
 public:
  // The printer a report prints on when no name is given: its own, else
  // the general printer.
  static std::wstring imprimanteDeLEtat(etat const& e);

  // The report of that file (none for an empty name), with an observer
  // (may be null).
  EtatVCL(std::wstring const& fichier, observateur* obs);
  ~EtatVCL() override;

  // Resolves the printer name as Imprime does and throws its
  // except::BadPrinter when the machine does not know that printer; tells
  // no observer, selects nothing. For a caller that must know every
  // printer of a series there before the first document prints.
  void VerifieImprimante(std::wstring const& imprimante) const;
  // Resolves the printer name, tells the observers "Choix de " + name,
  // selects that printer (one copy, the report's title as job title) and
  // returns its index in the printer list. Starts no job.
  int ChoisisImprimante(std::wstring const& imprimante) const;
  // Prints every page of the report as one job.
  void Imprime(std::wstring const& imprimante) const override;

 private:
  // The name given, else the report's printer; BadPrinter when none.
  std::wstring nomImprimante(std::wstring const& imprimante) const;
};

}  // namespace zyl::etats
