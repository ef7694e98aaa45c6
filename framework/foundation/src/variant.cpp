/*
 * Implements a tagged value of one of seven kinds: null, text, integer, double, date, money or
 * boolean. Each kind is a final body class deriving from `corpsDe`. Each body is
 * placement-constructed inside the `Variant`'s own `stockage`, and every conversion dispatches to
 * it virtually. The rule every method keeps is that `stockage` holds exactly one live body: any
 * replacement destroys the old body and then constructs the new one. A body moved out is destroyed
 * at once, and its source `Variant` receives a null body. The `Devient*` methods overwrite the
 * payload in place when the kind already matches.
 */
#include "zyl/variant.h"

#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <locale>
#include <ostream>
#include <sstream>

#include "arrondi.h"
#include "zyl/except.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"

namespace zyl {

variant::~variant() = default;

namespace {

// The names of the kinds in the exceptions of impossible conversions.
constexpr wchar_t const* kChaine = L"chaîne";
constexpr wchar_t const* kEntier = L"entier";
constexpr wchar_t const* kFlottant = L"flottant";
constexpr wchar_t const* kDate = L"date";
constexpr wchar_t const* kMonnaie = L"monnaie";
constexpr wchar_t const* kBooleen = L"booléen";
constexpr wchar_t const* kBooleenMaj = L"Booléen";
constexpr wchar_t const* kDateMaj = L"Date";
constexpr wchar_t const* kValeur = L"Valeur";

// Always throws; the target kind comes first, for example `impossible(kDate, kEntier)` when an
// integer is asked for as a date.
[[noreturn]] void impossible(wchar_t const* cible, wchar_t const* source) {
  throw except::VariantException(cible, source);
}

// The classic locale makes '.' the decimal point and turns off digit grouping, whatever the global
// locale is.
std::wistringstream fluxClassique(std::wstring const& texte) {
  std::wistringstream flux(texte);
  flux.imbue(std::locale::classic());
  return flux;
}

// The bodies, one per kind. This base gives each its kind constant and its
// copy.
template <class Corps, Variant::Type type>
class corpsDe : public variant {
 public:
  Variant::Type TypeReel() const override { return type; }
  // Constructs a copy in raw memory the caller provides, which must not already hold a body, and
  // returns it as the base.
  variant* CopieDans(void* place) const override { return ::new (place) Corps(static_cast<Corps const&>(*this)); }
  // The move leaves this body alive but emptied; every caller in this file destroys it right
  // afterwards. The `static_assert` keeps this override `noexcept`, which `echange` and
  // `Variant`'s move members rely on.
  variant* DeplaceDans(void* place) noexcept override {
    static_assert(std::is_nothrow_move_constructible_v<Corps>, "a body moves without failing");
    return ::new (place) Corps(std::move(static_cast<Corps&>(*this)));
  }
  bool EstNonNul() const override { return type != Variant::tNul; }
  // Printing defaults to the text form; only the money body overrides it.
  std::wstring Imprime() const override { return Chaine(); }
};

class variantNull final : public corpsDe<variantNull, Variant::tNul> {
 public:
  std::wstring Chaine() const override { return {}; }
  long long Entier() const override { return 0; }
  double Flottant() const override { return 0.0; }
  money Monnaie() const override { return money(0); }
  datetime DateTime() const override { return datetime::DateNulle(); }
  bool Booleen() const override { return false; }
  std::wstring SQL() const override { return L"null"; }
  // Parses an empty text, which yields zero with no unit and 0 decimals.
  ValeurPhysique Valeur(std::wstring const&, int) const override { return ValeurPhysique(std::wstring()); }
  bool EstVide() const override { return true; }
  bool EstChaine() const override { return false; }
  bool EstEntier() const override { return false; }
  bool EstFlottant() const override { return false; }
  bool EstBooleen() const override { return false; }
  bool EstMonnaie() const override { return false; }
  bool EstDate() const override { return false; }
  // Null absorbs any addition and stays null.
  variant& Accumule(Variant const&) override { return *this; }
};

class variantChaine final : public corpsDe<variantChaine, Variant::tChaine> {
 public:
  variantChaine() = default;
  explicit variantChaine(std::wstring texte) : texte(std::move(texte)) {}

  std::wstring Chaine() const override { return texte; }

