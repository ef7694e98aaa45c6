// The last net under every guard: whichever needs Qt first, a drawing or the
// application object, the Qt application it makes never lets an exception
// cross Qt's frames.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vcl/forms/Application.h"
#include "vcl/graphics/Gui.h"

namespace vcl {
namespace {

class Lanceur : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("hors de toute garde");
    return QObject::event(e);
  }
};

TEST(DernierFilet, AQtApplicationMadeForDrawingStillCatchesWhatEscapes) {
  // Only drawing has asked for Qt so far: the application object has not
  // been initialised.
  AssureGui();
  ASSERT_NE(QCoreApplication::instance(), nullptr);

  std::vector<std::wstring> recues;
  auto evenements = std::make_unique<TApplicationEvents>(nullptr);
  evenements->OnException = TExceptionEvent::Of([&](TObject*, Exception* e) { recues.push_back(e->Message); });

  Lanceur lanceur;
  QEvent evenement(QEvent::User);
  EXPECT_NO_THROW(QCoreApplication::sendEvent(&lanceur, &evenement));
  ASSERT_EQ(recues.size(), 1U);
  EXPECT_EQ(recues[0], L"hors de toute garde");
}

}  // namespace
}  // namespace vcl
