// Text encodings, case folding and a text-file writer with an explicit
// encoding and line end.
//
// wchar_t holds one Unicode code point (UTF-32). Byte texts are UTF-8 unless a
// function says otherwise. No conversion here reports an error: what cannot
// be decoded or encoded is replaced as each function states. The process
// locale is never touched; case folding uses a private Unicode locale object.
#pragma once

#include <string>
#include <string_view>

namespace zylwin {

// UTF-8 to wide text; each invalid or truncated sequence gives U+FFFD.
std::wstring utf8VersWide(std::string_view octets);

// Wide text to UTF-8. A valid UTF-16 surrogate pair held in two units is
// joined; a lone surrogate or a value above U+10FFFF gives U+FFFD.
std::string wideVersUtf8(std::wstring_view texte);

// Appends the UTF-8 bytes of one code point, as they stand: a surrogate
// gives its three bytes, and a value above U+10FFFF four bytes whose first
// keeps only the low bits (callers that need valid UTF-8 check first).
void ajouteUtf8(std::string& cible, char32_t point);

// The console (OEM) code page of the original: bytes read from child
// processes. Decoded as UTF-8; each byte that is not part of a valid UTF-8
// sequence is taken as Latin-1, so "é" in UTF-8 and the byte 0xE9 both give é.
std::wstring oemVersWide(std::string_view octets);

// ISO-8859-1 bytes to wide text (every byte is a character).
std::wstring latin1VersWide(std::string_view octets);

// Wide text to ISO-8859-1; a character above U+00FF becomes '?'.
std::string wideVersLatin1(std::wstring_view texte);

// File names as the system gives them (bytes) and back, so that every name
// read from a folder opens again: invalid UTF-8 bytes are kept as the lone
// surrogates U+DC80..U+DCFF and turned back into the same bytes.
std::wstring nomSystemeVersWide(std::string_view octets);
std::string wideVersNomSysteme(std::wstring_view nom);

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate,
// nothing above U+10FFFF). The empty text is.
bool estUtf8Valide(std::string_view octets);

// Unicode simple case mapping of one character (the C library's tables of the
// C.UTF-8 locale; ASCII only if that locale is missing).
wchar_t majuscule(wchar_t c);
wchar_t minuscule(wchar_t c);
std::wstring majuscules(std::wstring_view texte);
std::wstring minuscules(std::wstring_view texte);

// Whether a character is a blank: U+0020 and every other space separator
// of Unicode (the non-breaking U+00A0 and narrow U+202F of French
// typography, U+1680, U+2000 to U+200A, U+205F, U+3000), the tab and the
// line breaks (LF, VT, FF, CR, NEL U+0085, U+2028, U+2029). The zero-width
// space U+200B is none.
bool estBlanc(wchar_t c);

// Comparison ignoring case as Windows does for file, registry and message
// names: both texts upper-cased character by character.
bool egauxSansCasse(std::wstring_view a, std::wstring_view b);
// < 0, 0 or > 0 as a sorts before, with or after b (upper-cased code points).
int compareSansCasse(std::wstring_view a, std::wstring_view b);

enum class Encodage { Utf8, Latin1 };
enum class FinDeLigne { LF, CRLF };
enum class ModeOuverture { Ecrase, Ajoute };

// Writes a text file in one encoding with one line end. There is no text
// mode: `ecrit` writes the characters as given, `ecritLigne` adds the chosen
// line end. Output is buffered; every failure (open, write, close) throws
// vcl::Exception naming the file and the system's reason. The path goes
// through nativePath. The file is created with mode 0666 less the umask.
class EcrivainTexte {
 public:
  // Opens (creating) the file, truncated or for appending. Throws when the
  // file cannot be opened for writing.
  EcrivainTexte(std::wstring_view chemin, Encodage encodage, FinDeLigne finDeLigne,
                ModeOuverture mode = ModeOuverture::Ecrase);
  // Closes the file; a failure at that point cannot be reported: call
  // ferme() first to see it.
  ~EcrivainTexte();
  EcrivainTexte(const EcrivainTexte&) = delete;
  EcrivainTexte& operator=(const EcrivainTexte&) = delete;

  void ecrit(std::wstring_view texte);
  void ecritLigne(std::wstring_view ligne = {});
  // Hands what is buffered to the system.
  void vide();
  // Writes what is buffered and closes; afterwards writing throws.
  void ferme();

  const std::wstring& chemin() const { return chemin_; }

 private:
  void videTampon();

  std::wstring chemin_;
  Encodage encodage_;
  FinDeLigne finDeLigne_;
  int fd_ = -1;
  std::string tampon_;
};

}  // namespace zylwin
