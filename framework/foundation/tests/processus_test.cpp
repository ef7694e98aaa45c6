#include "zyl/processus.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "journal_temporaire.h"
#include "zyl/except.h"
#include "zyl/observateur.h"
#include "zyl/textes.h"
#include "zyltest/DossierTemporaire.h"
#include "zylwin/text.h"

namespace {

namespace fs = std::filesystem;
using zyl::test::versWide;

// Records what a command relays.
class Espion : public zyl::observateur {
 public:
  void Message(zyl::MsgObs const& message) const override {
    messages.push_back(message.texte);
    if (reaction) reaction(message.texte);
  }
  void Avancement(int) override {}
  void Annule() override {}

  std::wstring tout() const {
    std::wstring texte;
    for (auto const& m : messages) texte += m;
    return texte;
  }

  mutable std::vector<std::wstring> messages;
  std::function<void(std::wstring const&)> reaction;
};

// An environment variable set for the life of the object.
class VariableTemporaire {
 public:
  VariableTemporaire(char const* nom, std::string const& valeur) : nom_(nom) {
    if (char const* ancienne = std::getenv(nom)) ancienne_ = ancienne;
    ::setenv(nom, valeur.c_str(), 1);
  }
  ~VariableTemporaire() {
    if (ancienne_)
      ::setenv(nom_, ancienne_->c_str(), 1);
    else
      ::unsetenv(nom_);
  }

