// Without the tests' pinned font configuration, as in production: every
// name forms and layouts use still gets its Liberation face, through the
// layer's own table (fontconfig alone would give DejaVu or Nimbus).
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>

#include <cstdlib>

#include "AppliTest.h"
#include "vcl/graphics/Fonts.h"
#include "vcl/graphics/Surface.h"

namespace {

// Before the Qt application exists (it is made inside RUN_ALL_TESTS).
const bool sansConfigurationEpinglee = [] {
  ::unsetenv("FONTCONFIG_FILE");
  return true;
}();

TEST(Faces, EachNameGivesItsLiberationFace) {
  ASSERT_EQ(std::getenv("FONTCONFIG_FILE"), nullptr);
  const struct {
    const wchar_t* nom;
    const char* face;
  } cas[] = {
      {L"tahoma", "Liberation Sans"},          {L"Tahoma", "Liberation Sans"},
      {L"MS Sans Serif", "Liberation Sans"},   {L"Arial", "Liberation Sans"},
      {L"Times", "Liberation Serif"},          {L"Times New Roman", "Liberation Serif"},
      {L"Courier New", "Liberation Mono"},     {L"courier new", "Liberation Mono"},
  };
  for (const auto& k : cas) {
    vcl::TFont f;
    f.SetName(k.nom);
    EXPECT_EQ(vcl::FaceForName(k.nom), QString(k.face).toStdWString());
    EXPECT_EQ(QFontInfo(vcl::detail::qfont(f)).family().toStdString(), k.face) << QString::fromWCharArray(k.nom).toStdString();
    // Qt fonts made elsewhere from the same names (widgets) get them too.
    QFont brut(QString::fromWCharArray(k.nom));
    EXPECT_EQ(QFontInfo(brut).family().toStdString(), k.face) << QString::fromWCharArray(k.nom).toStdString();
  }
  EXPECT_EQ(vcl::FaceForName(L"Liberation Sans"), L"Liberation Sans");
}

// A control that never names its font (the group box's roll-up link) was
// drawn in whatever the font system makes of no name: a monospace face at
// one size, a serif at another. It gets the layer's default, Tahoma's face.
TEST(Faces, NoNameGivesTheDefaultFace) {
  ASSERT_EQ(std::getenv("FONTCONFIG_FILE"), nullptr);
  EXPECT_EQ(vcl::FaceForName(L""), vcl::FaceForName(L"Tahoma"));
  for (int taille : {8, 12}) {
    vcl::TFont sansNom;
    sansNom.SetName(L"");
    sansNom.SetSize(taille);
    EXPECT_EQ(sansNom.Name(), L"") << "the name stays as set";
    EXPECT_EQ(QFontInfo(vcl::detail::qfont(sansNom)).family().toStdString(), "Liberation Sans") << taille;
  }
}

}  // namespace
