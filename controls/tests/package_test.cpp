// The package as a whole: every leaf built with its starting values, the
// palette page offering each registered leaf once (the two popups not at
// all), and a gallery form of every leaf created through the registry,
// saved as a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Banc.h"
#include "hurnet/arrowspeedbutton.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/calendar.h"
#include "hurnet/checkablelabel.h"
#include "hurnet/checkbox.h"
#include "hurnet/checklistbox.h"
#include "hurnet/clickablelabel.h"
#include "hurnet/colorlistbox.h"
#include "hurnet/combobox.h"
#include "hurnet/datepicker.h"
#include "hurnet/dayselector.h"
#include "hurnet/edging.h"
#include "hurnet/edit.h"
#include "hurnet/groupbox.h"
#include "hurnet/hbox.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/listbox.h"
#include "hurnet/listview.h"
#include "hurnet/magiclist.h"
#include "hurnet/monthselector.h"
#include "hurnet/panel.h"
#include "hurnet/popupcalendar.h"
#include "hurnet/popuplistbox.h"
#include "hurnet/progressbar.h"
#include "hurnet/radiobutton.h"
#include "hurnet/radiogroup.h"
#include "hurnet/rhombusradio.h"
#include "hurnet/roundbutton.h"
#include "hurnet/scrollbar.h"
#include "hurnet/spinbutton.h"
#include "hurnet/spinedit.h"
#include "hurnet/yearselector.h"
#include "hurnet/customchecklistbox.h"
#include "hurnet/customprogressbar.h"
#include "hurnet/customradiogroup.h"
#include "vcl/forms/Registration.h"
#include "vcl/system/Strings.h"
#include "zyltest/Horloge.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

// Expected values shared by many leaves below; the tables compare colours as plain numbers, so
// each constant must match the control's default exactly.
constexpr TColor kBlanc = 16777215;
constexpr TColor kBleuGris = 12164479;

// A leaf of the package: its class name, whether the palette offers it,
// and the check of its starting values.
struct Feuille {
  // Class name as registered, used by the palette test to build the expected list.
  std::wstring nom;
  // False for the two popups, which the palette test expects to be neither offered nor findable by
  // name.
  bool offerte;
  // Builds an unowned instance and checks its defaults; called once per entry with a trace naming
  // the leaf.
  std::function<void()> verifie;
};

// Checks both dimensions in one call, so a failure reports which of width or height is off for the
// traced leaf.
template <class T>
void taille(const T& c, int largeur, int hauteur) {
  EXPECT_EQ(c.Width(), largeur);
  EXPECT_EQ(c.Height(), hauteur);
}

// The scroll-bar settings of the lists: SBArrowColor, SBTopColor,
// SBBottomColor, SBClickColor, SBSurvolColor, SBBorderColor, SBPathColor.
template <class T>
void barre(const T& c, TColor bordure = kBleuGris) {
  EXPECT_EQ(c.SBArrowColor(), 0);
  EXPECT_EQ(c.SBTopColor(), 16774378);
  EXPECT_EQ(c.SBBottomColor(), 16766378);
  EXPECT_EQ(c.SBClickColor(), 65535);
  EXPECT_EQ(c.SBSurvolColor(), 33023);
  EXPECT_EQ(c.SBBorderColor(), bordure);
  EXPECT_EQ(c.SBPathColor(), 16314865);
}

// The selection colours of the list boxes.
template <class T>
void selection(const T& c) {
  // Shared by SColorListBox, SListBox and SListView; SPopupListBox keeps its own selection colours
  // and checks them one by one.
  EXPECT_EQ(c.BorderColor(), kBleuGris);
  EXPECT_EQ(c.TopSelColor(), 16773862);
  EXPECT_EQ(c.BottomSelColor(), 16768959);
  EXPECT_EQ(c.BorderSelColor(), kBleuGris);
  EXPECT_EQ(c.BgColor(), kBlanc);
}

