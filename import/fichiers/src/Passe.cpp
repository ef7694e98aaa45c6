#include "zyl/importfichiers/Passe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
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

// Which file a path held, whatever its name and contents: a rewritten or
// grown file keeps it, a new file of the same name has another one (when
// its inode is reused, its birth time tells it apart).
struct IdentiteFichier {
  std::uint64_t appareil = 0;
  std::uint64_t inode = 0;
  std::optional<std::int64_t> naissance;  // nanoseconds since 1970, where the file system keeps it
};

namespace {

using Etat = EtatFichier;
using Identite = IdentiteFichier;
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
  // The held file's identity.
  std::optional<Identite> identite() const {
    if (!tenu()) return std::nullopt;
    Identite identite;
    struct statx x{};
    if (::statx(fd_, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &x) == 0) {
      identite.appareil = makedev(x.stx_dev_major, x.stx_dev_minor);
      identite.inode = x.stx_ino;
      if ((x.stx_mask & STATX_BTIME) != 0)
        identite.naissance = static_cast<std::int64_t>(x.stx_btime.tv_sec) * 1'000'000'000 + x.stx_btime.tv_nsec;
      return identite;
    }
    // A system without statx: the device and inode alone.
    struct stat s{};
    if (::fstat(fd_, &s) != 0) return std::nullopt;
    identite.appareil = s.st_dev;
    identite.inode = s.st_ino;
    return identite;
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
  // A file too large for the memory throws std::bad_alloc or
  // std::length_error.
  std::string octets(std::uintmax_t taille) const {
    // Test builds: a file the memory cannot hold.
    if (systeme::panne("allocation-lecture")) throw std::bad_alloc();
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
    throw DossierInvalide(L"Dossier des fichiers en cours invalide : " + enCours + L" : " + systeme::raison(erreur));
  return enCours;
}

// The marks a run leaves beside a file it works on in "EnCours", on the
// disk before it reads the file: the first run's and the second's. A run
// that dies on the file leaves its mark there.
constexpr int MarquesRetenues = 2;

// Makes the mark, then puts it and its folder's entry on the disk. Throws
// except::ZYLException ("Erreur", "Impossible de marquer le fichier " + nom
// + " en cours : " + the system's reason).
void poseMarque(std::wstring const& marque, std::wstring const& nom) {
  std::string const chemin = systeme::natif(marque);
  int const fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  int erreur = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (::fsync(fd) != 0) erreur = errno;
    ::close(fd);
  }
  if (erreur == 0) {
    std::string const dossier = chemin.substr(0, chemin.rfind('/') + 1);
    int const d = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0 || ::fsync(d) != 0) erreur = errno;
    if (d >= 0) ::close(d);
  }
  if (erreur != 0)
    throw except::ZYLException(
        L"Erreur", L"Impossible de marquer le fichier " + nom + L" en cours : " + systeme::raison(erreur), L"");
}

bool marquePresente(std::wstring const& reclame, int rang) {
  struct stat s{};
  return ::lstat(systeme::natif(marqueDeTravail(reclame, rang)).c_str(), &s) == 0;
}

// How many runs left their mark beside the claimed file.
int marquesDe(std::wstring const& reclame) {
  int n = 0;
  for (int rang = 1; rang <= MarquesRetenues; ++rang) n += marquePresente(reclame, rang) ? 1 : 0;
  return n;
}

void effaceMarques(std::wstring const& reclame) {
  for (int rang = 1; rang <= MarquesRetenues; ++rang) ::unlink(systeme::natif(marqueDeTravail(reclame, rang)).c_str());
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
  // By path where they stand (their folder, or "EnCours" when they could
  // not be handed back): files whose own content failed, in that state.
  std::map<std::wstring, Etat> misesDeCote;
  // By path where found: claims refused, logged for that state.
  std::map<std::wstring, Etat> refus;
  // By path: files held open for writing, logged for that state.
  std::map<std::wstring, Etat> ecrivains;
};

