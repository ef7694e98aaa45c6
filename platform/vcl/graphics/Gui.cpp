#include "vcl/graphics/Gui.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QStringList>

#include <clocale>
#include <cstdlib>

#include "vcl/graphics/Surface.h"
#include "zylwin/except.h"

namespace vcl {

namespace detail {
void appliqueTableDesFaces();
}  // namespace detail

namespace {
FabriqueApplicationQt& fabrique() {
  static FabriqueApplicationQt f = nullptr;
  return f;
}

// Qt asks for its runtime folder while it starts (to tell whether it runs
// in a sandbox) and warns when XDG_RUNTIME_DIR is not set, which is common
// outside a desktop session. The layer keeps its own rule for that folder
// (the window names), so the warning says nothing useful: it is dropped,
// and every other message goes where it went before.
QtMessageHandler& messagesPrecedents() {
  static QtMessageHandler h = nullptr;
  return h;
}

void filtreMessagesQt(QtMsgType type, const QMessageLogContext& contexte, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  messagesPrecedents()(type, contexte, message);
}

void installeFiltreMessages() {
  static const bool fait = [] {
    messagesPrecedents() = qInstallMessageHandler(filtreMessagesQt);
    return true;
  }();
  (void)fait;
}

}  // namespace

void DefinitFabriqueApplicationQt(FabriqueApplicationQt f) { fabrique() = f; }

void AssureGui() {
  static bool fait = false;
  if (fait && qGuiApp != nullptr) return;
  if (QCoreApplication::instance() == nullptr) {
    installeFiltreMessages();
    const char* plateforme = std::getenv("QT_QPA_PLATFORM");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool affichage = (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
    if ((plateforme == nullptr || *plateforme == '\0') && !affichage) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Lives as long as the process: Qt keeps pointers to these arguments.
    static int argc = 1;
    static char nom[] = "zyl";
    static char* argv[] = {nom, nullptr};
    static QApplication* application = fabrique() ? fabrique()(argc, argv) : new QApplication(argc, argv);
    (void)application;
    // Qt has set the C library's locale from the environment: on a French
    // desktop strtod would read "1.5" as 1 and printf write "2,5". Numbers
    // keep the "C" locale's point.
    std::setlocale(LC_NUMERIC, "C");
  } else if (qGuiApp == nullptr) {
    throw Exception(L"L'application Qt existante ne permet ni dessin ni fenêtre");
  }
  detail::appliqueTableDesFaces();
  fait = true;
}

}  // namespace vcl
