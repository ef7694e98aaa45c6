#include "zyl/importfichiers/Passe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "Marques.h"
#include "Systeme.h"
#include "Verrou.h"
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

using Etat = EtatFichier;
using Identite = IdentiteFichier;
namespace fs = std::filesystem;

std::wstring const DossierEnCours = L"EnCours";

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
  struct Refus {
    Etat etat;
    std::wstring ligne;
  };
  // By path: the state each file was last seen to change to.
  std::map<std::wstring, Vu> vus;
  // By path where they stand (their folder, or "EnCours" when they could
  // not be handed back): files whose own content failed, in that state.
  std::map<std::wstring, Etat> misesDeCote;
  // By path where found: claims refused (the file not moved into
  // "EnCours", or no mark made beside it), the line logged for that state.
  std::map<std::wstring, Refus> refus;
  // By path: files held open for writing, logged for that state.
  std::map<std::wstring, Etat> ecrivains;
  // By path in "EnCours": files that could not be moved into
  // "ImportsRates", the line logged for that state.
  std::map<std::wstring, Refus> deplacements;
  // The folders "ImportsRates" rid of the copies dead runs left there.
  std::set<std::wstring> sansCopiesAbandonnees;
  // By path: the entries a program logged a line about, in that state.
  std::map<std::wstring, std::wstring> signalees;
};

Observations::Observations() : memoire_(std::make_unique<Memoire>()) {}
Observations::~Observations() = default;

bool Observations::aSignaler(std::wstring const& entree, std::wstring const& etat) {
  auto const [vue, nouvelle] = memoire_->signalees.try_emplace(entree, etat);
  if (!nouvelle && vue->second == etat) return false;
  vue->second = etat;
  return true;
}

