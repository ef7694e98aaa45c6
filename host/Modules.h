// The host's side of the module contract: each user-interface module is a
// shared object of the "modules" folder exporting `TPanneau* Cree()`
// (symbol "_Z4Creev"). The host loads them all at start-up, keeps them for
// its whole life (libraries and panels are never freed), places their
// panels by ascending `ordre` in its menu column, and rolls every other
// panel up when one rolls down.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zyl/observateur.h"
#include "zylwin/types.h"

class TPanneau;

namespace vcl {
class TWinControl;
}  // namespace vcl

namespace zyl::modules {

// One loaded module library and the panel it created; it listens to the
// panel for its roll-down notice.
class Module : public observateur {
 public:
  // `nom`: the library's file name without folder and extension.
  explicit Module(std::wstring const& nom);
  // Stops listening to the panel; the panel and the library stay.
  ~Module();
  Module(Module const&) = delete;
  Module& operator=(Module const&) = delete;

  // Loads the library, calls its Cree and asks the panel's ordre once;
  // returns it. Throws except::ZYLException "Impossible de charger la dll"
  // (the system's error code and the path) or "Créateur introuvable", and
  // passes on whatever Cree and ordre throw.
  int charge(std::wstring const& chemin);
  // Puts the panel at the top of the menu column, 10 pixels from its sides
  // and 15 below the panel above, visible as the panel wants by default.
  void place(vcl::TWinControl* menu);
  void afficheMessages(vcl::TWinControl* messages);
  // Rolls the panel up, telling nobody.
  void enroule();

  std::wstring const& nom() const { return nom_; }
  TPanneau* panneau() const { return panneau_; }
  int ordre() const { return ordre_; }

  void Message(MsgObs const&) const override {}
  // 1 (the panel rolled down) rolls every other module's panel up.
  void Avancement(int avancement) override;
  void Annule() override {}

 private:
  class Veille;
  std::wstring nom_;
  TPanneau* panneau_ = nullptr;
  // Told when the panel is freed (by the program's end, before its
  // wrapper), so that the wrapper never reaches a freed panel.
  std::unique_ptr<Veille> veille_;
  zylwin::HMODULE bibliotheque_ = nullptr;
  int ordre_ = 0;
};

// The single list of the loaded modules. Its observers (the log, the
// splash window) hear the loading messages and the progress.
class ListeModules {
 public:
  // The instance, created empty at the first call.
  static ListeModules* get();
  // Empties the instance and deletes it (when the main window goes).
  static void libere();

  // Loads every "*.so" file of the folder (sub-folders aside, in name
  // order). Each one that fails is reported to the observers ("Erreur au
  // chargement du module " + its name, level ERREUR) and skipped, except
  // that an except::BDException ends the scan and passes on: a module that
  // cannot reach its database stops the start-up.
  void charge(std::wstring const& dossier);
  // Sorts the modules by ascending ordre (signed) and places their panels
  // one after the other in the menu column.
  void place(vcl::TWinControl* menu);
  void afficheMessages(vcl::TWinControl* messages);
  // Rolls up every module's panel but that one's.
  void enrouleAutres(Module const* sauf);
  // Deletes the wrappers (panels and libraries stay) and forgets the
  // observers.
  void vide();

  // An observer is added once; removing one not subscribed does nothing.
  void abonne(observateur* obs);
  void resilie(observateur* obs);

  // The modules, in loading order, then in placing order after place.
  std::vector<std::unique_ptr<Module>> const& modules() const { return modules_; }

  ListeModules(ListeModules const&) = delete;
  ListeModules& operator=(ListeModules const&) = delete;

 private:
  ListeModules() = default;
  ~ListeModules();
  void notifie(std::wstring const& texte, int niveau) const;

  std::unique_ptr<sujet> observateurs_ = std::make_unique<sujet>();
  std::vector<std::unique_ptr<Module>> modules_;
};

}  // namespace zyl::modules
