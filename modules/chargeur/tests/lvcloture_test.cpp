// The closing of notes in progress over the test database: the question,
// one batch and one call of the closing procedure per flow and sending
// address, the DISPOR file read back by the DISPOR tests' own EDIFACT
// reader, the command run after it, the documents of each group on a
// virtual PDF printer, what a failing step leaves, closings of several
// workstations at once and a link lost under the closing.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "BancEncours.h"
#include "hurnet/button.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "zyl/bavrin/lv.h"
#include "zyl/chargeur/Cloture.h"
#include "zyl/except.h"
#include "zyl/observateur.h"
#include "zyl/test/ImportArrete.h"
#include "zyl/test/PostesEnsemble.h"
#include "zyl/test/Relais.h"
#include "zyl/test/Veille.h"
#include "zyltest/Horloge.h"
#include "zyltest/Outils.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;
using V = std::vector<std::wstring>;

std::string lit(fs::path const& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The numbers of the notes a DISPOR file sends, sorted and joined by ",".
std::string notesDuFichier(fs::path const& f) {
  std::string const texte = lit(f);
  std::set<std::string> numeros;
  std::regex const rff("RFF\\+SEN\\+([^']*)'");
  for (auto it = std::sregex_iterator(texte.begin(), texte.end(), rff); it != std::sregex_iterator(); ++it) {
    numeros.insert((*it)[1]);
  }
  std::string liste;
  for (std::string const& n : numeros) liste += (liste.empty() ? "" : ",") + n;
  return liste;
}

// The hidden file in which a DISPOR folder keeps its identity.
constexpr char const* kIdentite = ".dispor.dossier";

// The DISPOR name of a local time `decalage` seconds from now.
std::string nomDispor(int decalage) {
  std::time_t const t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) + decalage;
  std::tm tm{};
  localtime_r(&t, &tm);
  char texte[32];
  std::strftime(texte, sizeof texte, "dispor%Y%m%d%H%M%S.edi", &tm);
  return texte;
}

// An observer that runs an action once, when the closing shows a message:
// what the progress window lets other windows do meanwhile.
class AuMessage : public observateur {
 public:
  AuMessage(std::wstring quand, std::function<void()> action) : quand_(std::move(quand)), action_(std::move(action)) {}
  void Message(MsgObs const& m) const override {
    if (m.texte == quand_ && action_) std::exchange(action_, nullptr)();
  }
  void Avancement(int) override {}
  void Annule() override {}

 private:
  std::wstring quand_;
  mutable std::function<void()> action_;
};

class ClotureLV : public AvecEncours<ClotureLV> {
 protected:
  void SetUp() override {
    AvecEncours::SetUp();
    marqueur_ = dispor_.chemin() / "marqueur";
    regle(L"dispor", L"generationCloture", L"1");
    regle(L"dispor", L"dossier", toUtf16((dispor_.chemin() / "sortie").string()));
    fs::create_directories(dispor_.chemin() / "sortie");
    regle(L"dispor", L"script", toUtf16("echo sortie-du-script; touch '" + marqueur_.string() + "'"));
  }

  // Asks for the closing of what is selected (everything when nothing is),
  // returns the question's text and answers it.
  std::wstring clotureAvecReponse(TFLVEnCours* f, bool oui) {
    clique(f->Cloturer);
    auto* q = vcl::test::Derniere<TFQuestion>();
    if (q == nullptr) return L"<pas de question>";
    std::wstring const texte = q->LblMessage->Caption();
    if (oui) {
      q->validate();
    } else {
      q->cancel();
    }
    vcl::test::Traite();
    return texte;
  }

  // The files of the DISPOR folder, hidden ones included, but its
  // identity, sorted.
  std::vector<fs::path> fichiersDispor() const { return fichiersDe(dispor_.chemin() / "sortie"); }
  static std::vector<fs::path> fichiersDe(fs::path const& dossier) {
    std::vector<fs::path> v;
    for (auto const& d : fs::directory_iterator(dossier)) {
      if (d.path().filename() != kIdentite) v.push_back(d.path());
    }
    std::sort(v.begin(), v.end());
    return v;
  }
  static std::string fermees() { return valeur("SELECT count(*) FROM lv WHERE datecloture IS NOT NULL"); }
  bool ligneDuJournal(std::wstring const& morceau) const {
    for (std::wstring const& l : journal.lignes())
      if (l.find(morceau) != std::wstring::npos) return true;
    return false;
  }

  // A relay in front of the test server, whose connection becomes the
  // default one; `garder` keeps the server side of the links it cuts.
  static std::unique_ptr<Relais> relaisParDefaut(bool garder = false) {
    auto relais = Relais::versSocket(BaseDeTest::hote() + "/.s.PGSQL." + BaseDeTest::port());
    relais->gardeSessionsPerdues(garder);
    bd::Bdd::InitBD(connexionParRelais(base(), relais->port()), L"relais");
    bd::Bdd::ChangeDefaut(L"relais");
    return relais;
  }

  // How long a closing waits for the session that holds its closing, as
  // the database's setting for the sessions opened while the object lives.
  class AttenteDeCloture {
   public:
    explicit AttenteDeCloture(char const* duree) {
      execute(std::string("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET zyl.attente_cloture = ''") + duree +
              "''', current_database()); END $$");
    }
    ~AttenteDeCloture() {
      execute("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I RESET zyl.attente_cloture', current_database()); END $$");
    }
    AttenteDeCloture(AttenteDeCloture const&) = delete;
    AttenteDeCloture& operator=(AttenteDeCloture const&) = delete;
  };

  // A closing through the relay whose link is cut for good where the
  // closing clears its marks, once its file is published: the answer lost
  // after the server cleared them, or the link cut before the server got
  // the clearing. Returns the clerk's message; the test's own connection
  // is the default again.
  std::wstring clotureCoupeeAuxMarques(Relais& relais, bool avantServeur) {
    TFLVEnCours* f = ouvre();
    if (avantServeur) {
      relais.coupeAvant("SET jetoncloture = NULL", true);
    } else {
      // Its COMMIT's answer: the statement alone runs in a transaction of
      // the connection's, whose lost end the server alone knows.
      relais.perdReponse("COMMIT;", {}, true, "SET jetoncloture = NULL");
    }
    clotureAvecReponse(f, true);
    EXPECT_EQ(relais.pertes(), 1);
    std::wstring const texte = fermeMessage().second;
    f->Close();
    bd::Bdd::ChangeDefaut(L"essai");
    return texte;
  }
  // What the clerk then reads of the file.
  static std::wstring fichierEcrit(fs::path const& fichier) {
    return L"Le fichier DISPOR " + fichier.wstring() +
           L" est écrit : ses lettres de voiture s'impriment à la prochaine clôture, ou depuis « Réimpressions » si "
           L"elle ne les imprime pas.";
  }

  // A second workstation's connection, "poste2" to bd::Bdd.
  boost::shared_ptr<bd::Sgbd> deuxiemePoste() {
    auto poste = creePostgres(base(), L"poste2");
    poste->Connecte(L"chargeur_test poste2");
    bd::Bdd::InitBD(poste, L"poste2");
    return poste;
  }

  // The note closed by another workstation (a program of its own) into
  // that DISPOR folder, the program killed once the name of its file is
  // recorded, before the file is published.
  void clotureArreteeAvantPublication(int id, fs::path const& dossier) {
    PostesEnsemble premier(1, [&](int, std::function<void()> const& depart) {
      ::setenv("ZYL_PANNE", "cloture-avant-publication", 1);
      regle(L"dispor", L"dossier", toUtf16(dossier.string()));
      auto sgbd = creePostgres(base(), L"posteA");
      sgbd->Connecte(L"chargeur_test posteA");
      bd::Bdd::InitBD(sgbd, L"posteA");
      bd::Bdd::ChangeDefaut(L"posteA");
      metier::ListeObjets const lvs = bavrin::lv::Cherche(sgbd, id);
      depart();
      chargeur::clotureEtEnvoi(lvs, nullptr);
    });
    ASSERT_EQ(premier.attend(), 1) << "the program ends at the fault point";
  }

  // Waits until no session of the server holds a closing (the session of
  // a cut link or of a program killed has ended), at most 10 s.
  static void attendSansCloture() {
    for (int essai = 0; essai < 1000; ++essai) {
      if (valeur("SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database WHERE l.locktype = "
                 "'advisory' AND d.datname = current_database()") == "0")
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "a session still holds a closing";
  }

  // The demo's command: the data root of the test (the folder of "conf")
  // with the folders scripts/run makes, its DISPOR folder "dispor" and the
  // command's place in "scripts".
  static fs::path racineDesDonnees() {
    return fs::path(toUtf8(chemins::fichierConfiguration(L"chargeur.xml"))).parent_path().parent_path();
  }
  static fs::path commandeDeLaDemo() {
    fs::path const racine = racineDesDonnees();
    for (char const* dossier : {"scripts", "dispor", "logs"}) fs::create_directories(racine / dossier);
    return racine / "scripts" / "envoi-dispor.sh";
  }
  // The command installed at that place by scripts/run's own function.
  static void installeCommandeDeLaDemo(fs::path const& fichier) {
    int code = -1;
    std::string const sortie =
        lance({"bash", "-c",
               "source \"$1/scripts/lib/common.sh\" && source \"$1/scripts/lib/demo.sh\" && "
               "zyl_demo_envoi_dispor \"$2\"",
               "installation", std::getenv("ZYL_SOURCE_DIR"), fichier.string()},
              &code);
    ASSERT_EQ(code, 0) << sortie;
  }
  // Sets a key of "chargeur.xml" and writes the file, as "Paramètres" does
  // once validated: the command reads it there.
  static void regleEtEnregistre(std::wstring const& section, std::wstring const& cle, std::wstring const& valeur) {
    regle(section, cle, valeur);
    params::Parametres::get(chemins::fichierConfiguration(L"chargeur.xml"));
    params::Parametres::save();
  }
  // The DISPOR settings scripts/run writes: the root's "dispor", the
  // command through /bin/sh. Returns the command's setting.
  static std::wstring regleLaCommandeDeLaDemo() {
    regleEtEnregistre(L"dispor", L"dossier", toUtf16((racineDesDonnees() / "dispor").string()));
    std::wstring const reglage = toUtf16("/bin/sh '" + commandeDeLaDemo().string() + "'");
    regleEtEnregistre(L"dispor", L"script", reglage);
    return reglage;
  }
  using S = std::vector<std::string>;
  // The names logs/envois-dispor.log says were sent, in its order.
  static S envois() {
    fs::path const journal = racineDesDonnees() / "logs" / "envois-dispor.log";
    S noms;
    std::istringstream lignes(fs::exists(journal) ? lit(journal) : std::string());
    for (std::string jour, heure, nom; lignes >> jour >> heure >> nom;) noms.push_back(nom);
    return noms;
  }
  // The names in a folder but a DISPOR folder's identity, sorted; none
  // when it is missing.
  static S noms(fs::path const& dossier) {
    S n;
    if (!fs::is_directory(dossier)) return n;
    for (auto const& f : fs::directory_iterator(dossier)) {
      if (f.path().filename() != kIdentite) n.push_back(f.path().filename().string());
    }
    std::sort(n.begin(), n.end());
    return n;
  }

  DossierTemporaire dispor_{"dispor"};
  fs::path marqueur_;
};

TEST_F(ClotureLV, LaQuestionCompteLaSelectionEtNonNeChangeRien) {
  note("Messagerie", "Dépôt", "ALICE");
  note("Messagerie", "Dépôt", "BRUNO");
  note("Messagerie", "Dépôt", "CHLOE");
  TFLVEnCours* f = ouvre();
  EXPECT_EQ(clotureAvecReponse(f, false), L"Voulez-vous vraiment clôturer ces 3 lettres de voiture ? ");
  EXPECT_EQ(f->Liste->SelectedCount(), 3) << "an empty selection meant the whole list";
  EXPECT_EQ(fermees(), "0");
  clique(f->Aucun);
  f->Liste->SetChecked(1, true);
  EXPECT_EQ(clotureAvecReponse(f, false), L"Voulez-vous vraiment clôturer cette lettre de voiture ? ");
  EXPECT_EQ(f->Liste->SelectedCount(), 1);
  EXPECT_TRUE(fichiersDispor().empty());
  f->Close();
}

TEST_F(ClotureLV, UnLotParGroupeLeFichierDisporLaCommandeEtLesDocuments) {
  std::wstring const l1 = note("Express", "Locale", "ALICE", 3000);
  std::wstring const l2 = note("Express", "Locale", "BRUNO", 1000);
  std::wstring const d1 = note("Messagerie", "Dépôt", "CHLOE");
  std::wstring const d2 = note("Messagerie", "Dépôt", "DAVID");
  std::wstring const d3 = note("Messagerie", "Dépôt", "EMILE", 1000, "ENTREPOT VENISSIEUX");
  TFLVEnCours* f = ouvre();
  EXPECT_EQ(clotureAvecReponse(f, true), L"Voulez-vous vraiment clôturer ces 5 lettres de voiture ? ");
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);

  // Three groups: the two flows from the head office, the depot flow from
  // the warehouse; one batch and one call each.
  EXPECT_EQ(fermees(), "5");
  EXPECT_EQ(valeur("SELECT count(DISTINCT numerolot) FROM lv"), "3");
  EXPECT_EQ(valeur("SELECT max(n) FROM (SELECT count(DISTINCT numerolot) AS n FROM lv "
                   "GROUP BY idflux, idadresseexpedition) g"),
            "1");
  EXPECT_EQ(valeur("SELECT count(*) FROM appelroutine WHERE routine = 'cloture'"), "3");
  EXPECT_EQ(valeur("SELECT count(DISTINCT argument) FROM appelroutine WHERE routine = 'cloture'"), "3");

