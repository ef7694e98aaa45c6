/*
 * Wraps each loaded module library and its panel, and keeps the list of them for the host.
 * ListeModules::charge scans the folder and builds one Module per library that loads, and place
 * sorts them by ordre and parents their panels in the menu column. When a panel reports that it
 * rolled down, its Module asks the list to roll every other panel up. Veille watches for the panel
 * being freed so that no later call reaches it, and the list's observers hear the loading messages
 * and progress until vide.
 */
#include "Modules.h"

#include <algorithm>

#include "vcl/controls/AlignLayout.h"
#include "vcl/system/Classes.h"
#include "vcl/controls/WinControl.h"
#include "zyl/dossier.h"
#include "zyl/except.h"
#include "zyl/ihm/FenPanneau.h"
#include "zyl/log.h"
#include "zyl/version.h"
#include "zylwin/dll.h"
#include "zylwin/kernel.h"
#include "zylwin/text.h"

namespace zyl::modules {

// ------------------------------------------------------------------ module

class Module::Veille : public vcl::TComponent {
 public:
  // It has no owner, so only the Module's unique_ptr frees it.
  explicit Veille(Module* module) : vcl::TComponent(nullptr), module_(module) {}

 protected:
  // Called for each component this one asked FreeNotification of. When the watched panel is
  // removed, the Module's pointer is cleared, so place, afficheMessages, enroule and the
  // destructor all skip it.
  void Notification(vcl::TComponent* composant, vcl::TOperation operation) override {
    vcl::TComponent::Notification(composant, operation);
    if (operation == vcl::opRemove && composant == module_->panneau_) module_->panneau_ = nullptr;
  }

