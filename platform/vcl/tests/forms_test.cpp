// Forms and the application: modal forms answered by the test hook with
// each result, exceptions of handlers reaching OnException (or the log
// without a display), message boxes, timers, popup menus, and where forms
// open on the screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Application.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/Form.h"
#include "vcl/forms/Menus.h"
#include "vcl/system/SysUtils.h"
#include "vcl/system/Timer.h"
#include "vcl/testing/Evenements.h"
#include "vcl/testing/Fiches.h"
#include "vcl/testing/Fixture.h"
#include "vcl/wingui/user.h"

namespace vcl {
namespace {

using test::RepondeurFiches;
using ::testing::HasSubstr;

// What reaches the application's exception handling.
class Exceptions {
 public:
  // Constructing one installs an OnException handler that records each exception's message and
  // stack trace. The two vectors grow together, one entry per exception. Tests create one inside
  // each loop pass, so every case starts with empty lists.
  Exceptions() : evenements_(std::make_unique<TApplicationEvents>(nullptr)) {
    evenements_->OnException = TExceptionEvent::Of([this](TObject*, Exception* e) {
      messages.push_back(e->Message);
      piles.push_back(e->StackTrace());
    });
  }
  std::vector<std::wstring> messages;
  std::vector<std::wstring> piles;