  // One interchange of three messages, ISO 8859-1 with CR LF after every
  // segment but the last.
  auto const fichiers = fichiersDispor();
  ASSERT_EQ(fichiers.size(), 1u);
  EXPECT_TRUE(std::regex_match(fichiers[0].filename().string(), std::regex("dispor[0-9]{14}\\.edi")))
      << fichiers[0];
  int code = -1;
  lance({"iconv", "-f", "ISO-8859-1", "-t", "UTF-8", fichiers[0].string()}, &code);
  EXPECT_EQ(code, 0);
  std::string const octets = lit(fichiers[0]);
  EXPECT_EQ(std::regex_search(octets, std::regex("[^\r]\n")), false);
  EXPECT_NE(octets.find("'\r\nUNH"), std::string::npos);
  std::string const json =
      lance({"python3", std::string(std::getenv("ZYL_SOURCE_DIR")) + "/edi/dispor/tests/lit_edifact.py",
             fichiers[0].string()},
            &code);
  ASSERT_EQ(code, 0) << json;
  auto const segments = nlohmann::json::parse(json).at("segments");
  int messages = 0;
  int dansMessage = 0;
  for (auto const& s : segments) {
    std::string const etiquette = s.at(0).at(0).get<std::string>();
    if (etiquette == "UNH") {
      ++messages;
      dansMessage = 0;
    }
    ++dansMessage;
    if (etiquette == "UNT") {
      EXPECT_EQ(s.at(1).at(0).get<std::string>(), std::to_string(dansMessage));
    }
  }
  EXPECT_EQ(messages, 3);

  // The command ran, its output logged.
  EXPECT_TRUE(fs::exists(marqueur_));
  EXPECT_TRUE(ligneDuJournal(L"sortie-du-script")) << journal.brut();

  // The local flow's notes, stamped printed; one flow journal per depot
  // group.
  auto const locales = documents("2 lettres de voiture du flux Express");
  ASSERT_EQ(locales.size(), 1u);
  std::string const texte = textePdf(locales[0]);
  for (std::wstring const& n : {l1, l2}) EXPECT_NE(texte.find(toUtf8(n)), std::string::npos) << texte;
  EXPECT_EQ(documents("Journal du flux Messagerie").size(), 2u);
  EXPECT_EQ(documents().size(), 3u);
  EXPECT_EQ(valeur("SELECT string_agg(numero, ',' ORDER BY numero) FROM lv WHERE dateimpression IS NOT NULL"),
            toUtf8(l1 < l2 ? l1 + L"," + l2 : l2 + L"," + l1));
  (void)d1, (void)d2, (void)d3;

  // The closed notes have left the list.
  EXPECT_TRUE(champs(f).empty());
  EXPECT_EQ(f->GetCaption(), L"essai - En cours - 0 lettre de voiture, 0 colis pour 0 kg.");
  f->Close();
}

// A DISPOR folder that cannot take the file: the notes stay closed, nothing
// follows, the clerk is told; they go with the first closing that can
// write its file. A closing that fails in taking them over, before its own
// script, says nothing of notes it could have closed: before, it said
// that the next closing would send them.
TEST_F(ClotureLV, UnDossierDisporImpossibleLaisseLesLettresALaClotureSuivante) {
  std::ofstream(dispor_.chemin() / "plein") << "un fichier";
  regle(L"dispor", L"dossier", toUtf16((dispor_.chemin() / "plein" / "sous").string()));
  note("Express", "Locale", "ALICE");
  note("Messagerie", "Dépôt", "BRUNO");
  TFLVEnCours* f = ouvre();
  clotureAvecReponse(f, true);
  auto const [titre, texte] = fermeMessage();
  EXPECT_EQ(titre, L"Erreur");
  EXPECT_EQ(texte.rfind(L"Impossible d'écrire le fichier DISPOR ", 0), 0u) << toUtf8(texte);
  EXPECT_NE(texte.find(L"\n\nLes lettres de voiture que cette clôture a pu clôturer seront envoyées et imprimées "
                       L"par la prochaine clôture."),
            std::wstring::npos)
      << toUtf8(texte);
  EXPECT_EQ(fermees(), "2");
  EXPECT_FALSE(fs::exists(marqueur_)) << "no command";
  EXPECT_TRUE(documents().empty()) << "nothing printed";
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE dateimpression IS NOT NULL"), "0");
  EXPECT_TRUE(champs(f).empty()) << "closed, they leave the list";
  f->Close();

  // A next closing meeting the same folder fails the same way, and leaves
  // them to the one after; failing before it sent its own script, it
  // promises nothing of notes it did not close.
  TFLVEnCours* suivante = ouvre();
  clotureAvecReponse(suivante, true);
  std::wstring const texteSuivante = fermeMessage().second;
  EXPECT_EQ(texteSuivante.rfind(L"Impossible d'écrire le fichier DISPOR ", 0), 0u);
  EXPECT_EQ(texteSuivante.find(L"seront envoyées"), std::wstring::npos) << toUtf8(texteSuivante);
  EXPECT_FALSE(fs::exists(marqueur_));
  EXPECT_TRUE(documents().empty());

  // The folder set right, the next closing, with nothing of its own to
  // close, sends and prints them, once. Before, they were never sent.
  regle(L"dispor", L"dossier", toUtf16((dispor_.chemin() / "sortie").string()));
  EXPECT_TRUE(champs(suivante).empty());
  clotureAvecReponse(suivante, true);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
  auto const fichiers = fichiersDispor();
  ASSERT_EQ(fichiers.size(), 1u);
  EXPECT_EQ(notesDuFichier(fichiers[0]), valeur("SELECT string_agg(numero, ',' ORDER BY numero) FROM lv"));
  EXPECT_TRUE(fs::exists(marqueur_));
  EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), 1u);
  EXPECT_EQ(documents("Journal du flux Messagerie").size(), 1u);
  EXPECT_EQ(documents().size(), 2u);
  // Once by each closing that took them.
  EXPECT_EQ(journal.compte(L"ATTENTION 2 lettres de voiture clôturées par une clôture interrompue sont envoyées et "
                           L"imprimées par celle-ci."),
            2)
      << journal.brut();

  // And only once.
  clotureAvecReponse(suivante, true);
  EXPECT_EQ(fermeMessage().second, L"Aucune lettre de voiture à clôturer.");
  EXPECT_EQ(fichiersDispor().size(), 1u);
  EXPECT_EQ(documents().size(), 2u);
  suivante->Close();
}

// A command setting that is empty, or made of blanks only (typed or
// pasted: spaces, a tab, a non-breaking space), runs nothing, and the
// documents print. Before, blanks ran as a command line and every closing
// failed with "Impossible d'exécuter    car CreateProcess a échoué."
TEST_F(ClotureLV, UnScriptVideNeLanceRienEtLesDocumentsSImpriment) {
  std::size_t fois = 0;
  for (std::wstring const script : {L"", L"   ", L"\t \u00a0\u202f "}) {
    SCOPED_TRACE(toUtf8(script));
    regle(L"dispor", L"script", script);
    note("Express", "Locale", "ALICE");
    TFLVEnCours* f = ouvre();
    clotureAvecReponse(f, true);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
    ++fois;
    EXPECT_EQ(fichiersDispor().size(), fois);
    EXPECT_FALSE(fs::exists(marqueur_));
    EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), fois);
    f->Close();
  }
}

TEST_F(ClotureLV, UnNomDejaPrisAttendUneSecondeLibre) {
  note("Messagerie", "Dépôt", "ALICE");
  TFLVEnCours* f = ouvre();
  // The names of this second and the next three are taken.
  std::vector<std::pair<fs::path, std::string>> plantes;
  for (int k = 0; k < 4; ++k) {
    fs::path const p = dispor_.chemin() / "sortie" / nomDispor(k);
    std::string const contenu = "ancien " + std::to_string(k);
    std::ofstream(p, std::ios::binary) << contenu;
    plantes.emplace_back(p, contenu);
  }
  clotureAvecReponse(f, true);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
  for (auto const& [p, contenu] : plantes) EXPECT_EQ(lit(p), contenu) << p;
  auto const fichiers = fichiersDispor();
  ASSERT_EQ(fichiers.size(), 5u);
  // Sorted by name, so by time: the new file comes after every planted one.
  EXPECT_EQ(fichiers.back().filename().string() > plantes.back().first.filename().string(), true);
  EXPECT_NE(lit(fichiers.back()).find("UNH"), std::string::npos);
  f->Close();
}

// A DISPOR file sent leaves the folder (the demo's command moves it to
// dispor/envoyes, a carrier's may upload it and remove it), and its name
// stays used: closings of other workstations in that same second write
// their notes under the next seconds' names, each file holding its own
// notes, and the notes tell which file they went in. Before, the name was
// free again once its file had left: the carrier took two files of one
// name, and the second, uploaded over the first, lost the first closing's
// notes.
TEST_F(ClotureLV, UnNomEnvoyeNeSertPasUneSecondeFois) {
  HorlogeFixe const horloge("2026-12-14 17:05:00");
  auto poste2 = creePostgres(base(), L"poste2");
  poste2->Connecte(L"chargeur_test poste2");
  bd::Bdd::InitBD(poste2, L"poste2");
  fs::path const envoyes = dispor_.chemin() / "envoyes";
  fs::create_directory(envoyes);
  std::map<std::string, std::string> attendus;
  for (int rang = 0; rang < 3; ++rang) {
    SCOPED_TRACE(rang);
    std::wstring const numero = note("Express", "Locale", "CLIENT" + std::to_string(rang));
    bd::Bdd::ChangeDefaut(rang % 2 == 0 ? L"essai" : L"poste2");
    TFLVEnCours* f = ouvre();
    clotureAvecReponse(f, true);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
    f->Close();
    bd::Bdd::ChangeDefaut(L"essai");
    ASSERT_EQ(fichiersDispor().size(), 1u);
    fs::path const fichier = fichiersDispor().front();
    EXPECT_EQ(fichier.filename().string(), "dispor2026121417050" + std::to_string(rang) + ".edi");
    EXPECT_EQ(valeur("SELECT fichiercloture FROM lv WHERE numero = '" + toUtf8(numero) + "'"), fichier.string());
    fs::rename(fichier, envoyes / fichier.filename());
    attendus[fichier.filename().string()] = toUtf8(numero);
  }
  std::map<std::string, std::string> envoyees;
  for (auto const& f : fs::directory_iterator(envoyes)) envoyees[f.path().filename().string()] = notesDuFichier(f);
  EXPECT_EQ(envoyees, attendus);
}

// The name a closing recorded is its own: its recording sent again after a
// lost answer on a renewed link, or its claim taken over by another
// workstation's closing once its link is lost for good after the server
// committed the name, and the file goes out under that very name, once,
// with its notes, printed once. A recording lost before its COMMIT with
// the link gone for good recorded nothing once its session ends: the
// closing that takes the notes over writes them under a name of its own,
// and the claim left behind, hidden, never goes out.
TEST_F(ClotureLV, LeNomRetenuParUneClotureResteLeSien) {
  HorlogeFixe const horloge("2026-12-14 17:05:00");
  regle(L"dispor", L"script", toUtf16("echo commande >> '" + marqueur_.string() + "'"));
  fs::path const sortie = dispor_.chemin() / "sortie";
  struct {
    char const* quoi;
    bool renouvelable;
    // The answer lost is that of the recording's COMMIT, not of the
    // statement.
    bool commit;
    char const* publie;
    std::vector<fs::path> laisses;
  } const cas[] = {
      {"lien renouvelé", true, false, "dispor20261214170500.edi", {}},
      {"sans retour, le nom enregistré", false, true, "dispor20261214170500.edi", {}},
      {"sans retour, rien d'enregistré", false, false, "dispor20261214170501.edi",
       {sortie / ".dispor20261214170500.edi.reserve"}},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.quoi);
    fs::path const attendu = sortie / c.publie;
    std::wstring const numero = note("Express", "Locale", "ALICE");
    auto const relais = relaisParDefaut();
    std::string const serveur = toUtf8(premiere(*bd::Bdd::BD(), L"SELECT pg_backend_pid()"));
    TFLVEnCours* f = ouvre();
    if (c.commit) {
      relais->perdReponse("COMMIT;", {}, !c.renouvelable, "UPDATE lv SET fichiercloture");
    } else {
      relais->perdReponse("UPDATE lv SET fichiercloture", {}, !c.renouvelable);
    }
    clotureAvecReponse(f, true);
    EXPECT_EQ(relais->pertes(), 1);
    std::wstring const texte = fermeMessage().second;
    f->Close();
    bd::Bdd::ChangeDefaut(L"essai");
    if (c.renouvelable) {
      EXPECT_EQ(texte, L"");
    } else {
      EXPECT_FALSE(texte.empty());
      // The file waits, whole, under the claim of its name.
      EXPECT_EQ(fichiersDispor(), std::vector<fs::path>{sortie / ".dispor20261214170500.edi.reserve"});
      tueServeur(serveur);
      f = ouvre();
      clotureAvecReponse(f, true);
      EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
      f->Close();
    }
    std::vector<fs::path> fichiers = c.laisses;
    fichiers.push_back(attendu);
    EXPECT_EQ(fichiersDispor(), fichiers);
    EXPECT_EQ(notesDuFichier(attendu), toUtf8(numero));
    EXPECT_EQ(valeur("SELECT fichiercloture FROM lv"), attendu.string());
    EXPECT_EQ(lit(marqueur_), "commande\n");
    EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), 1u);
    EXPECT_EQ(documents().size(), 1u);

    for (auto const& d : documents()) fs::remove(d);
    for (auto const& fichier : fichiers) fs::remove(fichier);
    fs::remove(marqueur_);
    execute("DELETE FROM lv");
  }
}

