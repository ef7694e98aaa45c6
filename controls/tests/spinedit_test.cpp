// The spin edit: what typing lets through, the decimal separator, steps
// at the bounds, SetValue's change event, the wheel, the placeholder and
// what a paste lets through.
#include <gtest/gtest.h>

#include <string>

#include <QString>

#include "Banc.h"
#include "hurnet/edit.h"
#include "hurnet/spinbutton.h"
#include "hurnet/spinedit.h"
#include "vcl/forms/Clipboard.h"
#include "vcl/testing/Doubles.h"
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

// A key the field refuses beeps, as a refused paste does: the fifth digit
// of "10000" under a Max of 9999 was dropped without a sign.
TEST_F(Spins, TypingLetsThroughOnlyNumbersWithinTheBounds) {
  struct Cas {
    const wchar_t* tape;
    const wchar_t* texte;
    double valeur;
    int bips;
  };
  for (const Cas& c : {Cas{L"1.5", L"1,5", 1.5, 0}, Cas{L"2,25", L"2,25", 2.25, 0}, Cas{L"-", L"", 0, 1},
                       Cas{L"10000", L"1000", 1000, 1}, Cas{L"9999", L"9999", 9999, 0}, Cas{L"12 ", L"12", 12, 1},
                       Cas{L"3.", L"3,", 3, 0}, Cas{L"12a", L"12", 12, 1}}) {
    const std::string trace = QString::fromStdWString(c.tape).toStdString();
    auto* s = spin();
    montre();
    s->SetFocus();
    test::BipsEntendus bips;
    test::Tape(c.tape);
    EXPECT_EQ(s->Text(), std::wstring(c.texte)) << trace;
    EXPECT_EQ(s->GetValue(), c.valeur) << trace;
    EXPECT_EQ(bips.Nombre(), c.bips) << trace;
    delete s;
  }
}

// Each key's text was judged against Min: under a Min of 0,001, the "0"
// and "0," of "0,5" were dropped and the 5 made 5 kg. A text below Min
// goes through while keys typed after it can still bring it within the
// bounds, so a number types as it reads; one that can no longer reach Min
// ("0,000", "1" under 20..30) or that passes Max is refused with a beep.
// Left below Min, the field keeps the text and Value reads it: the form
// that uses the value holds its minimum.
TEST_F(Spins, ANumberBelowMinGoesThroughWhileItCanStillReachIt) {
  struct Cas {
    double min, max;
    const wchar_t* tape;  // over "1", selected
    const wchar_t* texte;
    double valeur;
    int bips;
  };
  const Cas cas[] = {
      {0.001, 10000, L"0,5", L"0,5", 0.5, 0},       {0.001, 10000, L",5", L"0,5", 0.5, 0},
      {0.001, 10000, L"0,25", L"0,25", 0.25, 0},    {0.001, 10000, L"0,001", L"0,001", 0.001, 0},
      {0.001, 10000, L"0.", L"0,", 0, 0},           {0.001, 10000, L"1.", L"1,", 1, 0},
      {0.001, 10000, L"12,", L"12,", 12, 0},        {0.001, 10000, L"10000", L"10000", 10000, 0},
      {0.001, 10000, L"0,0005", L"0,005", 0.005, 1}, {0.001, 10000, L"10001", L"1000", 1000, 1},
      {1, 999, L"0", L"0", 0, 0},                   {1, 999, L"07", L"07", 7, 0},
      {20, 30, L"2", L"2", 2, 0},                   {20, 30, L"3", L"3", 3, 0},
      {20, 30, L"1", L"1", 1, 1},                   {20, 30, L"25", L"25", 25, 0},
      {20, 30, L"4", L"1", 1, 1},                   {20, 30, L"31", L"3", 3, 1},
      {2.5, 3, L"2,", L"2,", 2, 0},                 {2.5, 3, L"2,3", L"2,", 2, 1},
  };
  for (const Cas& c : cas) {
    const std::string trace = QString::fromStdWString(c.tape).toStdString() + " in " + std::to_string(c.min) +
                              ".." + std::to_string(c.max);
    auto* s = spin();
    s->SetMin(c.min);
    s->SetMax(c.max);
    s->SetText(L"1");
    auto* autre = place(new SEdit(fiche_.get()), 20, 60, 121, 21);
    montre();
    s->SetFocus();
    ASSERT_EQ(s->SelCount(), 1) << trace;
    test::BipsEntendus bips;
    test::Tape(c.tape);
    autre->SetFocus();
    EXPECT_EQ(s->Text(), std::wstring(c.texte)) << trace;
    EXPECT_DOUBLE_EQ(s->GetValue(), c.valeur) << trace;
    EXPECT_EQ(bips.Nombre(), c.bips) << trace;
    delete autre;
    delete s;
  }
}