// A function-local static, so the table is built on first use and then shared by both tests that
// read it; each lambda constructs its control only when called, not when the table is built.
const std::vector<Feuille>& feuilles() {
  static const std::vector<Feuille> table = {
      {L"SArrowSpeedButton", true, [] { SArrowSpeedButton c(nullptr); }},
      {L"SButton", true,
       [] {
         // With a null owner the control lives on the lambda's stack and is destroyed on return,
         // so the check runs without any form.
         SButton c(nullptr);
         EXPECT_EQ(c.BorderColor(), kBleuGris);
         EXPECT_EQ(c.BottomColor(), 16768959);
         EXPECT_EQ(c.ClickColor(), 8978431);
         EXPECT_EQ(c.FocusColor(), kBleuGris);
         EXPECT_EQ(c.FontColor(), 6179123);
         EXPECT_EQ(c.TopColor(), 16775924);
         EXPECT_EQ(c.SurvolColor(), 9094655);
         // The style set must include bold; other styles are not checked.
         EXPECT_TRUE(c.FontStyles().Contains(fsBold));
         taille(c, 75, 21);
         EXPECT_FALSE(c.ParentFont());
         EXPECT_TRUE(c.TabStop());
       }},
      {L"SButtonGlyph", true,
       [] {
         SButtonGlyph c(nullptr);
         taille(c, 20, 20);
       }},
      {L"SCalendar", true,
       [] {
         SCalendar c(nullptr);
         taille(c, 178, 200);
         EXPECT_EQ(c.BorderColor(), 12571089);
         EXPECT_EQ(c.BgColor(), kBlanc);
         // The day grid's defaults, through the calendar.
         EXPECT_EQ(c.GetGridColor(), kBleuGris);
         EXPECT_EQ(c.GetTodayColor(), 255);
         EXPECT_EQ(c.GetCellWidth(), 24);
       }},
      {L"SCheckableLabel", true,
       [] {
         SCheckableLabel c(nullptr);
         // The qualified call runs TControl's own AutoSize, not any version SCheckableLabel
         // declares, so the base-class setting is what is checked.
         EXPECT_FALSE(c.TControl::AutoSize());
       }},
      {L"SCheckBox", true,
       [] {
         SCheckBox c(nullptr);
         EXPECT_EQ(c.CrossBorderColor(), kBleuGris);
         EXPECT_EQ(c.CrossColor(), 32768);
         taille(c, 100, 21);
       }},
      {L"SCheckListBox", true,
       [] {
         SCheckListBox c(nullptr);
         EXPECT_EQ(c.Width(), 100);
         EXPECT_TRUE(c.TabStop());
         EXPECT_EQ(c.BorderColor(), kBleuGris);
         EXPECT_EQ(c.FocusColor(), 14024703);
         EXPECT_EQ(c.BgColor(), kBlanc);
       }},
      {L"SClickableLabel", true,
       [] {
         SClickableLabel c(nullptr);
         EXPECT_EQ(c.FontColor(), 0);
         taille(c, 75, 19);
         EXPECT_EQ(c.FontSize(), 8);
         EXPECT_FALSE(c.AutoSize());
         EXPECT_EQ(c.FocusColor(), 255);
         EXPECT_TRUE(c.Enabled());
         EXPECT_TRUE(c.TabStop());
         EXPECT_TRUE(c.Visible());
         EXPECT_EQ(c.Margin(), 2);
         EXPECT_TRUE(c.Transparent());
       }},
      {L"SColorListBox", true,
       [] {
         SColorListBox c(nullptr);
         taille(c, 121, 97);
         selection(c);
         EXPECT_EQ(c.FontSelColor(), 0);
         EXPECT_EQ(c.FocusColor(), 11206655);
         EXPECT_EQ(c.FontColor(), 0);
         EXPECT_EQ(c.FontSize(), 8);
         barre(c);
         EXPECT_EQ(c.SBSpeed(), 100);
         EXPECT_TRUE(c.Enabled());
       }},
      {L"SComboBox", true,
       [] {
         SComboBox c(nullptr);
         EXPECT_EQ(c.GetLBBorderColor(), kBleuGris);
         EXPECT_EQ(c.FocusColor(), 14024703);
         EXPECT_EQ(c.SurvolColor(), 4235263);
         EXPECT_EQ(c.SelTextColor(), kBlanc);
         EXPECT_EQ(c.SelColor(), 8388608);
         EXPECT_EQ(c.GetLBBgColor(), kBlanc);
         EXPECT_EQ(c.MaxLength(), 65535);
         // Same starting SelStart as SEdit and SSpinEdit, even with no text.
         EXPECT_EQ(c.SelStart(), 1);
         taille(c, 150, 21);
         EXPECT_TRUE(c.AutoComplete());
         EXPECT_TRUE(c.ChangeTextWithArrowKeys());
         EXPECT_EQ(c.GetSBBorderColor(), kBleuGris);
         EXPECT_TRUE(c.TabStop());
         EXPECT_EQ(c.GetSBSurvolColor(), 9094655);
         EXPECT_EQ(c.GetSBTopColor(), 16775924);
         EXPECT_EQ(c.GetSBBottomColor(), 16768959);
         EXPECT_EQ(c.GetSBClickColor(), 8978431);
         EXPECT_EQ(c.GetSBArrowColor(), 0);
         EXPECT_EQ(c.GetSBPathColor(), 16314865);
         EXPECT_EQ(c.GetSBSpeed(), 250);
         EXPECT_EQ(c.GetLBTopSelColor(), 16773862);
         EXPECT_EQ(c.GetLBBottomSelColor(), 16768959);
         EXPECT_EQ(c.GetLBBorderSelColor(), kBleuGris);
         EXPECT_EQ(c.GetLBFontSelColor(), 0);
         EXPECT_EQ(c.FontColor(), 0);
         EXPECT_FALSE(c.ReadOnly());
         EXPECT_TRUE(c.Enabled());
         EXPECT_TRUE(c.Visible());
         EXPECT_EQ(c.MinPopupWidth(), 200);
         EXPECT_FALSE(c.Majuscule());
       }},
      {L"SDatePicker", true,
       [] {
         SDatePicker c(nullptr);
         taille(c, 178, 21);
         EXPECT_EQ(c.BorderColor(), kBleuGris);
         EXPECT_EQ(c.BgColor(), kBlanc);
         EXPECT_EQ(c.MinPopupWidth(), 250);
         EXPECT_TRUE(c.TabStop());
         EXPECT_EQ(c.FocusColor(), 14024703);
         EXPECT_EQ(c.MaxLength(), 10);
       }},
      {L"SDaySelector", true,
       [] {
         SDaySelector c(nullptr);
         taille(c, 180, 180);
         EXPECT_EQ(c.CellWidth(), 24);
         EXPECT_EQ(c.CellHeight(), 20);
         EXPECT_TRUE(c.TabStop());
         EXPECT_EQ(c.InactiveCellColor(), 12632256);
         EXPECT_EQ(c.FontColor(), 0);
         EXPECT_EQ(c.GridColor(), kBleuGris);
         EXPECT_EQ(c.HeaderFontColor(), 8388608);
         EXPECT_EQ(c.HeaderBottomColor(), 16768959);
         EXPECT_EQ(c.HeaderTopColor(), 16775924);
         EXPECT_EQ(c.TodayColor(), 255);
         EXPECT_EQ(c.SelBottomColor(), 8388608);
         EXPECT_EQ(c.SelTopColor(), 12517376);
         EXPECT_EQ(c.BgColor(), kBlanc);
       }},
      {L"SEdging", true,
       [] {
         SEdging c(nullptr);
         EXPECT_EQ(c.Align(), alLeft);
         EXPECT_EQ(c.Color(), 16766378);
         EXPECT_EQ(c.Width(), 15);
       }},
      {L"SEdit", true,
       [] {
         SEdit c(nullptr);
         taille(c, 121, 21);
         EXPECT_EQ(c.BorderColor(), kBleuGris);
         EXPECT_EQ(c.BgColor(), kBlanc);
         EXPECT_EQ(c.FocusColor(), 14024703);
         EXPECT_EQ(c.SurvolColor(), 4235263);
         EXPECT_EQ(c.FontColor(), 0);
         EXPECT_EQ(c.MaxLength(), 65535);
         EXPECT_EQ(c.SelStart(), 1);
         EXPECT_EQ(c.SelCount(), 0);
         EXPECT_EQ(c.SelColor(), 8388608);
         EXPECT_EQ(c.SelTextColor(), kBlanc);
         EXPECT_TRUE(c.Visible());
         EXPECT_EQ(c.Align(), alNone);
         EXPECT_FALSE(c.Majuscule());
       }},
      {L"SGroupBox", true,
       [] {
         SGroupBox c(nullptr);
         EXPECT_EQ(c.BorderColor(), 12571089);
         taille(c, 150, 250);
         EXPECT_FALSE(c.Enroulable());
         EXPECT_EQ(c.Align(), alNone);
         EXPECT_EQ(c.FontSize(), 8);
         EXPECT_EQ(c.ClickColor(), 65535);
         EXPECT_EQ(c.FontColor(), 8404992);
         EXPECT_EQ(c.FocusColor(), 255);
         EXPECT_EQ(c.SurvolColor(), 65535);
         EXPECT_FALSE(c.AlignWithMargins());
       }},
      {L"SHBox", true,
       [] {
         SHBox c(nullptr);
         taille(c, 150, 100);
       }},
      {L"SLabel", true,
       [] {
         SLabel c(nullptr);
         EXPECT_EQ(c.Alignment(), aLeft);
         EXPECT_TRUE(c.Transparent());
         EXPECT_EQ(c.BgColor(), kBlanc);
         taille(c, 50, 12);
         EXPECT_EQ(c.FontName(), L"tahoma");
         EXPECT_EQ(c.FontSize(), 8);
         EXPECT_EQ(c.BuddySpacing(), 5);
         EXPECT_EQ(c.BuddyPos(), bpLeft);
         EXPECT_EQ(c.Align(), alNone);
       }},
      {L"SLightClickableLabel", true,
       [] {
         SLightClickableLabel c(nullptr);
         EXPECT_EQ(c.TransparentColor(), 16711935);
         EXPECT_FALSE(c.AutoSize());
         EXPECT_EQ(c.Margin(), 2);
         EXPECT_TRUE(c.Enabled());
         taille(c, 105, 17);
         EXPECT_EQ(c.FontColor(), 0);
         EXPECT_EQ(c.FontSize(), 8);
         EXPECT_EQ(c.Cursor(), crHandPoint);
         EXPECT_EQ(c.FontName(), L"");
       }},
      {L"SListBox", true,
       [] {
         SListBox c(nullptr);
         selection(c);
         EXPECT_EQ(c.FontSelColor(), 0);
         EXPECT_EQ(c.FocusColor(), 14024703);
         EXPECT_EQ(c.FontColor(), 0);
         EXPECT_EQ(c.FontSize(), 8);
         EXPECT_TRUE(c.TabStop());
         taille(c, 121, 97);
         EXPECT_EQ(c.LineHeight(), 15);
         barre(c);
         EXPECT_EQ(c.SBSpeed(), 100);
         EXPECT_TRUE(c.Enabled());
         EXPECT_FALSE(c.MultiSelect());
       }},
      {L"SListView", true,
       [] {
         SListView c(nullptr);
         selection(c);
         EXPECT_EQ(c.FocusColor(), 14024703);
         EXPECT_EQ(c.VertSpace(), 3);
         EXPECT_EQ(c.HorzSpace(), 7);
         barre(c);
         EXPECT_EQ(c.SBSpeed(), 100);
       }},
      {L"SMagicList", true,
       [] {
         SMagicList c(nullptr);
         EXPECT_EQ(c.BorderColor(), kBleuGris);
         barre(c);
         // The 60-pixel dropped row is the height the magic-list tests rely on when they set a
         // 20-pixel line height.
         EXPECT_EQ(c.LineHeightDropDowned(), 60);
         EXPECT_EQ(c.HeaderHeight(), 0);
         EXPECT_TRUE(c.TabStop());
         EXPECT_EQ(c.BgColor(), kBlanc);
         taille(c, 250, 100);
         // Unlike SListBox, whose MultiSelect starts false, the magic list starts with it true.
         EXPECT_TRUE(c.MultiSelect());
       }},
      {L"SMonthSelector", true,
       [] {
         SMonthSelector c(nullptr);
         taille(c, 150, 17);
         EXPECT_TRUE(c.TabStop());
         EXPECT_EQ(c.BgColor(), kBlanc);
       }},
      {L"SPanel", true,
       [] {
         SPanel c(nullptr);
         taille(c, 150, 100);
         EXPECT_FALSE(c.Border());
         EXPECT_EQ(c.BorderColor(), kBleuGris);
         EXPECT_EQ(c.Color(), kBlanc);
         EXPECT_EQ(c.FontColor(), 0);
         EXPECT_EQ(c.FontName(), L"Tahoma");
         EXPECT_EQ(c.FontSize(), 10);
         EXPECT_FALSE(c.ParentFont());
         EXPECT_TRUE(c.Enabled());
       }},
      {L"SPopupCalendar", false,
       [] {
         // Starts hidden and out of the tab order, and is not offered on the palette.
         SPopupCalendar c(nullptr);
         EXPECT_FALSE(c.Visible());
         EXPECT_FALSE(c.TabStop());
         EXPECT_EQ(c.BgColor(), kBlanc);
       }},
      {L"SPopupListBox", false,
       [] {
         SPopupListBox c(nullptr);
         EXPECT_EQ(c.BottomSelColor(), 15658734);
         EXPECT_EQ(c.TopSelColor(), kBlanc);
         EXPECT_EQ(c.BorderSelColor(), 12632256);
         EXPECT_EQ(c.BorderColor(), kBleuGris);
         EXPECT_EQ(c.BgColor(), kBlanc);
         EXPECT_EQ(c.FocusColor(), kBlanc);
         EXPECT_EQ(c.LineHeight(), 15);
         // Border colour 0 is the one place the scroll-bar settings depart from the shared values.
         barre(c, 0);
         EXPECT_EQ(c.SBSpeed(), 100);
       }},
      {L"SProgressBar", true,
       [] {
         SProgressBar c(nullptr);
         taille(c, 150, 17);
       }},
      {L"SRadioButton", true,
       [] {
         SRadioButton c(nullptr);
         EXPECT_EQ(c.CrossBorderColor(), kBleuGris);
         EXPECT_EQ(c.CrossColor(), 32768);
         EXPECT_FALSE(c.TabStop());
       }},
      {L"SRadioGroup", true,
       [] {
         SRadioGroup c(nullptr);
         EXPECT_EQ(c.BorderColor(), 12571089);
         EXPECT_EQ(c.FontColor(), 0);
         EXPECT_EQ(c.FontSize(), 8);
         EXPECT_EQ(c.ItemIndex(), -1);
         EXPECT_FALSE(c.TabStop());
         EXPECT_EQ(c.Columns(), 1);
         EXPECT_FALSE(c.ParentFont());
         EXPECT_TRUE(c.Visible());
         EXPECT_EQ(c.Align(), alNone);
       }},
      {L"SRhombusRadio", true,
       [] {
         SRhombusRadio c(nullptr);
         EXPECT_EQ(c.CrossBorderColor(), kBleuGris);
         EXPECT_EQ(c.CrossColor(), 32768);
       }},
      {L"SRoundButton", true,
       [] {
         SRoundButton c(nullptr);
         EXPECT_EQ(c.TopColor(), kBlanc);
         EXPECT_EQ(c.BottomColor(), 12632256);
         EXPECT_TRUE(c.TabStop());
       }},
      {L"SScrollBar", true,
       [] {
         SScrollBar c(nullptr);
         EXPECT_EQ(c.TopColor(), 16774378);
         EXPECT_EQ(c.BottomColor(), 16766378);
         EXPECT_EQ(c.PathColor(), 16314865);
         EXPECT_EQ(c.BorderColor(), kBleuGris);
         EXPECT_EQ(c.SurvolColor(), 33023);
       }},
      {L"SSpinButton", true,
       [] {
         SSpinButton c(nullptr);
         taille(c, 21, 21);
         EXPECT_EQ(c.TimerInterval(), 200);
         EXPECT_EQ(c.SurvolColor(), 33023);
         EXPECT_EQ(c.BorderColor(), kBleuGris);
         EXPECT_EQ(c.BottomColor(), 16775924);
         EXPECT_EQ(c.TopColor(), 16768959);
       }},
      {L"SSpinEdit", true,
       [] {
         SSpinEdit c(nullptr);
         taille(c, 70, 21);
         EXPECT_EQ(c.BorderColor(), kBleuGris);
         EXPECT_EQ(c.BgColor(), kBlanc);
         EXPECT_EQ(c.FocusColor(), 14024703);
         EXPECT_EQ(c.SurvolColor(), 4235263);
         EXPECT_EQ(c.FontColor(), 0);
         EXPECT_EQ(c.SelStart(), 1);
         EXPECT_EQ(c.SelColor(), 8388608);
         EXPECT_EQ(c.SelTextColor(), kBlanc);
         EXPECT_TRUE(c.Visible());
         EXPECT_EQ(c.Align(), alNone);
         // An exact floating-point comparison, which holds only if the default is stored as
         // exactly 1.0.
         EXPECT_EQ(c.Step(), 1.0);
         EXPECT_TRUE(c.Enabled());
         EXPECT_EQ(c.FontSize(), 8);
         EXPECT_TRUE(c.TabStop());
         EXPECT_EQ(c.TimerInterval(), 200);
       }},
      {L"SYearSelector", true,
       [] {
         SYearSelector c(nullptr);
         taille(c, 150, 17);
         EXPECT_EQ(c.BgColor(), kBlanc);
       }},
  };
  return table;
}

