// Two processes: a second instance finds the first one's window by its
// class and raises it; once the first is killed (SIGKILL) the name is free
// again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <chrono>
#include <string>
#include <thread>

#include "vcl/testing/Fixture.h"
#include "vcl/wingui/instance.h"
#include "vcl/wingui/user.h"
#include "zylwin/kernel.h"
#include "zylwin/process.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

namespace vcl {
namespace {

using namespace std::chrono_literals;

// The output of a running child, read until it holds a text.
bool attendsSortie(zylwin::Processus& p, std::string& lu, const std::string& texte, int fois = 1) {
  const auto limite = std::chrono::steady_clock::now() + 30s;
  auto compte = [&] {
    int n = 0;
    for (auto pos = lu.find(texte); pos != std::string::npos; pos = lu.find(texte, pos + 1)) ++n;
    return n;
  };
  while (compte() < fois) {
    if (std::chrono::steady_clock::now() > limite || p.attends(20ms) == zylwin::Attente::Terminee) {
      lu += p.litSortie();
      return compte() >= fois;
    }
    lu += p.litSortie();
  }
  return true;
}

int lanceSecond() {
  zylwin::Processus second({zylwin::utf8VersWide(VCL_INSTANCE_ENFANT), L"second"});
  if (!second.demarre() || second.attends(30s) != zylwin::Attente::Terminee) return -1;
  return second.codeSortie().value_or(-1);
}

// A client of the name's socket that never writes.
int connecteMuet() {
  std::string fichier;
  for (const auto& e : std::filesystem::directory_iterator(zylwin::DossierNoms()))
    if (e.path().extension() == ".sock") fichier = e.path().string();
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (fichier.empty() || fichier.size() >= sizeof a.sun_path) return -1;
  std::memcpy(a.sun_path, fichier.c_str(), fichier.size() + 1);
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return -1;
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS && errno != EAGAIN) {
    ::close(s);
    return -1;
  }
  return s;
}

class Instance : public test::TestVcl {
 protected:
  void SetUp() override { ASSERT_TRUE(zylwin::SetEnv(L"XDG_RUNTIME_DIR", dossier_.chemin().wstring())); }
  void TearDown() override {
    zylwin::SetEnv(L"XDG_RUNTIME_DIR", std::nullopt);
    test::TestVcl::TearDown();
  }
  zyl::test::DossierTemporaire dossier_{"zr"};
};

TEST_F(Instance, TheSecondFindsAndRaisesTheFirstAndAKilledFirstFreesTheName) {
  EXPECT_EQ(zylwin::FindWindowW(L"TFenetreUnique", nullptr), nullptr);
  EXPECT_EQ(lanceSecond(), 0);

  zylwin::Processus premier({zylwin::utf8VersWide(VCL_INSTANCE_ENFANT), L"premier"});
  ASSERT_TRUE(premier.demarre());
  std::string sortie;
  ASSERT_TRUE(attendsSortie(premier, sortie, "PRET")) << sortie << premier.litErreurs();

  // Another process finds it by its class (the name is compared ignoring
  // case, as window classes are).
  const zylwin::HWND h = zylwin::FindWindowW(L"tfenetreunique", nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(zylwin::IsWindow(h));
  EXPECT_EQ(zylwin::PostMessageW(h, zylwin::WM_USER, 0, 0), zylwin::FALSE);  // not shared

  // The second instance raises it and ends with 1.
  EXPECT_EQ(lanceSecond(), 1);
  EXPECT_TRUE(attendsSortie(premier, sortie, "ACTIVE")) << sortie;
  // So does this process.
  EXPECT_TRUE(zylwin::SetForegroundWindow(h));
  EXPECT_TRUE(attendsSortie(premier, sortie, "ACTIVE", 2)) << sortie;

  // Clients that connect and stay silent, more than the owner keeps: a
  // second instance still finds and raises the first.
  std::vector<std::unique_ptr<int, void (*)(int*)>> muets;
  for (int i = 0; i < 24; ++i) {
    const int fd = connecteMuet();
    ASSERT_GE(fd, 0);
    muets.emplace_back(new int(fd), [](int* f) {
      ::close(*f);
      delete f;
    });
  }
  EXPECT_EQ(lanceSecond(), 1);
  EXPECT_TRUE(attendsSortie(premier, sortie, "ACTIVE", 3)) << sortie;
  muets.clear();

  // Killed without a chance to clean up, it frees the name at once.
  ASSERT_EQ(::kill(premier.pid(), SIGKILL), 0);
  ASSERT_EQ(premier.attends(30s), zylwin::Attente::Terminee);
  EXPECT_EQ(zylwin::FindWindowW(L"TFenetreUnique", nullptr), nullptr);
  EXPECT_FALSE(zylwin::SetForegroundWindow(h));
  EXPECT_EQ(lanceSecond(), 0);

  // And a new first instance takes it again.
  zylwin::Processus nouveau({zylwin::utf8VersWide(VCL_INSTANCE_ENFANT), L"premier"});
  std::string autreSortie;
  ASSERT_TRUE(attendsSortie(nouveau, autreSortie, "PRET"));
  EXPECT_NE(zylwin::FindWindowW(L"TFenetreUnique", nullptr), nullptr);
  EXPECT_EQ(lanceSecond(), 1);
}

// Names of one process: two class names never share a file (names are
// compared ignoring case only); a silent peer never hides the request of
// the next, and Traite never waits.
TEST_F(Instance, DistinctNamesAndSilentPeers) {
  const std::wstring noms[] = {L"vcl::TFiche", L"vcl__TFiche", L"vcl..TFiche", L"vcl  TFiche", L"vcl::TFiché",
                               std::wstring(300, L'x'), std::wstring(299, L'x') + L"y"};
  std::vector<std::unique_ptr<zylwin::NomPartage>> pris;
  for (const std::wstring& nom : noms) {
    pris.push_back(zylwin::NomPartage::Prends(nom));
    EXPECT_NE(pris.back(), nullptr) << zylwin::wideVersUtf8(nom).substr(0, 40);
  }
  EXPECT_EQ(zylwin::NomPartage::Prends(L"VCL::tfiche"), nullptr);
  std::size_t fichiers = 0;
  for (const auto& e : std::filesystem::directory_iterator(zylwin::DossierNoms())) {
    if (e.path().extension() == ".sock") ++fichiers;
    EXPECT_LT(e.path().string().size(), 108u);
  }
  EXPECT_EQ(fichiers, std::size(noms));
  pris.clear();

  auto nom = zylwin::NomPartage::Prends(L"TFenetreUnique");
  ASSERT_NE(nom, nullptr);
  const int muet = connecteMuet();
  ASSERT_GE(muet, 0);
  EXPECT_TRUE(nom->Traite().empty());
  EXPECT_TRUE(nom->EnAttente());
  EXPECT_TRUE(zylwin::EnvoieAuDetenteur(L"tfenetreunique", "raise"));
  EXPECT_EQ(nom->Traite(), std::vector<std::string>{"raise"});
  EXPECT_TRUE(nom->EnAttente());  // the silent one, until its time is up
  ::close(muet);
  EXPECT_TRUE(nom->Traite().empty());
  EXPECT_FALSE(nom->EnAttente());
}

// A program takes its main window's name before the window exists: others
// find it at once; a name another holder has is refused, whichever came
// first; the name is free again once the reservation and the windows go.
TEST_F(Instance, ANameReservedBeforeAnyWindowIsFoundAndHeldOnce) {
  auto reserve = zylwin::ReserveNomDeFenetre(L"TFenetreReservee");
  ASSERT_NE(reserve, nullptr);
  EXPECT_TRUE(zylwin::NomPrisAilleurs(L"tfenetrereservee")) << "another opening of the lock finds it taken";
  EXPECT_EQ(zylwin::NomPartage::Prends(L"TFenetreReservee"), nullptr);
  // Within the process, a second reservation shares it.
  auto encore = zylwin::ReserveNomDeFenetre(L"TFenetreReservee");
  EXPECT_NE(encore, nullptr);
  reserve.reset();
  EXPECT_TRUE(zylwin::NomPrisAilleurs(L"tfenetrereservee"));
  encore.reset();
  EXPECT_FALSE(zylwin::NomPrisAilleurs(L"tfenetrereservee"));

  // Held by another holder: refused.
  auto autre = zylwin::NomPartage::Prends(L"TFenetreTenue");
  ASSERT_NE(autre, nullptr);
  EXPECT_EQ(zylwin::ReserveNomDeFenetre(L"TFenetreTenue"), nullptr);
  autre.reset();
  EXPECT_NE(zylwin::ReserveNomDeFenetre(L"TFenetreTenue"), nullptr);
  EXPECT_FALSE(zylwin::NomPrisAilleurs(L"TFenetreTenue"));
}

TEST_F(Instance, ClosingTheMainFormEndsRunAndTheFormsLeftAreFreedAtTheEnd) {
  zylwin::Processus p({zylwin::utf8VersWide(VCL_INSTANCE_ENFANT), L"ferme"});
  ASSERT_EQ(p.attends(30s), zylwin::Attente::Terminee) << p.litErreurs();
  EXPECT_EQ(p.codeSortie(), 0);
  // Freed after the entry point returned, the last created first.
  EXPECT_EQ(p.litSortie(), "FIN 1\nDETRUITE autre\nDETRUITE principale\n");
}

}  // namespace
}  // namespace vcl
