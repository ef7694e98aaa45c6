#include "zyl/importfichiers/Passe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <system_error>
#include <thread>
#include <vector>

#include "Systeme.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/importcsv.h"
#include "zyl/importfichiers/FichierImport.h"
#include "zyl/log.h"
#include "zyl/params/param.h"
#include "zyl/textes.h"
#include "zylwin/text.h"

namespace zyl::importfichiers {

// What tells a file that is still being written from a complete one.
struct EtatFichier {
  std::uintmax_t taille = 0;
  std::int64_t modification = 0;  // nanoseconds
  bool operator==(EtatFichier const&) const = default;
};

namespace {

using Etat = EtatFichier;
namespace fs = std::filesystem;

std::wstring const DossierEnCours = L"EnCours";

Etat etatDe(struct stat const& s) {
  return Etat{static_cast<std::uintmax_t>(s.st_size),
              static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1'000'000'000 + s.st_mtim.tv_nsec};
}

// The state of a regular file (not a link), when it is one.
std::optional<Etat> etatDe(std::wstring const& chemin) {
  struct stat s{};
  if (::lstat(systeme::natif(chemin).c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return std::nullopt;
  return etatDe(s);
}

// Names a transfer gives a file it has not finished, and hidden names.
bool nomEnTransfert(std::wstring const& nom) {
  auto const finit = [&](std::wstring const& fin) {
    return nom.size() >= fin.size() && nom.compare(nom.size() - fin.size(), fin.size(), fin) == 0;
  };
  return nom.empty() || nom.front() == L'.' || finit(L".tmp") || finit(L".part") || finit(L".filepart");
}

// The regular files of a folder (links and sub-folders left out), by name.
std::vector<std::wstring> fichiersDe(std::wstring const& dossier) {
  std::vector<std::wstring> noms;
  std::error_code erreur;
  for (fs::directory_iterator it(systeme::natif(dossier), erreur), fin; !erreur && it != fin; it.increment(erreur)) {
    std::error_code e;
    if (!it->is_symlink(e) && it->is_regular_file(e)) noms.push_back(zylwin::utf8VersWide(it->path().filename().string()));
  }
  std::sort(noms.begin(), noms.end());
  return noms;
}

// What a read lease says of a file.
enum class Bail {
  Libre,         // granted (and given back): nobody writes into it
  EnEcriture,    // some process holds it open for writing
  Indisponible,  // refused for another reason: the settling delay alone decides
};

// A writer that opens the file while the lease is held makes the system
// warn the holder with SIGIO, whose default action ends the process. The
// lease is given back at once, so the warning is ignored unless the
// program handles the signal itself.
void ignoreAvisDeBail() {
  static std::once_flag fait;
  std::call_once(fait, [] {
    struct sigaction action{};
    if (::sigaction(SIGIO, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) ::signal(SIGIO, SIG_IGN);
  });
}

// An exclusive lock on an open file, released when it goes.
class Verrou {
 public:
  // Opens the regular file (never through a link) and locks it at once;
  // nothing held when either fails.
  explicit Verrou(std::wstring const& chemin) {
    fd_ = ::open(systeme::natif(chemin).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
      erreur_ = errno;
      return;
    }
    struct stat s{};
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      erreur_ = errno;
      libere();
    } else if (::fstat(fd_, &s) != 0 || !S_ISREG(s.st_mode)) {
      libere();
    }
  }
  ~Verrou() { libere(); }
  Verrou(Verrou const&) = delete;
  Verrou& operator=(Verrou const&) = delete;

  bool tenu() const { return fd_ >= 0; }
  // Why the file could not be held, when the reason is worth a line: not
  // when it is gone, or locked by another run (0 then).
  int refus() const { return erreur_ == ENOENT || erreur_ == EWOULDBLOCK ? 0 : erreur_; }
  // Whether the path still names the locked file.
  bool designe(std::wstring const& chemin) const {
    struct stat a{}, b{};
    return tenu() && ::fstat(fd_, &a) == 0 && ::lstat(systeme::natif(chemin).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }
  // The held file's state now.
  std::optional<Etat> etat() const {
    struct stat s{};
    if (!tenu() || ::fstat(fd_, &s) != 0) return std::nullopt;
    return etatDe(s);
  }
  // Asks the file for a read lease and gives it back at once.
  Bail bail() const {
    // Test builds: a system or file system that grants no lease.
    if (systeme::panne("bail")) return Bail::Indisponible;
    ignoreAvisDeBail();
    if (::fcntl(fd_, F_SETLEASE, F_RDLCK) == 0) {
      ::fcntl(fd_, F_SETLEASE, F_UNLCK);
      return Bail::Libre;
    }
    return errno == EAGAIN ? Bail::EnEcriture : Bail::Indisponible;
  }
  // The first taille bytes of the locked file; fewer when it got shorter.
  std::string octets(std::uintmax_t taille) const {
    std::string contenu(static_cast<std::size_t>(taille), '\0');
    std::size_t lus = 0;
    while (lus < contenu.size()) {
      ssize_t const n = ::pread(fd_, contenu.data() + lus, contenu.size() - lus, static_cast<off_t>(lus));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw except::ZYLException(L"Erreur", L"Lecture impossible du fichier à importer", L"");
      if (n == 0) break;
      lus += static_cast<std::size_t>(n);
    }
    contenu.resize(lus);
    return contenu;
  }

 private:
  void libere() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  int erreur_ = 0;
};

// A file that changed between its read and its commit.
struct FichierModifie {};

// The folder "EnCours" of the watched folder, created when missing.
std::wstring enCoursDe(std::wstring const& dossier) {
  std::wstring const enCours = dossier + L"/" + DossierEnCours;
  std::string const chemin = systeme::natif(enCours);
  int erreur = 0;
  struct stat s{};
  if (::mkdir(chemin.c_str(), 0755) != 0 && errno != EEXIST)
    erreur = errno;
  else if (::lstat(chemin.c_str(), &s) != 0)
    erreur = errno;
  else if (!S_ISDIR(s.st_mode))
    erreur = ENOTDIR;
  if (erreur != 0)
    throw except::ZYLException(
        L"Erreur", L"Dossier des fichiers en cours invalide : " + enCours + L" : " + systeme::raison(erreur), L"");
  return enCours;
}

// Waits the settling delay, looking at the stop every tenth of a second.
void attends(int secondes, std::function<bool()> const& arret) {
  auto const fin = std::chrono::steady_clock::now() + std::chrono::seconds(secondes);
  while (std::chrono::steady_clock::now() < fin) {
    if (arret && arret()) throw importcsv::ArretDemande();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// A text between quotes for SQL.
std::wstring texteSQL(bd::Sgbd& base, std::wstring const& texte) { return L"'" + base.EchappeChaine(texte) + L"'"; }

// The first cell of a query's first row, when there is one.
std::optional<std::wstring> premiere(bd::Sgbd const& base, std::wstring const& requete, std::wstring const& colonne) {
  boost::shared_ptr<bd::Vue> const vue = base.OpenSQL(requete);
  if (vue->NombreLignes() == 0) return std::nullopt;
  vue->Premier();
  return vue->ValeurColonne(colonne).Chaine();
}

// Forgets what a map keeps of the files of the folder (keys beginning with
// prefixe) that are not among those present.
template <class Valeur>
void oublieAbsents(std::map<std::wstring, Valeur>& carte, std::wstring const& prefixe,
                   std::set<std::wstring> const& presents) {
  for (auto it = carte.lower_bound(prefixe); it != carte.end() && it->first.compare(0, prefixe.size(), prefixe) == 0;)
    it = presents.count(it->first) == 0 ? carte.erase(it) : std::next(it);
}

}  // namespace

struct Observations::Memoire {
  struct Vu {
    Etat etat;
    std::chrono::steady_clock::time_point depuis;
  };
  // By path: the state each file was last seen to change to.
  std::map<std::wstring, Vu> vus;
  // By path where found: files whose own content failed, in that state.
  std::map<std::wstring, Etat> misesDeCote;
  // By path where found: claims refused, logged for that state.
  std::map<std::wstring, Etat> refus;
};

Observations::Observations() : memoire_(std::make_unique<Memoire>()) {}
Observations::~Observations() = default;

// The pass over one folder.
class Passe {
 public:
  Passe(Reglages const& reglages, Programme& programme, int& correct, int& partiel, int& rate)
      : r_(reglages), programme_(programme), correct_(correct), partiel_(partiel), rate_(rate) {}

  void lance() {
    std::wstring dossier = r_.dossier;
    while (dossier.size() > 1 && dossier.back() == L'/') dossier.pop_back();
    std::wstring const enCours = enCoursDe(dossier);
    Observations::Memoire* const memoire = r_.observations != nullptr ? r_.observations->memoire_.get() : nullptr;

    // First the files whose run died: finished at once when the table holds
    // them; the others wait the settling delay as any file does.
    std::vector<Candidat> candidats;
    std::set<std::wstring> presents;
    for (std::wstring const& nom : fichiersDe(enCours)) {
      Fichier const f{dossier, dossier + L"/" + nom, enCours + L"/" + nom};
      presents.insert(f.reclame);
      Verrou verrou(f.reclame);
      if (!verrou.tenu()) {
        if (verrou.refus() != 0) refusePrise(f, f.reclame, verrou.refus());
        continue;  // else a live run's
      }
      bool enregistre = false;
      try {
        enregistre = dejaEnregistre(f, verrou);
      } catch (...) {
        journaliseEchec(f);
        continue;
      }
      if (enregistre) {
        arreteSiDemande();
        traite(f, verrou, true);
      } else if (auto const etat = verrou.etat()) {
        candidats.push_back({f, f.reclame, *etat, true});
      }
    }

    // Then the files of the folder, but those set aside while they stay the
    // same.
    for (std::wstring const& nom : fichiersDe(dossier)) {
      if (nomEnTransfert(nom)) continue;
      Fichier const f{dossier, dossier + L"/" + nom, enCours + L"/" + nom};
      auto const etat = etatDe(f.nom);
      if (!etat) continue;
      presents.insert(f.nom);
      if (memoire != nullptr) {
        auto const misDeCote = memoire->misesDeCote.find(f.nom);
        if (misDeCote != memoire->misesDeCote.end()) {
          if (misDeCote->second == *etat) continue;
          memoire->misesDeCote.erase(misDeCote);  // changed: tried again
        }
      }
      candidats.push_back({f, f.nom, *etat, false});
    }
    if (memoire != nullptr) {
      oublieAbsents(memoire->misesDeCote, dossier + L"/", presents);
      oublieAbsents(memoire->refus, dossier + L"/", presents);
    }

    if (memoire != nullptr) {
      retientStables(dossier, candidats, *memoire);
    } else if (!candidats.empty() && r_.delaiStabilite > 0) {
      attends(r_.delaiStabilite, r_.arret);
    }
    for (Candidat const& c : candidats) {
      arreteSiDemande();
      if (etatDe(c.chemin) != c.etat) continue;  // still being written, or gone
      Verrou verrou(c.chemin);
      if (!verrou.tenu()) {
        if (verrou.refus() != 0) refusePrise(c.fichier, c.chemin, verrou.refus());
        continue;  // else another run is claiming it
      }
      if (!verrou.designe(c.chemin)) continue;
      if (verrou.bail() == Bail::EnEcriture) continue;  // its writer has not finished
      if (c.repris) {
        traite(c.fichier, verrou, true);
        continue;
      }
      systeme::Renommage prise = systeme::Renommage::Echec;
      if (systeme::panne("prise"))
        errno = EROFS;  // test builds: a folder where no file may be renamed
      else
        prise = systeme::renommeSansRemplacer(c.chemin, c.fichier.reclame);
      switch (prise) {
        case systeme::Renommage::Fait:
          if (memoire != nullptr) memoire->refus.erase(c.chemin);
          traite(c.fichier, verrou, false);
          break;
        case systeme::Renommage::Echec: refusePrise(c.fichier, c.chemin, errno); break;
        // Gone, or a file of that name still in "EnCours", which comes first.
        case systeme::Renommage::CibleExiste:
        case systeme::Renommage::SourceAbsente: break;
      }
    }
  }

 private:
  enum class Issue { Importe, Termine, Doublon };

  // A file that may be taken: where it stands, in what state.
  struct Candidat {
    Fichier fichier;
    std::wstring chemin;  // in the folder, or in "EnCours" for a file taken back
    Etat etat;
    bool repris = false;  // taken back from "EnCours"
  };

  // Keeps the files whose state has not changed since the settling delay
  // and notes the state of the others; forgets the files gone.
  void retientStables(std::wstring const& dossier, std::vector<Candidat>& candidats,
                      Observations::Memoire& memoire) const {
    auto const maintenant = std::chrono::steady_clock::now();
    std::set<std::wstring> presents;
    for (Candidat const& c : candidats) presents.insert(c.chemin);
    oublieAbsents(memoire.vus, dossier + L"/", presents);
    candidats.erase(std::remove_if(candidats.begin(), candidats.end(),
                                   [&](Candidat const& c) {
                                     auto [vu, nouveau] =
                                         memoire.vus.try_emplace(c.chemin, Observations::Memoire::Vu{c.etat, maintenant});
                                     if (!nouveau && !(vu->second.etat == c.etat)) vu->second = {c.etat, maintenant};
                                     return maintenant - vu->second.depuis < std::chrono::seconds(r_.delaiStabilite);
                                   }),
                    candidats.end());
  }

  void arreteSiDemande() const {
    if (r_.arret && r_.arret()) throw importcsv::ArretDemande();
  }

  void signaleEchec() const {
    if (r_.echecs != nullptr) ++*r_.echecs;
  }

  // A claim the system refused: logged, once per state of the file when
  // the passes keep observations; the file is tried again at every pass.
  void refusePrise(Fichier const& f, std::wstring const& chemin, int erreur) const {
    signaleEchec();
    if (r_.observations != nullptr) {
      auto& refus = r_.observations->memoire_->refus;
      std::optional<Etat> const etat = etatDe(chemin);
      auto const deja = refus.find(chemin);
      if (etat && deja != refus.end() && deja->second == *etat) return;
      if (etat) refus[chemin] = *etat;
    }
    log::error(L"Impossible de prendre le fichier " + f.nom + L" : " + systeme::raison(erreur));
  }

  // Whether the table holds the file taken back, as it is: imported by a run
  // that died before removing it.
  bool dejaEnregistre(Fichier const& f, Verrou const& verrou) const {
    std::optional<Etat> const etat = verrou.etat();
    if (!etat) return false;
    std::string const octets = verrou.octets(etat->taille);
    bd::Sgbd& base = *r_.base;
    return premiere(base,
                    L"SELECT 1 AS present FROM fichierimporte WHERE programme = " + texteSQL(base, programme_.nom()) +
                        L" AND nom = " + texteSQL(base, f.nom) + L" AND empreinte = '" +
                        toUtf16(systeme::sha256(octets)) + L"' LIMIT 1",
                    L"present")
        .has_value();
  }

  // Puts a file that was not imported back where it was found; a new file
  // of the same name there keeps it in "EnCours" for the next pass.
  static void rend(Fichier const& f) {
    systeme::Renommage const rendu = systeme::renommeSansRemplacer(f.reclame, f.nom);
    if (rendu != systeme::Renommage::Fait && rendu != systeme::Renommage::SourceAbsente)
      log::warning(L"Le fichier " + f.reclame + L" reste en cours : il sera repris à la prochaine passe");
  }

  // The failure of a file, logged unless the framework logged it.
  static void journaliseEchec(Fichier const& f) {
    try {
      throw;
    } catch (except::ZYLException const&) {
    } catch (std::exception const& e) {
      log::error(L"Importation de " + f.nom + L" impossible : " + toUtf16(e.what()));
    } catch (...) {
      log::error(L"Importation de " + f.nom + L" impossible");
    }
  }

  void compte(int nbOk, int nbKo) {
    if (nbKo == 0)
      ++correct_;
    else if (nbOk != 0)
      ++partiel_;
    else
      ++rate_;
  }

  // The folder "ImportsRates" of the results, created when missing.
  std::wstring rates() const {
    std::wstring const dossier = r_.resultats + (r_.resultats.back() == L'/' ? L"" : L"/") + L"ImportsRates";
    std::error_code erreur;
    fs::create_directories(systeme::natif(dossier), erreur);
    return dossier;
  }

  // A file that changed after its commit: its first rows are in, the rest
  // was never read. It is kept in "ImportsRates" under its own name (a free
  // variant of it when the name is taken), never removed.
  void conserveModifie(Fichier const& f) const {
    std::wstring const dossier = rates();
    std::wstring const nom = FileUtils::Nom(f.nom);
    std::size_t const point = nom.rfind(L'.');
    std::wstring const souche = point == std::wstring::npos || point == 0 ? nom : nom.substr(0, point);
    std::wstring const extension = souche.size() == nom.size() ? L"" : nom.substr(souche.size());
    std::wstring cible = dossier + L"/" + nom;
    std::error_code erreur;
    for (int n = 1; n < 1000 && fs::exists(fs::symlink_status(systeme::natif(cible), erreur)); ++n)
      cible = dossier + L"/" + souche + L"-" + std::to_wstring(n) + extension;
    signaleEchec();
    systeme::deplace(f.reclame, cible);
    log::error(L"Fichier " + f.nom + L" modifié après son importation : conservé dans ImportsRates");
  }

  // For a file taken back from "EnCours" that the table does not hold as
  // it is: the rows stored and rejected of the file of that name the table
  // holds whose bytes (at least one) are the start of this one, when there
  // is one.
  std::optional<std::pair<int, int>> importeAuDebut(bd::Sgbd& base, Fichier const& f, std::string const& octets) const {
    boost::shared_ptr<bd::Vue> const lignes = base.OpenSQL(
        L"SELECT taille, empreinte, lignesimportees, lignesrejetees FROM fichierimporte WHERE programme = " +
        texteSQL(base, programme_.nom()) + L" AND nom = " + texteSQL(base, f.nom) +
        L" AND taille > 0 AND taille < " + std::to_wstring(octets.size()) + L" ORDER BY id DESC");
    for (lignes->Premier(); !lignes->EstFini(); lignes->Suivant()) {
      auto const taille = static_cast<std::size_t>(lignes->ValeurColonne(L"taille").Entier());
      if (toUtf16(systeme::sha256(std::string_view(octets).substr(0, taille))) ==
          lignes->ValeurColonne(L"empreinte").Chaine())
        return std::pair{static_cast<int>(lignes->ValeurColonne(L"lignesimportees").Entier()),
                         static_cast<int>(lignes->ValeurColonne(L"lignesrejetees").Entier())};
    }
    return std::nullopt;
  }

  void traite(Fichier const& f, Verrou const& verrou, bool repris) {
    bd::Sgbd& base = *r_.base;
    std::optional<FichierImport> import;
    int nbOk = 0;
    int nbKo = 0;
    Issue issue = Issue::Importe;
    std::wstring premierImport;
    bool prolonge = false;
    std::optional<Etat> const lu = verrou.etat();
    try {
      if (!lu) throw except::ZYLException(L"Erreur", L"Lecture impossible du fichier à importer", L"");
      std::string const octets = verrou.octets(lu->taille);
      if (octets.size() != lu->taille) throw FichierModifie();
      std::string const empreinte = systeme::sha256(octets);
      // Test builds: a run that stops between the digest and the view.
      systeme::pause("pause-vue");
      programme_.avant(f);
      base.BeginTransaction();
      // Two runs that meet on the same contents check the table one after
      // the other: the second sees the first one's row once it committed.
      base.OpenSQL(L"SELECT pg_advisory_xact_lock(hashtext('fichierimporte:" + toUtf16(empreinte) + L"'))");
      if (repris) {
        boost::shared_ptr<bd::Vue> const ligne = base.OpenSQL(
            L"SELECT lignesimportees, lignesrejetees FROM fichierimporte WHERE programme = " +
            texteSQL(base, programme_.nom()) + L" AND nom = " + texteSQL(base, f.nom) + L" AND empreinte = '" +
            toUtf16(empreinte) + L"' ORDER BY id DESC LIMIT 1");
        if (ligne->NombreLignes() > 0) {
          ligne->Premier();
          nbOk = static_cast<int>(ligne->ValeurColonne(L"lignesimportees").Entier());
          nbKo = static_cast<int>(ligne->ValeurColonne(L"lignesrejetees").Entier());
          issue = Issue::Termine;
        } else if (auto const debut = importeAuDebut(base, f, octets)) {
          // Imported by a run that died before removing it, then written
          // on: its first rows are in, the rest nobody read.
          std::tie(nbOk, nbKo) = *debut;
          issue = Issue::Termine;
          prolonge = true;
        }
      }
      if (issue == Issue::Importe) {
        if (auto const date = premiere(base,
                                       L"SELECT to_char(dateimport, 'DD/MM/YYYY HH24:MI:SS') AS date FROM "
                                       L"fichierimporte WHERE empreinte = '" +
                                           toUtf16(empreinte) + L"' AND lignesimportees > 0 ORDER BY id LIMIT 1",
                                       L"date")) {
          issue = Issue::Doublon;
          premierImport = *date;
        }
      }
      if (issue == Issue::Importe) {
        import.emplace(f.reclame, octets, f.nom, r_.resultats);
        {
          importcsv::FichierEnCours const enCours(f.nom, r_.arret);
          programme_.importe(f, *import, nbOk, nbKo);
        }
        base.ExecSQL(L"INSERT INTO fichierimporte(programme, nom, taille, empreinte, lignesimportees, "
                     L"lignesrejetees) VALUES(" +
                     texteSQL(base, programme_.nom()) + L", " + texteSQL(base, f.nom) + L", " +
                     std::to_wstring(octets.size()) + L", '" + toUtf16(empreinte) + L"', " + std::to_wstring(nbOk) +
                     L", " + std::to_wstring(nbKo) + L")");
        import->ferme();
      }
      if (issue != Issue::Termine) {
        // Test builds: a run that stops between its read and its commit.
        systeme::pause("pause-validation");
        // What was read must still be the whole file, and the file the one
        // the path names.
        if (verrou.etat() != lu || !verrou.designe(f.reclame)) throw FichierModifie();
      }
    } catch (importcsv::ArretDemande const&) {
      annule(base);
      import.reset();
      rend(f);
      log::info(L"Arrêt demandé : importation de " + f.nom + L" annulée");
      throw;
    } catch (FichierModifie const&) {
      annule(base);
      import.reset();
      rend(f);
      log::warning(L"Fichier " + f.nom + L" modifié pendant son importation : repris au passage suivant");
      return;
    } catch (ContenuInimportable const&) {
      // Logged when built. No pass can import it as it stands.
      annule(base);
      import.reset();
      rend(f);
      if (r_.observations != nullptr && lu) r_.observations->memoire_->misesDeCote[f.nom] = *lu;
      return;
    } catch (...) {
      journaliseEchec(f);
      annule(base);
      import.reset();
      rend(f);
      return;
    }

    try {
      base.Commit();
    } catch (...) {
      // Whether it stood is not known: the next pass finds out from the
      // table, and publishes the results that wait if it did.
      journaliseEchec(f);
      annule(base);
      if (import) import->conserve();
      return;
    }

    try {
      if (issue == Issue::Doublon) {
        log::warning(f.nom + L" : Fichier déjà importé le " + premierImport);
        ++rate_;
        systeme::deplace(f.reclame, rates() + L"/" + systeme::nomAleatoire(L"zyl", L".csv"));
        return;
      }
      compte(nbOk, nbKo);
      // Test builds: a run that dies between the commit and the
      // publication.
      if (systeme::panne("publication")) ::raise(SIGKILL);
      if (import) {
        import->publie();
      } else {
        publieResultats(f.reclame, r_.resultats);
        log::info(L"Importation de " + f.nom + L" déjà enregistrée : ses résultats sont publiés");
      }
      // Test builds: a run that stops between its commit and the removal.
      systeme::pause("pause-suppression");
      // A file that changed since it was read holds rows nobody read.
      if (!verrou.designe(f.reclame)) {
        if (etatDe(f.reclame))
          log::warning(L"Le fichier " + f.reclame + L" n'est plus celui qui a été importé : il reste en cours");
      } else if (prolonge || verrou.etat() != lu) {
        conserveModifie(f);
      } else if (systeme::panne("suppression") || ::unlink(systeme::natif(f.reclame).c_str()) != 0) {
        throw except::ZYLException(L"Erreur", L"Impossible de supprimer " + f.reclame, L"");
      }
    } catch (...) {
      // The file stays in "EnCours": the next pass finishes it.
      journaliseEchec(f);
    }
    try {
      programme_.apres(f, nbOk, nbKo);
    } catch (...) {
      journaliseEchec(f);
    }
  }

  // Ends the file's transaction; a failing rollback is only logged.
  static void annule(bd::Sgbd& base) noexcept {
    try {
      base.Rollback();
    } catch (...) {
      log::warning(L"Échec de l'annulation de la transaction sur " + base.getNom());
    }
  }

  Reglages const& r_;
  Programme& programme_;
  int& correct_;
  int& partiel_;
  int& rate_;
};

Programme::~Programme() = default;
void Programme::avant(Fichier const&) {}
void Programme::apres(Fichier const&, int, int) {}

Reglages reglagesPour(std::wstring const& dossier, int delaiStabilite, std::function<bool()> arret,
                      Observations* observations) {
  Reglages reglages;
  reglages.base = bd::Bdd::BD();
  reglages.dossier = dossier;
  reglages.resultats = chemins::get(L"imports");
  reglages.delaiStabilite = delaiStabilite;
  reglages.arret = std::move(arret);
  reglages.observations = observations;
  return reglages;
}

void verifieDossier(std::wstring const& dossier) {
  std::error_code erreur;
  if (dossier.empty() || !FileUtils::EstCheminAbsolu(dossier) ||
      !fs::is_directory(systeme::natif(dossier), erreur))
    throw except::ZYLException(L"Erreur", L"Dossier d'import invalide : " + dossier, L"");
}

int delaiStabilite(params::param& reglages) {
  if (!reglages.SectionExists(L"delaiStabilite")) return 2;
  std::wstring const texte = importcsv::sansEspaces(reglages.ReadValue(L"delaiStabilite"));
  if (texte.empty() || texte.size() > 6 ||
      !std::all_of(texte.begin(), texte.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
    return 2;
  return std::stoi(texte);
}

void importeDossier(Reglages const& reglages, Programme& programme, int& correct, int& partiel, int& rate) {
  verifieDossier(reglages.dossier);
  Passe(reglages, programme, correct, partiel, rate).lance();
}

}  // namespace zyl::importfichiers
