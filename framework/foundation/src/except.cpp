/*
 * Defines a family of exceptions that carry a title, a message and a debug text, each logging one
 * error line from the base constructor. Subclasses compose those three texts from their own
 * fields. Some of them rewrite message or debug in their constructor body, after the line has
 * already been written. The getters hand out pointers into the members, valid while the exception
 * lives and the member is unchanged.
 */
#include "zyl/except.h"

#include "zyl/log.h"
#include "zylwin/kernel.h"

namespace zyl::except {

ZYLException::ZYLException(std::wstring const& titre, std::wstring const& message, std::wstring const& debug)
    : titre(titre), message(message), debug(debug) {
  // Last step of every construction, so that each member of the family
  // writes its line once, thrown or not.
  loggue();
}

ZYLException::~ZYLException() = default;

void ZYLException::loggue() const {
  std::wstring ligne = titre + L" : " + message;
  if (!debug.empty()) ligne += L" (" + debug + L")";
  zyl::log::error(ligne);
}

wchar_t const* ZYLException::getMessage() const { return message.c_str(); }
wchar_t const* ZYLException::getTitre() const { return titre.c_str(); }
wchar_t const* ZYLException::getDebug() const { return debug.c_str(); }

MauvaisFormat::MauvaisFormat(std::wstring const& champ, std::wstring const& valeur, std::wstring const& type)
    : ZYLException(L"Mauvais format de données", L"", champ + valeur + type), champ(champ), valeur(valeur), type(type) {
  // The logged line carries the empty message and the debug text champ, valeur and type run
  // together. The message built here, for example champ(type)=valeur, is what getMessage returns.
  message = champ + L"(" + type + L")=" + valeur;
}

namespace {
// Read before anything else: writing the log line may itself set the
// thread's last error.
std::uint32_t derniereErreur() { return zylwin::GetLastError(); }
}  // namespace

ErreurWindows::ErreurWindows() : ErreurWindows(derniereErreur()) {}

ErreurWindows::ErreurWindows(std::uint32_t code) : ZYLException(L"Erreur API Windows", L"", L""), code(code) {
  std::wstring texte = zylwin::FormatMessageW(code);
  if (texte.empty()) texte = L"erreur inconnue";
  // An empty system text is replaced so the message never ends on the colon; the base line was
  // already logged with empty texts.
  message = L"Erreur système : " + texte;
  debug = L"Numéro d'erreur windows : " + std::to_wstring(code);
}

BDException::BDException(std::wstring const& base, std::wstring const& message, std::wstring const& debug)
    : ZYLException(L"Erreur de base de données", message, debug),
      base(base),
      debugBase(titre + L" ' " + message + L"(" + base + L")") {}

wchar_t const* BDException::getDebug() const { return debugBase.c_str(); }

ErreurLogin::ErreurLogin(std::wstring const& base, std::wstring const& message)
    : BDException(base, L"Erreur de connexion " + message, L"") {}

ErreurContrainteMetier::ErreurContrainteMetier(std::wstring const& champ, std::wstring const& message,
                                               std::wstring const& debug)
    : ZYLException(L"Contrainte métier", L"'" + message + L"' sur le champ '" + champ + L"'", debug), champ(champ) {}

VariantException::VariantException(std::wstring const& cible, std::wstring const& source)
    : ZYLException(L"Erreur de conversion Variant", L"La conversion demandée est impossible", L""),
      cible(cible),
      source(source) {}

MauvaisFormatDate::MauvaisFormatDate(std::wstring const& titre, std::wstring const& message, std::wstring const& debug)
    : ZYLException(titre, message, debug) {}

EtatInexistant::EtatInexistant(std::wstring const& fichier)
    : ZYLException(L"Etat inexistant", fichier, fichier), fichier(fichier) {
  // As in BadPrinter, the logged line carries only the bare file name; getMessage returns this
  // sentence.
  message = L"L'état " + fichier + L" n'existe pas.";
}

EtatIllisible::EtatIllisible(std::wstring const& fichier, std::wstring const& raison)
    : ZYLException(L"Etat illisible", L"L'état " + fichier + L" ne peut être lu : " + raison + L".", L""),
      fichier(fichier) {}

BadPrinter::BadPrinter(std::wstring const& imprimante)
    : ZYLException(L"Mauvaise imprimante", imprimante, imprimante), imprimante(imprimante) {
  message = L"L'imprimante " + imprimante + L" n'existe pas sur ce système.";
}

}  // namespace zyl::except
