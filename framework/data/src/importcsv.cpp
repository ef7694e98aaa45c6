#include "zyl/importcsv.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/weak_ptr.hpp>
#include <atomic>
#include <exception>
#include <iterator>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "zyl/bd/Lot.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/observateur.h"
#include "zyl/textes.h"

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

void verifieLigne(bd::VueCSV const& vue) {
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

FichierEnCours::FichierEnCours(std::wstring nom, std::function<bool()> arret)
    : nom_(std::move(nom)), arret_(std::move(arret)), precedent_(fichierCourant) {
  fichierCourant = this;
}

FichierEnCours::~FichierEnCours() { fichierCourant = precedent_; }

FichierEnCours const* FichierEnCours::courant() { return fichierCourant; }

void parcourt(bd::Sgbd const& base, bd::VueCSV const& vue, Parcours const& parcours, int& nbReussites,
              int& nbEchecs, std::wostream* fluxReussites, std::wostream& fluxEchecs, observateur* obs) {
  FichierEnCours const* const fichier = FichierEnCours::courant();
  std::wstring const nom = fichier != nullptr ? fichier->nom() : vue.NomFichier();
  int const lignes = vue.NombreLignes();
  float const pas = lignes != 0 ? static_cast<float>(100.0 / lignes) : 1.0F;
  bool const isole = base.EnTransaction();
  int position = 0;
  for (vue.Premier(); !vue.EstFini(); vue.Suivant()) {
    ++position;
    if (fichier != nullptr && fichier->arretDemande()) throw ArretDemande();
    int const numeroFichier = vue.NumeroLigneFichierCourante();
    std::wstring const ligne = L"Ligne " + std::to_wstring(numeroFichier > 0 ? numeroFichier : position) + L" de " + nom;

    std::exception_ptr echec;
    if (isole) base.DebutIsolement();
    for (int essai = 0;; ++essai) {
      echec = nullptr;
      try {
        verifieLigne(vue);
        parcours.ligne();
      } catch (...) {
        echec = std::current_exception();
      }
      if (!echec) break;
      // Undone before anything else is sent; a failure to undo it is the
      // transaction's, which ends the walk.
      if (isole) base.AnnuleIsolement();
      if (!isole || !conflitDeVerrous(echec)) break;
      if (essai == EssaisApresConflit) {
        base.FinIsolement();
        log::error(ligne + L" : conflit de verrous persistant avec une autre écriture, l'importation du fichier "
                           L"est abandonnée");
        std::rethrow_exception(echec);
      }
      log::warning(ligne + L" : conflit de verrous avec une autre écriture, nouvel essai");
    }
    if (isole) base.FinIsolement();

    if (!echec) {
      if (fluxReussites != nullptr) copieLigne(vue, *fluxReussites);
      ++nbReussites;
    } else {
      ligneDeLImport(echec, parcours);
      log::error(ligne + L" rejetée : " + motif(echec));
      copieLigne(vue, fluxEchecs);
      ++nbEchecs;
    }
    if (obs != nullptr) {
      std::wstring const texte = parcours.avancement(position);
      log::info(texte);
      obs->Message(MsgObs(texte, Variant()));
      obs->Avancement(static_cast<int>(static_cast<float>(position - 1) * pas));
    }
  }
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

// A row read and waiting for its outcome: what parcourt writes about a row
// once it knows it, kept from the time the view stood on the row.
struct LigneLue {
  std::wstring ligne;
  std::exception_ptr echecLecture;
  std::string octets;
  std::wstring completee;
  std::wstring avancement;
  int essais = 0;
};

void copieLue(LigneLue const& lue, std::wostream& flux) {
  if (auto* const resultat = dynamic_cast<FluxResultat*>(&flux); resultat != nullptr && !lue.octets.empty()) {
    resultat->ecritOctets(lue.octets);
    return;
  }
  flux << lue.completee << std::endl;
}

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
  std::wstring const nom = fichier != nullptr ? fichier->nom() : vue.NomFichier();
  int const total = vue.NombreLignes();
  float const pas = total != 0 ? static_cast<float>(100.0 / total) : 1.0F;
  int position = 0;
  std::vector<LigneLue> lues;

  // The outcome of a row, in the order of the file.
  auto const rend = [&](LigneLue const& lue, std::exception_ptr const& echec) {
    if (fichier != nullptr && fichier->arretDemande()) throw ArretDemande();
    ++position;
    if (!echec) {
      if (fluxReussites != nullptr) copieLue(lue, *fluxReussites);
      ++nbReussites;
    } else {
      ligneDeLImport(echec, parcours);
      log::error(lue.ligne + L" rejetée : " + motif(echec));
      copieLue(lue, fluxEchecs);
      ++nbEchecs;
    }
    if (obs != nullptr) {
      log::info(lue.avancement);
      obs->Message(MsgObs(lue.avancement, Variant()));
      obs->Avancement(static_cast<int>(static_cast<float>(position - 1) * pas));
    }
  };

  // A lock conflict runs the row again, three times at most; past that it
  // ends the walk.
  auto const apresConflit = [&](LigneLue& lue, std::exception_ptr const& echec) {
    if (lue.essais == EssaisApresConflit) {
      log::error(lue.ligne + L" : conflit de verrous persistant avec une autre écriture, l'importation du fichier "
                             L"est abandonnée");
      std::rethrow_exception(echec);
    }
    ++lue.essais;
    log::warning(lue.ligne + L" : conflit de verrous avec une autre écriture, nouvel essai");
  };

  // A row that needs answers first, alone and isolated as parcourt does.
  auto const seule = [&](std::size_t slot) {
    std::exception_ptr echec;
    base.DebutIsolement();
    for (;;) {
      echec = nullptr;
      try {
        lignes.execute(slot);
      } catch (...) {
        echec = std::current_exception();
      }
      if (!echec) break;
      base.AnnuleIsolement();
      lignes.annulee(slot);
      if (!conflitDeVerrous(echec)) break;
      try {
        apresConflit(lues[slot], echec);
      } catch (...) {
        base.FinIsolement();
        throw;
      }
    }
    base.FinIsolement();
    if (!echec) lignes.liberee(slot);
    rend(lues[slot], echec);
  };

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
          rend(lues[slot], lues[slot].echecLecture);
          debut = slot + 1;
          continue;
        }
        if (echec >= derniere) {
          lignes.liberee(slot);
          rend(lues[slot], nullptr);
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
          apresConflit(lues[slot], raison);
          debut = slot;
        } else {
          rend(lues[slot], raison);
          debut = slot + 1;
        }
      }
      // The row at debut needs answers first: alone.
      if (!relance && fin < lues.size() && fin == debut) {
        seule(fin);
        debut = fin + 1;
      }
    }
    lues.clear();
  };

  for (vue.Premier(); !vue.EstFini(); vue.Suivant()) {
    if (fichier != nullptr && fichier->arretDemande()) throw ArretDemande();
    int const numeroFichier = vue.NumeroLigneFichierCourante();
    LigneLue lue;
    lue.ligne = L"Ligne " + std::to_wstring(numeroFichier > 0 ? numeroFichier : position + 1 + static_cast<int>(lues.size())) +
                L" de " + nom;
    lue.octets = std::string(vue.OctetsLigneCourante());
    lue.completee = vue.LigneCouranteCompletee();
    if (obs != nullptr) lue.avancement = parcours.avancement(position + 1 + static_cast<int>(lues.size()));
    lues.push_back(std::move(lue));
    try {
      verifieLigne(vue);
      lignes.lit(lues.size() - 1);
    } catch (...) {
      lues.back().echecLecture = std::current_exception();
    }
    if (lues.size() == LignesParLot) envoie();
  }
  envoie();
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
