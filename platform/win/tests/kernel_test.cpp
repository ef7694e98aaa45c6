/*
 * Tests the Windows-like kernel layer: error texts, the per-thread last error, the 32-bit tick
 * counter and its wrap, a steady clock that tests can hold and advance, setup and reading of
 * environment variables, and UTF-8/Latin-1 conversion of system texts. The Environnement fixture
 * saves the variables it lists in SetUp and puts them back in TearDown, so each case may overwrite
 * them freely. The death test runs in a child process so that the environment there has not been
 * read yet.
 */
#include "zylwin/kernel.h"
#include "zylwin/monotone.h"
#include "zylwin/text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;
using zylwin::DWORD;

// ---- Error texts and the last error --------------------------------------

struct CasTexte {
  DWORD code;
  const wchar_t* texte;
};

// errno values give the C library's text. The three Windows codes have fixed English texts. Any
// other code, even 0xFFFFFFFF, gives "Unknown error" followed by its unsigned decimal value.
TEST(TexteErreur, ErrnoEtCodesWindows) {
  const CasTexte cas[] = {
      {ENOENT, L"No such file or directory"},
      {EACCES, L"Permission denied"},
      {zylwin::ERROR_MOD_NOT_FOUND, L"The specified module could not be found."},
      {zylwin::ERROR_PROC_NOT_FOUND, L"The specified procedure could not be found."},
      {zylwin::ERROR_BAD_EXE_FORMAT, L"The file is not a valid library or program."},
      {99999, L"Unknown error 99999"},
      {0xFFFFFFFFu, L"Unknown error 4294967295"},
  };
  for (const auto& c : cas) EXPECT_EQ(zylwin::FormatMessageW(c.code), c.texte) << "code " << c.code;
}

// The last error belongs to each thread. A new thread starts at 0, and its own SetLastError does
// not reach the main thread.
TEST(DerniereErreur, PropreAChaqueThread) {
  zylwin::SetLastError(ENOENT);
  DWORD vueParLAutre = 1;
  std::thread autre([&] {
    vueParLAutre = zylwin::GetLastError();
    zylwin::SetLastError(EACCES);
  });
  autre.join();
  EXPECT_EQ(vueParLAutre, 0u);
  EXPECT_EQ(zylwin::GetLastError(), static_cast<DWORD>(ENOENT));
}

// ---- Tick counter ---------------------------------------------------------

TEST(CompteurTicks, ModuloDeuxPuissance32) {
  // TickDe keeps the milliseconds modulo 2^32; for example, 3·2^32+42 gives 42.
  constexpr std::int64_t p32 = std::int64_t{1} << 32;
  const std::pair<std::int64_t, DWORD> cas[] = {
      {0, 0u},
      {p32 - 1, 0xFFFFFFFFu},
      {p32, 0u},
      {p32 + 5, 5u},
      {3 * p32 + 42, 42u},
  };
  for (const auto& [ms, tick] : cas)
    EXPECT_EQ(zylwin::TickDe(std::chrono::milliseconds(ms)), tick) << ms << " ms";
  // An elapsed time across the wrap, as callers compute it.
  const DWORD avant = zylwin::TickDe(std::chrono::milliseconds(p32 - 20));
  const DWORD apres = zylwin::TickDe(std::chrono::milliseconds(p32 + 10));
  EXPECT_EQ(static_cast<DWORD>(apres - avant), 30u);
}

TEST(CompteurTicks, AvanceAvecLeTemps) {
  const DWORD debut = zylwin::GetTickCount();
  std::this_thread::sleep_for(20ms);
  // The cast keeps the subtraction in DWORD, so a wrap during the sleep still gives the elapsed
  // time.
  EXPECT_GE(static_cast<DWORD>(zylwin::GetTickCount() - debut), 20u);
}

// The stopwatches read the steady clock that tests may hold and move.
TEST(CompteurTicks, SuitLHorlogeMonotoneTenue) {
  // Once held at 1000 h, the counter does not move by itself; advancing by 1500 ms moves it by
  // exactly 1500.
  zylwin::horloge::fixeMonotone(zylwin::horloge::InstantMonotone(1000h));
  const DWORD debut = zylwin::GetTickCount();
  EXPECT_EQ(zylwin::GetTickCount(), debut);
  zylwin::horloge::avanceMonotone(1500ms);
  EXPECT_EQ(static_cast<DWORD>(zylwin::GetTickCount() - debut), 1500u);
  // Gives the real clock back so that later tests see the time move.
  zylwin::horloge::libereMonotone();
}

