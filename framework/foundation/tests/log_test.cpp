/*
 * Tests the logger end to end: the exact bytes of a line, level filtering, copying errors to
 * standard error, the observer interface, held lines, the start line written on creation,
 * archiving above a size limit, the ten-log-file rule, failures that must not stop the program,
 * and the file being closed between lines. Each test runs in its own temporary folder, and the
 * fixture releases the logger before and after. Most tests fix the clock with HorlogeFixe so
 * timestamps and archive names can be compared byte for byte. Starting the logger takes both
 * `init` and `get`; the tests expect the file and its start line once `get` has run.
 */
#include "zyl/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "journal_temporaire.h"
#include "zyl/observateur.h"
#include "zyl/retenuelog.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Horloge.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using zyl::log;
using zyl::test::litFichier;
using zyl::test::versWide;

// "Loggueur démarré le " in the file's ISO-8859-1.
const std::string debutDemarrage = "Loggueur d\xE9marr\xE9 le ";

// Sets a file's (or folder's) last-write time to a local time
// "YYYY-MM-DD HH:MM:SS".
void dateModificationJournal(fs::path const& chemin, std::string const& heureLocale) {
  // The local time string is turned into a system-clock instant, and only its whole seconds are
  // kept below.
  auto const instant = zyl::test::instantLocal(heureLocale);
  // Zero-initialising both entries leaves the modification time's nanoseconds at 0. UTIME_OMIT
  // then leaves the access time untouched, so only the last-write time changes.
  timespec temps[2]{};
  temps[0].tv_nsec = UTIME_OMIT;
  temps[1].tv_sec = std::chrono::system_clock::to_time_t(instant);
  // With flags 0, `utimensat` follows symbolic links and works on folders as well as files; the
  // rotation test relies on this for `vieux.log`.
  ASSERT_EQ(::utimensat(AT_FDCWD, chemin.c_str(), temps, 0), 0) << chemin;
}

class LogTest : public ::testing::Test {
 protected:
  // Releases any logger left from an earlier test, so `init` here takes effect for a fresh logger.
  void SetUp() override { log::libere(); }
  void TearDown() override {
    log::libere();
    // An empty path and a size of 0 stop later tests from writing into this test's folder after it
    // is removed.
    log::init(L"", log::Debug, 0);
  }

  // Points the logger at a file of the temporary folder and creates it.
  void demarre(fs::path const& fichier, log::Niveau minimum = log::Debug, unsigned tailleMax = log::TailleMaxiPlafond) {
    log::init(versWide(fichier), minimum, tailleMax);
    log::get();
  }

  zyl::test::DossierTemporaire dossier;
  // This must be declared after `dossier`, because members are initialised in declaration order
  // and the path is built from the folder.
  fs::path const fichier = dossier.chemin() / "pintral.log";
};

// ---- Line format ------------------------------------------------------

struct CasLigne {
  const char* heure;
  const char* attendu;
};

class LigneTest : public LogTest, public ::testing::WithParamInterface<CasLigne> {};

