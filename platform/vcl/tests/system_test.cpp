// The system classes: rectangles, events, components, string lists, number
// conversions with the French settings, dates on the suite's clock, timers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "vcl/system/Classes.h"
#include "vcl/system/DateTime.h"
#include "vcl/system/Strings.h"
#include "vcl/system/SysUtils.h"
#include "vcl/system/Timer.h"
#include "zyltest/Horloge.h"

using namespace vcl;

namespace {

// ------------------------------------------------------------ rectangles

// A rectangle saturated at the ends of int (a damaged report definition
// makes them) has a width and moves without overflow.
TEST(Rect, WidthHeightAndMovesSaturateAtTheEndsOfInt) {
  constexpr int min = std::numeric_limits<int>::min();
  constexpr int max = std::numeric_limits<int>::max();
  EXPECT_EQ(TRect(min, max, max, min).Width(), max);
  EXPECT_EQ(TRect(min, max, max, min).Height(), min);
  EXPECT_EQ(TRect(-3, 2, 7, 12).Width(), 10);
  TRect r(-5, 0, 5, 5);
  // Moving (-5,0,5,5) by (max,min) gives left max-5 and top min, but right 5+max would overflow
  // and is expected pinned at max. The width falls from 10 to 5, and the next move by (-1,1) keeps
  // that width of 5.
  r.Offset(max, min);
  EXPECT_EQ(r, TRect(max - 5, min, max, min + 5));
  r.Offset(-1, 1);
  EXPECT_EQ(r, TRect(max - 6, min + 1, max - 1, min + 6));
}

// ---------------------------------------------------------------- events

struct Recepteur : TObject {
  // Records each handler call in order, so a test can check which bound method ran.
  std::vector<std::string> appels;
  void Un(TObject*) { appels.push_back("un"); }
  void Deux(TObject*) { appels.push_back("deux"); }
  // A const member function can also be bound; lectures is mutable so that it can still count the
  // calls.
  void Lu(TObject*) const { ++lectures; }
  mutable int lectures = 0;
};

TEST(Event, MemberBindingsCompareByObjectAndMethod) {
  Recepteur a, b;
  const TNotifyEvent un(&a, &Recepteur::Un);
  EXPECT_TRUE(un);
  EXPECT_EQ(un, TNotifyEvent(&a, &Recepteur::Un));
  EXPECT_FALSE(un == TNotifyEvent(&a, &Recepteur::Deux));
  EXPECT_FALSE(un == TNotifyEvent(&b, &Recepteur::Un));
  EXPECT_FALSE(un == TNotifyEvent());
  // Both sides are empty events and are expected equal.
  EXPECT_EQ(TNotifyEvent(), TNotifyEvent(nullptr));
  EXPECT_EQ(un.Object(), static_cast<void*>(&a));

  // Binding the const method Lu must compile and call through to a.
  const TNotifyEvent lu(&a, &Recepteur::Lu);
  lu(nullptr);
  EXPECT_EQ(a.lectures, 1);
}

// Copying an event keeps the binding after the original is cleared, so restoring the copy makes
// the handler run again.
TEST(Event, SavedClearedAndRestoredHandlerRunsAgain) {
  Recepteur r;
  TNotifyEvent onClick(&r, &Recepteur::Un);
  const TNotifyEvent sauve = onClick;
  onClick = nullptr;
  onClick(nullptr);  // empty: never called
  EXPECT_TRUE(r.appels.empty());
  onClick = sauve;
  onClick(nullptr);
  EXPECT_EQ(r.appels, std::vector<std::string>{"un"});
}

// Events made with Of from lambdas compare equal only to their own copies. A second wrapper around
// an identical lambda is unequal.
TEST(Event, WrappedCallablesEqualOnlyTheirCopies) {
  int n = 0;
  const auto e = TNotifyEvent::Of([&n](TObject*) { ++n; });
  const auto copie = e;
  copie(nullptr);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(e, copie);
  EXPECT_FALSE(e == TNotifyEvent::Of([&n](TObject*) { ++n; }));
}

// With a reference parameter the handler writes through to the caller's variable, here 13 becoming
// 0.
TEST(Event, ReferenceArgumentsReachTheHandler) {
  Event<int&> e = Event<int&>::Of([](int& k) { k = 0; });
  int touche = 13;
  e(touche);
  EXPECT_EQ(touche, 0);
}

// ------------------------------------------------------------ components

std::vector<std::wstring>* journal = nullptr;

// Logs its destruction and each Loaded call into journal, but only while a test has pointed
// journal at a trace.
struct Temoin : TComponent {
  explicit Temoin(TComponent* owner, const std::wstring& nom) : TComponent(owner) { SetName(nom); }
  ~Temoin() override {
    if (journal != nullptr) journal->push_back(Name());
  }
  void Loaded() override {
    if (journal != nullptr) journal->push_back(L"Loaded " + Name());
  }
};

// The expected order follows from C++ destructor order: Temoin's destructor body logs Racine
// first, and the owned children are freed after it, in reverse creation order: C, B, A.
TEST(Component, OwnerFreesWhatItOwnsLastFirst) {
  std::vector<std::wstring> trace;
  // journal is reset to null before trace goes out of scope, so later tests' Temoin destructors
  // never write into a dead vector.
  journal = &trace;
  {
    Temoin racine(nullptr, L"Racine");
    new Temoin(&racine, L"A");
    new Temoin(&racine, L"B");
    new Temoin(&racine, L"C");
  }
  journal = nullptr;
  EXPECT_EQ(trace, (std::vector<std::wstring>{L"Racine", L"C", L"B", L"A"}));
}

// After A is deleted, B moves from index 1 to 0 in the owner's list. Index 1 is now out of range,
// and Components throws EStringListError.
TEST(Component, FreedChildLeavesItsOwnersList) {
  Temoin racine(nullptr, L"Racine");
  auto* a = new Temoin(&racine, L"A");
  auto* b = new Temoin(&racine, L"B");
  delete a;
  ASSERT_EQ(racine.ComponentCount(), 1);
  EXPECT_EQ(racine.Components(0), b);
  EXPECT_EQ(b->ComponentIndex(), 0);
  EXPECT_THROW(racine.Components(1), EStringListError);
}

// FindComponent matches BnClose for bnclose. The same name in another case is rejected, as is a
// name starting with a digit.
TEST(Component, NamesAreFoundIgnoringCaseAndStayUnique) {
  Temoin racine(nullptr, L"Racine");
  auto* bouton = new Temoin(&racine, L"BnClose");
  EXPECT_EQ(racine.FindComponent(L"bnclose"), bouton);
  EXPECT_EQ(racine.FindComponent(L"Autre"), nullptr);
  EXPECT_THROW(new Temoin(&racine, L"BNCLOSE"), EComponentError);
  EXPECT_THROW(bouton->SetName(L"2eBouton"), EComponentError);
  // The constructor that threw for BNCLOSE left nothing in the owner's list.
  EXPECT_EQ(racine.ComponentCount(), 1);
}

// Components created between BeginLoading and EndLoading carry csLoading. EndLoading clears it and
// calls Loaded on the owner, then on its children in creation order. Destruction later runs in
// reverse: Racine, ItemIndex, Items.
TEST(Component, LoadedRunsInCreationOrderAfterLoading) {
  std::vector<std::wstring> trace;
  journal = &trace;
  {
    Temoin racine(nullptr, L"Racine");
    racine.BeginLoading();
    auto* items = new Temoin(&racine, L"Items");
    new Temoin(&racine, L"ItemIndex");
    EXPECT_TRUE(items->ComponentState().Contains(csLoading));
    racine.EndLoading();
    EXPECT_FALSE(items->ComponentState().Contains(csLoading));
    journal->push_back(L"fin");
  }
  journal = nullptr;
  EXPECT_EQ(trace, (std::vector<std::wstring>{L"Loaded Racine", L"Loaded Items", L"Loaded ItemIndex", L"fin",
                                              L"Racine", L"ItemIndex", L"Items"}));
}

// FreeNotification asks for a notice when autre is freed, although v does not own it. Deleting
// autre calls v's Notification with opRemove. The pointer is only compared afterwards, never
// dereferenced.
TEST(Component, FreeNotificationTellsTheWatcher) {
  struct Veilleur : TComponent {
    using TComponent::TComponent;
    TComponent* parti = nullptr;
    void Notification(TComponent* c, TOperation op) override {
      if (op == opRemove) parti = c;
    }
  };
  Veilleur v(nullptr);
  auto* autre = new TComponent(nullptr);
  v.FreeNotification(autre);
  delete autre;
  EXPECT_EQ(v.parti, autre);
}

// ---------------------------------------------------------- string lists

TEST(StringList, BadIndexThrowsAStringListErrorCaughtAsPlatformException) {
  // On a one-item list, indices -1, 1 and 5 must all throw. The catch is on the vcl::Exception
  // base, and dynamic_cast confirms the concrete type. The French message contains the rejected
  // index.
  TStringList liste;
  liste.Add(L"a");
  for (int index : {-1, 1, 5}) {
    try {
      liste.Strings(index);
      ADD_FAILURE() << "index " << index << " accepted";
    } catch (const vcl::Exception& e) {
      EXPECT_NE(dynamic_cast<const EStringListError*>(&e), nullptr);
      EXPECT_EQ(e.Message, L"Index de liste hors limites (" + std::to_wstring(index) + L")");
    }
  }
  EXPECT_THROW(liste.Delete(-1), EStringListError);
  EXPECT_THROW(liste.Objects(1), EStringListError);
  // Index 3 lies beyond the count of 1, so Insert must throw.
  EXPECT_THROW(liste.Insert(3, L"x"), EStringListError);
}

// Trace: the insert gives [zéro, Un, deux]; Exchange(1,2) gives [zéro, deux, Un]; a
// case-insensitive Sort gives [deux, Un, zéro]. Each object pointer moves with its string
// throughout. Assign copies the pointers too.
TEST(StringList, EachItemCarriesItsObjectThroughChanges) {
  TObject un, deux;
  TStringList liste;
  liste.AddObject(L"Un", &un);
  liste.AddObject(L"deux", &deux);
  liste.Insert(0, L"zéro");
  EXPECT_EQ(liste.Objects(0), nullptr);
  EXPECT_EQ(liste.Objects(1), &un);
  liste.Exchange(1, 2);
  EXPECT_EQ(liste.Strings(1), L"deux");
  EXPECT_EQ(liste.Objects(1), &deux);
  liste.Sort();
  // Text joins the items with CRLF and also ends with one.
  EXPECT_EQ(liste.Text(), L"deux\r\nUn\r\nzéro\r\n");
  EXPECT_EQ(liste.Objects(liste.IndexOf(L"UN")), &un);
  EXPECT_EQ(liste.IndexOfObject(&deux), 0);

  TStringList copie;
  copie.Assign(&liste);
  EXPECT_EQ(copie.Objects(1), &un);
}

TEST(StringList, IndexOfAndSortIgnoreCase) {
  TStringList liste;
  // Line breaks \n, \r\n and lone \r all split, giving four items. IndexOf returns the first
  // case-insensitive match, Alpha at index 1, not alpha at 3.
  liste.SetText(L"beta\nAlpha\r\nGAMMA\ralpha");
  EXPECT_EQ(liste.Count(), 4);
  EXPECT_EQ(liste.IndexOf(L"ALPHA"), 1);
  EXPECT_EQ(liste.IndexOf(L"delta"), -1);
  liste.Sort();
  EXPECT_EQ(liste.Strings(0), L"Alpha");
  EXPECT_EQ(liste.Strings(1), L"alpha");  // equal texts keep their order
  EXPECT_EQ(liste.Strings(2), L"beta");
  EXPECT_EQ(liste.Strings(3), L"GAMMA");
}

// A sorted list places each Add in order: b, A, c become A, b, c. By default a duplicate in
// another case, such as B, is dropped and Add returns the index of the existing item.
TEST(StringList, SortedListPlacesAndFiltersDuplicates) {
  TStringList liste;
  liste.SetSorted(true);
  liste.Add(L"b");
  liste.Add(L"A");
  liste.Add(L"c");
  EXPECT_EQ(liste.Add(L"B"), 1);  // dupIgnore: the existing index
  EXPECT_EQ(liste.Count(), 3);
  liste.Duplicates = dupError;
  EXPECT_THROW(liste.Add(L"C"), EStringListError);
  // Insert at a chosen index on a sorted list is expected to throw even for a new text.
  EXPECT_THROW(liste.Insert(0, L"x"), EStringListError);
  // C is still at index 2, so the rejected Add left the list unchanged.
  EXPECT_EQ(liste.IndexOf(L"C"), 2);
}

// Every change fires OnChanging then OnChange exactly once. Nested BeginUpdate/EndUpdate pairs
// give a single pair at the end.
TEST(StringList, ChangeEventsSurroundEveryChangeAndOneUpdate) {
  TStringList liste;
  std::string trace;
  liste.OnChanging = TNotifyEvent::Of([&](TObject* s) {
    EXPECT_EQ(s, &liste);
    trace += '<';
  });
  liste.OnChange = TNotifyEvent::Of([&](TObject*) { trace += '>'; });

  struct Cas {
    const char* quoi;
    std::function<void()> action;
    std::string attendu;
  };
  // The cases share one list and run in order. Clear only finds an empty list, and fires nothing,
  // because Delete just removed the single item.
  const std::vector<Cas> cas = {
      {"Add", [&] { liste.Add(L"x"); }, "<>"},
      {"SetStrings", [&] { liste.SetStrings(0, L"y"); }, "<>"},
      {"SetObjects", [&] { liste.SetObjects(0, nullptr); }, "<>"},
      {"Delete", [&] { liste.Delete(0); }, "<>"},
      {"Clear of an empty list", [&] { liste.Clear(); }, ""},
      {"update", [&] {
         liste.BeginUpdate();
         liste.Add(L"a");
         liste.BeginUpdate();
         liste.Add(L"b");
         liste.EndUpdate();
         liste.Add(L"c");
         liste.EndUpdate();
       }, "<>"},
      {"SetText", [&] { liste.SetText(L"1\n2\n3"); }, "<>"},
      {"Sort", [&] { liste.Sort(); }, "<>"},
  };
  for (const auto& c : cas) {
    trace.clear();
    c.action();
    EXPECT_EQ(trace, c.attendu) << c.quoi;
  }
}

// SetValues with a new name appends format=A4 at index 1. Name lookup ignores case, and an empty
// value removes the entry, leaving one item.
TEST(StringList, NameValuePairs) {
  TStringList liste;
  liste.Add(L"Imprimante=Quai 2");
  liste.SetValues(L"format", L"A4");
  EXPECT_EQ(liste.Values(L"IMPRIMANTE"), L"Quai 2");
  EXPECT_EQ(liste.Names(1), L"format");
  liste.SetValues(L"Imprimante", L"");
  EXPECT_EQ(liste.Count(), 1);
}

// -------------------------------------------------------------- numbers

TEST(FormatSettings, DecimalCommaProcessWide) {
  // The comma separator is process-wide. FloatToStr writes up to 15 significant digits, so 2/3
  // becomes 0,666666666666667. It switches to exponent form at 1e15, and for 0.00001 while 0.0001
  // stays plain.
  EXPECT_EQ(FormatSettings.DecimalSeparator, L',');
  const struct {
    double v;
    const wchar_t* texte;
  } cas[] = {
      {1.5, L"1,5"},
      {-0.1, L"-0,1"},
      {0, L"0"},
      {100, L"100"},
      {123456789012345.0, L"123456789012345"},
      {1e15, L"1E15"},
      {0.0001, L"0,0001"},
      {0.00001, L"1E-5"},
      {1.5e-7, L"1,5E-7"},
      {2.0 / 3.0, L"0,666666666666667"},
      {1234.5678, L"1234,5678"},
  };
  for (const auto& c : cas) EXPECT_EQ(FloatToStr(c.v), c.texte) << c.v;
}

TEST(FormatSettings, StrictStrToFloat) {
  const struct {
    const wchar_t* texte;
    double v;
  } bons[] = {{L"1,5", 1.5}, {L" -2,25 ", -2.25}, {L",5", 0.5}, {L"3", 3}, {L"1,5E3", 1500}, {L"2e-2", 0.02}};
  // A wide string cannot be written to gtest's narrow message stream, so the text's length
  // identifies the failing case.
  for (const auto& c : bons) EXPECT_DOUBLE_EQ(StrToFloat(c.texte), c.v) << std::wstring(c.texte).size();

  // Rejected: a period, empty text, letters, trailing characters, a space as thousands separator,
  // two commas, an exponent without digits, a lone sign and a lone comma. The message quotes the
  // input as given.
  for (const wchar_t* mauvais : {L"1.5", L"", L"abc", L"1,5x", L"1 000", L"1,2,3", L"1E", L"+", L","}) {
    try {
      StrToFloat(mauvais);
      ADD_FAILURE() << "accepted text of " << std::wstring(mauvais).size() << " characters";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, L"'" + std::wstring(mauvais) + L"' n'est pas une valeur à virgule flottante correcte");
    }
  }
  EXPECT_DOUBLE_EQ(StrToFloatDef(L"x", 7), 7);
}

