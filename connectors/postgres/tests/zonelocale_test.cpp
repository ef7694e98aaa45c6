// The program's time zone as the connection names it to the server, from a
// zone database and system files of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "zyl/bd/ZoneLocale.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;

TEST(ZoneLocale, TZThenTheLinkThenTheNameFileThenUTC) {
  DossierTemporaire dossier("zones");
  // The zone database lives under the test's temporary folder, so every lookup reads only files
  // the test wrote and never the machine's own.
  fs::path const base = dossier.chemin() / "usr/share/zoneinfo";
  for (char const* zone : {"Europe/Paris", "America/Port-au-Prince", "Etc/GMT+1", "UTC"}) {
    // Only these four zones exist in the database, each file just starting with "TZif"; a name
    // outside them, such as Europe/Nulle-Part, must end at UTC.
    dossier.ecrit(fs::path("usr/share/zoneinfo") / zone, "TZif");
  }
  fs::path const etc = dossier.chemin() / "etc";
  fs::create_directories(etc);

  struct Cas {
    char const* nom;
    // std::nullopt means TZ is unset, while an empty string means TZ is set but empty: the "TZ set
    // but empty" case expects UTC even though a link names Europe/Paris.
    std::optional<std::string> tz;
    std::string lien;     // where etc/localtime links to; empty: no link
    std::string fichier;  // the text of etc/timezone; empty: no file
    std::string attendu;
  } const cas[] = {
      {"a zone name", "Europe/Paris", "", "", "Europe/Paris"},
      {"a name after a colon", ":America/Port-au-Prince", "", "", "America/Port-au-Prince"},
      {"a path into the database", (base / "Etc/GMT+1").string(), "", "", "Etc/GMT+1"},
      {"TZ set but empty", "", "../usr/share/zoneinfo/Europe/Paris", "", "UTC"},
      {"TZ first", "UTC", "../usr/share/zoneinfo/Europe/Paris", "", "UTC"},
      {"no TZ: the link", std::nullopt, (base / "Europe/Paris").string(), "Etc/GMT+1", "Europe/Paris"},
      {"a relative link", std::nullopt, "../usr/share/zoneinfo/America/Port-au-Prince", "", "America/Port-au-Prince"},
      {"the database's posix copy", std::nullopt, "../usr/share/zoneinfo/posix/Europe/Paris", "", "Europe/Paris"},
      {"a POSIX rule: the link", "CET-1CEST,M3.5.0,M10.5.0/3", "../usr/share/zoneinfo/Europe/Paris", "",
       "Europe/Paris"},
      {"no link: the name file", std::nullopt, "", "America/Port-au-Prince\n", "America/Port-au-Prince"},
      {"a link out of the database", std::nullopt, "/opt/zones/Paris", "Europe/Paris", "Europe/Paris"},
      {"nothing names a zone", std::nullopt, "", "", "UTC"},
      {"a name the database lacks", "Europe/Nulle-Part", "", "Mars/Olympus", "UTC"},
      {"a name with a blank", "Europe/Paris -c fsync=off", "", "", "UTC"},
      {"a name climbing out", "../../etc/passwd", "", "Europe/../Europe/Paris", "UTC"},
      {"a quote", "Europe/Paris'", "", "", "UTC"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    // The link and the name file are removed before each case so that none of them carries over
    // into the next; removing a file that is absent is not an error.
    fs::remove(etc / "localtime");
    fs::remove(etc / "timezone");
    // A relative target resolves against etc, so "../usr/share/zoneinfo/Europe/Paris" reaches
    // base/Europe/Paris.
    if (!c.lien.empty()) fs::create_symlink(c.lien, etc / "localtime");
    if (!c.fichier.empty()) dossier.ecrit("etc/timezone", c.fichier);
    // TZ, the link, the name file and the database root all come in explicitly.
    bd::SourcesZone const sources{c.tz, etc / "localtime", etc / "timezone", base};
    EXPECT_EQ(bd::NomZoneLocale(sources), c.attendu);
  }
}

}  // namespace
}  // namespace zyl::test
