// tarvik: the multi-carrier shipper's automatic import. It waits hidden in
// the notification area and imports the SIRET folders of "chemin" at each
// "periode", printing the labels of what it imported; "Quitter" ends it.
// Exit code 0, or 1 when another instance runs or the start-up failed.
#include "vcl/forms/Application.h"
#include "zyl/cadre/CadreFenetre.h"
#include "zyl/tarvik/FTarvik.h"

int main(int argc, char** argv) {
  zyl::cadre::fermeDescripteursHerites();
  return zyl::cadre::lanceFenetre({L"tarvik", L"Tarvik "}, zyl::cadre::ligneCommande(argc, argv), L"TFTarvik",
                                  [](zyl::cadre::Cadre&) {
                                    TFTarvik* fiche = nullptr;
                                    vcl::Application->CreateForm(fiche);
                                  });
}
