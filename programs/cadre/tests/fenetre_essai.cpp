// A window program on the shared frame, for the frame's tests: settings
// "essai.xml", log "essai.log", application name "Essai ", one instance at
// a time through its main form's class TFTarvik. Once its form exists it
// writes "fiche.prete" in its data root; with ZYL_ESSAI_FIN=1 it ends
// there instead of waiting in its message loop.
#include <cstdlib>
#include <string>

#include "vcl/forms/Application.h"
#include "vcl/forms/Form.h"
#include "zyl/cadre/CadreFenetre.h"
#include "zyl/chemins.h"
#include "zylwin/files.h"
#include "zylwin/text.h"

class TFTarvik : public vcl::TForm {
 public:
  explicit TFTarvik(vcl::TComponent* owner) : vcl::TForm(owner) {}
};

int main(int argc, char** argv) {
  return zyl::cadre::lanceFenetre({L"essai", L"Essai "}, zyl::cadre::ligneCommande(argc, argv), L"TFTarvik",
                                  [](zyl::cadre::Cadre&) {
                                    TFTarvik* fiche = nullptr;
                                    vcl::Application->CreateForm(fiche);
                                    zylwin::ecritAtomiquement(zyl::chemins::get(L"root") + L"fiche.prete", "1");
                                    char const* fin = std::getenv("ZYL_ESSAI_FIN");
                                    if (fin != nullptr && std::string(fin) == "1") vcl::Application->Terminate();
                                  });
}
