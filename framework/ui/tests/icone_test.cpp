// The notification-area icon, on a stand-in area.
#include <gmock/gmock.h>

#include "Banc.h"
#include "vcl/forms/Icon.h"
#include "vcl/testing/Doubles.h"
#include "zyl/ihm/raii_trayicon.h"

namespace {

// fenetre returns the parent's handle, creating it first with HandleNeeded.
class IconeNotification : public zyl::test::AvecFiches {
 protected:
  zylwin::HWND fenetre() {
    parent_->HandleNeeded();
    return parent_->Handle();
  }
  vcl::TIcon icone_;
};

TEST_F(IconeNotification, WithoutATrayNothingFailsAndNothingIsRemoved) {
  vcl::test::ZoneFactice zone(false);
  {
    raii_trayicon icone;
    // Without a tray, Affiche returns 0 and adds nothing, and the destructor then removes nothing.
    EXPECT_EQ(icone.Affiche(fenetre(), &icone_, 0x8001, L"Import des colis"), 0);
    EXPECT_TRUE(zone.Icones().empty());
  }
  EXPECT_EQ(zone.Suppressions(), 0);
  {
    // An icon that is never shown also removes nothing when it is destroyed.
    raii_trayicon jamaisMontree;
  }
  EXPECT_EQ(zone.Suppressions(), 0);
}

TEST_F(IconeNotification, AShownIconIsRemovedOnceAndLongTooltipsAreCut) {
  vcl::test::ZoneFactice zone;
  std::wstring const longue(200, L'x');
  {
    raii_trayicon icone;
    // A 200-character tooltip is cut to 127 characters.
    EXPECT_NE(icone.Affiche(fenetre(), &icone_, 0x8001, longue.c_str()), 0);
    ASSERT_EQ(zone.Icones().size(), 1u);
    EXPECT_EQ(zone.Icones()[0].tip, std::wstring(127, L'x'));
    EXPECT_EQ(zone.Icones()[0].callbackMessage, 0x8001u);
    EXPECT_EQ(zone.Icones()[0].id, 0u);
    EXPECT_EQ(icone.uFlags, 7u);
    // Cache removes the icon, and destruction afterwards adds no second removal, so the count
    // stays at 1.
    EXPECT_NE(icone.Cache(), 0);
    EXPECT_TRUE(zone.Icones().empty());
  }
  EXPECT_EQ(zone.Suppressions(), 1);

  // A tooltip of exactly 127 characters is kept whole.
  std::wstring const juste(127, L'y');
  {
    raii_trayicon icone;
    icone.Affiche(fenetre(), &icone_, 0x8001, juste.c_str());
    EXPECT_EQ(zone.Icones().at(0).tip, juste);
  }
  EXPECT_EQ(zone.Suppressions(), 2);
  EXPECT_TRUE(zone.Icones().empty());
}

}  // namespace
