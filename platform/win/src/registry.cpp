/*
 * Keeps a tree of keys and string values in an XML file, whose location cheminRegistre chooses,
 * and answers TRegistry's calls from it. Each query builds a fresh Lecture of the file, so nothing
 * is cached between calls. Each change goes through modifie: it takes an exclusive flock on a side
 * ".lock" file, rereads the file under that lock, applies one edit, and writes back only when the
 * edit reports a change. TRegistry holds just the file path and the open key as a list of names
 * (courante_), which resous uses to turn relative key paths into full ones. Only HKEY_CURRENT_USER
 * is served; other root keys make calls fail or throw.
 */
#include "zylwin/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <pugixml.hpp>

#include "zylwin/files.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

// The file:
//   <registre>
//     <cle nom="Software">
//       <cle nom="Brenic"> ... <valeur nom="logs" donnee="/var/log/zyl"/> </cle>
//     </cle>
//   </registre>
// Names and data sit in attributes, which keep every character (white space
// and line ends included) through a save and a load.

namespace zylwin {

std::wstring cheminRegistre() {
  // A non-empty ZYL_REGISTRY names the file outright; otherwise the file is
  // <config>/ZYL/registre.xml.
  if (const char* r = std::getenv("ZYL_REGISTRY"); r && *r) return nativePath(nomSystemeVersWide(r));
  std::wstring config;
  // XDG_CONFIG_HOME counts only when it is an absolute path; an unset, empty or relative value
  // falls back to HOME/.config.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') {
    config = nomSystemeVersWide(x);
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      // With HOME unset or empty, the effective user's home directory from the password database
      // is used, and "/" if that lookup fails too.
      const passwd* pw = ::getpwuid(::geteuid());
      home = pw && pw->pw_dir ? pw->pw_dir : "/";
    }
    config = joinPath(nomSystemeVersWide(home), L".config");
  }
  return joinPath(joinPath(config, L"ZYL"), L"registre.xml");
}

}  // namespace zylwin

namespace vcl {
namespace {

constexpr char kRacine[] = "registre";
constexpr char kCle[] = "cle";
constexpr char kValeur[] = "valeur";
constexpr char kNom[] = "nom";
constexpr char kDonnee[] = "donnee";

using zylwin::egauxSansCasse;
using zylwin::utf8VersWide;
using zylwin::wideVersUtf8;

std::wstring messageSysteme(std::wstring_view action, const std::wstring& fichier, int err) {
  return std::wstring(action) + L" " + fichier + L" : " + zylwin::texteErreur(err);
}

// Joins key names with single backslashes: {A, B} gives "A\B", and an empty list gives an empty
// string.
std::wstring joint(const std::vector<std::wstring>& chemin) {
  std::wstring texte;
  for (const std::wstring& partie : chemin) {
    if (!texte.empty()) texte += L'\\';
    texte += partie;
  }
  return texte;
}

// The child of `parent` of that kind whose name equals `nom`, case ignored.
pugi::xml_node fils(pugi::xml_node parent, const char* sorte, std::wstring_view nom) {
  // Returns the first sibling that matches after decoding the UTF-8 name attribute, so of two
  // siblings differing only in case the later one is not found here.
  for (pugi::xml_node n = parent.child(sorte); n; n = n.next_sibling(sorte))
    if (egauxSansCasse(utf8VersWide(n.attribute(kNom).value()), nom)) return n;
  return {};
}

std::vector<std::wstring> nomsDe(pugi::xml_node parent, const char* sorte) {
  // Names come back in document order, with duplicates kept.
  std::vector<std::wstring> noms;
  for (pugi::xml_node n = parent.child(sorte); n; n = n.next_sibling(sorte))
    noms.push_back(utf8VersWide(n.attribute(kNom).value()));
  return noms;
}

// Walks down a key path; with `cree`, adds the missing keys and tells
// whether it did.
pugi::xml_node cle(pugi::xml_node racine, const std::vector<std::wstring>& chemin, bool cree,
                   bool* cree_ = nullptr) {
  // Starts at the root element, and each name selects one child key; an empty path returns the
  // root itself. Without cree the walk returns a null node at the first missing name. New keys are
  // appended after their siblings and store the name exactly as given.
  pugi::xml_node n = racine;
  for (const std::wstring& partie : chemin) {
    pugi::xml_node suivant = fils(n, kCle, partie);
    if (!suivant) {
      if (!cree) return {};
      suivant = n.append_child(kCle);
      suivant.append_attribute(kNom).set_value(wideVersUtf8(partie).c_str());
      // The flag is only ever set to true, so the caller must start it at false.
      if (cree_) *cree_ = true;
    }
    n = suivant;
  }
  return n;
}

// The registry as last written. A missing file is an empty registry; a file
// that cannot be read or parsed is an error, so that it is never replaced.
class Lecture {
 public:
  // The file is read whole with raw read calls, retrying on EINTR, and then parsed as UTF-8.
  // Failures are kept in erreur_ rather than thrown, so read-only queries can turn them into
  // false.
  explicit Lecture(const std::wstring& fichier) {
    const std::string natif = zylwin::nativePathUtf8(fichier);
    std::string contenu;
    const int fd = ::open(natif.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT) {
        erreur_ = messageSysteme(L"Impossible de lire la base de registres", fichier, errno);
        return;
      }
      // Only ENOENT gets here: an absent file reads as a document holding just an empty root, so
      // the first write creates it.
      doc_.append_child(kRacine);
      return;
    }
    char tampon[16 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, tampon, sizeof tampon);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        erreur_ = messageSysteme(L"Impossible de lire la base de registres", fichier, errno);
        ::close(fd);
        return;
      }
      contenu.append(tampon, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const pugi::xml_parse_result r =
        doc_.load_buffer(contenu.data(), contenu.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
      erreur_ = L"Base de registres illisible " + fichier + L" : " + utf8VersWide(r.description()) +
                L" (position " + std::to_wstring(r.offset) + L")";
    } else if (std::string_view(doc_.document_element().name()) != kRacine) {
      erreur_ = L"Base de registres illisible " + fichier + L" : l'élément racine n'est pas <" +
                utf8VersWide(kRacine) + L">";
    }
  }

