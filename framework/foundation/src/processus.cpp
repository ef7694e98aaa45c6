#include "zyl/processus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include <boost/algorithm/string/trim.hpp>

#include "zyl/blancs.h"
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

// Whether the text is the path of an existing regular file (a link to one
// included); a bare name (no '/') is none: the interpreter finds it in PATH.
bool estUnFichier(std::wstring const& texte) {
  struct stat infos {};
  return texte.find(L'/') != std::wstring::npos &&
         ::stat(zylwin::wideVersNomSysteme(texte).c_str(), &infos) == 0 && S_ISREG(infos.st_mode);
}

// How a command's text runs, and what is run.
struct Lancement {
  zylwin::FormeCommande forme;
  std::wstring texte;
};

// A text that names an existing file as a whole runs as that program: no
// shell reads it, so the blanks, quotes and '$' of a script chosen in "Mes
// scripts" or "scripts d'envoi" stay part of its name. So does a text that
// names one once the blanks at its ends are gone (a setting typed or
// pasted with a blank after the path): the shell ran "…/Mes". Any other
// text is a command line; so is a bare name (no '/'), which the
// interpreter finds in PATH as before.
Lancement lancementDe(std::wstring const& commande) {
  if (estUnFichier(commande)) return {zylwin::FormeCommande::Programme, commande};
  std::wstring const sansBords = boost::algorithm::trim_copy_if(commande, EstBlanc);
  if (sansBords != commande && estUnFichier(sansBords)) return {zylwin::FormeCommande::Programme, sansBords};
  return {zylwin::FormeCommande::Ligne, commande};
}

// A regular file (links followed) that this process may execute.
bool executable(std::string const& chemin) {
  struct stat infos {};
  return ::stat(chemin.c_str(), &infos) == 0 && S_ISREG(infos.st_mode) &&
         ::faccessat(AT_FDCWD, chemin.c_str(), X_OK, AT_EACCESS) == 0;
}

// The words the interpreter runs itself, and the programs that start
// another and end with its 126 or 127 when they cannot: after them a 126
// or 127 cannot be told from a program that did not start.
bool lanceLuiMeme(std::wstring_view mot) {
  static constexpr std::wstring_view mots[] = {
      L".",      L":",     L"case",  L"do",       L"done",     L"elif",    L"else",  L"esac",  L"fi",
      L"for",    L"if",    L"in",    L"then",     L"until",    L"while",   L"time",  L"alias", L"bg",
      L"break",  L"cd",    L"chdir", L"command",  L"continue", L"echo",    L"eval",  L"exec",  L"exit",
      L"export", L"false", L"fc",    L"fg",       L"getopts",  L"hash",    L"jobs",  L"kill",  L"local",
      L"printf", L"pwd",   L"read",  L"readonly", L"return",   L"set",     L"shift", L"test",  L"times",
      L"trap",   L"true",  L"type",  L"ulimit",   L"umask",    L"unalias", L"unset", L"wait"};
  return std::find(std::begin(mots), std::end(mots), mot) != std::end(mots);
}
bool lanceUnAutre(std::wstring_view nom) {
  static constexpr std::wstring_view programmes[] = {L"env",    L"nice",   L"nohup",   L"timeout", L"stdbuf", L"chroot",
                                                     L"setsid", L"ionice", L"taskset", L"flock",   L"xargs"};
  return std::find(std::begin(programmes), std::end(programmes), nom) != std::end(programmes);
}

// An executable file as execve starts it: the interpreter its "#!" line
// names is one too, read as the kernel reads it (up to a blank or a tab; a
// carriage return of a line written under Windows is part of the name, and
// no such interpreter exists). An interpreter that starts another ("env")
// cannot be told.
bool demarrable(std::string const& chemin) {
  if (!executable(chemin)) return false;
  std::ifstream fichier(chemin, std::ios::binary);
  std::string ligne;
  // A file that cannot be read cannot be told.
  if (!fichier || (!std::getline(fichier, ligne) && !fichier.eof())) return false;
  if (!ligne.starts_with("#!")) return true;
  auto const debut = ligne.find_first_not_of(" \t", 2);
  // "#!" alone: the shell reads the file itself.
  if (debut == std::string::npos) return true;
  std::string const interprete = ligne.substr(debut, ligne.find_first_of(" \t", debut) - debut);
  std::string const nom = interprete.substr(interprete.rfind('/') + 1);
  if (lanceUnAutre(std::wstring(nom.begin(), nom.end()))) return false;
  return executable(interprete);
}