Observations::Observations() : memoire_(std::make_unique<Memoire>()) {}
Observations::~Observations() = default;

// The pass over one folder: the files left in "EnCours" by a run that
// died, then the files of the folder, each taken once it settled and then
// following one road (traite).
class Passe {
 public:
  Passe(Reglages const& reglages, Programme& programme, int& correct, int& partiel, int& rate)
      : r_(reglages),
        programme_(programme),
        memoire_(reglages.observations != nullptr ? reglages.observations->memoire_.get() : nullptr),
        correct_(correct),
        partiel_(partiel),
        rate_(rate) {}

  void lance() {
    dossier_ = r_.dossier;
    while (dossier_.size() > 1 && dossier_.back() == L'/') dossier_.pop_back();
    enCours_ = enCoursDe(dossier_);
    std::vector<Candidat> candidats;
    std::set<std::wstring> presents;
    reprend(candidats, presents);
    ajouteArrivees(candidats, presents);
    if (memoire_ != nullptr) {
      oublieAbsents(memoire_->misesDeCote, dossier_ + L"/", presents);
      oublieAbsents(memoire_->refus, dossier_ + L"/", presents);
      oublieAbsents(memoire_->ecrivains, dossier_ + L"/", presents);
      retientStables(candidats);
    } else if (!candidats.empty() && r_.delaiStabilite > 0) {
      attends(r_.delaiStabilite, r_.arret);
    }
    for (Candidat const& c : candidats) {
      arreteSiDemande();
      prend(c);
    }
  }

 private:
  // What became of a file read and looked up in the table.
  enum class Issue {
    Importe,   // imported now
    Termine,   // imported by a run that died before removing it: finished
    Prolonge,  // the same, then written on: kept in "ImportsRates"
    Doublon,   // contents already imported: moved to "ImportsRates"
  };
  struct Decision {
    Issue issue = Issue::Importe;
    int nbOk = 0;
    int nbKo = 0;
    std::wstring premierImport;  // Doublon: when the contents were first imported
  };
  // The bytes of a held file, read once.
  struct Lecture {
    std::optional<Etat> etat;  // the state they were read in
    std::optional<Identite> identite;
    std::string octets;
    std::string empreinte;
  };

  // A file that may be taken: where it stands, in what state.
  struct Candidat {
    Fichier fichier;
    std::wstring chemin;  // in the folder, or in "EnCours" for a file taken back
    Etat etat;
    bool repris = false;  // taken back from "EnCours"
  };

  // The files of "EnCours" whose run died (a live run's lock is held), but
  // those set aside there while they stay the same (the marks beside them
  // are no files): finished at once when the table holds an import of
  // them; the others wait the settling delay as any file does.
  void reprend(std::vector<Candidat>& candidats, std::set<std::wstring>& presents) {
    for (std::wstring const& nom : fichiersDe(enCours_)) {
      if (nomEnTransfert(nom)) continue;
      Fichier const f = fichier(nom);
      presents.insert(f.reclame);
      Verrou verrou(f.reclame);
      if (!verrou.tenu()) {
        if (verrou.refus() != 0) refusePrise(f, f.reclame, verrou.refus());
        continue;  // else a live run's
      }
      std::optional<Etat> const etat = verrou.etat();
      if (!etat || misDeCote(f.reclame, *etat)) continue;
      bool importe = false;
      try {
        importe = aUnImport(f, verrou, etat->taille);
      } catch (...) {
        journaliseEchec(f);
        continue;
      }
      if (importe) {
        arreteSiDemande();
        travaille(f, verrou, true);
      } else {
        candidats.push_back({f, f.reclame, *etat, true});
      }
    }
  }

  // The files of the folder, but those set aside while they stay the same.
  void ajouteArrivees(std::vector<Candidat>& candidats, std::set<std::wstring>& presents) {
    for (std::wstring const& nom : fichiersDe(dossier_)) {
      if (nomEnTransfert(nom)) continue;
      Fichier const f = fichier(nom);
      auto const etat = etatDe(f.nom);
      if (!etat) continue;
      presents.insert(f.nom);
      if (misDeCote(f.nom, *etat)) continue;
      candidats.push_back({f, f.nom, *etat, false});
    }
  }

