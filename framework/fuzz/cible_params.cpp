// The XML parameter files: a file loaded, walked section by section with
// a few of the suite's keys read, saved and loaded again.
#include <functional>

#include "zyl/except.h"
#include "zyl/fuzz/cible.h"
#include "zyl/params/paramxml.h"
#include "zylwin/except.h"

namespace {

void parcourt(zyl::params::ParamXml& p, int profondeur) {
  (void)p.ReadValue(L"Version");
  (void)p.ReadValue(L"Base");
  zyl::fuzz::exige(p.Sections() >= 0, "un nombre de sections");
  if (profondeur > 8) return;
  for (int i = 0; i < p.Sections(); ++i) {
    std::wstring const nom = p.Section(i);
    if (!p.SectionExists(nom)) continue;
    p.StartSection(nom);
    parcourt(p, profondeur + 1);
    p.EndSection();
  }
}

}  // namespace

ZYL_FUZZ_CIBLE(params) {
  zyl::fuzz::logDiscret();
  static zyl::fuzz::Fichier const fichier(".xml");
  static zyl::fuzz::Fichier const copie(".xml");
  fichier.ecrit(octets, taille);
  try {
    zyl::params::ParamXml p;
    if (!p.Load(fichier.large())) return;
    parcourt(p, 0);
    p.EndAllSections();
    int const sections = p.Sections();
    zyl::fuzz::exige(p.Save(copie.large()), "un fichier lu s'écrit");
    zyl::params::ParamXml relu;
    zyl::fuzz::exige(relu.Load(copie.large()), "un fichier écrit se relit");
    zyl::fuzz::exige(relu.Sections() == sections, "les sections se relisent");
  } catch (zyl::except::ZYLException const&) {
  } catch (vcl::EDOMParseError const&) {
    // A malformed document, refused as the parser found it.
  }
}
