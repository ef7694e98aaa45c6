// A closing's DISPOR file put into its folder under the name of its second,
// never over another file or a link: a name taken or claimed moves it to
// the next free second, whichever way the folder's file system lets a file
// be put under a name that must be free (a rename that refuses a taken
// name, a second link, or the name claimed first); the fault points of
// test builds stand for the file systems that refuse the first ways. The
// file waits under the claim of its name until it is published, so that a
// claim left behind is published once, and a file published is never
// published again.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include "NotesCloturees.h"
#include "fichierprovisoire.h"
#include "zyl/except.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/textes.h"

namespace zyl::test::dispor {
namespace {

namespace fs = std::filesystem;
using ::zyl::dispor::Decision;
using Issue = ::zyl::dispor::Reprise::Issue;

// The hidden file of a folder's identity.
constexpr char const* kIdentite = ".dispor.dossier";

// Each way of putting a file under a free name: a rename that refuses a
// taken name, a second link, the name claimed first.
constexpr char const* kManieres[] = {"", "dispor-sans-renommage-exclusif",
                                     "dispor-sans-renommage-exclusif,dispor-sans-lien"};

class Publication : public AvecNotesCloturees<Publication> {
 protected:
  void TearDown() override {
    ::unsetenv("ZYL_PANNE");
    AvecNotesCloturees::TearDown();
  }

