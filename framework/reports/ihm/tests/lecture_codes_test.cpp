// The symbols the transcoders make, read back by an independent reader:
// each symbol is laid on a bitmap by a small rasteriser of its own (quiet
// zones of ten modules), saved as PNG, and decoded by zbarimg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Png.h"
#include "zyl/etats/code128.h"
#include "zyl/etats/code39.h"
#include "zyl/textes.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

using namespace zyl::etats;

constexpr int kHauteur = 80;

// Widths in pixels of the bars and spaces, bar first, laid from the left
// after a quiet zone, with another after them.
std::vector<std::string> lis(std::vector<int> const& largeurs, int zone) {
  int total = 2 * zone;
  for (int l : largeurs) total += l;
  vcl::TBitmap bitmap;
  bitmap.SetSize(total, kHauteur);
  vcl::TCanvas* canvas = bitmap.Canvas();
  canvas->Brush()->SetColor(vcl::clBlack);
  int x = zone;
  bool barre = true;
  for (int l : largeurs) {
    if (barre) canvas->FillRect(vcl::TRect(x, 10, x + l, kHauteur - 10));
    x += l;
    barre = !barre;
  }
  zyl::test::DossierTemporaire dossier;
  vcl::TPngImage png;
  png.Assign(&bitmap);
  std::filesystem::path const fichier = dossier.chemin() / "symbole.png";
  png.SaveToFile(zylwin::utf8VersWide(fichier.string()));
  return zyl::test::decodeImage(fichier);
}

std::vector<std::string> lis128(std::wstring const& texte, int module) {
  std::vector<barre128> const modules = code128::Dictionnaire().transcode(texte);
  std::vector<int> largeurs;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    if (i > 0 && modules[i] == modules[i - 1]) {
      largeurs.back() += module;
    } else {
      largeurs.push_back(module);
    }
  }
  return lis(largeurs, 10 * module);
}

std::vector<std::string> lis39(std::wstring const& texte, int etroit, int large) {
  std::vector<int> largeurs;
  for (barre39 e : code39::Dictionnaire().transcode(texte))
    largeurs.push_back(e == BarreLarge || e == EspaceLarge ? large : etroit);
  // The symbol ends with its last bar; the narrow space after the stop
  // character is part of the quiet zone.
  largeurs.pop_back();
  return lis(largeurs, 10 * etroit);
}

class LectureCodes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(zyl::test::programmeDisponible("zbarimg")) << "zbar-tools is not installed"; }
};

// Parcel numbers, mixed sets and runs of digits of every parity, the code
// sets switching inside the symbol.
TEST_F(LectureCodes, Code128) {
  for (std::wstring const texte :
       {L"LV2024000123", L"00012345678905", L"1234567", L"A123456B", L"X1234567", L"colis-17/B", L"Abc 12345678 xyz",
        L"123456\tQUAI", L"LV2024", L"7", L"REF:12;34"}) {
    EXPECT_EQ(lis128(texte, 2), std::vector<std::string>{"CODE-128:" + zyl::toUtf8(texte)}) << texte;
  }
}

// Upper-case data reads as written; other characters come back as their
// Full ASCII pairs, zbar's Full ASCII option being off.
TEST_F(LectureCodes, Code39) {
  struct Cas {
    std::wstring texte;
    std::string lu;
  } const cas[] = {
      {L"LV2024-ABC", "LV2024-ABC"}, {L"COLIS 17.5", "COLIS 17.5"}, {L"colis", "+C+O+L+I+S"},
      {L"$%+/", "/D/E/K/O"},         {L"A", "A"},                   {L"Quai:3", "Q+U+A+I/Z3"},
  };
  for (auto const& c : cas) EXPECT_EQ(lis39(c.texte, 3, 8), std::vector<std::string>{"CODE-39:" + c.lu}) << c.texte;

  // The widths the device would take for 200 pixels and 3 characters.
  int module = 0, large = 0, marge = 0;
  std::vector<barre39> const a = code39::Dictionnaire().transcode(L"A");
  code39::calculeLargeurs(200, a, module, large, marge);
  EXPECT_EQ(lis39(L"A", module, large), std::vector<std::string>{"CODE-39:A"});
}

}  // namespace
