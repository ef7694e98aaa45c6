// solmek's hidden main form: the icon "Solmek" in the notification area
// (registered message "ZYL3SOLMEKICONMESSAGE", menu item "&Quitter") and a
// pass of the shipper's import at each tick of its timer.
#pragma once

#include "zyl/cadre/FicheImport.h"
#include "zyl/importfichiers/Passe.h"

class TFSolmek : public zyl::cadre::FicheImport {
 public:
  explicit TFSolmek(vcl::TComponent* owner);
  ~TFSolmek() override;

 protected:
  void Passe() override;

 private:
  // What its passes keep from one to the next.
  zyl::importfichiers::Observations observations_;
};