// A print order that is no sort list, or that calls a function a sort has
// no use for: an ERREUR line, the library's order, and the closing ends.
TEST_F(ClotureLV, UneCleDeTriInvalideDonneLOrdreDeLaBibliotheque) {
  regle(L"dispor", L"generationCloture", L"0");
  for (std::wstring const cle : {L"numero; DROP TABLE lv", L"COALESCE(pg_sleep(1), 0)"}) {
    SCOPED_TRACE(toUtf8(cle));
    regle(L"encours", L"cleTriImpression", cle);
    std::wstring const leger = note("Express", "Locale", "ALICE", 1000);
    std::wstring const lourd = note("Express", "Locale", "BRUNO", 9000);
    TFLVEnCours* f = ouvre();
    clotureAvecReponse(f, true);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
    EXPECT_EQ(journal.compte(L"ERREUR Clé de tri invalide dans encours/cleTriImpression de chargeur.xml : " + cle), 1)
        << journal.brut();
    auto const faits = documents("2 lettres de voiture du flux Express");
    ASSERT_EQ(faits.size(), 1u);
    std::string const texte = textePdf(faits[0]);
    // The heaviest first.
    EXPECT_LT(texte.find(toUtf8(lourd)), texte.find(toUtf8(leger))) << texte;
    EXPECT_TRUE(fichiersDispor().empty());
    EXPECT_EQ(fermees(), "2");
    f->Close();
    for (auto const& d : documents()) std::filesystem::remove(d);
    execute("DELETE FROM lv");
  }
}

// A print order of the right form that the server refuses (a misspelt
// column, a position outside the select list, a call without its
// argument): the line names the key and the server's sentence, the notes
// print in the library's order, and the closing goes on to its DISPOR file,
// its command, the notes of the local flow and the journal of the depot
// flow. Before, the reload failed after the notes were closed and nothing
// followed. A valid order keeps its order, without a line.
TEST_F(ClotureLV, UneCleDeTriRefuseeParLeServeurNArretePasLaCloture) {
  struct Cas {
    std::wstring cle;
    std::wstring serveur;  // empty: not refused
  };
  std::vector<Cas> const cas = {
      {L"poidtotal DESC", L"column \"poidtotal\" does not exist"},
      {L"0", L"ORDER BY position 0 is not in select list"},
      {L"LOWER()", L"function lower() does not exist"},
      {L"poidstotal ASC", L""},
  };
  std::wstring const refusee =
      L"ERREUR Clé de tri refusée par le serveur dans chargeur.xml encours/cleTriImpression : ";
  auto const refus = [&] {
    int n = 0;
    for (std::wstring const& l : journal.lignes()) n += l.rfind(refusee, 0) == 0 ? 1 : 0;
    return n;
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.cle));
    int const avant = refus();
    regle(L"encours", L"cleTriImpression", c.cle);
    std::wstring const leger = note("Express", "Locale", "ALICE", 1000);
    std::wstring const lourd = note("Express", "Locale", "BRUNO", 9000);
    std::wstring const depot = note("Messagerie", "Dépôt", "CHLOE");
    TFLVEnCours* f = ouvre();
    clotureAvecReponse(f, true);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
    EXPECT_EQ(refus(), avant + (c.serveur.empty() ? 0 : 1)) << journal.brut();
    if (!c.serveur.empty()) {
      EXPECT_TRUE(journal.contient(refusee + c.cle + L" : " + c.serveur)) << journal.brut();
    }
    EXPECT_EQ(fermees(), "3");
    EXPECT_EQ(fichiersDispor().size(), 1u);
    EXPECT_TRUE(fs::exists(marqueur_)) << "the command ran";
    auto const locales = documents("2 lettres de voiture du flux Express");
    ASSERT_EQ(locales.size(), 1u);
    std::string const texte = textePdf(locales[0]);
    bool const leLourdDAbord = texte.find(toUtf8(lourd)) < texte.find(toUtf8(leger));
    EXPECT_EQ(leLourdDAbord, !c.serveur.empty()) << "the library's order: the heaviest first; " << texte;
    auto const journaux = documents("Journal du flux Messagerie");
    ASSERT_EQ(journaux.size(), 1u);
    EXPECT_NE(textePdf(journaux[0]).find(toUtf8(depot)), std::string::npos);
    EXPECT_TRUE(champs(f).empty()) << "the list reloaded";
    f->Close();
    for (auto const& d : documents()) fs::remove(d);
    for (auto const& d : fichiersDispor()) fs::remove(d);
    fs::remove(marqueur_);
    execute("DELETE FROM lv");
  }
}

// The DISPOR file published, then, before the closing's marks are cleared,
// its link lost for good (the relay cuts it as the clearing goes out, and
// the server cannot be reached again) or its program killed there (a
// program of its own, stopped at the fault point of test builds): the
// notes keep their marks. A second closing, on another workstation, takes
// them over, finds their file published and only prints them: the notes
// are in exactly one DISPOR file, printed once, the command run once. The
// clerk of the first closing read that the file is written and where its
// notes print. Before, the second closing wrote them into a second DISPOR
// file, with the same interchange reference: the carrier took the
// shipment twice.
TEST_F(ClotureLV, UnFichierPublieAvantUneCoupureNEstJamaisEcritDeuxFois) {
  regle(L"dispor", L"script", toUtf16("echo commande >> '" + marqueur_.string() + "'"));
  auto poste2 = creePostgres(base(), L"poste2");
  poste2->Connecte(L"chargeur_test poste2");
  bd::Bdd::InitBD(poste2, L"poste2");
  for (bool const arret : {false, true}) {
    SCOPED_TRACE(arret ? "programme arrêté" : "lien perdu");
    std::wstring const locale = note("Express", "Locale", "ALICE");
    std::wstring const depot = note("Messagerie", "Dépôt", "BRUNO");
    std::string const attendues = toUtf8(locale < depot ? locale + L"," + depot : depot + L"," + locale);
    if (arret) {
      std::vector<int> ids;
      for (std::wstring const& numero : {locale, depot})
        ids.push_back(std::stoi(valeur("SELECT id FROM lv WHERE numero = '" + toUtf8(numero) + "'")));
      PostesEnsemble programme(1, [&](int, std::function<void()> const& depart) {
        ::setenv("ZYL_PANNE", "cloture-apres-publication", 1);
        auto sgbd = creePostgres(base(), L"arrete");
        sgbd->Connecte(L"chargeur_test arrete");
        bd::Bdd::InitBD(sgbd, L"arrete");
        bd::Bdd::ChangeDefaut(L"arrete");
        metier::ListeObjets lvs;
        for (int id : ids) {
          for (auto const& n : bavrin::lv::Cherche(sgbd, id)) lvs.push_back(n);
        }
        depart();
        chargeur::clotureEtEnvoi(lvs, nullptr);
      });
      EXPECT_EQ(programme.attend(), 1) << "the program ends at the fault point";
    } else {
      auto const relais = relaisParDefaut();
      std::wstring const texte = clotureCoupeeAuxMarques(*relais, true);
      ASSERT_EQ(fichiersDispor().size(), 1u);
      EXPECT_NE(texte.find(fichierEcrit(fichiersDispor().front())), std::wstring::npos) << toUtf8(texte);
    }
    // Published; nothing sent nor printed yet; the marks kept.
    ASSERT_EQ(fichiersDispor().size(), 1u);
    fs::path const fichier = fichiersDispor().front();
    std::string const contenu = lit(fichier);
    EXPECT_EQ(notesDuFichier(fichier), attendues);
    EXPECT_FALSE(fs::exists(marqueur_));
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "2");
    attendSansCloture();

    // Another workstation's closing, with nothing of its own to close.
    bd::Bdd::ChangeDefaut(L"poste2");
    TFLVEnCours* suivante = ouvre();
    EXPECT_TRUE(champs(suivante).empty());
    clotureAvecReponse(suivante, true);
    auto const [titreSuivante, texteSuivante] = fermeMessage();
    EXPECT_EQ(texteSuivante, L"") << toUtf8(titreSuivante);
    suivante->Close();
    bd::Bdd::ChangeDefaut(L"essai");
    EXPECT_EQ(fichiersDispor(), std::vector<fs::path>{fichier}) << "written once";
    EXPECT_EQ(lit(fichier), contenu);
    EXPECT_EQ(lit(marqueur_), "commande\n");
    EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), 1u);
    EXPECT_EQ(documents("Journal du flux Messagerie").size(), 1u);
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");
    EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE fichiercloture = '" + fichier.string() + "'"), "2");
    EXPECT_TRUE(journal.contient(L"INFO Le fichier DISPOR " + fichier.wstring() +
                                 L" de la clôture interrompue était publié : ses lettres de voiture ne sont pas "
                                 L"écrites une seconde fois."))
        << journal.brut();

    for (auto const& d : documents()) fs::remove(d);
    for (auto const& d : fichiersDispor()) fs::remove(d);
    fs::remove(marqueur_);
    execute("DELETE FROM lv");
  }
}

// The link of a closing cut after its file is published and before its
// marks are cleared, the server keeping the session of the cut link (it
// has not learnt yet that its client went away): the closing stays held,
// and no closing can take its notes over. The next closings name them, by
// their count, in their message and in an ATTENTION line, whether they
// close notes of their own or none; once the server lets the session go,
// the next closing prints them, and writes no second file. Before, the
// closings passed over them without a word, though the clerk had read that
// the next closing would print them.
TEST_F(ClotureLV, DesLettresTenuesParUneSessionGardeeSontNommees) {
  note("Express", "Locale", "ALICE");
  auto const relais = relaisParDefaut(true);
  clotureCoupeeAuxMarques(*relais, true);
  ASSERT_EQ(fichiersDispor().size(), 1u);

  std::wstring const tenue =
      L"1 lettre de voiture clôturée par une autre session du serveur est encore tenue par elle (une clôture en "
      L"cours, ou le lien coupé d'un poste, que le serveur garde encore) : elle n'est ni envoyée ni imprimée par "
      L"cette clôture ; elle le sera par celle qui la tient, ou par une prochaine clôture une fois cette session "
      L"fermée.";
  TFLVEnCours* f = ouvre();
  clotureAvecReponse(f, true);
  EXPECT_EQ(fermeMessage().second, chargeur::texteAucuneACloturer + L"\n\n" + tenue);
  EXPECT_EQ(journal.compte(L"ATTENTION " + tenue), 1) << journal.brut();
  f->Close();
  std::wstring const depot = note("Messagerie", "Dépôt", "BRUNO");
  f = ouvre();
  clotureAvecReponse(f, true);
  EXPECT_EQ(fermeMessage().second, tenue);
  EXPECT_EQ(journal.compte(L"ATTENTION " + tenue), 2) << journal.brut();
  EXPECT_EQ(fichiersDispor().size(), 2u);
  EXPECT_EQ(documents("Journal du flux Messagerie").size(), 1u);
  EXPECT_EQ(documents().size(), 1u);
  f->Close();

  relais->libereSessionsGardees();
  attendSansCloture();
  f = ouvre();
  clotureAvecReponse(f, true);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
  EXPECT_EQ(fichiersDispor().size(), 2u) << "no second file";
  EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), 1u);
  EXPECT_EQ(documents().size(), 2u);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");
  f->Close();
}

// The demo's command as an earlier scripts/run installed it, byte for
// byte: it logged the newest file of the folder at every run.
constexpr char const* kCommandeDemoAvant = R"avant(#!/bin/sh
# The demo's command after a closing that wrote a DISPOR file (chargeur.xml,
# dispor/script). A carrier's installation sends the file to the carrier
# here; the demo only says which file it would send: on its output, which
# the closing's progress window and the host's log show, and in
# logs/envois-dispor.log of the data root. It changes nothing else.
racine=$(cd "$(dirname "$0")/.." && pwd)
fichier=$(ls -1t "$racine/dispor" 2>/dev/null | grep -v '\.tmp$' | head -n 1)
if [ -z "$fichier" ]; then
  echo "Aucun fichier DISPOR à envoyer."
  exit 0
fi
echo "Fichier DISPOR prêt à envoyer : $fichier"
printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$fichier" >> "$racine/logs/envois-dispor.log"
)avant";