  Fichier fichier(std::wstring const& nom) const { return {dossier_, dossier_ + L"/" + nom, enCours_ + L"/" + nom}; }

  // Whether the file was set aside in that state; forgotten once changed,
  // so that it is tried again.
  bool misDeCote(std::wstring const& chemin, Etat const& etat) {
    if (memoire_ == nullptr) return false;
    auto const vu = memoire_->misesDeCote.find(chemin);
    if (vu == memoire_->misesDeCote.end()) return false;
    if (vu->second == etat) return true;
    memoire_->misesDeCote.erase(vu);
    return false;
  }

  // Keeps the files whose state has not changed since the settling delay
  // and notes the state of the others; forgets the files gone.
  void retientStables(std::vector<Candidat>& candidats) const {
    auto const maintenant = std::chrono::steady_clock::now();
    std::set<std::wstring> presents;
    for (Candidat const& c : candidats) presents.insert(c.chemin);
    oublieAbsents(memoire_->vus, dossier_ + L"/", presents);
    candidats.erase(std::remove_if(candidats.begin(), candidats.end(),
                                   [&](Candidat const& c) {
                                     auto [vu, nouveau] =
                                         memoire_->vus.try_emplace(c.chemin, Observations::Memoire::Vu{c.etat, maintenant});
                                     if (!nouveau && !(vu->second.etat == c.etat)) vu->second = {c.etat, maintenant};
                                     return maintenant - vu->second.depuis < std::chrono::seconds(r_.delaiStabilite);
                                   }),
                    candidats.end());
  }

  // The claim: the file held (never another run's), unchanged since it
  // settled, nobody writing into it, then moved into "EnCours" (a file
  // taken back is there already).
  void prend(Candidat const& c) {
    if (etatDe(c.chemin) != c.etat) return;  // still being written, or gone
    Verrou verrou(c.chemin);
    if (!verrou.tenu()) {
      if (verrou.refus() != 0) refusePrise(c.fichier, c.chemin, verrou.refus());
      return;  // else another run is claiming it
    }
    if (!verrou.designe(c.chemin)) return;
    if (verrou.bail() == Bail::EnEcriture) {
      signaleEcrivain(c);  // its writer has not finished
      return;
    }
    if (c.repris) {
      travaille(c.fichier, verrou, true);
      return;
    }
    systeme::Renommage prise = systeme::Renommage::Echec;
    if (systeme::panne("prise"))
      errno = EROFS;  // test builds: a folder where no file may be renamed
    else
      prise = systeme::renommeSansRemplacer(c.chemin, c.fichier.reclame);
    switch (prise) {
      case systeme::Renommage::Fait:
        if (memoire_ != nullptr) memoire_->refus.erase(c.chemin);
        travaille(c.fichier, verrou, false);
        break;
      case systeme::Renommage::Echec: refusePrise(c.fichier, c.chemin, errno); break;
      // Gone, or a file of that name still in "EnCours", which comes first.
      case systeme::Renommage::CibleExiste:
      case systeme::Renommage::SourceAbsente: break;
    }
  }

  // A file some process holds open for writing waits for a later pass. One
  // its writer has not changed for long (ten times the settling delay, a
  // minute at least: a transfer that hangs, a program that never closes
  // it) gets an ATTENTION line, once per state when the passes keep
  // observations.
  void signaleEcrivain(Candidat const& c) const {
    auto const seuil = std::chrono::seconds(std::max(10 * r_.delaiStabilite, 60));
    auto const inchange = std::chrono::system_clock::now().time_since_epoch() -
                          std::chrono::nanoseconds(c.etat.modification);
    if (inchange < seuil) return;
    if (memoire_ != nullptr) {
      auto const [vu, nouveau] = memoire_->ecrivains.try_emplace(c.chemin, c.etat);
      if (!nouveau && vu->second == c.etat) return;
      vu->second = c.etat;
    }
    log::warning(L"Fichier " + c.fichier.nom + L" ouvert en écriture sans changer depuis plus de " +
                 std::to_wstring(seuil.count()) + L" s : il sera importé une fois fermé");
  }

