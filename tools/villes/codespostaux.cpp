/*
 * Turns a postcode source into the suite's city file. litSource reads the file under a size bound.
 * lisCodesPostaux (JSON) or lisPaires (text lines) checks each entry and passes its name through
 * nomDeVille, gathering the pairs in a set that drops duplicates and keeps them ordered.
 * ecritFichierVilles writes the pairs to a temporary file, has ListeVilles::AjoutePhonex build the
 * city file in a second one, and renames that over the destination. Each failure is an
 * ErreurCodesPostaux. Because checking ends before any file is made and Temporaire unlinks what it
 * made, a refused source leaves the destination's folder as it was.
 */
#include "codespostaux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "zyl/except.h"
#include "zyl/listevilles.h"
#include "zylwin/text.h"

namespace zyl::villes {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Every refusal in this file goes through here, so callers catch one type. [[noreturn]] lets a
// branch that calls it need no value or return after it.
[[noreturn]] void refuse(std::string const& message) { throw ErreurCodesPostaux(message); }

// ASCII only: no byte of a multi-byte UTF-8 character is a letter or digit here. That is how
// nomDeVille refuses an accented label such as MÂCON.
bool estLettre(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool estChiffre(char c) { return c >= '0' && c <= '9'; }

std::string majuscules(std::string_view texte) {
  std::string r(texte);
  // Only a to z change. Every other byte, accented UTF-8 ones included, is left as it is, and the
  // locale plays no part.
  std::transform(r.begin(), r.end(), r.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
  return r;
}

// The words of a text separated by blanks.
std::vector<std::string> mots(std::string const& texte) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < texte.size()) {
    // Runs of blanks give no empty words: "LA  ROCHE " yields LA and ROCHE. After the last word,
    // find returns npos, which min turns into the text's end.
    std::size_t const debut = texte.find_first_not_of(' ', i);
    if (debut == std::string::npos) break;
    std::size_t const fin = std::min(texte.find(' ', debut), texte.size());
    r.push_back(texte.substr(debut, fin - debut));
    i = fin;
  }
  return r;
}

// A closing "(LA)", "(LE)", "(LES)", "(L)", "(L )" or "(L')" goes to the
// front, as the name is written in an address.
std::string articleDevant(std::string nom) {
  // These endings are distinct, so their order in the array does not change which one matches.
  static constexpr std::string_view articles[] = {"(LA)", "(LE)", "(LES)", "(L)", "(L )", "(L')"};
  while (!nom.empty() && nom.back() == ' ') nom.pop_back();
  // Trailing blanks were cut above so "RUSSEY (LE) " still ends with its article. The size test
  // leaves a label that is only an article unchanged. Traced: "ISLE ADAM (L')" gives reste "ISLE
  // ADAM " and mot "L'", with no blank added after an apostrophe, so "L'ISLE ADAM ". For "(L )"
  // the mot is trimmed to "L", giving "L ABERGEMENT".
  for (std::string_view article : articles) {
    if (nom.size() > article.size() && nom.ends_with(article)) {
      std::string reste = nom.substr(0, nom.size() - article.size());
      std::string_view mot = article.substr(1, article.size() - 2);
      while (!mot.empty() && mot.back() == ' ') mot.remove_suffix(1);
      return std::string(mot) + (mot.ends_with('\'') ? "" : " ") + reste;
    }
  }
  return nom;
}

std::string litSource(fs::path const& source) {
  struct Descripteur {
    int const fd;
    ~Descripteur() {
      if (fd >= 0) ::close(fd);
    }
  } const ouvert{::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (ouvert.fd < 0) refuse("impossible d'ouvrir " + source.string() + " : " + std::strerror(errno));
  struct stat infos {};
  if (::fstat(ouvert.fd, &infos) != 0 || !S_ISREG(infos.st_mode)) refuse(source.string() + " n'est pas un fichier");
  // The declared size is checked before any byte is read, so a source above the bound costs no
  // memory.
  if (static_cast<unsigned long long>(infos.st_size) > kTailleMaxiSource)
    refuse(source.string() + " dépasse " + std::to_string(kTailleMaxiSource) + " octets");
  std::string contenu;
  char tampon[1 << 16];
  for (;;) {
    ssize_t const lus = ::read(ouvert.fd, tampon, sizeof tampon);
    if (lus == 0) return contenu;
    if (lus < 0) {
      // A read interrupted by a signal is simply retried. Any other error ends the conversion.
      if (errno == EINTR) continue;
      refuse("lecture de " + source.string() + " impossible : " + std::strerror(errno));
    }
    contenu.append(tampon, static_cast<std::size_t>(lus));
    // A file that grows while it is read is held to the same bound.
    if (contenu.size() > kTailleMaxiSource)
      refuse(source.string() + " dépasse " + std::to_string(kTailleMaxiSource) + " octets");
  }
}

// A file of the folder named after the destination, removed with the
// object unless it was handed on.
class Temporaire {
 public:
  Temporaire(fs::path const& destination, std::string const& suffixe) {
    std::string modele = destination.string() + suffixe + ".XXXXXX";
    // mkstemp replaces the six X with a unique suffix and creates the file, so concurrent runs
    // never share a name. The file sits beside the destination, on the same file system, so the
    // final rename replaces it in one step.
    int const fd = ::mkstemp(modele.data());
    if (fd < 0) refuse("impossible de créer un fichier à côté de " + destination.string() + " : " + std::strerror(errno));
    ::close(fd);
    chemin_ = modele;
  }
  ~Temporaire() {
    if (!chemin_.empty()) ::unlink(chemin_.c_str());
  }
  Temporaire(Temporaire const&) = delete;
  Temporaire& operator=(Temporaire const&) = delete;

  fs::path const& chemin() const { return chemin_; }
  // Once the file has been renamed into place, its path names the destination, so clearing it
  // stops the destructor from unlinking the new file.
  void remis() { chemin_.clear(); }

 private:
  fs::path chemin_;
};

// The deepest nesting of arrays and objects in a JSON text, brackets within
// strings left aside; the parser judges the rest.
int profondeur(std::string_view texte) {
  // Traced on [{"a":"]["},{}]: [ raises the level to 1 and { to 2. The brackets inside the string
  // are skipped, and } then { stay at 2, so the result is 2. A backslash skips the next character,
  // so an escaped quote does not end a string. Unbalanced input needs no care here; the parser
  // refuses it afterwards.
  int niveau = 0;
  int maxi = 0;
  bool chaine = false;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    char const c = texte[i];
    if (chaine) {
      if (c == '\\') ++i;
      else if (c == '"') chaine = false;
    } else if (c == '"') {
      chaine = true;
    } else if (c == '[' || c == '{') {
      maxi = std::max(maxi, ++niveau);
    } else if (c == ']' || c == '}') {
      --niveau;
    }
  }
  return maxi;
}

}  // namespace

