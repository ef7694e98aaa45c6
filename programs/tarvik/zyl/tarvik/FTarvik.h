// tarvik's hidden main form: the icon "Tarvik" in the notification area
// (registered message "ZYL3TARVIKICONMESSAGE", menu item "Quitter") and a
// pass of the multi-carrier import at each tick of its timer. Its class
// name is the one a second instance looks for.
#pragma once

#include "zyl/cadre/FicheImport.h"
#include "zyl/importfichiers/Passe.h"

class TFTarvik : public zyl::cadre::FicheImport {
 public:
  explicit TFTarvik(vcl::TComponent* owner);
  ~TFTarvik() override;

 protected:
  void Passe() override;

 private:
  // What its passes keep from one to the next.
  zyl::importfichiers::Observations observations_;
};