  // The work on a claimed file, under a mark on the disk beside it: a run
  // that dies on the file (a conversion plug-in that ends the program, a
  // kill, a reboot) leaves its mark. A file taken back that two runs died
  // on is kept in "ImportsRates", unless the table holds an import of this
  // very file (only its finishing is left); once it leaves "EnCours" the
  // marks go, and a run that ends leaving it there takes its own mark back.
  void travaille(Fichier const& f, Verrou const& verrou, bool repris) {
    int const morts = repris ? marquesDe(f.reclame) : 0;
    std::wstring mienne;  // this run's mark, none when two stand already
    try {
      // A new claim: marks left by an earlier file of that name, whose run
      // died once it had left "EnCours", are not this file's.
      if (!repris) effaceMarques(f.reclame);
      if (morts >= MarquesRetenues && !aUnImportDeSonIdentite(f, verrou)) {
        conserveApresDeuxMorts(f);
        return;
      }
      int rang = 1;
      while (rang <= MarquesRetenues && marquePresente(f.reclame, rang)) ++rang;
      if (rang <= MarquesRetenues) mienne = marqueDeTravail(f.reclame, rang);
      if (!mienne.empty()) poseMarque(mienne, f.nom);
    } catch (...) {
      journaliseEchec(f);
      signaleEchec();
      if (!repris) rend(f);
      return;
    }
    auto const finit = [&] {
      if (!verrou.designe(f.reclame))
        effaceMarques(f.reclame);
      else if (!mienne.empty())
        ::unlink(systeme::natif(mienne).c_str());
    };
    try {
      traite(f, verrou, repris);
    } catch (...) {
      finit();
      throw;
    }
    finit();
  }

  // A file two runs died on, which the table does not hold: it may end the
  // program again (a plug-in that crashes on it), so it is kept in
  // "ImportsRates" and the pass goes on with the folder.
  void conserveApresDeuxMorts(Fichier const& f) {
    deplaceDansRates(f);
    effaceMarques(f.reclame);
    ++rate_;
    signaleEchec();
    log::error(L"Fichier " + f.nom + L" : deux passes interrompues sur ce fichier, conservé dans ImportsRates");
  }

  // The road of one claimed file: read once; in its transaction, decided
  // against the table and imported when it is new; checked unchanged;
  // committed; then counted, its results published and the file removed.
  // Before the commit every failure rolls the file back and hands it back
  // to its folder (abandonne); after it, the file stays in "EnCours" for
  // the next pass to finish.
  void traite(Fichier const& f, Verrou const& verrou, bool repris) {
    std::optional<FichierImport> import;
    Lecture lecture;
    Decision decision;
    try {
      programme_.debut(f);
      lit(f, verrou, lecture);
      // Test builds: a run that stops between the digest and the view.
      systeme::pause("pause-vue");
      programme_.avant(f);
      r_.base->BeginTransaction();
      decision = decide(f, lecture, repris);
      if (decision.issue == Issue::Importe) importe(f, lecture, import, decision);
      if (decision.issue == Issue::Importe || decision.issue == Issue::Doublon) verifieInchange(f, verrou, lecture);
    } catch (...) {
      abandonne(f, lecture, import);
      return;
    }
    if (!valide(f, import)) return;
    acheve(f, verrou, lecture, decision, import);
  }

