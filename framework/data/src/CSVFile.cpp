/*
 * Holds a CSV table in memory as rows of wide-string fields, loaded from a file and saved to one
 * with a chosen separator. Charge keeps the file's bytes, decodes them as Latin-1, lets LitEnTete
 * read a header, then splits the rest into records with the shared csv helpers. For each row it
 * records a byte span and a first line number, which OctetsLigne and NumeroLigneFichier give back.
 * Sauve writes the header from EcritEnTete and then every row in a single atomic write.
 */
#include "zyl/CSVFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "FormatCSV.h"
#include "zyl/except.h"
#include "zyl/textes.h"
#include "zylwin/except.h"
#include "zylwin/files.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl {

namespace {

// The error every cell access outside the table gives.
[[noreturn]] void horsDuTableau() { throw std::out_of_range("invalid vector<T> subscript"); }

// Serves both Chaine overloads: for the const one Table is const, and the reference it returns is
// const too. The row is checked before the column.
template <class Table>
auto& cellule(Table& lignes, int ligne, int colonne) {
  if (ligne < 0 || static_cast<std::size_t>(ligne) >= lignes.size()) horsDuTableau();
  auto& champs = lignes[static_cast<std::size_t>(ligne)];
  if (colonne < 0 || static_cast<std::size_t>(colonne) >= champs.size()) horsDuTableau();
  return champs[static_cast<std::size_t>(colonne)];
}

// The whole file as bytes; nothing when it cannot be read.
std::string litOctets(std::wstring const& fichier) {
  std::ifstream flux(zylwin::nativePathUtf8(fichier), std::ios::binary);
  if (!flux) return {};
  // Through the stream, which turns a read error (a folder) into its state.
  std::ostringstream octets;
  octets << flux.rdbuf();
  return flux.bad() ? std::string() : std::move(octets).str();
}

// A header text as Latin-1 bytes, each line feed written as CR LF.
void ajouteEnTete(std::string& octets, std::wstring const& entete) {
  // A, a line feed, then b give the bytes a, CR, LF, b.
  for (wchar_t const c : entete) {
    if (c == L'\n')
      octets += "\r\n";
    else
      octets += c <= 0xFF ? static_cast<char>(c) : '?';
  }
}

}  // namespace

CSVFile::CSVFile(wchar_t sep) : sep(sep) {}

CSVFile::~CSVFile() = default;

int CSVFile::NbLignes() const { return static_cast<int>(lignes.size()); }

int CSVFile::NbColonnes(int ligne) const {
  if (ligne < 0 || static_cast<std::size_t>(ligne) >= lignes.size()) return 0;
  return static_cast<int>(lignes[static_cast<std::size_t>(ligne)].size());
}

std::wstring& CSVFile::Chaine(int ligne, int colonne) { return cellule(lignes, ligne, colonne); }

std::wstring const& CSVFile::Chaine(int ligne, int colonne) const { return cellule(lignes, ligne, colonne); }

void CSVFile::ChangeTaille(int nbLignes, int nbColonnes) {
  // Negative counts become 0, and every row gets the same number of columns, cut or padded with
  // empty fields.
  lignes.resize(static_cast<std::size_t>(std::max(nbLignes, 0)));
  for (auto& champs : lignes) champs.resize(static_cast<std::size_t>(std::max(nbColonnes, 0)));
  // Origins are cut with the rows but never added, so rows added here give an empty view and line
  // number 0.
  if (origines.size() > lignes.size()) origines.resize(lignes.size());
}

void CSVFile::SupprimeLigne(int ligne) {
  if (ligne < 0 || static_cast<std::size_t>(ligne) >= lignes.size()) horsDuTableau();
  lignes.erase(lignes.begin() + ligne);
  if (static_cast<std::size_t>(ligne) < origines.size()) origines.erase(origines.begin() + ligne);
}

std::string_view CSVFile::OctetsLigne(int ligne) const {
  if (ligne < 0 || static_cast<std::size_t>(ligne) >= origines.size()) return {};
  Origine const& o = origines[static_cast<std::size_t>(ligne)];
  // A view into the bytes of the last Charge, valid only until the next one.
  return std::string_view(octets).substr(o.debut, o.fin - o.debut);
}

int CSVFile::NumeroLigneFichier(int ligne) const {
  if (ligne < 0 || static_cast<std::size_t>(ligne) >= origines.size()) return 0;
  return origines[static_cast<std::size_t>(ligne)].numero;
}

