/*
 * Installs a form hook that names each shown form and hands it the next scripted answer,
 * cancelling it when none is left. Trouve searches the ownership tree, and the answer builders
 * capture their arguments by value.
 */
#include "vcl/testing/Fiches.h"

#include <gtest/gtest.h>

#include "vcl/controls/Control.h"

namespace vcl::test {

RepondeurFiches::RepondeurFiches() {
  SetFormHook([this](TCustomForm* f) { repond(f); });
}

RepondeurFiches::~RepondeurFiches() { SetFormHook(nullptr); }

RepondeurFiches& RepondeurFiches::Puis(Reponse reponse) {
  reponses_.push_back(std::move(reponse));
  return *this;
}

void RepondeurFiches::repond(TCustomForm* form) {
  // The form's class name is used when it has no name.
  vues_.push_back(form->Name().empty() ? form->ClassName() : form->Name());
  if (reponses_.empty()) {
    ADD_FAILURE() << "fiche montrée sans réponse prévue";
    // A modal form is given mrCancel to end its loop, and any other form is closed.
    if (form->FormState().Contains(fsModal)) {
      form->SetModalResult(mrCancel);
    } else {
      form->Close();
    }
    return;
  }
  // The answer is taken off the queue before it runs, so a form that it shows in turn gets the
  // next answer.
  Reponse r = std::move(reponses_.front());
  reponses_.pop_front();
  r(form);
}

TComponent* Trouve(TComponent* racine, const std::wstring& nom) {
  if (racine == nullptr) return nullptr;
  // Each level checks its direct components first, then descends into them in component order.
  if (TComponent* c = racine->FindComponent(nom)) return c;
  for (int i = 0; i < racine->ComponentCount(); ++i) {
    if (TComponent* c = Trouve(racine->Components(i), nom)) return c;
  }
  return nullptr;
}

Reponse CliqueSur(const std::wstring& nom) {
  return [nom](TCustomForm* f) {
    auto* c = Trouve<TControl>(f, nom);
    // ASSERT_NE returns only from this lambda, so the test goes on without the click.
    ASSERT_NE(c, nullptr) << "pas de contrôle nommé " << std::string(nom.begin(), nom.end());
    c->Click();
  };
}

Reponse ResultatModal(int resultat) {
  return [resultat](TCustomForm* f) { f->SetModalResult(resultat); };
}

Reponse Ecrit(const std::wstring& nom, const std::wstring& texte, Reponse ensuite) {
  return [nom, texte, ensuite](TCustomForm* f) {
    auto* c = Trouve<TControl>(f, nom);
    ASSERT_NE(c, nullptr) << "pas de contrôle nommé " << std::string(nom.begin(), nom.end());
    c->SetText(texte);
    if (ensuite) ensuite(f);
  };
}

}  // namespace vcl::test
