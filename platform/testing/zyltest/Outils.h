// Test support: running the standard tools a test checks its output with
// (pdfinfo, pdftotext, pdftoppm, zbarimg, xmllint, file...), never through
// a shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zyl::test {

// Runs a program with fixed arguments and returns its standard output; the
// exit code (-1 when it could not start) goes to *code when given.
std::string lance(const std::vector<std::string>& arguments, int* code = nullptr);

// Whether a program can be found in PATH.
bool programmeDisponible(const std::string& nom);

// Whether pdfinfo, pdftotext, pdftoppm and zbarimg are all there.
bool outilsPdfDisponibles();

// The page count and the first page's size in points, as pdfinfo gives
// them; zeros when pdfinfo cannot read the file.
struct InfosPdf {
  int pages = 0;
  double largeur = 0, hauteur = 0;
};
InfosPdf infosPdf(const std::filesystem::path& pdf);

// The text of a PDF in UTF-8, page breaks as form feeds (pdftotext).
std::string textePdf(const std::filesystem::path& pdf);

// Every bar code and QR code zbarimg finds in a picture file, as
// "TYPE:data" (e.g. "CODE-128:1234"), in zbarimg's order.
std::vector<std::string> decodeImage(const std::filesystem::path& image);

// Every page of a PDF rendered at `dpi` in grey (pdftoppm), then decoded:
// the symbols of all pages, page after page.
std::vector<std::string> decodePdf(const std::filesystem::path& pdf, int dpi = 300);

}  // namespace zyl::test