// Leading spaces and a sign are accepted, and $1F and 0x10 are read as hexadecimal. 2147483648 is
// one past the int range and falls back to the default, while StrToInt64 accepts it.
TEST(FormatSettings, StrToIntAcceptsSignAndHexOnly) {
  EXPECT_EQ(StrToInt(L" -42"), -42);
  EXPECT_EQ(StrToInt(L"$1F"), 31);
  EXPECT_EQ(StrToInt(L"0x10"), 16);
  EXPECT_EQ(StrToIntDef(L"12a", -1), -1);
  EXPECT_EQ(StrToIntDef(L"2147483648", -1), -1);
  EXPECT_THROW(StrToInt(L""), EConvertError);
  EXPECT_EQ(StrToInt64(L"2147483648"), 2147483648LL);
}

// ----------------------------------------------------------------- dates

TEST(DateTime, SerialDaysSince18991230) {
  // Day 0 is 1899-12-30, so 1900-01-01 is 2. The cases span year 1 to year 9999.
  const struct {
    int y, m, d;
    double serie;
  } cas[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {1899, 12, 29, -1}, {2000, 1, 1, 36526},
             {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}};
  for (const auto& c : cas) {
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.serie) << c.y << '-' << c.m << '-' << c.d;
    int y, m, d;
    // A time of day makes negative values more negative.
    DecodeDate(c.serie >= 0 ? c.serie + 0.75 : c.serie - 0.75, y, m, d);
    // Packing year, month and day as yyyymmdd compares them in one readable number.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
}

