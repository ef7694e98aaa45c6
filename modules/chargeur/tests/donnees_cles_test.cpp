// The module's report definitions and list layouts loaded as the module
// loads them (a report definition as a printable report, a list layout as
// the renderer of a list's rows): the log holds no "Le champ ... n'existe
// pas" line, every key read being in the file.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vcl/graphics/Color.h"
#include "vcl/testing/Fixture.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/ihm/MagicListEtat.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Soutien.h"
#include "zylwin/text.h"

namespace {

namespace fs = std::filesystem;

class DonneesDuModule : public vcl::test::TestVcl {};

TEST_F(DonneesDuModule, ChaqueFichierTientToutesLesClesLues) {
  fs::path const donnees = fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees";
  int fichiers = 0;
  for (char const* dossier : {"etats", "listes"}) {
    for (auto const& f : fs::directory_iterator(donnees / dossier)) {
      if (f.path().extension() != ".xml") continue;
      SCOPED_TRACE(f.path().filename().string());
      ++fichiers;
      zyl::test::JournalDeTest journal;
      std::wstring const chemin = zyl::test::versWide(f.path());
      if (std::string(dossier) == "etats") {
        zyl::etats::EtatVCL const etat(chemin, nullptr);
      } else {
        zyl::ihm::MagicListEtat const liste(chemin, vcl::clWhite);
      }
      std::vector<std::wstring> const lignes = journal.lignes();
      for (std::wstring const& ligne : lignes) {
        EXPECT_EQ(ligne.find(L"n'existe pas"), std::wstring::npos) << zylwin::wideVersUtf8(ligne);
      }
    }
  }
  EXPECT_GE(fichiers, 13);
}

}  // namespace