// The demo's command as scripts/run installs it (through its own function,
// which replaces the commands earlier demos installed and keeps one the
// user wrote), with the settings it writes, on disk as "Paramètres" writes
// them: run after every closing with no file name, it sends each DISPOR
// file of the settings' folder once (a line of logs/envois-dispor.log) and
// sets it aside in its "envoyes". A closing, then an empty closing: the
// file sent once. Two closings a second apart, the first one's command
// missing: the second's sends both files, once each. Two runs at once
// never send one file twice, and names beginning with "." (a file being
// written, a claim) are left alone. The folder changed in the settings
// (with Windows separators, as the program reads them too): the next
// closing's file is sent from there. Before, the command named the newest
// file of the folder at every run: the empty closing sent the file again,
// and of two files only the newest went; then it sent only from the root's
// "dispor", and said "Aucun fichier DISPOR à envoyer." once the folder was
// changed.
TEST_F(ClotureLV, LaCommandeDeLaDemoEnvoieChaqueFichierUneFois) {
  HorlogeFixe horloge("2026-12-14 17:05:00");
  fs::path const racine = racineDesDonnees();
  fs::path const commande = commandeDeLaDemo();
  fs::path const precedente = racine / "scripts" / "precedente.sh";
  fs::path const aMoi = racine / "scripts" / "a-moi.sh";
  // The roots of earlier demos, with the commands they installed:
  // replaced, where a command of the user's own stays.
  std::ofstream(commande, std::ios::binary) << kCommandeDemoAvant;
  fs::copy_file(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/tests/demo-precedente/envoi-dispor.sh",
                precedente);
  std::ofstream(aMoi, std::ios::binary) << kCommandeDemoAvant << "# a moi\n";
  for (fs::path const& f : {commande, precedente, aMoi}) installeCommandeDeLaDemo(f);
  std::string const installee = lit(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "scripts/lib/envoi-dispor.sh");
  EXPECT_EQ(lit(commande), installee);
  EXPECT_EQ(lit(precedente), installee);
  EXPECT_EQ(lit(aMoi), kCommandeDemoAvant + std::string("# a moi\n"));
  std::wstring const reglage = regleLaCommandeDeLaDemo();
  auto const clos = [&] {
    TFLVEnCours* f = ouvre();
    clotureAvecReponse(f, true);
    auto const vu = fermeMessage();
    f->Close();
    return vu.second;
  };

  std::wstring const a = note("Express", "Locale", "ALICE");
  EXPECT_EQ(clos(), L"");
  EXPECT_EQ(envois(), S{"dispor20261214170500.edi"});
  EXPECT_EQ(noms(racine / "dispor"), S{"envoyes"});
  EXPECT_EQ(notesDuFichier(racine / "dispor" / "envoyes" / "dispor20261214170500.edi"), toUtf8(a));
  EXPECT_EQ(clos(), chargeur::texteAucuneACloturer);
  EXPECT_EQ(envois(), S{"dispor20261214170500.edi"}) << "sent again";
  EXPECT_TRUE(ligneDuJournal(L"Aucun fichier DISPOR à envoyer.")) << journal.brut();

  horloge.avance(std::chrono::seconds(1));
  regleEtEnregistre(L"dispor", L"script", toUtf16((racine / "scripts" / "absent.sh").string()));
  std::wstring const b = note("Messagerie", "Dépôt", "BRUNO");
  EXPECT_EQ(clos().rfind(L"Impossible d'exécuter ", 0), 0u);
  horloge.avance(std::chrono::seconds(1));
  regleEtEnregistre(L"dispor", L"script", reglage);
  std::wstring const c = note("Messagerie", "Dépôt", "CHLOE");
  EXPECT_EQ(clos(), L"");
  EXPECT_EQ(envois(), (S{"dispor20261214170500.edi", "dispor20261214170501.edi", "dispor20261214170502.edi"}));
  EXPECT_EQ(noms(racine / "dispor" / "envoyes"),
            (S{"dispor20261214170500.edi", "dispor20261214170501.edi", "dispor20261214170502.edi"}));
  EXPECT_EQ(notesDuFichier(racine / "dispor" / "envoyes" / "dispor20261214170501.edi"), toUtf8(b));
  EXPECT_EQ(notesDuFichier(racine / "dispor" / "envoyes" / "dispor20261214170502.edi"), toUtf8(c));

  // Twelve files, a file being written and a claim; four runs at once.
  S attendus = envois();
  for (int k = 10; k < 22; ++k) {
    std::string const nom = "dispor202612141800" + std::to_string(k) + ".edi";
    std::ofstream(racine / "dispor" / nom) << "UNA:+,? '";
    attendus.push_back(nom);
  }
  std::ofstream(racine / "dispor" / ".dispor20261214190000.edi.Ab12Cd.tmp") << "UNA";
  std::ofstream(racine / "dispor" / ".dispor20261214190001.edi.reserve") << "UNA";
  int code = -1;
  std::string const sortie =
      lance({"sh", "-c", "for i in 1 2 3 4; do /bin/sh \"$1\" & done; wait", "envois", commande.string()}, &code);
  EXPECT_EQ(code, 0) << sortie;
  S vus = envois();
  std::sort(vus.begin(), vus.end());
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(vus, attendus) << "each once";
  EXPECT_EQ(noms(racine / "dispor"),
            (S{".dispor20261214190000.edi.Ab12Cd.tmp", ".dispor20261214190001.edi.reserve", "envoyes"}));
  EXPECT_EQ(noms(racine / "dispor" / "envoyes").size(), attendus.size());
  EXPECT_TRUE(fs::exists(racine / "dispor" / kIdentite)) << "the folder's identity is left where it is";

  // Another folder chosen in "Paramètres".
  fs::path const autre = dispor_.chemin() / "autre" / "dispor";
  fs::create_directories(autre);
  regleEtEnregistre(L"dispor", L"dossier", toUtf16((dispor_.chemin() / "autre").string()) + L"\\dispor\\");
  horloge.avance(std::chrono::seconds(1));
  std::wstring const d = note("Express", "Locale", "DAVID");
  EXPECT_EQ(clos(), L"");
  EXPECT_EQ(envois().back(), "dispor20261214170503.edi");
  EXPECT_EQ(noms(autre), S{"envoyes"});
  EXPECT_EQ(notesDuFichier(autre / "envoyes" / "dispor20261214170503.edi"), toUtf8(d));
}

// A run of the demo's command stopped, then the next runs: at each step of
// a file (taken into the run's folder, named in the log, being set aside)
// the run is killed; while it is stopped there, alive and holding its
// folder, another run leaves its file alone; once it is killed, the next
// run sends the file if the log does not name it, and sets it aside once.
// A folder left by an earlier command under a process number that a live
// process has since taken is taken back too. Before, a folder was judged
// by its process number: a number another process took kept its file
// unsent for ever, and a run killed between setting a file aside and
// removing it from its folder had the next run set it aside a second time.
TEST_F(ClotureLV, LaCommandeDeLaDemoReprendCeQuUnEnvoiArreteALaisse) {
  fs::path const racine = racineDesDonnees();
  fs::path const commande = commandeDeLaDemo();
  installeCommandeDeLaDemo(commande);
  regleLaCommandeDeLaDemo();
  fs::path const dispor = racine / "dispor";

  // Where the run stops: a program of the step, in front of the real one
  // in PATH, stops at the argument given (its last) and waits there.
  struct Arret {
    char const* etape;
    char const* programme;
    char const* argument;
  };
  Arret const arrets[] = {
      {"pris", "date", "*"},
      {"inscrit au journal", "ln", "*/envoyes/dispor[0-9]*"},
      {"mis de côté, encore dans son dossier", "rm", "*/.envoi.*/dispor[0-9]*"},
  };
  S envoyes;
  int rang = 0;
  for (Arret const& arret : arrets) {
    SCOPED_TRACE(arret.etape);
    std::string const nom = "dispor2026121420000" + std::to_string(rang++) + ".edi";
    std::ofstream(dispor / nom) << "UNA:+,? '";
    fs::path const bouchons = dispor_.chemin() / ("bouchons" + std::to_string(rang));
    fs::create_directories(bouchons);
    {
      std::ofstream(bouchons / arret.programme)
          << "#!/bin/sh\nfor dernier; do :; done\ncase ${dernier:-} in " << arret.argument
          << ") : > \"$ARRET\"; exec sleep 60 ;; esac\nPATH=${PATH#*:}\nexport PATH\nexec " << arret.programme
          << " \"$@\"\n";
    }
    fs::permissions(bouchons / arret.programme, fs::perms::owner_all);
    int code = -1;
    std::string const sortie = lance(
        {"sh", "-c",
         "ARRET=$3 PATH=\"$2:$PATH\" setsid /bin/sh \"$1\" >/dev/null 2>&1 &\n"
         "arrete=$!\n"
         "n=0\n"
         "while [ ! -e \"$3\" ] && [ $n -lt 3000 ]; do sleep 0.01; n=$((n + 1)); done\n"
         "[ -e \"$3\" ] || echo 'pas arrêté'\n"
         "/bin/sh \"$1\" 2>&1; echo \"pendant : $?\"\n"
         "kill -9 -$arrete\n"
         "wait\n"
         "/bin/sh \"$1\" 2>&1; echo \"après : $?\"\n",
         "arret", commande.string(), bouchons.string(), (bouchons / "arrete").string()},
        &code);
    ASSERT_EQ(code, 0) << sortie;
    std::string const attendue =
        std::string("Aucun fichier DISPOR à envoyer.\npendant : 0\n") +
        (std::string(arret.programme) == "date" ? "Fichier DISPOR envoyé : " + nom : "Aucun fichier DISPOR à envoyer.") +
        "\naprès : 0\n";
    EXPECT_EQ(sortie, attendue);
    envoyes.push_back(nom);
    EXPECT_EQ(envois(), envoyes) << "each once";
    EXPECT_EQ(noms(dispor / "envoyes"), envoyes) << "set aside once";
    EXPECT_EQ(noms(dispor), S{"envoyes"}) << "nothing left";
  }

  // A folder of the earlier command, named after a process that lives.
  char hote[256] = {};
  ASSERT_EQ(::gethostname(hote, sizeof hote - 1), 0);
  fs::path const laisse = dispor / (".envoi." + std::string(hote) + "." + std::to_string(::getpid()));
  fs::create_directories(laisse);
  std::ofstream(laisse / "dispor20261214210000.edi") << "UNA:+,? '";
  int code = -1;
  std::string const sortie = lance({"sh", "-c", "/bin/sh \"$1\" 2>&1", "reprise", commande.string()}, &code);
  EXPECT_EQ(code, 0) << sortie;
  EXPECT_EQ(sortie, "Fichier DISPOR envoyé : dispor20261214210000.edi\n");
  envoyes.push_back("dispor20261214210000.edi");
  EXPECT_EQ(envois(), envoyes);
  EXPECT_EQ(noms(dispor), S{"envoyes"});
}

// Two data roots share one DISPOR folder, each with the demo's command and
// a log of its own. A run of the first one is killed once it logged its
// file, before it set it aside; the second root's next run takes the
// stopped run's folder back and only sets the file aside, as does the
// first root's. Before, the second root's run looked for the file in its
// own log from where the other root's log stood, did not find it, and
// sent the file a second time.
TEST_F(ClotureLV, LaCommandeDeLaDemoNeRenvoiePasDUneAutreRacine) {
  fs::path const racine = racineDesDonnees();
  fs::path const commande = commandeDeLaDemo();
  installeCommandeDeLaDemo(commande);
  regleLaCommandeDeLaDemo();
  fs::path const dispor = racine / "dispor";
  fs::path const autre = dispor_.chemin() / "autre-racine";
  for (char const* dossier : {"scripts", "conf", "logs"}) fs::create_directories(autre / dossier);
  fs::copy_file(commande, autre / "scripts" / "envoi-dispor.sh");
  fs::copy_file(racine / "conf" / "chargeur.xml", autre / "conf" / "chargeur.xml");
  std::string const nom = "dispor20261214220000.edi";
  std::ofstream(dispor / nom) << "UNA:+,? '";
  fs::path const bouchons = dispor_.chemin() / "bouchons-racines";
  fs::create_directories(bouchons);
  std::ofstream(bouchons / "ln") << "#!/bin/sh\nfor dernier; do :; done\ncase ${dernier:-} in */envoyes/dispor[0-9]*) "
                                    ": > \"$ARRET\"; exec sleep 60 ;; esac\nPATH=${PATH#*:}\nexport PATH\nexec ln "
                                    "\"$@\"\n";
  fs::permissions(bouchons / "ln", fs::perms::owner_all);
  int code = -1;
  std::string const sortie = lance(
      {"sh", "-c",
       "ARRET=$4 PATH=\"$3:$PATH\" setsid /bin/sh \"$1\" >/dev/null 2>&1 &\n"
       "arrete=$!\n"
       "n=0\n"
       "while [ ! -e \"$4\" ] && [ $n -lt 3000 ]; do sleep 0.01; n=$((n + 1)); done\n"
       "[ -e \"$4\" ] || echo 'pas arrêté'\n"
       "kill -9 -$arrete\n"
       "wait\n"
       "/bin/sh \"$2\" 2>&1; echo \"autre racine : $?\"\n"
       "/bin/sh \"$1\" 2>&1; echo \"la sienne : $?\"\n",
       "racines", commande.string(), (autre / "scripts" / "envoi-dispor.sh").string(), bouchons.string(),
       (bouchons / "arrete").string()},
      &code);
  ASSERT_EQ(code, 0) << sortie;
  EXPECT_EQ(sortie, "Aucun fichier DISPOR à envoyer.\nautre racine : 0\nAucun fichier DISPOR à envoyer.\nla sienne : 0\n");
  EXPECT_EQ(envois(), S{nom});
  EXPECT_FALSE(fs::exists(autre / "logs" / "envois-dispor.log") && fs::file_size(autre / "logs" / "envois-dispor.log") > 0)
      << lit(autre / "logs" / "envois-dispor.log");
  EXPECT_EQ(noms(dispor / "envoyes"), S{nom}) << "set aside once";
  EXPECT_EQ(noms(dispor), S{"envoyes"}) << "nothing left";
}

