// The private environment of a test run, its temporary folders and the
// clock a test holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "zyltest/DossierTemporaire.h"
#include "zyltest/Environnement.h"
#include "zyltest/Horloge.h"
#include "zylwin/clock.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;

TEST(Environnement, HomeXdgAndTemporaryFoldersAreUnderThePrivateRoot) {
  const fs::path racine = racineDeTest();
  for (const char* nom : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* v = std::getenv(nom);
    ASSERT_NE(v, nullptr) << nom;
    EXPECT_EQ(fs::path(v).string().rfind(racine.string(), 0), 0u) << nom << "=" << v;
    EXPECT_TRUE(fs::is_directory(v)) << nom;
  }
  EXPECT_EQ(std::getenv("APPDATA"), nullptr);
  EXPECT_STREQ(std::getenv("TZ"), "Europe/Paris");
  // Named windows keep their sockets there: private to the user.
  EXPECT_EQ(fs::status(std::getenv("XDG_RUNTIME_DIR")).permissions(), fs::perms::owner_all);
}

TEST(DossierTemporaire, IsRemovedWithItsContents) {
  fs::path chemin;
  {
    DossierTemporaire d;
    chemin = d.chemin();
    const auto f = d.ecrit("a/b/c.txt", "contenu");
    EXPECT_EQ(litFichier(f), "contenu");
  }
  EXPECT_FALSE(fs::exists(chemin));
}

TEST(HorlogeFixe, HoldsTheClockUntilItGoes) {
  {
    HorlogeFixe h("2026-03-29 01:59:59.500");
    zylwin::SYSTEMTIME st{};
    zylwin::GetLocalTime(&st);
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wHour, 1);
    EXPECT_EQ(st.wMilliseconds, 500);
    // One second later the clocks have moved forward to summer time.
    h.avance(std::chrono::seconds(1));
    zylwin::GetLocalTime(&st);
    EXPECT_EQ(st.wHour, 3);
    EXPECT_EQ(st.wMinute, 0);
  }
  EXPECT_FALSE(zylwin::horloge::estFixee());
}

TEST(HorlogeFixe, RejectsMalformedTimes) {
  for (const char* faux : {"", "2026-03-29", "2026-03-29 01:59", "29/03/2026 01:59:59", "2026-03-29 01:59:59x"}) {
    EXPECT_THROW(instantLocal(faux), std::invalid_argument) << faux;
  }
}

}  // namespace
}  // namespace zyl::test