  // The held file's bytes, exactly the size it has now, and their digest.
  // A file the memory cannot hold is content no pass can import.
  static void lit(Fichier const& f, Verrou const& verrou, Lecture& lecture) {
    lecture.etat = verrou.etat();
    lecture.identite = verrou.identite();
    if (!lecture.etat) throw except::ZYLException(L"Erreur", L"Lecture impossible du fichier à importer", L"");
    try {
      lecture.octets = verrou.octets(lecture.etat->taille);
    } catch (std::bad_alloc const&) {
      throw tropVolumineux(f.nom, lecture.etat->taille);
    } catch (std::length_error const&) {
      throw tropVolumineux(f.nom, lecture.etat->taille);
    }
    if (lecture.octets.size() != lecture.etat->taille) throw FichierModifie();
    lecture.empreinte = systeme::sha256(lecture.octets);
  }

  // What the table says of the file, in its transaction.
  Decision decide(Fichier const& f, Lecture const& lecture, bool repris) const {
    bd::Sgbd& base = *r_.base;
    // Two runs that meet on the same contents check the table one after
    // the other: the second sees the first one's row once it committed.
    base.OpenSQL(L"SELECT pg_advisory_xact_lock(hashtext('fichierimporte:" + toUtf16(lecture.empreinte) + L"'))");
    Decision decision;
    if (repris) {
      boost::shared_ptr<bd::Vue> const ligne =
          base.OpenSQL(L"SELECT lignesimportees, lignesrejetees FROM fichierimporte WHERE " + duNom(f) +
                       L" AND empreinte = '" + toUtf16(lecture.empreinte) + L"' ORDER BY id DESC LIMIT 1");
      if (ligne->NombreLignes() > 0) {
        ligne->Premier();
        decision.issue = Issue::Termine;
        decision.nbOk = static_cast<int>(ligne->ValeurColonne(L"lignesimportees").Entier());
        decision.nbKo = static_cast<int>(ligne->ValeurColonne(L"lignesrejetees").Entier());
        return decision;
      }
      if (auto const debut = importeAuDebut(f, lecture)) {
        // Imported by a run that died before removing it, then written on:
        // its first rows are in, the rest nobody read.
        decision.issue = Issue::Prolonge;
        std::tie(decision.nbOk, decision.nbKo) = *debut;
        return decision;
      }
    }
    if (auto const date = premiere(base,
                                   L"SELECT to_char(dateimport, 'DD/MM/YYYY HH24:MI:SS') AS date FROM "
                                   L"fichierimporte WHERE empreinte = '" +
                                       toUtf16(lecture.empreinte) + L"' AND lignesimportees > 0 ORDER BY id LIMIT 1",
                                   L"date")) {
      decision.issue = Issue::Doublon;
      decision.premierImport = *date;
    }
    return decision;
  }

  // The file's rows, its row of the table and its result files, on the
  // disk before the commit.
  void importe(Fichier const& f, Lecture const& lecture, std::optional<FichierImport>& import,
               Decision& decision) const {
    bd::Sgbd& base = *r_.base;
    import.emplace(f.reclame, lecture.octets, f.nom, r_.resultats);
    {
      importcsv::FichierEnCours const enCours(f.nom, r_.arret);
      programme_.importe(f, *import, decision.nbOk, decision.nbKo);
    }
    Identite const identite = lecture.identite.value_or(Identite{});
    auto const nombre = [&](auto valeur) { return lecture.identite ? std::to_wstring(valeur) : std::wstring(L"NULL"); };
    base.ExecSQL(L"INSERT INTO fichierimporte(programme, nom, taille, empreinte, lignesimportees, "
                 L"lignesrejetees, appareil, inode, naissance) VALUES(" +
                 texteSQL(base, programme_.nom()) + L", " + texteSQL(base, f.nom) + L", " +
                 std::to_wstring(lecture.octets.size()) + L", '" + toUtf16(lecture.empreinte) + L"', " +
                 std::to_wstring(decision.nbOk) + L", " + std::to_wstring(decision.nbKo) + L", " +
                 nombre(identite.appareil) + L", " + nombre(identite.inode) + L", " +
                 (identite.naissance ? std::to_wstring(*identite.naissance) : std::wstring(L"NULL")) + L")");
    import->ferme();
  }