// The DISPOR folder the demo's command sends from, as the program reads
// the settings: a relative path from the current folder (which the closing
// hands on to its command), with Windows separators; none, the current
// folder itself. A folder that cannot be read, or settings that cannot,
// fail the command with an ERREUR line. Before, the command looked in the
// root's "dispor" whatever the settings said, and said "Aucun fichier
// DISPOR à envoyer." with 0 when nothing could be read.
TEST_F(ClotureLV, LaCommandeDeLaDemoEnvoieDuDossierDesParametres) {
  fs::path const commande = commandeDeLaDemo();
  installeCommandeDeLaDemo(commande);
  regleLaCommandeDeLaDemo();
  fs::path const parametres = toUtf8(chemins::fichierConfiguration(L"chargeur.xml"));
  std::string const reglages = lit(parametres);
  fs::path const courant = dispor_.chemin() / "courant";
  fs::create_directories(courant);
  std::ofstream(dispor_.chemin() / "fichier") << "pas un dossier";
  fs::create_directories(dispor_.chemin() / "ferme");
  fs::permissions(dispor_.chemin() / "ferme", fs::perms::none);

  struct Cas {
    char const* nom;
    std::string reglage;
    fs::path dossier;  // where the file goes; empty for an error
    std::string erreur;
  };
  std::string const absent = (dispor_.chemin() / "absent").string();
  std::string const fichier = (dispor_.chemin() / "fichier").string();
  std::string const ferme = (dispor_.chemin() / "ferme").string();
  std::string const de = " (dispor/dossier de " + parametres.string() + ")";
  std::vector<Cas> cas = {
      {"relatif", "sortie\\du jour\\", courant / "sortie" / "du jour", ""},
      {"vide", "", courant, ""},
      {"absent", absent, {}, "ERREUR Le dossier DISPOR " + absent + de + " n'existe pas.\n"},
      {"fichier", fichier, {}, "ERREUR Le dossier DISPOR " + fichier + de + " n'est pas un dossier.\n"},
      {"illisible", ferme, {}, "ERREUR Le dossier DISPOR " + ferme + de + " ne peut être lu.\n"},
      {"paramètres illisibles", "<", {}, "ERREUR Le fichier de paramètres " + parametres.string()},
  };
  int rang = 0;
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    // Root reads every folder.
    if (std::string(c.nom) == "illisible" && ::geteuid() == 0) continue;
    if (std::string(c.nom) == "paramètres illisibles") {
      std::ofstream(parametres, std::ios::binary) << "<chargeur.xml><dispor><dossier>";
    } else {
      regleEtEnregistre(L"dispor", L"dossier", toUtf16(c.reglage));
    }
    std::string const nom = "dispor2026121422000" + std::to_string(rang++) + ".edi";
    if (!c.dossier.empty()) {
      fs::create_directories(c.dossier);
      std::ofstream(c.dossier / nom) << "UNA:+,? '";
    }
    S const avant = envois();
    S apres = avant;
    apres.push_back(nom);
    int code = -1;
    std::string const sortie = lance(
        {"sh", "-c", "cd \"$1\" && /bin/sh \"$2\" 2>&1", "dossier", courant.string(), commande.string()}, &code);
    if (!c.dossier.empty()) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(sortie, "Fichier DISPOR envoyé : " + nom + "\n");
      EXPECT_EQ(noms(c.dossier / "envoyes"), S{nom});
      EXPECT_EQ(envois(), apres);
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_EQ(sortie.substr(0, c.erreur.size()), c.erreur) << sortie;
      EXPECT_EQ(sortie.find("Aucun fichier"), std::string::npos) << sortie;
      EXPECT_EQ(envois(), avant);
    }
  }
  std::ofstream(parametres, std::ios::binary) << reglages;
  fs::permissions(dispor_.chemin() / "ferme", fs::perms::owner_all);
}

// Two workstations over one list of notes in progress, each with its own
// connection: the other one closes a note after this one read the list,
// then this one closes its whole list. This closing's DISPOR file, command
// and documents hold only the notes it closed, with one ATTENTION line for
// the one closed elsewhere, which went once, with the other closing. A
// closing left with nothing to close says so and writes no file. Before,
// the closing reloaded every closed note of its list: the note closed
// elsewhere was sent and printed twice, and a list closed elsewhere whole
// was sent and printed again whole.
TEST_F(ClotureLV, UneClotureNEnvoieQueCeQuElleAClos) {
  regle(L"dispor", L"script", toUtf16("echo commande >> '" + marqueur_.string() + "'"));
  std::wstring const l1 = note("Express", "Locale", "ALICE");
  std::wstring const l2 = note("Express", "Locale", "BRUNO");
  std::wstring const d1 = note("Messagerie", "Dépôt", "CHLOE");
  std::wstring const d2 = note("Messagerie", "Dépôt", "DAVID");
  TFLVEnCours* ici = ouvre();
  ASSERT_EQ(champs(ici).size(), 4u);

  // The other workstation, its own session on the server.
  auto poste2 = creePostgres(base(), L"poste2");
  poste2->Connecte(L"chargeur_test poste2");
  bd::Bdd::InitBD(poste2, L"poste2");
  bd::Bdd::ChangeDefaut(L"poste2");
  TFLVEnCours* ailleurs = ouvre();
  std::vector<std::wstring> const lignes = champs(ailleurs);
  ailleurs->Liste->SetChecked(static_cast<int>(std::find(lignes.begin(), lignes.end(), l1) - lignes.begin()), true);
  EXPECT_EQ(clotureAvecReponse(ailleurs, true), L"Voulez-vous vraiment clôturer cette lettre de voiture ? ");
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
  std::vector<fs::path> const fichiersAilleurs = fichiersDispor();
  std::vector<fs::path> const documentsAilleurs = documents();
  ASSERT_EQ(fichiersAilleurs.size(), 1u);
  ASSERT_EQ(documentsAilleurs.size(), 1u);
  bd::Bdd::ChangeDefaut(L"essai");

  // This workstation closes its whole list, read before.
  EXPECT_EQ(clotureAvecReponse(ici, true), L"Voulez-vous vraiment clôturer ces 4 lettres de voiture ? ");
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
  EXPECT_EQ(journal.compte(L"ATTENTION 1 lettre de voiture de la sélection était déjà clôturée ailleurs : elle "
                           L"n'est ni envoyée ni imprimée par cette clôture."),
            1)
      << journal.brut();
  EXPECT_EQ(fermees(), "4");

  // Its file holds its three notes; the other's, the one it closed.
  std::vector<fs::path> fichiers = fichiersDispor();
  ASSERT_EQ(fichiers.size(), 2u);
  fs::path const fichierIci = fichiers[0] == fichiersAilleurs[0] ? fichiers[1] : fichiers[0];
  std::string const dispor = lit(fichierIci);
  for (std::wstring const& n : {l2, d1, d2}) EXPECT_NE(dispor.find(toUtf8(n)), std::string::npos) << toUtf8(n);
  EXPECT_EQ(dispor.find(toUtf8(l1)), std::string::npos) << "sent twice";
  std::string const disporAilleurs = lit(fichiersAilleurs[0]);
  EXPECT_NE(disporAilleurs.find(toUtf8(l1)), std::string::npos);
  for (std::wstring const& n : {l2, d1, d2}) EXPECT_EQ(disporAilleurs.find(toUtf8(n)), std::string::npos);
  EXPECT_EQ(lit(marqueur_), "commande\ncommande\n") << "one command per closing";

  // Its documents: the local flow's other note, the depot flow's journal.
  std::string imprime;
  int nouveaux = 0;
  for (fs::path const& d : documents()) {
    if (d == documentsAilleurs[0]) continue;
    imprime += textePdf(d);
    ++nouveaux;
  }
  EXPECT_EQ(nouveaux, 2);
  EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), 2u);
  EXPECT_EQ(documents("Journal du flux Messagerie").size(), 1u);
  for (std::wstring const& n : {l2, d1, d2}) EXPECT_NE(imprime.find(toUtf8(n)), std::string::npos) << toUtf8(n);
  EXPECT_EQ(imprime.find(toUtf8(l1)), std::string::npos) << "printed twice";
  EXPECT_NE(textePdf(documentsAilleurs[0]).find(toUtf8(l1)), std::string::npos);
  EXPECT_TRUE(champs(ici).empty());

  // The other workstation's list, read after its closing, is all closed
  // by now: nothing is left to close, nothing is written or printed, and
  // the clerk learns who sends them.
  bd::Bdd::ChangeDefaut(L"poste2");
  EXPECT_EQ(champs(ailleurs).size(), 3u);
  EXPECT_EQ(clotureAvecReponse(ailleurs, true), L"Voulez-vous vraiment clôturer ces 3 lettres de voiture ? ");
  auto const [titre, texte] = fermeMessage();
  EXPECT_EQ(titre, L"Clôture");
  EXPECT_EQ(texte, L"Aucune lettre de voiture à clôturer. Celles de la sélection ont été clôturées par un autre "
                   L"poste, qui les envoie et les imprime.");
  EXPECT_EQ(journal.compte(L"ATTENTION 3 lettres de voiture de la sélection étaient déjà clôturées ailleurs : "
                           L"elles ne sont ni envoyées ni imprimées par cette clôture."),
            1)
      << journal.brut();
  EXPECT_EQ(fichiersDispor().size(), 2u) << "no file";
  EXPECT_EQ(documents().size(), 3u) << "nothing printed";
  // The steps after the reload are kept: the command runs, as for an
  // empty list.
  EXPECT_EQ(lit(marqueur_), "commande\ncommande\ncommande\n");
  EXPECT_TRUE(champs(ailleurs).empty()) << "the list reloaded";
  bd::Bdd::ChangeDefaut(L"essai");
  ailleurs->Close();
  ici->Close();
}

// Sends each DISPOR file as soon as it appears in the folder, as a
// carrier's command that uploads the file and removes it would: into
// `envoyes`, where a second file of a name already sent is kept aside and
// counted (the partner would have taken it over the first).
class EnvoiImmediat {
 public:
  EnvoiImmediat(fs::path dossier, fs::path envoyes)
      : dossier_(std::move(dossier)), envoyes_(std::move(envoyes)), fil_([this] {
          while (!fin_) {
            balaie();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          balaie();
        }) {}
  ~EnvoiImmediat() { arrete(); }
  EnvoiImmediat(EnvoiImmediat const&) = delete;
  EnvoiImmediat& operator=(EnvoiImmediat const&) = delete;

  // Sends what is left and stops; returns the files sent under a name
  // sent before.
  int arrete() {
    fin_ = true;
    if (fil_.joinable()) fil_.join();
    return doublons_;
  }

 private:
  void balaie() {
    std::error_code erreur;
    for (auto const& entree : fs::directory_iterator(dossier_, erreur)) {
      std::string const nom = entree.path().filename().string();
      if (nom.front() == '.' || !entree.is_regular_file(erreur)) continue;
      fs::path cible = envoyes_ / nom;
      if (::link(entree.path().c_str(), cible.c_str()) != 0) {
        cible += ".doublon" + std::to_string(++doublons_);
        fs::create_hard_link(entree.path(), cible);
      }
      fs::remove(entree.path());
    }
  }

  fs::path dossier_;
  fs::path envoyes_;
  std::atomic<bool> fin_{false};
  std::atomic<int> doublons_{0};
  std::thread fil_;
};

// Five workstations of one sender close their notes at the same moment
// into one DISPOR folder, five rounds: five files each round, each holding
// the notes its closing closed and those only. Then five rounds more with
// the clock held in one second while each file is sent and taken out of
// the folder as soon as it appears: no name goes out twice. Before, the
// name was found free and the finished file then renamed onto it: closings
// of one second replaced each other's file, and the notes of a file
// replaced were closed, numbered and never sent; and a name whose file had
// left the folder was taken again, in a second file of that name.
TEST_F(ClotureLV, CinqCloturesSimultaneesEcriventChacuneSonFichier) {
  execute("CREATE TABLE envois (poste integer, numero text, fichier text)");
  constexpr int kPostes = 5;
  fs::path const sortie = dispor_.chemin() / "sortie";
  fs::path const envoyes = dispor_.chemin() / "envoyes";
  fs::create_directory(envoyes);
  for (bool const envoi : {false, true}) {
    std::optional<HorlogeFixe> horloge;
    if (envoi) horloge.emplace("2026-12-14 17:05:00");
    for (int tour = 0; tour < 5; ++tour) {
      SCOPED_TRACE(std::to_string(tour) + (envoi ? ", envoyés aussitôt" : ""));
      std::vector<std::vector<int>> notes(kPostes);
      for (int rang = 0; rang < kPostes; ++rang) {
        for (auto const& [flux, impression] : {std::pair{"Express", "Locale"}, std::pair{"Messagerie", "Dépôt"}}) {
          std::wstring const numero = note(flux, impression, "POSTE" + std::to_string(rang));
          notes[rang].push_back(std::stoi(valeur("SELECT id FROM lv WHERE numero = '" + toUtf8(numero) + "'")));
        }
      }
      PostesEnsemble postes(kPostes, [&](int rang, std::function<void()> const& depart) {
        auto sgbd = creePostgres(base(), L"poste");
        sgbd->Connecte(L"chargeur_test poste");
        bd::Bdd::InitBD(sgbd, L"poste");
        bd::Bdd::ChangeDefaut(L"poste");
        metier::ListeObjets lvs;
        for (int id : notes[rang]) {
          for (auto const& n : bavrin::lv::Cherche(sgbd, id)) lvs.push_back(n);
        }
        depart();
        for (chargeur::Envoi const& envoi : chargeur::clotureEtEnvoi(lvs, nullptr).envois) {
          for (auto const& [cle, groupe] : envoi.groupes) {
            for (auto const& n : groupe) {
              sgbd->ExecSQL(L"INSERT INTO envois VALUES (" + std::to_wstring(rang) + L", '" +
                            sgbd->EchappeChaine(n->get(L"numero").Chaine()) + L"', '" +
                            sgbd->EchappeChaine(envoi.fichierDispor) + L"')");
            }
          }
        }
      });
      // Started once the workstations are forked: a thread running at a
      // fork could leave a child a lock that nobody releases.
      std::optional<EnvoiImmediat> envoiImmediat;
      if (envoi) envoiImmediat.emplace(sortie, envoyes);
      EXPECT_EQ(postes.attend(), 0) << "a workstation failed";
      EXPECT_EQ(envoiImmediat ? envoiImmediat->arrete() : 0, 0) << "a name went out twice";
      // Each closing closed its two notes and sent them in a file of its
      // own.
      EXPECT_EQ(
          valeur("SELECT count(*) || '/' || count(DISTINCT numero) || '/' || count(DISTINCT fichier) FROM envois"),
          "10/10/5");
      std::vector<fs::path> const fichiers = fichiersDe(envoi ? envoyes : sortie);
      EXPECT_EQ(fichiers.size(), static_cast<std::size_t>(kPostes));
      for (fs::path const& f : fichiers) {
        EXPECT_EQ(notesDuFichier(f), valeur("SELECT COALESCE(string_agg(numero, ',' ORDER BY numero), '') FROM "
                                            "envois WHERE fichier = '" +
                                            (sortie / f.filename()).string() + "'"))
            << f;
        fs::remove(f);
      }
      execute("DELETE FROM envois");
    }
  }
  EXPECT_EQ(fermees(), "100");
}

// The link lost after the server ran a statement of the closing, before
// its answer came back (a relay in front of the server swallows the answer
// and cuts the link). The connector sends the statement again on a renewed
// link: the closing still hands on what it closed, once: its DISPOR file
// and its documents hold its notes, and it never says "Aucune lettre de
// voiture à clôturer.". When the link cannot be renewed the clerk is told,
// and the next closing sends and prints the notes, once. Before, the
// closing's script sent again closed nothing more, the closing said there
// was nothing to close, and the notes stayed closed and numbered, never
// sent nor printed.
TEST_F(ClotureLV, UneReponsePerdueNeFaitPerdreAucuneLettre) {
  struct Cas {
    char const* marque;  // the statement whose answer is lost
    bool renouvelable;   // whether the link can be renewed
  };
  Cas const cas[] = {
      {"numerolot = (SELECT nextnumero('J'))", true},
      {"numerolot = (SELECT nextnumero('J'))", false},
      {"SELECT * FROM vueLV\nWHERE datecloture IS NOT NULL", true},
      {"SET jetoncloture = NULL", true},
  };
  regle(L"dispor", L"script", toUtf16("echo commande >> '" + marqueur_.string() + "'"));
  for (Cas const& c : cas) {
    SCOPED_TRACE(std::string(c.marque) + (c.renouvelable ? "" : ", sans retour"));
    std::wstring const locale = note("Express", "Locale", "ALICE");
    std::wstring const depot = note("Messagerie", "Dépôt", "BRUNO");
    std::string const attendues = toUtf8(locale < depot ? locale + L"," + depot : depot + L"," + locale);
    auto const relais = Relais::versSocket(BaseDeTest::hote() + "/.s.PGSQL." + BaseDeTest::port());
    auto const parRelais = connexionParRelais(base(), relais->port());
    std::string const serveur = toUtf8(premiere(*parRelais, L"SELECT pg_backend_pid()"));
    bd::Bdd::InitBD(parRelais, L"relais");
    bd::Bdd::ChangeDefaut(L"relais");
    TFLVEnCours* f = ouvre();
    ASSERT_EQ(champs(f).size(), 2u);
    relais->perdReponse(c.marque, {}, !c.renouvelable);
    clotureAvecReponse(f, true);
    EXPECT_EQ(relais->pertes(), 1);
    auto const [titre, texte] = fermeMessage();
    // With no new link, the closing's statement never got its COMMIT:
    // nothing of it stays.
    bool const rienNeReste = !c.renouvelable && std::string(c.marque).find("nextnumero") != std::string::npos;
    EXPECT_EQ(fermees(), rienNeReste ? "0" : "2");
    if (!c.renouvelable) {
      // Told, and nothing sent or printed yet.
      EXPECT_NE(texte.find(L"Impossible de se reconnecter au serveur"), std::wstring::npos) << toUtf8(texte);
      EXPECT_NE(texte.find(L"Les lettres de voiture que cette clôture a pu clôturer seront envoyées et imprimées "
                           L"par la prochaine clôture."),
                std::wstring::npos)
          << toUtf8(texte);
      EXPECT_TRUE(fichiersDispor().empty());
      EXPECT_TRUE(documents().empty());
      f->Close();
      // Its session gone on the server's side too.
      tueServeur(serveur);
      // The next closing, on a link that works, with nothing of its own
      // (or the notes, still open).
      bd::Bdd::ChangeDefaut(L"essai");
      f = ouvre();
      EXPECT_EQ(champs(f).size(), rienNeReste ? 2u : 0u);
      clotureAvecReponse(f, true);
      auto const [titreSuivante, texteSuivante] = fermeMessage();
      EXPECT_EQ(texteSuivante, L"") << toUtf8(titreSuivante);
    } else {
      EXPECT_EQ(texte, L"") << toUtf8(titre);
    }
    std::vector<fs::path> const fichiers = fichiersDispor();
    EXPECT_EQ(fichiers.size(), 1u);
    for (fs::path const& fichier : fichiers) EXPECT_EQ(notesDuFichier(fichier), attendues);
    EXPECT_EQ(lit(marqueur_), "commande\n");
    EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), 1u);
    EXPECT_EQ(documents("Journal du flux Messagerie").size(), 1u);
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");

