#include "zyl/processus.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/log.h"
#include "zyl/observateur.h"
#include "zyl/textes.h"
#include "zylwin/kernel.h"
#include "zylwin/process.h"
#include "zylwin/shell.h"
#include "zylwin/text.h"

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

// One pass of the Windows interpreter's expansion: %NAME% of a defined
// variable becomes its value; an undefined name or a lone '%' stays as
// written, its closing '%' free to open the next name.
std::wstring etendVariablesDefinies(std::wstring const& texte) {
  std::wstring resultat;
  std::size_t lecture = 0;
  for (;;) {
    auto const ouvrant = texte.find(L'%', lecture);
    auto const fermant = ouvrant == std::wstring::npos ? std::wstring::npos : texte.find(L'%', ouvrant + 1);
    if (fermant == std::wstring::npos) {
      resultat.append(texte, lecture, std::wstring::npos);
      return resultat;
    }
    std::wstring const nom = texte.substr(ouvrant + 1, fermant - ouvrant - 1);
    auto const valeur = nom.empty() ? std::nullopt : zylwin::GetEnv(nom);
    if (valeur) {
      resultat.append(texte, lecture, ouvrant - lecture);
      resultat += *valeur;
      lecture = fermant + 1;
    } else {
      resultat.append(texte, lecture, fermant - lecture);
      lecture = fermant;
    }
  }
}

// Passes until nothing changes; a value that keeps naming variables past
// the limit is a loop, and nothing is run.
std::optional<std::wstring> etendCommeLInterpreteur(std::wstring const& commande) {
  std::wstring etendue = commande;
  for (int passe = 0; passe <= expansionsMax; ++passe) {
    std::wstring suivante = etendVariablesDefinies(etendue);
    if (suivante == etendue) return etendue;
    etendue = std::move(suivante);
  }
  return std::nullopt;
}

[[noreturn]] void impossibleDExecuter(std::wstring const& commande, wchar_t const* raison) {
  throw except::ZYLException(L"Erreur", L"Impossible d'exécuter " + commande + L" car " + raison, L"");
}

// A text that names an existing file as a whole runs as that program: no
// shell reads it, so the blanks, quotes and '$' of a script chosen in "Mes
// scripts" or "scripts d'envoi" stay part of its name. Any other text is a
// command line; so is a bare name (no '/'), which the interpreter finds in
// PATH as before.
zylwin::FormeCommande formeDe(std::wstring const& commande) {
  struct stat infos {};
  bool const fichier = commande.find(L'/') != std::wstring::npos &&
                       ::stat(zylwin::wideVersNomSysteme(commande).c_str(), &infos) == 0 && S_ISREG(infos.st_mode);
  return fichier ? zylwin::FormeCommande::Programme : zylwin::FormeCommande::Ligne;
}

// Why a command that ended did not run, from its exit code: the
// interpreter's 127 (no such program) and 126 (found but not executable);
// a program started by itself owns its code. Null when it ran.
wchar_t const* raisonNonLancee(zylwin::FormeCommande forme, std::optional<int> code) {
  if (forme != zylwin::FormeCommande::Ligne || !code) return nullptr;
  if (*code == 127) return L"le programme est introuvable.";
  if (*code == 126) return L"le programme n'est pas exécutable.";
  return nullptr;
}

// Why a command could not be started.
wchar_t const* raisonEchecDemarrage(zylwin::FormeCommande forme, zylwin::FinCommande const& fin) {
  if (fin.echec == zylwin::EchecLancement::Pipes) return L"la création des pipes a échoué.";
  if (forme == zylwin::FormeCommande::Programme) {
    if (fin.erreur == EACCES) return L"le programme n'est pas exécutable.";
    // The file was there: what is missing is the interpreter its "#!" line
    // names.
    if (fin.erreur == ENOENT) return L"l'interpréteur que demande le programme est introuvable.";
  }
  return L"CreateProcess a échoué.";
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
  std::optional<std::wstring> const etendue = etendCommeLInterpreteur(commande);
  if (!etendue) {
    log::error(L"Les variables d'environnement de " + commande + L" se citent sans fin");
    log::info(L"Exécution terminée - valeur de retour : 0");
    return false;
  }
  zylwin::FormeCommande const forme = formeDe(*etendue);
  if (forme == zylwin::FormeCommande::Programme)
    log::info(L"Exécution de \"" + *etendue + L"\"...");
  else
    log::info(L"Exécution de " + std::wstring(interpreteur) + L" -c \"" + *etendue + L"\"...");
  bool const demarree = zylwin::ExecuteCommande(*etendue, interpreteur, forme).demarree();
  log::info(std::wstring(L"Exécution terminée - valeur de retour : ") + (demarree ? L"1" : L"0"));
  return demarree;
}

void Execute(std::wstring const& chemin) {
  zylwin::ShellExecuteW(nullptr, L"open", chemin.c_str(), nullptr, nullptr, zylwin::SW_SHOWDEFAULT);
}

bool EstAdresseWeb(std::wstring const& adresse) {
  for (std::wstring_view const prefixe : {std::wstring_view(L"http://"), std::wstring_view(L"https://")}) {
    if (adresse.size() > prefixe.size() &&
        std::equal(prefixe.begin(), prefixe.end(), adresse.begin(),
                   [](wchar_t attendu, wchar_t lu) { return attendu == (lu >= L'A' && lu <= L'Z' ? lu + 32 : lu); }))
      return true;
  }
  return false;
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
  zylwin::FormeCommande const forme = formeDe(etendue);
  zylwin::FinCommande const fin = zylwin::ExecuteEtRelaie(etendue, relais, periodeRelais, interpreteur, forme);
  if (!fin.demarree()) impossibleDExecuter(etendue, raisonEchecDemarrage(forme, fin));
  if (obs != nullptr) {
    relaie(*obs, sortie.reste());
    relaie(*obs, erreurs.reste());
  }
  if (wchar_t const* raison = raisonNonLancee(forme, fin.codeSortie)) impossibleDExecuter(etendue, raison);
  if (fin.codeSortie.value_or(0) != 0)
    log::warning(L"La commande " + etendue + L" s'est terminée avec le code de retour " +
                 std::to_wstring(*fin.codeSortie) + L".");
}

}  // namespace zyl::utils