  // The names in the folder, hidden ones included but the folder's
  // identity, sorted.
  static std::vector<std::string> noms(fs::path const& dossier) {
    std::vector<std::string> v;
    for (auto const& f : fs::directory_iterator(dossier)) {
      if (f.path().filename() != kIdentite) v.push_back(f.path().filename().string());
    }
    std::sort(v.begin(), v.end());
    return v;
  }
  // publieFichierLaisse: the path used when it put the file in place,
  // empty when it was put before, "<hors de vue>" when the folder is not
  // the one the name was claimed in.
  static std::wstring publieLaisse(std::wstring const& chemin, std::wstring const& identite,
                                   std::wstring const& dossierPoste = {}) {
    ::zyl::dispor::Reprise const reprise = ::zyl::dispor::publieFichierLaisse(chemin, identite, dossierPoste);
    switch (reprise.issue) {
      case Issue::Publie:
        return reprise.chemin;
      case Issue::DejaPublie:
        return L"";
      case Issue::HorsDeVue:
        break;
    }
    return L"<hors de vue>";
  }
  // A writer of genereDansDossier stopped once its name is claimed (its
  // link lost, its program ended): the path it claimed, and the identity
  // of the folder it was told.
  struct Laissee {
    std::wstring chemin;
    std::wstring identite;
  };
  static Laissee laisse(::zyl::dispor::Groupes const& groupes, fs::path const& dossier) {
    Laissee laissee;
    EXPECT_THROW(::zyl::dispor::genereDansDossier(groupes, dossier.wstring(),
                                                  [&](std::wstring const& nom, std::wstring const& id) -> Decision {
                                                    laissee = {nom, id};
                                                    throw std::out_of_range("programme arrêté");
                                                  }),
                 std::out_of_range);
    return laissee;
  }
  // A folder of its own for one way.
  fs::path dossierPour(std::string const& quoi, char const* pannes) const {
    fs::path const dossier = dossier_.chemin() / (quoi + pannes);
    fs::create_directory(dossier);
    return dossier;
  }
};

TEST_F(Publication, UnNomPrisPasseALaSecondeLibreSuivanteSansRienRemplacer) {
  auto const groupes = deuxGroupes();
  std::string const attendu = litFichier(genere(groupes, "reference.edi"));
  fs::path const victime = dossier_.ecrit("victime", "INTACT");
  for (char const* pannes : kManieres) {
    SCOPED_TRACE(pannes);
    ::setenv("ZYL_PANNE", pannes, 1);
    fs::path const dossier = dossierPour("sortie", pannes);
    // The clock stands at 17:05:00: that second's name is a file, the next
    // one's a link, the one after is claimed by another writer.
    std::ofstream(dossier / "dispor20261214170500.edi", std::ios::binary) << "ANCIEN";
    fs::create_symlink(victime, dossier / "dispor20261214170501.edi");
    std::ofstream(dossier / ".dispor20261214170502.edi.reserve", std::ios::binary) << "AUTRE";
    JournalDeTest journal;

    std::wstring const premier = ::zyl::dispor::genereDansDossier(groupes, dossier.wstring());
    EXPECT_EQ(premier, (dossier / "dispor20261214170503.edi").wstring());
    std::wstring const second = ::zyl::dispor::genereDansDossier(groupes, dossier.wstring());
    EXPECT_EQ(second, (dossier / "dispor20261214170504.edi").wstring());
    EXPECT_TRUE(journal.contient(L"INFO Génération du fichier dispor " + premier)) << journal.brut();
    EXPECT_TRUE(journal.contient(L"INFO Génération du fichier dispor " + second)) << journal.brut();

    for (std::wstring const& f : {premier, second}) {
      EXPECT_EQ(litFichier(fs::path(f)), attendu);
      mode_t const masque = ::umask(0);
      ::umask(masque);
      EXPECT_EQ(static_cast<unsigned>(fs::status(fs::path(f)).permissions()), 0666u & ~masque);
    }
    EXPECT_EQ(litFichier(dossier / "dispor20261214170500.edi"), "ANCIEN");
    EXPECT_TRUE(fs::is_symlink(dossier / "dispor20261214170501.edi"));
    EXPECT_EQ(litFichier(victime), "INTACT");
    EXPECT_EQ(litFichier(dossier / ".dispor20261214170502.edi.reserve"), "AUTRE");
    // Nothing else: no provisional file, no claim left over.
    EXPECT_EQ(noms(dossier).size(), 5u);
  }

  // No group: nothing written, no name.
  EXPECT_EQ(::zyl::dispor::genereDansDossier({}, dossier_.chemin().wstring()), L"");
}

// A name the check before publication finds used already (its file went
// out and has left the folder since) is given up with its claim: the file
// moves to the claim of the next free second's name, which the check is
// asked about in turn, and goes out, whole, under the first name it
// accepts; a name taken in the folder is passed over as before. Refused,
// then given up, it leaves nothing; refused, then stopped, only the claim
// of the later name, which the record may name.
TEST_F(Publication, UnNomDejaUtiliseCedeSaPlaceALaSecondeLibreSuivante) {
  auto const groupes = deuxGroupes();
  std::string const attendu = litFichier(genere(groupes, "reference.edi"));
  using S = std::vector<std::string>;
  for (char const* pannes : kManieres) {
    SCOPED_TRACE(pannes);
    ::setenv("ZYL_PANNE", pannes, 1);
    fs::path const dossier = dossierPour("utilise", pannes);
    std::ofstream(dossier / "dispor20261214170501.edi", std::ios::binary) << "ANCIEN";
    // Each name asked about, with the folder as it then stands.
    std::vector<std::pair<std::string, S>> questions;
    JournalDeTest journal;
    std::wstring const chemin =
        ::zyl::dispor::genereDansDossier(groupes, dossier.wstring(), [&](std::wstring const& nom, std::wstring const&) {
          questions.emplace_back(fs::path(nom).filename().string(), noms(dossier));
          return questions.size() < 3 ? Decision::NomDejaUtilise : Decision::Publier;
        });
    EXPECT_EQ(questions,
              (std::vector<std::pair<std::string, S>>{
                  {"dispor20261214170500.edi", {".dispor20261214170500.edi.reserve", "dispor20261214170501.edi"}},
                  {"dispor20261214170502.edi", {".dispor20261214170502.edi.reserve", "dispor20261214170501.edi"}},
                  {"dispor20261214170503.edi", {".dispor20261214170503.edi.reserve", "dispor20261214170501.edi"}}}));
    EXPECT_EQ(chemin, (dossier / "dispor20261214170503.edi").wstring());
    EXPECT_EQ(litFichier(fs::path(chemin)), attendu);
    EXPECT_EQ(litFichier(dossier / "dispor20261214170501.edi"), "ANCIEN");
    EXPECT_EQ(noms(dossier), (S{"dispor20261214170501.edi", "dispor20261214170503.edi"}));
    std::vector<std::wstring> dites = journal.lignes();
    std::erase_if(dites, [](std::wstring const& l) { return l.rfind(L"DEBUG ", 0) == 0; });
    EXPECT_EQ(dites, std::vector<std::wstring>{L"INFO Génération du fichier dispor " + chemin});

    int n = 0;
    EXPECT_EQ(::zyl::dispor::genereDansDossier(groupes, dossier.wstring(),
                                               [&](std::wstring const&, std::wstring const&) {
                                                 return n++ == 0 ? Decision::NomDejaUtilise : Decision::Renoncer;
                                               }),
              L"");
    EXPECT_EQ(noms(dossier), (S{"dispor20261214170501.edi", "dispor20261214170503.edi"}));
    n = 0;
    EXPECT_THROW(::zyl::dispor::genereDansDossier(groupes, dossier.wstring(),
                                                  [&](std::wstring const&, std::wstring const&) -> Decision {
                                                    if (n++ == 0) return Decision::NomDejaUtilise;
                                                    throw std::out_of_range("lien perdu");
                                                  }),
                 std::out_of_range);
    EXPECT_EQ(noms(dossier),
              (S{".dispor20261214170502.edi.reserve", "dispor20261214170501.edi", "dispor20261214170503.edi"}));
    EXPECT_EQ(litFichier(dossier / ".dispor20261214170502.edi.reserve"), attendu);
  }
}

// Whoever picks up "dispor*" files meets only whole ones: until the file is
// published, under each way of publishing, nothing in the folder has a
// name that is not hidden, neither the provisional file nor a claim of the
// final name. The check before publication is given the path the file is
// published under, while the whole file waits under its claim. A file
// refused just before it is published leaves nothing. Before, the
// provisional file was "dispor<second>.edi.XXXXXX.tmp", and the last way
// created the final name empty before renaming onto it.
TEST_F(Publication, RienNeSeVoitAvantQueLeFichierSoitPublie) {
  auto const groupes = deuxGroupes();
  std::string const attendu = litFichier(genere(groupes, "reference.edi"));
  for (char const* pannes : kManieres) {
    SCOPED_TRACE(pannes);
    ::setenv("ZYL_PANNE", pannes, 1);
    fs::path const dossier = dossierPour("cache", pannes);
    auto const visibles = [&dossier] {
      std::vector<std::string> v;
      for (std::string const& nom : noms(dossier)) {
        if (nom.front() != '.') v.push_back(nom);
      }
      return v;
    };
    for (bool const publier : {false, true}) {
      std::vector<std::string> avant{"?"};
      std::wstring annonce;
      std::string reserve;
      std::wstring const chemin =
          ::zyl::dispor::genereDansDossier(groupes, dossier.wstring(), [&](std::wstring const& nom, std::wstring const&) {
            avant = visibles();
            annonce = nom;
            reserve = litFichier(dossier / ".dispor20261214170500.edi.reserve");
            return publier ? Decision::Publier : Decision::Renoncer;
          });
      EXPECT_TRUE(avant.empty()) << avant.front();
      EXPECT_EQ(annonce, (dossier / "dispor20261214170500.edi").wstring());
      EXPECT_EQ(reserve, attendu) << "the whole file waits under the claim";
      EXPECT_EQ(chemin, publier ? annonce : L"");
      EXPECT_EQ(noms(dossier),
                publier ? std::vector<std::string>{"dispor20261214170500.edi"} : std::vector<std::string>{});
      if (publier) fs::remove(fs::path(chemin));
    }
  }
}

// A writer stopped after its name was recorded and before its file was
// published (what the check before publication throws goes on as it is):
// the file waits under its claim, hidden, and is published once, under
// its name, by whoever finds the record, never again after. A file
// published whole, found by its record, is never published again.
TEST_F(Publication, UneReservationLaisseeEstPublieeUneFoisEtUneSeule) {
  auto const groupes = deuxGroupes();
  std::string const attendu = litFichier(genere(groupes, "reference.edi"));
  for (char const* pannes : kManieres) {
    SCOPED_TRACE(pannes);
    ::setenv("ZYL_PANNE", pannes, 1);
    fs::path const dossier = dossierPour("laisse", pannes);
    auto const [annonce, identite] = laisse(groupes, dossier);
    EXPECT_EQ(noms(dossier), std::vector<std::string>{".dispor20261214170500.edi.reserve"});
    JournalDeTest journal;
    EXPECT_EQ(identite, toUtf16(litFichier(dossier / kIdentite).substr(0, 32)));
    EXPECT_EQ(publieLaisse(annonce, identite), annonce);
    EXPECT_TRUE(journal.contient(L"INFO Génération du fichier dispor " + annonce)) << journal.brut();
    EXPECT_EQ(noms(dossier), std::vector<std::string>{"dispor20261214170500.edi"});
    EXPECT_EQ(litFichier(fs::path(annonce)), attendu);
    // Put in place, or sent and moved away: never again.
    EXPECT_EQ(publieLaisse(annonce, identite), L"");
    fs::rename(fs::path(annonce), dossier_.chemin() / (std::string("envoye") + pannes));
    EXPECT_EQ(publieLaisse(annonce, identite), L"");
    EXPECT_TRUE(noms(dossier).empty());

    // A file published whole, by the writer itself.
    std::wstring const publie =
        ::zyl::dispor::genereDansDossier(groupes, dossier.wstring(),
                                         [&](std::wstring const&, std::wstring const&) { return Decision::Publier; });
    EXPECT_EQ(publieLaisse(publie, identite), L"");
    EXPECT_EQ(noms(dossier), std::vector<std::string>{"dispor20261214170500.edi"});
    fs::remove(fs::path(publie));
  }
}

// What a claim left behind meets: its name taken meanwhile by a writer
// that claims nothing (the file goes under the next free second); a writer
// that stopped between linking the file under its name and removing the
// claim (the claim is only removed: the file is out).
TEST_F(Publication, UneReservationLaisseeNeRemplaceRien) {
  auto const groupes = deuxGroupes();
  std::string const attendu = litFichier(genere(groupes, "reference.edi"));
  for (char const* pannes : kManieres) {
    SCOPED_TRACE(pannes);
    ::setenv("ZYL_PANNE", pannes, 1);
    fs::path const dossier = dossierPour("pris", pannes);
    auto const [annonce, identite] = laisse(groupes, dossier);
    std::ofstream(fs::path(annonce), std::ios::binary) << "ANCIEN";
    EXPECT_EQ(publieLaisse(annonce, identite), (dossier / "dispor20261214170501.edi").wstring());
    EXPECT_EQ(litFichier(fs::path(annonce)), "ANCIEN");
    EXPECT_EQ(litFichier(dossier / "dispor20261214170501.edi"), attendu);
    EXPECT_EQ(noms(dossier), (std::vector<std::string>{"dispor20261214170500.edi", "dispor20261214170501.edi"}));
  }

  fs::path const dossier = dossierPour("lie", "");
  ::unsetenv("ZYL_PANNE");
  auto const [annonce, identite] = laisse(groupes, dossier);
  ASSERT_EQ(::link((dossier / ".dispor20261214170500.edi.reserve").c_str(), fs::path(annonce).c_str()), 0);
  EXPECT_EQ(publieLaisse(annonce, identite), L"");
  EXPECT_EQ(noms(dossier), std::vector<std::string>{"dispor20261214170500.edi"});
  EXPECT_EQ(litFichier(fs::path(annonce)), attendu);
}

// A claim left behind is judged only in the folder its name was claimed
// in: the folder of that path on another machine (its own disk, made or
// not, with an identity of its own or none), or none this machine sees,
// says nothing of it, and nothing is written there nor taken for
// published. The folder itself, back under that path, puts it in place.
// Before, the claim missing from another folder of the same path read as
// a file published, and a missing folder failed every closing.
TEST_F(Publication, UneReservationLaisseeNeSeJugeQueDansSonDossier) {
  auto const groupes = deuxGroupes();
  std::string const attendu = litFichier(genere(groupes, "reference.edi"));
  fs::path const dossier = dossierPour("sien", "");
  fs::path const range = dossier_.chemin() / "range";
  Laissee const laissee = laisse(groupes, dossier);
  std::wstring const& annonce = laissee.chemin;
  std::wstring const& identite = laissee.identite;
  ASSERT_EQ(identite.size(), 32u);
  fs::rename(dossier, range);
  struct {
    char const* quoi;
    std::function<void()> prepare;
  } const cas[] = {
      {"aucun dossier", [] {}},
      {"un dossier sans identité", [&] { fs::create_directory(dossier); }},
      {"un dossier d'une autre identité",
       [&] {
         fs::create_directory(dossier);
         std::ofstream(dossier / kIdentite) << "0123456789abcdef0123456789abcdef\n";
       }},
      {"une identité illisible",
       [&] {
         fs::create_directory(dossier);
         std::ofstream(dossier / kIdentite) << toUtf8(identite).substr(0, 31);
       }},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.quoi);
    c.prepare();
    std::vector<std::string> const avant = fs::exists(dossier) ? noms(dossier) : std::vector<std::string>{"-"};
    std::string const identiteAvant = fs::exists(dossier / kIdentite) ? litFichier(dossier / kIdentite) : "-";
    JournalDeTest journal;
    // Its own DISPOR folder the same: the folder of that path, no other.
    EXPECT_EQ(publieLaisse(annonce, identite, dossier.wstring()), L"<hors de vue>");
    EXPECT_EQ(fs::exists(dossier) ? noms(dossier) : std::vector<std::string>{"-"}, avant);
    EXPECT_EQ(fs::exists(dossier / kIdentite) ? litFichier(dossier / kIdentite) : "-", identiteAvant)
        << "a folder without the claim is not given the identity";
    EXPECT_EQ(noms(range), std::vector<std::string>{".dispor20261214170500.edi.reserve"});
    EXPECT_FALSE(journal.contient(L"INFO Génération du fichier dispor " + annonce)) << journal.brut();
    fs::remove_all(dossier);
  }
  EXPECT_EQ(publieLaisse(annonce, L""), L"<hors de vue>") << "a record without identity, no folder seen";
  fs::rename(range, dossier);
  EXPECT_EQ(publieLaisse(annonce, identite), annonce);
  EXPECT_EQ(litFichier(fs::path(annonce)), attendu);
}

// A claim left behind in a folder this machine sees, though not as the
// record has it: the folder reached by another path (workstations mount a
// share where each likes; the record's path is the other one's), the
// folder's identity file removed (hidden files cleaned), a record made
// before folders had an identity. The file is put in place once, under its
// name in the folder where its claim waits, and the folder gets its
// identity back; then it reads as published. Another folder than the one
// of the claim (an identity of its own) still says nothing, even holding a
// claim of that name. Before, each of the three read as a folder out of
// sight: the notes stayed marked for good, and their file never went out.
TEST_F(Publication, UneReservationLaisseeSeRetrouveDansLeDossierQuiLaTient) {
  auto const groupes = deuxGroupes();
  std::string const attendu = litFichier(genere(groupes, "reference.edi"));
  struct {
    char const* quoi;
    // Given the folder of the claim, the path and identity recorded, what
    // this machine sees; the folder it writes into.
    std::function<std::wstring(fs::path const&, Laissee&)> prepare;
  } const cas[] = {
      {"un autre chemin du même dossier",
       [&](fs::path const& dossier, Laissee&) {
         fs::path const ici = dossier_.chemin() / "monte-ici";
         fs::rename(dossier, ici);
         return ici.wstring();
       }},
      {"son identité effacée",
       [](fs::path const& dossier, Laissee&) {
         fs::remove(dossier / kIdentite);
         return std::wstring();
       }},
      {"un enregistrement sans identité",
       [](fs::path const& dossier, Laissee& laissee) {
         laissee.identite.clear();
         return dossier.wstring();
       }},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.quoi);
    fs::path const dossier = dossierPour("retrouve", "");
    Laissee laissee = laisse(groupes, dossier);
    std::string const identite = toUtf8(laissee.identite);
    std::wstring const poste = c.prepare(dossier, laissee);
    fs::path const ou = poste.empty() ? dossier : fs::path(poste);
    fs::path const fichier = ou / fs::path(laissee.chemin).filename();
    JournalDeTest journal;
    EXPECT_EQ(publieLaisse(laissee.chemin, laissee.identite, poste), fichier.wstring());
    EXPECT_TRUE(journal.contient(L"INFO Génération du fichier dispor " + fichier.wstring())) << journal.brut();
    EXPECT_EQ(noms(ou), std::vector<std::string>{fichier.filename().string()});
    EXPECT_EQ(litFichier(fichier), attendu);
    EXPECT_EQ(litFichier(ou / kIdentite), identite + "\n");
    EXPECT_EQ(publieLaisse(laissee.chemin, laissee.identite, poste), L"") << "published once";
    EXPECT_EQ(noms(ou), std::vector<std::string>{fichier.filename().string()});
    fs::remove_all(ou);
  }

