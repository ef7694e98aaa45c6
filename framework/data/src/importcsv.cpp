#include "zyl/importcsv.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/weak_ptr.hpp>
#include <atomic>
#include <chrono>
#include <exception>
#include <iterator>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "FormatCSV.h"
#include "zyl/bd/Lot.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/etats/etat.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/observateur.h"
#include "zyl/textes.h"
#include "zylwin/text.h"

namespace zyl::importcsv {

namespace {

std::wstring const TitreImport = L"Erreur à l'importation";

// How many times a row that lost a lock conflict runs again.
constexpr int EssaisApresConflit = 3;

thread_local FichierEnCours const* fichierCourant = nullptr;

// Whether the failure is a lock conflict with another transaction: the
// server chose this one to break a deadlock, or a lock could not be had in
// time. The row never ran, so running it again is no resend.
bool conflitDeVerrous(std::exception_ptr const& echec) {
  try {
    std::rethrow_exception(echec);
  } catch (except::BDException const& e) {
    return e.getEtatSQL() == L"40P01" || e.getEtatSQL() == L"55P03";
  } catch (...) {
    return false;
  }
}

// A text on one line: each run of line ends becomes a blank.
std::wstring surUneLigne(std::wstring const& texte) {
  std::wstring resultat;
  for (wchar_t c : texte) {
    if (c == L'\r' || c == L'\n') {
      if (!resultat.empty() && resultat.back() != L' ') resultat += L' ';
    } else {
      resultat += c;
    }
  }
  return boost::algorithm::trim_copy(resultat);
}

// Why a row was rejected, as its rejection line says it.
std::wstring motif(std::exception_ptr const& echec) {
  try {
    std::rethrow_exception(echec);
  } catch (except::ZYLException const& e) {
    // Some rejections carry their reason as the title, with "?" for text.
    std::wstring const message = e.getMessage();
    return surUneLigne(message.empty() || message == L"?" ? std::wstring(e.getTitre()) : message);
  } catch (std::exception const& e) {
    return surUneLigne(toUtf16(e.what()));
  } catch (...) {
    return L"erreur inconnue";
  }
}

// The import's own line for a rejected row.
void ligneDeLImport(std::exception_ptr const& echec, Parcours const& parcours) {
  if (parcours.rejet.empty()) return;
  try {
    std::rethrow_exception(echec);
  } catch (except::ZYLException const&) {
    if (parcours.rejetAussiPourLeCadre) log::error(parcours.rejet);
  } catch (std::exception const& e) {
    log::error(parcours.rejet + L" : " + toUtf16(e.what()));
  } catch (...) {
    log::error(parcours.rejet + L" : erreur inconnue");
  }
}

Largeurs largeursApresObligatoires(bd::Sgbd& base, bd::VueCSV const& vue, std::vector<std::wstring> const& obligatoires,
                                   Largeurs::Table const& table) {
  verifieObligatoires(vue, obligatoires);
  return Largeurs(base, table);
}

}  // namespace

Largeurs::Largeurs(bd::Sgbd& base, Table const& table) {
  for (auto const& [cle, colonne] : table) largeurs.emplace(cle, base.largeurMax(colonne.first, colonne.second));
}

std::wstring Largeurs::coupe(std::wstring const& texte, std::wstring const& cle) const {
  auto const trouvee = largeurs.find(cle);
  if (trouvee == largeurs.end() || trouvee->second <= 0) return texte;
  return texte.substr(0, static_cast<std::size_t>(trouvee->second));
}

std::wstring sansEspaces(std::wstring const& texte) { return boost::algorithm::trim_copy(texte); }

std::wstring celluleOuVide(bd::VueCSV const& vue, std::wstring const& colonne) {
  if (!vue.ColonneExiste(colonne)) return {};
  try {
    return vue.ValeurColonne(colonne).Chaine();
  } catch (std::out_of_range const&) {
    return {};
  }
}

void refuseFichier(std::wstring const& message) { throw except::ZYLException(TitreImport, message, L""); }

void verifieObligatoires(bd::VueCSV const& vue, std::vector<std::wstring> const& colonnes) {
  for (std::wstring const& colonne : colonnes) {
    if (!vue.ColonneExiste(colonne)) refuseFichier(L"Le champs obligatoire " + colonne + L" n'est pas présent");
  }
}

void verifieColonnesColis(bd::VueCSV const& vue) {
  if (!vue.ColonneExiste(L"destinataire_nom"))
    refuseFichier(L"Le champs obligatoire destinataire_nom n'est pas présent ou vide");
  if (!vue.ColonneExiste(L"destinataire_ligne1") && !vue.ColonneExiste(L"destinataire_lignevoie"))
    refuseFichier(L"destinataire_ligne1 ou destinataire_lignevoie n'est pas présent");
  verifieObligatoires(vue, {L"destinataire_codepostal", L"destinataire_ville", L"poids"});
}

namespace {

// What the first NUL or bare TAB inside an unquoted cell of the row as the
// file held it is called, or null. The reader ends an unquoted cell at
// either, so the cells after it have moved one column, which the count of
// cells does not show when the row ends with empty cells. Inside a quoted
// cell both are text.
wchar_t const* caractereInterdit(std::string_view octets, wchar_t separateur) {
  // Most rows hold neither: two scans of their bytes, nothing made.
  if (octets.find('\t') == std::string_view::npos && octets.find('\0') == std::string_view::npos) return nullptr;
  // The row's cells cut again as the reader cut them, to know which ended
  // at such a character.
  std::wstring const texte = zylwin::latin1VersWide(octets);
  std::size_t pos = 0;
  while (pos < texte.size()) {
    csv::Champ const champ = csv::lisChamp(texte, pos, separateur, csv::Arrets::Complets);
    if (champ.fin != csv::Fin::Separateur) break;
    if (texte[pos - 1] == L'\t') return L"tabulation";
    if (texte[pos - 1] == L'\0') return L"caractère nul";
  }
  return nullptr;
}

}  // namespace

void verifieLigne(bd::VueCSV const& vue) {
  if (wchar_t const* const interdit = caractereInterdit(vue.OctetsLigneCourante(), vue.getSep())) {
    refuseFichier(L"Caractère interdit dans une cellule : " + std::wstring(interdit));
  }
  int const cellules = vue.NombreCellulesLigneCourante();
  int const attendues = vue.NombreColonnesEnTete();
  auto const refuse = [&](wchar_t const* debut) {
    refuseFichier(debut + std::to_wstring(cellules) + L" colonnes au lieu de " + std::to_wstring(attendues));
  };
  if (cellules < attendues) refuse(L"Ligne incomplète : ");
  for (int colonne = attendues; colonne < cellules; ++colonne) {
    if (!vue.ValeurColonne(colonne).Chaine().empty()) refuse(L"Ligne trop longue : ");
  }
}

std::wstring const& referenceExpediteur(std::wstring const& cellule) {
  if (sansEspaces(cellule).empty()) refuseFichier(L"Référence expéditeur vide");
  return cellule;
}

void copieLigne(bd::VueCSV const& vue, std::wostream& flux) {
  std::string_view const octets = vue.OctetsLigneCourante();
  if (auto* const resultat = dynamic_cast<FluxResultat*>(&flux); resultat != nullptr && !octets.empty()) {
    resultat->ecritOctets(octets);
    return;
  }
  flux << vue.LigneCouranteCompletee() << std::endl;
}

FichierEnCours::FichierEnCours(std::wstring nom, std::function<bool()> arret, std::chrono::milliseconds inactivite)
    : nom_(std::move(nom)), arret_(std::move(arret)), inactivite_(inactivite), precedent_(fichierCourant) {
  fichierCourant = this;
}

namespace {

// The bound the statements leave in force, read last.
std::chrono::milliseconds lisBorne(bd::Sgbd const& base, std::wstring const& avant) {
  boost::shared_ptr<bd::Vue> const reglage =
      base.OpenSQL(avant + L"SELECT setting FROM pg_settings WHERE name = 'idle_in_transaction_session_timeout';");
  reglage->Premier();
  return std::chrono::milliseconds(reglage->EstFini() ? 0 : reglage->ValeurColonne(0).Entier());
}

}  // namespace

std::chrono::milliseconds borneInactivite(bd::Sgbd const& base) {
  return lisBorne(base,
                  L"SELECT set_config('idle_in_transaction_session_timeout', "
                  L"COALESCE(NULLIF(current_setting('zyl.inactivite_import', true), ''), '5min'), true);\n");
}

std::chrono::milliseconds borneInactiviteEnCours(bd::Sgbd const& base) { return lisBorne(base, L""); }

FichierEnCours::~FichierEnCours() { fichierCourant = precedent_; }

SigneDeVie::SigneDeVie(bd::Sgbd const& base, std::chrono::milliseconds borne)
    : base_(base), periode_(borne / 4), dernier_(std::chrono::steady_clock::now()) {}

SigneDeVie::SigneDeVie(bd::Sgbd const& base)
    : SigneDeVie(base, fichierCourant != nullptr ? fichierCourant->inactivite() : std::chrono::milliseconds::zero()) {}

void SigneDeVie::operator()() {
  if (periode_ <= std::chrono::milliseconds::zero() || std::chrono::steady_clock::now() - dernier_ < periode_) return;
  maintenant();
}

void SigneDeVie::maintenant() {
  base_.ExecSQL(L"SELECT 1");
  echange();
}

std::function<void(etats::EtapeImpression)> SigneDeVie::suiviImpression() {
  return [this](etats::EtapeImpression etape) {
    if (etape == etats::EtapeImpression::Envoi)
      maintenant();
    else
      (*this)();
  };
}

FichierEnCours const* FichierEnCours::courant() { return fichierCourant; }

namespace {

// A stop asked by the file loop, seen between rows.
void arreteSiDemande(FichierEnCours const* fichier) {
  if (fichier != nullptr && fichier->arretDemande()) throw ArretDemande();
}

// What both walks say of their rows, so that a rule changed here holds in
// both: the outcome of each row in the order of the file (counts, copies to
// the result streams, the lines of a rejected row, progress) and the tries
// after a lock conflict. Rows are named by their rank in the view, from 0.
class Issues {
 public:
  Issues(bd::VueCSV const& vue, Parcours const& parcours, int& nbReussites, int& nbEchecs,
         std::wostream* fluxReussites, std::wostream& fluxEchecs, observateur* obs)
      : vue_(vue),
        parcours_(parcours),
        nbReussites_(nbReussites),
        nbEchecs_(nbEchecs),
        fluxReussites_(fluxReussites),
        fluxEchecs_(fluxEchecs),
        obs_(obs),
        nom_(FichierEnCours::courant() != nullptr ? FichierEnCours::courant()->nom() : vue.NomFichier()),
        pas_(vue.NombreLignes() != 0 ? static_cast<float>(100.0 / vue.NombreLignes()) : 1.0F) {}

