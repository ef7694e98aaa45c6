/*
 * Runs a helper child program, whose path comes from ZYL_TEST_CHILD and whose behaviour is set by
 * step arguments such as sortie=, erreur-ko=, dort= and code=, and checks the process helpers
 * against it. ExecuteEtRelaie runs a command through an interpreter and hands each chunk of
 * standard output or error to a relay callback, which Releve accumulates. ExecuteCommande runs a
 * command to its end without capturing anything. Processus starts an argument vector directly, and
 * the caller then polls it with attends, drains it with litSortie and litErreurs, and reads its
 * exit code or its launch failure and errno. The tests cover chunk bounds, quoting, exit codes,
 * failure kinds and descriptor inheritance.
 */
#include "zylwin/process.h"
#include "zylwin/text.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "zylwin/kernel.h"
#include "zyltest/DossierTemporaire.h"

namespace {

using namespace std::chrono_literals;
using zylwin::Attente;
using zylwin::EchecLancement;
using zylwin::Flux;
using zylwin::Processus;

// Reads the child's path from the environment on each call and throws when it is unset, so a test
// fails at once instead of launching nothing. The bytes go through oemVersWide, which the text
// tests show reads UTF-8 with a Latin-1 fallback.
std::wstring enfant() {
  const char* chemin = std::getenv("ZYL_TEST_CHILD");
  if (chemin == nullptr) throw std::runtime_error("ZYL_TEST_CHILD is not set");
  return zylwin::oemVersWide(chemin);
}

// A command line running the test child with the given steps.
std::wstring commandeEnfant(const std::wstring& etapes) { return L"'" + enfant() + L"' " + etapes; }

// Output and error text are kept apart. The chunk count tells a test how many relay calls carried
// standard output.
struct Releve {
  std::string sortie, erreurs;
  int morceauxSortie = 0;
};

// The lambda captures releve by reference, so the Releve must outlive the returned callable and
// every run that uses it. Each chunk must be non-empty, so an empty hand-off fails the test.
zylwin::RelaisSorties releveur(Releve& releve) {
  return [&releve](Flux flux, std::string_view morceau) {
    EXPECT_FALSE(morceau.empty());
    if (flux == Flux::Sortie) {
      releve.sortie += morceau;
      ++releve.morceauxSortie;
    } else {
      releve.erreurs += morceau;
    }
  };
}

// ---- The relay ------------------------------------------------------------

TEST(Relais, SortieEtErreursArriventEtLEnfantFinit) {
  Releve releve;
  // The steps write text and a raw byte to output, then a word and 1024 KB to errors. The child
  // then reads its input and exits with 3, and the run is expected to end rather than wait on that
  // read.
  const auto fin = zylwin::ExecuteEtRelaie(
      commandeEnfant(L"sortie=é sortie-hex=E9 erreur=attention erreur-ko=1024 lit-entree code=3"),
      releveur(releve));
  EXPECT_TRUE(fin.demarree());
  EXPECT_EQ(fin.codeSortie, 3);
  EXPECT_EQ(releve.sortie, "\xC3\xA9\xE9") << "UTF-8 é then the Latin-1 byte, untouched";
  // ASSERT stops the test if the size is off, because the substr and find checks below assume at
  // least 9 bytes. The expected size is 9 + 1024 × 1024 = 1048585 bytes.
  ASSERT_EQ(releve.erreurs.size(), std::string("attention").size() + 1024 * 1024);
  EXPECT_EQ(releve.erreurs.substr(0, 9), "attention");
  // From offset 9 to the end, every byte must be 'x'.
  EXPECT_EQ(releve.erreurs.find_first_not_of('x', 9), std::string::npos);
}

TEST(Relais, RelaieEnCoursDExecution) {
  Releve releve;
  std::string vuAvantLaFin;
  // Wraps the recording relay and snapshots the output when the first output chunk is counted. The
  // snapshot holds only premier if that chunk was handed before the second write.
  auto relais = [&](Flux flux, std::string_view morceau) {
    releveur(releve)(flux, morceau);
    if (releve.morceauxSortie == 1) vuAvantLaFin = releve.sortie;
  };
  const auto fin =
      zylwin::ExecuteEtRelaie(commandeEnfant(L"sortie=premier dort=300 sortie=second"), relais);
  EXPECT_EQ(fin.codeSortie, 0);
  EXPECT_EQ(releve.sortie, "premiersecond");
  EXPECT_EQ(vuAvantLaFin, "premier") << "the first chunk is handed while the child sleeps";
  // The two writes are separated by a 300 ms sleep and must arrive as two chunks, not one merged
  // chunk.
  EXPECT_EQ(releve.morceauxSortie, 2);
}

// A child that floods its outputs is relayed in bounded chunks, whatever
// the period: 20 MB never sit in memory at once.
TEST(Relais, LesSortiesAbondantesArriventParMorceauxBornes) {
  // Each case gives the steps and the expected byte totals. The first expects 20480 × 1024 =
  // 20971520 error bytes alone. The second expects 2 × 3000 × 1024 = 6144000 error bytes around
  // the three output bytes of fin.
  struct Cas {
    const wchar_t* etapes;
    std::size_t sortie, erreurs;
  } const cas[] = {
      {L"erreur-ko=20480", 0, 20480u * 1024},
      {L"erreur-ko=3000 sortie=fin erreur-ko=3000", 3, 6000u * 1024},
  };
  for (const Cas& c : cas) {
    std::size_t plusGrand = 0, sortie = 0, erreurs = 0;
    auto relais = [&](Flux flux, std::string_view morceau) {
      // Only sizes and the largest chunk are kept, so the test itself never holds a copy of the
      // flood.
      plusGrand = std::max(plusGrand, morceau.size());
      (flux == Flux::Sortie ? sortie : erreurs) += morceau.size();
    };
    const auto fin = zylwin::ExecuteEtRelaie(commandeEnfant(c.etapes), relais, std::chrono::milliseconds(500));
    EXPECT_EQ(fin.codeSortie, 0);
    EXPECT_EQ(sortie, c.sortie);
    EXPECT_EQ(erreurs, c.erreurs);
    // The totals show that nothing was lost or repeated. This check holds every chunk to at most
    // kMorceauRelais bytes.
    EXPECT_LE(plusGrand, zylwin::kMorceauRelais);
  }
}

TEST(Relais, SansRelaisLaCommandeVaJusquAuBout) {
  // A null relay is accepted. The child still writes 1024 KB to errors, and the run is expected to
  // reach exit code 4.
  const auto fin = zylwin::ExecuteEtRelaie(commandeEnfant(L"erreur-ko=1024 code=4"), nullptr);
  EXPECT_TRUE(fin.demarree());
  EXPECT_EQ(fin.codeSortie, 4);
}

TEST(Relais, InterpreteurIntrouvable) {
  Releve releve;
  // The fourth argument names the interpreter. A path that does not exist makes creation fail,
  // reported through echec and GetLastError as ENOENT, and the relay never receives a chunk.
  const auto fin = zylwin::ExecuteEtRelaie(L"true", releveur(releve), 50ms, L"/nulle/part/sh");
  EXPECT_FALSE(fin.demarree());
  EXPECT_EQ(fin.echec, EchecLancement::Creation);
  EXPECT_EQ(zylwin::GetLastError(), static_cast<zylwin::DWORD>(ENOENT));
  EXPECT_EQ(releve.sortie + releve.erreurs, "");
}

// ---- Commands through the interpreter --------------------------------------

struct CasCommande {
  const char* nom;
  std::wstring commande;
  std::wstring interpreteur;
  bool demarree;
  // Empty when the command never started, since there is no exit code then.
  std::optional<int> code;
};

TEST(Commande, DemarreeEtCodeDeSortie) {
  const CasCommande cas[] = {
      {"child exiting 3", commandeEnfant(L"code=3"), L"/bin/sh", true, 3},
      {"shell built-in", L"exit 7", L"/bin/sh", true, 7},
      {"unknown program: the shell still starts", L"/nulle/part/programme", L"/bin/sh", true, 127},
      {"child reading its input", commandeEnfant(L"lit-entree"), L"/bin/sh", true, 0},
      {"interpreter missing", L"true", L"/nulle/part/sh", false, std::nullopt},
  };
  for (const auto& c : cas) {
    const auto fin = zylwin::ExecuteCommande(c.commande, c.interpreteur);
    EXPECT_EQ(fin.demarree(), c.demarree) << c.nom;
    EXPECT_EQ(fin.codeSortie, c.code) << c.nom;
  }
}

// A program file starts by itself: its path, blanks, quotes, '$' and ';'
// included, reaches the system whole and no shell reads it. A script
// without a "#!" line is read by the interpreter, as shells run it; a file
// without the right to run, or whose "#!" names no interpreter, does not
// start, with its errno.
TEST(Commande, UnProgrammeDemarreSansQuUnShellLiseSonChemin) {
  namespace fs = std::filesystem;
  const zyl::test::DossierTemporaire dossier("programme");
  const fs::path temoin = dossier.chemin() / "temoin";
  // Shell text that writes $0 and $# into the witness file, then exits with 5. $0 shows the path
  // the script ran under, and $# shows how many arguments were added.
  const std::string ecritTemoin = "printf '%s|%s' \"$0\" \"$#\" > '" + temoin.string() + "'\nexit 5\n";
  struct Cas {
    const char* nom;
    const char* relatif;
    std::string contenu;
    // Read and write for the owner alone withhold the execute right, which leads to the EACCES
    // case.
    fs::perms droits;
    EchecLancement echec;
    // errno expected in fin.erreur, or 0 when the start succeeds.
    zylwin::DWORD erreur;
  };
  // The relative paths hold a blank and an apostrophe, or a dollar sign, backquotes and a
  // semicolon. Any shell parse of such a path would split it or run part of it.
  const Cas cas[] = {
      {"blank and apostrophe", "scripts d'envoi/envoi", "#!/bin/sh\n" + ecritTemoin, fs::perms::owner_all,
       EchecLancement::Aucun, 0},
      {"shell's characters", "a $HOME `id`; touch x/envoi", "#!/bin/sh\n" + ecritTemoin, fs::perms::owner_all,
       EchecLancement::Aucun, 0},
      {"no #! line", "Mes scripts/sans-entete", ecritTemoin, fs::perms::owner_all, EchecLancement::Aucun, 0},
      {"not executable", "Mes scripts/lecture", "#!/bin/sh\n" + ecritTemoin,
       fs::perms::owner_read | fs::perms::owner_write, EchecLancement::Creation, EACCES},
      {"no interpreter", "Mes scripts/perdu", "#!/nulle/part/sh\n" + ecritTemoin, fs::perms::owner_all,
       EchecLancement::Creation, ENOENT},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Cleared before each case, so a file left by an earlier case cannot satisfy the existence
    // checks.
    fs::remove(temoin);
    const fs::path programme = dossier.ecrit(c.relatif, c.contenu);
    fs::permissions(programme, c.droits);
    const std::wstring chemin = zylwin::oemVersWide(programme.string());
    // Each case runs through both ExecuteCommande and ExecuteEtRelaie, and both must give the same
    // failure kind, errno and exit code.
    for (const bool relaye : {false, true}) {
      const auto fin = relaye ? zylwin::ExecuteEtRelaie(chemin, nullptr, 50ms, L"/bin/sh",
                                                        zylwin::FormeCommande::Programme)
                              : zylwin::ExecuteCommande(chemin, L"/bin/sh", zylwin::FormeCommande::Programme);
      EXPECT_EQ(fin.echec, c.echec);
      EXPECT_EQ(fin.erreur, c.erreur);
      if (c.echec != EchecLancement::Aucun) {
        // A program that failed to start never ran its body, so no witness file may exist.
        EXPECT_FALSE(fs::exists(temoin));
        continue;
      }
      EXPECT_EQ(fin.codeSortie, 5);
      ASSERT_TRUE(fs::exists(temoin));
      EXPECT_EQ(zyl::test::litFichier(temoin), programme.string() + "|0") << "the file itself, no argument";
      // Removed so that the second pass writes the witness afresh.
      fs::remove(temoin);
    }
  }
}

TEST(Commande, LaCommandeEstUnSeulArgument) {
  // The whole command text becomes the single argument after -c, with quotes and redirection
  // untouched, so only the shell parses it.
  EXPECT_EQ(zylwin::ArgumentsCommande(L"echo \"a b\" > f"),
            (std::vector<std::wstring>{L"/bin/sh", L"-c", L"echo \"a b\" > f"}));
}

// ---- Processes -------------------------------------------------------------

TEST(Processus, ArgumentsTransmisTelsQuels) {
  // Blanks, quotes, a dollar sign, a semicolon, backquotes and a non-ASCII letter must all reach
  // the child unaltered.
  const std::wstring delicat = L"a b \"c\" $HOME;x `id` 'd' é";
  // The trailing empty argument must be kept too. The child prints each argument on its own line,
  // so the expected output is the string plus a newline, then an empty line.
  Processus p({enfant(), L"arguments", delicat, L""});
  ASSERT_TRUE(p.demarre());
  EXPECT_EQ(p.attends(), Attente::Terminee);
  EXPECT_EQ(p.litSortie(), zylwin::wideVersNomSysteme(delicat) + "\n\n");
  EXPECT_EQ(p.litSortie(), "") << "taken once";
  EXPECT_EQ(p.codeSortie(), 0);
}

TEST(Processus, AttenteAvecDelai) {
  Processus p({enfant(), L"sortie=debut", L"dort=10000"});
  ASSERT_TRUE(p.demarre());
  // The child writes, then sleeps: every wait runs out until it is killed.
  std::string sortie;
  // Polls with 10 ms waits, at most 500 times (about 5 s), until debut has been read. Every wait
  // must time out because the child sleeps for 10 s.
  for (int essai = 0; essai < 500 && sortie.find("debut") == std::string::npos; ++essai) {
    ASSERT_EQ(p.attends(10ms), Attente::DelaiEcoule);
    sortie += p.litSortie();
  }
  EXPECT_EQ(sortie, "debut");
  EXPECT_FALSE(p.termine());
  EXPECT_EQ(p.codeSortie(), std::nullopt);

  // Signals the sleeping child. codeSortie then reports the signal death as 128 plus the signal
  // number.
  ASSERT_EQ(::kill(p.pid(), SIGTERM), 0);
  EXPECT_EQ(p.attends(), Attente::Terminee);
  EXPECT_EQ(p.attends(0ms), Attente::Terminee) << "still ended";
  EXPECT_EQ(p.codeSortie(), 128 + SIGTERM);
  EXPECT_EQ(p.litSortie(), "");
}

// A caller that only polls (a wait of no delay) still takes what the
// child writes: a child writing more than a pipe holds goes to its end.
TEST(Processus, UneAttenteSansDelaiPrendLesSorties) {
  Processus p({enfant(), L"erreur-ko=1024", L"sortie=fin"});
  ASSERT_TRUE(p.demarre());
  // The 60 s cap stops a hung child from blocking the run. The loop only ever waits with zero
  // delay.
  const auto limite = std::chrono::steady_clock::now() + 60s;
  while (p.attends(0ms) == Attente::DelaiEcoule && std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(p.attends(0ms), Attente::Terminee);
  // All 1048576 error bytes arrive, and the output still holds fin afterwards.
  EXPECT_EQ(p.litErreurs().size(), 1024u * 1024);
  EXPECT_EQ(p.litSortie(), "fin");
}

TEST(Processus, DetruireUnEnfantEnCoursLeTermine) {
  pid_t pid = -1;
  {
    // This scope ends while the child is still in its 10 s sleep, so the destructor faces a live
    // child.
    Processus p({enfant(), L"dort=10000"});
    ASSERT_TRUE(p.demarre());
    pid = p.pid();
  }
  // Killed and reaped: the process id no longer names anything of ours.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(Processus, SortiesHeriteesNeSontPasCapturees) {
  // Sorties::Heritees lets the child write to this test's own streams. The exit code is still
  // collected, but litSortie has nothing to return.
  Processus p({enfant(), L"sortie=", L"code=5"}, zylwin::Sorties::Heritees);
  ASSERT_TRUE(p.demarre());
  EXPECT_EQ(p.attends(), Attente::Terminee);
  EXPECT_EQ(p.codeSortie(), 5);
  EXPECT_EQ(p.litSortie(), "");
}

TEST(Processus, ProgrammeIntrouvable) {
  // An absolute path and a bare name both fail with ENOENT. attends then returns Echec at once
  // instead of waiting.
  for (const std::wstring programme : {L"/nulle/part/programme", L"zylprogrammeabsent"}) {
    Processus p({programme});
    EXPECT_FALSE(p.demarre());
    EXPECT_EQ(p.echec(), EchecLancement::Creation);
    EXPECT_EQ(p.erreur(), static_cast<zylwin::DWORD>(ENOENT));
    EXPECT_EQ(p.attends(10ms), Attente::Echec);
  }
  // An empty argument vector has no program to start.
  Processus vide(std::vector<std::wstring>{});
  EXPECT_FALSE(vide.demarre());

  // Cleared so that the ENOENT checked below can only come from LanceDetache.
  zylwin::SetLastError(0);
  EXPECT_FALSE(zylwin::LanceDetache({L"/nulle/part/programme"}));
  EXPECT_EQ(zylwin::GetLastError(), static_cast<zylwin::DWORD>(ENOENT));
  // An empty vector is refused with EINVAL, which tells it apart from a missing program.
  EXPECT_FALSE(zylwin::LanceDetache({}));
  EXPECT_EQ(zylwin::GetLastError(), static_cast<zylwin::DWORD>(EINVAL));
}

// Out of descriptors, the pipes cannot be made: told apart from a failed
// start. Run in a child process, whose descriptor limit is lowered.
TEST(ProcessusDeathTest, PipesImpossibles) {
  // Inside the forked death-test child, the open-file limit drops to 3, which is only the standard
  // streams. Creating pipes then fails with EMFILE, and Processus must report Pipes instead of
  // Creation.
  EXPECT_EXIT(
      {
        rlimit limite{};
        ::getrlimit(RLIMIT_NOFILE, &limite);
        const rlimit avant = limite;
        limite.rlim_cur = 3;
        ::setrlimit(RLIMIT_NOFILE, &limite);
        Processus p({enfant(), L"code=0"});
        const bool attendu = !p.demarre() && p.echec() == EchecLancement::Pipes &&
                             p.erreur() == static_cast<zylwin::DWORD>(EMFILE);
        ::setrlimit(RLIMIT_NOFILE, &avant);  // the end of the process needs descriptors
        // Without the destructors of statics, one of which would remove the
        // run's private folders under the tests that follow.
        std::_Exit(attendu ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Processus, LEnfantNHeritePasNosDescripteurs) {
  // Opened without close-on-exec on purpose.
  const int fd = ::open("/dev/null", O_RDONLY);
  // Descriptors 0 to 2 are the standard streams, so a fresh descriptor is at least 3.
  ASSERT_GE(fd, 3);
  const std::wstring n = std::to_wstring(fd);
  // The shell checks whether the same descriptor number appears in its own /proc/self/fd listing.
  Processus p({L"/bin/sh", L"-c", L"if [ -e /proc/self/fd/" + n + L" ]; then echo ouvert; else echo ferme; fi"});
  // No demarre call comes first; attends is used straight after construction.
  EXPECT_EQ(p.attends(), Attente::Terminee);
  EXPECT_EQ(p.litSortie(), "ferme\n");
  ::close(fd);
}

}  // namespace
