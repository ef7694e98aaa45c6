// The metafile device: a report recorded as a vector picture and written as
// SVG (the platform's metafile format), with the creator "ZYL_EDIT" and the
// description "Ecran EMF". Every page is recorded over the same picture.
//
// Errors: a picture that cannot be written throws except::ZYLException
// "Erreur" naming the file; the device then starts a new recording all the
// same.
#pragma once

#include <memory>
#include <string>

#include "vcl/system/System.h"
#include "zyl/etats/ecran_VCL.h"

namespace vcl {
class TMetafile;
class TMetafileCanvas;
}  // namespace vcl

namespace zyl::etats {

class EcranEMF : public ecran_VCL {
 public:
  // A picture of that size (hundredths of a millimetre, truncated) and its
  // recording canvas (the screen's resolution, logged).
  EcranEMF(double largeurMM, double hauteurMM);
  ~EcranEMF() override;

  // Does nothing: the pages are drawn over one picture.
  void NouvellePage() override;
  // Throws the recording away and starts a new, empty one.
  void Efface() override;
  // Writes the recording, at the page size in whole millimetres times the
  // zoom, then starts a new, empty one.
  void Sauve(System::UnicodeString const& fichier);

  vcl::TMetafile const& getMetafile() const { return *metafile; }

 private:
  // Closes the recording, clears the picture to the unzoomed page size and
  // opens a new recording canvas.
  void nouvelEnregistrement();

  std::unique_ptr<vcl::TMetafile> metafile;
  std::unique_ptr<vcl::TMetafileCanvas> canvasMetafile;
};

}  // namespace zyl::etats
