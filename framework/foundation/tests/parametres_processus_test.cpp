// Two programs holding one parameter file, as two windows of the suite
// hold "chargeur.xml" when several may run at once: each writes back only
// what it changed, over what the other wrote, whatever order they end in.
// The programs are real processes (foundation_poste_parametres), each
// writing the file back at its end as the suite does.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "xmllint.h"
#include "zyltest/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using zyl::test::xpath;

// The demo's settings, in part: what the windows below change and keep.
constexpr char kChargeur[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<chargeur.xml><connexion><login>demo</login><motdepasse> 3 7</motdepasse></connexion>"
    "<etats><lv>lv.xml</lv><controleRamasse>controleRamasse.xml</controleRamasse></etats>"
    "<dispor><generationCloture>1</generationCloture><script>/bin/sh envoi-dispor.sh</script></dispor>"
    "<reference><present>1</present><obligatoire>0</obligatoire></reference></chargeur.xml>\n";

// One program over the file, driven line by line through two pipes that
// no other program inherits: another's copy would keep this one's input
// open after the test closes it.
class Fenetre {
 public:
  explicit Fenetre(fs::path const& fichier) {
    int entree[2];
    int sortie[2];
    if (::pipe2(entree, O_CLOEXEC) != 0 || ::pipe2(sortie, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, entree[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sortie[1], STDOUT_FILENO);
    std::string const chemin = fichier.string();
    char* const arguments[] = {const_cast<char*>(POSTE_PARAMETRES), const_cast<char*>(chemin.c_str()), nullptr};
    int const erreur = posix_spawn(&pid_, POSTE_PARAMETRES, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(entree[0]);
    ::close(sortie[1]);
    entree_ = ::fdopen(entree[1], "w");
    sortie_ = ::fdopen(sortie[0], "r");
    if (erreur != 0) throw std::runtime_error("posix_spawn " POSTE_PARAMETRES);
    EXPECT_EQ(ligne(), "pret");
  }
  ~Fenetre() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (entree_ != nullptr) std::fclose(entree_);
    std::fclose(sortie_);
  }
  Fenetre(Fenetre const&) = delete;
  Fenetre& operator=(Fenetre const&) = delete;

  void ecris(std::string const& section, std::string const& cle, std::string const& valeur) {
    commande("ecris\t" + section + "\t" + cle + "\t" + valeur);
  }
  void retire(std::string const& section, std::string const& cle) { commande("retire\t" + section + "\t" + cle); }
  void enregistre() { commande("enregistre"); }
  // Ends its input: the program ends, writing the file back.
  void ferme() {
    std::fclose(std::exchange(entree_, nullptr));
    int statut = 0;
    ASSERT_EQ(::waitpid(std::exchange(pid_, 0), &statut, 0) > 0, true);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
  }

 private:
  void commande(std::string const& texte) {
    std::fputs((texte + "\n").c_str(), entree_);
    std::fflush(entree_);
    EXPECT_EQ(ligne(), "ok") << texte;
  }
  std::string ligne() {
    char tampon[512] = {};
    if (std::fgets(tampon, sizeof tampon, sortie_) == nullptr) return {};
    std::string l(tampon);
    if (!l.empty() && l.back() == '\n') l.pop_back();
    return l;
  }

  pid_t pid_ = 0;
  FILE* entree_ = nullptr;
  FILE* sortie_ = nullptr;
};

unsigned mode(fs::path const& fichier) {
  struct stat infos {};
  return ::stat(fichier.c_str(), &infos) == 0 ? infos.st_mode & 07777 : 0;
}

class DeuxFenetres : public ::testing::Test {
 protected:
  void SetUp() override {
    fichier_ = dossier_.ecrit("conf/chargeur.xml", kChargeur);
    fs::permissions(fichier_, fs::perms(0600));
  }
  std::string valeur(std::string const& chemin) const { return xpath(fichier_, "string(/chargeur.xml/" + chemin + ")"); }
  std::string nombre(std::string const& chemin) const { return xpath(fichier_, "count(/chargeur.xml/" + chemin + ")"); }

  zyl::test::DossierTemporaire dossier_;
  fs::path fichier_;
};

// Both windows open the file before either changes it; one changes the
// script, the other another key or nothing; they end in either order.
TEST_F(DeuxFenetres, ChacuneGardeSesChangementsQuelQueSoitLOrdreDeFin) {
  struct Cas {
    char const* nom;
    bool secondeChange;
    bool secondeFinitEnDernier;
  } const cas[] = {
      {"la seconde ne change rien et finit en dernier", false, true},
      {"la seconde ne change rien et finit en premier", false, false},
      {"chacune sa clé, la seconde finit en dernier", true, true},
      {"chacune sa clé, la seconde finit en premier", true, false},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    dossier_.ecrit("conf/chargeur.xml", kChargeur);
    Fenetre a(fichier_);
    Fenetre b(fichier_);
    a.ecris("dispor", "script", "/srv/envoi.sh");
    if (c.secondeChange) b.ecris("reference", "obligatoire", "1");
    if (c.secondeFinitEnDernier) {
      a.ferme();
      b.ferme();
    } else {
      b.ferme();
      a.ferme();
    }
    EXPECT_EQ(valeur("dispor/script"), "/srv/envoi.sh");
    EXPECT_EQ(valeur("reference/obligatoire"), c.secondeChange ? "1" : "0");
    // What neither changed stays as it was, once.
    EXPECT_EQ(valeur("connexion/motdepasse"), " 3 7");
    EXPECT_EQ(valeur("etats/controleRamasse"), "controleRamasse.xml");
    EXPECT_EQ(nombre("*"), "4");
    EXPECT_EQ(nombre("reference/*"), "2");
    EXPECT_EQ(mode(fichier_), 0600u);
  }
}

// Saved while the other runs, then again: each save brings the other's
// changes in, so a later save of the same window undoes nothing either; a
// key one removes is gone, a section one adds is there.
TEST_F(DeuxFenetres, LesEnregistrementsSuccessifsSAjoutent) {
  Fenetre a(fichier_);
  Fenetre b(fichier_);
  a.ecris("dispor", "script", "/srv/envoi.sh");
  a.enregistre();
  b.retire("reference", "obligatoire");
  b.ecris("historique", "limit", "50");
  b.enregistre();
  a.ecris("dispor", "generationCloture", "0");
  a.enregistre();
  b.ferme();
  a.ferme();
  EXPECT_EQ(valeur("dispor/script"), "/srv/envoi.sh");
  EXPECT_EQ(valeur("dispor/generationCloture"), "0");
  EXPECT_EQ(nombre("reference/obligatoire"), "0");
  EXPECT_EQ(valeur("reference/present"), "1");
  EXPECT_EQ(valeur("historique/limit"), "50");
}

}  // namespace
