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
#include <optional>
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

namespace {

namespace fs = std::filesystem;

std::wstring const DossierEnCours = L"EnCours";

}  // namespace

// What tells a file that is still being written from a complete one.
// Outside the anonymous namespace: the observations, a class of the
// library, keep it.
struct EtatFichier {
  std::uintmax_t taille = 0;
  std::int64_t modification = 0;  // nanoseconds
  bool operator==(EtatFichier const&) const = default;
};

namespace {

// The state of a regular file (not a link), when it is one.
std::optional<EtatFichier> etatDe(std::wstring const& chemin) {
  struct stat s{};
  if (::lstat(systeme::natif(chemin).c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return std::nullopt;
  return EtatFichier{static_cast<std::uintmax_t>(s.st_size),
                     static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1'000'000'000 + s.st_mtim.tv_nsec};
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

// An exclusive lock on an open file, released when it goes.
class Verrou {
 public:
  // Opens the regular file (never through a link) and locks it at once;
  // nothing held when either fails.
  explicit Verrou(std::wstring const& chemin) {
    fd_ = ::open(systeme::natif(chemin).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat s{};
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &s) != 0 || !S_ISREG(s.st_mode)) libere();
  }
  ~Verrou() { libere(); }
  Verrou(Verrou const&) = delete;
  Verrou& operator=(Verrou const&) = delete;

  bool tenu() const { return fd_ >= 0; }
  // Whether the path still names the locked file.
  bool designe(std::wstring const& chemin) const {
    struct stat a{}, b{};
    return tenu() && ::fstat(fd_, &a) == 0 && ::lstat(systeme::natif(chemin).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }
  // The locked file's bytes.
  std::string octets() const {
    std::string contenu;
    char tampon[65536];
    for (off_t position = 0;;) {
      ssize_t const lus = ::pread(fd_, tampon, sizeof tampon, position);
      if (lus < 0 && errno == EINTR) continue;
      if (lus < 0) throw except::ZYLException(L"Erreur", L"Lecture impossible du fichier à importer", L"");
      if (lus == 0) return contenu;
      contenu.append(tampon, static_cast<std::size_t>(lus));
      position += lus;
    }
  }

 private:
  void libere() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

// The folder "EnCours" of the watched folder, created when missing; empty
// when it is not a folder of its own (a link, a file).
std::wstring enCoursDe(std::wstring const& dossier) {
  std::wstring const enCours = dossier + L"/" + DossierEnCours;
  ::mkdir(systeme::natif(enCours).c_str(), 0755);
  struct stat s{};
  if (::lstat(systeme::natif(enCours).c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) {
    log::error(L"Dossier des fichiers en cours invalide : " + enCours);
    return {};
  }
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

}  // namespace

struct Observations::Vu {
  EtatFichier etat;
  std::chrono::steady_clock::time_point depuis;
};

Observations::Observations() = default;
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
    if (enCours.empty()) return;

    // First the files whose run died.
    for (std::wstring const& nom : fichiersDe(enCours)) {
      arreteSiDemande();
      Verrou verrou(enCours + L"/" + nom);
      if (!verrou.tenu()) continue;  // a live run's
      traite({dossier, dossier + L"/" + nom, enCours + L"/" + nom}, verrou, true);
    }

    // Then the files that have stopped changing.
    std::map<std::wstring, EtatFichier> avant;
    for (std::wstring const& nom : fichiersDe(dossier)) {
      if (nomEnTransfert(nom)) continue;
      if (auto const etat = etatDe(dossier + L"/" + nom)) avant.emplace(nom, *etat);
    }
    if (r_.observations != nullptr) {
      retientStables(dossier, avant, *r_.observations);
    } else if (!avant.empty() && r_.delaiStabilite > 0) {
      attends(r_.delaiStabilite, r_.arret);
    }
    for (auto const& [nom, etat] : avant) {
      arreteSiDemande();
      std::wstring const chemin = dossier + L"/" + nom;
      if (etatDe(chemin) != etat) continue;  // still being written, or gone
      Verrou verrou(chemin);
      if (!verrou.tenu() || !verrou.designe(chemin)) continue;  // another run is claiming it
      std::wstring const reclame = enCours + L"/" + nom;
      // A file of that name still in "EnCours" comes first.
      if (systeme::renommeSansRemplacer(chemin, reclame) != systeme::Renommage::Fait) continue;
      traite({dossier, chemin, reclame}, verrou, false);
    }
  }

 private:
  enum class Issue { Importe, Termine, Doublon };

  // Keeps the files whose state has not changed since the settling delay
  // and notes the state of the others; forgets the files gone.
  void retientStables(std::wstring const& dossier, std::map<std::wstring, EtatFichier>& fichiers,
                      Observations& observations) const {
    auto const maintenant = std::chrono::steady_clock::now();
    std::wstring const prefixe = dossier + L"/";
    for (auto it = observations.vus_.lower_bound(prefixe);
         it != observations.vus_.end() && it->first.compare(0, prefixe.size(), prefixe) == 0;) {
      it = fichiers.count(it->first.substr(prefixe.size())) == 0 ? observations.vus_.erase(it) : std::next(it);
    }
    for (auto it = fichiers.begin(); it != fichiers.end();) {
      auto [vu, nouveau] = observations.vus_.try_emplace(prefixe + it->first, Observations::Vu{it->second, maintenant});
      if (!nouveau && !(vu->second.etat == it->second)) vu->second = {it->second, maintenant};
      bool const stable = maintenant - vu->second.depuis >= std::chrono::seconds(r_.delaiStabilite);
      it = stable ? std::next(it) : fichiers.erase(it);
    }
  }

  void arreteSiDemande() const {
    if (r_.arret && r_.arret()) throw importcsv::ArretDemande();
  }

  // Puts a file that was not imported back where it was found; a new file
  // of the same name there keeps it in "EnCours" for the next pass.
  static void rend(Fichier const& f) {
    if (systeme::renommeSansRemplacer(f.reclame, f.nom) != systeme::Renommage::Fait)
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

  void traite(Fichier const& f, Verrou const& verrou, bool repris) {
    bd::Sgbd& base = *r_.base;
    std::optional<FichierImport> import;
    int nbOk = 0;
    int nbKo = 0;
    Issue issue = Issue::Importe;
    std::wstring premierImport;
    try {
      std::string const octets = verrou.octets();
      std::string const empreinte = systeme::sha256(octets);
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
        import.emplace(f.reclame, f.nom, r_.resultats);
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
    } catch (importcsv::ArretDemande const&) {
      annule(base);
      import.reset();
      rend(f);
      log::info(L"Arrêt demandé : importation de " + f.nom + L" annulée");
      throw;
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
        std::wstring const rates = r_.resultats + (r_.resultats.back() == L'/' ? L"" : L"/") + L"ImportsRates";
        std::error_code erreur;
        fs::create_directories(systeme::natif(rates), erreur);
        systeme::deplace(f.reclame, rates + L"/" + systeme::nomAleatoire(L"zyl", L".csv"));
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
      if (systeme::panne("suppression") || ::unlink(systeme::natif(f.reclame).c_str()) != 0)
        throw except::ZYLException(L"Erreur", L"Impossible de supprimer " + f.reclame, L"");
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