  // The leading integer; a text that has none, or one outside the 64-bit
  // range (the largest value itself included, which marks «nothing read»),
  // cannot be converted.
  long long Entier() const override {
    if (texte.empty()) return 0;
    long long valeur = LLONG_MAX;
    auto flux = fluxClassique(texte);
    // Reads a leading integer after blanks: " 42 x" gives 42, and "abc" fails.
    flux >> valeur;
    if (flux.fail() || valeur == LLONG_MAX) impossible(kEntier, kChaine);
    return valeur;
  }

  // The leading decimal number, '.' as decimal point («3,5» gives 3).
  double Flottant() const override {
    if (texte.empty()) return 0.0;
    double valeur = std::numeric_limits<double>::infinity();
    auto flux = fluxClassique(texte);
    flux >> valeur;
    if (flux.fail() || valeur >= std::numeric_limits<double>::infinity()) impossible(kFlottant, kChaine);
    return valeur;
  }

  money Monnaie() const override { return money(texte); }

  // A blank text is no date at all rather than the current one.
  datetime DateTime() const override {
    // Only space, tab, CR and LF count as blanks here.
    if (texte.find_first_not_of(L" \t\r\n") == std::wstring::npos) return datetime::DateNulle();
    return datetime(texte);
  }

  // Only the first character decides: "1" and "10" are true; "true", "0" and empty text are false.
  bool Booleen() const override { return !texte.empty() && texte.front() == L'1'; }
  std::wstring SQL() const override { return L"'" + StringUtils::EchappePourSQL(texte) + L"'"; }
  ValeurPhysique Valeur(std::wstring const&, int) const override { return ValeurPhysique(texte); }
  bool EstVide() const override { return texte.empty(); }
  // Every test is true for text, although the conversion itself may still throw, as `Entier` does
  // on "abc".
  bool EstChaine() const override { return true; }
  bool EstEntier() const override { return true; }
  bool EstFlottant() const override { return true; }
  bool EstBooleen() const override { return true; }
  bool EstMonnaie() const override { return true; }
  bool EstDate() const override { return true; }

  variant& Accumule(Variant const& autre) override {
    // Concatenates the other value's text: "ab" plus the integer 3 gives "ab3".
    texte += autre.Chaine();
    return *this;
  }

  // Exposes the payload so `Variant` can update it without replacing the body.
  std::wstring& enPlace() { return texte; }

 private:
  std::wstring texte;
};

class variantEntier final : public corpsDe<variantEntier, Variant::tEntier> {
 public:
  explicit variantEntier(long long valeur) : valeur(valeur) {}

  std::wstring Chaine() const override { return to_wstring<long long>(valeur); }
  long long Entier() const override { return valeur; }
  double Flottant() const override { return static_cast<double>(valeur); }
  // The integer counts hundredths.
  money Monnaie() const override { return money(valeur); }
  datetime DateTime() const override { impossible(kDate, kEntier); }
  bool Booleen() const override { return valeur != 0; }
  std::wstring SQL() const override { return to_wstring<long long>(valeur); }
  // The integer is the raw count: 1234 with unit "kg" and 2 decimals prints "12.34 kg".
  ValeurPhysique Valeur(std::wstring const& unite, int decimales) const override {
    return ValeurPhysique(valeur, unite, decimales);
  }
  bool EstVide() const override { return false; }
  bool EstChaine() const override { return true; }
  bool EstEntier() const override { return true; }
  bool EstFlottant() const override { return true; }
  bool EstBooleen() const override { return true; }
  bool EstMonnaie() const override { return true; }
  bool EstDate() const override { return false; }

  // A sum beyond the 64-bit range has no integer: refused as a conversion
  // would be, the value unchanged.
  variant& Accumule(Variant const& autre) override {
    long long somme = 0;
    // The builtin reports overflow before anything is stored; an `Entier` of the other value that
    // throws also leaves the sum untouched.
    if (__builtin_add_overflow(valeur, autre.Entier(), &somme)) impossible(kEntier, kEntier);
    valeur = somme;
    return *this;
  }

  long long& enPlace() { return valeur; }

 private:
  long long valeur;
};

class variantFlottant final : public corpsDe<variantFlottant, Variant::tFlottant> {
 public:
  explicit variantFlottant(double valeur) : valeur(valeur) {}

  std::wstring Chaine() const override { return to_wstring<double>(valeur); }