std::wstring nomDeVille(std::string_view libelle) {
  for (char c : libelle) {
    // The check runs on the raw bytes before any change, so the message quotes the label as given.
    if (!estLettre(c) && !estChiffre(c) && std::string_view(" '().-/").find(c) == std::string_view::npos) {
      refuse("caractère interdit dans le libellé « " + std::string(libelle) + " »");
    }
  }
  std::string texte = articleDevant(majuscules(libelle));
  std::replace_if(texte.begin(), texte.end(), [](char c) { return c == '(' || c == ')' || c == '.'; }, ' ');
  // Traced on "SAINT-MAURICE-D' IBIE": there is no article to move, and the apostrophe becomes a
  // blank. The words are then SAINT-MAURICE-D and IBIE, joined as SAINT-MAURICE-D-IBIE before
  // normaliseVille. A slash passes through untouched to normaliseVille.
  std::replace(texte.begin(), texte.end(), '\'', ' ');
  std::string joint;
  for (std::string const& mot : mots(texte)) {
    // A word holding a digit is dropped whole: "PARIS 16" keeps only PARIS, "MARSEILLE 6EME" only
    // MARSEILLE.
    if (std::any_of(mot.begin(), mot.end(), estChiffre)) continue;
    // "SAINT-MAURICE-D' IBIE": a hyphen beside a blank makes one hyphen.
    std::string propre;
    // A hyphen is kept only after a non-hyphen, so leading and doubled hyphens go; the next loop
    // cuts a trailing one. "SAINT- DENIS" gives the words SAINT and DENIS.
    for (char c : mot)
      if (c != '-' || (!propre.empty() && propre.back() != '-')) propre += c;
    while (!propre.empty() && propre.back() == '-') propre.pop_back();
    // A word made only of hyphens vanishes instead of adding an empty segment between two hyphens.
    if (propre.empty()) continue;
    if (!joint.empty()) joint += '-';
    joint += propre;
  }
  std::wstring nom = zylwin::utf8VersWide(joint);
  utils::ListeVilles::get()->normaliseVille(nom);
  // The test comes after normaliseVille, so labels such as "16" or "()" that leave no word are
  // refused here.
  if (nom.empty()) refuse("le libellé « " + std::string(libelle) + " » ne donne aucun nom de ville");
  return nom;
}

