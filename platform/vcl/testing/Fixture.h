// The base of the layer's window tests: the application object is
// initialised (offscreen) once per program, and each test ends with the
// pending events handled and the widgets freed meanwhile gone.
#pragma once

#include <functional>

#include <gtest/gtest.h>

namespace vcl {
class TWinControl;
}  // namespace vcl

class QWidget;

namespace vcl::test {

class TestVcl : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void TearDown() override;
};

// Handles the pending events, then frees the widgets whose deletion was
// deferred. Call it from the test's own level, never from a handler.
void Traite();
// Handles events until the condition holds or the delay (ms) is over.
bool Attends(const std::function<bool()>& condition, int delaiMs = 3000);
// The Qt widget of a windowed control.
QWidget* Widget(const TWinControl* control);

// The screen density (and so every control's CurrentPPI) set to `ppi` for
// the object's lifetime, then 96 again.
class Densite {
 public:
  explicit Densite(int ppi);
  ~Densite();
  Densite(const Densite&) = delete;
  Densite& operator=(const Densite&) = delete;
};

}  // namespace vcl::test