  // The row stored (no failure) or rejected. The view is put on the row
  // for its copy and its progress text and left there.
  void rend(int rang, std::exception_ptr const& echec) const {
    vue_.DeplaceSur(rang);
    if (!echec) {
      if (fluxReussites_ != nullptr) copieLigne(vue_, *fluxReussites_);
      ++nbReussites_;
    } else {
      ligneDeLImport(echec, parcours_);
      log::error(ligne(rang) + L" rejetée : " + motif(echec));
      copieLigne(vue_, fluxEchecs_);
      ++nbEchecs_;
    }
    if (obs_ != nullptr) {
      std::wstring const texte = parcours_.avancement(rang + 1);
      log::info(texte);
      obs_->Message(MsgObs(texte, Variant()));
      obs_->Avancement(static_cast<int>(static_cast<float>(rang) * pas_));
    }
  }

  // The row lost a lock conflict and was undone: it runs again (essais
  // counts the tries after the first), or, past the last try, the conflict
  // ends the walk.
  void apresConflit(int rang, int& essais, std::exception_ptr const& echec) const {
    if (essais == EssaisApresConflit) {
      log::error(ligne(rang) + L" : conflit de verrous persistant avec une autre écriture, l'importation du fichier "
                               L"est abandonnée");
      std::rethrow_exception(echec);
    }
    ++essais;
    log::warning(ligne(rang) + L" : conflit de verrous avec une autre écriture, nouvel essai");
  }

