// The delay proxy between the connector and the test server: every
// exchange held for the delay each way and passed on whole, many
// connections at once, each closed on both sides when its client leaves;
// the program form prints its port and stops on SIGTERM.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zyl/bd/Lot.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/Retardateur.h"

namespace zyl::test {
namespace {

using namespace std::chrono_literals;

// Builds the server's Unix socket path: hote() "/tmp" with port "5432" gives "/tmp/.s.PGSQL.5432".
std::string socketServeur() { return BaseDeTest::hote() + "/.s.PGSQL." + BaseDeTest::port(); }

class Retards : public AvecBase<Retards> {
 protected:
  // A connection of the connector through the proxy, connected.
  boost::shared_ptr<bd::Sgbd> connecte(Retardateur const& retardateur, std::wstring const& nom = L"retard") const {
    boost::shared_ptr<bd::Sgbd> sgbd =
        bd::FabriqueSGBD::Cree(L"Postgres", nom, L"127.0.0.1", static_cast<std::uint16_t>(retardateur.port()),
                               toUtf16(base().nom()), toUtf16(BaseDeTest::utilisateur()), L"", L"", L"");
    sgbd->Connecte(L"retardateur_test");
    return sgbd;
  }
  // Waits (ten seconds at most) until the condition holds.
  template <class Condition>
  static bool attend(Condition condition) {
    // The condition is checked every 20 ms, and once more after the deadline, so a condition that
    // turns true at the end still counts.
    for (auto const fin = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < fin;) {
      if (condition()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return condition();
  }
  // Counts only server sessions whose application name is the one connecte passes.
  static int sessionsServeur() {
    return std::stoi(
        *base().connecte().valeur("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'retardateur_test'"));
  }

  Installation installation_;
};

TEST_F(Retards, EveryExchangeWaitsTheDelayEachWayAndArrivesWhole) {
  // Each exchange is held 20 ms in each direction.
  auto const retardateur = Retardateur::versSocket(socketServeur(), 20ms);
  boost::shared_ptr<bd::Sgbd> const sgbd = connecte(*retardateur);

  auto const debut = std::chrono::steady_clock::now();
  EXPECT_EQ(premiere(*sgbd, L"SELECT 'aller-retour'"), L"aller-retour");
  // A query and its answer cross the proxy once each, so at least 2 × 20 = 40 ms must pass.
  EXPECT_GE(std::chrono::steady_clock::now() - debut, 40ms);

  // Megabytes both ways in one stream.
  bd::Lot lot;
  for (int i = 0; i < 4; ++i) {
    // Four parameters of 1 << 20 = 1,048,576 characters each, repeating 'k', 'l', 'm' and 'n'.
    lot.ajoute(L"SELECT $1::text AS texte", {std::wstring(1 << 20, static_cast<wchar_t>(L'k' + i))});
  }
  sgbd->ExecLot(lot);
  for (std::size_t i = 0; i < lot.taille(); ++i) {
    ASSERT_EQ(lot.issue(i).etat, bd::Lot::Etat::Reussie);
    // Each text is compared whole, so a cut or misplaced block fails the test.
    EXPECT_EQ(lot.issue(i).lignes->ValeurColonne(0).Chaine(), std::wstring(1 << 20, static_cast<wchar_t>(L'k' + i)));
  }
  sgbd->Deconnecte();
}

TEST_F(Retards, ManyConnectionsAtOnceEachClosedOnBothSides) {
  // A short delay keeps 16 connections times three rounds quick.
  auto const retardateur = Retardateur::versSocket(socketServeur(), 500us);
  std::vector<boost::shared_ptr<bd::Sgbd>> connexions;
  for (int i = 0; i < 16; ++i) connexions.push_back(connecte(*retardateur, L"retard " + std::to_wstring(i)));
  // Waits because the proxy may register a connection after the client's connect has already
  // returned.
  EXPECT_TRUE(attend([&] { return retardateur->connexions() == 16; }));

  // Each connection gets its own answers, the exchanges interleaved.
  std::set<std::wstring> processus;
  for (int tour = 0; tour < 3; ++tour) {
    for (auto const& sgbd : connexions) {
      std::wstring const pid = premiere(*sgbd, L"SELECT pg_backend_pid()");
      // The first round records each backend pid, and later rounds must find the same pid again,
      // so answers cannot cross between connections; 16 distinct pids are expected.
      if (tour == 0) processus.insert(pid);
      EXPECT_EQ(processus.count(pid), 1u);
    }
  }
  EXPECT_EQ(processus.size(), 16u);
  // Each proxied connection must be a separate session on the server.
  EXPECT_EQ(sessionsServeur(), 16);

  for (auto const& sgbd : connexions) sgbd->Deconnecte();
  // When its clients leave, the proxy must drop every connection.
  EXPECT_TRUE(attend([&] { return retardateur->connexions() == 0; }));
  // The server sessions must end too, showing each close reached the server side.
  EXPECT_TRUE(attend([] { return sessionsServeur() == 0; }));
}

TEST_F(Retards, TheProgramPrintsItsPortAndStopsOnSigterm) {
  char const* const programme = std::getenv("ZYL_RETARDATEUR");
  ASSERT_NE(programme, nullptr);

  // Bad arguments: usage, exit code 2.
  for (std::vector<std::string> const& arguments :
       {std::vector<std::string>{"abc", socketServeur()}, {"500", "70000"}, {"-1", socketServeur()}}) {
    // Each malformed argument pair must make the program print usage and exit with code 2; its
    // error output is discarded.
    std::string commande = std::string(programme) + " " + arguments[0] + " " + arguments[1] + " 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(commande.c_str())), 2) << commande;
  }

  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes into the pipe, and the child closes the read end it does not
  // use.
  posix_spawn_file_actions_adddup2(&actions, tube[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, tube[0]);
  std::string const socket = socketServeur();
  // The program's arguments are a 500 delay and the server's socket path.
  char* const arguments[] = {const_cast<char*>(programme), const_cast<char*>("500"), const_cast<char*>(socket.c_str()),
                             nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, programme, &actions, nullptr, arguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(tube[1]);
  FILE* const sortie = ::fdopen(tube[0], "r");
  char ligne[64] = {};
  ASSERT_NE(std::fgets(ligne, sizeof ligne, sortie), nullptr);
  int port = 0;
  // The first line must read "PORT <n>".
  ASSERT_EQ(std::sscanf(ligne, "PORT %d", &port), 1) << ligne;

  std::string const infos = "hostaddr=127.0.0.1 port=" + std::to_string(port) + " user=" + BaseDeTest::utilisateur() +
                            " dbname=" + base().nom();
  // A bare libpq connection through the program's port checks that the program form relays traffic
  // as the library class does.
  PGconn* const conn = PQconnectdb(infos.c_str());
  EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  PGresult* const resultat = PQexec(conn, "SELECT 21 * 2");
  // 21 × 2 returns "42" only if the query and its answer both passed through.
  EXPECT_STREQ(PQgetvalue(resultat, 0, 0), "42");
  PQclear(resultat);
  PQfinish(conn);

  ::kill(pid, SIGTERM);
  int statut = 0;
  // SIGTERM must end the program with a normal exit and status 0, not by death from the signal.
  ASSERT_EQ(::waitpid(pid, &statut, 0), pid);
  EXPECT_TRUE(WIFEXITED(statut));
  EXPECT_EQ(WEXITSTATUS(statut), 0);
  // fclose also closes tube[0], which fdopen took over.
  std::fclose(sortie);
}

}  // namespace
}  // namespace zyl::test
