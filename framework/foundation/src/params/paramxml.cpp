#include "zyl/params/paramxml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

bool memeFichier(std::wstring const& a, std::wstring const& b) { return zylwin::nativePath(a) == zylwin::nativePath(b); }

// The file to ourselves while it is read, changed and written. Saves are
// short: a longer wait means a program stuck while it holds the file.
constexpr std::chrono::seconds kAttenteVerrou{10};

zylwin::VerrouFichier verrouille(std::wstring const& fichier) {
  try {
    return zylwin::VerrouFichier(fichier, kAttenteVerrou);
  } catch (vcl::Exception const& e) {
    nonEcrit(fichier, e.Message);
  }
}

// A document holding only the root element a new file gets.
zylwin::xml::Document documentVide(std::wstring const& fichier) {
  zylwin::xml::Document document;
  document.creeRacine(zylwin::xml::versNomXml(FileUtils::Nom(fichier)));
  return document;
}

// The file as it now stands, for a save to write over; one no longer there
// reads as a new file. One that cannot be read or is not well-formed stops
// the save: it may hold what someone is still writing by hand.
zylwin::xml::Document etatDuFichier(std::wstring const& fichier) {
  if (int const absent = erreurPresence(fichier); absent != 0) {
    if (absent == ENOENT) return documentVide(fichier);
    nonEcrit(fichier, zylwin::texteErreur(absent));
  }
  if (!FileUtils::EstFichierLisible(fichier)) nonEcrit(fichier, raisonIllisible(fichier));
  zylwin::xml::Document document;
  try {
    document.charge(fichier);
  } catch (vcl::Exception const& e) {
    nonEcrit(fichier, e.Message);
  }
  if (!document.racine()) nonEcrit(fichier, L"le fichier n'a pas d'élément racine");
  return document;
}

using zylwin::xml::Element;

// Two trees alike: names, own texts and children, in order.
bool egaux(Element a, Element b) {
  if (a.nomUtf8() != b.nomUtf8() || a.texteUtf8() != b.texteUtf8()) return false;
  Element x = a.premierEnfant();
  Element y = b.premierEnfant();
  for (; x && y; x = x.suivant(), y = y.suivant())
    if (!egaux(x, y)) return false;
  return !x && !y;
}

// The children of an element by name, each name's in document order. A
// child is told from its namesakes by its rank among them, as the set
// reaches only the first of a name.
struct Enfants {
  std::vector<std::string_view> noms;  // in the order they first appear
  std::unordered_map<std::string_view, std::vector<Element>> parNom;

  explicit Enfants(Element parent) {
    for (Element e = parent.premierEnfant(); e; e = e.suivant()) {
      auto& memes = parNom[e.nomUtf8()];
      if (memes.empty()) noms.push_back(e.nomUtf8());
      memes.push_back(e);
    }
  }
  std::vector<Element> const& de(std::string_view nom) const {
    static std::vector<Element> const aucun;
    auto const it = parNom.find(nom);
    return it == parNom.end() ? aucun : it->second;
  }
};

// An element of the file's document, made (with the sections above it)
// only when something is written in it: a section another program removed
// comes back only for what this set changed in it.
class Cible {
 public:
  explicit Cible(Element element) : element_(element) {}
  Cible(Cible& parent, Element element, Element modele)
      : parent_(&parent), element_(element), modele_(modele) {}

  Element element() const { return element_; }
  Element obtient() {
    if (!element_) element_ = parent_->obtient().ajouteEnfant(modele_.nom());
    return element_;
  }

 private:
  Cible* parent_ = nullptr;
  Element element_;
  Element modele_;
};

// Writes into the file's element what this set changed between the
// element as it was read (`lu`, null when the set added it) and as it now
// is (`courant`): its text, its children added, changed and removed.
void fusionne(Element lu, Element courant, Cible& fichier) {
  if (lu.texteUtf8() != courant.texteUtf8()) fichier.obtient().definitTexte(courant.texte());
  Enfants const avant(lu);
  Enfants const surDisque(fichier.element());
  // In document order, so that what the set added keeps its order.
  std::unordered_map<std::string_view, std::size_t> restants;
  for (Element enfant = courant.premierEnfant(); enfant; enfant = enfant.suivant()) {
    std::size_t const rang = restants[enfant.nomUtf8()]++;
    std::vector<Element> const& lus = avant.de(enfant.nomUtf8());
    std::vector<Element> const& presents = surDisque.de(enfant.nomUtf8());
    Element const present = rang < presents.size() ? presents[rang] : Element();
    if (rang >= lus.size() && !present) {
      fichier.obtient().ajouteCopie(enfant);
      continue;
    }
    Cible cible(fichier, present, enfant);
    fusionne(rang < lus.size() ? lus[rang] : Element(), enfant, cible);
  }
  // The children this set removed, last first, so that the ranks of the
  // others hold; removed after the walk, which holds the names.
  std::vector<Element> retires;
  for (std::string_view const nom : avant.noms) {
    auto const reste = restants.find(nom);
    std::size_t const gardes = reste == restants.end() ? 0 : reste->second;
    std::vector<Element> const& presents = surDisque.de(nom);
    for (std::size_t i = std::min(avant.de(nom).size(), presents.size()); i > gardes; --i)
      retires.push_back(presents[i - 1]);
  }
  for (Element const e : retires) fichier.element().retireEnfant(e);
}

