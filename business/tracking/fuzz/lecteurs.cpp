#include "lecteurs.h"

#include <string>

#include "zyl/except.h"
#include "zyl/fuzz/cible.h"
#include "zyl/govane/fichierOPL.h"
#include "zyl/govane/fichierZYLTraceReportV1.h"
#include "zyl/govane/fichierZYLTraceV4.h"
#include "zyl/govane/fichierZYLTraceV5.h"
#include "zyl/test/SgbdMuet.h"
#include "zylwin/except.h"

namespace zyl::fuzz {

namespace {

void prepare() {
  static bool const fait = [] {
    logDiscret();
    test::SgbdMuet::enregistre();
    return true;
  }();
  (void)fait;
}

template <class Lecteur>
void lit(std::wstring const& chemin, bool (*test)(std::wstring const&)) {
  bool const duFormat = test(chemin);
  try {
    metier::ListeObjets const liste = Lecteur(chemin).traces();
    for (auto const& evenement : liste) {
      exige(evenement->EstNouveau(), "un événement lu est nouveau");
      exige(evenement->get(L"situation").Chaine().size() == 3, "la situation a trois caractères");
      exige(evenement->get(L"justification").Chaine().size() <= 3, "la justification a au plus trois caractères");
    }
    (void)duFormat;
  } catch (except::ZYLException const&) {
  } catch (vcl::EDOMParseError const&) {
    exige(!duFormat, "un fichier du format est bien formé");
  }
}

}  // namespace

void essaie(Cible c, std::uint8_t const* octets, std::size_t taille) {
  prepare();
  static Fichier const xml(".xml");
  static Fichier const txt(".txt");
  switch (c) {
    case Cible::ZYLTraceV4:
      lit<fichierZYLTraceV4>(xml.ecrit(octets, taille), &fichierZYLTraceV4::EstUnFichierZYLTraceV4);
      break;
    case Cible::ZYLTraceV5:
      lit<fichierZYLTraceV5>(xml.ecrit(octets, taille), &fichierZYLTraceV5::EstUnFichierZYLTraceV5);
      break;
    case Cible::ZYLTraceReportV1:
      lit<fichierZYLTraceReportV1>(xml.ecrit(octets, taille),
                                   &fichierZYLTraceReportV1::EstUnFichierZYLTraceReportV1);
      break;
    case Cible::OPL: {
      std::wstring const& chemin = txt.ecrit(octets, taille);
      bool const duFormat = fichierOPL::EstUnFichierOPL(chemin);
      metier::ListeObjets const liste = fichierOPL(chemin).traces();
      exige(!duFormat || !liste.empty(), "un fichier de livraisons donne au moins un compte rendu");
      for (auto const& r : liste) {
        exige(r->get(L"situation").Chaine() == L"LIV", "situation LIV");
        exige(r->get(L"acteur").Chaine().size() <= 6, "un acteur tient en six caractères");
      }
      break;
    }
  }
}

}  // namespace zyl::fuzz
