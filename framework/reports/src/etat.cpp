/*
 * Loads and saves a report definition and holds its settings, its numbered bands, its four special
 * bands and an optional data view. Charge checks the file, then reads the Parametres section, the
 * numbered bands and the special bands, in that order. Sauve writes the same sections into a file
 * inside a private folder beside the target, then renames that file over the target under a file
 * lock. Every view method accepts a missing view.
 */
#include "zyl/etats/etat.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "zyl/bd/Vue.h"
#include "zyl/etats/cles.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/params/fabrique.h"
#include "zyl/params/param.h"
#include "zyl/textes.h"
#include "zylwin/except.h"
#include "zylwin/files.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl::etats {

namespace {

namespace fs = std::filesystem;

// Written by Sauve. Charge refuses any file whose Version is not exactly this string.
constexpr wchar_t const* kVersion = L"5";

// The params format is chosen from the file's extension; the caller owns the result.
std::unique_ptr<params::param> parametres(std::wstring const& fichier) {
  return std::unique_ptr<params::param>(params::Fabrique::Cree(FileUtils::Extension(fichier)));
}

// What a save replaces: the file a symbolic link leads to, so that the link
// stays and its target is updated (a dangling link is replaced).
fs::path cibleReelle(fs::path const& cible) {
  std::error_code erreur;
  // If the status cannot be read, the path is not treated as a link and is returned as it is.
  if (!fs::is_symlink(fs::symlink_status(cible, erreur))) return cible;
  fs::path const reelle = fs::weakly_canonical(cible, erreur);
  // If resolution fails, the link path itself is returned, and the rename then replaces the link.
  return erreur ? cible : reelle;
}

// A private folder beside the target, where the new definition is written
// under the target's own name (the document's root element is named after
// its file) before it is renamed over the target. Removed with what it
// still holds.
class DossierProvisoire {
 public:
  // The folder is created beside the target, named with a dot, the target's name and mkdtemp's
  // unique suffix. mkdtemp fills in "XXXXXX" in place, which is why the template is passed as a
  // writable buffer. On failure it throws std::system_error with errno.
  explicit DossierProvisoire(fs::path const& cible) : cible_(cible) {
    fs::path dossier = cible.parent_path();
    // A bare file name has no parent, so the current directory is used.
    if (dossier.empty()) dossier = ".";
    fs::create_directories(dossier);
    std::string nom = ".";
    nom += cible.filename().string();
    nom += ".XXXXXX";
    std::string modele = (dossier / nom).string();
    if (::mkdtemp(modele.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "création d'un dossier provisoire dans " + dossier.string());
    dossier_ = modele;
  }
  // After a successful rename the folder is empty. After a failure this also removes the partly
  // written file. Errors are ignored, since this can run while an exception is in flight.
  ~DossierProvisoire() {
    std::error_code ignoree;
    fs::remove_all(dossier_, ignoree);
  }
  DossierProvisoire(DossierProvisoire const&) = delete;
  DossierProvisoire& operator=(DossierProvisoire const&) = delete;

  fs::path fichier() const { return dossier_ / cible_.filename(); }

  // Puts the new file in place of the target, keeping the target's
  // permissions when it exists.
  void remplaceCible() const {
    // Not between the read and the write of a program saving its settings
    // into the definition (its printer): each save sees the other's file.
    zylwin::VerrouFichier const verrou(zylwin::nomSystemeVersWide(cible_.string()), std::chrono::seconds(10));
    std::error_code absente;
    fs::file_status const etatCible = fs::status(cible_, absente);
    // Permissions are copied only from an existing regular file. A missing target leaves the new
    // file's permissions as they are.
    if (!absente && fs::is_regular_file(etatCible)) fs::permissions(fichier(), etatCible.permissions());
    fs::rename(fichier(), cible_);
  }

 private:
  fs::path cible_;
  fs::path dossier_;
};

// The file name goes in the message and the cause goes in the details.
[[noreturn]] void echecEnregistrement(std::wstring const& fichier, std::wstring const& raison) {
  throw except::ZYLException(L"Erreur à l'enregistrement d'un état",
                             L"L'état " + fichier + L" n'a pas pu être enregistré.", raison);
}

}  // namespace

// The special bands are built bound to this report. The observer is subscribed before Charge, so
// it is in place during loading. An empty name gives a report with no bands read.
etat::etat(std::wstring const& fichier, observateur* obs)
    : titreBande_(this, L"Titre", bande::Titre),
      resumeBande_(this, L"Résumé", bande::Resume),
      enteteBande_(this, L"Entete", bande::EntetePage),
      piedBande_(this, L"Pied", bande::PiedPage),
      fichier_(fichier) {
  if (obs != nullptr) abonne(obs);
  if (!fichier.empty()) Charge(fichier);
}

// Bands and view are released before resilie ends the subscriptions.
etat::~etat() {
  bandes_.clear();
  vue_.reset();
  resilie();
}

void etat::Message(MsgObs const& message) const { notifie(message); }

void etat::Avancement(int avancement) { notifie(avancement); }

void etat::Annule() {}

void etat::ChargeParamsSpec(params::param*) {}

void etat::SauveParamsSpec(params::param*) const {}

void etat::Charge(std::wstring const& fichier) {
  // A FIFO or a device is no definition, and is never waited on.
  if (!FileUtils::EstFichierLisible(fichier)) {
    // A non-empty reason means the file exists but cannot be read; an empty reason means it does
    // not exist.
    if (std::wstring const raison = FileUtils::RaisonIllisible(fichier); !raison.empty())
      throw except::EtatIllisible(fichier, raison);
    throw except::EtatInexistant(fichier);
  }
  std::unique_ptr<params::param> const p = parametres(fichier);
  // The report observes the params object while it loads.
  p->abonne(this);
  try {
    p->Load(fichier);
  } catch (vcl::EDOMParseError const& e) {
    throw except::ZYLException(L"Erreur au chargement d'un état", L"L'état " + fichier + L" est mal formé.",
                               e.Message);
  }

  p->StartSection(L"Parametres");
  std::wstring const version = p->ReadValue(L"Version");
  // A missing Version fails this exact comparison too.
  if (version != kVersion) {
    throw except::ZYLException(L"Erreur au chargement d'un état",
                               L"L'état " + fichier + L" est en version " + version +
                                   L" alors que la version attendue est " + kVersion + L".",
                               L"");
  }
  titre_ = cles::texte(*p, L"Titre");
  imprimante_ = cles::texte(*p, L"Imprimante");
  largeur_ = cles::reel(*p, L"Largeur");
  hauteur_ = cles::reel(*p, L"Hauteur");
  formatPapier_ = cles::texte(*p, L"Format");
  // Out-of-range counts are held at the bounds: 0 becomes 1 and 150 becomes 99.
  nbCopies_ = std::clamp(cles::entier(*p, L"NbCopies"), 1, 99);
  margeGauche_ = cles::reel(*p, L"MargeGauche");
  margeDroite_ = cles::reel(*p, L"MargeDroite");
  margeBas_ = cles::reel(*p, L"MargeBas");
  margeHaut_ = cles::reel(*p, L"MargeHaut");
  // Runs inside the Parametres section, so extra keys are read from the same section.
  ChargeParamsSpec(p.get());
  p->EndSection();

  // The list is read before the special bands, so that an operation of a
  // page footer or a summary finds the shapes of its master band. A
  // definition loaded again replaces the list: a report that reads its file
  // twice would otherwise save twice its bands, and more at each reload.
  bandes_.clear();
  // Reads Bande0, Bande1 and so on until the first missing index. A file with Bande0 and Bande2
  // loads only Bande0.
  for (int i = 0;; ++i) {
    std::wstring const section = L"Bande" + std::to_wstring(i);
    if (!p->SectionExists(section)) break;
    p->StartSection(section);
    bandes_.push_back(std::make_unique<bande>(this, section, bande::Normale));
    bande& b = Bande(i);
    b.abonne(this);
    // The height is reset before Charge.
    b.setHauteurEnMM(0);
    b.Charge(p.get());
    p->EndSection();
  }

  std::pair<wchar_t const*, bande*> const speciales[] = {{L"BandeTitre", &titreBande_},
                                                         {L"BandeEntete", &enteteBande_},
                                                         {L"BandePiedPage", &piedBande_},
                                                         {L"BandeResume", &resumeBande_}};
  for (auto const& [section, b] : speciales) {
    // Each special band is rebound to this report before it reads its own section.
    b->setEtat(this);
    b->abonne(this);
    p->StartSection(section);
    b->Charge(p.get());
    p->EndSection();
  }
}

// A failure anywhere, including the final rename, is rethrown by echecEnregistrement. In that case
// the target is left as it was and fichier_ is not updated.
void etat::Sauve(std::wstring const& fichier) const {
  std::unique_ptr<params::param> const p = parametres(fichier);
  try {
    // The temporary folder goes beside the link's target, so that target is what gets replaced.
    // Its destructor removes the folder on every path out of this block.
    DossierProvisoire const provisoire(cibleReelle(zylwin::nativePathUtf8(fichier)));
    std::wstring const nouveau = zylwin::nomSystemeVersWide(provisoire.fichier().string());
    p->New(nouveau);

    p->StartSection(L"Parametres");
    cles::ecrisTexte(*p, L"Titre", titre_);
    cles::ecrisTexte(*p, L"Imprimante", imprimante_);
    cles::ecrisMM(*p, L"Largeur", largeur_);
    cles::ecrisMM(*p, L"Hauteur", hauteur_);
    cles::ecrisEntier(*p, L"NbCopies", nbCopies_);
    cles::ecrisTexte(*p, L"Format", formatPapier_);
    cles::ecrisMM(*p, L"MargeHaut", margeHaut_);
    cles::ecrisMM(*p, L"MargeBas", margeBas_);
    cles::ecrisMM(*p, L"MargeGauche", margeGauche_);
    cles::ecrisMM(*p, L"MargeDroite", margeDroite_);
    cles::ecrisTexte(*p, L"Version", kVersion);
    SauveParamsSpec(p.get());
    p->EndSection();

    std::pair<wchar_t const*, bande const*> const speciales[] = {{L"BandeTitre", &titreBande_},
                                                               {L"BandeEntete", &enteteBande_},
                                                               {L"BandeResume", &resumeBande_},
                                                               {L"BandePiedPage", &piedBande_}};
    for (auto const& [section, b] : speciales) {
      p->StartSection(section);
      b->Sauve(p.get());
      p->EndSection();
    }
    // Sections are numbered from 0 with no gaps, which is the order Charge reads them in.
    for (std::size_t i = 0; i < bandes_.size(); ++i) {
      p->StartSection(L"Bande" + std::to_wstring(i));
      bandes_[i]->Sauve(p.get());
      p->EndSection();
    }

    // The whole file is written before it replaces the target.
    p->Save(nouveau);
    provisoire.remplaceCible();
  } catch (except::ZYLException const& e) {
    echecEnregistrement(fichier, e.getMessage());
  } catch (vcl::Exception const& e) {
    echecEnregistrement(fichier, e.Message);
  } catch (std::exception const& e) {
    // Standard exceptions, including filesystem and system errors, have their UTF-8 text converted
    // for the message.
    echecEnregistrement(fichier, zylwin::utf8VersWide(e.what()));
  }
  // Reached only when the save succeeded.
  fichier_ = fichier;
}

// Saves to the name last loaded or saved.
void etat::Sauve() const { Sauve(fichier_); }

// Margins are kept in millimetres, as given.
void etat::SetMargesEnMM(double haut, double bas, double gauche, double droite) {
  margeHaut_ = haut;
  margeBas_ = bas;
  margeGauche_ = gauche;
  margeDroite_ = droite;
}

// at() throws std::out_of_range on a bad position. A negative position converts to a huge size_t
// and is refused the same way.
bande& etat::Bande(int position) { return *bandes_.at(static_cast<std::size_t>(position)); }

bande const& etat::Bande(int position) const { return *bandes_.at(static_cast<std::size_t>(position)); }

bande& etat::AjouteBandeNormale(std::wstring const& nom) {
  bandes_.push_back(std::make_unique<bande>(this, nom, bande::Normale));
  return *bandes_.back();
}

// False for an empty list or a band that is not the last one, including null.
bool etat::DerniereBande(bande const* b) const { return !bandes_.empty() && bandes_.back().get() == b; }

std::uint64_t etat::TailleEnteteEnDixiemeDeMM() const { return enteteBande_.getHauteurEnDixiemeDeMM(); }

std::uint64_t etat::TaillePiedPageEnDixiemeDeMM() const { return piedBande_.getHauteurEnDixiemeDeMM(); }

void etat::SetVue(boost::shared_ptr<bd::Vue> vue) { vue_ = std::move(vue); }

Variant etat::getFromVue(std::wstring const& colonne) const {
  // With no view, the column name is returned in brackets, e.g. "[Nom]".
  if (!vue_) return Variant(L"[" + colonne + L"]");
  return vue_->ValeurColonne(colonne);
}

void etat::vuePremier() const {
  if (vue_) vue_->Premier();
}

void etat::vueAvance() const {
  if (vue_) vue_->Suivant();
}

void etat::vueRecule() const {
  if (vue_) vue_->Precedent();
}

// No view counts as finished, so a loop over the rows ends at once.
bool etat::vueFinie() const { return !vue_ || vue_->EstFini(); }

int etat::vueNombreLignes() const { return vue_ ? vue_->NombreLignes() : 0; }

}  // namespace zyl::etats