TEST(DateTime, NegativeValuesKeepTheirTimeOfDay) {
  int y, m, d, h, n, s, ms;
  // For -1.25 the integer part picks the day, 1899-12-29, and the 0.25 fraction counts forward
  // into that day as 06:00.
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
}

// 1900 is a century year and not a leap year, while 2000 is divisible by 400 and is one. Year 0,
// month 13 and day 0 are invalid, and EncodeDate throws EConvertError for each invalid case.
TEST(DateTime, ValidDatesAndErrors) {
  const struct {
    int y, m, d;
    bool valide;
  } cas[] = {{2024, 2, 29, true}, {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
             {2024, 4, 31, false}, {2024, 13, 1, false}, {0, 1, 1, false}, {2024, 1, 0, false}};
  for (const auto& c : cas) {
    EXPECT_EQ(IsValidDate(c.y, c.m, c.d), c.valide) << c.y << '-' << c.m << '-' << c.d;
    if (!c.valide) {
      EXPECT_THROW(EncodeDate(c.y, c.m, c.d), EConvertError);
    }
  }
}

// The day is clamped to the target month: Jan 31 plus 1 gives Feb 29 in 2024 but Feb 28 in 2023.
// Minus 13 from 2024-01-15 gives 2022-12-15. The 0.5 time of day must survive unchanged.
TEST(DateTime, IncMonthClampsToTheLastDay) {
  const struct {
    int y, m, d, n;
    int attendu;
  } cas[] = {{2024, 1, 31, 1, 20240229}, {2023, 1, 31, 1, 20230228}, {2024, 3, 31, -1, 20240229},
             {2024, 12, 15, 1, 20250115}, {2024, 1, 15, -13, 20221215}, {2024, 5, 31, 12, 20250531}};
  for (const auto& c : cas) {
    const TDateTime r = IncMonth(EncodeDate(c.y, c.m, c.d) + 0.5, c.n);
    int y, m, d;
    DecodeDate(r, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.attendu) << c.y << '-' << c.m << '-' << c.d << " + " << c.n;
    EXPECT_DOUBLE_EQ(TimeOf(r), 0.5);
  }
}

// DayOfTheWeek counts 1 for Monday to 7 for Sunday, so the Saturday 1899-12-30 is 6. DayOfWeek
// counts from Sunday as 1.
TEST(DateTime, DayOfTheWeekStartsOnMonday) {
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 6, 3)), 1);  // a Monday
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 6, 9)), 7);
  EXPECT_EQ(DayOfTheWeek(EncodeDate(1899, 12, 30)), 6);
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 6, 9)), 1);
}

