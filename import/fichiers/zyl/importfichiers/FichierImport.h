// One shipment file of an import program made a CSV view, with its two
// result files.
//
// The file is read from a private temporary copy that is a CSV file of the
// suite: the very bytes the pass read from the file (and digested) when
// they make one, so that what is stored is what was digested; the file
// converted by the plug-ins of the named folder "filtres" otherwise. The rows imported and refused go
// to two result files named after that copy, in "ImportsOK" and
// "ImportsRates" of the results folder (created when missing): the header
// block as read, an empty line, then each row's bytes as its file held
// them, every line ended by CR LF. Until they are published the result
// files stand beside their final names under names of their own, which
// depend only on the claimed file's path: a run that dies after the commit
// leaves them for the next run to publish (publieResultats).
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "zyl/except.h"

namespace zyl::bd {
class VueCSV;
}

namespace zyl::importfichiers {

// The failure of a file whose own content no pass can import: no plug-in
// converts it, it is not a CSV file of the suite, or the program refuses its
// type. Logged when built, as any exception of the framework; a program
// that passes again and again sets such a file aside while it stays the
// same (Passe.h).
class ContenuInimportable : public except::ZYLException {
 public:
  // A new failure, logged.
  ContenuInimportable(std::wstring const& titre, std::wstring const& message, std::wstring const& debug)
      : ZYLException(titre, message, debug) {}
  // The failure e, already logged, that the content caused: not logged again.
  explicit ContenuInimportable(except::ZYLException const& e) : ZYLException(e) {}
};

// The failure of a file the memory cannot hold while it is read
// (std::bad_alloc, std::length_error), logged: ("Erreur", "Fichier " + nom
// + " trop volumineux pour être lu (" + taille + " octets)").
ContenuInimportable tropVolumineux(std::wstring const& nom, std::uintmax_t taille);

class FichierImport {
 public:
  // Makes the view of fichier (the claimed file), whose bytes the pass read
  // as octets and which the log lines name nom (where it was found), and
  // writes the header of both result files under resultats. Throws
  // ContenuInimportable when no plug-in converts it ("Erreur inconnue lors
  // de la traduction de " + nom, "?"), when the copy or the converted
  // file is no CSV file of the suite (the view's failure, logged by it) and
  // when the memory cannot hold the view (tropVolumineux);
  // except::ZYLException when the file is not a regular file (a link is
  // never followed), when the copy or a result file cannot be written. A
  // converted file is logged at INFO: nom + " converti en " + copy.
  FichierImport(std::wstring const& fichier, std::string_view octets, std::wstring const& nom,
                std::wstring const& resultats);
  // Deletes the temporary copy, and the result files unless published.
  ~FichierImport();
  FichierImport(FichierImport const&) = delete;
  FichierImport& operator=(FichierImport const&) = delete;

  bd::VueCSV& vue();
  // The streams of the rows imported and refused.
  std::wostream& importes();
  std::wostream& rejetes();
  // Writes what is pending and closes both result files, on the disk;
  // throws as the constructor when a write failed. Called before the
  // import's commit.
  void ferme();
  // Gives both result files their final names. Called after the commit.
  void publie();
  // Leaves both result files waiting under their own names: the commit's
  // outcome is not known, and the run that finds the file's row publishes
  // them (publieResultats).
  void conserve();

 private:
  struct Etat;
  std::unique_ptr<Etat> etat_;
};

// The name a result file of that claimed file has until it is published:
// hidden, made of the file's name and of a digest of its whole path.
std::wstring nomResultatEnAttente(std::wstring const& fichier);

// Publishes the result files of that claimed file that wait under their
// own names in resultats (a run died between its commit and their
// publication). Whether there were any.
bool publieResultats(std::wstring const& fichier, std::wstring const& resultats);

// Whether the file is a CSV file of the suite: extension "csv" (any case)
// and a first line that is exactly "FORMAT CSV ZYL3".
bool estUnFichierCSVZYL3(std::wstring const& fichier);
// The same test on the bytes of a file of that name.
bool estUnFichierCSVZYL3(std::wstring const& fichier, std::string_view octets);

}  // namespace zyl::importfichiers
