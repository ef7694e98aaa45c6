// frelis: the depot's unattended printing. One run, then the end: 0 when
// it went through, and after a run stopped by SIGTERM or SIGINT (between two
// documents, what is printed stamped, the rest left for the next run); 1
// when it failed (the reason is in "frelis.log" and on standard error).
#include <cstdlib>

#include "zyl/cadre/Arret.h"
#include "zyl/cadre/Cadre.h"
#include "zyl/frelis/Passe.h"

int main(int argc, char** argv) {
  zyl::cadre::installeArret();
  int const code = frelis::lance(zyl::cadre::ligneCommande(argc, argv));
  // A failed run ends at once: the settings file open at that moment is
  // not written back.
  if (code != 0) std::_Exit(code);
  return code;
}