TEST_P(LigneTest, LigneOctetPourOctet) {
  // The fixed clock's milliseconds appear as four digits in the line. For example, "09:05:03.042"
  // gives "09:05:03:0042".
  zyl::test::HorlogeFixe horloge(GetParam().heure);
  demarre(fichier);
  // Everything written before, meaning the blank lines and the start line, is skipped, so only the
  // "Bonjour" line is compared.
  auto const avant = litFichier(fichier).size();
  log::info(L"Bonjour");
  EXPECT_EQ(litFichier(fichier).substr(avant), GetParam().attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Millisecondes, LigneTest,
    ::testing::Values(CasLigne{"2024-12-13 09:05:03.042", "[13/12/2024 09:05:03:0042] INFO Bonjour\r\n"},
                      CasLigne{"2024-12-13 09:05:03.999", "[13/12/2024 09:05:03:0999] INFO Bonjour\r\n"},
                      CasLigne{"2025-01-02 23:59:59.000", "[02/01/2025 23:59:59:0000] INFO Bonjour\r\n"}));

TEST_F(LogTest, LigneSurLHorlogeDuSysteme) {
  demarre(fichier);
  log::warning(L"texte libre");
  auto const lignes = zyl::test::lignesDuJournal(fichier);
  ASSERT_FALSE(lignes.empty());
  // On the real clock only the shape can be checked: date as dd/mm/yyyy, time, then four
  // millisecond digits. The level Attention is written as ATTENTION.
  std::wregex const forme(LR"(\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{4}\] ATTENTION texte libre)");
  EXPECT_TRUE(std::regex_match(lignes.back(), forme)) << zylwin::wideVersUtf8(lignes.back());
  EXPECT_TRUE(
      std::regex_match(log::get()->dateHeureSysteme(), std::wregex(LR"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{4})")));
}

TEST_F(LogTest, Latin1AvecPointDInterrogationEtCRLF) {
  demarre(fichier);
  auto const avant = litFichier(fichier).size();
  log::info(L"é€ü");
  std::string const ligne = litFichier(fichier).substr(avant);
  // é and ü have single ISO-8859-1 bytes (0xE9, 0xFC). € has none, so it becomes '?'.
  EXPECT_THAT(ligne, testing::EndsWith(" INFO \xE9?\xFC\r\n"));
  // If the first LF is also the last byte, the line holds no stray line feed and ends with CR LF.
  EXPECT_EQ(ligne.find('\n'), ligne.size() - 1) << "one line, ended by CR LF only";
}

// ---- Levels -----------------------------------------------------------

struct CasNiveau {
  log::Niveau minimum;
  std::vector<std::wstring> attendues;
};

class NiveauTest : public LogTest, public ::testing::WithParamInterface<CasNiveau> {};

TEST_P(NiveauTest, LesLignesSousLeMinimumSontAbandonnees) {
  zyl::test::JournalTemporaire journal(GetParam().minimum);
  log::debug(L"d");
  log::info(L"i");
  log::warning(L"w");
  log::error(L"e");
  log::fatal(L"f");
  // The level 7 is outside the named levels. It is written as "INCONNU" even when the minimum is
  // ErreurFatale, so it passes every minimum listed here.
  log::get()->Message(log::MsgLog(L"sept", static_cast<log::Niveau>(7)));
  EXPECT_EQ(journal.lignes(), GetParam().attendues);
  // What the log keeps, asked beforehand, is what it writes.
  for (log::Niveau const n : {log::Debug, log::Info, log::Attention, log::Erreur, log::ErreurFatale})
    EXPECT_EQ(log::get()->retient(n), n >= GetParam().minimum) << log::texteNiveau(n);
}

INSTANTIATE_TEST_SUITE_P(
    Minimum, NiveauTest,
    ::testing::Values(CasNiveau{log::Debug,
                                {L"DEBUG d", L"INFO i", L"ATTENTION w", L"ERREUR e", L"ERREUR FATALE f",
                                 L"INCONNU sept"}},
                      CasNiveau{log::Attention, {L"ATTENTION w", L"ERREUR e", L"ERREUR FATALE f", L"INCONNU sept"}},
                      CasNiveau{log::ErreurFatale, {L"ERREUR FATALE f", L"INCONNU sept"}}));

// An unattended program's failures reach whoever started it: the same
// lines on standard error, in UTF-8, only from ERREUR up, only while asked.
TEST_F(LogTest, LesErreursSontRecopieesSurLaSortieDErreurQuandOnLeDemande) {
  demarre(fichier);
  auto const avant = litFichier(fichier).size();
  testing::internal::CaptureStderr();
  // `recopieErreurs` returns the previous setting. The test restores it at 721 and checks at 724
  // that copying was off before.
  bool const ancien = log::recopieErreurs(true);
  log::info(L"i");
  log::warning(L"w");
  // The embedded line feed stays inside one file line, so the file gets five lines: i, w, this
  // error, f and "plus recopiée".
  log::error(L"échec\nsuite");
  log::fatal(L"f");
  EXPECT_TRUE(log::recopieErreurs(ancien));
  log::error(L"plus recopiée");
  std::string const sortie = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ancien);

  // The file's lines, read back from ISO-8859-1 without their CR LF.
  std::wstring const ecrit = zylwin::latin1VersWide(litFichier(fichier).substr(avant));
  std::vector<std::wstring> lignes;
  for (std::size_t debut = 0, fin; debut < ecrit.size(); debut = fin + 2) {
    fin = ecrit.find(L"\r\n", debut);
    lignes.push_back(ecrit.substr(debut, fin - debut));
  }
  ASSERT_EQ(lignes.size(), 5u);
  // Standard error receives exactly the two lines from ERREUR up: UTF-8, ended by LF, with the
  // same timestamp prefix. It does not get "plus recopiée", which was logged after copying was
  // turned off.
  EXPECT_EQ(sortie, zylwin::wideVersUtf8(lignes[2] + L"\n" + lignes[3] + L"\n"));
  EXPECT_THAT(sortie, HasSubstr("] ERREUR échec\nsuite\n["));
}