void Observations::oublieAutres(std::wstring const& dossier, std::set<std::wstring> const& presentes) {
  std::wstring prefixe = dossier;
  while (prefixe.size() > 1 && prefixe.back() == L'/') prefixe.pop_back();
  oublieAbsents(memoire_->signalees, prefixe + L"/", presentes);
}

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
    retireCopiesAbandonnees();
    std::vector<Candidat> candidats;
    std::set<std::wstring> presents;
    reprend(candidats, presents);
    ajouteArrivees(candidats, presents);
    if (memoire_ != nullptr) {
      oublieAbsents(memoire_->misesDeCote, dossier_ + L"/", presents);
      oublieAbsents(memoire_->refus, dossier_ + L"/", presents);
      oublieAbsents(memoire_->ecrivains, dossier_ + L"/", presents);
      oublieAbsents(memoire_->deplacements, dossier_ + L"/", presents);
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
  // What became of a file read and looked up in the table, and what it
  // counts as (compte).
  enum class Issue {
    Importe,   // imported now: counted by its rows
    Termine,   // imported by a run that died before removing it: finished, counted by its rows
    Modifie,   // written on after its import's commit: kept in "ImportsRates", failed
    Doublon,   // contents already imported: moved to "ImportsRates", failed
    Conserve,  // no pass can import it, or two runs died on it: kept in "ImportsRates", failed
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
  // A file taken back from "EnCours" that the table holds, read.
  struct Reprise {
    Lecture lecture;
    Decision tenu;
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
  // are no files): finished at once when the table holds them; the others
  // wait the settling delay as any file does.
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
      std::optional<Reprise> reprise;
      try {
        Lecture lecture;
        // One that cannot be read now meets its failure on its road.
        if (litOctets(verrou, lecture) == Lacune::Aucune) {
          if (std::optional<Decision> const tenu = importDeCeFichier(f, lecture))
            reprise = Reprise{std::move(lecture), *tenu};
        }
      } catch (...) {
        journaliseEchec(f);
        continue;
      }
      if (reprise) {
        arreteSiDemande();
        travaille(f, verrou, true, std::move(reprise));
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
      case systeme::Renommage::Fait: travaille(c.fichier, verrou, false); break;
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

  // The work on a claimed file, under this run's mark on the disk beside
  // it (Marques.h), made before the file is read; none when two runs left
  // theirs, the file then being kept or finished (traite). A mark that
  // cannot be made refuses the claim: the file goes back to its folder. A
  // run that ends leaving the file in "EnCours" takes its own mark back;
  // the file's road removes them all as the file leaves "EnCours".
  void travaille(Fichier const& f, Verrou const& verrou, bool repris, std::optional<Reprise> reprise = {}) {
    Marques marques(f.reclame);
    // A new claim: marks left by an earlier file of that name, whose run
    // died once it had left "EnCours", are not this file's.
    if (!repris) marques.efface();
    int const morts = repris ? marques.laissees() : 0;
    if (morts < Marques::Retenues) {
      if (int const erreur = marques.pose(); erreur != 0) {
        refuseMarque(f, repris, erreur);
        return;
      }
    }
    if (memoire_ != nullptr) memoire_->refus.erase(repris ? f.reclame : f.nom);
    auto const finit = [&] {
      if (verrou.designe(f.reclame)) marques.retireLaMienne();
    };
    try {
      traite(f, verrou, repris, morts, std::move(reprise));
    } catch (...) {
      finit();
      throw;
    }
    finit();
  }

  // The road of one claimed file: read once; for a file taken back, looked
  // up in the table (a file two runs died on that the table does not hold
  // is kept); in its transaction, decided against the table and imported
  // when it is new; checked unchanged; committed; then its results
  // published, the file removed (or kept), and counted. Before the commit
  // every failure rolls the file back and hands it back to its folder
  // (abandonne), but that of the lookup, which leaves a file taken back in
  // "EnCours" for the next pass; after the commit, the file stays in
  // "EnCours" for the next pass to finish.
  void traite(Fichier const& f, Verrou const& verrou, bool repris, int morts, std::optional<Reprise> reprise) {
    std::optional<FichierImport> import;
    Lecture lecture;
    std::optional<Decision> tenu;
    if (reprise) {
      lecture = std::move(reprise->lecture);
      tenu = reprise->tenu;
    }
    try {
      programme_.debut(f);
      if (!reprise) lit(f, verrou, lecture);
    } catch (...) {
      abandonne(f, lecture, import);
      return;
    }
    if (repris && !tenu) {
      try {
        tenu = importDeCeFichier(f, lecture);
      } catch (...) {
        journaliseEchec(f);
        return;
      }
    }
    if (morts >= Marques::Retenues && !tenu) {
      conserveApresDeuxMorts(f);
      return;
    }
    Decision decision = tenu.value_or(Decision{});
    try {
      // Test builds: a run that stops between the digest and the view.
      systeme::pause("pause-vue");
      programme_.avant(f);
      r_.base->BeginTransaction();
      if (!tenu) decision = decide(lecture);
      if (decision.issue == Issue::Importe) importe(f, lecture, import, decision);
      if (decision.issue == Issue::Importe || decision.issue == Issue::Doublon) verifieInchange(f, verrou, lecture);
    } catch (...) {
      abandonne(f, lecture, import);
      return;
    }
    if (!valide(f, import)) return;
    acheve(f, verrou, lecture, decision, import);
  }

  // What kept the bytes of a held file from being read whole.
  enum class Lacune { Aucune, Lecture, Memoire, Raccourci };

  // The held file's bytes, exactly the size it has now, and their digest.
  static Lacune litOctets(Verrou const& verrou, Lecture& lecture) {
    lecture.etat = verrou.etat();
    lecture.identite = verrou.identite();
    if (!lecture.etat) return Lacune::Lecture;
    std::optional<std::string> octets;
    try {
      octets = verrou.octets(lecture.etat->taille);
    } catch (std::bad_alloc const&) {
      return Lacune::Memoire;
    } catch (std::length_error const&) {
      return Lacune::Memoire;
    }
    if (!octets) return Lacune::Lecture;
    if (octets->size() != lecture.etat->taille) return Lacune::Raccourci;
    lecture.octets = std::move(*octets);
    lecture.empreinte = systeme::sha256(lecture.octets);
    return Lacune::Aucune;
  }

  // The same, each failure thrown: a file the memory cannot hold is
  // content no pass can import, one that got shorter changed.
  static void lit(Fichier const& f, Verrou const& verrou, Lecture& lecture) {
    switch (litOctets(verrou, lecture)) {
      case Lacune::Aucune: return;
      case Lacune::Lecture: throw except::ZYLException(L"Erreur", L"Lecture impossible du fichier à importer", L"");
      case Lacune::Memoire: throw tropVolumineux(f.nom, lecture.etat->taille);
      case Lacune::Raccourci: throw FichierModifie();
    }
  }

  // The one answer to "is this the file the table holds?": an import of
  // this program of this very file (its name and identity) that read it
  // whole (its size and digest: only its finishing is left), or that read
  // its start, at least a byte (a smaller size whose digest is that of its
  // first bytes: a run that died after its commit, and a writer went on),
  // this only where the identity tells the file from a later one on its
  // inode: elsewhere a file taken back is never held for one written on,
  // and is imported whole. The same bytes under another identity (a file
  // sent again) are no import of it: the check of the contents decides.
  std::optional<Decision> importDeCeFichier(Fichier const& f, Lecture const& lecture) const {
    if (!lecture.identite) return std::nullopt;
    Identite const& identite = *lecture.identite;
    std::string const& octets = lecture.octets;
    boost::shared_ptr<bd::Vue> const lignes = r_.base->OpenSQL(
        L"SELECT taille, empreinte, lignesimportees, lignesrejetees FROM fichierimporte WHERE " + duNom(f) +
        L" AND " + deLIdentite(identite) + L" AND taille <= " + std::to_wstring(octets.size()) + L" ORDER BY id DESC");
    for (lignes->Premier(); !lignes->EstFini(); lignes->Suivant()) {
      auto const taille = static_cast<std::size_t>(lignes->ValeurColonne(L"taille").Entier());
      std::wstring const empreinte = lignes->ValeurColonne(L"empreinte").Chaine();
      bool const entier = taille == octets.size() && empreinte == toUtf16(lecture.empreinte);
      bool const debut = !entier && identite.distincte() && taille > 0 && taille < octets.size() &&
                         toUtf16(systeme::sha256(std::string_view(octets).substr(0, taille))) == empreinte;
      if (entier || debut)
        return Decision{entier ? Issue::Termine : Issue::Modifie,
                        static_cast<int>(lignes->ValeurColonne(L"lignesimportees").Entier()),
                        static_cast<int>(lignes->ValeurColonne(L"lignesrejetees").Entier()), L""};
    }
    return std::nullopt;
  }

  // Whether the contents were imported already, with at least one row
  // stored, in the file's transaction.
  Decision decide(Lecture const& lecture) const {
    bd::Sgbd& base = *r_.base;
    // Two runs that meet on the same contents check the table one after
    // the other: the second sees the first one's row once it committed.
    base.OpenSQL(L"SELECT pg_advisory_xact_lock(hashtext('fichierimporte:" + toUtf16(lecture.empreinte) + L"'))");
    Decision decision;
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
  // disk before the commit. The program announces the file first, before
  // its copy or conversion.
  void importe(Fichier const& f, Lecture const& lecture, std::optional<FichierImport>& import,
               Decision& decision) const {
    bd::Sgbd& base = *r_.base;
    programme_.annonce(f);
    import.emplace(f.reclame, lecture.octets, f.nom, r_.resultats);
    {
      // From here to the commit the file takes the locks others may wait
      // for (its notes, rounds, new senders and addresses): the server ends
      // the session of a run that sits idle past the bound. Its conversion,
      // which may take long, came before.
      importcsv::FichierEnCours const enCours(f.nom, r_.arret, importcsv::borneInactivite(base));
      programme_.importe(f, *import, decision.nbOk, decision.nbKo);
    }
    Identite const identite = lecture.identite.value_or(Identite{});
    auto const nombre = [&](auto valeur) { return lecture.identite ? std::to_wstring(valeur) : std::wstring(L"NULL"); };
    auto const optionnel = [](auto const& valeur) {
      return valeur ? std::to_wstring(*valeur) : std::wstring(L"NULL");
    };
    base.ExecSQL(L"INSERT INTO fichierimporte(programme, nom, taille, empreinte, lignesimportees, "
                 L"lignesrejetees, appareil, inode, naissance, generation) VALUES(" +
                 texteSQL(base, programme_.nom()) + L", " + texteSQL(base, f.nom) + L", " +
                 std::to_wstring(lecture.octets.size()) + L", '" + toUtf16(lecture.empreinte) + L"', " +
                 std::to_wstring(decision.nbOk) + L", " + std::to_wstring(decision.nbKo) + L", " +
                 nombre(identite.appareil) + L", " + nombre(identite.inode) + L", " + optionnel(identite.naissance) +
                 L", " + optionnel(identite.generation) + L")");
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
        if (metDansRates(f, nomLibreDansRates(f), L"inimportable")) {
          compte(Issue::Conserve);
          signaleEchec();
          log::error(L"Fichier " + f.nom + L" inimportable : conservé dans ImportsRates");
          return;
        }
        break;
      case systeme::Renommage::Echec:
        log::warning(L"Le fichier " + f.reclame + L" reste en cours : il sera repris quand il changera");
        break;
    }
    if (memoire_ != nullptr && lecture.etat) memoire_->misesDeCote[reste] = *lecture.etat;
  }

  // A file taken back that two runs died on, which the table does not hold:
  // it may end the program again (a plug-in that crashes on it), so it is
  // kept in "ImportsRates" and the pass goes on with the folder.
  void conserveApresDeuxMorts(Fichier const& f) {
    if (!metDansRates(f, nomLibreDansRates(f), L"sur lequel deux passes ont été interrompues")) return;
    signaleEchec();
    compte(Issue::Conserve);
    log::error(L"Fichier " + f.nom + L" : deux passes interrompues sur ce fichier, conservé dans ImportsRates");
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

  // After the commit: the file's results published, the file removed or
  // kept in "ImportsRates" (its marks with it), counted by what became of
  // it; then what the program does after a file (tarvik: its labels), or
  // after one not imported since its contents were. A failure here leaves
  // the file in "EnCours": the next pass finishes it; one that could not
  // be kept in "ImportsRates" is not counted (it is a failure of the pass,
  // logged once per state of the file).
  void acheve(Fichier const& f, Verrou const& verrou, Lecture const& lecture, Decision decision,
              std::optional<FichierImport>& import) {
    try {
      if (decision.issue == Issue::Doublon) {
        if (!metDansRates(f, rates() + L"/" + systeme::nomAleatoire(L"zyl", L".csv"),
                          L"déjà importé le " + decision.premierImport))
          return;
        signaleEchec();
        log::warning(f.nom + L" : Fichier déjà importé le " + decision.premierImport);
      } else {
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
        if (!retire(f, verrou, lecture, decision)) return;
      }
    } catch (...) {
      journaliseEchec(f);
    }
    compte(decision.issue, decision.nbOk, decision.nbKo);
    try {
      if (decision.issue == Issue::Doublon)
        programme_.dejaImporte(f);
      else
        programme_.apres(f, decision.nbOk, decision.nbKo);
    } catch (...) {
      journaliseEchec(f);
    }
  }

  // Removes the imported file, unless it changed since it was read (or
  // since the import a dead run committed): it then holds rows nobody read,
  // and is kept in "ImportsRates", its issue changed to say so. False when
  // it could not be kept there.
  bool retire(Fichier const& f, Verrou const& verrou, Lecture const& lecture, Decision& decision) {
    if (!verrou.designe(f.reclame)) {
      if (etatDe(f.reclame))
        log::warning(L"Le fichier " + f.reclame + L" n'est plus celui qui a été importé : il reste en cours");
      return true;
    }
    if (decision.issue == Issue::Modifie || verrou.etat() != lecture.etat) {
      decision.issue = Issue::Modifie;
      if (!metDansRates(f, nomLibreDansRates(f), L"modifié après son importation")) return false;
      signaleEchec();
      log::error(L"Fichier " + f.nom + L" modifié après son importation : conservé dans ImportsRates");
      return true;
    }
    if (systeme::panne("suppression") || ::unlink(systeme::natif(f.reclame).c_str()) != 0)
      throw except::ZYLException(L"Erreur", L"Impossible de supprimer " + f.reclame, L"");
    Marques(f.reclame).efface();
    return true;
  }

  // Counting has this one home. A file kept in "ImportsRates" counts as
  // failed, whatever rows an import of it stored; any other by its rows:
  // none refused, correct; some stored and some refused, partial; all
  // refused, failed.
  void compte(Issue issue, int nbOk = 0, int nbKo = 0) {
    switch (issue) {
      case Issue::Modifie:
      case Issue::Doublon:
      case Issue::Conserve: ++rate_; return;
      case Issue::Importe:
      case Issue::Termine: break;
    }
    if (nbKo == 0)
      ++correct_;
    else if (nbOk != 0)
      ++partiel_;
    else
      ++rate_;
  }

  void arreteSiDemande() const {
    if (r_.arret && r_.arret()) throw importcsv::ArretDemande();
  }

  void signaleEchec() const {
    if (r_.echecs != nullptr) ++*r_.echecs;
  }

  // A claim refused, the file not moved into "EnCours" or no mark made
  // beside it, or a file that could not be moved into "ImportsRates": a
  // failure, and a line logged once per state of the file (where it
  // stands) when the passes keep observations; the file is tried again at
  // every pass.
  void refuse(std::wstring const& chemin, std::wstring const& ligne,
              std::map<std::wstring, Observations::Memoire::Refus> Observations::Memoire::*carte =
                  &Observations::Memoire::refus) const {
    signaleEchec();
    if (memoire_ != nullptr) {
      auto& refus = memoire_->*carte;
      std::optional<Etat> const etat = etatDe(chemin);
      auto const deja = refus.find(chemin);
      if (etat && deja != refus.end() && deja->second.etat == *etat && deja->second.ligne == ligne) return;
      if (etat) refus[chemin] = {*etat, ligne};
    }
    log::error(ligne);
  }

  void refusePrise(Fichier const& f, std::wstring const& chemin, int erreur) const {
    refuse(chemin, L"Impossible de prendre le fichier " + f.nom + L" : " + systeme::raison(erreur));
  }

  // No mark could be made beside the claimed file: a new claim goes back
  // to its folder.
  void refuseMarque(Fichier const& f, bool repris, int erreur) const {
    std::wstring const chemin = !repris && rend(f) == systeme::Renommage::Fait ? f.nom : f.reclame;
    refuse(chemin, L"Impossible de marquer le fichier " + f.nom + L" en cours : " + systeme::raison(erreur));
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
    auto const optionnel = [](auto const& valeur) {
      return valeur ? std::to_wstring(*valeur) : std::wstring(L"NULL");
    };
    return L"appareil = " + std::to_wstring(identite.appareil) + L" AND inode = " + std::to_wstring(identite.inode) +
           L" AND naissance IS NOT DISTINCT FROM " + optionnel(identite.naissance) +
           L"::bigint AND generation IS NOT DISTINCT FROM " + optionnel(identite.generation) + L"::bigint";
  }

  // Puts a file that was not imported back where it was found; a new file
  // of the same name there keeps it in "EnCours". Its marks go with it.
  static systeme::Renommage rend(Fichier const& f) {
    systeme::Renommage const rendu = systeme::renommeSansRemplacer(f.reclame, f.nom);
    if (rendu == systeme::Renommage::Fait) Marques(f.reclame).efface();
    return rendu;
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

  // The folder "ImportsRates" of the results.
  std::wstring cheminRates() const {
    return r_.resultats + (r_.resultats.back() == L'/' ? L"" : L"/") + L"ImportsRates";
  }
  // The same, created when missing.
  std::wstring rates() const {
    std::wstring const dossier = cheminRates();
    std::error_code erreur;
    fs::create_directories(systeme::natif(dossier), erreur);
    return dossier;
  }

  // The copies a dead run left in "ImportsRates" while it moved a file
  // there across file systems: removed at each pass of a program that
  // passes once, at the first of one that passes again and again (a run of
  // its own that fails removes its copy).
  void retireCopiesAbandonnees() const {
    std::wstring const dossier = cheminRates();
    if (memoire_ == nullptr || memoire_->sansCopiesAbandonnees.insert(dossier).second)
      systeme::retireCopiesAbandonnees(dossier);
  }

  // The claimed file's own name in "ImportsRates", or a free variant of it
  // when the name is taken ("colis-1.csv").
  std::wstring nomLibreDansRates(Fichier const& f) const {
    std::wstring const dossier = rates();
    std::wstring const nom = FileUtils::Nom(f.nom);
    std::size_t const point = nom.rfind(L'.');
    std::wstring const souche = point == std::wstring::npos || point == 0 ? nom : nom.substr(0, point);
    std::wstring const extension = souche.size() == nom.size() ? L"" : nom.substr(souche.size());
    std::wstring cible = dossier + L"/" + nom;
    std::error_code erreur;
    for (int n = 1; n < 1000 && fs::exists(fs::symlink_status(systeme::natif(cible), erreur)); ++n)
      cible = dossier + L"/" + souche + L"-" + std::to_wstring(n) + extension;
    return cible;
  }

  // Moves the claimed file to cible in "ImportsRates", its marks with it:
  // whether it went. One that cannot go (a full file system) stays in
  // "EnCours", where the next pass meets it again: a failure, logged once
  // per state of the file, pourquoi saying why it was to be kept.
  bool metDansRates(Fichier const& f, std::wstring const& cible, std::wstring const& pourquoi) const {
    if (int const erreur = systeme::deplace(f.reclame, cible); erreur != 0) {
      refuse(f.reclame,
             L"Fichier " + f.nom + L" " + pourquoi + L" : impossible de le conserver dans ImportsRates (" +
                 systeme::raison(erreur) + L"), il reste en cours",
             &Observations::Memoire::deplacements);
      return false;
    }
    Marques(f.reclame).efface();
    return true;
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

Programme::~Programme() = default;
void Programme::debut(Fichier const&) {}
void Programme::avant(Fichier const&) {}
void Programme::annonce(Fichier const&) {}
void Programme::apres(Fichier const&, int, int) {}
void Programme::dejaImporte(Fichier const&) {}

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