  // What was read must still be the whole file, and the file the one the
  // path names.
  static void verifieInchange(Fichier const& f, Verrou const& verrou, Lecture const& lecture) {
    // Test builds: a run that stops between its read and its commit.
    systeme::pause("pause-validation");
    if (verrou.etat() != lecture.etat || !verrou.designe(f.reclame)) throw FichierModifie();
  }

  // A failure before the commit, rethrown by the caller's handler: the file
  // is rolled back and handed back to its folder. A stop passes through.
  void abandonne(Fichier const& f, Lecture const& lecture, std::optional<FichierImport>& import) {
    try {
      throw;
    } catch (importcsv::ArretDemande const&) {
      rembobine(f, import);
      log::info(L"Arrêt demandé : importation de " + f.nom + L" annulée");
      throw;
    } catch (FichierModifie const&) {
      rembobine(f, import);
      log::warning(L"Fichier " + f.nom + L" modifié pendant son importation : repris au passage suivant");
    } catch (ContenuInimportable const&) {
      // Logged when built. No pass can import it as it stands.
      annule(*r_.base);
      import.reset();
      metsDeCote(f, lecture);
    } catch (...) {
      journaliseEchec(f);
      rembobine(f, import);
    }
  }

  // Rolls the file's transaction back, drops its results and hands it back.
  void rembobine(Fichier const& f, std::optional<FichierImport>& import) const {
    annule(*r_.base);
    import.reset();
    if (systeme::Renommage const rendu = rend(f);
        rendu != systeme::Renommage::Fait && rendu != systeme::Renommage::SourceAbsente)
      log::warning(L"Le fichier " + f.reclame + L" reste en cours : il sera repris à la prochaine passe");
  }

  // A file whose own content failed, rolled back: handed back to its folder,
  // where the passes that keep observations leave it while it stays the
  // same. When a file of its name waits there, it is kept in "ImportsRates"
  // instead, so that the waiting file can be taken at the next pass; when
  // it cannot be handed back for another reason, it is left in "EnCours",
  // where the passes leave it likewise.
  void metsDeCote(Fichier const& f, Lecture const& lecture) {
    std::wstring reste = f.reclame;
    switch (rend(f)) {
      case systeme::Renommage::Fait: reste = f.nom; break;
      case systeme::Renommage::SourceAbsente: return;
      case systeme::Renommage::CibleExiste:
        try {
          deplaceDansRates(f);
          ++rate_;
          signaleEchec();
          log::error(L"Fichier " + f.nom + L" inimportable : conservé dans ImportsRates");
          return;
        } catch (...) {
          journaliseEchec(f);
        }
        break;
      case systeme::Renommage::Echec:
        log::warning(L"Le fichier " + f.reclame + L" reste en cours : il sera repris quand il changera");
        break;
    }
    if (memoire_ != nullptr && lecture.etat) memoire_->misesDeCote[reste] = *lecture.etat;
  }

  // The commit; whether it went through. When it failed, whether it stood
  // is not known: the file stays in "EnCours" and the next pass finds out
  // from the table, and publishes the results that wait if it did.
  bool valide(Fichier const& f, std::optional<FichierImport>& import) const {
    try {
      r_.base->Commit();
      return true;
    } catch (...) {
      journaliseEchec(f);
      annule(*r_.base);
      if (import) import->conserve();
      return false;
    }
  }

  // After the commit: the file counted, its results published, the file
  // removed (or kept in "ImportsRates"); then what the program does after a
  // file. A failure here leaves the file in "EnCours": the next pass
  // finishes it.
  void acheve(Fichier const& f, Verrou const& verrou, Lecture const& lecture, Decision const& decision,
              std::optional<FichierImport>& import) {
    try {
      compte(decision);
      if (decision.issue == Issue::Doublon) {
        log::warning(f.nom + L" : Fichier déjà importé le " + decision.premierImport);
        systeme::deplace(f.reclame, rates() + L"/" + systeme::nomAleatoire(L"zyl", L".csv"));
        return;
      }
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
      retire(f, verrou, lecture, decision.issue == Issue::Prolonge);
    } catch (...) {
      journaliseEchec(f);
    }
    try {
      programme_.apres(f, decision.nbOk, decision.nbKo);
    } catch (...) {
      journaliseEchec(f);
    }
  }

