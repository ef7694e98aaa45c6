/*
 * Shared test setup: a private runtime folder and application initialisation once per suite, event
 * draining after each test, polling waits and a screen density override.
 */
#include "vcl/testing/Fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <filesystem>

#include "vcl/controls/QtBridge.h"
#include "vcl/forms/Application.h"
#include "vcl/graphics/Fonts.h"
#include "zyltest/Environnement.h"

namespace vcl::test {

void TestVcl::SetUpTestSuite() {
  // The run's own runtime folder: the window names held by the tests'
  // forms stay private to the run.
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    const std::filesystem::path dossier = zyl::test::racineDeTest() / "run";
    std::filesystem::create_directories(dossier);
    std::filesystem::permissions(dossier, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", dossier.c_str(), 1);
  }
  Application->Initialize();
}

void TestVcl::TearDown() { Traite(); }

void Traite() {
  // Events are handled, then deferred deletions run, then events are handled again for anything
  // those deletions posted.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool Attends(const std::function<bool()>& condition, int delaiMs) {
  QElapsedTimer chrono;
  chrono.start();
  // The condition is checked first, so one that already holds returns true without handling any
  // events; each round handles events for up to 20 ms, then sleeps 5 ms.
  while (!condition()) {
    if (chrono.elapsed() > delaiMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

QWidget* Widget(const TWinControl* control) { return detail::ControleInterne::widget(control); }

Densite::Densite(int ppi) { SetScreenPixelsPerInch(ppi); }

// The density goes back to 96, whatever it was before.
Densite::~Densite() { SetScreenPixelsPerInch(96); }

}  // namespace vcl::test