// Every leaf unit's registration, as the design environment calls them.
void enregistreTout() {
  // Calls each leaf unit's Register in turn; it is safe to call twice only because the registry
  // must not add a name again, which the palette test checks.
  Arrowspeedbutton::Register();
  Button::Register();
  Buttonglyph::Register();
  Calendar::Register();
  Checkablelabel::Register();
  Checkbox::Register();
  Checklistbox::Register();
  Clickablelabel::Register();
  Colorlistbox::Register();
  Combobox::Register();
  Datepicker::Register();
  Dayselector::Register();
  Edging::Register();
  Edit::Register();
  Groupbox::Register();
  Hbox::Register();
  Label::Register();
  Lightclickablelabel::Register();
  Listbox::Register();
  Listview::Register();
  Magiclist::Register();
  Monthselector::Register();
  Panel::Register();
  Progressbar::Register();
  Radiobutton::Register();
  Radiogroup::Register();
  Rhombusradio::Register();
  Roundbutton::Register();
  Scrollbar::Register();
  Spinbutton::Register();
  Spinedit::Register();
  Yearselector::Register();
}

// Adds the clock below to the form fixture for every test in this file.
class Paquet : public AvecFiche {
 protected:
  // Built with a fixed date-time string and kept for the whole test, so every leaf created during
  // the test, the calendar and date leaves included, is made while it exists.
  zyl::test::HorlogeFixe horloge_{"2024-03-05 10:30:00"};
};

