// pintral: the suite's host program.
#include "Pintral.h"
#include "vcl/forms/Application.h"
#include "zyl/cadre/Cadre.h"
#include "zyl/fileutils.h"
#include "zylwin/dll.h"

int main(int argc, char** argv) {
  const int code = pintral::Entree(zyl::FileUtils::Chemin(zylwin::GetModuleFileNameW(nullptr)),
                                   zyl::cadre::ligneCommande(argc, argv));
  // The program's end: the windows still there go now, the main window's
  // closing steps with them, while the log and the rest still exist.
  vcl::detail::LibereFichesRestantes();
  return code;
}