  // Removes the imported file, unless it changed since it was read: it
  // then holds rows nobody read, and is kept in "ImportsRates".
  void retire(Fichier const& f, Verrou const& verrou, Lecture const& lecture, bool prolonge) const {
    if (!verrou.designe(f.reclame)) {
      if (etatDe(f.reclame))
        log::warning(L"Le fichier " + f.reclame + L" n'est plus celui qui a été importé : il reste en cours");
    } else if (prolonge || verrou.etat() != lecture.etat) {
      conserveModifie(f);
    } else if (systeme::panne("suppression") || ::unlink(systeme::natif(f.reclame).c_str()) != 0) {
      throw except::ZYLException(L"Erreur", L"Impossible de supprimer " + f.reclame, L"");
    }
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
    if (memoire_ != nullptr) {
      auto& refus = memoire_->refus;
      std::optional<Etat> const etat = etatDe(chemin);
      auto const deja = refus.find(chemin);
      if (etat && deja != refus.end() && deja->second == *etat) return;
      if (etat) refus[chemin] = *etat;
    }
    log::error(L"Impossible de prendre le fichier " + f.nom + L" : " + systeme::raison(erreur));
  }

  // The condition on a row of "fichierimporte" that it is an import of
  // this program of a file of that name.
  std::wstring duNom(Fichier const& f) const {
    bd::Sgbd& base = *r_.base;
    return L"programme = " + texteSQL(base, programme_.nom()) + L" AND nom = " + texteSQL(base, f.nom);
  }

  // The condition on a row of "fichierimporte" that it imported the file of
  // that identity.
  static std::wstring deLIdentite(Identite const& identite) {
    return L"appareil = " + std::to_wstring(identite.appareil) + L" AND inode = " + std::to_wstring(identite.inode) +
           L" AND naissance IS NOT DISTINCT FROM " +
           (identite.naissance ? std::to_wstring(*identite.naissance) : std::wstring(L"NULL")) + L"::bigint";
  }

  // Whether the table may hold the file taken back as it is, imported by a
  // run that died before removing it, without reading it: an import of
  // this very file at its size, or of its name at its size in a row written
  // before the identity was kept. Its digest decides once it is read.
  bool aUnImport(Fichier const& f, Verrou const& verrou, std::uintmax_t taille) const {
    std::optional<Identite> const identite = verrou.identite();
    return premiere(*r_.base,
                    L"SELECT 1 AS present FROM fichierimporte WHERE " + duNom(f) + L" AND taille = " +
                        std::to_wstring(taille) + L" AND (inode IS NULL" +
                        (identite ? L" OR (" + deLIdentite(*identite) + L")" : std::wstring()) + L") LIMIT 1",
                    L"present")
        .has_value();
  }

  // Whether the table holds an import of this very file, whatever its size.
  bool aUnImportDeSonIdentite(Fichier const& f, Verrou const& verrou) const {
    std::optional<Identite> const identite = verrou.identite();
    return identite && premiere(*r_.base,
                                L"SELECT 1 AS present FROM fichierimporte WHERE " + duNom(f) + L" AND " +
                                    deLIdentite(*identite) + L" LIMIT 1",
                                L"present")
                           .has_value();
  }

  // Puts a file that was not imported back where it was found; a new file
  // of the same name there keeps it in "EnCours".
  static systeme::Renommage rend(Fichier const& f) { return systeme::renommeSansRemplacer(f.reclame, f.nom); }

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

