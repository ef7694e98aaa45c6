/*
 * Defines the exception destructors, the global FormatSettings, and the conversions and
 * comparisons declared in SysUtils.h. Writing a double goes through snprintf's "%.14e" and
 * reshapes its digits. Reading builds an ASCII copy with '.' in place of the settings' separator
 * and passes it to std::from_chars. litEntier reads integer text into 64 bits, and the int
 * versions then check the 32-bit range. Overloads without settings use FormatSettings, and
 * case-insensitive comparison is left to zylwin.
 */
#include "vcl/system/SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <limits>

#include "zylwin/text.h"

namespace vcl {

EStringListError::~EStringListError() = default;
EConvertError::~EConvertError() = default;
EFOpenError::~EFOpenError() = default;
EFCreateError::~EFCreateError() = default;
EInvalidOperation::~EInvalidOperation() = default;
EInvalidGraphic::~EInvalidGraphic() = default;
EOutOfResources::~EOutOfResources() = default;
EComponentError::~EComponentError() = default;

// Holds TFormatSettings' defaults; the overloads without a settings argument read it at each call.
TFormatSettings FormatSettings;

namespace {

// Only space and tab count as blanks, so a line break is not trimmed.
bool estBlanc(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view sansBlancs(std::wstring_view t) {
  while (!t.empty() && estBlanc(t.front())) t.remove_prefix(1);
  while (!t.empty() && estBlanc(t.back())) t.remove_suffix(1);
  return t;
}

bool chiffre(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

std::wstring FloatToStr(double value) { return FloatToStr(value, FormatSettings); }

std::wstring FloatToStr(double value, const TFormatSettings& settings) {
  if (std::isnan(value)) return L"NAN";
  if (std::isinf(value)) return value < 0 ? L"-INF" : L"INF";
  if (value == 0) return L"0";
  // 15 significant digits: d.dddddddddddddde±x
  char tampon[64];
  // Gives one digit before the point and 14 after, rounded, which makes 15 significant digits: 1.5
  // gives "1.50000000000000e+00".
  std::snprintf(tampon, sizeof tampon, "%.14e", value);
  std::string texte(tampon);
  const bool negatif = texte[0] == '-';
  if (negatif) texte.erase(0, 1);
  const auto posE = texte.find('e');
  // Takes the digits without the point, "150000000000000" here, then trailing zeros are trimmed to
  // "15", and e = 1.
  std::string chiffres = texte.substr(0, 1) + texte.substr(2, posE - 2);
  const int exposantSci = std::stoi(texte.substr(posE + 1));
  while (chiffres.size() > 1 && chiffres.back() == '0') chiffres.pop_back();
  // Digits before the decimal point.
  const int e = exposantSci + 1;

  std::wstring resultat = negatif ? L"-" : L"";
  const std::wstring w(chiffres.begin(), chiffres.end());
  // Scientific from 1E15 up (e 16) or below 1E-4 (e -4): 1E-5 gives "1E-5", while 0,0001 stays
  // fixed.
  if (e > 15 || e < -3) {
    resultat += w.substr(0, 1);
    if (w.size() > 1) {
      resultat += settings.DecimalSeparator;
      resultat += w.substr(1);
    }
    resultat += L'E';
    resultat += std::to_wstring(exposantSci);
  } else if (e <= 0) {
    resultat += L'0';
    resultat += settings.DecimalSeparator;
    resultat.append(static_cast<std::size_t>(-e), L'0');
    resultat += w;
  } else if (static_cast<int>(w.size()) <= e) {
    resultat += w;
    resultat.append(static_cast<std::size_t>(e) - w.size(), L'0');
  } else {
    resultat += w.substr(0, static_cast<std::size_t>(e));
    resultat += settings.DecimalSeparator;
    resultat += w.substr(static_cast<std::size_t>(e));
  }
  return resultat;
}

bool TryStrToFloat(std::wstring_view text, double& value, const TFormatSettings& settings) {
  const std::wstring_view t = sansBlancs(text);
  std::string ascii;
  std::size_t i = 0;
  // A '+' is dropped, as std::from_chars takes no leading plus.
  if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) {
    if (t[i] == L'-') ascii += '-';
    ++i;
  }
  int nbChiffres = 0;
  bool separateur = false;
  for (; i < t.size(); ++i) {
    if (chiffre(t[i])) {
      ascii += static_cast<char>(t[i]);
      ++nbChiffres;
    } else if (t[i] == settings.DecimalSeparator && !separateur) {
      ascii += '.';
      separateur = true;
    } else {
      break;
    }
  }
  if (nbChiffres == 0) return false;
  if (i < t.size() && (t[i] == L'E' || t[i] == L'e')) {
    ascii += 'e';
    ++i;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) {
      ascii += static_cast<char>(t[i]);
      ++i;
    }
    int nbExposant = 0;
    for (; i < t.size() && chiffre(t[i]); ++i, ++nbExposant) ascii += static_cast<char>(t[i]);
    if (nbExposant == 0) return false;
  }
  // Anything left rejects the text: "1,2,3" stops at the second comma, and "1 2" at the inner
  // blank.
  if (i != t.size()) return false;
  double v = 0;
  const auto [fin, err] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  // from_chars also fails on out-of-range values such as "1E400"; value is left untouched on every
  // failure.
  if (err != std::errc() || fin != ascii.data() + ascii.size()) return false;
  value = v;
  return true;
}

bool TryStrToFloat(std::wstring_view text, double& value) {
  return TryStrToFloat(text, value, FormatSettings);
}

double StrToFloat(std::wstring_view text, const TFormatSettings& settings) {
  double v = 0;
  if (!TryStrToFloat(text, v, settings)) {
    throw EConvertError(L"'" + std::wstring(text) + L"' n'est pas une valeur à virgule flottante correcte");
  }
  return v;
}

double StrToFloat(std::wstring_view text) { return StrToFloat(text, FormatSettings); }

double StrToFloatDef(std::wstring_view text, double defaut) {
  double v = 0;
  return TryStrToFloat(text, v) ? v : defaut;
}

std::wstring IntToStr(std::int64_t value) { return std::to_wstring(value); }

namespace {

// Blanks are skipped only in front, so "12 " fails. The sign comes before the hex marker, so
// "-$FF" gives -255, and "0x" alone leaves nothing and fails.
bool litEntier(std::wstring_view text, std::int64_t& value) {
  std::wstring_view t = text;
  while (!t.empty() && estBlanc(t.front())) t.remove_prefix(1);
  bool negatif = false;
  if (!t.empty() && (t.front() == L'+' || t.front() == L'-')) {
    negatif = t.front() == L'-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (!t.empty() && t.front() == L'$') {
    base = 16;
    t.remove_prefix(1);
  } else if (t.size() > 1 && t[0] == L'0' && (t[1] == L'x' || t[1] == L'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return false;
  std::uint64_t v = 0;
  for (wchar_t c : t) {
    int d;
    if (chiffre(c)) {
      d = c - L'0';
    } else if (base == 16 && c >= L'a' && c <= L'f') {
      d = c - L'a' + 10;
    } else if (base == 16 && c >= L'A' && c <= L'F') {
      d = c - L'A' + 10;
    } else {
      return false;
    }
    // Rejects before v * base + d would pass the 64-bit maximum.
    if (v > (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(d)) / base) return false;
    v = v * base + static_cast<unsigned>(d);
  }
  // A negative value may reach 2^63, so "-9223372036854775808" is read. 0 - v wraps in unsigned
  // arithmetic, and the cast yields the negative value.
  const std::uint64_t limite = negatif ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (v > limite) return false;
  value = negatif ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
  return true;
}

[[noreturn]] void pasEntier(std::wstring_view text) {
  throw EConvertError(L"'" + std::wstring(text) + L"' n'est pas une valeur entière correcte");
}

}  // namespace

bool TryStrToInt(std::wstring_view text, int& value) {
  std::int64_t v = 0;
  // A value outside int, such as "$80000000" (2147483648), fails and leaves value unchanged.
  if (!litEntier(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    return false;
  }
  value = static_cast<int>(v);
  return true;
}

int StrToInt(std::wstring_view text) {
  int v = 0;
  if (!TryStrToInt(text, v)) pasEntier(text);
  return v;
}

int StrToIntDef(std::wstring_view text, int defaut) {
  int v = 0;
  return TryStrToInt(text, v) ? v : defaut;
}

// Uses the full 64-bit range, with no narrowing.
std::int64_t StrToInt64(std::wstring_view text) {
  std::int64_t v = 0;
  if (!litEntier(text, v)) pasEntier(text);
  return v;
}

int CompareText(std::wstring_view a, std::wstring_view b) { return zylwin::compareSansCasse(a, b); }

bool SameText(std::wstring_view a, std::wstring_view b) { return zylwin::egauxSansCasse(a, b); }

}  // namespace vcl
