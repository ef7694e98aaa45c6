// The modules the host's tests load, one source built several times: its
// name, its ordre and how it fails come from the build.
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "zyl/except.h"
#include "zyl/ihm/FenPanneau.h"

namespace {

class PanneauHote : public TPanneau {
 public:
  PanneauHote() : TPanneau(nullptr, MODULE_NOM, 120) { Titre->SetCaption(MODULE_NOM); }
  int ordre() override { return MODULE_ORDRE; }
#ifdef MODULE_CACHE
  bool visibleParDefaut() override { return false; }
#endif
  // One line of its own in the host's message area.
  void afficheMessages(vcl::TWinControl* messages) override {
    auto* ligne = new SLabel(this);
    ligne->SetName(std::wstring(L"Message_") + MODULE_NOM);
    ligne->SetCaption(std::wstring(L"Message du module ") + MODULE_NOM);
    ligne->SetAlign(vcl::alTop);
    ligne->SetParent(messages);
  }
};

}  // namespace

#ifndef MODULE_SANS_CREE
TPanneau* Cree() {
#if defined(MODULE_LEVE_BD)
  throw zyl::except::BDException(MODULE_NOM, L"Connexion refusée", L"");
#elif defined(MODULE_LEVE_ZYL)
  throw zyl::except::ZYLException(L"Module", L"Refus du module", L"");
#else
  return new PanneauHote();
#endif
}
#else
// A library of the folder that is no module.
extern "C" int pas_un_module() { return 0; }
#endif