TEST(DateTime, DateAndNowFollowTheSuitesClock) {
  zyl::test::HorlogeFixe horloge("2024-03-31 01:59:59.500");
  EXPECT_DOUBLE_EQ(Date(), EncodeDate(2024, 3, 31));
  EXPECT_NEAR(Now(), EncodeDate(2024, 3, 31) + EncodeTime(1, 59, 59, 500), 1e-9);
  // The clock runs on into summer time: 02:00 does not exist in Paris.
  horloge.avance(std::chrono::milliseconds(500));
  // Half a second after 01:59:59.500 the local reading jumps straight to 03:00.
  EXPECT_NEAR(Now(), EncodeDate(2024, 3, 31) + EncodeTime(3, 0, 0, 0), 1e-9);
  // 21 hours after 03:00 the date reads as April 1.
  horloge.avance(std::chrono::hours(21));
  EXPECT_DOUBLE_EQ(Date(), EncodeDate(2024, 4, 1));
  // The format is day/month/year with hours, minutes and seconds, all zero-padded.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 4, 1) + EncodeTime(9, 5, 7, 0)), L"01/04/2024 09:05:07");
}

// ---------------------------------------------------------------- timers

QCoreApplication& appli() {
  // Qt requires argc and argv to outlive the application object, so all of them are function
  // statics. The application is created on the first call only.
  static int argc = 1;
  static char nom[] = "vcl_system_test";
  static char* argv[] = {nom, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Runs the event loop for a while.
void tourne(int millisecondes) {
  appli();
  QEventLoop boucle;
  // The loop delivers timer events until the single shot quits it after the given number of
  // milliseconds.
  QTimer::singleShot(millisecondes, &boucle, &QEventLoop::quit);
  boucle.exec();
}

// With interval 0 nothing fires, with no SetEnabled call needed. A disabled timer with an interval
// also stays silent. Once enabled, the sender passed to the handler is the timer itself.
TEST(Timer, FiresWithItselfAsSenderOnlyWhenEnabledWithInterval) {
  appli();
  TTimer timer(nullptr);
  std::vector<TObject*> senders;
  timer.SetInterval(0);
  timer.SetOnTimer(TNotifyEvent::Of([&](TObject* s) { senders.push_back(s); }));
  tourne(60);
  EXPECT_TRUE(senders.empty()) << "interval 0 fired";

  timer.SetEnabled(false);
  timer.SetInterval(10);
  tourne(60);
  EXPECT_TRUE(senders.empty()) << "disabled timer fired";

  timer.SetEnabled(true);
  tourne(200);
  ASSERT_FALSE(senders.empty());
  EXPECT_EQ(senders.front(), &timer);
}

// Enabling starts a full 300 ms period: nothing fires after 100 ms, and at least one tick arrives
// within the following 400.
TEST(Timer, EnablingStartsAFullPeriod) {
  appli();
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetInterval(300);
  int n = 0;
  timer.SetOnTimer(TNotifyEvent::Of([&](TObject*) { ++n; }));
  timer.SetEnabled(true);
  tourne(100);
  EXPECT_EQ(n, 0);
  tourne(400);
  EXPECT_GE(n, 1);
}

// One timer deletes itself from its own handler: n stays 1, so it fires once. Another timer's
// exception reaches the guard handler instead of leaving the event loop.
TEST(Timer, HandlerMayFreeItsTimerAndExceptionsStayInTheGuard) {
  appli();
  std::vector<std::string> vus;
  SetGuardHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      vus.push_back(ex.what());
    }
  });
  auto* jetable = new TTimer(nullptr);
  jetable->SetInterval(5);
  int n = 0;
  jetable->SetOnTimer(TNotifyEvent::Of([&](TObject* s) {
    ++n;
    delete static_cast<TTimer*>(s);
  }));
  TTimer lanceur(nullptr);
  lanceur.SetInterval(5);
  lanceur.SetOnTimer(TNotifyEvent::Of([&](TObject*) { throw EConvertError(L"raté"); }));
  tourne(100);
  lanceur.SetEnabled(false);
  // The guard handler captures vus by reference, so it is cleared before vus goes out of scope.
  SetGuardHandler(nullptr);
  EXPECT_EQ(n, 1);
  ASSERT_FALSE(vus.empty());
  EXPECT_EQ(vus.front(), "raté");
}

}  // namespace