 private:
  std::unique_ptr<TApplicationEvents> evenements_;
};

// The lines written to the log, for as long as the object lives.
class JournalApplication {
 public:
  JournalApplication() {
    // The sink records each line as a pair of level and text.
    TApplication::SetLogSink([this](TLogLevel n, const std::wstring& t) { lignes.emplace_back(n, t); });
  }
  // The sink is set to null, not restored to an earlier one, so two of these must not be alive at
  // once.
  ~JournalApplication() { TApplication::SetLogSink(nullptr); }
  std::vector<std::pair<TLogLevel, std::wstring>> lignes;
};

// Fixture whose dialogue() builds a 300×100 form with four buttons: Ok, Annuler, Oui and Non. Each
// button's name and caption are the same word, so CliqueSur and Trouve find it by that word, and
// each carries its modal result. They sit at x = 5, 75, 145, 215 on y = 50.
class Fiches : public test::TestVcl {
 protected:
  // A dialog with one button per modal result.
  std::unique_ptr<TForm> dialogue() {
    auto f = std::make_unique<TForm>(nullptr);
    f->SetName(L"Dialogue");
    f->SetBounds(0, 0, 300, 100);
    struct Bouton {
      const wchar_t* nom;
      int resultat;
    };
    int x = 5;
    for (const Bouton& b : {Bouton{L"Ok", mrOk}, Bouton{L"Annuler", mrCancel}, Bouton{L"Oui", mrYes},
                            Bouton{L"Non", mrNo}}) {
      auto* bouton = new TButton(f.get());
      bouton->SetName(b.nom);
      bouton->SetCaption(b.nom);
      bouton->SetModalResult(b.resultat);
      bouton->SetBounds(x, 50, 60, 25);
      bouton->SetParent(f.get());
      x += 70;
    }
    return f;
  }
};

TEST_F(Fiches, AModalFormReturnsTheResultTheHookAnswers) {
  struct Cas {
    test::Reponse reponse;
    int attendu;
  };
  const Cas cas[] = {
      {test::CliqueSur(L"Ok"), mrOk},
      {test::CliqueSur(L"Annuler"), mrCancel},
      {test::CliqueSur(L"Oui"), mrYes},
      {test::CliqueSur(L"Non"), mrNo},
      {test::ResultatModal(mrYes), mrYes},
      {[](TCustomForm* f) { f->Close(); }, mrCancel},
  };
  // Each case opens a fresh dialog and answers it once, noting whether the form is modal while it
  // is answered. Closing without a button gives mrCancel. Afterwards the form is neither modal nor
  // visible.
  for (const Cas& c : cas) {
    auto f = dialogue();
    bool modalPendantLaReponse = false;
    RepondeurFiches repondeur;
    repondeur.Puis([&](TCustomForm* fiche) {
      modalPendantLaReponse = fiche->FormState().Contains(fsModal);
      c.reponse(fiche);
    });
    EXPECT_EQ(f->ShowModal(), c.attendu);
    EXPECT_TRUE(modalPendantLaReponse);
    EXPECT_FALSE(f->FormState().Contains(fsModal));
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(repondeur.Vues(), 1);
  }
}

TEST_F(Fiches, AModalFormWithCaFreeIsReleasedAfterTheLoop) {
  // Ownership leaves the unique_ptr because caFree makes the form free itself.
  auto* f = dialogue().release();
  bool detruite = false;
  f->OnDestroy = TNotifyEvent::Of([&](TObject*) { detruite = true; });
  f->OnClose = TCloseEvent::Of([](TObject*, TCloseAction& a) { a = caFree; });
  RepondeurFiches repondeur;
  repondeur.Puis(test::CliqueSur(L"Oui"));
  EXPECT_EQ(f->ShowModal(), mrYes);
  EXPECT_FALSE(detruite);  // the caller still reads it after the loop
  // The release waits until pending events are processed.
  test::Traite();
  EXPECT_TRUE(detruite);
}

TEST_F(Fiches, ShowModalRefusesAShownForm) {
  auto f = dialogue();
  f->Show();
  EXPECT_THROW(f->ShowModal(), EInvalidOperation);
}

// Three steps: OnCloseQuery refuses, so the form stays; it accepts but caNone keeps the form;
// caHide finally hides it.
TEST_F(Fiches, CloseQueryAndCloseActionsDecideWhatClosingDoes) {
  auto f = dialogue();
  bool accepte = false;
  TCloseAction action = caHide;
  f->OnCloseQuery = TCloseQueryEvent::Of([&](TObject*, bool& peut) { peut = accepte; });
  f->OnClose = TCloseEvent::Of([&](TObject*, TCloseAction& a) { a = action; });
  f->Show();
  f->Close();
  EXPECT_TRUE(f->Visible());  // refused
  accepte = true;
  action = caNone;
  f->Close();
  EXPECT_TRUE(f->Visible());
  action = caHide;
  f->Close();
  EXPECT_FALSE(f->Visible());
}

TEST_F(Fiches, AnExceptionInAClickHandlerReachesOnException) {
  struct Cas {
    std::function<void()> lance;
    const wchar_t* attendu;
  };
  struct Etrangere {};
  // The translator gives text only for Etrangere. Returning false lets other types fall through to
  // the built-in texts.
  TApplication::AddExceptionText([](std::exception_ptr e, std::wstring& texte) {
    try {
      std::rethrow_exception(e);
    } catch (const Etrangere&) {
      texte = L"Titre : message";
      return true;
    } catch (...) {
      return false;
    }
  });
  // Cases: a VCL exception's message; a std::exception's what() widened, accents included; the
  // translated foreign type; and a generic text for an unknown type such as int.
  const Cas cas[] = {
      {[] { throw EConvertError(L"boum"); }, L"boum"},
      {[] { throw std::runtime_error("échec"); }, L"échec"},
      {[] { throw Etrangere(); }, L"Titre : message"},
      {[] { throw 42; }, L"Exception d'un type inconnu"},
  };
  auto f = dialogue();
  f->Show();
  test::Traite();
  auto* bouton = test::Trouve<TButton>(f.get(), L"Ok");
  for (const Cas& c : cas) {
    Exceptions recues;
    bouton->OnClick = TNotifyEvent::Of([&c](TObject*) { c.lance(); });
    // Each click must raise exactly one OnException with a non-empty stack trace.
    test::Clic(bouton, 5, 5);
    ASSERT_EQ(recues.messages.size(), 1U);
    EXPECT_EQ(recues.messages[0], c.attendu);
    EXPECT_FALSE(recues.piles[0].empty());
  }
  // The form keeps working after them.
  bool clique = false;
  bouton->OnClick = TNotifyEvent::Of([&](TObject*) { clique = true; });
  test::Clic(bouton, 5, 5);
  EXPECT_TRUE(clique);
}

// No Exceptions object is alive here, so with no display the message is logged once at error
// level.
TEST_F(Fiches, WithoutHandlerAndWithoutDisplayTheExceptionGoesToTheLog) {
  JournalApplication journal;
  auto f = dialogue();
  f->Show();
  test::Traite();
  auto* bouton = test::Trouve<TButton>(f.get(), L"Ok");
  bouton->OnClick = TNotifyEvent::Of([](TObject*) { throw EConvertError(L"valeur incorrecte"); });
  ASSERT_TRUE(IsHeadless());
  test::Clic(bouton, 5, 5);
  ASSERT_EQ(journal.lignes.size(), 1U);
  EXPECT_EQ(journal.lignes[0].first, llErreur);
  EXPECT_EQ(journal.lignes[0].second, L"valeur incorrecte");
}

TEST_F(Fiches, ProcessMessagesHandlesTheExceptionsOfWhatItRuns) {
  struct Lanceur : TPanel {
    using TPanel::TPanel;
    void WndProc(TMessage& m) override {
      if (m.Msg == zylwin::WM_USER + 1) throw EInvalidOperation(L"message refusé");
      TPanel::WndProc(m);
    }
  };
  Exceptions recues;
  auto f = dialogue();
  auto* p = new Lanceur(f.get());
  p->SetParent(f.get());
  // Posting only queues the message; the exception arises inside ProcessMessages and reaches
  // OnException there.
  ASSERT_TRUE(zylwin::PostMessageW(p->Handle(), zylwin::WM_USER + 1, 0, 0));
  EXPECT_TRUE(recues.messages.empty());  // queued, not sent
  Application->ProcessMessages();
  EXPECT_EQ(recues.messages, (std::vector<std::wstring>{L"message refusé"}));
  // A message for a freed window is dropped.
  const zylwin::HWND h = p->Handle();
  zylwin::PostMessageW(h, zylwin::WM_USER + 1, 0, 0);
  // Deleting the panel drops its queued message. Afterwards its old handle refuses new posts.
  delete p;
  Application->ProcessMessages();
  EXPECT_EQ(recues.messages.size(), 1U);
  EXPECT_FALSE(zylwin::PostMessageW(h, zylwin::WM_USER + 1, 0, 0));
}

TEST_F(Fiches, TimerHandlersRunInsideTheGuard) {
  Exceptions recues;
  TTimer minuterie(nullptr);
  minuterie.SetInterval(10);
  minuterie.SetOnTimer(TNotifyEvent::Of([&](TObject*) {
    // Disabling the timer before throwing makes it fire once.
    minuterie.SetEnabled(false);
    throw EInvalidOperation(L"minuterie");
  }));
  ASSERT_TRUE(test::Attends([&] { return !recues.messages.empty(); }));
  EXPECT_EQ(recues.messages[0], L"minuterie");
}

TEST_F(Fiches, MessageBoxesAreAnsweredThroughTheHook) {
  struct Cas {
    const wchar_t* bouton;
    int attendu;
  };
  const Cas cas[] = {{L"Yes", mrYes}, {L"No", mrNo}, {L"Cancel", mrCancel}};
  for (const Cas& c : cas) {
    RepondeurFiches repondeur;
    std::wstring texte;
    // The hook reads the dialog's "Message" label, then clicks the button named for the case.
    repondeur.Puis([&](TCustomForm* f) {
      texte = test::Trouve<TLabel>(f, L"Message")->Caption();
      test::CliqueSur(c.bouton)(f);
    });
    EXPECT_EQ(MessageDlg(L"Enregistrer ?", mtConfirmation, mbYesNoCancel), c.attendu);
    EXPECT_EQ(texte, L"Enregistrer ?");
  }
  RepondeurFiches repondeur;
  repondeur.Puis(test::CliqueSur(L"OK"));
  // MessageBoxW goes through the same hook, and OK gives IDOK.
  EXPECT_EQ(zylwin::MessageBoxW(nullptr, L"Fini", L"Info", zylwin::MB_OK), zylwin::IDOK);
}

// Nobody to answer: the cancelling answer (Annuler, then Non, then
// Abandonner), otherwise the only or default button; one line logged.
TEST_F(Fiches, WithoutDisplayNorHookAMessageBoxGivesItsCancellingAnswer) {
  struct Cas {
    TMsgDlgButtons boutons;
    int attendu;
    const wchar_t* libelle;
  } const cas[] = {
      {mbYesNo, mrNo, L"Non"},
      {mbYesNoCancel, mrCancel, L"Annuler"},
      {mbOKCancel, mrCancel, L"Annuler"},
      {mbAbortRetryIgnore, mrAbort, L"Abandonner"},
      {TMsgDlgButtons{mbOK}, mrOk, L"OK"},
      {TMsgDlgButtons{mbRetry, mbIgnore}, mrRetry, L"Réessayer"},
  };
  // Each case must log exactly one line, "Confirmation : text (réponse : label)".
  for (const Cas& c : cas) {
    JournalApplication journal;
    EXPECT_EQ(MessageDlg(L"Continuer ?", mtConfirmation, c.boutons), c.attendu) << c.libelle;
    ASSERT_EQ(journal.lignes.size(), 1U);
    EXPECT_EQ(journal.lignes[0].second, L"Confirmation : Continuer ? (réponse : " + std::wstring(c.libelle) + L")");
  }
  JournalApplication journal;
  // The same rule holds here: Yes/No gives IDNO, OK gives IDOK, and Retry/Cancel gives IDCANCEL.
  EXPECT_EQ(zylwin::MessageBoxW(nullptr, L"Écraser le fichier ?", L"Export", zylwin::MB_YESNO), zylwin::IDNO);
  EXPECT_EQ(zylwin::MessageBoxW(nullptr, L"Fini", L"Info", zylwin::MB_OK | zylwin::MB_ICONINFORMATION), zylwin::IDOK);
  EXPECT_EQ(zylwin::MessageBoxW(nullptr, L"Réessayer ?", L"Réseau", zylwin::MB_RETRYCANCEL), zylwin::IDCANCEL);
}

TEST_F(Fiches, APopupMenuDoesNotBlockAndItsItemsRunInsideTheGuard) {
  Exceptions recues;
  TPopupMenu menu(nullptr);
  auto* quitter = new TMenuItem(&menu);
  quitter->SetCaption(L"&Quitter");
  menu.Items()->Add(quitter);
  auto* autre = new TMenuItem(&menu);
  autre->SetCaption(L"Autre");
  menu.Items()->Add(autre);
  int clics = 0;
  quitter->OnClick = TNotifyEvent::Of([&](TObject*) { ++clics; });
  autre->OnClick = TNotifyEvent::Of([&](TObject*) { throw EInvalidOperation(L"menu"); });
  // Popup returns at once; the Qt menu stays open at (120, 80) with the captions kept, ampersands
  // included.
  menu.Popup(120, 80);  // returns at once
  QMenu* qmenu = menu.QtMenu();
  ASSERT_NE(qmenu, nullptr);
  EXPECT_EQ(qmenu->pos(), QPoint(120, 80));
  ASSERT_EQ(qmenu->actions().size(), 2);
  EXPECT_EQ(qmenu->actions()[0]->text(), QString("&Quitter"));
  // Triggering runs the handlers: the first counts a click, and the second's exception reaches
  // OnException instead of leaving trigger().
  qmenu->actions()[0]->trigger();
  qmenu->actions()[1]->trigger();
  EXPECT_EQ(clics, 1);
  EXPECT_EQ(recues.messages, (std::vector<std::wstring>{L"menu"}));
  // A single & is removed and && becomes one &.
  EXPECT_EQ(StripHotkey(L"&Quitter && partir"), L"Quitter & partir");
  qmenu->close();
}

TEST_F(Fiches, FormsOpenCentredOrMaximisedOnTheScreen) {
  Screen->SetSize(1000, 800);
  auto centree = dialogue();
  centree->SetPosition(poScreenCenter);
  centree->Show();
  // On a 1000×800 screen a 300×100 form centres at ((1000 - 300) / 2, (800 - 100) / 2) = (350,
  // 350).
  EXPECT_EQ(centree->BoundsRect(), TRect(350, 350, 650, 450));
  auto grande = dialogue();
  grande->SetWindowState(wsMaximized);
  grande->Show();
  EXPECT_EQ(grande->BoundsRect(), TRect(0, 0, 1000, 800));
  // Restoring brings back the bounds the form had before it was maximised.
  grande->Perform(zylwin::WM_SYSCOMMAND, zylwin::SC_RESTORE);
  EXPECT_EQ(grande->BoundsRect(), TRect(0, 0, 300, 100));
  // The screen is set back to 0×0 so the size chosen here does not carry into later tests.
  Screen->SetSize(0, 0);
}

TEST_F(Fiches, TheApplicationIsActiveWhileOneOfItsWindowsIs) {
  TApplicationEvents evenements(nullptr);
  std::vector<std::string> vus;
  evenements.OnActivate = TNotifyEvent::Of([&](TObject*) { vus.push_back("active"); });
  evenements.OnDeactivate = TNotifyEvent::Of([&](TObject*) { vus.push_back("inactive"); });
  {
    auto f = dialogue();
    f->Show();
    test::Traite();
    auto g = dialogue();
    g->Show();
    test::Traite();
    f->Show();
    test::Traite();
    // Going from one window to another keeps the application active.
    EXPECT_EQ(std::count(vus.begin(), vus.end(), "inactive"), 0);
  }
  // f and g are destroyed at the closing brace. Once their events are processed, the application
  // has been deactivated once.
  test::Traite();
  EXPECT_EQ(std::count(vus.begin(), vus.end(), "inactive"), 1);
  auto h = dialogue();
  h->Show();
  test::Traite();
  ASSERT_FALSE(vus.empty());
  EXPECT_EQ(vus.back(), "active");
}

TEST_F(Fiches, EveryShowQueuesTheHookAndTheFirstControlGetsTheFocus) {
  auto f = dialogue();
  RepondeurFiches repondeur;
  TWinControl* focus = nullptr;
  repondeur.Puis([&](TCustomForm* fiche) { focus = fiche->ActiveControl(); });
  f->Show();
  // Show only queues the hook; it runs when events are processed. By then the first button
  // created, Ok, holds the focus and f is the active form.
  EXPECT_EQ(repondeur.Vues(), 0);  // queued
  test::Traite();
  EXPECT_EQ(repondeur.Vues(), 1);
  EXPECT_EQ(focus, test::Trouve<TWinControl>(f.get(), L"Ok"));
  EXPECT_EQ(Screen->ActiveForm(), f.get());
}

}  // namespace
}  // namespace vcl
