/*
 * Provides the process-wide session and the login check. sqlIdExpediteur rereads the login and
 * enciphered password from section "connexion" of chargeur.xml at every call. It returns an SQL
 * call of idexpediteur with the password's digest, so any statement can name the logged-in sender
 * inline. connexionOK calls the same function with the installed modules' versions and counts one
 * row as success.
 */
#include "zyl/bavrin/session.h"

#include <exception>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/secrets.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"
#include "zyl/version.h"

namespace zyl::bavrin {

namespace {

// The versions text handed to the database with a login check.
std::wstring versions() {
  // Each version comes from the file at the named installation folder joined with the file name.
  auto const v = [](std::wstring const& dossier, wchar_t const* fichier) {
    return version(chemins::get(dossier) + fichier).fileVersion();
  };
  return L"chargeur : " + v(L"modules", L"chargeur.so") + L" bavrin : " + v(L"binaires", L"libbavrin.so") +
         L" Pintral : " + v(L"binaires", L"pintral");
}

}  // namespace

session& session::instance() {
  // A function-local static, built on the first call and shared by every caller afterwards.
  static session unique;
  return unique;
}

std::wstring session::sqlIdExpediteur() const {
  params::param* const p = params::Parametres::get(chemins::fichierConfiguration(L"chargeur.xml"));
  p->StartSection(L"connexion");
  std::wstring const login = p->ReadValue(L"login");
  std::wstring const motDePasse = p->ReadCrypted(L"motdepasse");
  p->EndAllSections();
  return L"idexpediteur('" + StringUtils::EchappePourSQL(login) + L"', '" +
         secrets::empreinteMotDePasse(motDePasse) + L"')";
}

bool connexionOK(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& login, std::wstring const& motDePasse) {
  try {
    std::wstring const requete = L"SELECT idexpediteur('" + base->EchappeChaine(login) + L"', '" +
                                 secrets::empreinteMotDePasse(motDePasse) + L"', '" +
                                 base->EchappeChaine(versions()) + L"');";
    // The statement names a function, so one row comes back when it answers; any exception below
    // counts as a refused login instead of reaching the caller.
    return base->OpenSQL(requete)->NombreLignes() == 1;
  } catch (except::ZYLException const&) {
    // Logged when it was built.
    return false;
  } catch (std::exception const& e) {
    log::error(L"Vérification de l'identifiant impossible : " + toUtf16(e.what()));
    return false;
  } catch (...) {
    return false;
  }
}

}  // namespace zyl::bavrin
