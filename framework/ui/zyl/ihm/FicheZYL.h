// TFicheZYL: the borderless sheet most framework forms derive from: a
// gradient title strip naming the default database, a left edge strip, a
// white body (CorpsDeFiche) with its footer (PiedDeFiche), a one-pixel
// frame of the colour Bordure, and a subject its observers subscribe to.
#pragma once

#include <string>

#include "zyl/ihm/CadreFiche.h"
#include "zyl/observateur.h"

class SEdging;

class TFicheZYL : public zyl::ihm::CadreFiche {
 public:
  explicit TFicheZYL(vcl::TComponent* owner);
  ~TFicheZYL() override;

  // The title shown: the default base's name, " - " and the text.
  std::wstring GetCaption() const;
  void SetCaption(std::wstring const& texte);

  vcl::TColor GetBordure() const { return bordure_; }
  void SetBordure(vcl::TColor couleur);

  // Rounds the window's top corners (20 x 20), the bottom ones square.
  // Throws zyl::except::ErreurWindows when the window refuses the region.
  void MakeRegion();

  void abonne(zyl::observateur* obs) { sujet_.abonne(obs); }
  void resilie(zyl::observateur* obs) { sujet_.resilie(obs); }
  void resilie() { sujet_.resilie(); }
  void notifie(std::wstring const& texte) const { sujet_.notifie(zyl::MsgObs(texte, zyl::Variant())); }
  void notifie(int avancement) const { sujet_.notifie(avancement); }
  zyl::sujet* getPtrSujet() { return &sujet_; }

  SEdging* SEdging1 = nullptr;
  SButtonGlyph* SButtonGlyph1 = nullptr;
  SPanel* CorpsDeFiche = nullptr;
  SPanel* PiedDeFiche = nullptr;

 protected:
  TFicheZYL(vcl::TComponent* owner, std::wstring const& nom);
  void Paint() override;

 private:
  vcl::TColor bordure_ = 16711680;
  zyl::sujet sujet_;
};