 private:
  char const* nom_;
  std::optional<std::string> ancienne_;
};

// Runs corps in a child process of the test and gives its exit code: what
// the child changes of its limits and identity does not reach the test.
int dansUnProcessusFils(std::function<int()> const& corps) {
  pid_t const pid = ::fork();
  if (pid == 0) {
    int code = 100;
    try {
      code = corps();
    } catch (...) {
      code = 101;
    }
    std::fflush(nullptr);
    std::_Exit(code);
  }
  int statut = 0;
  if (pid < 0 || ::waitpid(pid, &statut, 0) != pid) return -1;
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

constexpr int impossibleAPreparer = 77;

// In a child of the test: no further process can be created. Root is exempt
// from the process limit, so root keeps its effective identity (the files
// of the test stay its own) but takes another real user and drops its
// effective capabilities.
bool empecheLesNouveauxProcessus() {
  if (::geteuid() == 0) {
    if (::setresuid(65534, 0, 0) != 0) return false;
    __user_cap_header_struct entete{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct donnees[2] = {};
    if (::syscall(SYS_capget, &entete, donnees) != 0) return false;
    donnees[0].effective = donnees[1].effective = 0;
    if (::syscall(SYS_capset, &entete, donnees) != 0) return false;
  }
  rlimit const aucun{0, 0};
  return ::setrlimit(RLIMIT_NPROC, &aucun) == 0;
}

// In a child of the test: no further file descriptor can be opened.
bool empecheLesNouveauxDescripteurs() {
  int const libre = ::fcntl(0, F_DUPFD, 0);
  if (libre < 0) return false;
  ::close(libre);
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) != 0) return false;
  limite.rlim_cur = static_cast<rlim_t>(libre);
  return ::setrlimit(RLIMIT_NOFILE, &limite) == 0;
}

// The message of the ZYLException that the call throws; empty when it
// throws none.
std::wstring messageDe(std::function<void()> const& appel) {
  try {
    appel();
  } catch (zyl::except::ZYLException const& e) {
    std::fprintf(stderr, "%s : %s\n", zyl::toUtf8(e.getTitre()).c_str(), zyl::toUtf8(e.getMessage()).c_str());
    return std::wstring(e.getTitre()) + L" / " + e.getMessage();
  }
  return L"";
}

// Waits until the file holds at least that many lines; the lines.
std::vector<std::string> attendsLignes(fs::path const& fichier, std::size_t nombre) {
  std::vector<std::string> lignes;
  for (int essai = 0; essai < 200; ++essai) {
    lignes.clear();
    if (fs::exists(fichier)) {
      std::string const contenu = zyl::test::litFichier(fichier);
      std::size_t debut = 0;
      for (std::size_t fin; (fin = contenu.find('\n', debut)) != std::string::npos; debut = fin + 1)
        lignes.push_back(contenu.substr(debut, fin - debut));
      if (lignes.size() >= nombre) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return lignes;
}

// A script written where a command wants it: executable, with a "#!" line
// unless told otherwise. It appends its argument count and first argument
// to the witness file, says "lancé" and exits with the code given.
fs::path script(zyl::test::DossierTemporaire const& dossier, fs::path const& relatif, fs::path const& temoin,
                int code = 0, bool entete = true) {
  fs::path const fichier = dossier.ecrit(relatif, std::string(entete ? "#!/bin/sh\n" : "") +
                                                      "printf '%s|%s\\n' \"$#\" \"$1\" >> '" + temoin.string() +
                                                      "'\necho lancé\nexit " + std::to_string(code) + "\n");
  fs::permissions(fichier, fs::perms::owner_all);
  return fichier;
}

// The lines of that level.
std::vector<std::wstring> lignesDuNiveau(zyl::test::JournalTemporaire const& journal, std::wstring const& niveau) {
  std::vector<std::wstring> lignes;
  for (std::wstring const& l : journal.lignes())
    if (l.rfind(niveau + L" ", 0) == 0) lignes.push_back(l);
  return lignes;
}

// A command line, or a script named whole (which runs that file, however
// its folder is spelt, the log saying which program ran): the call waits
// for the end, and an exit code of 3 is a run.
TEST(ExecuteCmd, UnCodeDeSortieNonNulEstUneExecutionReussie) {
  zyl::test::DossierTemporaire dossier;
  fs::path const temoin = dossier.chemin() / "temoin";
  // The short pause shows that the call waits for the end.
  std::wstring const commande = L"sleep 0.2; printf 'ok\\n' > '" + versWide(temoin) + L"'; exit 3";
  std::wstring const programme = versWide(script(dossier, "scripts d'ouverture/ouvre tout", temoin, 3));
  struct Cas {
    std::wstring commande;
    std::wstring lancement;
    std::string temoin;
  } const cas[] = {
      {commande, L"/bin/sh -c \"" + commande + L"\"", "ok\n"},
      {programme, L"\"" + programme + L"\"", "0|\n"},
  };
  for (Cas const& c : cas) {
    fs::remove(temoin);
    zyl::test::JournalTemporaire journal(zyl::log::Info);
    EXPECT_TRUE(zyl::utils::ExecuteCmd(c.commande));
    ASSERT_TRUE(fs::exists(temoin));
    EXPECT_EQ(zyl::test::litFichier(temoin), c.temoin);
    std::vector<std::wstring> const attendues = {
        L"INFO Exécution de " + c.commande + L"...",
        L"INFO Exécution de " + c.lancement + L"...",
        L"INFO Exécution terminée - valeur de retour : 1",
    };
    EXPECT_EQ(journal.lignes(), attendues);
  }
}

TEST(ExecuteCmd, LeTexteVaTelQuelALInterpreteur) {
  zyl::test::DossierTemporaire dossier;
  fs::path const temoin = dossier.chemin() / "temoin";
  VariableTemporaire mot("ZYL_TEST_MOT", "bonjour");
  EXPECT_TRUE(zyl::utils::ExecuteCmd(L"printf '%s|%s' \"$ZYL_TEST_MOT\" 'l''eau' > '" + versWide(temoin) + L"'"));
  EXPECT_EQ(zyl::test::litFichier(temoin), "bonjour|leau");
}

// %NAME% of a defined variable is expanded as the Windows interpreter did,
// values naming variables included; the rest stays as written.
TEST(ExecuteCmd, LesVariablesDefiniesSontEtendues) {
  zyl::test::DossierTemporaire dossier;
  fs::path const temoin = dossier.chemin() / "temoin";
  VariableTemporaire mot("ZYL_TEST_MOT", "bonjour");
  VariableTemporaire chaine("ZYL_TEST_CHAINE", "[%ZYL_TEST_MOT%]");
  VariableTemporaire home("HOME", "/home/zyl test");
  struct Cas {
    std::wstring commande;
    std::string sortie;
  } const cas[] = {
      {L"echo %HOME%", "/home/zyl test\n"},
      {L"echo %INCONNU% 100%", "%INCONNU% 100%\n"},
      {L"echo %ZYL_TEST_CHAINE% %%ZYL_TEST_MOT%", "[bonjour] %bonjour\n"},
      {L"echo 50% de %ZYL_TEST_MOT%", "50% de bonjour\n"},
      {L"echo %", "%\n"},
  };
  for (Cas const& c : cas) {
    zyl::test::JournalTemporaire journal(zyl::log::Info);
    EXPECT_TRUE(zyl::utils::ExecuteCmd(c.commande + L" > '" + versWide(temoin) + L"'"));
    EXPECT_EQ(zyl::test::litFichier(temoin), c.sortie) << zylwin::wideVersUtf8(c.commande);
    EXPECT_EQ(journal.lignes().at(0), L"INFO Exécution de " + c.commande + L" > '" + versWide(temoin) + L"'...");
  }
  VariableTemporaire boucle("ZYL_TEST_BOUCLE", "x%ZYL_TEST_BOUCLE%");
  zyl::test::JournalTemporaire journal(zyl::log::Info);
  fs::remove(temoin);
  EXPECT_FALSE(zyl::utils::ExecuteCmd(L"echo %ZYL_TEST_BOUCLE% > '" + versWide(temoin) + L"'"));
  EXPECT_FALSE(fs::exists(temoin));
}

TEST(ExecuteCmd, UnProcessusQuiNePeutEtreCreeDonneFaux) {
  zyl::test::JournalTemporaire journal(zyl::log::Info);
  int const code = dansUnProcessusFils([] {
    if (!empecheLesNouveauxProcessus()) return impossibleAPreparer;
    return zyl::utils::ExecuteCmd(L"true") ? 1 : 0;
  });
  if (code == impossibleAPreparer) GTEST_SKIP() << "la création de processus ne peut être empêchée ici";
  EXPECT_EQ(code, 0);
  std::vector<std::wstring> const attendues = {
      L"INFO Exécution de true...",
      L"INFO Exécution de /bin/sh -c \"true\"...",
      L"INFO Exécution terminée - valeur de retour : 0",
  };
  EXPECT_EQ(journal.lignes(), attendues);
}

TEST(ExecuteEtEspionne, LesEchecsDeLancement) {
  zyl::test::JournalTemporaire journal;
  int const sansProcessus = dansUnProcessusFils([] {
    if (!empecheLesNouveauxProcessus()) return impossibleAPreparer;
    Espion espion;
    auto const message = messageDe([&] { zyl::utils::ExecuteEtEspionne(L"printf x", &espion); });
    return message == L"Erreur / Impossible d'exécuter printf x car CreateProcess a échoué." && espion.messages.empty()
               ? 0
               : 1;
  });
  if (sansProcessus != impossibleAPreparer) {
    EXPECT_EQ(sansProcessus, 0);
  }

  int const sansDescripteur = dansUnProcessusFils([] {
    if (!empecheLesNouveauxDescripteurs()) return impossibleAPreparer;
    auto const message = messageDe([] { zyl::utils::ExecuteEtEspionne(L"printf x", nullptr); });
    return message == L"Erreur / Impossible d'exécuter printf x car la création des pipes a échoué." ? 0 : 1;
  });
  ASSERT_NE(sansDescripteur, impossibleAPreparer);
  EXPECT_EQ(sansDescripteur, 0);
  if (sansProcessus == impossibleAPreparer) GTEST_SKIP() << "la création de processus ne peut être empêchée ici";
}

TEST(ExecuteEtEspionne, UneCommandeVideNePeutEtreLancee) {
  for (std::wstring const commande : {L"", L"   "}) {
    EXPECT_EQ(messageDe([&] { zyl::utils::ExecuteEtEspionne(commande, nullptr); }),
              L"Erreur / Impossible d'exécuter " + commande + L" car CreateProcess a échoué.");
  }
}

TEST(ExecuteEtEspionne, UnEnfantBavardQuiInondeSesErreursEtSortAvec3) {
  zyl::test::JournalTemporaire journal;
  Espion espion;
  // The error output floods far more than a pipe holds; the child also reads
  // its standard input to its end.
  zyl::utils::ExecuteEtEspionne(
      L"printf 'Accentué : été\\n'; cat; head -c 1000000 /dev/zero | tr '\\0' x >&2; printf 'fin\\n'; exit 3", &espion);
  std::wstring texte = espion.tout();
  auto const inondation = std::erase(texte, L'x');
  EXPECT_EQ(inondation, 1000000u);
  EXPECT_EQ(texte, L"Accentué : été\nfin\n");
  // Chunks are logged as they come: how the texts group into INFO lines
  // depends on timing, so the lines are read as one text.
  std::wstring tout;
  for (auto const& l : journal.lignes()) tout += l + L"\n";
  EXPECT_NE(tout.find(L"INFO Accentué : été\n"), std::wstring::npos) << tout.substr(0, 200);
  EXPECT_NE(tout.find(L"fin\n"), std::wstring::npos);
  EXPECT_NE(tout.find(L"INFO xxxxxxxx"), std::wstring::npos);
}

TEST(ExecuteEtEspionne, LaSortieEstRelayeePendantLExecution) {
  zyl::test::DossierTemporaire dossier;
  fs::path const signal = dossier.chemin() / "signal";
  Espion espion;
  // The child goes on only once the observer has received its first line,
  // which it can only do while the child runs.
  espion.reaction = [&](std::wstring const& texte) {
    if (texte.find(L"un") != std::wstring::npos) dossier.ecrit("signal", "");
  };
  std::wstring const attente = L"i=0; while [ ! -e '" + versWide(signal) +
                               L"' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; [ -e '" + versWide(signal) +
                               L"' ]";
  zyl::utils::ExecuteEtEspionne(
      L"printf 'un\\n'; if " + attente + L"; then printf 'deux\\n'; else printf 'trop tard\\n'; fi", &espion);
  std::vector<std::wstring> const attendus = {L"un\n", L"deux\n"};
  EXPECT_EQ(espion.messages, attendus);
}

TEST(ExecuteEtEspionne, TextesDesConsoles) {
  struct Cas {
    wchar_t const* commande;
    wchar_t const* texte;
  } const cas[] = {
      // A character cut between two chunks arrives whole.
      {L"printf '\\303'; sleep 0.3; printf '\\251t\\303\\251\\n'", L"été\n"},
      // Bytes that are not UTF-8 are Latin-1.
      {L"printf '\\351t\\351\\n'", L"été\n"},
      // A chunk stops at its first NUL byte.
      {L"printf 'avant\\0après\\n'", L"avant"},
      {L"printf 'erreur\\n' >&2", L"erreur\n"},
      {L"exit 0", L""},
  };
  for (auto const& c : cas) {
    Espion espion;
    zyl::utils::ExecuteEtEspionne(c.commande, &espion);
    EXPECT_EQ(espion.tout(), c.texte) << zyl::toUtf8(c.commande);
    for (auto const& m : espion.messages) EXPECT_FALSE(m.empty());
  }
}

TEST(ExecuteEtEspionne, SansObservateurRienNEstRelaye) {
  zyl::test::JournalTemporaire journal;
  zyl::test::DossierTemporaire dossier;
  fs::path const temoin = dossier.chemin() / "temoin";
  zyl::utils::ExecuteEtEspionne(L"printf 'bavard\\n'; printf 'oups\\n' >&2; printf fini > '" + versWide(temoin) + L"'",
                                nullptr);
  EXPECT_EQ(zyl::test::litFichier(temoin), "fini");
  EXPECT_TRUE(journal.lignes().empty());
}

TEST(ExecuteEtEspionne, LesVariablesSontEtenduesJusquAuBout) {
  VariableTemporaire mot("ZYL_TEST_MOT", "bonjour");
  VariableTemporaire chaine("ZYL_TEST_CHAINE", "%ZYL_TEST_MOT%");
  Espion espion;
  zyl::utils::ExecuteEtEspionne(L"printf %ZYL_TEST_CHAINE%", &espion);
  EXPECT_EQ(espion.tout(), L"bonjour");

  VariableTemporaire boucle("ZYL_TEST_BOUCLE", "x%ZYL_TEST_BOUCLE%");
  VariableTemporaire elleMeme("ZYL_TEST_ELLE_MEME", "%ZYL_TEST_ELLE_MEME%");
  for (wchar_t const* commande : {L"printf %ZYL_TEST_BOUCLE%", L"printf %ZYL_TEST_ELLE_MEME%"})
    EXPECT_EQ(messageDe([&] { zyl::utils::ExecuteEtEspionne(commande, &espion); }).rfind(L"Chemin mal formé / ", 0), 0u)
        << zyl::toUtf8(commande);
  EXPECT_EQ(messageDe([&] {
              zyl::utils::ExecuteEtEspionne(L"printf %ZYL_TEST_ABSENTE%", &espion);
            }).rfind(L"Chemin incorrect / ", 0),
            0u);
}

// The script chosen with "..." wherever it lies: a text that names an
// existing file whole runs that file, no shell reading its blanks,
// apostrophes or '$' (its variables expanded first), a script without a
// "#!" line as a shell runs it. Before, "…/Mes scripts/envoi" ran "…/Mes"
// and the shell's "not found" was all that came. The false positive: a
// path followed by an argument stays a command line, and so does a bare
// name that some file of the current folder bears.
TEST(ExecuteEtEspionne, UnFichierNommeEnEntierEstLeProgrammeLance) {
  zyl::test::JournalTemporaire journal;
  zyl::test::DossierTemporaire dossier;
  fs::path const temoin = dossier.chemin() / "temoin";
  VariableTemporaire racine("ZYL_TEST_RACINE", dossier.chemin().string());
  struct Cas {
    std::wstring commande;
    std::string recu;  // the witness's line
  } const cas[] = {
      {versWide(script(dossier, "scripts/envoi_dispor", temoin)), "0|"},
      {versWide(script(dossier, "Mes scripts/envoi_dispor", temoin)), "0|"},
      {versWide(script(dossier, "scripts d'envoi/envoi_dispor", temoin)), "0|"},
      {versWide(script(dossier, "prix en $HOME `id`/envoi_dispor", temoin)), "0|"},
      {versWide(script(dossier, "Mes scripts/sans entête", temoin, 0, false)), "0|"},
      {L"%ZYL_TEST_RACINE%/Mes scripts/envoi_dispor", "0|"},
      {versWide(dossier.chemin() / "scripts/envoi_dispor") + L" --test", "1|--test"},
      // Blanks after the path (a setting typed or pasted so) are not part
      // of it: the shell ran "…/Mes".
      {versWide(dossier.chemin() / "Mes scripts/envoi_dispor") + L" ", "0|"},
      {versWide(dossier.chemin() / "scripts d'envoi/envoi_dispor") + L" \t\u00A0", "0|"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.commande));
    fs::remove(temoin);
    Espion espion;
    EXPECT_EQ(messageDe([&] { zyl::utils::ExecuteEtEspionne(c.commande, &espion); }), L"");
    ASSERT_TRUE(fs::exists(temoin)) << zyl::toUtf8(espion.tout());
    EXPECT_EQ(zyl::test::litFichier(temoin), c.recu + "\n");
    EXPECT_EQ(espion.tout(), L"lancé\n");
  }
  EXPECT_TRUE(lignesDuNiveau(journal, L"ATTENTION").empty());
  EXPECT_TRUE(lignesDuNiveau(journal, L"ERREUR").empty());

  // A bare name is found in PATH by the interpreter, not in the current
  // folder.
  fs::path const ici = fs::current_path();
  script(dossier, "dossier courant/true", temoin, 4);
  fs::current_path(dossier.chemin() / "dossier courant");
  fs::remove(temoin);
  EXPECT_EQ(messageDe([] { zyl::utils::ExecuteEtEspionne(L"true", nullptr); }), L"");
  fs::current_path(ici);
  EXPECT_FALSE(fs::exists(temoin));
}

// What cannot start is an error naming the command and why, after what the
// interpreter said is relayed: the interpreter's 127 and 126, a file
// without the right to run, a "#!" line that names no interpreter. Before,
// the interpreter started and nothing was said.
TEST(ExecuteEtEspionne, UneCommandeQuiNePeutDemarrerEstUneErreur) {
  zyl::test::DossierTemporaire dossier;
  fs::path const temoin = dossier.chemin() / "temoin";
  fs::path const lecture = script(dossier, "Mes scripts/lecture seule", temoin);
  fs::permissions(lecture, fs::perms::owner_read | fs::perms::owner_write);
  fs::path const perdu = dossier.ecrit("Mes scripts/perdu", "#!/nulle/part/sh\necho x\n");
  fs::permissions(perdu, fs::perms::owner_all);
  fs::permissions(script(dossier, "scripts/lecture_seule", temoin), fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(dossier.ecrit("scripts/perdu", "#!/nulle/part/sh\necho x\n"), fs::perms::owner_all);
  // Written under Windows: the interpreter's name ends with a carriage
  // return. And an interpreter started through env, which ends with 127
  // when it finds none.
  fs::permissions(dossier.ecrit("scripts/windows", "#!/bin/sh\r\necho x\r\n"), fs::perms::owner_all);
  fs::permissions(dossier.ecrit("scripts/par_env", "#!/usr/bin/env zyl_interpreteur_absent\necho x\n"),
                  fs::perms::owner_all);
  struct Cas {
    std::wstring commande;
    std::wstring raison;
    bool relaye;  // the interpreter said why
  } const cas[] = {
      {L"/nulle/part/envoi_dispor", L"le programme est introuvable.", true},
      {versWide(dossier.chemin() / "Mes scripts/absent"), L"le programme est introuvable.", true},
      {versWide(lecture), L"le programme n'est pas exécutable.", false},
      // A command line whose first word is no program that can start.
      {L"/nulle/part/envoi_dispor --test", L"le programme est introuvable.", true},
      {L"zyl_programme_absent --test", L"le programme est introuvable.", true},
      {versWide(dossier.chemin() / "scripts/lecture_seule") + L" --test", L"le programme n'est pas exécutable.", true},
      {versWide(dossier.chemin() / "scripts/perdu") + L" --test", L"le programme est introuvable.", true},
      {versWide(dossier.chemin() / "scripts/windows") + L" --test", L"le programme est introuvable.", true},
      {versWide(dossier.chemin() / "scripts/par_env") + L" --test", L"le programme est introuvable.", true},
      {versWide(dossier.chemin()), L"le programme n'est pas exécutable.", true},
      {versWide(perdu), L"l'interpréteur que demande le programme est introuvable.", false},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.commande));
    zyl::test::JournalTemporaire journal;
    Espion espion;
    EXPECT_EQ(messageDe([&] { zyl::utils::ExecuteEtEspionne(c.commande, &espion); }),
              L"Erreur / Impossible d'exécuter " + c.commande + L" car " + c.raison);
    EXPECT_EQ(espion.messages.empty(), !c.relaye) << zyl::toUtf8(espion.tout());
    EXPECT_TRUE(lignesDuNiveau(journal, L"ATTENTION").empty());
  }
  EXPECT_FALSE(fs::exists(temoin));
}

// Any other exit code than 0 is one ATTENTION line naming the command and
// the code, and the caller goes on; a program's own 127 or 126 is such a
// code, in a command line too once its first word has started (a script
// whose last command is missing has done its work). Before, such a line
// was "Impossible d'exécuter …" and the closing stopped before its prints.
TEST(ExecuteEtEspionne, UnCodeDeRetourNonNulEstUneLigneAttention) {
  zyl::test::DossierTemporaire dossier;
  fs::path const temoin = dossier.chemin() / "temoin";
  std::wstring const trois = versWide(script(dossier, "Mes scripts/envoi trois", temoin, 3));
  std::wstring const introuvable = versWide(script(dossier, "Mes scripts/envoi 127", temoin, 127));
  std::wstring const ligne127 = versWide(script(dossier, "scripts/envoi127", temoin, 127)) + L" --test";
  std::wstring const ligne126 = versWide(script(dossier, "scripts/envoi126", temoin, 126)) + L" --test";
  script(dossier, "bin/zyl_envoi127", temoin, 127);
  VariableTemporaire chemins("PATH", (dossier.chemin() / "bin").string() + ":" + std::getenv("PATH"));
  auto const attention = [](std::wstring const& commande, int code) {
    return std::vector<std::wstring>{L"ATTENTION La commande " + commande +
                                     L" s'est terminée avec le code de retour " + std::to_wstring(code) + L"."};
  };
  struct Cas {
    std::wstring commande;
    std::vector<std::wstring> attention;
  } const cas[] = {
      {trois, {L"ATTENTION La commande " + trois + L" s'est terminée avec le code de retour 3."}},
      {introuvable, {L"ATTENTION La commande " + introuvable + L" s'est terminée avec le code de retour 127."}},
      {ligne127, attention(ligne127, 127)},
      {ligne126, attention(ligne126, 126)},
      {L"zyl_envoi127 --test", attention(L"zyl_envoi127 --test", 127)},
      {L"zyl_envoi127", attention(L"zyl_envoi127", 127)},
      {L"echo envoi; exit 3", {L"ATTENTION La commande echo envoi; exit 3 s'est terminée avec le code de retour 3."}},
      {L"exit 0", {}},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.commande));
    zyl::test::JournalTemporaire journal;
    EXPECT_EQ(messageDe([&] { zyl::utils::ExecuteEtEspionne(c.commande, nullptr); }), L"");
    EXPECT_EQ(lignesDuNiveau(journal, L"ATTENTION"), c.attention);
    EXPECT_TRUE(lignesDuNiveau(journal, L"ERREUR").empty());
  }
  EXPECT_EQ(zyl::test::litFichier(temoin), "0|\n0|\n1|--test\n1|--test\n1|--test\n0|\n");
}

