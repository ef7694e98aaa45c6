/*
 * Keeps the list of known towns, one text entry per line of the form postcode, name and phonetic
 * key separated by spaces, and answers lookups and corrections against it. Charge reads the file
 * as bytes and decodes each line, then indexe builds per-entry views and the set of postcode-name
 * pairs. The views point into the stored strings, so indexe has to run again after any change to
 * entrees. Propose, Existe, codePostal and normalise read that state. CalculePhonex computes the
 * key held in the last field, and AjoutePhonex writes such a file from postcode and name pairs.
 * One shared instance is reached through get().
 */
#include "zyl/listevilles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include <boost/algorithm/string/replace.hpp>

#include "zyl/blancs.h"
#include "zyl/chemins.h"
#include "zyl/chrono.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zylwin/except.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"
#include "caracteres.h"

namespace zyl::utils {

namespace {

using detail::estChiffre;

using Vue = std::wstring_view;

bool estLettreAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
// The space class of the classic locale.
bool estEspace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }
bool estVoyelle(wchar_t c) { return c == L'A' || c == L'E' || c == L'I' || c == L'O' || c == L'U'; }
// Digits 1 to 4 are the codes CalculePhonex writes for the AN, OI, OU and IN sound groups, so they
// count as vowel sounds for the rules that follow.
bool estChiffreSonore(wchar_t c) { return c >= L'1' && c <= L'4'; }
bool estVoyelleOuSon(wchar_t c) { return estVoyelle(c) || estChiffreSonore(c); }
bool nEstPasVoyelle(wchar_t c) { return !estVoyelle(c); }

bool contientChiffre(Vue texte) { return std::any_of(texte.begin(), texte.end(), estChiffre); }
bool commencePar(Vue texte, Vue debut) { return texte.substr(0, debut.size()) == debut; }

// The fields of an entry as views into its line (see the header).
Vue vueCP(Vue entree) { return entree.substr(0, entree.find(L' ')); }
Vue vuePhonex(Vue entree) {
  auto const dernier = entree.rfind(L' ');
  return dernier == Vue::npos ? entree : entree.substr(dernier + 1);
}
// The name spans from the first space to the last, so inner spaces stay in it: in 12345 A B XYZ
// the name is A B. With a single space the name is everything after it, and with none it is the
// whole entry.
Vue vueNom(Vue entree) {
  auto const premier = entree.find(L' ');
  if (premier == Vue::npos) return entree;
  auto const dernier = entree.rfind(L' ');
  if (premier == dernier) return entree.substr(premier + 1);
  return entree.substr(premier + 1, dernier - premier - 1);
}
// The postcode and the name, without the key.
Vue vuePaire(Vue entree) { return entree.substr(0, entree.rfind(L' ')); }

std::wstring formate(Vue entree) {
  std::wstring texte(vueCP(entree));
  texte += L' ';
  texte += vueNom(entree);
  return texte;
}

void supprimeEspacesAuxBouts(std::wstring& texte) {
  auto const fin = std::find_if_not(texte.rbegin(), texte.rend(), estEspace).base();
  texte.erase(fin, texte.end());
  texte.erase(texte.begin(), std::find_if_not(texte.begin(), texte.end(), estEspace));
}

void coupeAvantCedex(std::wstring& texte) {
  auto const position = texte.find(L"-CEDEX");
  // Everything from the first -CEDEX on is dropped, so LYON-CEDEX-03 becomes LYON.
  if (position != std::wstring::npos) texte.erase(position);
}

void remplaceDebut(std::wstring& texte, Vue de, Vue vers) {
  if (commencePar(texte, de)) texte.replace(0, de.size(), vers);
}

// The steps of the name rules that follow the cut at "-CEDEX".
void abregeNom(std::wstring& nom) {
  // Prefix forms apply only at the start. SAINTS- is not caught by the SAINT- rule, since its
  // sixth character is S, not a hyphen.
  remplaceDebut(nom, L"SAINT-", L"ST-");
  remplaceDebut(nom, L"SAINTS-", L"STS-");
  remplaceDebut(nom, L"SAINTE-", L"STE-");
  boost::algorithm::replace_all(nom, L"-SAINT-", L"-ST-");
  boost::algorithm::replace_all(nom, L"-SAINTE-", L"-STE-");
  // -/- is handled before the bare slash, so A-/-B becomes A-SUR-B rather than A--SUR--B.
  boost::algorithm::replace_all(nom, L"-/-", L"-SUR-");
  boost::algorithm::replace_all(nom, L"/", L"-SUR-");
}

// The whole file as bytes; nothing when it cannot be read or is not a
// regular file (a FIFO or a device is never waited on).
std::optional<std::string> litOctets(std::wstring const& fichier) {
  struct Descripteur {
    int const fd;
    ~Descripteur() {
      if (fd >= 0) ::close(fd);
    }
  } const fichierOuvert{::open(zylwin::nativePathUtf8(fichier).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  int const fd = fichierOuvert.fd;
  if (fd < 0) return std::nullopt;
  struct stat infos {};
  if (::fstat(fd, &infos) != 0 || !S_ISREG(infos.st_mode)) return std::nullopt;
  std::string contenu;
  char tampon[1 << 16];
  for (;;) {
    ssize_t const lus = ::read(fd, tampon, sizeof tampon);
    if (lus == 0) return contenu;
    if (lus < 0) {
      // A read cut short by a signal is retried rather than taken as an error.
      if (errno == EINTR) continue;
      return std::nullopt;  // an I/O error
    }
    contenu.append(tampon, static_cast<std::size_t>(lus));
  }
}

std::wstring decode(std::string_view octets) { return zylwin::oemVersWide(octets); }

}  // namespace

ListeVilles* ListeVilles::get() {
  // Never destroyed: libraries may still use it while the process ends.
  static ListeVilles* const liste = new ListeVilles;
  return liste;
}

void ListeVilles::reinitialisePourTest() {
  get()->entrees.clear();
  get()->indexe();
  get()->fichierSource.clear();
}

void ListeVilles::indexe() {
  champs.clear();
  paires.clear();
  // Each view is taken from a string inside entrees, not from champs, so growth of champs moves
  // only the views and the set stays valid.
  champs.reserve(entrees.size());
  paires.reserve(entrees.size());
  for (Vue const entree : entrees) {
    champs.push_back({vueCP(entree), vueNom(entree), vuePhonex(entree), vuePaire(entree)});
    paires.insert(champs.back().paire);
  }
}

std::wstring ListeVilles::fichierVilles(std::wstring const& pays) {
  return fichierVilles(chemins::get(L"villes"), pays);
}

std::wstring ListeVilles::fichierVilles(std::wstring const& dossier, std::wstring const& pays) {
  // The code becomes part of a file name: only letters may reach it.
  if (pays.size() < 2 || pays.size() > 3 || !std::all_of(pays.begin(), pays.end(), estLettreAscii)) return {};
  std::wstring const nom = pays + L".villes";
  // An existing file found by trouveFichier is preferred; otherwise the plain joined path is
  // returned, whether or not it exists.
  if (auto trouve = zylwin::trouveFichier(dossier, nom)) return *trouve;
  return zylwin::joinPath(dossier, nom);
}

std::wstring ListeVilles::source() const { return fichierSource; }

void ListeVilles::Charge(std::wstring const& fichier) {
  // Loading the file already loaded does nothing. After a failed load fichierSource is empty, so
  // the next call tries again.
  if (!fichierSource.empty() && fichier == fichierSource) return;
  chrono const chronometre(&log::info, L"Chargement de la liste des villes du fichier " + fichier + L"...");
  entrees.clear();
  // Everything is emptied first, so a failed read leaves an empty list rather than the previous
  // one.
  indexe();
  fichierSource.clear();
  auto const contenu = litOctets(fichier);
  if (!contenu) return;
  std::string_view reste = *contenu;
  // An editor's "UTF-8 with BOM": the mark is no part of the first postcode.
  if (reste.starts_with("\xEF\xBB\xBF")) reste.remove_prefix(3);
  while (!reste.empty()) {
    auto const finLigne = reste.find('\n');
    std::string_view ligne = reste.substr(0, finLigne);
    reste.remove_prefix(finLigne == std::string_view::npos ? reste.size() : finLigne + 1);
    // A carriage return is stripped only from lines ended by a line feed. Empty lines add no
    // entry, and each line is decoded on its own.
    if (finLigne != std::string_view::npos && !ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    if (!ligne.empty()) entrees.push_back(decode(ligne));
  }
  // The views hold into the entries, which no longer move.
  indexe();
  fichierSource = fichier;
}

int ListeVilles::Propose(std::wstring const& texte, std::vector<std::wstring>& propositions,
                         std::wstring const& /*pays*/) const {
  auto const formatees = [](Champs const& c) {
    std::wstring proposition;
    proposition.reserve(c.cp.size() + 1 + c.nom.size());
    proposition.append(c.cp).append(1, L' ').append(c.nom);
    return proposition;
  };
  // There are three modes. Exactly two digits lists every entry whose postcode starts with them;
  // any other text with a digit needs an exact postcode; a text without digits is matched by name
  // and phonetic key.
  if (EstUnDepartement(texte)) {
    for (Champs const& c : champs)
      if (commencePar(c.cp, texte)) propositions.push_back(formatees(c));
  } else if (contientChiffre(texte)) {
    for (Champs const& c : champs)
      if (c.cp == Vue(texte)) propositions.push_back(formatees(c));
  } else {
    std::wstring nom = texte;
    normaliseVille(nom);
    std::wstring const cle = CalculePhonex(nom);
    // Each group in the order of its texts, each text once.
    std::vector<std::wstring> groupes[4];
    for (Champs const& c : champs) {
      int groupe;
      // Each entry goes into the first group it fits: 0 for the same normalised name, 1 for the
      // same key, 2 for a key that starts with the query key, and 3 for one containing it past its
      // first character.
      if (c.nom == Vue(nom))
        groupe = 0;
      else if (c.cle == Vue(cle))
        groupe = 1;
      else if (commencePar(c.cle, cle))
        groupe = 2;
      else if (c.cle.find(cle, 1) != Vue::npos)
        groupe = 3;
      else
        continue;
      groupes[groupe].push_back(formatees(c));
    }
    for (auto& groupe : groupes) {
      std::sort(groupe.begin(), groupe.end());
      auto const fin = std::unique(groupe.begin(), groupe.end());
      propositions.insert(propositions.end(), std::make_move_iterator(groupe.begin()), std::make_move_iterator(fin));
    }
  }
  // Results are appended to whatever propositions already held, and the count returned includes
  // those earlier items.
  return static_cast<int>(propositions.size());
}

std::vector<std::wstring> ListeVilles::getVilles(std::wstring const& texte) const {
  std::vector<std::wstring> villes;
  // An empty text lists every entry as postcode and name; otherwise the result is Propose's.
  if (!texte.empty()) {
    Propose(texte, villes, L"fr");
  } else {
    villes.reserve(entrees.size());
    for (auto const& entree : entrees) villes.push_back(formate(entree));
  }
  return villes;
}

// A pair matches only in the exact form postcode, one space, name, as vuePaire cut it from a line.
bool ListeVilles::Existe(std::wstring const& paire) const { return paires.count(Vue(paire)) > 0; }

bool ListeVilles::Existe(std::wstring const& codePostal, std::wstring const& nom) const {
  return Existe(codePostal + L" " + nom);
}

std::wstring ListeVilles::codePostal(std::wstring const& nom, std::wstring const& departement) const {
  std::wstring trouve;
  for (auto const& entree : entrees)
    if (vueNom(entree) == Vue(nom) && commencePar(entree, departement)) trouve = formate(entree);
  return trouve;
}

void ListeVilles::normaliseVille(std::wstring& nom) const {
  if (contientChiffre(nom)) return;
  supprimeEspacesAuxBouts(nom);
  coupeAvantCedex(nom);
  abregeNom(nom);
}

bool ListeVilles::normalise(std::wstring& codePostal, std::wstring& nom) const {
  if (entrees.empty()) log::error(L"Aucun fichier de villes chargé.");
  if (Existe(codePostal, nom)) return true;

  // A name copied from a web page or a spreadsheet: its non-breaking
  // spaces and en dashes are the blanks and hyphens of the name, its
  // typographic apostrophes apostrophes.
  std::wstring normalise = LitBlancsEtTraits(nom);
  // Digits are removed, then spaces and apostrophes turn into hyphens, so SAINT GERMAIN becomes
  // SAINT-GERMAIN and then ST-GERMAIN.
  std::erase_if(normalise, estChiffre);
  supprimeEspacesAuxBouts(normalise);
  auto const joint = [](wchar_t c) { return c == L' ' || c == L'\'' || c == L'’'; };
  std::replace_if(normalise.begin(), normalise.end(), joint, L'-');
  if (normalise.size() > 5) coupeAvantCedex(normalise);
  abregeNom(normalise);
  log::info(L"Le nom de la ville " + nom + L" a été normalisé en " + normalise + L".");

  if (Existe(codePostal, normalise)) {
    nom = normalise;
    return true;
  }

  log::info(L"La ville " + codePostal + L" " + normalise + L" n'existe pas, tentative de correction automatique.");
  // The department is the first two characters of the postcode; an empty postcode gives an empty
  // department, which every entry starts with.
  std::wstring const departement = Departement(codePostal);
  auto const dansDepartement = [&](std::wstring const& entree) { return commencePar(entree, departement); };
  auto const nomme = [&](std::wstring const& entree) { return vueNom(entree) == Vue(normalise); };
  // The department's entries are taken as one run, from the first entry with that prefix to the
  // next one that lacks it. The search therefore relies on each department's lines being kept
  // together in the file.
  auto const debut = std::find_if(entrees.begin(), entrees.end(), dansDepartement);
  auto const fin = std::find_if_not(debut, entrees.end(), dansDepartement);
  auto const premier = std::find_if(debut, fin, nomme);

  if (premier == fin) {
    log::info(L"Aucune ville ne s'appelle " + normalise + L" dans le département " + departement);
    std::wstring const cle = CalculePhonex(normalise);
    // With no such name in the department, an entry is sought with exactly the given postcode and
    // the same phonetic key; its name and postcode replace the caller's.
    auto const proche = std::find_if(entrees.begin(), entrees.end(), [&](std::wstring const& entree) {
      return vueCP(entree) == Vue(codePostal) && vuePhonex(entree) == Vue(cle);
    });
    if (proche == entrees.end()) {
      log::error(L"Correction automatique impossible, aucune ville n'a pour code postal " + codePostal +
                 L" et a pour phonex " + cle);
      nom = normalise;
      return false;
    }
    std::wstring const cpTrouve(vueCP(*proche));
    std::wstring const nomTrouve(vueNom(*proche));
    log::info(L"La ville " + codePostal + L" " + normalise + L" a été corrigée en " + cpTrouve + L" " + nomTrouve);
    nom = nomTrouve;
    codePostal = cpTrouve;
    return true;
  }

  // A second match in the run makes the choice ambiguous, and only the normalised name is handed
  // back.
  if (std::find_if(std::next(premier), fin, nomme) != fin) {
    log::error(L"Correction automatique impossible, 2 villes au moins s'appellent " + normalise +
               L" dans le département " + departement);
    nom = normalise;
    return false;
  }
  std::wstring const cpTrouve(vueCP(*premier));
  log::info(L"La ville " + codePostal + L" " + normalise + L" a été corrigée en " + cpTrouve + L" " + normalise);
  nom = normalise;
  // A single match keeps the normalised name and takes that entry's postcode, which may differ
  // from the one given within the same department.
  codePostal = cpTrouve;
  return true;
}

// Builds the phonetic key of an upper-case name by rewriting it step by step. The order matters,
// because later rules see the codes and letters that earlier ones wrote. Lower-case letters are
// never matched by the letter rules.
std::wstring ListeVilles::CalculePhonex(std::wstring const& nom) {
  std::wstring t = nom;

  std::replace(t.begin(), t.end(), L'Y', L'I');

  // Initial H, and H after C, P or S from the third character on; an H in
  // second position always stays.
  for (std::size_t p = 0; p < t.size();) {
    bool const muet = t[p] == L'H' && (p == 0 || (p >= 2 && (t[p - 1] == L'C' || t[p - 1] == L'P' || t[p - 1] == L'S')));
    if (muet)
      t.erase(p, 1);
    else
      ++p;
  }
  if (t.empty()) return t;

  replace(t, L"PH", L"F");
  // G before AN, AM, AIN and AIM becomes K before those groups are turned into codes.
  replace(t, L"GAN", L"KAN");
  replace(t, L"GAM", L"KAM");
  replace(t, L"GAIN", L"KAIN");
  replace(t, L"GAIM", L"KAIM");

  // These groups become YN only while each one is followed by a vowel. The first one not followed
  // by a vowel ends the pass, and the rest are coded as 4 below.
  for (auto const* son : {L"AIN", L"EIN", L"AIM", L"EIM"}) replace_sauf_si(t, son, L"YN", nEstPasVoyelle);

  replace(t, L"AINTS-", L"4-");
  replace(t, L"AINT-", L"4-");
  // The SAINT abbreviations become 4 followed by the hyphen, and ST- keeps its S.
  replace(t, L"ST-", L"S4-");

  replace(t, L"EAU", L"O");
  replace(t, L"OUA", L"2");

  replace(t, {L"EIN", L"AIN", L"EIM", L"AIM"}, L"4");

  replace(t, L"AI", L"Y");
  replace(t, L"EI", L"Y");
  replace(t, L"ER", L"YR");
  replace(t, L"ESS", L"YSS");
  replace(t, L"ET", L"YT");

  // AN, AM, EN and EM become 1, and IN becomes 4, only when followed by a character that is
  // neither a vowel nor a sound code: AN in ANT becomes 1T.
  for (auto const* son : {L"AN", L"AM", L"EN", L"EM"}) replace_sauf_si(t, son, L"1", estVoyelleOuSon);
  replace_sauf_si(t, L"IN", L"4", estVoyelleOuSon);

  // S between two vowel sounds; a Z written here is the left neighbour of
  // the next position.
  if (t.size() >= 3)
    for (std::size_t p = 1; p + 1 < t.size(); ++p)
      if (t[p] == L'S' && estVoyelleOuSon(t[p - 1]) && estVoyelleOuSon(t[p + 1])) t[p] = L'Z';

  replace(t, L"OE", L"E");
  replace(t, L"EU", L"E");
  replace(t, L"AU", L"O");
  replace(t, L"OI", L"2");
  replace(t, L"OY", L"2");
  replace(t, L"OU", L"3");

  replace(t, L"CH", L"5");
  replace(t, L"SCH", L"5");
  replace(t, L"SH", L"5");
  replace(t, L"SS", L"S");
  replace(t, L"SC", L"S");

  for (std::size_t p = 0; p + 1 < t.size(); ++p)
    if (t[p] == L'C' && (t[p + 1] == L'E' || t[p + 1] == L'I')) t[p] = L'S';

  replace(t, {L"C", L"Q", L"QU", L"GU"}, L"K");

  replace(t, L"A", L"O");
  replace(t, L"D", L"T");
  replace(t, L"P", L"T");
  replace(t, L"J", L"G");
  replace(t, L"B", L"F");
  replace(t, L"V", L"F");
  replace(t, L"M", L"N");

  // Runs of one repeated character collapse into one, for example NN into N.
  t.erase(std::unique(t.begin(), t.end()), t.end());

  if (!t.empty() && (t.back() == L'T' || t.back() == L'X')) t.pop_back();
  return t;
}

void ListeVilles::AjoutePhonex(std::wstring const& source, std::wstring const& destination) {
  // Reads the source as whitespace-separated words taken in pairs, postcode then name, and writes
  // one UTF-8 line per pair with the key appended. A lone final word is dropped, and names cannot
  // contain spaces here.
  try {
    zylwin::EcrivainTexte sortie(destination, zylwin::Encodage::Utf8, zylwin::FinDeLigne::LF);
    // An unreadable source writes no line, but the destination is still closed normally.
    if (auto const octets = litOctets(source)) {
      std::wstring const texte = decode(*octets);
      auto mot = [&, position = std::size_t{0}]() mutable -> std::optional<std::wstring> {
        auto const debut = std::find_if_not(texte.begin() + position, texte.end(), estEspace);
        auto const fin = std::find_if(debut, texte.end(), estEspace);
        position = fin - texte.begin();
        if (debut == fin) return std::nullopt;
        return std::wstring(debut, fin);
      };
      while (true) {
        auto const cp = mot();
        auto const nom = cp ? mot() : std::nullopt;
        if (!nom) break;
        sortie.ecritLigne(*cp + L" " + *nom + L" " + CalculePhonex(*nom));
        sortie.vide();
      }
    }
    sortie.ferme();
  } catch (vcl::Exception const& e) {
    // Writer failures surface as a ZYLException whose debug text is the writer's message.
    throw except::ZYLException(L"Erreur", L"Impossible d'écrire le fichier de villes " + destination, e.Message);
  }
}

std::wstring ListeVilles::Nom(std::wstring const& entree) { return std::wstring(vueNom(entree)); }
std::wstring ListeVilles::CP(std::wstring const& entree) { return std::wstring(vueCP(entree)); }
std::wstring ListeVilles::Phonex(std::wstring const& entree) { return std::wstring(vuePhonex(entree)); }
std::wstring ListeVilles::Formate(std::wstring const& entree) { return formate(entree); }

// A text shorter than two characters comes back whole.
std::wstring ListeVilles::Departement(std::wstring const& texte) { return texte.substr(0, 2); }

bool ListeVilles::EstUnCp(std::wstring const& texte) {
  return texte.size() == 5 && std::all_of(texte.begin(), texte.end(), estChiffre);
}

bool ListeVilles::EstUnDepartement(std::wstring const& texte) {
  return texte.size() == 2 && std::all_of(texte.begin(), texte.end(), estChiffre);
}

bool ListeVilles::EstUnNomDeVille(std::wstring const& texte) { return !contientChiffre(texte); }

// When vers contains de, one left-to-right pass replaces each occurrence once, since a rescan
// would never end. Otherwise the search restarts from the beginning after every replacement, so
// new occurrences are caught too: with SS to S, SSS becomes S.
void ListeVilles::replace(std::wstring& texte, std::wstring const& de, std::wstring const& vers) {
  if (de.empty()) return;
  if (vers.find(de) != std::wstring::npos) {
    boost::algorithm::replace_all(texte, de, vers);
    return;
  }
  for (auto position = texte.find(de); position != std::wstring::npos; position = texte.find(de))
    texte.replace(position, de.size(), vers);
}

void ListeVilles::replace_sauf_si(std::wstring& texte, std::wstring const& de, std::wstring const& vers,
                                  Arret arret) {
  if (de.empty()) return;
  // A replacement that brings its own pattern back is made once per
  // occurrence, moving on past it, so the loop ends.
  bool const uneFois = vers.find(de) != std::wstring::npos;
  std::size_t depuis = 0;
  for (auto position = texte.find(de); position != std::wstring::npos; position = texte.find(de, depuis)) {
    std::size_t const suite = position + de.size();
    // An occurrence at the very end of the text, or one followed by a character that arret
    // accepts, is left unreplaced and ends the whole pass, so later occurrences stay too.
    if (suite >= texte.size() || arret(texte[suite])) return;
    texte.replace(position, de.size(), vers);
    if (uneFois) depuis = position + vers.size();
  }
}

void ListeVilles::replace(std::wstring& texte, std::vector<std::wstring> const& motifs, std::wstring const& vers) {
  // Patterns apply in the order given, each to the result of the one before.
  for (auto const& motif : motifs) replace(texte, motif, vers);
}

}  // namespace zyl::utils