// ---- Environment ----------------------------------------------------------

// Saves the variables a test touches and puts them back afterwards.
class Environnement : public ::testing::Test {
 protected:
  // Every variable a test here changes. One left out of this list would leak into later tests.
  static constexpr const char* noms[] = {"APPDATA", "USERPROFILE", "TEMP",     "TMP",
                                         "TMPDIR",  "HOME",        "XDG_DATA_HOME", "ZYL_ESSAI"};
  void SetUp() override {
    for (const char* nom : noms)
      if (const char* v = std::getenv(nom)) sauves_[nom] = v;
  }
  // A variable that was unset when the test began is unset again; any other gets its saved value
  // back.
  void TearDown() override {
    for (const char* nom : noms) {
      auto it = sauves_.find(nom);
      if (it == sauves_.end()) ::unsetenv(nom);
      else ::setenv(nom, it->second.c_str(), 1);
    }
  }
  // nullopt unsets the variable; a value sets it, replacing any value already there.
  static void pose(const std::map<std::string, std::optional<std::string>>& variables) {
    for (const auto& [nom, valeur] : variables) {
      if (valeur) ::setenv(nom.c_str(), valeur->c_str(), 1);
      else ::unsetenv(nom.c_str());
    }
  }
  // Returns nullopt for an unset variable, so a test can tell it apart from an empty one.
  static std::optional<std::string> lit(const char* nom) {
    const char* v = std::getenv(nom);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }

 private:
  std::map<std::string, std::string> sauves_;
};

// avant is the environment posed before the call; apres holds only the variables checked
// afterwards.
struct CasInitialisation {
  const char* nom;
  std::map<std::string, std::optional<std::string>> avant;
  std::map<std::string, std::string> apres;
};

// Every case poses all seven variables of vide, with its own changes on top, so nothing from the
// previous case remains. The rows expect the following. APPDATA comes from an absolute
// XDG_DATA_HOME, otherwise from HOME plus "/.local/share". USERPROFILE comes from HOME. TEMP and
// TMP come from TMPDIR, otherwise from "/tmp". Values already set are kept, but an empty APPDATA
// is replaced.
TEST_F(Environnement, InitialisationDonneLesVariablesWindowsManquantes) {
  const std::map<std::string, std::optional<std::string>> vide = {
      {"APPDATA", std::nullopt}, {"USERPROFILE", std::nullopt}, {"TEMP", std::nullopt},
      {"TMP", std::nullopt},     {"TMPDIR", "/var/tmp/t"},      {"HOME", "/maison/ana"},
      {"XDG_DATA_HOME", std::nullopt}};
  auto avec = [&](std::map<std::string, std::optional<std::string>> changes) {
    auto m = vide;
    for (auto& [k, v] : changes) m[k] = v;
    return m;
  };
  const CasInitialisation cas[] = {
      {"XDG data home", avec({{"XDG_DATA_HOME", "/donnees/xdg"}}),
       {{"APPDATA", "/donnees/xdg"}, {"USERPROFILE", "/maison/ana"}, {"TEMP", "/var/tmp/t"},
        {"TMP", "/var/tmp/t"}}},
      {"no XDG data home", vide, {{"APPDATA", "/maison/ana/.local/share"}}},
      {"relative XDG data home ignored", avec({{"XDG_DATA_HOME", "relatif"}}),
       {{"APPDATA", "/maison/ana/.local/share"}}},
      {"values already set kept",
       avec({{"XDG_DATA_HOME", "/donnees/xdg"}, {"APPDATA", "/deja"}, {"TEMP", "/t1"}}),
       {{"APPDATA", "/deja"}, {"TEMP", "/t1"}, {"TMP", "/var/tmp/t"}}},
      {"no TMPDIR", avec({{"TMPDIR", std::nullopt}}), {{"TEMP", "/tmp"}, {"TMP", "/tmp"}}},
      {"empty APPDATA replaced", avec({{"APPDATA", ""}, {"XDG_DATA_HOME", "/d"}}), {{"APPDATA", "/d"}}},
  };
  for (const auto& c : cas) {
    pose(c.avant);
    zylwin::InitialiseEnvironnement();
    zylwin::InitialiseEnvironnement();  // a second call changes nothing
    for (const auto& [nom, attendu] : c.apres)
      EXPECT_EQ(lit(nom.c_str()), attendu) << c.nom << ": " << nom;
  }
}

