/*
 * Window of the import program: built from fixed names, a size and tarvik.xml, it shows its icon,
 * and each Passe runs tarvik::passe with its stop check and its observations.
 */
#include "zyl/tarvik/FTarvik.h"

#include "zyl/chemins.h"
#include "zyl/tarvik/importation.h"

TFTarvik::TFTarvik(vcl::TComponent* owner)
    : zyl::cadre::FicheImport(owner, {L"FTarvik", 635, 299, L"ZYL3TARVIKICONMESSAGE", L"Tarvik", L"Quitter",
                                      zyl::chemins::fichierConfiguration(L"tarvik.xml")}) {
  montreIcone();
}

TFTarvik::~TFTarvik() = default;

void TFTarvik::Passe() { tarvik::passe([this] { return arretPendantPasse(); }, &observations_); }
