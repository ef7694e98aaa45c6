/*
 * Cuts fields out of CSV text and writes values back, following the quoting rules of FormatCSV.h.
 * lisChamp tries a quoted reading first and falls back to an unquoted one. Both readings finish
 * through consommeFin, which reports what ended the field and steps past it. echappe quotes only
 * what would not read back unchanged, and decodeValeur turns a field's bytes into text.
 */
#include "FormatCSV.h"

#include <algorithm>

#include "zylwin/text.h"

namespace zyl::csv {

namespace {

bool arreteChampNonCite(wchar_t c, wchar_t separateur, Arrets arrets) {
  if (c == separateur) return true;
  // With a line already cut from its file, only the separator ends an unquoted field.
  if (arrets == Arrets::SeparateurSeul) return false;
  return c == L'\0' || c == L'\t' || c == L'\n' || c == L'\r';
}

// The field ends at pos: what ends it, pos moved past it.
Fin consommeFin(std::wstring_view texte, std::size_t& pos, Arrets arrets) {
  if (pos >= texte.size()) {
    pos = texte.size();
    return Fin::FinDeTexte;
  }
  std::size_t longueur = 0;
  if (arrets == Arrets::Complets && finDeLigneEn(texte, pos, longueur)) {
    pos += longueur;
    return Fin::FinDeLigne;
  }
  // Any other stop is a single character, reported as a separator even when it is NUL, TAB or a
  // lone CR.
  ++pos;
  return Fin::Separateur;
}

// A quoted field from pos (on its opening quote); false, pos untouched,
// when it has no closing quote in the right place.
bool lisChampCite(std::wstring_view texte, std::size_t& pos, wchar_t separateur, Arrets arrets, Champ& champ) {
  std::wstring valeur;
  for (std::size_t i = pos + 1; i < texte.size(); ++i) {
    if (texte[i] != L'"') {
      valeur += texte[i];
      continue;
    }
    std::size_t const apres = i + 1;
    // A doubled quote stands for one; e.g. "a""b", reads as a"b.
    if (apres < texte.size() && texte[apres] == L'"') {
      valeur += L'"';
      ++i;
      continue;
    }
    std::size_t longueur = 0;
    bool const ferme = apres == texte.size() || texte[apres] == separateur ||
                       (arrets == Arrets::Complets && finDeLigneEn(texte, apres, longueur));
    // The first quote that is neither doubled nor closing ends the attempt; e.g. "ab"c, is then
    // read unquoted as "ab"c.
    if (!ferme) return false;
    pos = apres;
    champ.texte = std::move(valeur);
    champ.fin = consommeFin(texte, pos, arrets);
    return true;
  }
  // The text ran out with no closing quote.
  return false;
}

}  // namespace

bool finDeLigneEn(std::wstring_view texte, std::size_t pos, std::size_t& longueur) {
  if (pos < texte.size() && texte[pos] == L'\n') {
    longueur = 1;
    return true;
  }
  if (pos + 1 < texte.size() && texte[pos] == L'\r' && texte[pos + 1] == L'\n') {
    longueur = 2;
    return true;
  }
  return false;
}

Champ lisChamp(std::wstring_view texte, std::size_t& pos, wchar_t separateur, Arrets arrets) {
  Champ champ;
  // With the quote itself as separator, fields cannot be quoted.
  bool const cite = separateur != L'"' && pos < texte.size() && texte[pos] == L'"';
  if (cite && lisChampCite(texte, pos, separateur, arrets, champ)) return champ;
  std::size_t fin = pos;
  while (fin < texte.size() && !arreteChampNonCite(texte[fin], separateur, arrets)) ++fin;
  champ.texte.assign(texte.substr(pos, fin - pos));
  pos = fin;
  champ.fin = consommeFin(texte, pos, arrets);
  return champ;
}

std::wstring echappe(std::wstring const& valeur, wchar_t separateur) {
  // With the quote as separator nothing can be quoted, so values are written unchanged.
  if (separateur == L'"') return valeur;
  std::wstring const arrets{separateur, L'\0', L'\t', L'\r', L'\n'};
  bool aCiter = (!valeur.empty() && valeur.front() == L'"') || valeur.find_first_of(arrets) != std::wstring::npos;
  // A separator beyond ASCII is written as one byte that may also appear in
  // the UTF-8 form of another character.
  if (separateur >= 0x80)
    aCiter = aCiter || std::any_of(valeur.begin(), valeur.end(), [](wchar_t c) { return c >= 0x80; });
  if (!aCiter) return valeur;
  std::wstring cite = L"\"";
  for (wchar_t const c : valeur) {
    if (c == L'"') cite += L'"';
    cite += c;
  }
  cite += L'"';
  return cite;
}

std::string versOctets(std::wstring_view texte) {
  std::string octets(texte.size(), '\0');
  // Each character is narrowed to its low byte, which keeps its value only for characters below
  // U+0100.
  std::transform(texte.begin(), texte.end(), octets.begin(), [](wchar_t c) { return static_cast<char>(c); });
  return octets;
}

std::wstring decodeValeur(std::wstring const& octets) {
  // Pure ASCII reads the same either way, so it is returned as it is.
  if (std::all_of(octets.begin(), octets.end(), [](wchar_t c) { return c < 0x80; })) return octets;
  std::string const brut = versOctets(octets);
  return zylwin::estUtf8Valide(brut) ? zylwin::utf8VersWide(brut) : octets;
}

}  // namespace zyl::csv