void CSVFile::Charge(std::wstring const& fichier) {
  lignes.clear();
  origines.clear();
  octets = litOctets(fichier);
  // Latin-1 maps each byte to one character, so positions in texte are byte offsets in octets,
  // which OctetsLigne relies on.
  std::wstring const texte = zylwin::latin1VersWide(octets);
  std::wistringstream flux(texte);
  LitEnTete(flux);
  if (!flux) return;
  auto const debut = flux.tellg();
  if (debut < 0) return;

  std::wstring_view const t(texte);
  std::size_t pos = static_cast<std::size_t>(debut);
  // The number of the line pos stands on.
  int numero = 1 + static_cast<int>(std::count(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(pos), L'\n'));
  while (pos < t.size()) {
    std::size_t longueur = 0;
    if (csv::finDeLigneEn(t, pos, longueur)) {  // an empty line
      pos += longueur;
      ++numero;
      continue;
    }
    Origine origine{pos, pos, numero};
    std::vector<std::wstring> champs;
    for (;;) {
      csv::Champ champ = csv::lisChamp(t, pos, sep, csv::Arrets::Complets);
      champs.push_back(csv::decodeValeur(champ.texte));
      if (champ.fin == csv::Fin::Separateur) continue;
      origine.fin = pos;
      // The span stops before the line end: 2 characters back for CR LF, 1 for LF, none at the end
      // of the text.
      if (champ.fin == csv::Fin::FinDeLigne) origine.fin -= (pos >= 2 && t[pos - 2] == L'\r') ? 2 : 1;
      break;
    }
    numero += static_cast<int>(std::count(t.begin() + static_cast<std::ptrdiff_t>(origine.debut),
                                          t.begin() + static_cast<std::ptrdiff_t>(pos), L'\n'));
    lignes.push_back(std::move(champs));
    origines.push_back(origine);
  }
}

std::wstring CSVFile::Extrait(std::wistream& flux) const {
  // A field that opens with a quote may end anywhere further on: it is read
  // from the rest of the stream, which is then placed right after it.
  if (sep != L'"' && flux.peek() == L'"') {
    auto const debut = flux.tellg();
    if (debut >= 0) {
      std::wostringstream lu;
      lu << flux.rdbuf();
      std::wstring const reste = std::move(lu).str();
      std::size_t pos = 0;
      csv::Champ champ = csv::lisChamp(reste, pos, sep, csv::Arrets::Complets);
      flux.clear();
      flux.seekg(debut + static_cast<std::streamoff>(pos));
      // The field reached the end of the text, so the stream is put at its end and a caller's read
      // loop stops.
      if (champ.fin == csv::Fin::FinDeTexte) flux.setstate(std::ios::eofbit | std::ios::failbit);
      return std::move(champ.texte);
    }
  }
  std::wstring champ;
  for (wchar_t c; flux.get(c);) {
    // A tab, NUL or line feed ends a field whatever the separator; the character that ends it is
    // consumed and not kept.
    if (c == sep || c == L'\0' || c == L'\t' || c == L'\n') break;
    if (c == L'\r') {
      if (flux.peek() == L'\n') flux.get();  // CR LF: one line end
      break;
    }
    champ += c;
  }
  return champ;
}

std::wstring CSVFile::escape(std::wstring const& valeur) const { return csv::echappe(valeur, sep); }

void CSVFile::Sauve(std::wstring const& fichier) const {
  std::wostringstream entete;
  EcritEnTete(entete);
  std::string octets;
  ajouteEnTete(octets, entete.str());
  std::string const separateur = zylwin::wideVersLatin1(std::wstring_view(&sep, 1));
  for (auto const& champs : lignes) {
    for (auto const& champ : champs) {
      octets += toUtf8(escape(champ));
      // Each escaped field goes out as UTF-8 followed by the separator, the last field included.
      octets += separateur;
    }
    octets += "\r\n";
  }
  try {
    // A vcl::Exception from the write becomes a ZYLException that names the file and carries that
    // exception's message.
    zylwin::ecritAtomiquement(fichier, octets);
  } catch (vcl::Exception const& erreur) {
    throw except::ZYLException(L"Erreur", L"Impossible d'écrire le fichier " + fichier, erreur.Message);
  }
}

void CSVFile::LitEnTete(std::wistream&) {}

void CSVFile::EcritEnTete(std::wostream&) const {}

// Gives false at the end of the stream; the CR of a CR LF is dropped.
bool CSVFile::LitLigneEnTete(std::wistream& flux, std::wstring& ligne) {
  if (!std::getline(flux, ligne, L'\n')) return false;
  if (!ligne.empty() && ligne.back() == L'\r') ligne.pop_back();
  return true;
}

}  // namespace zyl
