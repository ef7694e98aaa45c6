// A result file of an import: the header block of the file imported (one
// byte per character, as it was read), an empty line, then the rows that
// the import writes to its wide stream, in UTF-8; every line ends with
// CR LF.
#pragma once

#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>

namespace zyl::cadre {

class FichierResultat {
 public:
  // Creates or truncates the file and writes the header block (lines ended
  // by '\n') and the empty line. Throws except::ZYLException ("Erreur",
  // "Impossible d'écrire le fichier " + chemin) when it cannot be written.
  FichierResultat(std::wstring chemin, std::wstring const& entete);
  FichierResultat(FichierResultat const&) = delete;
  FichierResultat& operator=(FichierResultat const&) = delete;

  // The stream of the rows: each '\n' ends a line.
  std::wostream& flux() { return flux_; }
  // Writes what is pending and closes; throws as the constructor when any
  // write failed.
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
  std::wostream flux_{&tampon_};
};

}  // namespace zyl::cadre
