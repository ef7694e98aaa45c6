/*
 * The solmek form: it builds itself from solmek.xml, shows its notification-area icon, and hands
 * each pass to solmek::passe.
 */
#include "zyl/solmek/FSolmek.h"

#include "zyl/chemins.h"
#include "zyl/solmek/importation.h"

TFSolmek::TFSolmek(vcl::TComponent* owner)
    : zyl::cadre::FicheImport(owner, {L"FSolmek", 554, 290, L"ZYL3SOLMEKICONMESSAGE", L"Solmek", L"&Quitter",
                                      zyl::chemins::fichierConfiguration(L"solmek.xml")}) {
  montreIcone();
}

TFSolmek::~TFSolmek() = default;

// Each pass asks arretPendantPasse whether to stop early and reports to the form's observations_.
void TFSolmek::Passe() { solmek::passe([this] { return arretPendantPasse(); }, &observations_); }