TEST_F(Paquet, EveryLeafStartsWithTheValuesOfTheTable) {
  // Guards the table size, so adding or removing a leaf in the table forces this count to be
  // updated.
  ASSERT_EQ(feuilles().size(), 34U);
  for (const Feuille& f : feuilles()) {
    // Copies each wide character into a char, which keeps the leaf name readable because every
    // name in the table is plain ASCII.
    SCOPED_TRACE(std::string(f.nom.begin(), f.nom.end()));
    f.verifie();
  }
}

// Checks the palette against the table: the offered entries once each, nothing more and nothing
// missing.
TEST_F(Paquet, ThePalettePageOffersTheRegisteredLeavesOnceEach) {
  enregistreTout();
  // A second full registration must leave the page unchanged; any duplicate name would make the
  // sorted lists differ.
  enregistreTout();  // registering again adds nothing
  // Names the page is asked for; the gallery test reads the same page.
  std::vector<std::wstring> offertes = RegisteredComponents(L"DuzudIduruduz");
  std::vector<std::wstring> attendues;
  for (const Feuille& f : feuilles()) {
    if (f.offerte) attendues.push_back(f.nom);
  }
  // The table holds 34 leaves, and leaving out the two popups gives 32.
  ASSERT_EQ(attendues.size(), 32U);
  // Sorting both sides makes the comparison ignore the order in which names come back from the
  // registry.
  std::sort(offertes.begin(), offertes.end());
  std::sort(attendues.begin(), attendues.end());
  EXPECT_EQ(offertes, attendues);
  // The popups are not merely off the page: looking them up by class name must find nothing.
  EXPECT_EQ(FindComponentClass(L"SPopupCalendar"), nullptr);
  EXPECT_EQ(FindComponentClass(L"SPopupListBox"), nullptr);
}