  // A file finished after its commit counts by its rows; one that goes to
  // "ImportsRates" without an import of its own (already imported, written
  // on after its import) counts as failed.
  void compte(Decision const& decision) {
    if (decision.issue == Issue::Doublon || decision.issue == Issue::Prolonge)
      ++rate_;
    else if (decision.nbKo == 0)
      ++correct_;
    else if (decision.nbOk != 0)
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

  // Moves the claimed file to "ImportsRates" under its own name, or a free
  // variant of it when the name is taken ("colis-1.csv"). Throws as
  // systeme::deplace; the file then stays.
  void deplaceDansRates(Fichier const& f) const {
    std::wstring const dossier = rates();
    std::wstring const nom = FileUtils::Nom(f.nom);
    std::size_t const point = nom.rfind(L'.');
    std::wstring const souche = point == std::wstring::npos || point == 0 ? nom : nom.substr(0, point);
    std::wstring const extension = souche.size() == nom.size() ? L"" : nom.substr(souche.size());
    std::wstring cible = dossier + L"/" + nom;
    std::error_code erreur;
    for (int n = 1; n < 1000 && fs::exists(fs::symlink_status(systeme::natif(cible), erreur)); ++n)
      cible = dossier + L"/" + souche + L"-" + std::to_wstring(n) + extension;
    systeme::deplace(f.reclame, cible);
  }

  // A file that changed after its commit: its first rows are in, the rest
  // was never read. It is kept in "ImportsRates", never removed.
  void conserveModifie(Fichier const& f) const {
    signaleEchec();
    deplaceDansRates(f);
    log::error(L"Fichier " + f.nom + L" modifié après son importation : conservé dans ImportsRates");
  }

  // For a file taken back from "EnCours" that the table does not hold as
  // it is: the rows stored and rejected of the import of this very file
  // (its name and identity) whose bytes (at least one) are the start of
  // it, when there is one. Another file of that name (a new day's export
  // that begins as the last one did) is no such file, whatever its start.
  std::optional<std::pair<int, int>> importeAuDebut(Fichier const& f, Lecture const& lecture) const {
    if (!lecture.identite) return std::nullopt;
    Identite const& identite = *lecture.identite;
    std::string const& octets = lecture.octets;
    bd::Sgbd& base = *r_.base;
    boost::shared_ptr<bd::Vue> const lignes = base.OpenSQL(
        L"SELECT taille, empreinte, lignesimportees, lignesrejetees FROM fichierimporte WHERE " + duNom(f) +
        L" AND " + deLIdentite(identite) + L" AND taille > 0 AND taille < " + std::to_wstring(octets.size()) +
        L" ORDER BY id DESC");
    for (lignes->Premier(); !lignes->EstFini(); lignes->Suivant()) {
      auto const taille = static_cast<std::size_t>(lignes->ValeurColonne(L"taille").Entier());
      if (toUtf16(systeme::sha256(std::string_view(octets).substr(0, taille))) ==
          lignes->ValeurColonne(L"empreinte").Chaine())
        return std::pair{static_cast<int>(lignes->ValeurColonne(L"lignesimportees").Entier()),
                         static_cast<int>(lignes->ValeurColonne(L"lignesrejetees").Entier())};
    }
    return std::nullopt;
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
  Observations::Memoire* const memoire_;  // null for a program that passes once
  std::wstring dossier_;  // the watched folder, without a final "/"
  std::wstring enCours_;  // its "EnCours"
  int& correct_;
  int& partiel_;
  int& rate_;
};

std::wstring marqueDeTravail(std::wstring const& reclame, int rang) {
  std::size_t const barre = reclame.rfind(L'/');
  std::wstring const dossier = barre == std::wstring::npos ? L"" : reclame.substr(0, barre + 1);
  return dossier + L"." + toUtf16(systeme::sha256(toUtf8(FileUtils::Nom(reclame))).substr(0, 16)) + L"." +
         std::to_wstring(rang) + L".marque";
}

Programme::~Programme() = default;
void Programme::debut(Fichier const&) {}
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
    throw DossierInvalide(L"Dossier d'import invalide : " + dossier);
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
