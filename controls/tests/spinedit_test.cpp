// The spin edit: what typing lets through, the decimal separator, steps
// at the bounds, SetValue's change event, the wheel and the placeholder.
#include <gtest/gtest.h>

#include <string>

#include "Banc.h"
#include "hurnet/spinbutton.h"
#include "hurnet/spinedit.h"
#include "vcl/system/SysUtils.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

class Spins : public AvecFiche {
 protected:
  SSpinEdit* spin() {
    auto* s = place(new SSpinEdit(fiche_.get()), 20, 20, 70, 21);
    s->OnChange = TNotifyEvent::Of([this](TObject*) { ++changes_; });
    return s;
  }
  int changes_ = 0;
};

TEST_F(Spins, TypingLetsThroughOnlyNumbersWithinTheBounds) {
  struct Cas {
    const wchar_t* tape;
    const wchar_t* texte;
    double valeur;
  };
  for (const Cas& c : {Cas{L"1.5", L"1,5", 1.5}, Cas{L"2,25", L"2,25", 2.25}, Cas{L"-", L"", 0},
                       Cas{L"10000", L"1000", 1000}, Cas{L"9999", L"9999", 9999}, Cas{L"12 ", L"12", 12},
                       Cas{L"3.", L"3,", 3}}) {
    auto* s = spin();
    montre();
    s->SetFocus();
    test::Tape(c.tape);
    EXPECT_EQ(s->Text(), std::wstring(c.texte)) << std::string(c.tape, c.tape + std::wcslen(c.tape));
    EXPECT_EQ(s->GetValue(), c.valeur);
    delete s;
  }
}

// The bounds hold at the precision of Value: the digit that would take it
// past Max is refused, however small the excess, and Max itself typed
// exactly goes through.
TEST_F(Spins, ATypedValueNeverPassesMax) {
  struct Cas {
    double max;
    const wchar_t* tape;
    const wchar_t* texte;
  };
  for (const Cas& c : {Cas{9999, L"9999,00001", L"9999,0000"}, Cas{9999, L"9999.000000001", L"9999,00000000"},
                       Cas{0.3, L"0,3", L"0,3"}, Cas{9999.99, L"9999,99", L"9999,99"},
                       Cas{9999.99, L"9999,991", L"9999,99"}}) {
    auto* s = spin();
    s->SetMax(c.max);
    montre();
    s->SetFocus();
    test::Tape(c.tape);
    EXPECT_EQ(s->Text(), std::wstring(c.texte)) << std::string(c.tape, c.tape + std::wcslen(c.tape));
    EXPECT_LE(s->GetValue(), c.max);
    delete s;
  }
}

TEST_F(Spins, UpAtTheTopDoesNothingAndStepsAreNotClamped) {
  auto* s = spin();
  montre();
  s->SetValue(9998.5);
  EXPECT_EQ(s->Text(), L"9998,5");
  s->SetFocus();
  changes_ = 0;
  test::Touche(Qt::Key_Up);
  EXPECT_EQ(s->GetValue(), 9998.5);
  EXPECT_EQ(changes_, 0);
  test::Touche(Qt::Key_Down);
  EXPECT_EQ(s->GetValue(), 9997.5);
  EXPECT_EQ(changes_, 1);
}

TEST_F(Spins, SetValueOfTheSameValueRaisesNothing) {
  auto* s = spin();
  s->SetValue(12);
  changes_ = 0;
  s->SetValue(12);
  EXPECT_EQ(changes_, 0);
  s->SetValue(13);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(s->Text(), L"13");
  s->SetValue(-1);  // below Min: ignored
  EXPECT_EQ(s->GetValue(), 13);
}

TEST_F(Spins, AnUnreadableTextSetByProgramKeepsItsConversionError) {
  auto* s = spin();
  s->SetText(L"abc");
  EXPECT_THROW(s->GetValue(), EConvertError);
}

TEST_F(Spins, TheWheelAndTheButtonStep) {
  auto* s = spin();
  montre();
  test::Molette(s, 10, 10, 120);
  EXPECT_EQ(s->GetValue(), 1);
  test::Molette(s, 10, 10, 120);
  test::Molette(s, 10, 10, -120);
  EXPECT_EQ(s->GetValue(), 1);
  EXPECT_TRUE(s->Focused());
  SSpinButton* b = s->SpinButton();
  test::Clic(s, b->Left() + 10, 4);  // upper half
  EXPECT_EQ(s->GetValue(), 2);
}

TEST_F(Spins, AnEmptySpinShowsItsOwnPlaceholderAndADoubleClickSelectsNothing) {
  auto* s = spin();
  s->SetFiligrane(L"Nb");
  EXPECT_EQ(s->GetValue(), 0);
  montre();
  EXPECT_TRUE(hurnet::test::proche(test::Capture(s), {3, 3, 40, 18}, 12632256, 12));
  s->SetValue(42);
  test::DoubleClic(s, 8, 10);
  EXPECT_EQ(s->SelCount(), 0);
}

}  // namespace
