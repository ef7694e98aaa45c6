// The print preview: the report's pages drawn as bitmaps, zoomed, paged
// through, and a printer to choose. Imprimer hands the report and the
// chosen printer to the caller's callback and closes; the preview itself
// never prints. It opens with the printer the report would print on
// chosen: its own, else the general printer of the main parameter file;
// a name the machine does not know chooses none (Imprimer stays disabled).
//
// The zoom stays between 10 % and 800 %, the range the zoom list offers:
// every page is drawn at once, and larger pages would not fit in memory.
// The page shown goes through a private temporary bitmap file, deleted
// with the form.
#pragma once

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zyl/ihm/FicheZYL.h"

namespace vcl {
class TImage;
class TScrollBox;
class TWinControl;
}  // namespace vcl

namespace zyl {
class RAIIFichierTemporaire;
class ratio;
}  // namespace zyl

namespace zyl::etats {
class EcranBMP;
class etat;
}  // namespace zyl::etats

class SButton;
class SClickableLabel;
class SComboBox;
class SLabel;

namespace zyl::ihm {
// Takes the report and the printer's name.
using RappelImpression = vcl::Event<boost::shared_ptr<etats::etat>, std::wstring const&>;
}  // namespace zyl::ihm

class TFApercu : public TFicheZYL {
 public:
  TFApercu(boost::shared_ptr<zyl::etats::etat> etat, zyl::ihm::RappelImpression rappel);
  ~TFApercu() override;

  // Hands the report and the chosen printer to the callback, then closes.
  void validate() override;

  void ZoomPlusClick(vcl::TObject* sender);
  void ZoomMoinsClick(vcl::TObject* sender);
  void ZoomSelChange(vcl::TObject* sender);
  void PagesSelChange(vcl::TObject* sender);
  void PagesChange(vcl::TObject* sender);
  void PrecedenteClick(vcl::TObject* sender);
  void SuivanteClick(vcl::TObject* sender);
  void ImprimantesChange(vcl::TObject* sender);
  void ImprimerClick(vcl::TObject* sender);
  void MaximiserClick(vcl::TObject* sender);
  void FormMouseWheelDown(vcl::TObject* sender, vcl::TShiftState etat, vcl::TPoint position, bool& traite);
  void FormMouseWheelUp(vcl::TObject* sender, vcl::TShiftState etat, vcl::TPoint position, bool& traite);

  // The device's zoom.
  zyl::ratio const& ZoomCourant() const;
  // The temporary file the page shown goes through.
  std::wstring const& FichierTemporaire() const;

  SPanel* EnteteDeFiche = nullptr;
  SButton* ZoomPlus = nullptr;
  SComboBox* Zoom = nullptr;
  SButton* ZoomMoins = nullptr;
  SButton* Imprimer = nullptr;
  SComboBox* Imprimantes = nullptr;
  SClickableLabel* Precedente = nullptr;
  SLabel* SLabel1 = nullptr;
  SComboBox* Pages = nullptr;
  SLabel* NbPages = nullptr;
  SClickableLabel* Suivante = nullptr;
  SButtonGlyph* Maximiser = nullptr;
  vcl::TScrollBox* ScrollBox1 = nullptr;
  vcl::TImage* Image1 = nullptr;

 private:
  void rendu();
  void montrePage(int page);
  // Multiplies the zoom by the step, within the bounds, shows it and
  // renders again.
  void pasDeZoom(zyl::ratio const& pas);
  void zoome(zyl::ratio facteur);

  std::unique_ptr<zyl::etats::EcranBMP> ecran_;
  boost::shared_ptr<zyl::etats::etat> etat_;
  std::unique_ptr<zyl::RAIIFichierTemporaire> temporaire_;
  zyl::ihm::RappelImpression rappel_;
};

namespace zyl::ihm {

// Shows the preview over the parent (may be null), which stays disabled
// until it closes; returns at once. The text is not used.
void ApercuEtat(vcl::TWinControl* parent, boost::shared_ptr<etats::etat> etat, std::wstring const& texte,
                RappelImpression rappel);

}  // namespace zyl::ihm
