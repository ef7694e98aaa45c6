// The Qt application behind every drawing with text, every picture file
// and every window: created once per process, on first need, or by the
// application object at start-up.
#pragma once

class QApplication;

namespace vcl {

// Makes the QApplication when AssureGui needs one. The forms layer installs
// the one that carries the application's last exception net; without it a
// plain QApplication is made. argc and argv live as long as the process.
using FabriqueApplicationQt = QApplication* (*)(int& argc, char** argv);
void DefinitFabriqueApplicationQt(FabriqueApplicationQt fabrique);

// Creates the process's QApplication when none exists yet (with the
// "offscreen" platform when no display is reachable and QT_QPA_PLATFORM is
// not set, and without Qt's warning about an unset XDG_RUNTIME_DIR; the C
// library's numbers stay those of the "C" locale, which Qt changes to the
// environment's), then applies the layer's face table. Cheap when already
// done. The application the forms layer makes speaks French from its start
// (TApplication).
// Throws vcl::Exception when a Qt application without GUI support exists.
void AssureGui();

}  // namespace vcl
