#include "zyl/cadre/CadreFenetre.h"

#include <memory>

#include "vcl/forms/Application.h"
#include "vcl/wingui/user.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/listevilles.h"

namespace zyl::cadre {

namespace {

// The window layer's own lines (boxes answered without a display, errors
// of its guard) join the program's log.
void versJournal(vcl::TLogLevel niveau, std::wstring const& texte) {
  switch (niveau) {
    case vcl::llDebug: log::debug(texte); break;
    case vcl::llInfo: log::info(texte); break;
    case vcl::llAttention: log::warning(texte); break;
    case vcl::llErreur: log::error(texte); break;
    case vcl::llErreurFatale: log::fatal(texte); break;
  }
}

struct PuitsJournal {
  PuitsJournal() { vcl::TApplication::SetLogSink(versJournal); }
  ~PuitsJournal() { vcl::TApplication::SetLogSink(nullptr); }
};

}  // namespace

int lanceFenetre(Programme const& programme, std::wstring const& ligneCommande, std::wstring const& instanceUnique,
                 std::function<void(Cadre&)> const& creeFiche) {
  PuitsJournal const puits;
  Cadre cadre(programme, ligneCommande, vcl::Application->ExeName());
  try {
    cadre.prepare();
    // The main form's name is taken now and held for the whole run, not
    // when the form appears: testing and taking are one step, so of two
    // programs started together (both still connecting) one runs.
    std::unique_ptr<zylwin::NomDeFenetreReserve> unique;
    if (!instanceUnique.empty()) unique = zylwin::ReserveNomDeFenetre(instanceUnique);
    cadre.abonneJournal();
    cadre.annonceDemarrage();
    if (!instanceUnique.empty() && !unique) {
      cadre.annonce(L"Une autre instance est déjà lancée. Arrêt.", log::ErreurFatale);
      return 1;
    }
    cadre.connecte();
    zylwin::SetWindowLongW(vcl::Application->Handle(), zylwin::GWL_EXSTYLE,
                           static_cast<zylwin::LONG>(zylwin::WS_EX_TOOLWINDOW));
    vcl::Application->Initialize();
    vcl::Application->SetMainFormOnTaskBar(false);
    creeFiche(cadre);
    vcl::Application->SetShowMainForm(false);
    utils::ListeVilles::get()->Charge(chemins::get(L"villes") + L"fr.villes");
    vcl::Application->Run();
    cadre.termine(false);
    return 0;
  } catch (except::BDException const&) {
    cadre.assureJournal();
    ihm::Dialogues::Message(L"Impossible de se connecter à la base de donnée",
                            L"Un problème a eu lieu lors de la connexion à la base de donnée. L'application va se "
                            L"fermer.");
  } catch (vcl::Exception const& e) {
    // Without a display the box becomes a line of the program's log, which
    // an unreadable settings file has not started yet.
    cadre.assureJournal();
    vcl::Application->ShowException(&e);
  } catch (except::ZYLException const& e) {
    cadre.assureJournal();
    ihm::Dialogues::Message(e.getTitre(), e.getMessage());
  } catch (...) {
    cadre.assureJournal();
    ihm::Dialogues::Message(L"Erreur", L"Une erreur inconnue s'est produite");
    log::fatal(L"Une erreur inconnue s'est produite");
  }
  // A run that failed must not look like success to whoever started it.
  return 1;
}

}  // namespace zyl::cadre