// Whether the first word of a command line is a program the interpreter
// starts: a plain word (letters, digits, "/._-+,:@%" and characters beyond
// ASCII) that ends at a blank, at ';', '&' or '|', or at the end; not one
// of the interpreter's own words nor a program that starts another; an
// executable file at that path when it holds a '/', else found in PATH as
// execvp finds it. False whenever it cannot be told for sure: quotes,
// variables, redirections, an unset PATH, a file that cannot be read.
bool premierMotDemarre(std::wstring const& ligne) {
  auto const simple = [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c >= 0x80 ||
           std::wstring_view(L"/._-+,:@%").find(c) != std::wstring_view::npos;
  };
  std::size_t const debut = ligne.find_first_not_of(L" \t\n");
  if (debut == std::wstring::npos) return false;
  std::size_t fin = debut;
  while (fin < ligne.size() && simple(ligne[fin])) ++fin;
  // The word ends the command, or is followed by its arguments.
  if (fin == debut ||
      (fin < ligne.size() && std::wstring_view(L" \t\n;&|").find(ligne[fin]) == std::wstring_view::npos))
    return false;
  std::wstring const mot = ligne.substr(debut, fin - debut);
  auto const barre = mot.rfind(L'/');
  if (lanceUnAutre(barre == std::wstring::npos ? mot : mot.substr(barre + 1))) return false;
  if (barre != std::wstring::npos) return demarrable(zylwin::wideVersNomSysteme(mot));
  if (lanceLuiMeme(mot)) return false;
  char const* chemins = std::getenv("PATH");
  if (chemins == nullptr) return false;
  std::string const nom = zylwin::wideVersNomSysteme(mot);
  std::string_view reste = chemins;
  for (;;) {
    auto const deuxPoints = reste.find(':');
    std::string_view const dossier = reste.substr(0, deuxPoints);
    if (demarrable((dossier.empty() ? std::string(".") : std::string(dossier)) + "/" + nom)) return true;
    if (deuxPoints == std::string_view::npos) return false;
    reste.remove_prefix(deuxPoints + 1);
  }
}

// Why a command that ended did not run, from its exit code: the
// interpreter's 127 (no such program) and 126 (found but not executable),
// unless the line's first word started, whose last command's code it is;
// a program started by itself owns its code. Null when it ran.
wchar_t const* raisonNonLancee(Lancement const& lancement, std::optional<int> code) {
  if (lancement.forme != zylwin::FormeCommande::Ligne || !code || (*code != 127 && *code != 126)) return nullptr;
  if (premierMotDemarre(lancement.texte)) return nullptr;
  return *code == 127 ? L"le programme est introuvable." : L"le programme n'est pas exécutable.";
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
  Lancement const lancement = lancementDe(*etendue);
  if (lancement.forme == zylwin::FormeCommande::Programme)
    log::info(L"Exécution de \"" + lancement.texte + L"\"...");
  else
    log::info(L"Exécution de " + std::wstring(interpreteur) + L" -c \"" + lancement.texte + L"\"...");
  bool const demarree = zylwin::ExecuteCommande(lancement.texte, interpreteur, lancement.forme).demarree();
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
  Lancement const lancement = lancementDe(etendue);
  zylwin::FinCommande const fin =
      zylwin::ExecuteEtRelaie(lancement.texte, relais, periodeRelais, interpreteur, lancement.forme);
  if (!fin.demarree()) impossibleDExecuter(etendue, raisonEchecDemarrage(lancement.forme, fin));
  if (obs != nullptr) {
    relaie(*obs, sortie.reste());
    relaie(*obs, erreurs.reste());
  }
  if (wchar_t const* raison = raisonNonLancee(lancement, fin.codeSortie)) impossibleDExecuter(etendue, raison);
  if (fin.codeSortie.value_or(0) != 0)
    log::warning(L"La commande " + etendue + L" s'est terminée avec le code de retour " +
                 std::to_wstring(*fin.codeSortie) + L".");
}

}  // namespace zyl::utils
