/*
 * Keeps a registry of database connector factories, keyed by the type name each connector reports.
 * The registry is built lazily on first use by loading every matching library in the connectors
 * folder. It is installed only when the whole scan succeeds, so a scan that throws leaves it
 * absent and the next call scans again. Cree looks up the factory by type and has it build the
 * Sgbd. Ajoute adds a factory by hand, and Libere drops the registry.
 */
#include "zyl/bd/FabriqueSGBD.h"

#include <map>
#include <memory>

#include "zyl/bd/Sgbd.h"
#include "zyl/chemins.h"
#include "zyl/dossier.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/textes.h"
#include "zylwin/dll.h"
#include "zylwin/paths.h"

namespace zyl::bd {

namespace {

using RegistreConnecteurs = std::map<std::wstring, boost::shared_ptr<ConstruitSGBD>>;

// The registry, absent until a scan succeeds.
std::unique_ptr<RegistreConnecteurs>& connecteursEnregistres() {
  static std::unique_ptr<RegistreConnecteurs> instance;
  return instance;
}

using FonctionCreateur = ConstruitSGBD*();
using FonctionTypeBase = std::wstring();

// Loads one connector library and registers its factory in the registry
// under construction; throws on a library that does not load or lacks an
// export. The library stays loaded whatever happens.
void chargeConnecteur(utils::Fichier const& fichier, RegistreConnecteurs& enConstruction) {
  std::wstring const chemin = fichier.nomComplet();
  std::wstring const nom = fichier.nomFichier();
  zylwin::Bibliotheque bibliotheque(chemin);
  if (!bibliotheque.chargee()) {
    log::debug(L"Chargement de " + chemin + L" : " + toUtf16(zylwin::DerniereErreurDlopen()));
    throw except::ZYLException(L"Impossible de charger le connecteur " + nom,
                               L"Le système refuse de charger la dll " + chemin, L"");
  }
  // The library is detached from its handle rather than unloaded: the factory built below runs
  // code from it for as long as the registry holds it.
  zylwin::HMODULE const module = bibliotheque.abandonne();
  // Both entry points are looked up by their exported symbol names, and either one missing fails
  // the whole scan.
  auto* createur = reinterpret_cast<FonctionCreateur*>(zylwin::GetProcAddress(module, "_Z8Createurv"));
  if (createur == nullptr) {
    throw except::ZYLException(L"Impossible de charger le connecteur" + nom, L"Créateur incorrect", L"");
  }
  auto* typeBase = reinterpret_cast<FonctionTypeBase*>(zylwin::GetProcAddress(module, "_Z8TypeBasev"));
  if (typeBase == nullptr) {
    throw except::ZYLException(L"Impossible de charger le connecteur" + nom, L"TypeBase incorrect", L"");
  }
  std::wstring const type = typeBase();
  boost::shared_ptr<ConstruitSGBD> fabrique(createur());
  if (!fabrique) {
    // A creator that gives nothing could only fail later, on first use.
    throw except::ZYLException(L"Impossible de charger le connecteur" + nom, L"Créateur incorrect", L"");
  }
  // A later library that reports the same type replaces the earlier one's factory.
  enConstruction[type] = fabrique;
  log::info(L"Connecteur " + type + L"chargé avec succès.");
}

RegistreConnecteurs& registreConstruit() {
  std::unique_ptr<RegistreConnecteurs>& actuel = connecteursEnregistres();
  if (actuel) return *actuel;

  auto enConstruction = std::make_unique<RegistreConnecteurs>();
  utils::Dossier dossier(chemins::get(L"connecteurs"));
  dossier.liste(zylwin::nomFichierLinux(L"*.dll", zylwin::SorteModule::Greffon), 0);
  log::info(L"Chargement des connecteurs...");
  for (int i = 0; i < dossier.nbrFichiers(); ++i) chargeConnecteur(*dossier.fichier(i), *enConstruction);
  // Reached only when every library has loaded. A throw above discards the partial registry and
  // its factories, though the libraries already loaded stay loaded.
  actuel = std::move(enConstruction);
  return *actuel;
}

}  // namespace

ConstruitSGBD::~ConstruitSGBD() = default;

boost::shared_ptr<Sgbd> FabriqueSGBD::Cree(std::wstring const& type, std::wstring const& nom,
                                           std::wstring const& serveur, std::uint16_t port,
                                           std::wstring const& fichier, std::wstring const& login,
                                           std::wstring const& password, std::wstring const& cartographieBaseurl,
                                           std::wstring const& suiviBaseurl) {
  RegistreConnecteurs& fabriques = registreConstruit();
  auto const trouve = fabriques.find(type);
  if (trouve == fabriques.end()) {
    throw except::ZYLException(L"Erreur",
                               L"Ce type de base de données n'est pas supportée : " + type +
                                   L"\nVérifier la présence des connecteurs.",
                               L"");
  }
  // The connection details are passed in the factory's own order, with fichier before serveur.
  return boost::shared_ptr<Sgbd>(
      trouve->second->Cree(nom, fichier, serveur, port, login, password, cartographieBaseurl, suiviBaseurl));
}

void FabriqueSGBD::Init() { registreConstruit(); }

std::vector<std::wstring> FabriqueSGBD::ListeTypes() {
  std::vector<std::wstring> types;
  for (auto const& [type, fabrique] : registreConstruit()) types.push_back(type);
  return types;
}

// Getting the registry may trigger a scan first; the factory then replaces any factory already
// registered for that type.
void FabriqueSGBD::Ajoute(std::wstring const& type, ConstruitSGBD* createur) {
  boost::shared_ptr<ConstruitSGBD> fabrique(createur);  // owned even when the scan fails
  registreConstruit()[type] = std::move(fabrique);
}

// The next use scans again, so factories given to Ajoute are lost.
void FabriqueSGBD::Libere() { connecteursEnregistres().reset(); }

}  // namespace zyl::bd