  bool ok() const { return erreur_.empty(); }
  pugi::xml_node racine() const { return doc_.document_element(); }
  // The root, or throws when the file could not be read.
  pugi::xml_node racineOuErreur() const {
    // Callers that must tell an absent key from an unreadable file use this; callers of ok() and
    // racine() fold the error into false.
    if (!ok()) throw ERegistryException(erreur_);
    return racine();
  }
  const std::wstring& erreur() const { return erreur_; }

  // Output uses two-space indents. The writer starts with its own declaration, and
  // format_no_declaration keeps pugixml from adding a second one.
  std::string versUtf8() const {
    struct Ecrivain : pugi::xml_writer {
      std::string octets = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
      void write(const void* d, size_t n) override { octets.append(static_cast<const char*>(d), n); }
    } ecrivain;
    doc_.save(ecrivain, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(ecrivain.octets);
  }

 private:
  pugi::xml_document doc_;
  std::wstring erreur_;
};

// One change of the file: under the lock, reads the registry, lets `change`
// alter it (it tells whether it did) and writes it back. Throws
// ERegistryException when the file cannot be locked, read or written.
template <typename Changement>
void modifie(const std::wstring& fichier, Changement&& change) {
  // The directory is created first so that the lock file and the registry can be opened in it; a
  // bare file name has an empty parent and skips this.
  const std::string natif = zylwin::nativePathUtf8(fichier);
  std::error_code ec;
  const std::filesystem::path dossier = std::filesystem::path(natif).parent_path();
  if (!dossier.empty()) std::filesystem::create_directories(dossier, ec);
  if (ec) {
    throw ERegistryException(
        messageSysteme(L"Impossible de créer le dossier de la base de registres", fichier, ec.value()));
  }
  // The lock is taken on a separate file next to the registry, created with mode 0600 if absent
  // and left in place; every call of modifie serializes on it.
  const int verrou = ::open((natif + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (verrou < 0)
    throw ERegistryException(
        messageSysteme(L"Impossible de verrouiller la base de registres", fichier, errno));
  // Fermeture closes the lock descriptor on every exit path, including the throws below, so no
  // failure leaves the lock held.
  struct Fermeture {
    int fd;
    ~Fermeture() { ::close(fd); }  // releases the lock
  } fermeture{verrou};
  // A flock interrupted by a signal is retried; any other failure throws before the file is read.
  while (::flock(verrou, LOCK_EX) != 0) {
    if (errno != EINTR)
      throw ERegistryException(
          messageSysteme(L"Impossible de verrouiller la base de registres", fichier, errno));
  }

  // Reading only after the lock is held makes read, change and write one step for other callers of
  // modifie. An unreadable or unparsable file throws here, before change runs, so it is never
  // replaced.
  Lecture lecture(fichier);
  // When the change reports that nothing was altered, the file is not written at all.
  if (!change(lecture.racineOuErreur())) return;
  try {
    zylwin::ecritAtomiquement(fichier, lecture.versUtf8(), 0600);
  } catch (const Exception& e) {
    throw ERegistryException(e.Message);
  }
}

// A bool answer: false when the registry cannot be read or changed.
template <typename Appel>
bool sansErreur(Appel&& appel) {
  // Only ERegistryException becomes false; any other exception still propagates.
  try {
    return appel();
  } catch (const ERegistryException&) {
    return false;
  }
}

}  // namespace

ERegistryException::~ERegistryException() = default;

TRegistry::TRegistry() : fichier_(zylwin::cheminRegistre()) {}
TRegistry::TRegistry(std::wstring fichier) : fichier_(std::move(fichier)) {}
TRegistry::~TRegistry() = default;

std::vector<std::wstring> TRegistry::resous(const std::wstring& key) const {
  // A path starting with a backslash is absolute. Anything else, the empty string included,
  // continues from the open key when one is open, and from the root otherwise.
  const bool relatif = key.empty() || key[0] != L'\\';
  std::vector<std::wstring> chemin = relatif && ouverte_ ? courante_ : std::vector<std::wstring>{};
  std::size_t debut = 0;
  // Empty segments are skipped, so doubled or trailing backslashes do no harm: "\A\\B\" gives {A,
  // B}. The <= test lets the text after the last backslash be taken.
  while (debut <= key.size()) {
    std::size_t fin = key.find(L'\\', debut);
    if (fin == std::wstring::npos) fin = key.size();
    if (fin > debut) chemin.push_back(key.substr(debut, fin - debut));
    debut = fin + 1;
  }
  return chemin;
}

bool TRegistry::OpenKey(const std::wstring& key, bool canCreate) {
  // Other root keys are not stored in the file, so opening a key under them simply fails.
  if (RootKey != zylwin::HKEY_CURRENT_USER) return false;
  std::vector<std::wstring> chemin = resous(key);
  bool ok;
  // Missing keys are added under the lock, and the file is rewritten only if at least one key was
  // created. The lambda returns true, so only a registry error gives false.
  if (canCreate) {
    ok = sansErreur([&] {
      modifie(fichier_, [&](pugi::xml_node racine) {
        bool cree = false;
        cle(racine, chemin, true, &cree);
        return cree;
      });
      return true;
    });
  } else {
    // Without canCreate, the key must already exist and the file must be readable.
    const Lecture lecture(fichier_);
    ok = lecture.ok() && cle(lecture.racine(), chemin, false);
  }
  // On failure, whichever key was open before stays open.
  if (ok) {
    ouverte_ = true;
    courante_ = std::move(chemin);
  }
  return ok;
}

bool TRegistry::OpenKeyReadOnly(const std::wstring& key) { return OpenKey(key, false); }

// Unlike OpenKey, an unsupported root or an unreadable file throws instead of returning false; a
// key that already exists is not an error.
bool TRegistry::CreateKey(const std::wstring& key) {
  if (RootKey != zylwin::HKEY_CURRENT_USER)
    throw ERegistryException(L"Clé racine non gérée : impossible de créer " + key);
  const std::vector<std::wstring> chemin = resous(key);
  modifie(fichier_, [&](pugi::xml_node racine) {
    bool cree = false;
    cle(racine, chemin, true, &cree);
    return cree;
  });
  return true;
}

bool TRegistry::DeleteKey(const std::wstring& key) {
  if (RootKey != zylwin::HKEY_CURRENT_USER) return false;
  std::vector<std::wstring> chemin = resous(key);
  // For example, key "\", or "" with no key open, resolves to no names.
  if (chemin.empty()) return false;  // the hive itself stays
  const std::wstring dernier = chemin.back();
  chemin.pop_back();
  return sansErreur([&] {
    bool supprime = false;
    modifie(fichier_, [&](pugi::xml_node racine) {
      pugi::xml_node parent = cle(racine, chemin, false);
      const pugi::xml_node cible = parent ? fils(parent, kCle, dernier) : pugi::xml_node();
      // remove_child takes the key along with all its subkeys and values. A missing parent or
      // child leaves supprime false, and so the file is not written.
      supprime = cible && parent.remove_child(cible);
      return supprime;
    });
    return supprime;
  });
}

bool TRegistry::KeyExists(const std::wstring& key) {
  if (RootKey != zylwin::HKEY_CURRENT_USER) return false;
  const Lecture lecture(fichier_);
  // The file is read afresh on each call, and an unreadable file reports the key as absent.
  return lecture.ok() && cle(lecture.racine(), resous(key), false);
}

bool TRegistry::HasSubKeys() {
  if (!ouverte_) return false;
  const Lecture lecture(fichier_);
  if (!lecture.ok()) return false;
  // The open key may have been deleted since it was opened; that case reads as false.
  const pugi::xml_node n = cle(lecture.racine(), courante_, false);
  return n && n.child(kCle);
}

// Only the position is forgotten; nothing is written, because every change was already saved by
// modifie.
void TRegistry::CloseKey() {
  ouverte_ = false;
  courante_.clear();
}

bool TRegistry::ValueExists(const std::wstring& name) {
  if (!ouverte_) return false;
  const Lecture lecture(fichier_);
  if (!lecture.ok()) return false;
  const pugi::xml_node n = cle(lecture.racine(), courante_, false);
  return n && fils(n, kValeur, name);
}

std::wstring TRegistry::ReadString(const std::wstring& name) {
  if (!ouverte_) return {};
  const Lecture lecture(fichier_);
  // Unlike ValueExists, an unreadable file throws through racineOuErreur. A missing key, value or
  // donnee attribute each give an empty string.
  const pugi::xml_node n = cle(lecture.racineOuErreur(), courante_, false);
  const pugi::xml_node v = n ? fils(n, kValeur, name) : pugi::xml_node();
  return v ? utf8VersWide(v.attribute(kDonnee).value()) : std::wstring();
}

void TRegistry::WriteString(const std::wstring& name, const std::wstring& value) {
  // The same error, naming the value, is thrown for an unsupported root key.
  if (!ouverte_ || RootKey != zylwin::HKEY_CURRENT_USER)
    throw ERegistryException(L"Aucune clé ouverte pour écrire la valeur " + name);
  const std::string donnee = wideVersUtf8(value);
  modifie(fichier_, [&](pugi::xml_node racine) {
    // The open key is recreated if it was deleted in the meantime, so the value always lands at
    // courante_.
    pugi::xml_node n = cle(racine, courante_, true);
    pugi::xml_node v = fils(n, kValeur, name);
    if (!v) {
      v = n.append_child(kValeur);
      v.append_attribute(kNom).set_value(wideVersUtf8(name).c_str());
    } else if (donnee == v.attribute(kDonnee).value()) {
      return false;
    }
    pugi::xml_attribute a = v.attribute(kDonnee);
    if (!a) a = v.append_attribute(kDonnee);
    a.set_value(donnee.c_str());
    return true;
  });
}

bool TRegistry::DeleteValue(const std::wstring& name) {
  if (!ouverte_) return false;
  return sansErreur([&] {
    bool supprime = false;
    modifie(fichier_, [&](pugi::xml_node racine) {
      pugi::xml_node n = cle(racine, courante_, false);
      const pugi::xml_node v = n ? fils(n, kValeur, name) : pugi::xml_node();
      // As in DeleteKey, a missing key or value returns false without touching the file.
      supprime = v && n.remove_child(v);
      return supprime;
    });
    return supprime;
  });
}

std::vector<std::wstring> TRegistry::GetKeyNames() {
  if (!ouverte_) return {};
  const Lecture lecture(fichier_);
  // An unreadable file throws; an open key that has since been deleted gives an empty list.
  const pugi::xml_node n = cle(lecture.racineOuErreur(), courante_, false);
  return n ? nomsDe(n, kCle) : std::vector<std::wstring>{};
}

std::vector<std::wstring> TRegistry::GetValueNames() {
  if (!ouverte_) return {};
  const Lecture lecture(fichier_);
  const pugi::xml_node n = cle(lecture.racineOuErreur(), courante_, false);
  return n ? nomsDe(n, kValeur) : std::vector<std::wstring>{};
}

// After OpenKey("\A\B") this gives "A\B", without a leading backslash.
std::wstring TRegistry::CurrentPath() const { return ouverte_ ? joint(courante_) : std::wstring(); }

zylwin::HKEY TRegistry::CurrentKey() const {
  // The handle is only this object's address. It is non-null exactly while a key is open.
  return ouverte_ ? reinterpret_cast<zylwin::HKEY>(const_cast<TRegistry*>(this)) : nullptr;
}

}  // namespace vcl
