#include "zyl/govane/fichierOPL.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string_view>

#include <boost/make_shared.hpp>

#include "lecture.h"
#include "zyl/bd/Bdd.h"
#include "zyl/except.h"
#include "zyl/govane/tracereport.h"
#include "zyl/stringutils.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl {

namespace {

constexpr std::size_t kLongueurLigne = 46;

// Calls lire for each line of the file without its line end; a line longer
// than a delivery line is passed cut, with `tropLongue` set, so that memory
// stays bounded whatever the file holds. False when the file cannot be
// opened or read.
bool parcourt(std::wstring const& chemin,
              std::function<bool(std::string_view ligne, bool tropLongue)> const& lire) {
  int const fd = ::open(zylwin::nativePathUtf8(chemin).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::string ligne;
  bool tropLongue = false;
  bool continuer = true;
  char tampon[64 * 1024];
  auto finDeLigne = [&] {
    if (!ligne.empty() && ligne.back() == '\r' && !tropLongue) ligne.pop_back();
    continuer = lire(ligne, tropLongue);
    ligne.clear();
    tropLongue = false;
  };
  bool ok = true;
  while (continuer) {
    ssize_t const n = ::read(fd, tampon, sizeof tampon);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t i = 0; i < n && continuer; ++i) {
      char const c = tampon[i];
      if (c == '\n') {
        finDeLigne();
      } else if (ligne.size() <= kLongueurLigne) {
        // One more than a line with its carriage return may hold.
        ligne.push_back(c);
      } else {
        tropLongue = true;
      }
    }
  }
  if (ok && continuer && (!ligne.empty() || tropLongue)) finDeLigne();
  ::close(fd);
  return ok;
}

std::wstring champ(std::string_view ligne, std::size_t debut, std::size_t longueur) {
  return zylwin::oemVersWide(ligne.substr(debut, longueur));
}

}  // namespace

fichierOPL::fichierOPL(std::wstring const& chemin) : chemin_(chemin) {}

bool fichierOPL::EstUnFichierOPL(std::wstring const& chemin) {
  try {
    if (!govane::lecture::lisible(chemin, tailleMax, false)) return false;
    bool refuse = false;
    int lignes = 0;
    bool const lu = parcourt(chemin, [&](std::string_view ligne, bool tropLongue) {
      if (ligne.empty() && !tropLongue) return true;
      if (tropLongue || ligne.size() != kLongueurLigne) {
        refuse = true;
        return false;
      }
      bool const separateurs = ligne[6] == ';' && ligne[10] == ';' && ligne[26] == ';' && ligne[37] == ';';
      if (separateurs) {
        ++lignes;
      } else if (ligne.substr(0, 6).find(';') == std::string_view::npos) {
        refuse = true;
        return false;
      }
      return true;
    });
    return lu && !refuse && lignes > 0;
  } catch (...) {
    return false;
  }
}

metier::ListeObjets fichierOPL::traces() const {
  metier::ListeObjets liste;
  if (!govane::lecture::lisible(chemin_, tailleMax, true)) return liste;
  std::wstring const lot = govane::lecture::lot(chemin_);
  boost::shared_ptr<bd::Sgbd> base;
  bool const lu = parcourt(chemin_, [&](std::string_view ligne, bool tropLongue) {
    if (tropLongue || ligne.size() != kLongueurLigne) return true;
    if (!base) base = bd::Bdd::BD();
    auto report = boost::make_shared<govane::tracereport>(base, true);
    report->set(L"acteur", Variant(StringUtils::trim(champ(ligne, 0, 6))));
    report->set(L"situation", Variant(L"LIV"));
    report->set(L"justification", Variant(L"CFM"));
    report->set(L"reference", Variant(StringUtils::trim(champ(ligne, 11, 15))));
    report->set(L"date", Variant(StringUtils::trim(champ(ligne, 27, 10) + L" " + champ(ligne, 38, 8))));
    report->set(L"lot", Variant(lot));
    liste.push_back(std::move(report));
    return true;
  });
  // Half a file would pass for a whole one.
  if (!lu) throw except::ZYLException(L"Impossible de lire le fichier de suivi", chemin_, L"");
  return liste;
}

}  // namespace zyl
