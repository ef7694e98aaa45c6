/*
 * Writes a result file through two paths. Wide text goes through the buffer Tampon, which turns it
 * into UTF-8 lines ending in CR LF, while raw rows go straight in through ecritOctets; both land
 * in one byte file, in write order. The constructor writes the header, and ferme() flushes, closes
 * and fsyncs the file, throwing when any step failed.
 */
#include "FichierResultat.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "zyl/except.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl::importfichiers {

namespace {

// Every '\n' becomes CR LF: "L1\nL2\n" gives "L1\r\nL2\r\n", and the constructor's extra CR LF
// then makes the empty line.
std::string finsDeLigneWindows(std::string const& texte) {
  std::string resultat;
  resultat.reserve(texte.size() + 16);
  for (char c : texte) {
    if (c == '\n') resultat += '\r';
    resultat += c;
  }
  return resultat;
}

// Whether what was written to the file is on the disk.
bool surLeDisque(std::string const& chemin) {
  int const fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // The file is reopened only to fsync it after the stream closed; true only when both fsync and
  // close succeed.
  bool const ecrit = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ecrit;
}

}  // namespace

FichierResultat::FichierResultat(std::wstring chemin, std::wstring const& entete)
    : importcsv::FluxResultat(nullptr), chemin_(std::move(chemin)) {
  // The base is built before tampon_, so it receives no buffer and is given one here.
  rdbuf(&tampon_);
  octets_.open(zylwin::nativePathUtf8(chemin_), std::ios::binary | std::ios::trunc);
  if (!octets_) echec();
  octets_ << finsDeLigneWindows(zylwin::wideVersLatin1(entete)) << "\r\n";
  octets_.flush();
  if (!octets_) echec();
}

void FichierResultat::ecritOctets(std::string_view octets) {
  // Pending wide text is flushed first, so it lands in the file before these bytes.
  flush();
  octets_.write(octets.data(), static_cast<std::streamsize>(octets.size()));
  octets_ << "\r\n";
  // The failure is carried onto the wide stream, where ferme() finds it through good().
  if (!octets_) setstate(std::ios::badbit);
}

FichierResultat::Tampon::int_type FichierResultat::Tampon::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  wchar_t const caractere = traits_type::to_char_type(c);
  // A line is held until its '\n' so it is converted to UTF-8 as a whole.
  if (caractere == L'\n') {
    octets_ << zylwin::wideVersUtf8(attente_) << "\r\n";
    attente_.clear();
  } else {
    attente_ += caractere;
  }
  return octets_ ? c : traits_type::eof();
}

int FichierResultat::Tampon::sync() {
  if (!attente_.empty()) {
    octets_ << zylwin::wideVersUtf8(attente_);
    attente_.clear();
  }
  octets_.flush();
  return octets_ ? 0 : -1;
}

void FichierResultat::ferme() {
  flush();
  bool const ecrit = good() && octets_.good();
  octets_.close();
  // A full disk may show only now; the file must be whole before the
  // import it reports is committed.
  if (!ecrit || octets_.fail() || !surLeDisque(zylwin::nativePathUtf8(chemin_))) echec();
}

void FichierResultat::echec() const {
  throw except::ZYLException(L"Erreur", L"Impossible d'écrire le fichier " + chemin_, L"");
}

}  // namespace zyl::importfichiers
