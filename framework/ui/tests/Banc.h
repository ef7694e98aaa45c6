// What the framework's form tests share: the captured log, a registered
// default base named "Essai", an offscreen parent form, and forms freed
// and the pointer moved away at the end.
#pragma once

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "vcl/forms/Application.h"
#include "vcl/forms/Form.h"
#include "vcl/testing/Evenements.h"
#include "vcl/testing/Fiches.h"
#include "vcl/testing/Fixture.h"
#include "vcl/testing/Pixels.h"
#include "zyl/bd/Bdd.h"
#include "zyl/ihm/CadreFiche.h"
#include "zyl/ihm/VarGlobales.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {

// The visible form of that class shown last, or null.
template <class T>
T* derniere() {
  T* trouvee = nullptr;
  for (int i = 0; i < vcl::Screen->FormCount(); ++i) {
    if (auto* f = dynamic_cast<T*>(vcl::Screen->Forms(i)); f != nullptr && f->Visible()) trouvee = f;
  }
  return trouvee;
}

class AvecFiches : public vcl::test::TestVcl {
 protected:
  void SetUp() override {
    bd::Bdd::reinitialisePourTest();
    bd::Bdd::InitBD(boost::make_shared<SgbdEnregistreur>(L"Essai"), L"Essai");
    parent_ = std::make_unique<vcl::TForm>(nullptr);
    parent_->SetBorderStyle(vcl::bsNone);
    parent_->SetBounds(0, 0, 200, 100);
  }
  void TearDown() override {
    vcl::test::SortDesFenetres();
    parent_.reset();
    vcl::test::TestVcl::TearDown();
    bd::Bdd::reinitialisePourTest();
    EXPECT_EQ(ihm::VarGlobales::NbFiches(), 0) << "every framework form is freed";
  }
  void montreParent() {
    parent_->Show();
    vcl::test::Traite();
  }
  // The answer that validates (or cancels) a framework form.
  static vcl::test::Reponse valide() {
    return [](vcl::TCustomForm* f) { dynamic_cast<ihm::CadreFiche&>(*f).validate(); };
  }
  static vcl::test::Reponse annule() {
    return [](vcl::TCustomForm* f) { dynamic_cast<ihm::CadreFiche&>(*f).cancel(); };
  }
  // Clicks the middle of a control.
  static void clique(vcl::TControl* c) {
    vcl::test::Clic(c, c->Width() / 2, c->Height() / 2);
    vcl::test::Traite();
  }

  JournalDeTest journal;
  std::unique_ptr<vcl::TForm> parent_;
};

}  // namespace zyl::test
