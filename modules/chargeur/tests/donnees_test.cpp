// The report definitions and list layouts kept with the module, as the
// report engine reads them: a band section's settings left out read 0, so a
// hand-written file must name the kind of its special bands and the group
// bands of its row bands, or the title prints once per row and a row band
// prints its last row again as its own group footer.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/etats/EcranEnregistreur.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/etat.h"
#include "zyl/test/Soutien.h"
#include "zyl/test/VueMemoire.h"
#include "zylwin/text.h"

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

// The columns every data-bound text of the definition reads.
std::vector<std::wstring> colonnesLues(zyl::etats::etat const& e) {
  std::vector<std::wstring> colonnes;
  auto lit = [&](bande const& b) {
    for (int i = 0; i < b.NbrFormes(); ++i) {
      auto const* t = dynamic_cast<zyl::etats::ObjText const*>(b.Forme(i));
      if (t == nullptr) continue;
      for (int j = 0; j < t->getFields(); ++j) {
        std::wstring const champ = t->getField(j);
        if (!champ.empty() && champ[0] != L'#' && std::find(colonnes.begin(), colonnes.end(), champ) == colonnes.end())
          colonnes.push_back(champ);
      }
    }
  };
  for (bande const* b : {&e.getBandeTitre(), &e.getBandeEntete(), &e.getBandeResume(), &e.getBandePiedPage()}) lit(*b);
  for (int i = 0; i < e.NbrBandes(); ++i) lit(e.Bande(i));
  return colonnes;
}

// Every weight the module's definitions and list layouts show reads in
// kilograms as the user writes them, a decimal comma and no trailing zero,
// whether the row holds grams (a whole number) or kilograms (a floating
// value from the database, to the gram): never the six decimals of a bare
// floating value.
TEST(DefinitionsDuModule, LesPoidsSAffichentEnKilos) {
  struct Cas {
    char const* fichier;
    wchar_t const* colonne;
    zyl::Variant valeur;
    wchar_t const* attendu;
  } const cas[] = {
      {"etats/etiquette.xml", L"poidsdeclareenkg", zyl::Variant(6.25), L"6,25 kg"},
      {"etats/etiquette.xml", L"poidsdeclareenkg", zyl::Variant(0.001), L"0,001 kg"},
      {"etats/demandeEnlevement.xml", L"poidstotal", zyl::Variant(12500LL), L"12,5 kg"},
      {"etats/lv.xml", L"poidstotal", zyl::Variant(12500LL), L"12,5 kg"},
      {"etats/lvdetailschargeur.xml", L"poidstotal", zyl::Variant(12500LL), L"12,5 kg"},
      {"etats/journal.xml", L"poidstotal", zyl::Variant(2000LL), L"2 kg"},
      {"listes/MagicLvEnCoursChargeur.xml", L"poidstotal", zyl::Variant(12500LL), L"12,5 kg"},
      {"listes/MagicLvHistoriqueChargeur.xml", L"poidstotal", zyl::Variant(12500LL), L"12,5 kg"},
      {"listes/MagicConteneurChargeur.xml", L"poidsdeclareenkg", zyl::Variant(6.25), L"6,25 kg"},
  };
  fs::path const donnees = fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees";
  for (auto const& c : cas) {
    SCOPED_TRACE(c.fichier);
    Definition e(donnees / c.fichier);
    std::vector<std::wstring> const colonnes = colonnesLues(e);
    ASSERT_NE(std::find(colonnes.begin(), colonnes.end(), c.colonne), colonnes.end());
    zyl::test::VueMemoire::Ligne ligne;
    for (auto const& nom : colonnes) ligne.push_back(nom == c.colonne ? c.valeur : zyl::Variant(L"1"));
    e.SetVue(boost::make_shared<zyl::test::VueMemoire>(colonnes, std::vector<zyl::test::VueMemoire::Ligne>{ligne}));
    zyl::etats::EcranEnregistreur ecran(e.getLargeurEnMM(), e.getHauteurEnMM());
    if (std::string(c.fichier).rfind("listes/", 0) == 0) {
      // A list draws a row as its layout's first band, a dropped-down row
      // as its second.
      ASSERT_GE(e.NbrBandes(), 2);
      e.Bande(0).Dessine(ecran);
      e.Bande(1).Dessine(ecran);
    } else {
      e.Affiche(ecran);
    }
    std::vector<std::wstring> textes;
    for (auto const& appel : ecran.Appels(L"TraceTexteEnMM")) textes.push_back(appel.texte);
    EXPECT_NE(std::find(textes.begin(), textes.end(), c.attendu), textes.end())
        << zylwin::wideVersUtf8(c.attendu) << " not drawn";
    for (auto const& t : textes) {
      EXPECT_EQ(t.find(L"000000"), std::wstring::npos) << zylwin::wideVersUtf8(t);
      EXPECT_EQ(t.find(L"(g)"), std::wstring::npos) << zylwin::wideVersUtf8(t);
    }
  }
}

}  // namespace