    f->Close();
    bd::Bdd::ChangeDefaut(L"essai");
    for (auto const& d : documents()) fs::remove(d);
    for (auto const& d : fichiersDispor()) fs::remove(d);
    fs::remove(marqueur_);
    execute("DELETE FROM lv");
  }
}

// The progress window lets other windows run while it shows the closing's
// steps: "oui" to "Clôturer" in a second notes-in-progress window while
// the first closing writes its DISPOR file would close on the same
// session, whose look for unhanded closings would take the first one's
// (its advisory lock held twice by one session) and send its notes a
// second time. The second closing is refused with a message, the look
// passes over what this session holds, and once the first one is done the
// next closing runs. Before, the note went into two DISPOR files.
TEST_F(ClotureLV, UneSecondeClotureDuProgrammeEstRefuseeTantQueLaPremiereTourne) {
  std::wstring const numero = note("Express", "Locale", "ALICE");
  int const id = std::stoi(valeur("SELECT id FROM lv WHERE numero = '" + toUtf8(numero) + "'"));
  metier::ListeObjets const lvs = bavrin::lv::Cherche(bd::Bdd::BD(), id);
  std::wstring refus = L"<pas de refus>";
  std::map<long long, bavrin::lv::ClotureLaissee> prises{{0, {}}};
  AuMessage pendant(L"Création du fichier dispor...", [&] {
    try {
      chargeur::clotureEtEnvoi({}, nullptr);
    } catch (except::ZYLException const& e) {
      refus = std::wstring(e.getTitre()) + L" : " + e.getMessage();
    }
    prises = bavrin::lv::cloturesARemettre(bd::Bdd::BD()).prises;
  });
  chargeur::BilanEnvoi const bilan = chargeur::clotureEtEnvoi(lvs, &pendant);
  EXPECT_EQ(refus, L"Clôture : Une clôture est déjà en cours dans ce programme : attendez qu'elle se termine avant "
                   L"d'en lancer une autre.");
  EXPECT_TRUE(prises.empty()) << "the look for unhanded closings took this session's own";
  ASSERT_EQ(fichiersDispor().size(), 1u);
  EXPECT_EQ(notesDuFichier(fichiersDispor().front()), toUtf8(numero));
  ASSERT_EQ(bilan.envois.size(), 1u);
  EXPECT_EQ(bilan.envois.front().groupes.size(), 1u);
  // Done, it lets the next one run.
  EXPECT_FALSE(chargeur::clotureEtEnvoi({}, nullptr).aClos);
}

// The link renewed while the closing writes its DISPOR file (the answer to
// the goods summary lost): the new session no longer holds the closing
// until it takes it again, which it does before the file is published and
// the notes handed on; meanwhile another workstation's closing looks for
// unhanded closings while the mark clearing waits. Before, the mark was
// cleared without taking the closing again: the other workstation found it
// held by no session and took the notes over, to send them a second time.
TEST_F(ClotureLV, UnLienRenouveleEnEcrivantLeFichierNeLaissePasUneAutreCloturePrendreLesLettres) {
  std::wstring const numero = note("Express", "Locale", "ALICE");
  std::string const id = valeur("SELECT id FROM lv WHERE numero = '" + toUtf8(numero) + "'");
  auto const relais = relaisParDefaut();
  metier::ListeObjets const lvs = bavrin::lv::Cherche(bd::Bdd::BD(), std::stoi(id));
  auto autrePoste = creePostgres(base(), L"autre");
  autrePoste->Connecte(L"chargeur_test autre");
  Connexion gardienne = base().connecte();
  std::map<long long, bavrin::lv::ClotureLaissee> prises;
  std::thread autre;
  relais->perdReponse("GROUP BY marchandise ORDER BY COUNT(*) DESC", [&] {
    // The mark clearing will wait for this row.
    gardienne.execute("BEGIN; SELECT 1 FROM lv WHERE id = " + id + " FOR UPDATE");
    autre = std::thread([&] {
      Connexion observatrice = base().connecte();
      attendUneAttenteDeVerrou(observatrice);
      prises = bavrin::lv::cloturesARemettre(autrePoste).prises;
      gardienne.execute("COMMIT");
    });
  });
  chargeur::BilanEnvoi const bilan = chargeur::clotureEtEnvoi(lvs, nullptr);
  autre.join();
  bd::Bdd::ChangeDefaut(L"essai");
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_TRUE(prises.empty()) << "another workstation took over the notes this closing was sending";
  for (auto const& [jeton, ids] : prises) bavrin::lv::relacheCloture(autrePoste, jeton);
  ASSERT_EQ(fichiersDispor().size(), 1u);
  EXPECT_EQ(notesDuFichier(fichiersDispor().front()), toUtf8(numero));
  EXPECT_TRUE(bilan.aClos);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");
}

// The server keeps the session of a cut link (it has not learnt yet that
// its client is gone, which may take hours). The renewed link ends it, but
// another session, queued behind it, takes the closing and keeps it (its
// own client gone unseen too): the closing's script, sent again on the
// renewed link, waits for that hold only as long as the database's
// "zyl.attente_cloture" says, then the clerk is told, and the next closing,
// once the hold is gone, sends the notes. Before, it waited on the
// user-interface thread, without end.
TEST_F(ClotureLV, LeScriptRenvoyeNAttendPasSansFinUneSessionMorte) {
  AttenteDeCloture const attente("200ms");
  std::wstring const numero = note("Express", "Locale", "ALICE");
  auto const relais = relaisParDefaut(true);
  TFLVEnCours* f = ouvre();
  ASSERT_EQ(champs(f).size(), 1u);
  // Stands for the server that learns at last that the session is dead,
  // should the closing wait that long.
  std::mutex garde;
  std::condition_variable signal;
  bool fini = false;
  bool liberees = false;
  std::thread veille([&] {
    std::unique_lock verrou(garde);
    if (!signal.wait_for(verrou, std::chrono::seconds(20), [&] { return fini; })) {
      liberees = true;
      relais->libereSessionsGardees();
    }
  });
  Connexion tenante = base().connecte();
  std::thread prise;
  std::string jeton;
  // The answer of the COMMIT of the closing's script: a closing the
  // server ran whole.
  relais->perdReponse("COMMIT;", [&] {
    jeton = valeur("SELECT max(jetoncloture) FROM lv");
    prise = std::thread([&tenante, &jeton] { tenante.execute("SELECT pg_advisory_lock(" + jeton + ")"); });
    Connexion observatrice = base().connecte();
    attendUneAttenteDeVerrou(observatrice);
  }, false, "numerolot = (SELECT nextnumero('J'))");
  clotureAvecReponse(f, true);
  {
    std::lock_guard verrou(garde);
    fini = true;
  }
  signal.notify_one();
  veille.join();
  prise.join();
  EXPECT_FALSE(liberees) << "the closing waited for the dead session";
  auto const [titre, texte] = fermeMessage();
  EXPECT_NE(texte.find(L"Un autre poste tient la clôture de ces lettres de voiture (son lien avec le serveur est "
                       L"peut-être coupé) : réessayez la clôture dans quelques minutes."),
            std::wstring::npos)
      << toUtf8(texte);
  EXPECT_NE(texte.find(L"seront envoyées et imprimées par la prochaine clôture."), std::wstring::npos)
      << toUtf8(texte);
  EXPECT_TRUE(fichiersDispor().empty());
  f->Close();
  relais->libereSessionsGardees();
  tenante.execute("SELECT pg_advisory_unlock(" + jeton + ")");
  bd::Bdd::ChangeDefaut(L"essai");
  // The hold gone, the next closing sends the note.
  f = ouvre();
  clotureAvecReponse(f, true);
  auto const [titreSuivante, texteSuivante] = fermeMessage();
  EXPECT_EQ(texteSuivante, L"") << toUtf8(titreSuivante);
  f->Close();
  ASSERT_EQ(fichiersDispor().size(), 1u);
  EXPECT_EQ(notesDuFichier(fichiersDispor().front()), toUtf8(numero));
}

// The link lost after the closing's script ran (the answer of its
// COMMIT); before this closing takes the closing back, another
// workstation's closing takes it over (the session of the cut link gone)
// and sends the notes: this one writes no DISPOR file and tells the clerk,
// and its log, that another closing sends and prints them. Before, it read
// "Aucune lettre de voiture à clôturer." for notes it had closed, then
// nothing at all.
TEST_F(ClotureLV, UneReprisePendantLeRenvoiDitQuUnAutrePosteAEnvoyeLesLettres) {
  note("Express", "Locale", "ALICE");
  auto const relais = relaisParDefaut();
  TFLVEnCours* f = ouvre();
  ASSERT_EQ(champs(f).size(), 1u);
  Connexion autre = base().connecte();
  std::thread autrePoste;
  // The answer of the COMMIT of the closing's script: a closing the
  // server ran whole.
  relais->perdReponse("COMMIT;", [&] {
    std::string const jeton = valeur("SELECT max(jetoncloture) FROM lv");
    // Queued behind the session of the cut link: takes the closing over as
    // soon as that session is gone, and hands the notes on.
    autrePoste = std::thread([&autre, jeton] {
      autre.execute("SELECT pg_advisory_lock(" + jeton + ")");
      autre.execute("UPDATE lv SET jetoncloture = NULL WHERE jetoncloture = " + jeton);
      autre.execute("SELECT pg_advisory_unlock(" + jeton + ")");
    });
    Connexion observatrice = base().connecte();
    attendUneAttenteDeVerrou(observatrice);
  }, false, "numerolot = (SELECT nextnumero('J'))");
  clotureAvecReponse(f, true);
  autrePoste.join();
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(fermeMessage().second, L"1 lettre de voiture clôturée ici est envoyée et imprimée par une autre clôture.");
  EXPECT_TRUE(journal.contient(L"ATTENTION 1 lettre de voiture clôturée ici est envoyée et imprimée par une autre "
                               L"clôture."))
      << journal.brut();
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE datecloture IS NOT NULL AND jetoncloture IS NULL"), "1");
  f->Close();
  bd::Bdd::ChangeDefaut(L"essai");
  EXPECT_TRUE(fichiersDispor().empty());
}

