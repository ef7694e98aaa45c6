// A report printed on the private scheduler's cups-pdf queue: the job goes
// through lp and comes out as a PDF of the report's pages. Runs only when
// CUPS_SERVER is the socket of a running private scheduler.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "Soutien.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/except.h"
#include "zyltest/Outils.h"

namespace {

using namespace zyl::etats;
namespace fs = std::filesystem;

// Opens a Unix stream socket, tries to connect it to the given path and closes it again, so the
// result says only whether something is listening there right now.
bool ecoute(std::string const& chemin) {
  int const s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  // The >= keeps room for the terminating null that strcpy writes; a path that fills sun_path
  // exactly is refused rather than copied past its end.
  if (chemin.size() >= sizeof adresse.sun_path) {
    ::close(s);
    return false;
  }
  std::strcpy(adresse.sun_path, chemin.c_str());
  bool const ok = ::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
  ::close(s);
  return ok;
}

TEST(ImpressionCups, DeuxPagesParLaFileCupsPdf) {
  char const* serveur = std::getenv("CUPS_SERVER");
  // A host name, an empty variable or a socket with no scheduler behind it skips the test instead
  // of failing it.
  if (serveur == nullptr || serveur[0] != '/' || !ecoute(serveur))
    GTEST_SKIP() << "CUPS_SERVER is not the socket of a running private scheduler";
  if (!zyl::test::programmeDisponible("lp") || !zyl::test::programmeDisponible("pdfinfo"))
    GTEST_SKIP() << "cups-client and poppler-utils are not installed";
  ::unsetenv("ZYL_PDF_PRINTERS");
  vcl::TPrinter* const p = vcl::Printer();
  p->Refresh();
  std::wstring file;
  // The first printer whose driver reads "CUPS" is taken; the loop stops as soon as file is set,
  // so later queues are not looked at.
  for (int i = 0; i < p->Printers()->Count() && file.empty(); ++i) {
    p->SetPrinterIndex(i);
    wchar_t device[256], driver[256], port[256];
    vcl::THandle h = nullptr;
    p->GetPrinter(device, driver, port, h);
    if (std::wstring(driver) == L"CUPS") file = device;
  }
  ASSERT_FALSE(file.empty());

  // The process id plus the low six digits of the clock count make the title unique enough to pick
  // this job's PDF out of earlier ones in the output folder, whose filename search below relies on
  // it.
  std::string const jeton = "zyletat" + std::to_string(::getpid()) + "x" +
                            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
  EtatVCL r(L"", nullptr);
  r.setLargeurEnMM(210);
  r.setHauteurEnMM(297);
  r.setFormatPapier(L"A4");
  r.setTitre(zylwin::utf8VersWide(jeton));
  // Two data rows: the test expects one page each, so the PDF must have 2 pages.
  r.SetVue(zyl::test::vue({L"n"}, {{zyl::Variant(1)}, {zyl::Variant(2)}}));
  bande& b = r.AjouteBandeNormale(L"Bande0");
  b.setHauteurEnMM(200);
  auto* t = zyl::test::ajoute<Fixed>(b, L"texte", 10, 10);
  t->setTailleEnMM(100, 10);
  t->setValue(L"Journal de quai");
  r.Imprime(file);

  // cups-pdf writes into the PDF folder of the job owner's home.
  passwd const* compte = ::getpwuid(::getuid());
  ASSERT_NE(compte, nullptr);
  fs::path const sortie = fs::path(compte->pw_dir) / "PDF";
  fs::path trouve;
  // Polls every 200 ms for up to 60 s; the error_code form keeps directory_iterator from throwing
  // while the PDF folder does not exist yet.
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (trouve.empty() && std::chrono::steady_clock::now() < limite) {
    std::error_code e;
    for (auto const& f : fs::directory_iterator(sortie, e))
      if (f.path().filename().string().find(jeton) != std::string::npos && f.path().extension() == ".pdf")
        trouve = f.path();
    if (trouve.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(trouve.empty()) << "no PDF from cups-pdf in " << sortie;
  // The backend may still be writing it.
  std::uintmax_t taille = 0;
  // Waits for two reads 100 ms apart to give the same non-zero size, for at most 50 × 100 ms = 5
  // s, before the file is read.
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::uintmax_t const t2 = fs::file_size(trouve);
    if (t2 > 0 && t2 == taille) break;
    taille = t2;
  }
  zyl::test::InfosPdf const infos = zyl::test::infosPdf(trouve);
  fs::remove(trouve);
  EXPECT_EQ(infos.pages, 2);
  // 210 × 297 mm at 72 points per inch is about 595 × 842 points; one point of slack allows for
  // rounding.
  EXPECT_NEAR(infos.largeur, 595, 1);
  EXPECT_NEAR(infos.hauteur, 842, 1);
}

// Nothing reaches the queue when the printer is unknown or the report
// cannot be laid out.
TEST(ImpressionCups, EchecsSansTravailDansLaFile) {
  char const* serveur = std::getenv("CUPS_SERVER");
  if (serveur == nullptr || serveur[0] != '/' || !ecoute(serveur))
    GTEST_SKIP() << "CUPS_SERVER is not the socket of a running private scheduler";
  if (!zyl::test::programmeDisponible("lpstat")) GTEST_SKIP() << "cups-client is not installed";
  ::unsetenv("ZYL_PDF_PRINTERS");
  vcl::Printer()->Refresh();
  // Whatever printer comes first in the list is used.
  std::wstring const file = vcl::Printer()->Printers()->Strings(0);
  EtatVCL r(L"", nullptr);
  r.setLargeurEnMM(100);
  r.setHauteurEnMM(150);
  r.SetVue(zyl::test::vue({L"n"}, {{zyl::Variant(1)}}));
  bande& b = r.AjouteBandeNormale(L"Bande0");
  // A band of 200 mm cannot fit on a page 150 mm high, so the second Imprime call fails while
  // laying out.
  b.setHauteurEnMM(200);
  zyl::test::ajoute<Fixed>(b, L"texte", 10, 10)->setValue(L"Trop haut");
  EXPECT_THROW(r.Imprime(L"Quai 9"), zyl::except::BadPrinter);
  EXPECT_THROW(r.Imprime(file), zyl::except::ZYLException);
  EXPECT_FALSE(vcl::Printer()->Printing());
  int code = -1;
  // Lists jobs not yet completed; empty output means neither failed call left a job in the queue.
  std::string const travaux = zyl::test::lance({"lpstat", "-W", "not-completed", "-o"}, &code);
  EXPECT_EQ(travaux, "");
}

}  // namespace
