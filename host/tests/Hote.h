// What the host's tests share: a data root with its "params.xml" (written
// as text, so that a test can also write a broken one), the user's folder
// override pointing "modules" at a folder of the test's own, the test's
// modules copied there, and the host's log read back.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "zyl/test/Soutien.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"

namespace pintral::test {

namespace fs = std::filesystem;

// A UTF-8 text as the layer's wide text.
inline std::wstring w(std::string const& s) { return zyl::test::versWide(s); }

// One base of section "BDD".
struct BaseDecrite {
  std::string nom;
  std::string fichier;  // the database
  std::string port{};     // empty: the test server's
  std::string serveur{};  // empty: the test server's
  std::string delai{};    // "DelaiConnexion"; empty: no such key
};

struct Reglages {
  std::vector<BaseDecrite> bases;
  std::string defaut;
  std::string multiInstances = "0";  // empty: no such key
  std::string ouverture;
  std::string fermeture;
  std::string imageFond;
  std::string hotline = "01 23 45 67 89";
};

inline std::string echappeXml(std::string const& texte) {
  std::string r;
  for (char c : texte) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

// The main parameter file's text: General, Scripts, BDD and IHM.
inline std::string params(Reglages const& r) {
  std::ostringstream x;
  x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<params>\n"
    << "<General><NiveauLogMini>0</NiveauLogMini><TailleMaxiJournal>1000000</TailleMaxiJournal>"
    << (r.multiInstances.empty() ? "" : "<MultiInstances>" + r.multiInstances + "</MultiInstances>")
    << "</General>\n"
    << "<Scripts><Ouverture>" << echappeXml(r.ouverture) << "</Ouverture><Fermeture>" << echappeXml(r.fermeture)
    << "</Fermeture></Scripts>\n"
    << "<BDD><General><Defaut>" << r.defaut << "</Defaut></General><Bases>";
  for (BaseDecrite const& b : r.bases) {
    x << "<" << b.nom << "><TypeBase>Postgres</TypeBase><Serveur>"
      << echappeXml(b.serveur.empty() ? zyl::test::BaseDeTest::hote() : b.serveur) << "</Serveur><Fichier>"
      << b.fichier << "</Fichier><Login>" << zyl::test::BaseDeTest::utilisateur()
      << "</Login><Password></Password><Port>" << (b.port.empty() ? zyl::test::BaseDeTest::port() : b.port)
      << "</Port>" << (b.delai.empty() ? "" : "<DelaiConnexion>" + b.delai + "</DelaiConnexion>") << "</" << b.nom
      << ">";
  }
  x << "</Bases></BDD>\n"
    << "<IHM><ImageFond>" << echappeXml(r.imageFond) << "</ImageFond><ImageFondEtendue>0</ImageFondEtendue>"
    << "<UniquementDest>0</UniquementDest><TelephoneHotline>" << r.hotline << "</TelephoneHotline></IHM>\n"
    << "</params>\n";
  return x.str();
}

// A data root for the host, and the folder its modules are taken from.
class Installation {
 public:
  Installation() {
    // The user's override of the named folders: "modules" is the test's.
    const char* donnees = std::getenv("XDG_DATA_HOME");
    chemins_ = fs::path(donnees != nullptr ? donnees : ".") / "ZYL" / "pintral" / "chemins.xml";
    fs::create_directories(chemins_.parent_path());
    std::ofstream(chemins_) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chemins.xml><modules>"
                            << echappeXml(modules_.chemin().string()) << "</modules></chemins.xml>\n";
  }
  ~Installation() { fs::remove(chemins_); }
  Installation(Installation const&) = delete;
  Installation& operator=(Installation const&) = delete;

  fs::path const& racine() const { return racine_.chemin(); }
  fs::path const& modules() const { return modules_.chemin(); }
  fs::path journal() const { return racine() / "logs" / "pintral.log"; }

  void ecritParams(Reglages const& r) const { racine_.ecrit("conf/params.xml", params(r)); }
  void ecritParamsBruts(std::string const& texte) const { racine_.ecrit("conf/params.xml", texte); }
  // Copies built test modules in under the names given.
  void installe(std::vector<std::pair<std::string, std::string>> const& copies) const {
    for (auto const& [source, nom] : copies)
      fs::copy_file(fs::path(HOTE_MODULES) / ("module_hote_" + source + ".so"), modules() / nom);
  }

  // The log's lines without their date, "LEVEL text"; ISO-8859-1 decoded.
  // Several hosts on one root share the file.
  std::vector<std::wstring> lignes() const {
    std::vector<std::wstring> r;
    std::ifstream f(journal(), std::ios::binary);
    std::string ligne;
    while (std::getline(f, ligne)) {
      if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
      // Lines of the logger's own (its start line) and continuations of
      // multi-line texts are kept as they are.
      if (ligne.empty()) continue;
      const auto fin = ligne[0] == '[' ? ligne.find("] ") : std::string::npos;
      std::wstring w;
      for (unsigned char c : ligne.substr(fin == std::string::npos ? 0 : fin + 2)) w += static_cast<wchar_t>(c);
      r.push_back(w);
    }
    return r;
  }
  int compte(std::wstring const& ligne) const {
    int n = 0;
    for (std::wstring const& l : lignes()) n += l == ligne;
    return n;
  }

 private:
  zyl::test::DossierTemporaire racine_{"racine"};
  zyl::test::DossierTemporaire modules_{"modules"};
  fs::path chemins_;
};

}  // namespace pintral::test
