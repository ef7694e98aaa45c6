#include "zyl/chemins.h"

#include <unistd.h>

#include <cerrno>

#include <map>
#include <vector>

#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/log.h"
#include "zyl/params/paramsreg.h"
#include "zyl/params/paramxml.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl {

namespace {

using Table = std::map<std::wstring, std::wstring>;

Table& table() {
  static Table t;
  return t;
}

constexpr wchar_t kRacine[] = L"root";
constexpr wchar_t kConfig[] = L"config";
constexpr wchar_t kFichierParams[] = L"FichierParams";
constexpr wchar_t kRacineParDefaut[] = L"%APPDATA%\\ZYL\\pintral\\";
constexpr wchar_t kFichierLocal[] = L"chemins.xml";
constexpr wchar_t kFichierUtilisateur[] = L"%APPDATA%\\ZYL\\pintral\\chemins.xml";
constexpr wchar_t kCleRegistre[] = L"Software\\Brenic\\3.0\\Chemins";

// The names an override source may set, as the source spells them, and the
// table's name for each.
struct NomSource {
  wchar_t const* source;
  wchar_t const* table;
};
constexpr NomSource kNomsSource[] = {
    {L"root", L"root"},       {L"binaires", L"binaires"}, {L"Connecteurs", L"connecteurs"},
    {L"modules", L"modules"}, {L"filtres", L"filtres"},   {L"config", L"config"},
    {L"etats", L"etats"},     {L"images", L"images"},     {L"imports", L"imports"},
    {L"listes", L"listes"},   {L"logs", L"logs"},         {L"scripts", L"scripts"},
    {L"villes", L"villes"},
};

bool finitParSeparateur(std::wstring const& chemin) {
  return !chemin.empty() && (chemin.back() == L'/' || chemin.back() == L'\\');
}

void applique(params::param& source) {
  Table& t = table();
  for (NomSource const& nom : kNomsSource)
    if (source.SectionExists(nom.source)) t[nom.table] = source.ReadValue(nom.source);
  // The source's value follows the config folder as it now stands, with no
  // separator added: it normally starts with one.
  if (source.SectionExists(kFichierParams)) t[kFichierParams] = t[kConfig] + source.ReadValue(kFichierParams);
}

void appliqueFichier(std::wstring const& fichier) {
  params::ParamXml source;
  source.Load(fichier);
  applique(source);
}

std::wstring dossierCourant() {
  std::vector<char> tampon(4096);
  while (::getcwd(tampon.data(), tampon.size()) == nullptr) {
    if (errno != ERANGE) return {};
    tampon.resize(tampon.size() * 2);
  }
  return zylwin::nomSystemeVersWide(tampon.data());
}

// The root, expanded and made absolute.
std::wstring racineEtendue(std::wstring const& valeur) {
  std::wstring racine = FileUtils::EtendVariables(valeur);
  if (!FileUtils::EstCheminAbsolu(valeur)) racine = zylwin::joinPath(dossierCourant(), racine);
  return racine;
}

}  // namespace

void chemins::init(std::wstring const& dossierProgramme, std::wstring const& racine) {
  // Joined with a backslash as everywhere in the suite, so that with an
  // empty program folder "\connecteurs" stays relative; separators become
  // '/' once the values are resolved.
  Table& t = table();
  t[kRacine] = racine.empty() ? std::wstring(kRacineParDefaut) : racine;
  t[L"binaires"] = dossierProgramme;
  t[L"connecteurs"] = dossierProgramme + L"\\connecteurs";
  t[L"modules"] = dossierProgramme + L"\\modules";
  t[L"filtres"] = dossierProgramme + L"\\filtres";
  t[kConfig] = L"conf";
  t[kFichierParams] = t[kConfig] + L"\\params.xml";
  t[L"etats"] = L"etats";
  t[L"images"] = L"images";
  t[L"imports"] = L"imports";
  t[L"listes"] = L"listes";
  t[L"logs"] = L"logs";
  t[L"scripts"] = L"scripts";
  t[L"villes"] = L"bd";

  // Both files apply when both exist, the user's last; the registry stands
  // in for the user's file only. Anything but a readable regular file (a
  // folder, a FIFO, a device) is an unreadable override, skipped.
  if (FileUtils::EstFichierLisible(kFichierLocal)) appliqueFichier(kFichierLocal);
  std::wstring const utilisateur = FileUtils::EtendVariables(kFichierUtilisateur);
  if (FileUtils::EstFichierLisible(utilisateur)) {
    appliqueFichier(utilisateur);
  } else {
    params::ParamsREG registre;
    if (registre.Load(kCleRegistre)) applique(registre);
  }

  std::wstring const racineAbsolue = racineEtendue(t[kRacine]);
  for (auto& [nom, valeur] : t) {
    std::wstring resolu;
    if (nom == kRacine) {
      resolu = racineAbsolue;
    } else if (FileUtils::EstCheminAbsolu(valeur)) {
      resolu = FileUtils::EtendVariables(valeur);
    } else {
      resolu = racineAbsolue;
      if (!resolu.empty() && !finitParSeparateur(resolu)) resolu += L'/';
      resolu += FileUtils::EtendVariables(valeur);
    }
    valeur = zylwin::nativePath(resolu);
  }
}

std::wstring chemins::get(std::wstring const& nom) {
  Table const& t = table();
  auto const trouve = t.find(nom);
  if (trouve == t.end()) {
    zyl::log::warning(L"Le chemin " + nom + L" est vide ou n'existe pas.");
    return {};
  }
  std::wstring const& valeur = trouve->second;
  if (valeur.empty() || nom == kFichierParams || finitParSeparateur(valeur)) return valeur;
  return valeur + L'/';
}

std::wstring chemins::fichierParams() { return get(kFichierParams); }

std::wstring chemins::fichierConfiguration(std::wstring const& nomFichier) { return get(L"config") + nomFichier; }

std::wstring chemins::etat(std::wstring const& nom) {
  std::wstring const dossier = get(L"etats");
  // No name would name the folder itself, which no report loads from.
  if (nom.empty()) throw except::EtatInexistant(dossier);
  if (!zylwin::estNomSimple(nom)) throw except::ZYLException(L"Erreur", L"Nom d'état invalide : " + nom, L"");
  return zylwin::trouveFichier(dossier, nom).value_or(dossier + nom);
}

std::optional<std::wstring> chemins::etatExistant(std::wstring const& nom) {
  return zylwin::trouveFichier(get(L"etats"), nom);
}

void chemins::log() {
  for (auto const& [nom, valeur] : table()) zyl::log::info(L"Le chemin " + nom + L" a été résolu en " + valeur);
}

void chemins::reinitialisePourTest() { table().clear(); }

}  // namespace zyl
