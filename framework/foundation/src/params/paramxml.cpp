#include "zyl/params/paramxml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <boost/filesystem/operations.hpp>

#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/log.h"
#include "zylwin/except.h"
#include "zylwin/files.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl::params {

namespace {

constexpr unsigned kModePrive = 0600;
constexpr unsigned kModeCommun = 0666;

// The settings files that hold the suite's enciphered passwords.
bool estFichierDeSecrets(std::wstring const& fichier) {
  std::wstring const nom = FileUtils::Nom(fichier);
  return zylwin::egauxSansCasse(nom, L"params.xml") || zylwin::egauxSansCasse(nom, L"chargeur.xml");
}

// 0 when something is at the path, else the errno of the lookup.
int erreurPresence(std::wstring const& fichier) {
  struct stat infos {};
  return ::lstat(zylwin::nativePathUtf8(fichier).c_str(), &infos) == 0 ? 0 : errno;
}

[[noreturn]] void illisible(std::wstring const& fichier, std::wstring const& raison) {
  throw except::ZYLException(L"Impossible de lire le fichier de paramètres", fichier, raison);
}

[[noreturn]] void nonEcrit(std::wstring const& fichier, std::wstring const& raison) {
  throw except::ZYLException(L"Impossible d'écrire le fichier de paramètres", fichier, raison);
}

// Why a file that is there cannot be read (never waiting on a FIFO).
std::wstring raisonIllisible(std::wstring const& fichier) {
  int const fd = ::open(zylwin::nativePathUtf8(fichier).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return zylwin::texteErreur(errno);
  struct stat infos {};
  int const erreur = ::fstat(fd, &infos) != 0 ? errno : S_ISDIR(infos.st_mode) ? EISDIR : 0;
  bool const ordinaire = erreur == 0 && S_ISREG(infos.st_mode);
  ::close(fd);
  if (erreur == 0 && !ordinaire) return L"ce n'est pas un fichier ordinaire";
  return zylwin::texteErreur(erreur);
}

void rendPrive(std::wstring const& fichier) {
  if (::chmod(zylwin::nativePathUtf8(fichier).c_str(), kModePrive) != 0)
    nonEcrit(fichier, zylwin::texteErreur(errno));
}

void creeDossierParent(std::wstring const& fichier) {
  std::wstring const dossier = FileUtils::Chemin(zylwin::nativePath(fichier));
  if (dossier.empty()) return;
  boost::system::error_code erreur;
  boost::filesystem::create_directories(zylwin::nativePathUtf8(dossier), erreur);
  if (erreur) nonEcrit(fichier, zylwin::utf8VersWide(erreur.message()));
}

}  // namespace

ParamXml::ParamXml() = default;
ParamXml::~ParamXml() = default;

bool ParamXml::Load(std::wstring const& fichier) {
  // Only a file that is not there is created: one that is there but cannot
  // be read may hold settings nobody must lose.
  if (int const absent = erreurPresence(fichier); absent != 0) {
    if (absent == ENOENT || absent == ENOTDIR) return New(fichier);
    illisible(fichier, zylwin::texteErreur(absent));
  }
  if (!FileUtils::EstFichierLisible(fichier)) illisible(fichier, raisonIllisible(fichier));
  zylwin::xml::Document document;
  try {
    document.charge(fichier);
  } catch (vcl::EDOMParseError const&) {
    throw;
  } catch (vcl::Exception const& e) {
    illisible(fichier, e.Message);
  }
  document_ = std::move(document);
  courant_ = document_.racine();
  fichier_ = fichier;
  fichierCree_ = false;
  contientSecret_ = false;
  return true;
}

bool ParamXml::New(std::wstring const& fichier) {
  // The root is named after the file; a file name that is no XML name is
  // made into one, so that any file can be written.
  std::wstring const racine = zylwin::xml::versNomXml(FileUtils::Nom(fichier));
  std::string const nom = zylwin::wideVersUtf8(racine);
  std::string const octets =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + nom + ">\n</" + nom + ">\n";
  creeDossierParent(fichier);
  bool const prive = estFichierDeSecrets(fichier);
  try {
    zylwin::ecritAtomiquement(fichier, octets, prive ? kModePrive : kModeCommun);
  } catch (vcl::Exception const& e) {
    nonEcrit(fichier, e.Message);
  }
  // A file that was there kept its mode through the replacement.
  if (prive) rendPrive(fichier);
  zylwin::xml::Document document;
  document.charge(fichier);
  document_ = std::move(document);
  courant_ = document_.racine();
  fichier_ = fichier;
  fichierCree_ = true;
  contientSecret_ = false;
  return true;
}

bool ParamXml::Save(std::wstring const& fichier) const {
  if (fichier != fichier_) fichierCree_ = false;
  fichier_ = fichier;
  ecrit(fichier);
  return true;
}

bool ParamXml::Save() const {
  ecrit(fichier_);
  return true;
}

void ParamXml::ecrit(std::wstring const& fichier) const {
  if (!document_.racine()) nonEcrit(fichier, L"aucun document n'est chargé");
  bool const prive = contientSecret_ || estFichierDeSecrets(fichier);
  bool const existait = erreurPresence(fichier) == 0;
  try {
    document_.sauve(fichier, prive ? kModePrive : kModeCommun);
  } catch (vcl::Exception const& e) {
    nonEcrit(fichier, e.Message);
  }
  if (!existait) {
    fichierCree_ = true;
  } else if (prive && fichierCree_) {
    // Created by this set before it held a password.
    rendPrive(fichier);
  }
}

void ParamXml::valeurChiffreeEcrite() { contientSecret_ = true; }

void ParamXml::AddValue(std::wstring const& nom, std::wstring const& valeur) {
  // Refused before anything changes: no empty key is left behind.
  zylwin::xml::verifieValeur(nom, valeur);
  zylwin::xml::Element element = courant_.premierEnfant(nom);
  if (!element) element = courant_.ajouteEnfant(nom);
  element.definitTexte(valeur);
}

std::wstring ParamXml::ReadValue(std::wstring const& nom) {
  zylwin::xml::Element const element = courant_.premierEnfant(nom);
  if (!element) {
    // Hand-written report definitions leave out many keys: the text is
    // built only when the log keeps it.
    if (log::get()->retient(log::Attention))
      log::warning(L"Le champ " + nom + L" n'existe pas dans le fichier " + fichier_ + L" section " + courant_.nom());
    return {};
  }
  return element.texte();
}

void ParamXml::RemoveSection(std::wstring const& nom) {
  if (zylwin::xml::Element const element = courant_.premierEnfant(nom)) courant_.retireEnfant(element);
}

void ParamXml::StartSection(std::wstring const& nom) {
  zylwin::xml::Element element = courant_.premierEnfant(nom);
  if (!element) element = courant_.ajouteEnfant(nom);
  if (element) courant_ = element;
}

void ParamXml::EndSection() {
  if (zylwin::xml::Element const parent = courant_.parent()) courant_ = parent;
}

void ParamXml::EndAllSections() { courant_ = document_.racine(); }

int ParamXml::Sections() const { return courant_.nombreEnfants(); }

std::wstring ParamXml::Section(int index) const {
  return courant_.nomsEnfants().at(static_cast<std::size_t>(index));
}

bool ParamXml::SectionExists(std::wstring const& nom) { return static_cast<bool>(courant_.premierEnfant(nom)); }

void ParamXml::ParcoursSections(std::function<void(std::wstring const& nom)> const& visite) {
  zylwin::xml::Element const parent = courant_;
  struct Retour {
    zylwin::xml::Element& courant;
    zylwin::xml::Element const parent;
    ~Retour() { courant = parent; }
  } const retour{courant_, parent};
  for (zylwin::xml::Element const& enfant : parent.enfants()) {
    courant_ = enfant;
    visite(enfant.nom());
    courant_ = parent;
  }
}

std::vector<std::wstring> ParamXml::Fils() const { return courant_.nomsEnfants(); }

std::vector<std::wstring> ParamXml::Attributs() const { return courant_.nomsAttributs(); }

}  // namespace zyl::params
