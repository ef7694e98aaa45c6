/*
 * Writes a result file. The header is written in Latin-1 with '\n' turned into CR LF, followed by
 * an empty line. Rows written to the wide stream pass through Tampon, which holds a line until
 * '\n' and then writes it as UTF-8 ending in CR LF. The header declares octets_ before tampon_ and
 * flux_, so the buffer always refers to an existing byte stream.
 */
#include "FichierResultat.h"

#include <utility>

#include "zyl/except.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl::cadre {

namespace {

std::string finsDeLigneWindows(std::string const& texte) {
  std::string resultat;
  resultat.reserve(texte.size() + 16);
  for (char c : texte) {
    if (c == '\n') resultat += '\r';
    resultat += c;
  }
  return resultat;
}

}  // namespace

FichierResultat::FichierResultat(std::wstring chemin, std::wstring const& entete) : chemin_(std::move(chemin)) {
  octets_.open(zylwin::nativePathUtf8(chemin_), std::ios::binary | std::ios::trunc);
  if (!octets_) echec();
  octets_ << finsDeLigneWindows(zylwin::wideVersLatin1(entete)) << "\r\n";
  octets_.flush();
  if (!octets_) echec();
}

FichierResultat::Tampon::int_type FichierResultat::Tampon::overflow(int_type c) {
  // EOF is a flush request carrying no character; it is reported as success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  wchar_t const caractere = traits_type::to_char_type(c);
  if (caractere == L'\n') {
    octets_ << zylwin::wideVersUtf8(attente_) << "\r\n";
    attente_.clear();
  } else {
    attente_ += caractere;
  }
  // Returning eof when the byte stream has failed sets badbit on flux_, which ferme then checks.
  return octets_ ? c : traits_type::eof();
}

int FichierResultat::Tampon::sync() {
  if (!attente_.empty()) {
    // A partial line is written without a line end.
    octets_ << zylwin::wideVersUtf8(attente_);
    attente_.clear();
  }
  octets_.flush();
  return octets_ ? 0 : -1;
}

void FichierResultat::ferme() {
  flux_.flush();
  bool const ecrit = flux_.good() && octets_.good();
  octets_.close();
  if (!ecrit || octets_.fail()) echec();
}

void FichierResultat::echec() const {
  throw except::ZYLException(L"Erreur", L"Impossible d'écrire le fichier " + chemin_, L"");
}

}  // namespace zyl::cadre
