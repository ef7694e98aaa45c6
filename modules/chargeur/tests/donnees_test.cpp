// The report definitions and list layouts kept with the module, as the
// report engine reads them: a band section's settings left out read 0, so a
// hand-written file must name the kind of its special bands and the group
// bands of its row bands, or the title prints once per row and a row band
// prints its last row again as its own group footer.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zyl/etats/etat.h"
#include "zyl/test/Soutien.h"

namespace fs = std::filesystem;
using zyl::etats::bande;

namespace {

// A definition read for its bands only.
class Definition : public zyl::etats::etat {
 public:
  explicit Definition(fs::path const& f) : etat(zyl::test::versWide(f), nullptr) {}
  void Imprime(std::wstring const&) const override {}
};

std::vector<fs::path> definitions() {
  std::vector<fs::path> fichiers;
  fs::path const donnees = fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees";
  for (char const* dossier : {"etats", "listes"})
    for (auto const& f : fs::directory_iterator(donnees / dossier))
      if (f.path().extension() == ".xml") fichiers.push_back(f.path());
  return fichiers;
}

TEST(DefinitionsDuModule, SpecialBandsKeepTheirKindAndRowBandsNameTheirGroupBands) {
  auto const fichiers = definitions();
  ASSERT_GE(fichiers.size(), 10u);
  for (fs::path const& f : fichiers) {
    SCOPED_TRACE(f.filename().string());
    Definition const e(f);
    EXPECT_EQ(e.getBandeTitre().getType(), bande::Titre);
    EXPECT_EQ(e.getBandeEntete().getType(), bande::EntetePage);
    EXPECT_EQ(e.getBandeResume().getType(), bande::Resume);
    EXPECT_EQ(e.getBandePiedPage().getType(), bande::PiedPage);
    for (int i = 0; i < e.NbrBandes(); ++i) {
      bande const& b = e.Bande(i);
      if (b.getType() != bande::Normale) continue;
      SCOPED_TRACE(i);
      EXPECT_NE(b.getGroupFooter(), i);
      EXPECT_NE(b.getGroupHeader(), i);
      EXPECT_NE(b.getMasterBand(), i);
    }
  }
}

}  // namespace