TEST(ExecuteEtEspionne, UneExceptionDeLObservateurArreteLaCommande) {
  Espion espion;
  espion.reaction = [](std::wstring const&) { throw std::runtime_error("assez"); };
  EXPECT_THROW(zyl::utils::ExecuteEtEspionne(L"printf x; sleep 5", &espion), std::runtime_error);
}

TEST(Execute, LaCibleArriveEntiereALOuvreur) {
  zyl::test::DossierTemporaire dossier;
  fs::path const recu = dossier.chemin() / "recu.txt";
  fs::path const ouvreur = dossier.ecrit("ouvreur", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + recu.string() + "'\n");
  fs::permissions(ouvreur, fs::perms::owner_all);
  VariableTemporaire choisi("ZYL_OPENER", ouvreur.string());

  zyl::utils::Execute(L"https://exemple.fr/suivi?lv=1&x='a b'");
  auto lignes = attendsLignes(recu, 1);
  zyl::utils::Execute(L"/tmp/lv 12; rm -rf $HOME `id`.pdf");
  lignes = attendsLignes(recu, 2);
  std::vector<std::string> const attendues = {"https://exemple.fr/suivi?lv=1&x='a b'",
                                              "/tmp/lv 12; rm -rf $HOME `id`.pdf"};
  EXPECT_EQ(lignes, attendues);
}

TEST(EstAdresseWeb, SeulsHttpEtHttpsQuelleQueSoitLaCasse) {
  struct Cas {
    wchar_t const* adresse;
    bool web;
  };
  for (Cas const& c : {Cas{L"https://x/y", true}, Cas{L"HTTP://carte/lv/id/3", true}, Cas{L"hTTps://a", true},
                       Cas{L"https://", false}, Cas{L"file:///bin/sh", false}, Cas{L"/usr/bin/xterm", false},
                       Cas{L" https://x", false}, Cas{L"javascript:alert(1)", false}, Cas{L"", false},
                       Cas{L"httpx://a", false}})
    EXPECT_EQ(zyl::utils::EstAdresseWeb(c.adresse), c.web) << zyl::toUtf8(c.adresse);
}

TEST(Execute, UnOuvreurAbsentNeDitRien) {
  VariableTemporaire choisi("ZYL_OPENER", "/chemin/sans/ouvreur");
  EXPECT_NO_THROW(zyl::utils::Execute(L"document.pdf"));
}

}  // namespace