// Builds one of each offered leaf through the registry on a single form, lays them out in rows and
// saves a picture of the result.
TEST_F(Paquet, AGalleryFormShowsEveryLeaf) {
  enregistreTout();
  // The form is sized so several rows fit; the wrap limit below is its width minus the 8-pixel
  // margin.
  fiche_->SetBounds(0, 0, 1060, 740);
  // x and y mark where the next control goes; rangee is the tallest height in the current row,
  // used to place the next row.
  int x = 8, y = 8, rangee = 0;
  for (const std::wstring& nom : RegisteredComponents(L"DuzudIduruduz")) {
    const TComponentClass* classe = FindComponentClass(nom);
    ASSERT_NE(classe, nullptr);
    // Built through the registry's class with the form as owner; a registered class that is not a
    // TControl makes the cast yield null and stops the test.
    auto* c = dynamic_cast<TControl*>(classe->Create(fiche_.get()));
    ASSERT_NE(c, nullptr);
    // Drops the first character, so SButton is named Button.
    c->SetName(nom.substr(1));
    // Leaves such as SEdging start aligned, and an aligned control would be moved by the form
    // instead of staying where SetBounds puts it.
    if (c->Align() != alNone) c->SetAlign(alNone);
    // Bounds each cell: SEdging's width of 15 becomes 90, and SGroupBox's height of 250 becomes
    // 200.
    const int w = std::clamp(c->Width(), 90, 250), h = std::clamp(c->Height(), 17, 200);
    // Wraps before going past the right margin: with x at 900 and a width of 250, 1150 is over
    // 1052, so this control starts a new row at x 8.
    if (x + w > 1052) {
      x = 8;
      // The next row starts 8 pixels below the tallest control of the row just finished.
      y += rangee + 8;
      rangee = 0;
    }
    c->SetBounds(x, y, w, h);
    c->SetParent(fiche_.get());
    // Something to show: a caption, a text or items.
    if (auto* s = dynamic_cast<SCustomEdit*>(c)) {
      s->SetText(L"Texte");
    } else {
      c->SetCaption(nom);
    }
    // List controls get three items only when they have none, then select index 1, so a selected
    // row appears in the picture.
    if (auto* l = dynamic_cast<SListControl*>(c)) {
      if (l->GetItems()->Count() == 0) {
        for (const wchar_t* s : {L"Lille", L"Lyon", L"Nice"}) l->GetItems()->Add(s);
      }
      l->SetItemIndex(1);
    }
    // Check list boxes get the three items without any count check.
    if (auto* l = dynamic_cast<SCustomCheckListBox*>(c)) {
      for (const wchar_t* s : {L"Lille", L"Lyon", L"Nice"}) l->GetItems()->Add(s);
    }
    // Radio groups get two items and select the first.
    if (auto* l = dynamic_cast<SCustomRadioGroup*>(c)) {
      for (const wchar_t* s : {L"Oui", L"Non"}) l->GetItems()->Add(s);
      l->SetItemIndex(0);
    }
    // Sets the progress bar to 60 so part of its fill shows.
    if (auto* p = dynamic_cast<SCustomProgressBar*>(c)) p->SetPosition(60);
    x += w + 8;
    // The row height is the tallest control placed in it so far.
    rangee = std::max(rangee, h);
  }
  // Shows the form so every control paints before the capture.
  montre();
  test::EnregistrePng(fiche_.get(), ::testing::TempDir() + "/galerie.png");
  // Expects the form to hold exactly one control per offered leaf once the loop ends.
  EXPECT_EQ(fiche_->ControlCount(), 32);
}

}  // namespace