// The answer to the mark clearing lost after the server ran it (its
// COMMIT), and the link cannot be renewed: the DISPOR file is written and the marks are
// gone, which the closing cannot know. The clerk learns that the file is
// written and that its notes print at the next closing or, if it does not
// print them, from "Réimpressions"; the next closing sends nothing again.
// Before, the clerk read that the next closing would send and print the
// notes, which it never did.
TEST_F(ClotureLV, UnEchecApresLaPublicationDitQueLeFichierEstEcrit) {
  note("Express", "Locale", "ALICE");
  auto const relais = relaisParDefaut();
  std::wstring const texte = clotureCoupeeAuxMarques(*relais, false);
  ASSERT_EQ(fichiersDispor().size(), 1u);
  EXPECT_NE(texte.find(fichierEcrit(fichiersDispor().front())), std::wstring::npos) << toUtf8(texte);
  EXPECT_EQ(texte.find(L"seront envoyées"), std::wstring::npos) << toUtf8(texte);
  TFLVEnCours* suivante = ouvre();
  clotureAvecReponse(suivante, true);
  fermeMessage();
  suivante->Close();
  EXPECT_EQ(fichiersDispor().size(), 1u);
  EXPECT_TRUE(documents().empty());
}

// A database below the schema version whose notes carry a closing's mark
// refuses the closing with a message that says so, before anything is
// closed, and promises nothing; a later version closes as usual. Before,
// the closing failed on the missing column, and the clerk read that the
// next closing would send and print the notes.
TEST_F(ClotureLV, UneBaseDAvantLaVersionDeLaClotureLeDitSansRienClore) {
  struct Cas {
    char const* version;
    bool refusee;
  };
  for (Cas const c : {Cas{"7", true}, Cas{"9", false}}) {
    SCOPED_TRACE(c.version);
    note("Express", "Locale", "ALICE");
    execute(std::string("UPDATE parametres SET valeur = '") + c.version + "' WHERE cle = 'version'");
    auto sgbd = creePostgres(base(), L"version");
    sgbd->Connecte(L"chargeur_test version");
    execute("UPDATE parametres SET valeur = '8' WHERE cle = 'version'");
    bd::Bdd::InitBD(sgbd, L"version");
    bd::Bdd::ChangeDefaut(L"version");
    TFLVEnCours* f = ouvre();
    clotureAvecReponse(f, true);
    auto const [titre, texte] = fermeMessage();
    f->Close();
    bd::Bdd::ChangeDefaut(L"essai");
    if (c.refusee) {
      EXPECT_EQ(texte, L"La base de données est en version 7 ; la clôture demande la version 8. Faites mettre la "
                       L"base à jour : rien n'a été clôturé.");
      EXPECT_EQ(fermees(), "0");
      EXPECT_TRUE(fichiersDispor().empty());
    } else {
      EXPECT_EQ(texte, L"") << toUtf8(titre);
      EXPECT_EQ(fermees(), "1");
      EXPECT_EQ(fichiersDispor().size(), 1u);
    }
    for (auto const& d : fichiersDispor()) fs::remove(d);
    for (auto const& d : documents()) fs::remove(d);
    execute("DELETE FROM lv");
  }
}

// The closing of a note that an import of the sender's file holds, the
// import stopped before its commit (a solmek whose workstation froze), then
// of a note that another workstation cut off in the middle of its save
// holds. The closing gives up after the bound "zyl.attente_cloture" sets
// and the clerk reads who holds the notes; nothing is closed nor sent.
// Once the other session is gone, the same closing closes and sends the
// note. Before, the closing's lock of its notes waited on the window's
// thread, without a word, for as long as the other session held them (here
// until the watch ends it). A workstation holding the note while an import
// of the sender's file serves another consignee is named as the holder:
// the import, which holds nothing of it, was named before, because the
// closing asked whether any import of the sender ran rather than who held
// its notes.
TEST_F(ClotureLV, UnImportOuUnPosteQuiRetientLesNotesNeFigePasLaCloture) {
  sgbd_->ExecSQL(L"SET zyl.attente_cloture = '300ms'");
  struct {
    char const* qui;
    std::string destinataire;
    bool import;
    // The consignee of an import of the sender's file under way that holds
    // nothing of the note; empty for none.
    std::string autreImport;
    std::wstring cause;
  } const cas[] = {
      {"an import stopped before its commit", "CLIENT UN", true, "",
       L"Un import de fichier de cet expéditeur est en cours et retient ces lettres de voiture : réessayez la "
       L"clôture une fois l'import terminé."},
      {"another workstation cut off", "CLIENT DEUX", false, "",
       L"Un autre poste retient ces lettres de voiture (son lien avec le serveur est peut-être coupé) : "
       L"réessayez la clôture dans quelques minutes."},
      {"another workstation cut off, an import of another consignee under way", "CLIENT TROIS", false,
       "CLIENT AILLEURS",
       L"Un autre poste retient ces lettres de voiture (son lien avec le serveur est peut-être coupé) : "
       L"réessayez la clôture dans quelques minutes."},
  };
  std::size_t envoyes = 0;
  for (auto const& c : cas) {
    SCOPED_TRACE(c.qui);
    // The open note of a first file of that consignee, committed.
    ImportArrete(base(), {c.destinataire}).termine();
    std::string const note = valeur("SELECT max(id) FROM lv");
    std::unique_ptr<ImportArrete> import;
    std::optional<Connexion> poste;
    if (c.import) {
      // A second file of the same consignee, whose row groups onto the note.
      import = std::make_unique<ImportArrete>(base(), std::vector<std::string>{c.destinataire});
    } else {
      poste.emplace(base().connecte());
      poste->execute("BEGIN; SELECT 1 FROM lv WHERE id = " + note + " FOR UPDATE");
    }
    std::unique_ptr<ImportArrete> ailleurs;
    if (!c.autreImport.empty()) {
      ailleurs = std::make_unique<ImportArrete>(base(), std::vector<std::string>{c.autreImport});
    }
    TFLVEnCours* f = ouvre();
    ASSERT_EQ(champs(f).size(), 1u);
    {
      Veille garde(std::chrono::seconds(20), [] { termineCeQuiEstAttendu(base()); });
      clotureAvecReponse(f, true);
      EXPECT_FALSE(garde.arrete()) << "the closing waited for the other session";
    }
    auto const [titre, texte] = fermeMessage();
    EXPECT_EQ(titre, L"Clôture");
    EXPECT_EQ(texte, c.cause) << "the cause alone: the closing closed nothing, so it leaves nothing to the next one";
    EXPECT_EQ(fermees(), std::to_string(envoyes)) << "nothing closed";
    EXPECT_EQ(fichiersDispor().size(), envoyes) << "nothing sent";
    f->Close();

    if (import) {
      import->termine();
    } else {
      poste->execute("COMMIT");
    }
    ailleurs.reset();
    f = ouvre();
    clotureAvecReponse(f, true);
    auto const [titreSuivante, texteSuivante] = fermeMessage();
    EXPECT_EQ(texteSuivante, L"") << toUtf8(titreSuivante);
    f->Close();
    ++envoyes;
    EXPECT_EQ(fermees(), std::to_string(envoyes));
    ASSERT_EQ(fichiersDispor().size(), envoyes);
    EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE idlv = " + note), c.import ? "2" : "1")
        << "the file's parcel closed with the note";
  }
}

// A closing killed once its DISPOR name is recorded, before its file is
// published, leaves its note marked and its file under the claim of that
// name in its workstation's DISPOR folder. Another workstation's closing
// whose DISPOR folder of that path is another one (its own disk, with an
// identity of its own), or which does not see that path at all, neither
// writes that note nor takes its file for published: it lets the note go
// still marked, names it to the clerk and in an ATTENTION line, and
// closes, sends and prints its own note. The first workstation's next
// closing sends the note in exactly one file, the one it claimed, and
// prints it once. A folder both workstations share still has the other
// workstation publish the claimed file. Before, the other workstation took
// a claim missing from its own folder for a file published and printed the
// note, whose file never went out, and a path it could not see failed
// every one of its closings, its own note left open.
TEST_F(ClotureLV, UnFichierReserveNeSeJugeQueDansLeDossierDeSaReservation) {
  HorlogeFixe const horloge("2026-12-14 17:05:00");
  auto const poste2 = deuxiemePoste();
  fs::path const sortie = dispor_.chemin() / "sortie";
  fs::path const posteA = dispor_.chemin() / "posteA";
  // The first workstation's disk, out of the other one's sight.
  fs::path const disqueA = dispor_.chemin() / "disqueA";
  struct {
    char const* quoi;
    bool partage;     // one folder for both workstations
    bool memeChemin;  // the other workstation's own folder under that path
  } const cas[] = {
      {"un dossier que l'autre poste ne voit pas", false, false},
      {"le même chemin sur le disque de l'autre poste", false, true},
      {"un dossier partagé", true, false},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.quoi);
    fs::path const dossierA = c.partage ? sortie : posteA;
    fs::create_directories(dossierA);
    std::wstring const laissee = note("Express", "Locale", "ALICE");
    int const id = std::stoi(valeur("SELECT id FROM lv WHERE numero = '" + toUtf8(laissee) + "'"));
    ASSERT_NO_FATAL_FAILURE(clotureArreteeAvantPublication(id, dossierA));
    fs::path const fichierA = dossierA / "dispor20261214170500.edi";
    fs::path const reserve = dossierA / ".dispor20261214170500.edi.reserve";
    ASSERT_EQ(fichiersDe(dossierA), std::vector<fs::path>{reserve});
    EXPECT_EQ(valeur("SELECT fichiercloture FROM lv WHERE id = " + std::to_string(id)), fichierA.string());
    attendSansCloture();

    // What the other workstation sees under that path.
    fs::path dossierB = sortie;
    if (!c.partage) {
      fs::rename(posteA, disqueA);
      if (c.memeChemin) {
        fs::create_directory(posteA);
        dossierB = posteA;
      }
    }
    regle(L"dispor", L"dossier", toUtf16(dossierB.string()));
    // No promise that another workstation sends it: there may be none.
    std::wstring const nommee =
        L"1 lettre de voiture clôturée par une clôture interrompue attend son fichier DISPOR " + fichierA.wstring() +
        L" dans un dossier que ce poste ne voit pas ou ne reconnaît pas : elle n'est ni envoyée ni imprimée par "
        L"cette clôture. Seul un poste qui voit ce dossier peut l'envoyer et l'imprimer, à sa prochaine clôture ; "
        L"si aucun ne le voit plus, nul ne peut dire si ce fichier est parti, et ses documents s'impriment depuis "
        L"« Réimpressions ».";
    int const nommeeAvant = journal.compte(L"ATTENTION " + nommee);
    std::wstring const sienne = note("Messagerie", "Dépôt", "BRUNO");
    bd::Bdd::ChangeDefaut(L"poste2");
    TFLVEnCours* f = ouvre();
    clotureAvecReponse(f, true);
    std::wstring const texte = fermeMessage().second;
    f->Close();
    bd::Bdd::ChangeDefaut(L"essai");
    EXPECT_EQ(fermees(), "2");

    if (c.partage) {
      // The claimed file published under its name, the other one's the
      // next second.
      EXPECT_EQ(texte, L"");
      EXPECT_EQ(fichiersDe(sortie), (std::vector<fs::path>{fichierA, sortie / "dispor20261214170501.edi"}));
      EXPECT_EQ(notesDuFichier(fichierA), toUtf8(laissee));
      EXPECT_EQ(notesDuFichier(sortie / "dispor20261214170501.edi"), toUtf8(sienne));
    } else {
      EXPECT_EQ(texte, nommee);
      EXPECT_EQ(journal.compte(L"ATTENTION " + nommee), nommeeAvant + 1) << journal.brut();
      // Its own note sent and printed; the other one kept, untouched.
      std::vector<fs::path> const fichiersB = fichiersDe(dossierB);
      ASSERT_EQ(fichiersB.size(), 1u);
      EXPECT_EQ(notesDuFichier(fichiersB.front()), toUtf8(sienne));
      EXPECT_EQ(documents("Journal du flux Messagerie").size(), 1u);
      EXPECT_EQ(documents().size(), 1u) << "the note left is not printed";
      EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL AND id = " + std::to_string(id)), "1");
      EXPECT_EQ(fichiersDe(disqueA), std::vector<fs::path>{disqueA / reserve.filename()});

      // The first workstation, its disk where it sees it.
      if (c.memeChemin) fs::rename(posteA, dispor_.chemin() / "disqueB");
      fs::rename(disqueA, posteA);
      regle(L"dispor", L"dossier", toUtf16(posteA.string()));
      f = ouvre();
      clotureAvecReponse(f, true);
      EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
      f->Close();
      EXPECT_EQ(fichiersDe(posteA), std::vector<fs::path>{fichierA}) << "one file, under its name";
      EXPECT_EQ(notesDuFichier(fichierA), toUtf8(laissee));
    }
    EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), 1u);
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");

    for (auto const& d : documents()) fs::remove(d);
    for (auto const& d : fichiersDispor()) fs::remove(d);
    for (char const* dossier : {"posteA", "disqueA", "disqueB"}) fs::remove_all(dispor_.chemin() / dossier);
    execute("DELETE FROM lv");
  }
}

