// The conversion dispatcher over the test plug-ins of the build, in name
// order: a_refuse (declines, version 3.0.12.4), b_sans_converti (no
// export), c_sans_version (declines, no version record), d_convertit and
// e_convertit_aussi (both convert "ETRANGER" files), f_majuscules.SO (never
// tried) and the folder g_dossier.so.
#include "zarpin/converti.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using zyl::test::DossierTemporaire;

// Global because zarpin_trace is a bare C function pointer with no context argument; SetUp clears
// it before each test.
std::vector<std::pair<std::uint64_t, std::string>> traces;
void trace(std::uint64_t niveau, char const* texte) { traces.emplace_back(niveau, texte); }

std::wstring w(fs::path const& p) { return zylwin::utf8VersWide(p.string()); }

// A missing file opens as a failed stream and gives an empty list, which lets appels() and
// charges() report no calls or loads.
std::vector<std::string> lignes(fs::path const& fichier) {
  std::vector<std::string> resultat;
  std::ifstream flux(fichier);
  for (std::string ligne; std::getline(flux, ligne);) resultat.push_back(ligne);
  return resultat;
}

// The lines of this process's memory map that name a file of the folder.
std::vector<std::string> projections(fs::path const& dossier) {
  std::vector<std::string> resultat;
  for (std::string const& ligne : lignes("/proc/self/maps"))
    if (ligne.find(dossier.string() + "/") != std::string::npos) resultat.push_back(ligne);
  return resultat;
}

class Converti : public ::testing::Test {
 protected:
  void SetUp() override {
    traces.clear();
    // Each test plug-in's load-time constructor appends "charge <name>" to this file, so charges()
    // lists the libraries loaded, in order.
    setenv("ZYL_ESSAI_CHARGEMENTS", chargements_.c_str(), 1);
  }
  void TearDown() override { unsetenv("ZYL_ESSAI_CHARGEMENTS"); }

  // Rewrites source.txt with the content on each call.
  int converti(std::string const& contenu, zarpin_trace rappel = trace) {
    source_ = travail_.ecrit("source.txt", contenu);
    return ::converti(w(source_).c_str(), w(destination_).c_str(), w(filtres_).c_str(), w(transmis_.chemin()).c_str(),
                      rappel);
  }
  // "<name>|<version>" of each call, in order, with the path and folder
  // handed checked on the way.
  std::vector<std::string> appels() const {
    std::vector<std::string> resultat;
    for (std::string const& ligne : lignes(transmis_.chemin() / "appels.txt")) {
      std::vector<std::string> champs;
      std::stringstream flux(ligne);
      for (std::string champ; std::getline(flux, champ, '|');) champs.push_back(champ);
      EXPECT_EQ(champs.size(), 4U) << ligne;
      if (champs.size() != 4) continue;
      // A plug-in must receive its own path in the filters folder, and the folder handed must be
      // dossierTransmis, not the filters folder.
      EXPECT_EQ(champs[1], (filtres_ / (champs[0] + ".so")).string());
      EXPECT_EQ(champs[3], transmis_.chemin().string());
      resultat.push_back(champs[0] + "|" + champs[2]);
    }
    return resultat;
  }
  std::vector<std::string> charges() const { return lignes(chargements_); }

  fs::path const filtres_{std::getenv("ZYL_FILTRES_ESSAI")};
  DossierTemporaire travail_{"travail"};
  DossierTemporaire transmis_{"transmis"};
  fs::path const chargements_ = travail_.chemin() / "chargements.txt";
  fs::path const destination_ = travail_.chemin() / "destination.csv";
  fs::path source_;
};

// d_convertit's version comes from the build, so only its four-number shape is checked.
MATCHER(EstUneVersion, "") { return std::regex_match(arg, std::regex(R"(d_convertit\|\d+\.\d+\.\d+\.\d+)")); }

TEST_F(Converti, TheFirstPluginThatAcceptsConvertsAndNoLaterOneIsLoaded) {
  // a_refuse declines, b_sans_converti has no export and is never called, c_sans_version declines,
  // and d_convertit converts, so e_convertit_aussi is never tried.
  ASSERT_EQ(converti("ETRANGER\nFORMAT CSV ZYL3\nreste\n"), 0);

  // The converting plug-in drops the "ETRANGER" line and copies the rest byte for byte.
  EXPECT_EQ(zyl::test::litFichier(destination_), "FORMAT CSV ZYL3\nreste\n");
  EXPECT_THAT(appels(), ElementsAre("a_refuse|3.0.12.4", "c_sans_version|GetFileVersionInfoSize a échoué.",
                                    EstUneVersion()));
  // The library without the export was loaded and dropped; the second
  // converter and the ".SO" file never were.
  EXPECT_THAT(charges(), ElementsAre("charge a_refuse", "charge b_sans_converti", "charge c_sans_version",
                                     "charge d_convertit"));
  // Exactly one trace, at level 1, comes from the dispatcher once a plug-in has converted;
  // declines trace nothing.
  ASSERT_EQ(traces.size(), 1U);
  EXPECT_EQ(traces[0].first, 1U);
  EXPECT_EQ(traces[0].second, "Conversion r\xC3\xA9ussie de " + source_.string() + " en utilisant " +
                                  (filtres_ / "d_convertit.so").string());
  EXPECT_THAT(projections(filtres_), ::testing::IsEmpty());
}

TEST_F(Converti, AFileNoPluginAcceptsIsLeftAloneWithoutTrace) {
  // Content written beforehand shows that a dispatch no plug-in accepts leaves the destination
  // untouched.
  std::ofstream(destination_) << "avant";

  EXPECT_EQ(converti("AUTRE\n"), 1);

  EXPECT_EQ(zyl::test::litFichier(destination_), "avant");
  EXPECT_THAT(appels(), ElementsAre("a_refuse|3.0.12.4", "c_sans_version|GetFileVersionInfoSize a échoué.",
                                    EstUneVersion(), ::testing::StartsWith("e_convertit_aussi|")));
  // The ".SO" file is skipped because the extension test is case sensitive.
  EXPECT_THAT(charges(), ::testing::Not(::testing::Contains("charge f_majuscules")));
  EXPECT_TRUE(traces.empty());
  EXPECT_THAT(projections(filtres_), ::testing::IsEmpty());
}

TEST_F(Converti, WithoutTraceTheConversionStillHappens) {
  EXPECT_EQ(converti("ETRANGER\nx\n", nullptr), 0);
  EXPECT_EQ(zyl::test::litFichier(destination_), "x\n");
}

TEST_F(Converti, AFolderWithoutPluginsConvertsNothing) {
  DossierTemporaire const vide("vide");
  source_ = travail_.ecrit("source.txt", "ETRANGER\nx\n");
  // An empty folder, a missing one and an empty path all return 1; the empty path stops at the
  // dossier.empty() check before any listing.
  for (fs::path const& dossier : {vide.chemin(), vide.chemin() / "absent", fs::path()}) {
    SCOPED_TRACE(dossier.string());
    EXPECT_EQ(::converti(w(source_).c_str(), w(destination_).c_str(), w(dossier).c_str(), w(dossier).c_str(), trace), 1);
  }
  EXPECT_FALSE(fs::exists(destination_));
  EXPECT_TRUE(traces.empty());
}

}  // namespace
