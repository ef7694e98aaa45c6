#include "Pintral.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "FenSplash.h"
#include "FenetrePintral.h"
#include "Modules.h"
#include "vcl/forms/Application.h"
#include "vcl/wingui/user.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/log.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/processus.h"
#include "zyl/textes.h"
#include "zyl/version.h"
#include "zylwin/paths.h"

namespace pintral {

namespace {

// The observers of the start-up messages, in order: the log once it is
// started, the splash while it shows.
class Annonces {
 public:
  void ajoute(zyl::observateur* obs) {
    if (std::find(liste_.begin(), liste_.end(), obs) == liste_.end()) liste_.push_back(obs);
  }
  void retire(zyl::observateur* obs) { liste_.erase(std::remove(liste_.begin(), liste_.end(), obs), liste_.end()); }
  void envoie(std::wstring const& texte) const {
    const zyl::log::MsgLog message(texte, zyl::log::Info);
    for (zyl::observateur* obs : std::vector<zyl::observateur*>(liste_)) obs->Message(message);
  }

 private:
  std::vector<zyl::observateur*> liste_;
};

// The window layer's own lines (a stray exception with nobody to show it
// to, a warning) go to the program's log once it is started.
void brancheLeJournal() {
  vcl::TApplication::SetLogSink([](vcl::TLogLevel niveau, std::wstring const& texte) {
    switch (niveau) {
      case vcl::llDebug: zyl::log::debug(texte); break;
      case vcl::llInfo: zyl::log::info(texte); break;
      case vcl::llAttention: zyl::log::warning(texte); break;
      case vcl::llErreur: zyl::log::error(texte); break;
      case vcl::llErreurFatale: zyl::log::fatal(texte); break;
    }
  });
}

// The suite's exceptions reach the layer's handlers as "title : message".
void enseigneLesExceptions() {
  static bool fait = false;
  if (fait) return;
  fait = true;
  vcl::TApplication::AddExceptionText([](std::exception_ptr exception, std::wstring& texte) {
    try {
      std::rethrow_exception(exception);
    } catch (zyl::except::ZYLException const& e) {
      texte = std::wstring(e.getTitre()) + L" : " + e.getMessage();
      return true;
    } catch (...) {
      return false;
    }
  });
}

template <class T>
T borne(T valeur, T mini, T maxi) {
  return std::clamp(valeur, mini, maxi);
}

}  // namespace

int Entree(std::wstring const& dossierProgramme, std::wstring const& ligneCommande) {
  Annonces annonces;
  std::unique_ptr<zylwin::NomDeFenetreReserve> unique;
  try {
    // Every failure below may have to show a window.
    vcl::Application->Initialize();
    enseigneLesExceptions();
    // Until the log starts, the layer's lines (a failure shown with nobody
    // to see it) go to the standard error.
    vcl::TApplication::SetLogSink(nullptr);
    zyl::chemins::init(dossierProgramme, ligneCommande);
    zyl::params::param* params = nullptr;
    try {
      params = zyl::params::Parametres::get(zyl::chemins::fichierParams());
    } catch (...) {
      throw vcl::Exception(L"Impossible de charger le fichier de paramètres (impossible à parser) : " +
                           zyl::chemins::fichierParams());
    }
    if (!params->SectionExists(L"General")) {
      throw vcl::Exception(L"Fichier de paramètres incorrect (pas de section \"General\")");
    }
    params->StartSection(L"General");
    // The main window's name is taken now and held for the whole run, not
    // when the window appears: a host started during this one's splash,
    // connection or modules finds it too. Testing and taking are one step,
    // so of two hosts started together one runs.
    unique = zylwin::ReserveNomDeFenetre(L"TPintralMainForm");
    if (!unique && !zyl::from_wstring<bool>(params->ReadValue(L"MultiInstances"))) {
      const zylwin::HWND autre = zylwin::FindWindowW(L"TPintralMainForm", nullptr);
      const bool appelee = autre != nullptr && zylwin::SetForegroundWindow(autre) != 0;
      // The one who started it hears why nothing opens; the log is the
      // running host's and gets nothing (standard error, as nothing has
      // started the log).
      vcl::TApplication::Log(vcl::llInfo, appelee ? L"Pintral est déjà lancé pour cet utilisateur : sa fenêtre "
                                                    L"est mise au premier plan."
                                                  : L"Pintral est déjà lancé pour cet utilisateur.");
      return 1;
    }
    // Bounded: a size below 0 would wrap, a level outside the scale would
    // mean nothing.
    const int taille = std::max(0, zyl::from_wstring<int>(params->ReadValue(L"TailleMaxiJournal")));
    const int niveau = borne(zyl::from_wstring<int>(params->ReadValue(L"NiveauLogMini")),
                             static_cast<int>(zyl::log::Debug), static_cast<int>(zyl::log::ErreurFatale));
    // A fresh data root has no logs folder yet: the log would go nowhere.
    std::error_code sansDossier;
    std::filesystem::create_directories(std::filesystem::path(zylwin::nativePathUtf8(zyl::chemins::get(L"logs"))), sansDossier);
    zyl::log::init(zyl::chemins::get(L"logs") + L"pintral.log", static_cast<zyl::log::Niveau>(niveau),
                   static_cast<unsigned int>(taille));
    params->EndSection();
    // Reading a missing key above made the logger while it had no file:
    // made again now, it checks the file's size and writes its start line.
    zyl::log::libere();
    brancheLeJournal();
    zyl::chemins::log();

    annonces.ajoute(zyl::log::get());
    annonces.envoie(L"Lancement de Pintral.");
    annonces.envoie(ligneCommande);

    params = zyl::params::Parametres::get(zyl::chemins::fichierParams());
    params->StartSection(L"Scripts");
    const std::wstring ouverture = params->ReadValue(L"Ouverture");
    params->EndSection();
    if (!ouverture.empty()) zyl::utils::ExecuteCmd(ouverture);

    TFSplash* splash = splash::cree();
    annonces.ajoute(splash);
    vcl::Application->ProcessMessages();

    annonces.envoie(L"Initialisation du moteur de données");
    zyl::bd::CreeBases();
    zyl::bd::BornePostesDeTravail();
    boost::shared_ptr<zyl::bd::Sgbd> const base = zyl::bd::Bdd::BD();
    base->Connecte(L"Pintral " + zyl::version(zyl::version::getFileName(nullptr)).fileVersion());

    annonces.envoie(L"Initialisation des modules");
    zyl::modules::ListeModules* modules = zyl::modules::ListeModules::get();
    modules->abonne(zyl::log::get());
    modules->abonne(splash);
    modules->charge(zyl::chemins::get(L"modules"));

    vcl::Application->SetMainFormOnTaskBar(true);
    vcl::Application->SetTitle(L"ZYL Suite");
    TPintralMainForm* fenetre = nullptr;
    vcl::Application->CreateForm(fenetre);

    annonces.retire(splash);
    splash::libere();

    vcl::Application->Run();

    annonces.envoie(L"Fermeture de Pintral");
    annonces.retire(zyl::log::get());
    base->Deconnecte();
    zyl::bd::Bdd::Release();
    zyl::params::Parametres::release();
    return 0;
  } catch (zyl::except::BDException const&) {
    zyl::ihm::Dialogues::Message(L"Impossible de se connecter à la base de donnée",
                                 L"Un problème a eu lieu lors de la connexion à la base de donnée. L'application va "
                                 L"se fermer.");
  } catch (vcl::Exception const& e) {
    vcl::Application->ShowException(&e);
  } catch (zyl::except::ZYLException const& e) {
    zyl::ihm::Dialogues::Message(e.getTitre(), e.getMessage());
  } catch (...) {
    zyl::log::fatal(L"Une erreur inconnue s'est produite");
    zyl::ihm::Dialogues::Message(L"Erreur", L"Une erreur inconnue s'est produite");
  }
  return 1;
}

}  // namespace pintral