Paires lisCodesPostaux(std::string_view texte) {
  // The format nests two deep (the array, its records): anything deeper is
  // refused before the parser builds it. (The parser's own filtering hook
  // would do it too, but costs a walk of the whole array at each record.)
  if (profondeur(texte) > 2) refuse("codes-postaux.json : imbrication plus profonde que le format");
  json document;
  try {
    document = json::parse(texte.begin(), texte.end());
  } catch (json::exception const& e) {
    // Every parser exception becomes an ErreurCodesPostaux with the parser's reason, an
    // out-of-range number such as 1e999 included.
    refuse(std::string("codes-postaux.json n'est pas un JSON valide : ") + e.what());
  }
  if (!document.is_array()) refuse("codes-postaux.json : la racine n'est pas un tableau");
  if (document.size() > kRecordsMaxi)
    refuse("codes-postaux.json : plus de " + std::to_string(kRecordsMaxi) + " enregistrements");
  Paires paires;
  std::size_t rang = 0;
  for (json const& record : document) {
    // The count starts at 1, so messages number records as a reader counts them.
    ++rang;
    std::string const ou = "codes-postaux.json, enregistrement " + std::to_string(rang);
    if (!record.is_object()) refuse(ou + " : pas un objet");
    auto const cp = record.find("codePostal");
    auto const libelle = record.find("libelleAcheminement");
    if (cp == record.end() || !cp->is_string()) refuse(ou + " : codePostal absent ou pas un texte");
    if (libelle == record.end() || !libelle->is_string()) refuse(ou + " : libelleAcheminement absent ou pas un texte");
    std::string const& code = cp->get_ref<std::string const&>();
    std::string const& nom = libelle->get_ref<std::string const&>();
    if (code.size() != 5 || !std::all_of(code.begin(), code.end(), estChiffre))
      refuse(ou + " : le code postal « " + code.substr(0, 20) + " » n'a pas cinq chiffres");
    if (nom.empty() || nom.size() > kLongueurMaxiLibelle)
      refuse(ou + " : libellé vide ou de plus de " + std::to_string(kLongueurMaxiLibelle) + " caractères");
    try {
      // emplace ignores a pair already present. Duplicates are only found after normalisation: "ST
      // ETIENNE" and "SAINT-ETIENNE" under 42000 make one entry.
      paires.emplace(zylwin::utf8VersWide(code), nomDeVille(nom));
    } catch (ErreurCodesPostaux const& e) {
      // nomDeVille's reason is thrown again, prefixed with the record that caused it.
      refuse(ou + " : " + e.what());
    }
  }
  if (paires.empty()) refuse("codes-postaux.json ne contient aucune ville");
  return paires;
}