// SetEnv stores the wide text as UTF-8 bytes, and GetEnv decodes it back.
TEST_F(Environnement, TextesLargesEnUtf8) {
  ASSERT_TRUE(zylwin::SetEnv(L"ZYL_ESSAI", L"été €"));
  EXPECT_EQ(lit("ZYL_ESSAI"), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(zylwin::GetEnv(L"ZYL_ESSAI"), L"été €");

  // A byte outside UTF-8 reads as Latin-1.
  ::setenv("ZYL_ESSAI", "\xE9t\xE9", 1);
  EXPECT_EQ(zylwin::GetEnv(L"ZYL_ESSAI"), L"été");

  // Setting nullopt removes the variable, and GetEnv then gives nullopt.
  ASSERT_TRUE(zylwin::SetEnv(L"ZYL_ESSAI", std::nullopt));
  EXPECT_EQ(lit("ZYL_ESSAI"), std::nullopt);
  EXPECT_EQ(zylwin::GetEnv(L"ZYL_ESSAI"), std::nullopt);
}

TEST_F(Environnement, NomsRefuses) {
  // An empty name, or a name containing '=', is refused with EINVAL. The last error is cleared
  // first, so the check sees the value that SetEnv set.
  for (const wchar_t* nom : {L"", L"A=B"}) {
    zylwin::SetLastError(0);
    EXPECT_FALSE(zylwin::SetEnv(nom, L"x")) << "name '" << nom << "'";
    EXPECT_EQ(zylwin::GetLastError(), static_cast<DWORD>(EINVAL));
  }
}

// The first read through GetEnv sets APPDATA on its own: run in a fresh
// process, where nothing has read the environment yet.
TEST(EnvironnementDeathTest, PremiereLectureInitialise) {
  // The threadsafe style runs the test again in a fresh child process. Exit code 0 means the first
  // GetEnv set APPDATA from XDG_DATA_HOME.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::unsetenv("APPDATA");
        ::setenv("XDG_DATA_HOME", "/donnees/premiere", 1);
        std::exit(zylwin::GetEnv(L"APPDATA") == std::wstring(L"/donnees/premiere") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- UTF-8 of the system's texts -----------------------------------------

TEST(TexteSysteme, AllerRetour) {
  // Each pair must convert both ways: wide to UTF-8 through wideVersNomSysteme, and back through
  // oemVersWide.
  const std::pair<std::wstring, std::string> cas[] = {
      {L"abc", "abc"},
      {L"é", "\xC3\xA9"},
      {L"€", "\xE2\x82\xAC"},
      {L"\U0001F600", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [large, utf8] : cas) {
    EXPECT_EQ(zylwin::wideVersNomSysteme(large), utf8);
    EXPECT_EQ(zylwin::oemVersWide(utf8), large);
  }
  // Bytes that are not UTF-8 (a lone byte, an overlong form, a surrogate) are
  // taken one by one as Latin-1.
  const std::pair<std::string, std::wstring> latin1[] = {
      {"\xE9", L"é"},
      {"\xC0\xAF", L"\u00C0\u00AF"},
      {"\xED\xA0\x80", L"\u00ED\u00A0\u0080"},
      {"a\xC3", L"a\u00C3"},
  };
  for (const auto& [octets, large] : latin1) EXPECT_EQ(zylwin::oemVersWide(octets), large);
  // A lone high surrogate cannot be encoded and becomes the three bytes shown.
  EXPECT_EQ(zylwin::wideVersNomSysteme(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
  // A file-name byte held as a lone surrogate goes back to that byte.
  EXPECT_EQ(zylwin::wideVersNomSysteme(L"a\xDCE9"), "a\xE9");
}

}  // namespace
