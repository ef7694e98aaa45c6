/*
 * Converts between wide strings and UTF-8, Latin-1, byte-exact system names and lenient
 * single-byte text. It also provides Unicode case mapping, white-space tests and EcrivainTexte, a
 * buffered text-file writer. decodeSequence is the single validator behind every decoder. decode
 * and encode each take a fallback that decides what an invalid byte or an unencodable code point
 * becomes, and that fallback is the only difference between the public conversions.
 * nomSystemeVersWide and wideVersNomSysteme pair up so that any byte string survives a round trip
 * through wide text.
 */
#include "zylwin/text.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "zylwin/except.h"
#include "zylwin/paths.h"

namespace zylwin {
namespace {

constexpr char32_t kRemplacement = 0xFFFD;

bool estSurrogat(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Length of the well-formed UTF-8 sequence at s[i] and its code point, or 0
// when the bytes there are not one.
std::size_t decodeSequence(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t n;
  // Lead bytes C0 and C1 could only begin overlong two-byte forms, and F5 and above only values
  // past U+10FFFF. Both fall into the final branch, as do stray continuation bytes 80 to BF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is invalid; nothing is read past the end.
  if (s.size() - i < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong three- and four-byte forms, values beyond U+10FFFF and encoded surrogates are
  // refused; ED A0 80 decodes to U+D800 and so gives 0.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || estSurrogat(cp))
    return 0;
  return n;
}

// Decodes UTF-8; `repli` gives the character that stands for a byte that
// starts no valid sequence.
template <typename Repli>
std::wstring decode(std::string_view s, Repli repli) {
  std::wstring out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    if (const std::size_t n = decodeSequence(s, i, cp)) {
      out.push_back(static_cast<wchar_t>(cp));
      i += n;
    } else {
      // Only the single bad byte is replaced, and decoding resumes at the next byte, so one broken
      // sequence can yield several fallback characters.
      out.push_back(static_cast<wchar_t>(repli(static_cast<unsigned char>(s[i]))));
      ++i;
    }
  }
  return out;
}

}  // namespace

// Writes 1 to 4 bytes according to the range of c, without validating it; U+00E9 gives C3 A9.
// encode routes surrogates and values above U+10FFFF to its fallback before calling this.
void ajouteUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

namespace {

// Encodes wide text; `seul` gives the bytes of a code point that UTF-8
// cannot hold (a lone surrogate, a value beyond U+10FFFF).
template <typename Seul>
std::string encode(std::wstring_view t, Seul seul) {
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    auto c = static_cast<char32_t>(t[i]);
    // A high surrogate followed by a low one is joined into a single code point: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = U+1F600. An unpaired half goes to seul.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size()) {
      const auto bas = static_cast<char32_t>(t[i + 1]);
      if (bas >= 0xDC00 && bas <= 0xDFFF) {
        ajouteUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (bas - 0xDC00));
        ++i;
        continue;
      }
    }
    if (estSurrogat(c) || c > 0x10FFFF)
      seul(out, c);
    else
      ajouteUtf8(out, c);
  }
  return out;
}

// The C library's Unicode case tables, without touching the process locale.
locale_t localeUnicode() {
  // Created once on first use. If newlocale fails, the result is null and majuscule and minuscule
  // fall back to ASCII-only mapping.
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

}  // namespace

std::wstring utf8VersWide(std::string_view octets) {
  return decode(octets, [](unsigned char) { return kRemplacement; });
}

std::string wideVersUtf8(std::wstring_view texte) {
  return encode(texte, [](std::string& out, char32_t) { ajouteUtf8(out, kRemplacement); });
}

std::wstring oemVersWide(std::string_view octets) {
  // Invalid bytes become the code point of the same value, as in Latin-1, so mostly-UTF-8 text
  // with stray single-byte characters still reads.
  return decode(octets, [](unsigned char b) { return static_cast<char32_t>(b); });
}

std::wstring nomSystemeVersWide(std::string_view octets) {
  // Invalid bytes are always 0x80 or above, since ASCII always decodes, so they become U+DC80 to
  // U+DCFF. wideVersNomSysteme turns these back into the same byte: 0xFF becomes U+DCFF and then
  // 0xFF again.
  return decode(octets, [](unsigned char b) { return static_cast<char32_t>(0xDC00 + b); });
}

std::string wideVersNomSysteme(std::wstring_view nom) {
  return encode(nom, [](std::string& out, char32_t c) {
    // Only the escaped range U+DC80 to U+DCFF maps back to raw bytes; other lone surrogates and
    // out-of-range values become U+FFFD.
    if (c >= 0xDC80 && c <= 0xDCFF)
      out.push_back(static_cast<char>(c - 0xDC00));
    else
      ajouteUtf8(out, kRemplacement);
  });
}

