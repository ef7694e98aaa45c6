/*
 * Keeps one registry of named database connections (Sgbd) for the whole process, with one default
 * name, and fills it from the parameters file. CreeBases reads each subsection of BDD/Bases,
 * creates that base's connection through FabriqueSGBD, sets its connection delay, subscribes the
 * log and registers it through InitBD. The default named under BDD/General is applied only once
 * all bases are registered. Looking up an unknown name throws, and the default cannot be removed.
 */
#include "zyl/bd/Bdd.h"

#include <cmath>
#include <map>

#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/log.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/textes.h"

namespace zyl::bd {

namespace {

// std::map keeps NomsBases, BasesType and the other walks in name order, and holds each name at
// most once.
struct Registre {
  std::map<std::wstring, boost::shared_ptr<Sgbd>> bases;
  std::wstring defaut;
};

Registre& registre() {
  static Registre instance;
  return instance;
}

// A setting that may name environment variables (%NAME%).
std::wstring etendue(std::wstring const& valeur) {
  return FileUtils::PossedeVariables(valeur) ? FileUtils::EtendVariables(valeur) : valeur;
}

// "DelaiConnexion" of a base's section: seconds, up to a day, a fraction
// counting as a whole second; a value missing, unreadable, 0 or outside
// gives the default, never a wait without end.
int delaiConnexion(params::param& p, std::wstring const& base) {
  if (!p.SectionExists(L"DelaiConnexion")) return Sgbd::DelaiConnexionParDefaut;
  double const secondes = from_wstring<double>(p.ReadValue(L"DelaiConnexion"));
  // The negated test also fails for NaN, as it does for 0 and negatives; 90000 exceeds 86400 and
  // gives the default too.
  if (!(secondes > 0) || secondes > 86'400) {
    log::warning(L"Délai de connexion de la base " + base + L" invalide : " + p.ReadValue(L"DelaiConnexion") + L", " +
                 std::to_wstring(Sgbd::DelaiConnexionParDefaut) + L" secondes retenues");
    return Sgbd::DelaiConnexionParDefaut;
  }
  // Rounded up: 2.3 gives 3, 0.1 gives 1.
  return static_cast<int>(std::ceil(secondes));
}

}  // namespace

boost::shared_ptr<Sgbd> Bdd::BD(std::wstring const& nom) {
  auto const& bases = registre().bases;
  auto const trouve = bases.find(nom);
  // An unknown name throws rather than giving a null connection.
  if (trouve == bases.end()) throw except::ZYLException(L"Erreur", L"La base " + nom + L" n'existe pas.", L"");
  return trouve->second;
}

// With an empty registry the default is empty, so this throws unless a base was registered under
// the empty name.
boost::shared_ptr<Sgbd> Bdd::BD() { return BD(registre().defaut); }

std::wstring Bdd::Defaut() { return registre().defaut; }

void Bdd::ChangeDefaut(std::wstring const& nom) {
  // An unknown name is ignored and the previous default stays.
  if (registre().bases.count(nom) != 0) registre().defaut = nom;
}

void Bdd::InitBD(boost::shared_ptr<Sgbd> base, std::wstring const& nom) {
  Registre& r = registre();
  r.bases[nom] = std::move(base);
  // Registering a name again replaces its connection; the first base registered becomes the
  // default, so BD() works before any ChangeDefaut.
  if (r.bases.size() == 1) r.defaut = nom;
}

void Bdd::EnleveBD(std::wstring const& nom) {
  Registre& r = registre();
  // Refusing the default keeps BD() from looking up a name that is gone; an unknown name erases
  // nothing.
  if (nom == r.defaut) throw except::BDException(nom, L"On ne peut enlever la base par défaut", L"");
  r.bases.erase(nom);
}

std::vector<std::wstring> Bdd::NomsBases() {
  std::vector<std::wstring> noms;
  for (auto const& [nom, base] : registre().bases) noms.push_back(nom);
  return noms;
}

std::vector<boost::shared_ptr<Sgbd>> Bdd::BasesType(std::wstring const& type) {
  std::vector<boost::shared_ptr<Sgbd>> resultat;
  for (auto const& [nom, base] : registre().bases) {
    if (base->TypeBase() == type) resultat.push_back(base);
  }
  return resultat;
}

void Bdd::Release() {
  // Emptied even when a disconnection fails: the program is ending.
  std::map<std::wstring, boost::shared_ptr<Sgbd>> bases;
  bases.swap(registre().bases);
  // Only bases still connected are disconnected; the local map drops every connection when it
  // leaves scope.
  for (auto const& [nom, base] : bases) {
    if (base->EstConnecte()) base->Deconnecte();
  }
}

void Bdd::reinitialisePourTest() {
  registre().bases.clear();
  registre().defaut.clear();
}

void BornePostesDeTravail() {
  for (auto const& [nom, base] : registre().bases) base->BorneInactivite(L"zyl.inactivite_poste", L"3min");
}

void CreeBases() {
  params::param* const p = params::Parametres::get(chemins::fichierParams());
  p->StartSection(L"BDD");
  p->StartSection(L"General");
  std::wstring const defaut = p->ReadValue(L"Defaut");
  p->EndSection();

  p->StartSection(L"Bases");
  for (int i = 0; i < p->Sections(); ++i) {
    std::wstring const nom = p->Section(i);
    p->StartSection(nom);
    std::wstring const type = p->ReadValue(L"TypeBase");
    std::wstring const serveur = etendue(p->ReadValue(L"Serveur"));
    std::wstring const fichier = etendue(p->ReadValue(L"Fichier"));
    std::wstring const login = p->ReadValue(L"Login");
    std::wstring const password = p->ReadCrypted(L"Password");
    auto const port = from_wstring<unsigned short>(p->ReadValue(L"Port"));
    std::wstring const cartographie = p->ReadValue(L"CartographieBaseurl");
    std::wstring const suivi = p->ReadValue(L"SuiviBaseurl");
    int const delai = delaiConnexion(*p, nom);
    p->EndSection();

    boost::shared_ptr<Sgbd> base =
        FabriqueSGBD::Cree(type, nom, serveur, port, fichier, login, password, cartographie, suivi);
    base->ChangeDelaiConnexion(delai);
    base->abonne(log::get());
    Bdd::InitBD(base, nom);
  }
  p->EndSection();

  // Done last so the default may name any base; a name matching none leaves the first base
  // registered as the default.
  Bdd::ChangeDefaut(defaut);
}

}  // namespace zyl::bd
