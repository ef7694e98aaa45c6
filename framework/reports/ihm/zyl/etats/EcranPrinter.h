// The printer device: a report printed through the process's printer
// object. Building it selects the printer, sets the copies and the paper in
// the printer's device mode and starts the print job; each page break
// starts a new sheet. The caller ends the job (EndDoc) once the device is
// gone, or aborts it (Abort) when the drawing failed.
//
// Paper: a format name of the Windows paper table ("A4" 9, "A4_TRANSVERSE"
// 55, "A6" 70...) selects that paper, a name ending with "_TRANSVERSE" in
// landscape; "USER", an empty name or any other gives a custom paper of the
// report's own size, in tenths of a millimetre. Names are compared exactly.
#pragma once

#include <string>

#include "zyl/etats/ecran_VCL.h"

namespace zyl::etats {

class EcranPrinter : public ecran_VCL {
 public:
  // Prints on the printer at that index of the printer list: the report's
  // page size, paper format name and copies. Errors of the printer object
  // pass through (no job is left open then).
  EcranPrinter(int indexImprimante, double largeurMM, double hauteurMM, std::wstring const& format, int nbCopies);
  // Neither ends nor aborts the job.
  ~EcranPrinter() override;

  // The Windows paper code of a format name; 256 (custom size) for a name
  // that is not in the table.
  int NumeroGDI(std::wstring const& format) const;
  std::wstring nomImprimante() const { return nom_; }

  // A new sheet.
  void NouvellePage() override;
  // Does nothing: printed sheets cannot be cleared.
  void Efface() override;

 private:
  std::wstring nom_;
};

}  // namespace zyl::etats
