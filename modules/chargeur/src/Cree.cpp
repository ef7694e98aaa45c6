// The module's entry: the host calls Cree once after loading the library.
// The shipper account of "chargeur.xml" must log in to the default base;
// until a pair works the user is told and asked for another, and the pair
// accepted is written back, the password enciphered, for the shipper
// library's later queries.
#include <string>

#include "zyl/bavrin/session.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chargeur/PanneauChargeur.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/DialoguesChoix.h"
#include "zyl/params/chargeur.h"
#include "zyl/params/parametres.h"

namespace {

// The refusal as the user reads it and the log keeps it: the password is
// never shown, whatever its length.
std::wstring texteRefus(std::wstring const& login) {
  return L"Impossible de se connecter avec le login '" + login + L"' et le mot de passe '********' à la base " +
         zyl::bd::Bdd::BD()->getNom() + L".";
}

}  // namespace

TPanneau* Cree() {
  namespace ch = zyl::params::chargeur;
  std::wstring login = ch::login();
  std::wstring motDePasse = ch::motDePasse();
  bool accepte = zyl::bavrin::connexionOK(zyl::bd::Bdd::BD(), login, motDePasse);
  while (!accepte) {
    zyl::ihm::Dialogues::Message(L"Erreur de connexion", texteRefus(login));
    if (!zyl::ihm::dialogues::identification(login, motDePasse)) {
      throw zyl::except::BDException(L"Erreur de connexion", texteRefus(login), L"");
    }
    accepte = zyl::bavrin::connexionOK(zyl::bd::Bdd::BD(), login, motDePasse);
  }
  ch::setLogin(login);
  ch::setMotDePasse(motDePasse);
  // On disk now: the library reads the pair from the file for every query,
  // and a later crash must not bring the old pair back.
  zyl::params::Parametres::save();
  return new TPanneauChargeur();
}
