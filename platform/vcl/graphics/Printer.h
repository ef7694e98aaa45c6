// The printer: one object per process (Printer()), its list of printers,
// its device mode, and print jobs.
//
// The list holds the CUPS queues, then the virtual PDF printers of
// ZYL_PDF_PRINTERS ("Nom=dossier;Nom2=dossier2"); with neither, one printer
// "PDF" writing to ZYL_PDF_DIR (default ~/PDF). The default printer is
// CUPS's default queue, otherwise the first virtual printer.
//
// A job (BeginDoc .. EndDoc) is drawn at 600 pixels per inch on full pages
// without margins, into a temporary PDF file. EndDoc hands the file to its
// CUPS queue with `lp -d queue -n copies -t title` (no shell), or moves it
// to "<dossier>/<titre>_<AAAAMMJJHHMMSS>_<n>.pdf" for a virtual printer;
// Abort deletes it, so nothing reaches a spooler.
//
// The device mode is the record the original edits (copies, paper code,
// paper length and width in tenths of a millimetre, orientation, and the
// DM_* mask of the fields that count). At BeginDoc the paper is:
//  - paper length and width when both are in the mask (custom size);
//  - otherwise the paper code: "_TRANSVERSE" codes take their base size
//    (the landscape orientation then turns the page), "_ROTATED" codes
//    their base size turned, other codes the size Qt knows for them;
//  - for a code Qt does not know, the paper length and width when the
//    record holds them, else A4; A4 too when the mask has neither.
// The page is landscape when the mask has DM_ORIENTATION and the
// orientation is DMORIENT_LANDSCAPE.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/graphics/Canvas.h"
#include "vcl/system/Classes.h"
#include "vcl/system/SysUtils.h"

namespace vcl {

class TStrings;
class TStringList;

class EPrinter : public Exception {
 public:
  using Exception::Exception;
  ~EPrinter() override;
};

inline constexpr std::uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr std::uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr std::uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr std::uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr std::uint32_t DM_COPIES = 0x00000100;

inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;

inline constexpr short DMPAPER_LETTER = 1;
inline constexpr short DMPAPER_LEGAL = 5;
inline constexpr short DMPAPER_A3 = 8;
inline constexpr short DMPAPER_A4 = 9;
inline constexpr short DMPAPER_A5 = 11;
inline constexpr short DMPAPER_A4_TRANSVERSE = 55;
inline constexpr short DMPAPER_A2 = 66;
inline constexpr short DMPAPER_A6 = 70;
inline constexpr short DMPAPER_A4_ROTATED = 77;
inline constexpr short DMPAPER_USER = 256;

// The fields of the Windows device mode the suite reads and writes.
struct DEVMODEW {
  wchar_t dmDeviceName[32] = {};
  std::uint32_t dmFields = 0;
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmPaperSize = DMPAPER_A4;
  short dmPaperLength = 0;  // tenths of a millimetre
  short dmPaperWidth = 0;
  short dmCopies = 1;
};

// A device-mode handle is the record's address.
using THandle = void*;

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter : public TObject {
 public:
  TPrinter();
  ~TPrinter() override;

  // The printer names, CUPS queues first.
  TStrings* Printers();
  // The index of a name (case ignored), -1 when it is not listed.
  int IndexOf(const std::wstring& name);
  // The current printer; -1 selects the default one. Choosing another
  // printer gives it a fresh device mode (1 copy, A4, portrait). Throws
  // EPrinter for a bad index or while a job runs.
  int PrinterIndex();
  void SetPrinterIndex(int index);
  // Lists the printers again (the current one is kept when still there).
  void Refresh();

  int Copies() const;
  void SetCopies(int copies);
  TPrinterOrientation Orientation() const;
  void SetOrientation(TPrinterOrientation orientation);
  const std::wstring& Title() const { return title_; }
  void SetTitle(const std::wstring& title) { title_ = title; }

  // The original's access to the device mode: GetPrinter gives the current
  // printer's names (buffers of at least 256 characters, or null) and its
  // device-mode handle; SetPrinter selects a printer by name and copies
  // the given record into its device mode.
  void GetPrinter(wchar_t* device, wchar_t* driver, wchar_t* port, THandle& deviceMode);
  void SetPrinter(const wchar_t* device, const wchar_t* driver, const wchar_t* port, THandle deviceMode);
  DEVMODEW* DeviceMode();

  void BeginDoc();
  void NewPage();
  // Delivers the job; throws EPrinter (with lp's message, or the reason the
  // file could not be moved) when it could not be delivered.
  void EndDoc();
  // Drops the job and its file; does nothing when no job is open.
  void Abort();

  bool Printing() const { return job_ != nullptr; }
  bool Aborted() const { return aborted_; }
  int PageNumber() const { return pageNumber_; }

  // The canvas of the current page (600 pixels per inch); drawing on it
  // outside a job throws.
  TCanvas* Canvas() { return canvas_.get(); }
  // The page size in pixels, from the current device mode.
  int PageWidth();
  int PageHeight();

  // The file the last job delivered to a virtual printer (empty otherwise).
  const std::wstring& LastOutputFile() const { return lastOutputFile_; }

 private:
  struct Imprimante {
    std::wstring nom;
    bool cups = false;
    std::wstring dossier;  // virtual printers
    DEVMODEW mode;
  };
  struct Travail;

  void assureListe();
  Imprimante& courante();
  void verifieHorsTravail(const wchar_t* quoi) const;
  void livre(Travail& travail);

  std::vector<Imprimante> imprimantes_;
  bool listee_ = false;
  int index_ = -1;
  int defaut_ = 0;
  std::unique_ptr<TStringList> noms_;
  std::wstring title_;
  std::unique_ptr<TCanvas> canvas_;
  std::unique_ptr<Travail> job_;
  bool aborted_ = false;
  int pageNumber_ = 0;
  std::wstring lastOutputFile_;
};

// The process's printer.
TPrinter* Printer();

}  // namespace vcl

namespace Vcl {
namespace Printers {
using TPrinter = vcl::TPrinter;
using EPrinter = vcl::EPrinter;
inline vcl::TPrinter* Printer() { return vcl::Printer(); }
}  // namespace Printers
}  // namespace Vcl