  // This machine's folder, of another identity, holding a claim of that
  // name (another writer's): not the folder of the record.
  fs::path const dossier = dossierPour("ailleurs", "");
  Laissee const laissee = laisse(groupes, dossier);
  fs::path const autre = dossierPour("autre", "");
  Laissee const sienne = laisse(groupes, autre);
  ASSERT_NE(sienne.identite, laissee.identite);
  fs::rename(dossier, dossier_.chemin() / "ailleurs-range");
  EXPECT_EQ(publieLaisse(laissee.chemin, laissee.identite, autre.wstring()), L"<hors de vue>");
  EXPECT_EQ(noms(autre), std::vector<std::string>{".dispor20261214170500.edi.reserve"});
  EXPECT_EQ(toUtf8(::zyl::dispor::identiteDossier(autre.wstring())), toUtf8(sienne.identite));
}

// The folder's identity is read by every clerk who writes into it, under
// any account: its file has the mode of the DISPOR files beside it, there
// "0664" for a folder its group shares. Before, the identity file was
// its maker's alone, and every closing of another account failed.
TEST_F(Publication, LIdentiteDuDossierSeLitCommeSesFichiers) {
  mode_t const masque = ::umask(002);
  fs::path const dossier = dossierPour("partage", "");
  std::wstring const publie = ::zyl::dispor::genereDansDossier(
      deuxGroupes(), dossier.wstring(), [](std::wstring const&, std::wstring const&) { return Decision::Publier; });
  ::umask(masque);
  EXPECT_EQ(static_cast<unsigned>(fs::status(dossier / kIdentite).permissions()), 0664u);
  EXPECT_EQ(fs::status(dossier / kIdentite).permissions(), fs::status(fs::path(publie)).permissions());
}

