// solmek: the shipper's automatic import. It waits hidden in the
// notification area and imports the files of "chemin" at each "periode",
// keeping a copy of each in "backup" and printing the labels of the
// parcels; "Quitter" ends it. Exit code 0, or 1 when the start-up failed.
#include "vcl/forms/Application.h"
#include "zyl/cadre/CadreFenetre.h"
#include "zyl/solmek/FSolmek.h"

int main(int argc, char** argv) {
  zyl::cadre::fermeDescripteursHerites();
  return zyl::cadre::lanceFenetre({L"solmek", L"Solmek "}, zyl::cadre::ligneCommande(argc, argv), L"",
                                  [](zyl::cadre::Cadre&) {
                                    TFSolmek* fiche = nullptr;
                                    vcl::Application->CreateForm(fiche);
                                  });
}
