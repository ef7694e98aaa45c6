// A result file of an import: the header block of the file imported (one
// byte per character, as it was read), an empty line, then the rows: each
// row the import hands over as its file's bytes is written as those bytes
// (FluxResultat::ecritOctets), any other text written to the wide stream
// in UTF-8; every line ends with CR LF.
//
// The file is written under a name of its own beside its final name and
// gets its final name only when it is published, after the import's
// commit: a reader never sees the result of an import that did not stand.
#pragma once

#include <fstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "zyl/importcsv.h"

namespace zyl::importfichiers {

class FichierResultat : public importcsv::FluxResultat {
 public:
  // Creates or truncates the file chemin and writes the header block (lines
  // ended by '\n') and the empty line. Throws except::ZYLException
  // ("Erreur", "Impossible d'écrire le fichier " + chemin) when it cannot
  // be written.
  FichierResultat(std::wstring chemin, std::wstring const& entete);
  FichierResultat(FichierResultat const&) = delete;
  FichierResultat& operator=(FichierResultat const&) = delete;

  void ecritOctets(std::string_view octets) override;
  // Writes what is pending, puts the file on the disk and closes it;
  // throws as the constructor when any write failed.
  void ferme();

 private:
  // Wide characters to UTF-8, '\n' to CR LF, into the byte file.
  class Tampon : public std::wstreambuf {
   public:
    explicit Tampon(std::ofstream& octets) : octets_(octets) {}

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    std::ofstream& octets_;
    std::wstring attente_;
  };

  [[noreturn]] void echec() const;

  std::wstring chemin_;
  std::ofstream octets_;
  Tampon tampon_{octets_};
};

}  // namespace zyl::importfichiers
