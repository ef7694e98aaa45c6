/*
 * Points the process log at a file in a temporary folder for as long as the object lives, and
 * reads that file back as lines. The constructor records how many lines already exist, so lignes,
 * contient and compte see only later lines, each stripped of its prefix up to "] ". The destructor
 * resets the log to an empty name.
 */
#include "zyl/test/JournalDeTest.h"

#include <algorithm>

#include "zyl/log.h"
#include "zylwin/text.h"

namespace zyl::test {

JournalDeTest::JournalDeTest() : fichier_(dossier_.chemin() / "test.log") {
  log::libere();
  log::init(zylwin::utf8VersWide(fichier_.string()), log::Debug, log::TailleMaxiPlafond);
  log::get();
  // Lines already in the file once the log is open are counted here, so lignes skips them.
  debut_ = toutes().size();
}

JournalDeTest::~JournalDeTest() {
  log::libere();
  log::init(L"", log::Debug, 0);
}

std::string JournalDeTest::brut() const {
  if (!std::filesystem::exists(fichier_)) return {};
  return litFichier(fichier_);
}

std::vector<std::wstring> JournalDeTest::toutes() const {
  std::vector<std::wstring> lignes;
  std::string const octets = brut();
  std::size_t debut = 0;
  // Lines end in CRLF, and a final piece without "\r\n" is left out. Bytes are widened as Latin-1.
  for (std::size_t fin; (fin = octets.find("\r\n", debut)) != std::string::npos; debut = fin + 2) {
    lignes.push_back(zylwin::latin1VersWide(octets.substr(debut, fin - debut)));
  }
  return lignes;
}

std::vector<std::wstring> JournalDeTest::lignes() const {
  std::vector<std::wstring> const tout = toutes();
  std::vector<std::wstring> resultat;
  for (std::size_t i = debut_; i < tout.size(); ++i) {
    auto const crochet = tout[i].find(L"] ");
    // Keeps the text after the first "] ", so "[x] ERREUR …" gives "ERREUR …". A line without "] "
    // is kept whole.
    resultat.push_back(crochet == std::wstring::npos ? tout[i] : tout[i].substr(crochet + 2));
  }
  return resultat;
}

bool JournalDeTest::contient(std::wstring const& ligne) const { return compte(ligne) > 0; }

int JournalDeTest::compte(std::wstring const& ligne) const {
  auto const l = lignes();
  return static_cast<int>(std::count(l.begin(), l.end(), ligne));
}

}  // namespace zyl::test
