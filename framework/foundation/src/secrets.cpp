/*
 * Supplies an encryption key and a password salt, each read once from an environment variable or
 * else from a built-in default. It also computes a salted MD5 hash of passwords. Both values are
 * cached in function-local optionals on first use. reinitialisePourTest empties both caches, so
 * the next call reads the environment again.
 */
#include "zyl/secrets.h"

#include <algorithm>
#include <optional>

#include <openssl/evp.h>

#include "zyl/defauts.h"
#include "zyl/except.h"
#include "zyl/textes.h"
#include "zylwin/kernel.h"

namespace zyl::secrets {

namespace {

constexpr std::size_t kLongueurCle = 27;
constexpr std::size_t kLongueurSel = 30;

bool estLettreMajuscule(wchar_t c) { return c >= L'A' && c <= L'Z'; }

bool estCaractereDeSel(wchar_t c) {
  // Printable ASCII less the characters that would need quoting somewhere.
  return c > 0x20 && c < 0x7F && c != L'\'' && c != L'"' && c != L'\\';
}

// The variable's value when set, else the built-in default; a value that
// fails the test raises an exception that never quotes it.
std::wstring litReglage(wchar_t const* variable, char const* defaut, std::size_t longueur, bool (*accepte)(wchar_t),
                        wchar_t const* forme) {
  std::optional<std::wstring> valeur = zylwin::GetEnv(variable);
  // Only a value taken from the environment is tested; the default is returned as it is.
  if (!valeur) return std::wstring(defaut, defaut + std::char_traits<char>::length(defaut));
  if (valeur->size() != longueur || !std::all_of(valeur->begin(), valeur->end(), accepte))
    throw except::ZYLException(L"Erreur de configuration",
                               std::wstring(L"La variable d'environnement ") + variable + L" doit contenir " + forme + L".",
                               L"");
  return *valeur;
}

std::optional<std::u16string>& cle() {
  static std::optional<std::u16string> c;
  return c;
}

std::optional<std::string>& sel() {
  static std::optional<std::string> s;
  return s;
}

}  // namespace

std::u16string const& cleChiffrement() {
  if (!cle()) {
    std::wstring const lue = litReglage(L"ZYL_CLE_CHIFFREMENT", defauts::cleChiffrement, kLongueurCle,
                                        estLettreMajuscule, L"exactement 27 lettres majuscules de A à Z");
    // Each wide character becomes one char16_t. The accepted letters A to Z are all ASCII, so none
    // of them changes.
    cle() = std::u16string(lue.begin(), lue.end());
  }
  return *cle();
}

std::string const& selMotDePasse() {
  if (!sel()) {
    std::wstring const lu =
        litReglage(L"ZYL_SEL_MOTDEPASSE", defauts::selMotDePasse, kLongueurSel, estCaractereDeSel,
                   L"exactement 30 caractères ASCII imprimables, sans espace, guillemet, apostrophe ni barre oblique "
                   L"inverse");
    // Each character is narrowed to char. The test keeps environment values within printable
    // ASCII.
    sel() = std::string(lu.begin(), lu.end());
  }
  return *sel();
}

std::wstring empreinteMotDePasse(std::wstring const& motDePasse) {
  // The salt bytes come before the UTF-8 bytes of the password.
  std::string const octets = selMotDePasse() + toUtf8(motDePasse);
  unsigned char empreinte[EVP_MAX_MD_SIZE];
  unsigned int taille = 0;
  if (EVP_Digest(octets.data(), octets.size(), empreinte, &taille, EVP_md5(), nullptr) != 1)
    throw except::ZYLException(L"Erreur", L"Le calcul de l'empreinte du mot de passe a échoué", L"");
  static constexpr wchar_t kChiffres[] = L"0123456789abcdef";
  std::wstring hexa;
  hexa.reserve(2 * taille);
  // Each byte gives two lowercase digits, high half first, so 0x3A gives "3a". MD5's 16 bytes make
  // 32 characters.
  for (unsigned int i = 0; i < taille; ++i) {
    hexa += kChiffres[empreinte[i] >> 4];
    hexa += kChiffres[empreinte[i] & 0x0F];
  }
  return hexa;
}

void reinitialisePourTest() {
  cle().reset();
  sel().reset();
}

}  // namespace zyl::secrets
