/*
 * Prints a report on a printer picked by index, with the copy count and paper size set in the
 * printer's device mode before the document starts. The constructor fills in the device mode: a
 * known paper name becomes its paper code, and any other name becomes custom dimensions in tenths
 * of a millimetre. It then applies the mode, calls BeginDoc, and attaches the printer's canvas so
 * that the ecran_VCL base reads the device's resolution. The order matters: SetPrinter, then
 * BeginDoc, then fixeCanvas. Drawing then goes through the inherited ecran_VCL methods, and
 * NouvellePage moves to the next sheet.
 */
#include "zyl/etats/EcranPrinter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "vcl/graphics/Printer.h"
#include "zyl/log.h"

namespace zyl::etats {

namespace {

// The Windows paper names, without their DMPAPER_ prefix, codes 1 to 118 in
// order; USER (256) is the custom size.
constexpr std::array<std::wstring_view, 118> kPapiers = {
    L"LETTER", L"LETTERSMALL", L"TABLOID", L"LEDGER", L"LEGAL", L"STATEMENT", L"EXECUTIVE", L"A3", L"A4",
    L"A4SMALL", L"A5", L"B4", L"B5", L"FOLIO", L"QUARTO", L"10X14", L"11X17", L"NOTE", L"ENV_9", L"ENV_10",
    L"ENV_11", L"ENV_12", L"ENV_14", L"CSHEET", L"DSHEET", L"ESHEET", L"ENV_DL", L"ENV_C5", L"ENV_C3",
    L"ENV_C4", L"ENV_C6", L"ENV_C65", L"ENV_B4", L"ENV_B5", L"ENV_B6", L"ENV_ITALY", L"ENV_MONARCH",
    L"ENV_PERSONAL", L"FANFOLD_US", L"FANFOLD_STD_GERMAN", L"FANFOLD_LGL_GERMAN", L"ISO_B4",
    L"JAPANESE_POSTCARD", L"9X11", L"10X11", L"15X11", L"ENV_INVITE", L"RESERVED_48", L"RESERVED_49",
    L"LETTER_EXTRA", L"LEGAL_EXTRA", L"TABLOID_EXTRA", L"A4_EXTRA", L"LETTER_TRANSVERSE", L"A4_TRANSVERSE",
    L"LETTER_EXTRA_TRANSVERSE", L"A_PLUS", L"B_PLUS", L"LETTER_PLUS", L"A4_PLUS", L"A5_TRANSVERSE",
    L"B5_TRANSVERSE", L"A3_EXTRA", L"A5_EXTRA", L"B5_EXTRA", L"A2", L"A3_TRANSVERSE", L"A3_EXTRA_TRANSVERSE",
    L"DBL_JAPANESE_POSTCARD", L"A6", L"JENV_KAKU2", L"JENV_KAKU3", L"JENV_CHOU3", L"JENV_CHOU4",
    L"LETTER_ROTATED", L"A3_ROTATED", L"A4_ROTATED", L"A5_ROTATED", L"B4_JIS_ROTATED", L"B5_JIS_ROTATED",
    L"JAPANESE_POSTCARD_ROTATED", L"DBL_JAPANESE_POSTCARD_ROTATED", L"A6_ROTATED", L"JENV_KAKU2_ROTATED",
    L"JENV_KAKU3_ROTATED", L"JENV_CHOU3_ROTATED", L"JENV_CHOU4_ROTATED", L"B6_JIS", L"B6_JIS_ROTATED",
    L"12X11", L"JENV_YOU4", L"JENV_YOU4_ROTATED", L"P16K", L"P32K", L"P32KBIG", L"PENV_1", L"PENV_2",
    L"PENV_3", L"PENV_4", L"PENV_5", L"PENV_6", L"PENV_7", L"PENV_8", L"PENV_9", L"PENV_10", L"P16K_ROTATED",
    L"P32K_ROTATED", L"P32KBIG_ROTATED", L"PENV_1_ROTATED", L"PENV_2_ROTATED", L"PENV_3_ROTATED",
    L"PENV_4_ROTATED", L"PENV_5_ROTATED", L"PENV_6_ROTATED", L"PENV_7_ROTATED", L"PENV_8_ROTATED",
    L"PENV_9_ROTATED", L"PENV_10_ROTATED",
};

// Code returned by NumeroGDI for any name not found in kPapiers, including an empty one, and the
// case that takes the custom width and height branch.
constexpr int kPapierPersonnalise = 256;

// Tenths of a millimetre as the device mode's 16-bit field holds them.
short dixiemes16(double mm) {
  // Millimetres become tenths and are truncated, not rounded: 210.56 mm gives 2105.
  double const v = std::trunc(mm * 10.0);
  // A negative size becomes 0, and anything above 3276.7 mm is held at 32767 so that it fits the
  // short field.
  return static_cast<short>(std::clamp(v, 0.0, 32767.0));
}

}  // namespace

EcranPrinter::EcranPrinter(int indexImprimante, double largeurMM, double hauteurMM, std::wstring const& format,
                           int nbCopies)
    : ecran_VCL(largeurMM, hauteurMM) {
  // The global printer is selected first, so GetPrinter returns the device mode of that index.
  vcl::TPrinter* const imprimante = vcl::Printer();
  imprimante->SetPrinterIndex(indexImprimante);
  wchar_t device[256] = {};
  wchar_t driver[256] = {};
  wchar_t port[256] = {};
  vcl::THandle handle = nullptr;
  imprimante->GetPrinter(device, driver, port, handle);
  // The device name kept here is the one that nomImprimante() reports, for example in the print
  // log.
  nom_ = device;

  auto* const mode = static_cast<vcl::DEVMODEW*>(handle);
  // The copy count is forced into 1..32767: 0 or a negative count prints once, and 40000 prints
  // 32767 times.
  mode->dmCopies = static_cast<short>(std::clamp(nbCopies, 1, 32767));
  int const code = NumeroGDI(format);
  // Only names missing from kPapiers arrive here, so a lowercase "a4" also prints on a custom
  // size.
  if (code == kPapierPersonnalise) {
    mode->dmPaperLength = dixiemes16(hauteurMM);
    mode->dmPaperWidth = dixiemes16(largeurMM);
    // dmFields is assigned, not or-ed, so it names exactly the fields this constructor writes.
    mode->dmFields = vcl::DM_COPIES | vcl::DM_PAPERLENGTH | vcl::DM_PAPERWIDTH;
    log::debug(L"Impression sur format de papier personnalisé. Largeur : " + std::to_wstring(mode->dmPaperWidth) +
               L", hauteur " + std::to_wstring(mode->dmPaperLength));
  } else {
    log::debug(L"Impression sur format de papier " + format + L".");
    // Named formats use the table position plus one: "A4" is the ninth entry, so it is sent as 9.
    mode->dmPaperSize = static_cast<short>(code);
    mode->dmFields = vcl::DM_COPIES | vcl::DM_PAPERSIZE;
    std::wstring_view const transverse = L"_TRANSVERSE";
    // Only named formats reach this check: "A4_TRANSVERSE" gets landscape in addition to its paper
    // code.
    if (format.size() >= transverse.size() &&
        std::wstring_view(format).substr(format.size() - transverse.size()) == transverse) {
      mode->dmFields |= vcl::DM_ORIENTATION;
      mode->dmOrientation = vcl::DMORIENT_LANDSCAPE;
    }
  }
  // The edited mode is handed back before BeginDoc, so the job starts with these copies and this
  // paper.
  imprimante->SetPrinter(device, driver, port, handle);
  imprimante->BeginDoc();
  // The canvas exists once the document has begun, and attaching it makes the base read its dpi
  // and printable offsets.
  fixeCanvas(imprimante->Canvas());
}

EcranPrinter::~EcranPrinter() = default;

int EcranPrinter::NumeroGDI(std::wstring const& format) const {
  auto const trouve = std::find(kPapiers.begin(), kPapiers.end(), std::wstring_view(format));
  // A linear, case-sensitive search: "LETTER" gives 1, and an unmatched name gives the custom code
  // 256.
  return trouve == kPapiers.end() ? kPapierPersonnalise : static_cast<int>(trouve - kPapiers.begin()) + 1;
}

void EcranPrinter::NouvellePage() { vcl::Printer()->NewPage(); }

void EcranPrinter::Efface() {}

}  // namespace zyl::etats