Paires lisPaires(std::string_view texte) {
  Paires paires;
  std::size_t rang = 0;
  while (!texte.empty()) {
    std::size_t const fin = texte.find('\n');
    std::string_view ligne = texte.substr(0, fin);
    // With no further LF the whole rest is the last line, so a text without a final newline loses
    // nothing.
    texte.remove_prefix(fin == std::string_view::npos ? texte.size() : fin + 1);
    // Skipped empty lines are counted too, so messages give the line number as in the file.
    ++rang;
    if (ligne.ends_with('\r')) ligne.remove_suffix(1);
    std::size_t const debut = ligne.find_first_not_of(' ');
    if (debut == std::string_view::npos) continue;
    std::string const ou = "ligne " + std::to_string(rang);
    // Only a space parts the fields. A tab stays inside the code and fails the digit test.
    std::size_t const blanc = std::min(ligne.find(' ', debut), ligne.size());
    // The city field parts a postcode from the name only after digits: a
    // postcode with letters could never be typed there.
    std::string const code(ligne.substr(debut, blanc - debut));
    // The code is never empty here, since debut points at a non-blank, so this allows 1 to 10
    // digits.
    if (code.size() > 10 || !std::all_of(code.begin(), code.end(), estChiffre))
      refuse(ou + " : le code postal « " + code.substr(0, 20) + " » n'est pas fait de 1 à 10 chiffres");
    // The name starts at the separating blank. A line holding only a code gives an empty name, and
    // the length bound counts the leading blanks.
    std::string_view const nom = ligne.substr(blanc);
    if (nom.find_first_not_of(' ') == std::string_view::npos) refuse(ou + " : pas de nom de ville après le code postal");
    if (nom.size() > kLongueurMaxiLibelle)
      refuse(ou + " : nom de plus de " + std::to_string(kLongueurMaxiLibelle) + " caractères");
    try {
      paires.emplace(zylwin::utf8VersWide(code), nomDeVille(nom));
    } catch (ErreurCodesPostaux const& e) {
      refuse(ou + " : " + e.what());
    }
  }
  if (paires.empty()) refuse("la liste ne contient aucune ville");
  return paires;
}

void ecritFichierVilles(Paires const& paires, fs::path const& destination) {
  // This temporary is never handed on, so the intermediate pairs file is removed whatever the
  // outcome.
  Temporaire const source(destination, ".paires");
  {
    std::ofstream sortie(source.chemin(), std::ios::binary | std::ios::trunc);
    for (auto const& [cp, nom] : paires) sortie << zylwin::wideVersUtf8(cp) << ' ' << zylwin::wideVersUtf8(nom) << '\n';
    // close flushes the buffer, so checking the stream after it also catches a failure of the last
    // write.
    sortie.close();
    if (!sortie) refuse("impossible d'écrire " + source.chemin().string());
  }
  Temporaire fichier(destination, "");
  try {
    // AjoutePhonex reads the pairs file and writes the city file into the second temporary. Its
    // exception is turned into this file's error type.
    utils::ListeVilles::AjoutePhonex(zylwin::utf8VersWide(source.chemin().string()),
                                     zylwin::utf8VersWide(fichier.chemin().string()));
  } catch (except::ZYLException const& e) {
    refuse(zylwin::wideVersUtf8(e.getMessage()));
  }
  // A city file others may read, as any file the user makes.
  mode_t const masque = ::umask(0);
  ::umask(masque);
  // The rename stays within the destination's folder, so the destination is replaced in one step.
  // On failure both temporaries are unlinked by their destructors.
  if (::chmod(fichier.chemin().c_str(), 0666 & ~masque) != 0 || ::rename(fichier.chemin().c_str(), destination.c_str()) != 0)
    refuse("impossible de remplacer " + destination.string() + " : " + std::strerror(errno));
  fichier.remis();
}

std::size_t convertit(fs::path const& source, fs::path const& destination) {
  Paires const paires = lisCodesPostaux(litSource(source));
  ecritFichierVilles(paires, destination);
  // The count is that of distinct pairs after normalisation, the number of entries written.
  return paires.size();
}

std::size_t convertitPaires(fs::path const& source, fs::path const& destination) {
  Paires const paires = lisPaires(litSource(source));
  ecritFichierVilles(paires, destination);
  return paires.size();
}

}  // namespace zyl::villes
