/*
 * Works out the local time zone's name in the zone database, or UTC. NomZoneLocale tries the TZ
 * variable, then the localtime link's target, then the timezone file's first line. Each candidate
 * is cut to its path under zoneinfo, must match a narrow pattern, and must name a regular file in
 * the database. The paths come in a SourcesZone, which sourcesSysteme fills from the system and
 * TZDIR.
 */
#include "zyl/bd/ZoneLocale.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <system_error>

namespace zyl::bd {

namespace fs = std::filesystem;

namespace {

// Names of the zone database, with nothing a connection's options would
// read otherwise (no blank, no backslash, no quote).
bool formeDeNom(std::string const& nom) {
  static std::regex const forme("[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*");
  // America/Argentina/Buenos_Aires matches, but ../x and /etc/x do not, because dots and a leading
  // slash fall outside the pattern.
  return nom.size() <= 200 && std::regex_match(nom, forme);
}

// The part of a path after its last "zoneinfo/", without the database's
// own variants "posix/" and "right/" (the same zone, leap seconds aside).
std::string dansLaBase(std::string chemin) {
  std::string const dossier = "zoneinfo/";
  std::size_t const position = chemin.rfind(dossier);
  // /usr/share/zoneinfo/posix/Europe/Paris becomes posix/Europe/Paris here, then Europe/Paris.
  if (position != std::string::npos) chemin.erase(0, position + dossier.size());
  for (char const* variante : {"posix/", "right/"}) {
    if (chemin.rfind(variante, 0) == 0) chemin.erase(0, std::string(variante).size());
  }
  return chemin;
}

std::optional<std::string> zone(SourcesZone const& sources, std::string const& nom) {
  if (!formeDeNom(nom)) return std::nullopt;
  std::error_code erreur;
  if (!fs::is_regular_file(sources.zoneinfo / nom, erreur)) return std::nullopt;
  return nom;
}

std::optional<std::string> zoneDeTZ(SourcesZone const& sources) {
  std::string texte = *sources.tz;
  if (!texte.empty() && texte.front() == ':') texte.erase(0, 1);
  // A TZ value of :Europe/Paris loses its colon. A value naming no file, such as a POSIX rule,
  // returns nothing, and the search goes on to the link.
  return zone(sources, texte.empty() || texte.front() != '/' ? texte : dansLaBase(texte));
}

std::optional<std::string> zoneDuLien(SourcesZone const& sources) {
  std::error_code erreur;
  fs::path const cible = fs::read_symlink(sources.localtime, erreur);
  if (erreur) return std::nullopt;
  return zone(sources, dansLaBase(cible.string()));
}

std::optional<std::string> zoneDuFichier(SourcesZone const& sources) {
  std::error_code erreur;
  if (!fs::is_regular_file(sources.timezone, erreur)) return std::nullopt;
  std::ifstream fichier(sources.timezone);
  std::string nom;
  std::getline(fichier, nom);
  while (!nom.empty() && (nom.back() == ' ' || nom.back() == '\t' || nom.back() == '\r')) nom.pop_back();
  return zone(sources, nom);
}

}  // namespace

SourcesZone sourcesSysteme() {
  SourcesZone sources;
  if (char const* tz = std::getenv("TZ")) sources.tz = tz;
  sources.localtime = "/etc/localtime";
  sources.timezone = "/etc/timezone";
  char const* base = std::getenv("TZDIR");
  // An empty TZDIR counts as unset.
  sources.zoneinfo = base != nullptr && *base != '\0' ? base : "/usr/share/zoneinfo";
  return sources;
}

std::string NomZoneLocale(SourcesZone const& sources) {
  if (sources.tz) {
    // TZ set but empty means UTC, without consulting the link or the file.
    if (sources.tz->empty()) return "UTC";
    if (auto nom = zoneDeTZ(sources)) return *nom;
  }
  if (auto nom = zoneDuLien(sources)) return *nom;
  if (auto nom = zoneDuFichier(sources)) return *nom;
  return "UTC";
}

}  // namespace zyl::bd