TEST_F(LogTest, ObservateurNEcritQueLesMsgLog) {
  zyl::test::JournalTemporaire journal;
  zyl::sujet connexion;
  connexion.abonne(log::get());
  // A plain MsgObs and the integer notification 50 write nothing. Only the MsgLog produces a line.
  connexion.notifie(zyl::MsgObs(L"message simple"));
  connexion.notifie(50);
  connexion.notifie(log::MsgLog(L"Connecté.", log::Info));
  log::get()->Avancement(100);
  // `Avancement` writes nothing, while `Annule` writes "INFO Annulation".
  log::get()->Annule();
  EXPECT_THAT(journal.lignes(), ElementsAre(L"INFO Connecté.", L"INFO Annulation"));
}

// Held lines are written at the end of their holding, in order, with the
// time they were written at; dropped errors are never written, the other
// lines of the holding are; a holding inside another hands its lines on;
// another thread writes at once.
TEST_F(LogTest, UneRetenueEcritSesLignesASaFinSaufLesErreursEcartees) {
  zyl::test::JournalTemporaire journal;
  {
    zyl::test::HorlogeFixe horloge("2024-12-13 09:05:03.042");
    zyl::RetenueLog retenue;
    log::info(L"avant");
    log::error(L"refus");
    // A line from another thread is not held by this thread's holding, so it is in the file before
    // the join returns.
    std::thread([] { log::info(L"autre fil"); }).join();
    EXPECT_THAT(journal.lignes(), ElementsAre(L"INFO autre fil"));
    // After this call the held "refus" error never reaches the file, while "avant" does.
    retenue.ecarteErreurs();
    {
      zyl::RetenueLog dedans;
      // The inner holding ends at the closing brace without writing, as the check at 768 shows.
      // Its line is written when the outer holding ends, in order.
      log::warning(L"dedans");
    }
    EXPECT_THAT(journal.lignes(), ElementsAre(L"INFO autre fil"));
    log::fatal(L"après");
  }
  log::info(L"libre");
  EXPECT_THAT(journal.lignes(), ElementsAre(L"INFO autre fil", L"INFO avant", L"ATTENTION dedans",
                                            L"ERREUR FATALE après", L"INFO libre"));
  // The held line carries the fixed clock's time, including milliseconds.
  EXPECT_THAT(litFichier(journal.fichier()), HasSubstr("[13/12/2024 09:05:03:0042] INFO avant\r\n"));
}

// ---- Creation: start line and size check ---------------------------------

TEST_F(LogTest, LigneDeDemarrageApresLeContenuExistant) {
  dossier.ecrit("pintral.log", "ancien\r\n");
  zyl::test::HorlogeFixe horloge("2024-12-13 09:05:03.042");
  demarre(fichier);
  // The existing content stays. Two CR LF pairs separate it from the start line, which shows the
  // time to the second only.
  EXPECT_EQ(litFichier(fichier), "ancien\r\n\r\n\r\n" + debutDemarrage + "13/12/2024 09:05:03\r\n");
  EXPECT_EQ(log::chemin(), versWide(fichier));
}

TEST_F(LogTest, ChaqueCreationEcritSaLigneDeDemarrage) {
  demarre(fichier);
  log::libere();
  log::get();
  std::string const contenu = litFichier(fichier);
  // On an empty file the two CR LF pairs take four bytes, so the first start line begins at offset
  // 4. The second `get` after `libere` writes another one.
  EXPECT_EQ(contenu.find(debutDemarrage), 4u);
  EXPECT_NE(contenu.find(debutDemarrage, 5), std::string::npos);
}

