// One job through a private CUPS scheduler with a cups-pdf queue: the
// printer lists the queue, EndDoc hands the job to lp, and cups-pdf writes
// a PDF that pdfinfo reads. Runs only when CUPS_SERVER is the socket of a
// running private scheduler (cups-prive start); skipped otherwise, so the
// machine's own printers never matter.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "AppliTest.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

// Whether a scheduler answers on that socket.
bool ecoute(const std::string& chemin) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  if (chemin.size() >= sizeof adresse.sun_path) {
    ::close(s);
    return false;
  }
  std::strcpy(adresse.sun_path, chemin.c_str());
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
  ::close(s);
  return ok;
}

TEST(CupsPrive, JobThroughTheCupsPdfQueueComesOutAsAPdf) {
  const char* serveur = std::getenv("CUPS_SERVER");
  if (serveur == nullptr || serveur[0] != '/' || !ecoute(serveur)) {
    GTEST_SKIP() << "CUPS_SERVER is not the socket of a running private scheduler "
                    "(platform/vcl/tests/cups-prive start <dossier> gives one)";
  }
  if (!test::programmeDisponible("lp") || !test::programmeDisponible("pdfinfo")) {
    GTEST_SKIP() << "cups-client and poppler-utils are not installed (scripts/setup installs them)";
  }
  ::unsetenv("ZYL_PDF_PRINTERS");
  TPrinter p;
  // The queues come first; the private scheduler has exactly one.
  int file = -1;
  int queues = 0;
  for (int i = 0; i < p.Printers()->Count(); ++i) {
    p.SetPrinterIndex(i);
    wchar_t device[256], driver[256], port[256];
    THandle h = nullptr;
    p.GetPrinter(device, driver, port, h);
    if (std::wstring(driver) == L"CUPS") {
      ++queues;
      file = i;
    }
  }
  ASSERT_EQ(queues, 1);
  EXPECT_EQ(file, 0);

  const std::string jeton = "zylcups" + std::to_string(::getpid()) + "x" +
                            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
  p.SetPrinterIndex(file);
  p.SetTitle(std::wstring(jeton.begin(), jeton.end()));
  p.BeginDoc();
  p.Canvas()->Font()->SetName(L"Arial");
  p.Canvas()->Font()->SetSize(12);
  p.Canvas()->TextOut(600, 600, L"Bordereau par CUPS");
  p.EndDoc();

  // cups-pdf writes into the PDF folder of the job owner's home.
  const passwd* compte = ::getpwuid(::getuid());
  ASSERT_NE(compte, nullptr);
  const fs::path sortie = fs::path(compte->pw_dir) / "PDF";
  fs::path trouve;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (trouve.empty() && std::chrono::steady_clock::now() < limite) {
    std::error_code e;
    for (const auto& f : fs::directory_iterator(sortie, e)) {
      if (f.path().filename().string().find(jeton) != std::string::npos && f.path().extension() == ".pdf") {
        trouve = f.path();
      }
    }
    if (trouve.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(trouve.empty()) << "no PDF from cups-pdf in " << sortie;
  // The backend may still be writing it.
  std::uintmax_t taille = 0;
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::uintmax_t t = fs::file_size(trouve);
    if (t > 0 && t == taille) break;
    taille = t;
  }
  int code = -1;
  const std::string infos = test::lance({"pdfinfo", trouve.string()}, &code);
  fs::remove(trouve);
  EXPECT_EQ(code, 0) << infos;
  EXPECT_TRUE(std::regex_search(infos, std::regex(R"(Pages:\s+1\n)"))) << infos;
}

}  // namespace
