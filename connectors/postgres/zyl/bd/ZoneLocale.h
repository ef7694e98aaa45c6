// The program's local time zone by name, for the server's session: with
// the session in that zone, the server's now() and every time it turns from
// one with a zone into a local one are the program's local times.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zyl::bd {

// Where the zone is looked for.
struct SourcesZone {
  std::optional<std::string> tz;  // the TZ variable, when it is set
  std::filesystem::path localtime;
  std::filesystem::path timezone;  // the name in a file (Debian's)
  std::filesystem::path zoneinfo;  // the zone database
};

// The system's: TZ, /etc/localtime, /etc/timezone, and the zone database
// of TZDIR or /usr/share/zoneinfo.
SourcesZone sourcesSysteme();

// The name of the zone TZ names (":Europe/Paris", "Europe/Paris" or a path
// into the zone database), else of the zone /etc/localtime links to in the
// database, else the one /etc/timezone names; "UTC" when none names a zone,
// and for a TZ set but empty (the C library then works in UTC too). A TZ
// that names no zone of the database (a POSIX rule) leaves it to the
// others. A name
// is kept only when a file of the database bears it and it is made of
// letters, digits, "_", "+" and "-" between single "/": it goes as it
// stands into the connection's options.
std::string NomZoneLocale(SourcesZone const& sources = sourcesSysteme());

}  // namespace zyl::bd