// The identity of a folder is made once: writers that claim a name in a
// new folder at the same moment, whichever way its file system puts a file
// under a free name, are all told the one identity that stands, and
// nobody reads it half made.
TEST_F(Publication, LIdentiteDuDossierSeFaitUneFois) {
  for (char const* pannes : kManieres) {
    SCOPED_TRACE(pannes);
    ::setenv("ZYL_PANNE", pannes, 1);
    for (int tour = 0; tour < 20; ++tour) {
      fs::path const dossier = dossierPour("identite" + std::to_string(tour), pannes);
      constexpr int kEcrivains = 6;
      std::vector<std::string> identites(kEcrivains);
      std::vector<std::thread> ecrivains;
      for (int rang = 0; rang < kEcrivains; ++rang) {
        ecrivains.emplace_back([&, rang] {
          try {
            identites[static_cast<std::size_t>(rang)] = ::zyl::dispor::etablitIdentite(dossier.string());
          } catch (std::exception const& e) {
            identites[static_cast<std::size_t>(rang)] = e.what();
          }
        });
      }
      for (std::thread& ecrivain : ecrivains) ecrivain.join();
      std::string const identite = litFichier(dossier / kIdentite);
      ASSERT_EQ(identite.size(), 33u);
      for (std::string const& id : identites) EXPECT_EQ(id + "\n", identite);
      EXPECT_EQ(toUtf8(::zyl::dispor::identiteDossier(dossier.wstring())) + "\n", identite);
      // Nothing left of the making.
      EXPECT_TRUE(noms(dossier).empty()) << noms(dossier).front();
    }
  }
}

}  // namespace
}  // namespace zyl::test::dispor
