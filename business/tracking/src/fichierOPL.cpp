#include "zyl/govane/fichierOPL.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include <boost/make_shared.hpp>

#include "lecture.h"
#include "stockage.h"
#include "zyl/bd/Bdd.h"
#include "zyl/except.h"
#include "zyl/govane/tracereport.h"
#include "zyl/log.h"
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
  // What a line holds is kept to one more byte than a delivery line with
  // its carriage return.
  constexpr std::size_t kGarde = kLongueurLigne + 1;
  std::string debut;  // the start of a line cut by the end of a block
  bool tropLongue = false;
  bool continuer = true;
  auto finDeLigne = [&](std::string_view ligne) {
    if (!ligne.empty() && ligne.back() == '\r' && !tropLongue) ligne.remove_suffix(1);
    continuer = lire(ligne, tropLongue);
    tropLongue = false;
  };
  auto garde = [&](std::string_view morceau) {
    std::size_t const place = kGarde - std::min(kGarde, debut.size());
    if (morceau.size() > place) tropLongue = true;
    debut.append(morceau.substr(0, std::min(place, morceau.size())));
  };
  char tampon[64 * 1024];
  bool ok = true;
  while (continuer) {
    ssize_t const n = ::read(fd, tampon, sizeof tampon);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    std::string_view reste(tampon, static_cast<std::size_t>(n));
    while (continuer && !reste.empty()) {
      std::size_t const fin = reste.find('\n');
      if (fin == std::string_view::npos) {
        garde(reste);
        break;
      }
      if (debut.empty() && !tropLongue) {
        std::string_view const ligne = reste.substr(0, fin);
        if (ligne.size() > kGarde) tropLongue = true;
        finDeLigne(ligne.substr(0, std::min(ligne.size(), kGarde)));
      } else {
        garde(reste.substr(0, fin));
        finDeLigne(debut);
        debut.clear();
      }
      reste.remove_prefix(fin + 1);
    }
  }
  if (ok && continuer && (!debut.empty() || tropLongue)) finDeLigne(debut);
  ::close(fd);
  return ok;
}

// Bytes of a line as a field: surrounding blanks dropped as
// StringUtils::trim drops them (a NUL counts as a blank). ASCII, nearly
// every field, is trimmed and widened in one pass.
void champ(std::string_view octets, std::wstring& cible) {
  bool ascii = true;
  for (char const c : octets) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii) {
    cible = zylwin::oemVersWide(octets);
    StringUtils::trim(cible);
    return;
  }
  auto const blanc = [](char c) { return c == ' ' || c == '\0'; };
  while (!octets.empty() && blanc(octets.front())) octets.remove_prefix(1);
  while (!octets.empty() && blanc(octets.back())) octets.remove_suffix(1);
  // Widened in the room the text already has (assigning the bytes would
  // build a temporary text first).
  cible.resize(octets.size());
  for (std::size_t i = 0; i < octets.size(); ++i) cible[i] = octets[i] == '\0' ? L' ' : static_cast<wchar_t>(octets[i]);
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

govane::BilanLecture fichierOPL::lit(govane::RecoitEvenements const& recoit) const { return lit(recoit, true); }

govane::BilanLecture fichierOPL::lit(govane::RecoitEvenements const& recoit, bool journalise) const {
  govane::BilanLecture bilan;
  if (!govane::lecture::lisible(chemin_, tailleMax, true)) return bilan;
  std::vector<govane::EvenementFichier> paquet(govane::taillePaquet);
  std::size_t n = 0;
  std::size_t numero = 0;
  bool const lu = parcourt(chemin_, [&](std::string_view ligne, bool tropLongue) {
    ++numero;
    if (tropLongue || ligne.size() != kLongueurLigne) return true;
    govane::EvenementFichier& e = paquet[n];
    champ(ligne.substr(11, 15), e.reference);
    // Without the note's number the report would name no note: the line
    // is left out, the others are stored.
    if (e.reference.empty()) {
      if (journalise) {
        log::error(L"Ligne " + std::to_wstring(numero) + L" sans numéro de lettre de voiture dans le fichier " +
                   chemin_);
      }
      ++bilan.ecartes;
      return true;
    }
    champ(ligne.substr(0, 6), e.acteur);
    if (e.situation.empty()) {
      e.situation = L"LIV";
      e.justification = L"CFM";
    }
    // The date, a blank and the time, trimmed as one text.
    std::string_view const jour = ligne.substr(27, 10);
    std::string_view const heure = ligne.substr(38, 8);
    char date[19];
    jour.copy(date, 10);
    date[10] = ' ';
    heure.copy(date + 11, 8);
    bool const ascii =
        std::all_of(date, date + sizeof date, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
      champ(std::string_view(date, sizeof date), e.date);
    } else {
      // Each part decoded on its own, as the original reads them.
      e.date = zylwin::oemVersWide(jour) + L" " + zylwin::oemVersWide(heure);
      StringUtils::trim(e.date);
    }
    e.note.clear();
    e.latitude = e.longitude = e.nbanomalies = 0;
    ++bilan.evenements;
    if (++n == paquet.size()) {
      n = 0;
      recoit(paquet);
    }
    return true;
  });
  // Half a file would pass for a whole one.
  if (!lu) throw except::ZYLException(L"Impossible de lire le fichier de suivi", chemin_, L"");
  if (n != 0) recoit(std::span<govane::EvenementFichier const>(paquet.data(), n));
  return bilan;
}

metier::ListeObjets fichierOPL::traces() const {
  metier::ListeObjets liste;
  std::wstring const lot = govane::lecture::lot(chemin_);
  boost::shared_ptr<bd::Sgbd> base;
  lit([&](std::span<govane::EvenementFichier const> paquet) {
    if (!base) base = bd::Bdd::BD();
    for (govane::EvenementFichier const& e : paquet) {
      auto report = boost::make_shared<govane::tracereport>(base, true);
      report->set(L"acteur", Variant(e.acteur));
      report->set(L"situation", Variant(e.situation));
      report->set(L"justification", Variant(e.justification));
      report->set(L"reference", Variant(e.reference));
      report->set(L"date", Variant(e.date));
      report->set(L"lot", Variant(lot));
      liste.push_back(std::move(report));
    }
  });
  return liste;
}

govane::BilanLecture fichierOPL::stocke(boost::shared_ptr<bd::Sgbd> const& base) const {
  return govane::stockage::stocke(base, govane::stockage::Table::TraceReport, govane::lecture::lot(chemin_),
                                  [&](govane::RecoitEvenements const& recoit, bool journalise) {
                                    return lit(recoit, journalise);
                                  });
}

}  // namespace zyl