// A paste skipped every character the key filter drops: "-5" gave 5,
// "1/2" 12 and "500 g" 500. A field without the filter kept a leading
// blank and refused a trailing one or a non-breaking space. Both now skip
// the blanks of Unicode alone, around or inside the number ("1 250"), and
// refuse whole, with a beep, a paste of which anything else would be
// dropped.
TEST_F(Spins, APasteSkipsItsBlanksAloneWithOrWithoutAKeyFilter) {
  struct Cas {
    const wchar_t* colle;
    const wchar_t* texte;  // over "1", selected; "1": refused
  };
  const Cas cas[] = {
      {L" 12", L"12"},         {L"12 ", L"12"},          {L"12\u00A0", L"12"},    {L"\u00A012", L"12"},
      {L"\t12\r\n", L"12"},   {L"1\u00A0250", L"1250"}, {L"1\u202F250,5", L"1250,5"}, {L"\u20092,5\u3000", L"2,5"},
      {L"1.", L"1,"},          {L"-5", L"1"},            {L"1/2", L"1"},          {L"500 g", L"1"},
      {L"\u200B12", L"1"},     {L"12\x01", L"1"},        {L"12500", L"1"},
  };
  for (bool filtre : {false, true}) {
    for (const Cas& c : cas) {
      const std::string trace =
          QString::fromStdWString(c.colle).toStdString() + (filtre ? " (key filter)" : " (no key filter)");
      auto* s = spin();
      if (filtre) {
        // Digits and a separator, as the forms' weights take them.
        s->OnKeyPress = SOnKeyPress::Of([](TObject*, wchar_t& k) {
          if (k >= L' ' && (k < L'0' || k > L'9') && k != L',' && k != L'.') k = 0;
        });
      }
      s->SetText(L"1");
      montre();
      s->SetFocus();
      test::BipsEntendus bips;
      Clipboard()->SetAsText(c.colle);
      test::Touche(Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(s->Text(), std::wstring(c.texte)) << trace;
      const bool refuse = std::wstring(c.texte) == L"1";
      EXPECT_EQ(s->SelCount(), refuse ? 1 : 0) << trace;
      EXPECT_EQ(bips.Nombre(), refuse ? 1 : 0) << trace;
      delete s;
    }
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

// A number pasted went in digit by digit, the one that passed Max dropped:
// "12500" under a Max of 9999 became 1250, another number. A pasted number
// goes in whole or not at all, the field then as it was (its selection
// too), with one change event when taken; a number at the maximum and the
// blank line a copied cell ends with go in. Ctrl+V and Shift+Insert alike.
TEST_F(Spins, APastedNumberGoesInWholeOrNotAtAll) {
  struct Cas {
    const wchar_t* avant;  // the spin's text, wholly selected when entered
    bool auBout;           // the caret moved after it, nothing selected
    const wchar_t* colle;
    const wchar_t* texte;
  };
  for (bool majInser : {false, true}) {
    for (const Cas& c :
         {Cas{L"1", false, L"12500", L"1"}, Cas{L"1", false, L"9999", L"9999"}, Cas{L"1", false, L"9999,5", L"1"},
          Cas{L"1", false, L"12.5", L"12,5"}, Cas{L"1", false, L"2,5\r\n", L"2,5"}, Cas{L"1", false, L"-3", L"1"},
          Cas{L"1", false, L"", L"1"}, Cas{L"12", true, L"500", L"12"}, Cas{L"12", true, L"34", L"1234"},
          Cas{L"", false, L"12500", L""}}) {
      const std::string trace = QString::fromStdWString(std::wstring(c.avant) + L" + " + c.colle).toStdString() +
                                (majInser ? " Maj+Inser" : "");
      auto* s = spin();
      int entrees = 0;
      s->OnKeyPress = SOnKeyPress::Of([&](TObject*, wchar_t& k) { entrees += k == 13; });
      s->SetText(c.avant);
      montre();
      s->SetFocus();
      if (c.auBout) test::Touche(Qt::Key_End);
      const int selection = s->SelCount();
      changes_ = 0;
      test::BipsEntendus bips;
      Clipboard()->SetAsText(c.colle);
      if (majInser) {
        test::Touche(Qt::Key_Insert, Qt::ShiftModifier);
      } else {
        test::Touche(Qt::Key_V, Qt::ControlModifier);
      }
      EXPECT_EQ(s->Text(), std::wstring(c.texte)) << trace;
      const bool pris = std::wstring(c.texte) != c.avant;
      EXPECT_EQ(changes_, pris ? 1 : 0) << trace;
      EXPECT_EQ(s->SelCount(), pris ? 0 : selection) << trace;
      EXPECT_EQ(entrees, 0) << trace << ": a pasted line break is no Enter key";
      EXPECT_EQ(bips.Nombre(), !pris && *c.colle != 0 ? 1 : 0) << trace << ": a refused paste beeps";
      delete s;
    }
  }
}

// A number is judged as the field would hold it, whole. Pasted, "07" was
// refused under a Min of 1, judged at its "0"; typed or pasted it gives
// "07"; a
// lone separator typed over the selected value was refused after the
// value had gone, and the 5 that followed made ",5" 5 kg, while pasted it
// was refused; a letter typed over the value emptied the field. A number
// begun with its separator reads as "0,5"; a key refused over the
// selection leaves both; "0,5", the maximum and a separator after digits
// go in as before.
TEST_F(Spins, ANumberIsJudgedWholeTypedOverItsSelectionOrPasted) {
  struct Cas {
    double min;
    const wchar_t* avant;  // wholly selected when entered, unless auBout
    bool auBout;
    bool colle;
    const wchar_t* saisie;
    const wchar_t* texte;
    double valeur;
    int selection;  // after
  };
  const Cas cas[] = {
      {1, L"1", false, true, L"07", L"07", 7, 0},
      {1, L"1", false, false, L"07", L"07", 7, 0},
      {0, L"1", false, false, L",5", L"0,5", 0.5, 0},
      {0, L"1", false, false, L".5", L"0,5", 0.5, 0},
      {0, L"1", false, true, L",5", L"0,5", 0.5, 0},
      {0, L"1", false, true, L".5", L"0,5", 0.5, 0},
      {0, L"1", false, false, L"0,5", L"0,5", 0.5, 0},
      {0, L"1", false, true, L"0,5", L"0,5", 0.5, 0},
      {0, L"1", false, false, L"a", L"1", 1, 1},
      {1, L"1", false, false, L"0", L"0", 0, 0},
      {0, L"12", true, false, L",5", L"12,5", 12.5, 0},
      {0, L"1", false, false, L"9999", L"9999", 9999, 0},
      {0, L"1", false, true, L"9999", L"9999", 9999, 0},
      {-10, L"1", false, true, L"-,5", L"-0,5", -0.5, 0},
  };
  for (const Cas& c : cas) {
    const std::string trace = QString::fromStdWString(std::wstring(c.avant) + (c.colle ? L" collé " : L" tapé ") +
                                                      c.saisie)
                                  .toStdString();
    auto* s = spin();
    s->SetMin(c.min);
    s->SetText(c.avant);
    montre();
    s->SetFocus();
    if (c.auBout) test::Touche(Qt::Key_End);
    test::BipsEntendus bips;
    if (c.colle) {
      Clipboard()->SetAsText(c.saisie);
      test::Touche(Qt::Key_V, Qt::ControlModifier);
    } else {
      test::Tape(c.saisie);
    }
    EXPECT_EQ(s->Text(), std::wstring(c.texte)) << trace;
    EXPECT_EQ(s->GetValue(), c.valeur) << trace;
    EXPECT_EQ(s->SelCount(), c.selection) << trace;
    EXPECT_EQ(bips.Nombre(), c.selection) << trace << ": the refused key, which keeps the selection, beeps";
    delete s;
  }
}

// A text is not a number: an ordinary edit still takes the part of a
// pasted text that fits.
TEST_F(Spins, AnEditStillTakesThePartOfAPasteThatFits) {
  auto* e = place(new SEdit(fiche_.get()), 20, 60, 121, 21);
  e->SetMaxLength(4);
  montre();
  e->SetFocus();
  Clipboard()->SetAsText(L"12500");
  test::Touche(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(e->Text(), L"1250");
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
