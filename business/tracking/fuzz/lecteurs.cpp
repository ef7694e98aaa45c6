#include "lecteurs.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "zyl/except.h"
#include "zyl/govane/fichierOPL.h"
#include "zyl/govane/fichierZYLTraceReportV1.h"
#include "zyl/govane/fichierZYLTraceV4.h"
#include "zyl/govane/fichierZYLTraceV5.h"
#include "zyl/log.h"
#include "zyl/test/SgbdMuet.h"
#include "zylwin/except.h"
#include "zylwin/text.h"

namespace zyl::fuzz {

namespace {

// A promise of the readers that does not hold: stop like a crash, so that
// the fuzzer keeps the input.
void exige(bool condition, char const* promesse) {
  if (condition) return;
  std::fprintf(stderr, "promesse non tenue : %s\n", promesse);
  std::abort();
}

// One temporary file per suffix for the whole process, removed at its end.
class Fichier {
 public:
  explicit Fichier(char const* suffixe) {
    char const* tmp = std::getenv("TMPDIR");
    std::string modele = std::string(tmp && *tmp ? tmp : "/tmp") + "/zylfuzzXXXXXX" + suffixe;
    int const fd = ::mkstemps(modele.data(), static_cast<int>(std::strlen(suffixe)));
    if (fd < 0) std::abort();
    ::close(fd);
    chemin_ = modele;
    large_ = zylwin::utf8VersWide(chemin_);
  }
  ~Fichier() { std::remove(chemin_.c_str()); }
  Fichier(Fichier const&) = delete;
  Fichier& operator=(Fichier const&) = delete;

  std::wstring const& ecrit(std::uint8_t const* octets, std::size_t taille) const {
    std::FILE* f = std::fopen(chemin_.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (taille != 0 && std::fwrite(octets, 1, taille, f) != taille) std::abort();
    std::fclose(f);
    return large_;
  }

 private:
  std::string chemin_;
  std::wstring large_;
};

void prepare() {
  static bool const fait = [] {
    // Only fatal lines would be written: the refusals stay out of the log.
    log::init(zylwin::utf8VersWide(std::filesystem::temp_directory_path().string() + "/zylfuzz.log"),
              log::ErreurFatale, 0);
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

std::optional<Cible> cible(std::string_view nom) {
  if (nom == "zyltrace_v4") return Cible::ZYLTraceV4;
  if (nom == "zyltrace_v5") return Cible::ZYLTraceV5;
  if (nom == "zyltracereport_v1") return Cible::ZYLTraceReportV1;
  if (nom == "opl") return Cible::OPL;
  return std::nullopt;
}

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