std::wstring latin1VersWide(std::string_view octets) {
  std::wstring out;
  out.reserve(octets.size());
  for (const char c : octets) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

std::string wideVersLatin1(std::wstring_view texte) {
  std::string out;
  out.reserve(texte.size());
  for (const wchar_t c : texte)
    out.push_back(static_cast<char32_t>(c) <= 0xFF ? static_cast<char>(c) : '?');
  return out;
}

bool estUtf8Valide(std::string_view octets) {
  for (std::size_t i = 0; i < octets.size();) {
    char32_t cp;
    const std::size_t n = decodeSequence(octets, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool estBlanc(wchar_t c) {
  switch (c) {
    case L' ':
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return (c >= L'\t' && c <= L'\r') || (c >= 0x2000 && c <= 0x200A);
  }
}

wchar_t majuscule(wchar_t c) {
  if (const locale_t loc = localeUnicode()) return static_cast<wchar_t>(towupper_l(c, loc));
  return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

wchar_t minuscule(wchar_t c) {
  if (const locale_t loc = localeUnicode()) return static_cast<wchar_t>(towlower_l(c, loc));
  return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

std::wstring majuscules(std::wstring_view texte) {
  std::wstring out(texte);
  for (wchar_t& c : out) c = majuscule(c);
  return out;
}

std::wstring minuscules(std::wstring_view texte) {
  std::wstring out(texte);
  for (wchar_t& c : out) c = minuscule(c);
  return out;
}

int compareSansCasse(std::wstring_view a, std::wstring_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Comparison uses uppercased code point values, not locale collation, so "a" sorts before "B"
    // as 'A' < 'B'.
    const auto ca = static_cast<char32_t>(majuscule(a[i]));
    const auto cb = static_cast<char32_t>(majuscule(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool egauxSansCasse(std::wstring_view a, std::wstring_view b) {
  // Lengths are compared first, so strings of different sizes are never equal here, since the case
  // mapping is one character to one.
  return a.size() == b.size() && compareSansCasse(a, b) == 0;
}

// ---------------------------------------------------------------------------

namespace {
constexpr std::size_t kTailleTampon = 64 * 1024;
}

EcrivainTexte::EcrivainTexte(std::wstring_view chemin, Encodage encodage, FinDeLigne finDeLigne,
                             ModeOuverture mode)
    : chemin_(chemin), encodage_(encodage), finDeLigne_(finDeLigne) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC |
                    (mode == ModeOuverture::Ajoute ? O_APPEND : O_TRUNC);
  // The file is truncated unless the mode is Ajoute, in which case O_APPEND puts every write at
  // the end. A failed open throws, so a writer that was constructed starts with an open
  // descriptor.
  fd_ = ::open(nativePathUtf8(chemin_).c_str(), flags, 0666);
  if (fd_ < 0) throw erreurSysteme(L"Impossible d'ouvrir en écriture", chemin_, errno);
}

EcrivainTexte::~EcrivainTexte() {
  // After ferme the descriptor is -1, and there is nothing left to flush or close.
  if (fd_ < 0) return;
  try {
    videTampon();
  } catch (...) {
    // The destructor cannot report; ferme() does.
  }
  ::close(fd_);
}

void EcrivainTexte::ecrit(std::wstring_view texte) {
  if (fd_ < 0) throw vcl::Exception(L"Écriture dans un fichier fermé : " + chemin_);
  // Text is encoded as it arrives and buffered. It reaches the file once the buffer holds 64 KiB
  // or more, or on vide, ferme or destruction.
  tampon_ += encodage_ == Encodage::Utf8 ? wideVersUtf8(texte) : wideVersLatin1(texte);
  if (tampon_.size() >= kTailleTampon) videTampon();
}

void EcrivainTexte::ecritLigne(std::wstring_view ligne) {
  ecrit(ligne);
  // The line end is added after ecrit's flush check, so it can wait in the buffer until the next
  // write or flush.
  tampon_ += finDeLigne_ == FinDeLigne::CRLF ? "\r\n" : "\n";
}

void EcrivainTexte::vide() {
  if (fd_ < 0) throw vcl::Exception(L"Écriture dans un fichier fermé : " + chemin_);
  videTampon();
}

void EcrivainTexte::videTampon() {
  std::size_t fait = 0;
  while (fait < tampon_.size()) {
    const ssize_t n = ::write(fd_, tampon_.data() + fait, tampon_.size() - fait);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      // Bytes already written are dropped from the buffer before throwing, so a later vide or
      // ferme sends only the rest; after a partial write the loop continues from fait.
      tampon_.erase(0, fait);
      throw erreurSysteme(L"Impossible d'écrire dans", chemin_, err);
    }
    fait += static_cast<std::size_t>(n);
  }
  tampon_.clear();
}

void EcrivainTexte::ferme() {
  if (fd_ < 0) return;
  try {
    videTampon();
  } catch (...) {
    ::close(std::exchange(fd_, -1));
    throw;
  }
  if (::close(std::exchange(fd_, -1)) != 0)
    throw erreurSysteme(L"Impossible de fermer", chemin_, errno);
}

}  // namespace zylwin