 private:
  // "Ligne <n> de <file>": n counts the file's lines, or the rows of a view
  // that was not read from a file.
  std::wstring ligne(int rang) const {
    int const numero = vue_.NumeroLigneFichier(rang);
    return L"Ligne " + std::to_wstring(numero > 0 ? numero : rang + 1) + L" de " + nom_;
  }

  bd::VueCSV const& vue_;
  Parcours const& parcours_;
  int& nbReussites_;
  int& nbEchecs_;
  std::wostream* fluxReussites_;
  std::wostream& fluxEchecs_;
  observateur* obs_;
  std::wstring nom_;
  float pas_;
};

// Runs a row's work and gives its failure, or null. Isolated (inside the
// file's transaction), a failure is undone on the server, then by annule,
// and a lock conflict runs the work again as Issues::apresConflit says.
template <class Travail, class Annule>
std::exception_ptr executeLigne(bd::Sgbd const& base, bool isole, Issues const& issues, int rang, int& essais,
                                Travail const& travail, Annule const& annule) {
  if (isole) base.DebutIsolement();
  for (;;) {
    std::exception_ptr echec;
    try {
      travail();
    } catch (...) {
      echec = std::current_exception();
    }
    if (!isole) return echec;
    if (echec) {
      // Undone before anything else is sent; a failure to undo it is the
      // transaction's, which ends the walk.
      base.AnnuleIsolement();
      annule();
      if (conflitDeVerrous(echec)) {
        try {
          issues.apresConflit(rang, essais, echec);
        } catch (...) {
          base.FinIsolement();
          throw;
        }
        continue;
      }
    }
    base.FinIsolement();
    return echec;
  }
}

}  // namespace

void parcourt(bd::Sgbd const& base, bd::VueCSV const& vue, Parcours const& parcours, int& nbReussites,
              int& nbEchecs, std::wostream* fluxReussites, std::wostream& fluxEchecs, observateur* obs) {
  FichierEnCours const* const fichier = FichierEnCours::courant();
  Issues const issues(vue, parcours, nbReussites, nbEchecs, fluxReussites, fluxEchecs, obs);
  bool const isole = base.EnTransaction();
  int const lignes = vue.NombreLignes();
  for (int rang = 0; rang < lignes; ++rang) {
    arreteSiDemande(fichier);
    vue.DeplaceSur(rang);
    int essais = 0;
    std::exception_ptr const echec = executeLigne(
        base, isole, issues, rang, essais,
        [&] {
          verifieLigne(vue);
          parcours.ligne();
        },
        [] {});
    issues.rend(rang, echec);
  }
  vue.DeplaceSur(lignes);
}

bool enTransaction(bd::Sgbd const& base) { return base.EnTransaction(); }

void aLaFin(bd::Sgbd const& base, std::function<void(bool validee)> fin) { base.ALaFinDeTransaction(std::move(fin)); }

std::shared_ptr<void>& emplacementDuRun(boost::shared_ptr<bd::Sgbd> const& base, std::type_index type) {
  struct Emplacement {
    boost::weak_ptr<bd::Sgbd> connexion;
    std::shared_ptr<void> memoire;
  };
  // Imports run on the thread that owns their connection; the map itself
  // is shared.
  static std::mutex verrou;
  static std::map<std::pair<bd::Sgbd const*, std::type_index>, Emplacement> emplacements;
  std::lock_guard<std::mutex> const garde(verrou);
  for (auto i = emplacements.begin(); i != emplacements.end();) {
    i = i->second.connexion.expired() ? emplacements.erase(i) : std::next(i);
  }
  auto& emplacement = emplacements[{base.get(), type}];
  // A new connection at the address of a dropped one starts afresh.
  if (emplacement.connexion.lock() != base) emplacement = Emplacement{base, nullptr};
  return emplacement.memoire;
}

namespace {

std::atomic<bool> enLot{true};

}  // namespace

bool envoiEnLot() { return enLot; }

void envoieSeule(bd::Sgbd const& base, bd::Lot& lot) {
  base.ExecLot(lot);
  if (lot.premierEchec() < lot.taille()) lot.leve(lot.premierEchec());
}

void changeEnvoiEnLot(bool actif) { enLot = actif; }

void parcourtEnLot(bd::Sgbd const& base, bd::VueCSV const& vue, Parcours const& parcours, LignesEnLot& lignes,
                   int& nbReussites, int& nbEchecs, std::wostream* fluxReussites, std::wostream& fluxEchecs,
                   observateur* obs) {
  if (!base.EnTransaction()) {
    throw except::BDException(base.getNom(), L"Aucune transaction n'est en cours", L"Envoi en lot impossible");
  }
  FichierEnCours const* const fichier = FichierEnCours::courant();
  Issues const issues(vue, parcours, nbReussites, nbEchecs, fluxReussites, fluxEchecs, obs);
  int const total = vue.NombreLignes();

  // The rows of the batch under way, read and waiting for their outcome:
  // slot i is the row of rank premier + i.
  struct LigneLue {
    std::exception_ptr echecLecture;
    int essais = 0;
  };
  std::vector<LigneLue> lues;
  lues.reserve(LignesParLot);
  int premier = 0;
  auto const rang = [&](std::size_t slot) { return premier + static_cast<int>(slot); };

  // The outcome of a row, in the order of the file.
  auto const rend = [&](std::size_t slot, std::exception_ptr const& echec) {
    arreteSiDemande(fichier);
    issues.rend(rang(slot), echec);
  };

  // The session kept clear of its transaction's idle bound while rows are
  // read: a batch of rows that each wait for the address service can take
  // longer than the bound, and the server would end a working import.
  SigneDeVie signeDeVie(base);

  std::wstring const Pose = L"SAVEPOINT zyl_ligne";
  std::wstring const Libere = L"RELEASE SAVEPOINT zyl_ligne";

  auto const envoie = [&] {
    std::size_t debut = 0;
    while (debut < lues.size()) {
      // The rows from debut that can go at once; a row that was refused
      // when read goes with them, sending nothing.
      bd::Lot lot;
      // For each row of the batch: its slot and its statements [first, end).
      std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> places;
      std::size_t fin = debut;
      for (; fin < lues.size(); ++fin) {
        if (lues[fin].echecLecture) {
          places.emplace_back(fin, lot.taille(), lot.taille());
          continue;
        }
        std::size_t const premiere = lot.taille();
        lot.ajoute(Pose);
        if (!lignes.ajoute(fin, lot)) {
          lot.coupe(premiere);
          break;
        }
        lot.ajoute(Libere);
        places.emplace_back(fin, premiere, lot.taille());
      }
      if (!lot.vide()) {
        try {
          base.ExecLot(lot);
        } catch (...) {
          for (auto const& [slot, premiere, derniere] : places) {
            if (premiere != derniere) lignes.annulee(slot);
          }
          throw;
        }
      }
      std::size_t const echec = lot.premierEchec();
      bool relance = false;
      for (auto const& [slot, premiere, derniere] : places) {
        if (relance) {
          // Skipped by the server after the failed row: added again.
          if (premiere != derniere) lignes.annulee(slot);
          continue;
        }
        if (lues[slot].echecLecture) {
          rend(slot, lues[slot].echecLecture);
          debut = slot + 1;
          continue;
        }
        if (echec >= derniere) {
          lignes.liberee(slot);
          rend(slot, nullptr);
          debut = slot + 1;
          continue;
        }
        // The failed row: undone, then rejected or, after a lock
        // conflict, sent again with the rows after it.
        relance = true;
        base.ExecSQL(L"ROLLBACK TO SAVEPOINT zyl_ligne; " + Libere);
        lignes.annulee(slot);
        std::exception_ptr raison;
        try {
          lot.leve(echec);
        } catch (...) {
          raison = std::current_exception();
        }
        if (conflitDeVerrous(raison)) {
          issues.apresConflit(rang(slot), lues[slot].essais, raison);
          debut = slot;
        } else {
          rend(slot, raison);
          debut = slot + 1;
        }
      }
      // The row at debut needs answers first: alone, isolated as parcourt
      // runs its rows.
      if (!relance && fin < lues.size() && fin == debut) {
        std::exception_ptr const echecSeule = executeLigne(
            base, true, issues, rang(fin), lues[fin].essais, [&] { lignes.execute(fin); },
            [&] { lignes.annulee(fin); });
        if (!echecSeule) lignes.liberee(fin);
        rend(fin, echecSeule);
        debut = fin + 1;
      }
    }
    premier += static_cast<int>(lues.size());
    lues.clear();
    signeDeVie.echange();
  };

  for (int lu = 0; lu < total; ++lu) {
    arreteSiDemande(fichier);
    signeDeVie();
    vue.DeplaceSur(lu);
    lues.emplace_back();
    try {
      verifieLigne(vue);
      lignes.lit(lues.size() - 1);
    } catch (...) {
      lues.back().echecLecture = std::current_exception();
    }
    if (lues.size() == LignesParLot) envoie();
  }
  envoie();
  vue.DeplaceSur(total);
}

Import::Import(boost::shared_ptr<bd::Sgbd> base, bd::VueCSV const& vue, std::vector<std::wstring> const& obligatoires,
               Largeurs::Table const& largeurs)
    : base_(std::move(base)), vue_(vue), largeurs_(largeursApresObligatoires(*base_, vue_, obligatoires, largeurs)) {}

bool Import::colonne(std::wstring const& nom) const { return vue_.ColonneExiste(nom); }

Variant Import::cellule(std::wstring const& nom) const { return vue_.ValeurColonne(nom); }

std::wstring Import::texte(std::wstring const& nom) const { return vue_.ValeurColonne(nom).Chaine(); }

std::wstring Import::texte(std::wstring const& nom, std::wstring const& cle, std::wstring const& defaut) const {
  return colonne(nom) ? coupe(texte(nom), cle) : defaut;
}

std::wstring Import::coupe(std::wstring const& texte, std::wstring const& cle) const {
  return largeurs_.coupe(texte, cle);
}

std::wstring Import::texteSur(std::wstring const& nom) const { return celluleOuVide(vue_, nom); }

void Import::parcourt(Parcours const& parcours, int& nbReussites, int& nbEchecs, std::wostream* fluxReussites,
                      std::wostream& fluxEchecs, observateur* obs) const {
  importcsv::parcourt(*base_, vue_, parcours, nbReussites, nbEchecs, fluxReussites, fluxEchecs, obs);
}

void Import::parcourt(Parcours const& parcours, LignesEnLot& lignes, int& nbReussites, int& nbEchecs,
                      std::wostream* fluxReussites, std::wostream& fluxEchecs, observateur* obs) const {
  if (envoiEnLot() && base_->EnTransaction()) {
    importcsv::parcourtEnLot(*base_, vue_, parcours, lignes, nbReussites, nbEchecs, fluxReussites, fluxEchecs, obs);
  } else {
    importcsv::parcourt(*base_, vue_, parcours, nbReussites, nbEchecs, fluxReussites, fluxEchecs, obs);
  }
}

}  // namespace zyl::importcsv