 private:
  Module* module_;
};

Module::Module(std::wstring const& nom) : nom_(nom), veille_(std::make_unique<Veille>(this)) {}

// Only a panel still alive is unsubscribed from and no longer watched; a panel already freed has
// left panneau_ null through Veille.
Module::~Module() {
  if (panneau_ != nullptr) {
    panneau_->resilie(this);
    veille_->RemoveFreeNotification(panneau_);
  }
}

int Module::charge(std::wstring const& chemin) {
  bibliotheque_ = zylwin::LoadLibraryW(chemin);
  if (bibliotheque_ == nullptr) {
    // The error code is read first, before the logging call below can change it.
    const zylwin::DWORD code = zylwin::GetLastError();
    log::debug(zylwin::utf8VersWide(zylwin::DerniereErreurDlopen()));
    throw except::ZYLException(L"Impossible de charger la dll",
                               L"Error " + std::to_wstring(code) + L" when loading " + chemin, L"");
  }
  // Looks up Cree by its mangled name and calls it through a cast function pointer; a library
  // without the symbol is refused before anything is created.
  auto* cree = reinterpret_cast<TPanneau* (*)()>(zylwin::GetProcAddress(bibliotheque_, "_Z4Creev"));
  if (cree == nullptr) throw except::ZYLException(L"Créateur introuvable", L"?", L"");
  panneau_ = cree();
  // A module that hands back nothing is refused here rather than when its
  // panel is first used.
  if (panneau_ == nullptr) throw except::ZYLException(L"Erreur", L"Aucun panneau créé par " + chemin, L"");
  // The panel is watched before the Module subscribes to it. Its ordre is read once here and
  // cached, so sorting later never calls into the panel.
  veille_->FreeNotification(panneau_);
  panneau_->abonne(this);
  ordre_ = panneau_->ordre();
  return ordre_;
}

void Module::place(vcl::TWinControl* menu) {
  if (panneau_ == nullptr) return;
  // The margins below only count once AlignWithMargins is on.
  panneau_->SetAlignWithMargins(true);
  panneau_->Margins()->SetLeft(10);
  panneau_->Margins()->SetRight(10);
  panneau_->Margins()->SetTop(15);
  panneau_->SetAlign(vcl::alTop);
  panneau_->SetParent(menu);
  panneau_->SetVisible(panneau_->visibleParDefaut());
}

void Module::afficheMessages(vcl::TWinControl* messages) {
  if (panneau_ != nullptr) panneau_->afficheMessages(messages);
}

void Module::enroule() {
  if (panneau_ != nullptr) panneau_->FaitEnrouler();
}

void Module::Avancement(int avancement) {
  // Every other progress value is ignored; the list is reached through get rather than held.
  if (avancement == 1) ListeModules::get()->enrouleAutres(this);
}

// ------------------------------------------------------------ module list

namespace {
// A function-local static pointer returned by reference, so get and libere share and reset the
// same slot.
ListeModules*& instance() {
  static ListeModules* liste = nullptr;
  return liste;
}
}  // namespace

ListeModules* ListeModules::get() {
  if (instance() == nullptr) instance() = new ListeModules();
  return instance();
}

void ListeModules::libere() {
  ListeModules* liste = instance();
  // The slot is cleared before the list is emptied and deleted, so a get during that teardown
  // makes a fresh list instead of returning the one being deleted.
  instance() = nullptr;
  if (liste != nullptr) {
    liste->vide();
    delete liste;
  }
}

ListeModules::~ListeModules() = default;

void ListeModules::notifie(std::wstring const& texte, int niveau) const {
  // Does nothing once vide has dropped the observers.
  if (observateurs_) observateurs_->notifie(log::MsgLog(texte, static_cast<log::Niveau>(niveau)));
}

void ListeModules::charge(std::wstring const& dossier) {
  notifie(L"Chargement des modules", log::Info);
  utils::Dossier liste(dossier);
  liste.liste(L"*.so", utils::Dossier::SansSousDossiers);
  const int n = liste.nbrFichiers();
  for (int i = 0; i < n; ++i) {
    // Progress is i * 100 / n, sent before each file: 4 files send 0, 25, 50 and 75, never 100. An
    // empty folder sends nothing and never divides.
    if (observateurs_) observateurs_->notifie(i * 100 / n);
    utils::Fichier const* fichier = liste.fichier(i);
    const std::wstring nom = fichier->nomSimple();
    const std::wstring chemin = fichier->nomComplet();
    notifie(L"Chargement du module " + nom + L" " + version(chemin).fileVersion(), log::Info);
    try {
      // A module that throws is not kept: its wrapper is destroyed when the unique_ptr leaves the
      // try block, and the scan goes on with the next file.
      auto module = std::make_unique<Module>(nom);
      module->charge(chemin);
      modules_.push_back(std::move(module));
    } catch (except::BDException const&) {
      throw;
    } catch (...) {
      notifie(L"Erreur au chargement du module " + nom, log::Erreur);
    }
  }
}

void ListeModules::place(vcl::TWinControl* menu) {
  // stable_sort keeps loading order among equal values: A, B and C with ordre 2, 1 and 2 end up as
  // B, A, C.
  std::stable_sort(modules_.begin(), modules_.end(),
                   [](std::unique_ptr<Module> const& a, std::unique_ptr<Module> const& b) { return a->ordre() < b->ordre(); });
  for (auto const& module : modules_) module->place(menu);
}

void ListeModules::afficheMessages(vcl::TWinControl* messages) {
  for (auto const& module : modules_) module->afficheMessages(messages);
}

void ListeModules::enrouleAutres(Module const* sauf) {
  for (auto const& module : modules_) {
    if (module.get() != sauf) module->enroule();
  }
}

void ListeModules::vide() {
  modules_.clear();
  // shrink_to_fit also gives back the vector's storage. Resetting observateurs_ makes notifie, the
  // progress in charge and resilie do nothing until abonne makes a new subject.
  modules_.shrink_to_fit();
  observateurs_.reset();
}

void ListeModules::abonne(observateur* obs) {
  if (!observateurs_) observateurs_ = std::make_unique<sujet>();
  observateurs_->abonne(obs);
}

void ListeModules::resilie(observateur* obs) {
  if (observateurs_) observateurs_->resilie(obs);
}

}  // namespace zyl::modules