  // Truncated toward zero; a NaN or a value beyond the 64-bit range has no
  // integer.
  long long Entier() const override {
    // 2^63 is exact as a double while `LLONG_MAX` is not, so the test against [-2^63, 2^63)
    // accepts exactly the representable range. A NaN fails both comparisons and is refused.
    // Example: -3.9 truncates to -3.
    constexpr double deuxPuissance63 = 9223372036854775808.0;
    double const tronque = std::trunc(valeur);
    if (!(tronque < deuxPuissance63 && tronque >= -deuxPuissance63)) impossible(kEntier, kFlottant);
    return static_cast<long long>(tronque);
  }

  double Flottant() const override { return valeur; }

  money Monnaie() const override {
    // Checks that the amount in hundredths is representable, with the helper `ValeurPhysique` also
    // uses, before `money` is built from the double itself.
    if (!detail::tronqueAuMillionieme(valeur * 100.0)) impossible(kMonnaie, kFlottant);
    return money(valeur);
  }

  datetime DateTime() const override { impossible(kDate, kFlottant); }
  // A NaN is not zero, hence true.
  bool Booleen() const override { return valeur != 0.0; }
  std::wstring SQL() const override { return to_wstring<double>(valeur); }
  ValeurPhysique Valeur(std::wstring const& unite, int decimales) const override {
    return ValeurPhysique(valeur, unite, decimales);
  }
  bool EstVide() const override { return false; }
  bool EstChaine() const override { return true; }
  bool EstEntier() const override { return true; }
  bool EstFlottant() const override { return true; }
  bool EstBooleen() const override { return true; }
  bool EstMonnaie() const override { return true; }
  bool EstDate() const override { return false; }

  variant& Accumule(Variant const& autre) override {
    valeur += autre.Flottant();
    return *this;
  }

  double& enPlace() { return valeur; }

 private:
  double valeur;
};

class variantDate final : public corpsDe<variantDate, Variant::tDate> {
 public:
  explicit variantDate(datetime const& valeur) : date(std::make_unique<datetime>(valeur)) {}
  // Takes a date-time already made (never null).
  explicit variantDate(std::unique_ptr<datetime> valeur) noexcept : date(std::move(valeur)) {}
  // A deep copy: each body owns its own date-time.
  variantDate(variantDate const& autre) : corpsDe(autre), date(std::make_unique<datetime>(*autre.date)) {}
  // Leaves the source's pointer null; a moved-from body is only ever destroyed afterwards, never
  // read.
  variantDate(variantDate&&) noexcept = default;

  std::wstring Chaine() const override { return date->ToString(); }
  long long Entier() const override { impossible(kEntier, kDate); }
  double Flottant() const override { impossible(kFlottant, kDate); }
  money Monnaie() const override { impossible(kMonnaie, kDate); }
  datetime DateTime() const override { return *date; }
  bool Booleen() const override { return !date->EstNulle(); }
  std::wstring SQL() const override { return date->PourSQL(); }
  ValeurPhysique Valeur(std::wstring const&, int) const override { impossible(kValeur, kDateMaj); }
  bool EstVide() const override { return date->EstNulle(); }
  bool EstChaine() const override { return true; }
  bool EstEntier() const override { return true; }
  bool EstFlottant() const override { return true; }
  bool EstBooleen() const override { return false; }
  bool EstMonnaie() const override { return false; }
  bool EstDate() const override { return false; }
  // Adding to a date has no meaning: the framework's exception, so that
  // the handlers of a report or a form catch it.
  variant& Accumule(Variant const&) override { throw except::ZYLException(L"Erreur", L"non implémenté", L""); }

  datetime& enPlace() { return *date; }

 private:
  // A date-time is too large for the value's room; dates are few in a row.
  // Never null.
  std::unique_ptr<datetime> date;
};

class variantBooleen final : public corpsDe<variantBooleen, Variant::tBooleen> {
 public:
  explicit variantBooleen(bool valeur) : valeur(valeur) {}