// Where an element stands, from the root down: each step a name and a rank
// among namesakes.
std::vector<std::pair<std::string, std::size_t>> emplacement(Element e) {
  std::vector<std::pair<std::string, std::size_t>> pas;
  for (Element parent = e.parent(); parent; e = parent, parent = e.parent()) {
    std::size_t rang = 0;
    for (Element frere = parent.premierEnfant(); frere && !(frere == e); frere = frere.suivant())
      if (frere.nomUtf8() == e.nomUtf8()) ++rang;
    pas.emplace_back(e.nomUtf8(), rang);
  }
  return {pas.rbegin(), pas.rend()};
}

// The element at that place, or the root when it is no longer there.
Element retrouve(Element racine, std::vector<std::pair<std::string, std::size_t>> const& pas) {
  Element e = racine;
  for (auto const& [nom, rang] : pas) {
    std::size_t vus = 0;
    Element enfant = e.premierEnfant();
    for (; enfant; enfant = enfant.suivant())
      if (enfant.nomUtf8() == nom && vus++ == rang) break;
    if (!enfant) return racine;
    e = enfant;
  }
  return e;
}

}  // namespace

ParamXml::ParamXml() = default;
ParamXml::~ParamXml() = default;

bool ParamXml::Load(std::wstring const& fichier) {
  // Only a file that is not there is created: one that is there but cannot
  // be read may hold settings nobody must lose.
  if (int const absent = erreurPresence(fichier); absent != 0) {
    if (absent != ENOENT && absent != ENOTDIR) illisible(fichier, zylwin::texteErreur(absent));
    if (commence(fichier, false)) return true;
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
  adopte(std::move(document), fichier, false);
  contientSecret_ = false;
  return true;
}

bool ParamXml::New(std::wstring const& fichier) {
  commence(fichier, true);
  return true;
}

bool ParamXml::commence(std::wstring const& fichier, bool remplace) {
  // The root is named after the file; a file name that is no XML name is
  // made into one, so that any file can be written.
  zylwin::xml::Document document = documentVide(fichier);
  std::string const nom(document.racine().nomUtf8());
  std::string const octets =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + nom + ">\n</" + nom + ">\n";
  creeDossierParent(fichier);
  bool const prive = estFichierDeSecrets(fichier);
  {
    zylwin::VerrouFichier const verrou = verrouille(fichier);
    // Another program may have made the file since it was looked for.
    if (!remplace && erreurPresence(fichier) == 0) return false;
    try {
      zylwin::ecritAtomiquement(fichier, octets, prive ? kModePrive : kModeCommun);
    } catch (vcl::Exception const& e) {
      nonEcrit(fichier, e.Message);
    }
  }
  // A file that was there kept its mode through the replacement.
  if (prive) rendPrive(fichier);
  adopte(std::move(document), fichier, true);
  contientSecret_ = false;
  return true;
}

void ParamXml::adopte(zylwin::xml::Document document, std::wstring const& fichier, bool cree) const {
  lu_.reset();
  document_ = std::move(document);
  courant_ = document_.racine();
  fichier_ = fichier;
  fichierCree_ = cree;
}

bool ParamXml::Save(std::wstring const& fichier) const {
  if (!document_.racine() || !memeFichier(fichier, fichier_)) {
    // Another file gets the whole document.
    {
      zylwin::VerrouFichier const verrou = verrouille(fichier);
      if (!memeFichier(fichier, fichier_)) fichierCree_ = false;
      ecrit(fichier, document_);
    }
    fichier_ = fichier;
    lu_.reset();
    return true;
  }
  return Save();
}

bool ParamXml::Save() const {
  if (!document_.racine()) nonEcrit(fichier_, L"aucun document n'est chargé");
  if (!lu_ || egaux(lu_->racine(), document_.racine())) return true;
  zylwin::VerrouFichier const verrou = verrouille(fichier_);
  zylwin::xml::Document fichier = etatDuFichier(fichier_);
  Cible racine(fichier.racine());
  fusionne(lu_->racine(), document_.racine(), racine);
  ecrit(fichier_, fichier);
  auto const position = emplacement(courant_);
  lu_.reset();
  document_ = std::move(fichier);
  courant_ = retrouve(document_.racine(), position);
  return true;
}

void ParamXml::ecrit(std::wstring const& fichier, zylwin::xml::Document const& document) const {
  if (!document.racine()) nonEcrit(fichier, L"aucun document n'est chargé");
  bool const prive = contientSecret_ || estFichierDeSecrets(fichier);
  bool const existait = erreurPresence(fichier) == 0;
  try {
    document.sauve(fichier, prive ? kModePrive : kModeCommun);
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
  avantChangement();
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
  if (zylwin::xml::Element const element = courant_.premierEnfant(nom)) {
    avantChangement();
    courant_.retireEnfant(element);
  }
}

void ParamXml::StartSection(std::wstring const& nom) {
  zylwin::xml::Element element = courant_.premierEnfant(nom);
  if (!element) {
    avantChangement();
    element = courant_.ajouteEnfant(nom);
  }
  if (element) courant_ = element;
}

void ParamXml::avantChangement() {
  if (!lu_) lu_ = document_.copie();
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