// A closing stopped once it recorded its file's name, its file claimed in
// the DISPOR folder the next workstation writes into too, though that one
// cannot match the record with the folder: the first workstation reached
// the share by another path (gone from the second one), the folder's
// identity file was removed since (hidden files cleaned), or the record
// comes from before the database kept the folder's identity. The next
// closing finds the claim in its own folder, publishes it once under its
// name, prints the note once, and the folder keeps the recorded identity.
// Before, every closing said the note waited in a folder out of its sight
// and that another workstation would send it; none ever did, and the note
// stayed marked.
TEST_F(ClotureLV, UnFichierReserveDansLeDossierDuPosteSePublieMemeSansLeReconnaitre) {
  HorlogeFixe const horloge("2026-12-14 17:05:00");
  auto const poste2 = deuxiemePoste();
  fs::path const sortie = dispor_.chemin() / "sortie";
  fs::path const lien = dispor_.chemin() / "partage-vu-de-A";
  fs::create_directories(sortie);
  struct {
    char const* quoi;
    bool autreChemin;
    char const* apres;  // SQL run once the first workstation stopped
    bool identiteEffacee;
  } const cas[] = {
      {"le dossier partagé sous un autre chemin", true, nullptr, false},
      {"l'identité du dossier effacée", false, nullptr, true},
      {"un enregistrement d'avant l'identité des dossiers", false, "UPDATE lv SET dossiercloture = NULL", false},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.quoi);
    fs::path const dossierA = c.autreChemin ? lien : sortie;
    if (c.autreChemin) fs::create_directory_symlink(sortie, lien);
    std::wstring const laissee = note("Express", "Locale", "ALICE");
    int const id = std::stoi(valeur("SELECT id FROM lv WHERE numero = '" + toUtf8(laissee) + "'"));
    ASSERT_NO_FATAL_FAILURE(clotureArreteeAvantPublication(id, dossierA));
    attendSansCloture();
    fs::path const fichier = sortie / "dispor20261214170500.edi";
    ASSERT_EQ(fichiersDe(sortie), std::vector<fs::path>{sortie / ".dispor20261214170500.edi.reserve"});
    EXPECT_EQ(valeur("SELECT fichiercloture FROM lv WHERE id = " + std::to_string(id)),
              (dossierA / fichier.filename()).string());
    std::string const identite = valeur("SELECT dossiercloture FROM lv WHERE id = " + std::to_string(id));
    ASSERT_EQ(identite.size(), 32u);
    if (c.autreChemin) fs::remove(lien);
    if (c.apres != nullptr) execute(c.apres);
    if (c.identiteEffacee) fs::remove(sortie / kIdentite);

    regle(L"dispor", L"dossier", toUtf16(sortie.string()));
    std::wstring const sienne = note("Messagerie", "Dépôt", "BRUNO");
    bd::Bdd::ChangeDefaut(L"poste2");
    TFLVEnCours* f = ouvre();
    clotureAvecReponse(f, true);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
    f->Close();
    bd::Bdd::ChangeDefaut(L"essai");

    fs::path const suivant = sortie / "dispor20261214170501.edi";
    EXPECT_EQ(fichiersDe(sortie), (std::vector<fs::path>{fichier, suivant}));
    EXPECT_EQ(notesDuFichier(fichier), toUtf8(laissee));
    EXPECT_EQ(notesDuFichier(suivant), toUtf8(sienne));
    EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), 1u);
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");
    EXPECT_EQ(lit(sortie / kIdentite), identite + "\n");

    for (auto const& d : documents()) fs::remove(d);
    for (auto const& d : fichiersDe(sortie)) fs::remove(d);
    execute("DELETE FROM lv");
  }
}

// A note of an interrupted closing (the clerk read that it prints from
// "Réimpressions") reprinted by another workstation whose link the network
// cuts once the server ran the stamp, the server keeping that session: the
// stamp, a write sent alone, waits on the server for its COMMIT, holding
// the note. The server ends it past "zyl.inactivite_ecriture", and the next
// closing takes the note over, sends and prints it. Before, the
// transaction and the note's lock stayed until the server learnt that the
// client had gone (hours), and the closing that took the note over waited
// for it without end.
TEST_F(ClotureLV, UneReimpressionCoupeeNeRetientPasLesLettres) {
  std::wstring const numero = note("Express", "Locale", "ALICE");
  int const id = std::stoi(valeur("SELECT id FROM lv WHERE numero = '" + toUtf8(numero) + "'"));
  bavrin::lv::BilanCloture const bilan = bavrin::lv::cloture(bavrin::lv::Cherche(sgbd_, id), bavrin::lv::Remise::ParLAppelant);
  ASSERT_NE(bilan.jeton, 0);
  bavrin::lv::relacheCloture(sgbd_, bilan.jeton);

  auto const relais = Relais::versSocket(BaseDeTest::hote() + "/.s.PGSQL." + BaseDeTest::port());
  relais->gardeSessionsPerdues(true);
  auto const reimpression = connexionParRelais(base(), relais->port());
  bd::DansTransaction(*reimpression, [&] { reimpression->ExecSQL(L"SET zyl.inactivite_ecriture = '500ms'"); });
  metier::ListeObjets const notes = bavrin::lv::Cherche(reimpression, id);
  relais->perdReponse("SET dateimpression", {}, true);
  EXPECT_ANY_THROW(bavrin::lv::imprime(reimpression, notes));
  EXPECT_EQ(relais->pertes(), 1);

  TFLVEnCours* f = ouvre();
  {
    Veille garde(std::chrono::seconds(20), [] { termineCeQuiEstAttendu(base()); });
    clotureAvecReponse(f, true);
    EXPECT_FALSE(garde.arrete()) << "the closing waited for the cut reprint";
  }
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
  f->Close();
  ASSERT_EQ(fichiersDispor().size(), 1u);
  EXPECT_EQ(notesDuFichier(fichiersDispor().front()), toUtf8(numero));
  EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), 1u);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");
  relais->libereSessionsGardees();
}

// Another session holds a note (a workstation cut off in the middle of
// its own reprint or change) while the closing hands it on: recording the
// DISPOR file's name, or clearing the marks, waits at most
// "zyl.attente_cloture"; past it the clerk reads who holds the notes and
// that the next closing sends or prints them, nothing of that step done
// (no name recorded, no claim left in the folder). The next closing, the
// note free again, hands it on once. Before, both waited without bound on
// the window's thread.
TEST_F(ClotureLV, LaRemiseDesLettresNAttendPasSansFin) {
  sgbd_->ExecSQL(L"SET zyl.attente_cloture = '300ms'");
  std::wstring const retenue =
      L"Un autre poste retient ces lettres de voiture (son lien avec le serveur est peut-être coupé) : réessayez la "
      L"clôture dans quelques minutes.\n\n";
  struct {
    char const* quoi;
    bool dispor;
    std::wstring quand;
    std::wstring suite;
  } const cas[] = {
      {"le nom du fichier enregistré", true, L"Création du fichier dispor...",
       L"Les lettres de voiture que cette clôture a pu clôturer seront envoyées et imprimées par la prochaine "
       L"clôture."},
      {"les marques effacées", false, L"Impression des lettres de voiture...",
       L"Les lettres de voiture de cette clôture sont clôturées : elles s'impriment à la prochaine clôture, ou "
       L"depuis « Réimpressions » si elle ne les imprime pas."},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.quoi);
    regle(L"dispor", L"generationCloture", c.dispor ? L"1" : L"0");
    std::wstring const numero = note("Express", "Locale", "ALICE");
    std::string const id = valeur("SELECT id FROM lv WHERE numero = '" + toUtf8(numero) + "'");
    Connexion poste = base().connecte();
    AuMessage pendant(c.quand, [&] { poste.execute("BEGIN; SELECT 1 FROM lv WHERE id = " + id + " FOR UPDATE"); });
    std::wstring texte = L"<pas d'erreur>";
    {
      Veille garde(std::chrono::seconds(20), [] { termineCeQuiEstAttendu(base()); });
      try {
        chargeur::clotureEtEnvoi(bavrin::lv::Cherche(sgbd_, std::stoi(id)), &pendant);
      } catch (except::ZYLException const& e) {
        texte = std::wstring(e.getTitre()) + L" : " + e.getMessage();
      }
      EXPECT_FALSE(garde.arrete()) << "the closing waited for the other session";
    }
    EXPECT_EQ(texte, L"Clôture : " + retenue + c.suite);
    EXPECT_TRUE(fichiersDispor().empty());
    EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL AND fichiercloture IS NULL"), "1");
    poste.execute("ROLLBACK");

    chargeur::BilanEnvoi const suivante = chargeur::clotureEtEnvoi({}, nullptr);
    ASSERT_EQ(suivante.envois.size(), 2u);
    EXPECT_EQ(suivante.envois.front().groupes.size(), 1u) << "handed on by the next closing";
    EXPECT_EQ(fichiersDispor().size(), c.dispor ? 1u : 0u);
    EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");
    for (auto const& d : fichiersDispor()) fs::remove(d);
    execute("DELETE FROM lv");
  }
}

// The answer of the COMMIT that records the closing's DISPOR name lost,
// the server having committed it: the connector learns so on a renewed
// link, whose new session does not hold the closing (the old session,
// ended, took it with it). The closing takes it back before it clears its
// marks: another workstation's closing that looks while the clearing waits
// finds it held and leaves the note, which goes in one file and prints
// once. A renewed link takes no note from the closing that renewed it: the
// false positive. Before, the closing handed the note on without holding
// the closing, and another workstation took the note over at once, to send
// and print it again.
TEST_F(ClotureLV, UneReponsePerdueEnNommantLeFichierNeLaissePasLaClotureSansTenue) {
  std::wstring const numero = note("Express", "Locale", "ALICE");
  std::string const id = valeur("SELECT id FROM lv WHERE numero = '" + toUtf8(numero) + "'");
  auto const relais = relaisParDefaut();
  auto autrePoste = creePostgres(base(), L"autre");
  autrePoste->Connecte(L"chargeur_test autre");
  Connexion gardienne = base().connecte();
  std::optional<std::size_t> prises;
  std::thread autre;
  TFLVEnCours* f = ouvre();
  relais->perdReponse("COMMIT;", [&] {
    // The hand-on will wait for this row: meanwhile, another workstation
    // looks for notes no closing holds.
    gardienne.execute("BEGIN; SELECT 1 FROM lv WHERE id = " + id + " FOR UPDATE");
    autre = std::thread([&] {
      Connexion observatrice = base().connecte();
      attendUneAttenteDeVerrou(observatrice);
      auto const trouvees = bavrin::lv::cloturesARemettre(autrePoste).prises;
      prises = trouvees.size();
      for (auto const& [jeton, laissee] : trouvees) bavrin::lv::relacheCloture(autrePoste, jeton);
      gardienne.execute("COMMIT");
    });
  }, false, "UPDATE lv SET fichiercloture");
  clotureAvecReponse(f, true);
  autre.join();
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
  f->Close();
  bd::Bdd::ChangeDefaut(L"essai");
  EXPECT_EQ(prises, std::optional<std::size_t>(0)) << "another workstation took the note over";
  ASSERT_EQ(fichiersDispor().size(), 1u);
  EXPECT_EQ(notesDuFichier(fichiersDispor().front()), toUtf8(numero));
  EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), 1u);
  EXPECT_EQ(documents().size(), 1u);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");
}

// The same lost answer, another workstation queued for the closing behind
// the session of the cut link: it holds the closing as soon as that
// session is gone. The closing whose link was renewed takes its closing
// back before it publishes its file: it waits for the other workstation
// with its file still claimed, not published, then publishes it once and
// prints its note once. Before, it published the file at once, its closing
// held by the other workstation, which could take the note over and send
// it too.
TEST_F(ClotureLV, UneReponsePerdueEnNommantLeFichierReprendLaClotureAvantDePublier) {
  std::wstring const numero = note("Express", "Locale", "ALICE");
  auto const relais = relaisParDefaut();
  Connexion autre = base().connecte();
  std::optional<std::vector<fs::path>> pendantLaTenue;
  std::thread autrePoste;
  TFLVEnCours* f = ouvre();
  relais->perdReponse("COMMIT;", [&] {
    std::string const jeton = valeur("SELECT max(jetoncloture) FROM lv");
    autrePoste = std::thread([&autre, &pendantLaTenue, jeton, this] {
      autre.execute("SELECT pg_advisory_lock(" + jeton + ")");
      // Held: what the folder holds once the closing waits for it.
      Connexion observatrice = base().connecte();
      if (attendUneAttenteDeVerrou(observatrice)) pendantLaTenue = fichiersDispor();
      autre.execute("SELECT pg_advisory_unlock(" + jeton + ")");
    });
    Connexion observatrice = base().connecte();
    attendUneAttenteDeVerrou(observatrice);
  }, false, "UPDATE lv SET fichiercloture");
  clotureAvecReponse(f, true);
  autrePoste.join();
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
  f->Close();
  bd::Bdd::ChangeDefaut(L"essai");
  ASSERT_TRUE(pendantLaTenue.has_value()) << "the closing did not wait for the other workstation";
  ASSERT_EQ(pendantLaTenue->size(), 1u);
  EXPECT_EQ(pendantLaTenue->front().filename().string().rfind(".dispor", 0), 0u)
      << "published while another workstation held the closing: " << pendantLaTenue->front();
  ASSERT_EQ(fichiersDispor().size(), 1u);
  EXPECT_EQ(notesDuFichier(fichiersDispor().front()), toUtf8(numero));
  EXPECT_EQ(documents("1 lettre de voiture du flux Express").size(), 1u);
  EXPECT_EQ(documents().size(), 1u);
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE jetoncloture IS NOT NULL"), "0");
}

}  // namespace
}  // namespace zyl::test