TEST_F(LogTest, UneLigneEcriteAvantInitEstPerdueEtIlNYAPasDeDemarrage) {
  log::init(L"", log::Debug, 0);
  log::info(L"perdue");
  log::init(versWide(fichier), log::Debug, 0);
  log::info(L"après");
  auto const lignes = zyl::test::lignesDuJournal(fichier);
  // A single line proves no start line was written: the "perdue" line reached no file, and "après"
  // went to the new path.
  ASSERT_EQ(lignes.size(), 1u);
  EXPECT_THAT(lignes[0], testing::EndsWith(L"] INFO après"));
}

struct CasTaille {
  unsigned tailleMax;
  std::size_t taille;
  bool archive;
};

class TailleTest : public LogTest, public ::testing::WithParamInterface<CasTaille> {};

TEST_P(TailleTest, ArchiveSeulementAuDelaDeLaTailleMaxi) {
  std::string const contenu(GetParam().taille, 'x');
  if (GetParam().taille > 0) dossier.ecrit("pintral.log", contenu);
  zyl::test::HorlogeFixe horloge("2024-12-13 09:05:03");
  demarre(fichier, log::Debug, GetParam().tailleMax);

  // The archive name is the log's stem followed by the start time as yyyymmddhhmmss.
  fs::path const archive = dossier.chemin() / "pintral20241213090503.log";
  std::string const demarrage = "\r\n\r\n" + debutDemarrage + "13/12/2024 09:05:03\r\n";
  if (GetParam().archive) {
    EXPECT_EQ(litFichier(archive), contenu);
    EXPECT_EQ(litFichier(fichier), demarrage);
  } else {
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(litFichier(fichier), contenu + demarrage);
  }
}

INSTANTIATE_TEST_SUITE_P(Seuils, TailleTest,
                         ::testing::Values(CasTaille{500, 500, false}, CasTaille{500, 501, true}, CasTaille{0, 1, true},
                                           CasTaille{0, 0, false},
                                           // 2000000 is capped at 1024576 (not 1048576).
                                           CasTaille{2000000, 1024576, false}, CasTaille{2000000, 1024577, true}));

TEST_F(LogTest, LArchiveEstToujoursUnPointLogEtLesDeuxSeparateursComptent) {
  dossier.ecrit("serveur.txt", "plein");
  zyl::test::HorlogeFixe horloge("2024-01-05 14:05:09");
  // The path is joined with a backslash and the ".txt" log is still archived as ".log". With a
  // limit of 2, the 5 bytes of "plein" are moved.
  log::init(versWide(dossier.chemin()) + L"\\serveur.txt", log::Debug, 2);
  log::get();
  EXPECT_EQ(litFichier(dossier.chemin() / "serveur20240105140509.log"), "plein");
  EXPECT_THAT(litFichier(dossier.chemin() / "serveur.txt"), StartsWith("\r\n\r\n" + debutDemarrage));
}

// ---- The ten-file rule -------------------------------------------------------

struct CasRotation {
  int autres;  // "*.log" files besides the log before archiving
  bool plusVieuxEfface;
};

class RotationTest : public LogTest, public ::testing::WithParamInterface<CasRotation> {};

TEST_P(RotationTest, AuPlusDixFichiersLogDansLeDossier) {
  // The oldest log is neither first nor last by name; a folder and a text
  // file, older still, are not log files and stay.
  for (int i = 0; i < GetParam().autres; ++i) {
    char nom[16];
    std::snprintf(nom, sizeof nom, "a%02d.log", i);
    dossier.ecrit(nom, "x");
    dateModificationJournal(dossier.chemin() / nom, "2024-11-" + std::to_string(10 + i) + " 12:00:00");
  }
  // The oldest log gets a date from 2023 and sits in the middle of the name order. This shows the
  // file removed is chosen by modification time, not by name.
  dateModificationJournal(dossier.chemin() / "a03.log", "2023-06-01 08:00:00");
  fs::create_directory(dossier.chemin() / "vieux.log");
  dateModificationJournal(dossier.chemin() / "vieux.log", "2020-01-01 00:00:00");
  dossier.ecrit("notes.txt", "x");
  dateModificationJournal(dossier.chemin() / "notes.txt", "2020-01-01 00:00:00");
  // 100 bytes above the limit of 10 force the archiving that triggers the count.
  dossier.ecrit("pintral.log", std::string(100, 'x'));
  dateModificationJournal(fichier, "2024-12-12 18:00:00");

  zyl::test::HorlogeFixe horloge("2024-12-13 09:05:03");
  demarre(fichier, log::Debug, 10);

  EXPECT_TRUE(fs::exists(dossier.chemin() / "pintral20241213090503.log"));
  EXPECT_EQ(fs::exists(dossier.chemin() / "a03.log"), !GetParam().plusVieuxEfface);
  for (int i = 0; i < GetParam().autres; ++i) {
    if (i == 3) continue;
    char nom[16];
    std::snprintf(nom, sizeof nom, "a%02d.log", i);
    EXPECT_TRUE(fs::exists(dossier.chemin() / nom)) << nom;
  }
  EXPECT_TRUE(fs::is_directory(dossier.chemin() / "vieux.log"));
  EXPECT_TRUE(fs::exists(dossier.chemin() / "notes.txt"));
}

