// pintral: the suite's host program.
#include <string>

#include "Pintral.h"
#include "vcl/forms/Application.h"
#include "zyl/fileutils.h"
#include "zylwin/dll.h"
#include "zylwin/text.h"

int main(int argc, char** argv) {
  // The command line as the suite reads it: the arguments joined by blanks.
  std::wstring ligne;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) ligne += L' ';
    ligne += zylwin::utf8VersWide(argv[i]);
  }
  const int code = pintral::Entree(zyl::FileUtils::Chemin(zylwin::GetModuleFileNameW(nullptr)), ligne);
  // The program's end: the windows still there go now, the main window's
  // closing steps with them, while the log and the rest still exist.
  vcl::detail::LibereFichesRestantes();
  return code;
}