  // "1" and "0" read back through the text body's `Booleen`.
  std::wstring Chaine() const override { return valeur ? L"1" : L"0"; }
  long long Entier() const override { return valeur ? 1 : 0; }
  double Flottant() const override { return valeur ? 1.0 : 0.0; }
  money Monnaie() const override { impossible(kMonnaie, kBooleenMaj); }
  datetime DateTime() const override { impossible(kDate, kBooleenMaj); }
  bool Booleen() const override { return valeur; }
  std::wstring SQL() const override { return Chaine(); }
  ValeurPhysique Valeur(std::wstring const&, int) const override { impossible(kValeur, kBooleenMaj); }
  bool EstVide() const override { return false; }
  bool EstChaine() const override { return true; }
  bool EstEntier() const override { return true; }
  bool EstFlottant() const override { return true; }
  bool EstBooleen() const override { return true; }
  bool EstMonnaie() const override { return false; }
  bool EstDate() const override { return false; }

  variant& Accumule(Variant const& autre) override {
    // The other value's conversion always runs first, so its exception leaves this value
    // unchanged; once true, the value stays true.
    valeur = autre.Booleen() || valeur;
    return *this;
  }

  bool& enPlace() { return valeur; }

 private:
  bool valeur;
};

class variantMonnaie final : public corpsDe<variantMonnaie, Variant::tMonnaie> {
 public:
  explicit variantMonnaie(money const& valeur) : valeur(valeur) {}

  std::wstring Chaine() const override { return valeur.ToString(); }
  // Whole units, truncated toward zero.
  long long Entier() const override { return valeur.Valeur() / 100; }
  double Flottant() const override { return valeur.ToDouble(); }
  money Monnaie() const override { return valeur; }
  datetime DateTime() const override { impossible(kDate, kMonnaie); }
  bool Booleen() const override { impossible(kBooleen, kMonnaie); }
  // Writes the count of hundredths, so 12.99 becomes 1299.
  std::wstring SQL() const override { return to_wstring<long long>(valeur.Valeur()); }
  std::wstring Imprime() const override { return valeur.ToStringEx(); }
  ValeurPhysique Valeur(std::wstring const& unite, int decimales) const override {
    // Passes the count of hundredths as the raw count: with 2 decimals, 1299 prints as 12.99.
    return ValeurPhysique(valeur.Valeur(), unite, decimales);
  }
  bool EstVide() const override { return false; }
  bool EstChaine() const override { return true; }
  bool EstEntier() const override { return true; }
  bool EstFlottant() const override { return true; }
  bool EstBooleen() const override { return false; }
  bool EstMonnaie() const override { return true; }
  bool EstDate() const override { return false; }

  // The same for a count of hundredths.
  variant& Accumule(Variant const& autre) override {
    long long somme = 0;
    // Example: 1299 plus 1 gives 1300; the other value is converted with `Monnaie`, which may
    // itself throw first.
    if (__builtin_add_overflow(valeur.Valeur(), autre.Monnaie().Valeur(), &somme)) impossible(kMonnaie, kMonnaie);
    valeur = money(somme);
    return *this;
  }

  money& enPlace() { return valeur; }

