#include "zyl/metier/tri/OrdreSQL.h"

#include <cwctype>

#include "zyl/except.h"

namespace zyl::metier::tri {

namespace {

// A recursive-descent reader of the grammar in the header. Calls nest only
// through parentheses, and their depth is bounded so that a hostile text
// cannot exhaust the stack.
class Lecteur {
 public:
  explicit Lecteur(std::wstring const& texte) : t_(texte) {}

  bool liste() {
    blancs();
    if (fini()) return true;
    do {
      if (!element()) return false;
    } while (symbole(L','));
    return fini();
  }

 private:
  static constexpr int kProfondeurMax = 16;

  static bool lettre(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
  static bool chiffre(wchar_t c) { return c >= L'0' && c <= L'9'; }

  bool fini() {
    blancs();
    return i_ == t_.size();
  }
  void blancs() {
    while (i_ < t_.size() && (t_[i_] == L' ' || t_[i_] == L'\t' || t_[i_] == L'\r' || t_[i_] == L'\n')) ++i_;
  }
  bool symbole(wchar_t c) {
    blancs();
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // An identifier at the position, or empty text.
  std::wstring identifiant() {
    blancs();
    std::size_t const debut = i_;
    if (i_ < t_.size() && lettre(t_[i_])) {
      while (i_ < t_.size() && (lettre(t_[i_]) || chiffre(t_[i_]))) ++i_;
    }
    return t_.substr(debut, i_ - debut);
  }
  static bool egal(std::wstring const& mot, wchar_t const* motCle) {
    std::size_t k = 0;
    for (; motCle[k] != L'\0'; ++k) {
      if (k >= mot.size() || static_cast<wchar_t>(std::towupper(static_cast<wint_t>(mot[k]))) != motCle[k]) return false;
    }
    return k == mot.size();
  }
  // Reads a keyword when it comes next; leaves the position otherwise.
  bool motCle(wchar_t const* mot) {
    std::size_t const avant = i_;
    if (egal(identifiant(), mot)) return true;
    i_ = avant;
    return false;
  }

  // A sort text comes from settings files too: it may call only the text
  // and number functions a sort needs, never one that waits, locks or
  // writes (it would run once per row).
  static bool fonctionPermise(std::wstring const& nom) {
    static wchar_t const* const permises[] = {L"SUBSTR", L"SUBSTRING", L"LEFT",   L"RIGHT",       L"LOWER",
                                              L"UPPER",  L"UNACCENT",  L"COALESCE", L"NULLIF",    L"LENGTH",
                                              L"CHAR_LENGTH", L"TRIM", L"ABS"};
    for (wchar_t const* permise : permises) {
      if (egal(nom, permise)) return true;
    }
    return false;
  }

  bool expression(int profondeur) {
    if (profondeur > kProfondeurMax) return false;
    blancs();
    if (i_ < t_.size() && chiffre(t_[i_])) {
      while (i_ < t_.size() && chiffre(t_[i_])) ++i_;
      return true;
    }
    std::wstring const nom = identifiant();
    if (nom.empty()) return false;
    if (symbole(L'(')) {
      if (!fonctionPermise(nom)) return false;
      if (symbole(L')')) return true;
      do {
        if (!expression(profondeur + 1)) return false;
      } while (symbole(L','));
      return symbole(L')');
    }
    while (symbole(L'.')) {
      if (identifiant().empty()) return false;
    }
    return true;
  }

  bool element() {
    if (!expression(0)) return false;
    if (!motCle(L"ASC")) motCle(L"DESC");
    if (motCle(L"NULLS")) return motCle(L"FIRST") || motCle(L"LAST");
    return true;
  }

  std::wstring const& t_;
  std::size_t i_ = 0;
};

}  // namespace

bool EstOrdreValide(std::wstring const& ordre) { return Lecteur(ordre).liste(); }

void VerifieOrdre(std::wstring const& ordre) {
  if (!EstOrdreValide(ordre)) throw except::ZYLException(L"Erreur", L"Clé de tri invalide : " + ordre, L"");
}

bool EstOrdreVide(std::wstring const& ordre) {
  return ordre.find_first_not_of(L" \t\r\n") == std::wstring::npos;
}

std::wstring OrdreEffectif(std::wstring const& ordre, std::wstring const& parDefaut) {
  VerifieOrdre(ordre);
  return EstOrdreVide(ordre) ? parDefaut : ordre;
}

}  // namespace zyl::metier::tri
