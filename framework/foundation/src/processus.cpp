#include "zyl/processus.h"

#include <string_view>
#include <utility>

#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/log.h"
#include "zyl/observateur.h"
#include "zyl/textes.h"
#include "zylwin/process.h"
#include "zylwin/shell.h"

namespace zyl::utils {

namespace {

constexpr wchar_t const* interpreteur = L"/bin/sh";
constexpr auto periodeRelais = std::chrono::milliseconds(50);
// Values that name variables are expanded again; a chain deeper than this
// is a loop (a variable that names itself, or two that name each other).
constexpr int expansionsMax = 32;

std::wstring etendToutesLesVariables(std::wstring const& commande) {
  std::wstring etendue = commande;
  for (int passe = 0; FileUtils::PossedeVariables(etendue); ++passe) {
    if (passe == expansionsMax)
      throw except::ZYLException(L"Chemin mal formé",
                                 L"Les variables d'environnement de " + commande + L" se citent sans fin", L"");
    etendue = FileUtils::EtendVariables(etendue);
  }
  return etendue;
}

[[noreturn]] void impossibleDExecuter(std::wstring const& commande, wchar_t const* raison) {
  throw except::ZYLException(L"Erreur", L"Impossible d'exécuter " + commande + L" car " + raison, L"");
}

// The length of the text without the bytes of a UTF-8 sequence cut short at
// its end.
std::size_t finDesSequencesCompletes(std::string const& octets) {
  std::size_t debut = octets.size();
  // At most three continuation bytes go back to the lead byte.
  for (int i = 0; i < 3 && debut > 0 && (static_cast<unsigned char>(octets[debut - 1]) & 0xC0) == 0x80; ++i) --debut;
  if (debut == 0) return octets.size();
  auto const tete = static_cast<unsigned char>(octets[debut - 1]);
  std::size_t longueur = 0;
  if ((tete & 0xE0) == 0xC0)
    longueur = 2;
  else if ((tete & 0xF0) == 0xE0)
    longueur = 3;
  else if ((tete & 0xF8) == 0xF0)
    longueur = 4;
  std::size_t const presents = octets.size() - (debut - 1);
  return longueur > presents ? debut - 1 : octets.size();
}

// The text of one output, chunk after chunk.
class Decodeur {
 public:
  std::wstring decode(std::string_view morceau) {
    attente_.append(morceau.substr(0, morceau.find('\0')));
    std::size_t const fin = finDesSequencesCompletes(attente_);
    std::wstring texte = oemToUtf16(attente_.substr(0, fin));
    attente_.erase(0, fin);
    return texte;
  }
  // What is left when the output has ended.
  std::wstring reste() { return oemToUtf16(std::exchange(attente_, {})); }

 private:
  std::string attente_;
};

void relaie(observateur& obs, std::wstring const& texte) {
  if (texte.empty()) return;
  obs.Message(MsgObs(texte));
  log::info(texte);
}

}  // namespace

bool ExecuteCmd(std::wstring const& commande) {
  log::info(L"Exécution de " + commande + L"...");
  log::info(L"Exécution de " + std::wstring(interpreteur) + L" -c \"" + commande + L"\"...");
  bool const demarree = zylwin::ExecuteCommande(commande, interpreteur).demarree();
  log::info(std::wstring(L"Exécution terminée - valeur de retour : ") + (demarree ? L"1" : L"0"));
  return demarree;
}

void Execute(std::wstring const& chemin) {
  zylwin::ShellExecuteW(nullptr, L"open", chemin.c_str(), nullptr, nullptr, zylwin::SW_SHOWDEFAULT);
}

void ExecuteEtEspionne(std::wstring const& commande, observateur* obs) {
  std::wstring const etendue = etendToutesLesVariables(commande);
  // There is no program to start in an empty command line.
  if (etendue.find_first_not_of(L" \t\r\n") == std::wstring::npos)
    impossibleDExecuter(etendue, L"CreateProcess a échoué.");

  Decodeur sortie;
  Decodeur erreurs;
  zylwin::RelaisSorties relais;
  if (obs != nullptr)
    relais = [&](zylwin::Flux flux, std::string_view morceau) {
      relaie(*obs, (flux == zylwin::Flux::Sortie ? sortie : erreurs).decode(morceau));
    };
  zylwin::FinCommande const fin = zylwin::ExecuteEtRelaie(etendue, relais, periodeRelais, interpreteur);
  switch (fin.echec) {
    case zylwin::EchecLancement::Pipes:
      impossibleDExecuter(etendue, L"la création des pipes a échoué.");
    case zylwin::EchecLancement::Creation:
      impossibleDExecuter(etendue, L"CreateProcess a échoué.");
    case zylwin::EchecLancement::Aucun:
      break;
  }
  if (obs != nullptr) {
    relaie(*obs, sortie.reste());
    relaie(*obs, erreurs.reste());
  }
}

}  // namespace zyl::utils