 private:
  money valeur;
};

// Created with the library, as callers expect of the shared null value.
[[maybe_unused]] Variant const& nulAuChargement = Variant::VARNUL();

}  // namespace

// Constructs a body in `stockage`; the caller guarantees that no live body is there. The assertion
// checks each kind's size and alignment at compile time.
template <class Corps, class... Arguments>
void Variant::pose(Arguments&&... arguments) {
  static_assert(sizeof(Corps) <= tailleCorps && alignof(Corps) <= alignementCorps, "every body fits in the value");
  ::new (static_cast<void*>(stockage)) Corps(std::forward<Arguments>(arguments)...);
}

Variant::Variant() { pose<variantNull>(); }
// If `CopieDans` throws, construction fails and no destructor runs on an empty `stockage`.
Variant::Variant(Variant const& autre) : gere_flux() { autre.corps()->CopieDans(stockage); }
// The source ends as a valid null value, not as an emptied body.
Variant::Variant(Variant&& autre) noexcept : gere_flux() {
  autre.corps()->DeplaceDans(stockage);
  autre.corps()->~variant();
  autre.pose<variantNull>();
}
Variant::Variant(long long valeur) { pose<variantEntier>(valeur); }
// `long` and `int` both become the 64-bit integer kind.
Variant::Variant(long valeur) { pose<variantEntier>(valeur); }
Variant::Variant(int valeur) { pose<variantEntier>(valeur); }
Variant::Variant(bool valeur) { pose<variantBooleen>(valeur); }
Variant::Variant(std::wstring const& texte) { pose<variantChaine>(texte); }
// A null pointer gives an empty text, not the null kind.
Variant::Variant(wchar_t const* texte) {
  pose<variantChaine>(texte != nullptr ? std::wstring(texte) : std::wstring());
}
Variant::Variant(double valeur) { pose<variantFlottant>(valeur); }
Variant::Variant(datetime const& valeur) { pose<variantDate>(valeur); }
Variant::Variant(money const& valeur) { pose<variantMonnaie>(valeur); }
// `stockage` is raw bytes, so the body's virtual destructor is the only cleanup.
Variant::~Variant() { corps()->~variant(); }

// Rotates through a stack buffer: this body goes to `tampon`, the other's body comes here, then
// `tampon` goes to the other. Each move is followed by destroying its source. The self check
// avoids destroying a body that is about to be moved onto itself.
void Variant::echange(Variant& autre) noexcept {
  if (this == &autre) return;
  alignas(std::max_align_t) unsigned char tampon[tailleCorps];
  variant* const transit = corps()->DeplaceDans(tampon);
  corps()->~variant();
  autre.corps()->DeplaceDans(stockage);
  autre.corps()->~variant();
  transit->DeplaceDans(autre.stockage);
  transit->~variant();
}

Variant& Variant::operator=(Variant const& autre) {
  if (this != &autre) {
    // The copy is complete before the old value goes.
    Variant copie(autre);
    // If the copy throws, this value is unchanged.
    echange(copie);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& autre) noexcept {
  if (this != &autre && corps()->TypeReel() == tNul) {
    // Nothing to hand back: the other's body moves in, as a field being
    // loaded receives its value.
    remplace(autre);
    return *this;
  }
  // Otherwise a swap: the old value ends up in `autre`, and its owner destroys it.
  echange(autre);
  return *this;
}

// Requires `autre` to be another value; afterwards `autre` holds null.
void Variant::remplace(Variant& autre) noexcept {
  corps()->~variant();
  autre.corps()->DeplaceDans(stockage);
  autre.corps()->~variant();
  autre.pose<variantNull>();
}

// Destroys the old body only when it is text or a date; every caller constructs the new body right
// after.
inline void Variant::libere(Type type) noexcept {
  if (type == tChaine || type == tDate) corps()->~variant();
}

// Returns the emptied text for the caller to fill. An existing text body keeps its capacity. The
// reference lasts until the value changes kind.
std::wstring& Variant::ChaineEnPlace() {
  Type const type = corps()->TypeReel();
  if (type == tChaine) {
    auto& texte = static_cast<variantChaine*>(corps())->enPlace();
    texte.clear();
    return texte;
  }
  // An empty text takes no memory: nothing can fail once the old body is
  // gone.
  libere(type);
  pose<variantChaine>();
  return static_cast<variantChaine*>(corps())->enPlace();
}

void Variant::DevientNul() noexcept {
  Type const type = corps()->TypeReel();
  if (type == tNul) return;
  libere(type);
  pose<variantNull>();
}

// Same kind: only the payload is overwritten; otherwise the old body is released and an integer
// body constructed. The other `Devient*` methods follow this pattern.
void Variant::DevientEntier(long long valeur) noexcept {
  Type const type = corps()->TypeReel();
  if (type == tEntier) {
    static_cast<variantEntier*>(corps())->enPlace() = valeur;
    return;
  }
  libere(type);
  pose<variantEntier>(valeur);
}

void Variant::DevientFlottant(double valeur) noexcept {
  Type const type = corps()->TypeReel();
  if (type == tFlottant) {
    static_cast<variantFlottant*>(corps())->enPlace() = valeur;
    return;
  }
  libere(type);
  pose<variantFlottant>(valeur);
}

void Variant::DevientBooleen(bool valeur) noexcept {
  Type const type = corps()->TypeReel();
  if (type == tBooleen) {
    static_cast<variantBooleen*>(corps())->enPlace() = valeur;
    return;
  }
  libere(type);
  pose<variantBooleen>(valeur);
}

void Variant::DevientMonnaie(money const& valeur) noexcept {
  Type const type = corps()->TypeReel();
  if (type == tMonnaie) {
    static_cast<variantMonnaie*>(corps())->enPlace() = valeur;
    return;
  }
  libere(type);
  pose<variantMonnaie>(valeur);
}

void Variant::DevientDate(datetime const& valeur) {
  Type const type = corps()->TypeReel();
  if (type == tDate) {
    static_cast<variantDate*>(corps())->enPlace() = valeur;
    return;
  }
  // The date-time is made before the old body goes.
  auto nouvelle = std::make_unique<datetime>(valeur);
  libere(type);
  pose<variantDate>(std::move(nouvelle));
}

void Variant::DevientChaine(std::wstring_view texte) {
  Type const type = corps()->TypeReel();
  if (type == tChaine) {
    // assign makes any larger room before it lets the old text go.
    static_cast<variantChaine*>(corps())->enPlace().assign(texte);
    return;
  }
  // Built before the old body goes, so a failed allocation leaves the old value.
  std::wstring nouveau(texte);
  libere(type);
  pose<variantChaine>(std::move(nouveau));
}

Variant const& Variant::VARNUL() {
  // A function-local static, initialised once even under concurrent first calls.
  static Variant const nul;
  return nul;
}

Variant::Type Variant::TypeReel() const { return corps()->TypeReel(); }
std::wstring Variant::Chaine() const { return corps()->Chaine(); }
long long Variant::Entier() const { return corps()->Entier(); }
double Variant::Flottant() const { return corps()->Flottant(); }
money Variant::Monnaie() const { return corps()->Monnaie(); }
datetime Variant::DateTime() const { return corps()->DateTime(); }
bool Variant::Booleen() const { return corps()->Booleen(); }
std::wstring Variant::SQL() const { return corps()->SQL(); }
std::wstring Variant::Imprime() const { return corps()->Imprime(); }

ValeurPhysique Variant::Valeur(std::wstring const& unite, int decimales) const {
  return corps()->Valeur(unite, decimales);
}

// False for null, for empty text and for a null date.
bool Variant::DonneesPresentes() const { return !corps()->EstVide(); }
bool Variant::EstChaine() const { return corps()->EstChaine(); }
bool Variant::EstEntier() const { return corps()->EstEntier(); }
bool Variant::EstFlottant() const { return corps()->EstFlottant(); }
bool Variant::EstMonnaie() const { return corps()->EstMonnaie(); }
bool Variant::EstBooleen() const { return corps()->EstBooleen(); }
bool Variant::EstDate() const { return corps()->EstDate(); }

// A failing conversion throws before `remplace`, so the value is unchanged; for example, text
// "abc" to `tEntier` throws. A target handled by no case, such as `tNul`, leaves `nouveau` null
// and so nulls the value.
void Variant::Convertit(Type type) {
  if (TypeReel() == type) return;
  // The new value is complete before the old one goes.
  Variant nouveau;
  switch (type) {
    case tChaine:
      // `nouveau` is null here, so the move assignment takes the `remplace` path.
      nouveau = Variant(corps()->Chaine());
      break;
    case tEntier:
      nouveau = Variant(corps()->Entier());
      break;
    case tFlottant:
      nouveau = Variant(corps()->Flottant());
      break;
    case tDate:
      nouveau = Variant(corps()->DateTime());
      break;
    case tBooleen:
      nouveau = Variant(corps()->Booleen());
      break;
    case tMonnaie:
      nouveau = Variant(corps()->Monnaie());
      break;
    default:
      break;
  }
  remplace(nouveau);
}

// The left side's kind decides: integer 1 plus text "2" gives 3, while text "1" plus integer 2
// gives "12".
Variant& Variant::operator+=(Variant const& autre) {
  corps()->Accumule(autre);
  return *this;
}

// Compares text forms: integer 1 equals text "1".
bool Variant::operator==(Variant const& autre) const { return Chaine() == autre.Chaine(); }

// The pointer stays valid until the next `ChaineC` call on this value or its destruction, since
// the cached string is overwritten each time.
wchar_t const* Variant::ChaineC() const {
  std::wstring texte = Chaine();
  if (chaineC) {
    *chaineC = std::move(texte);
  } else {
    chaineC = std::make_unique<std::wstring>(std::move(texte));
  }
  return chaineC->c_str();
}

std::wostream& Variant::ToStream(std::wostream& flux) const { return flux << Chaine(); }

// Always throws; a value cannot be read from a stream.
std::wistream& Variant::FromStream(std::wistream&) {
  throw except::ZYLException(L"Erreur", L"Non implémenté", L"");
}

}  // namespace zyl