INSTANTIATE_TEST_SUITE_P(Fichiers, RotationTest,
                         ::testing::Values(CasRotation{9, false},  // 10 after the move: kept
                                           CasRotation{10, true}   // 11 after the move: the oldest goes
                                           ));

// ---- Failures never stop the program -----------------------------------------

TEST_F(LogTest, UnDossierALaPlaceDeLArchiveNEmpechePasDeJournaliser) {
  dossier.ecrit("pintral.log", "ancien\r\n");
  // A folder at the archive's exact name makes the move fail.
  fs::create_directory(dossier.chemin() / "pintral20241213090503.log");
  zyl::test::HorlogeFixe horloge("2024-12-13 09:05:03");

  ASSERT_NO_THROW(demarre(fichier, log::Debug, 1));
  log::info(L"suite");

  auto const lignes = zyl::test::lignesDuJournal(fichier);
  // The six lines are: "ancien", two blank lines, the start line, the warning about the failed
  // archive, and "suite". The old content stays in place.
  ASSERT_EQ(lignes.size(), 6u);
  EXPECT_EQ(lignes[0], L"ancien");
  EXPECT_EQ(lignes[3], L"Loggueur démarré le 13/12/2024 09:05:03");
  EXPECT_THAT(lignes[4], StartsWith(L"[13/12/2024 09:05:03:0000] ATTENTION Archivage du journal impossible : "));
  EXPECT_EQ(lignes[5], L"[13/12/2024 09:05:03:0000] INFO suite");
  EXPECT_TRUE(fs::is_directory(dossier.chemin() / "pintral20241213090503.log"));
}

TEST_F(LogTest, UnFichierImpossibleAOuvrirRendLesEcrituresMuettes) {
  dossier.ecrit("fichier", "un fichier ordinaire");
  // The path passes below a regular file, so no folder can be created there.
  fs::path const impossible = dossier.chemin() / "fichier" / "logs" / "pintral.log";
  EXPECT_NO_THROW(demarre(impossible, log::Debug, 0));
  EXPECT_NO_THROW(log::error(L"perdue"));
  EXPECT_EQ(litFichier(dossier.chemin() / "fichier"), "un fichier ordinaire");
  // A single entry in the folder shows nothing was created next to the regular file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier.chemin()), fs::directory_iterator()), 1);
}

// ---- Open, append, close -----------------------------------------------------------

bool fichierOuvertParLeProcessus(fs::path const& fichier) {
  // Each descriptor the process holds appears in /proc/self/fd as a link to its file. Errors are
  // kept in `erreur` instead of throwing.
  for (auto const& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code erreur;
    // Descriptors that cannot be read or compared count as not matching.
    if (fs::equivalent(fs::read_symlink(fd.path(), erreur), fichier, erreur)) return true;
  }
  return false;
}

TEST_F(LogTest, RienNeResteOuvertEntreDeuxLignes) {
  demarre(fichier);
  log::info(L"un");
  EXPECT_FALSE(fichierOuvertParLeProcessus(fichier));

  // A file removed by another program is simply created again.
  fs::remove(fichier);
  log::info(L"deux");
  auto const lignes = zyl::test::lignesDuJournal(fichier);
  ASSERT_EQ(lignes.size(), 1u);
  EXPECT_THAT(lignes[0], testing::EndsWith(L"] INFO deux"));
}

}  // namespace
