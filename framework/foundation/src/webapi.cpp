#include "zyl/webapi.h"
#include "zyl/webapireponse.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <regex>
#include <string_view>

#include <nlohmann/json.hpp>

#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/params/paramxml.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"

namespace zyl {

namespace {

using json = nlohmann::json;

// Scores below this are not trusted enough to replace what the user wrote.
constexpr double scoreFiable = 0.6;

// ---------------------------------------------------------------- settings

constexpr char const adresseParDefaut[] = "https://api-adresse.data.gouv.fr";
constexpr long delaiConnexionParDefautMs = 10'000;
constexpr long delaiParDefautMs = 30'000;

struct Reglages {
  std::string adresse;
  long delaiConnexionMs;
  long delaiMs;
};

std::optional<Reglages>& reglagesLus() {
  static std::optional<Reglages> reglages;
  return reglages;
}

// A value of "General" in the main parameter file; empty when it is not
// there (a missing setting takes its default without a warning).
std::wstring valeurGenerale(params::param& parametres, std::wstring const& nom) {
  parametres.EndAllSections();
  parametres.StartSection(L"General");
  std::wstring valeur = parametres.SectionExists(nom) ? parametres.ReadValue(nom) : std::wstring();
  parametres.EndAllSections();
  return valeur;
}

// Seconds (a decimal point allowed) to milliseconds; the default for
// anything that is not a positive number.
long delaiMs(std::wstring const& secondes, long parDefaut) {
  double const valeur = from_wstring<double>(secondes);
  if (!(valeur > 0) || valeur > 86'400) return parDefaut;
  return std::max(1L, std::lround(valeur * 1000));
}

Reglages const& reglages() {
  auto& reglages = reglagesLus();
  if (reglages) return *reglages;
  Reglages lus{adresseParDefaut, delaiConnexionParDefautMs, delaiParDefautMs};
  std::wstring const fichier = chemins::fichierParams();
  // A private copy, only read: the process's open parameter file is left as
  // it is, and a missing file is not created.
  if (!fichier.empty() && FileUtils::EstFichierLisible(fichier)) {
    params::ParamXml parametres;
    parametres.Load(fichier);
    std::wstring adresse = StringUtils::trim(valeurGenerale(parametres, L"WebAPIAdresse"));
    while (!adresse.empty() && adresse.back() == L'/') adresse.pop_back();
    if (!adresse.empty()) lus.adresse = toUtf8(adresse);
    lus.delaiConnexionMs = delaiMs(valeurGenerale(parametres, L"WebAPIDelaiConnexion"), delaiConnexionParDefautMs);
    lus.delaiMs = delaiMs(valeurGenerale(parametres, L"WebAPIDelai"), delaiParDefautMs);
  }
  reglages = lus;
  return *reglages;
}

// ----------------------------------------------------------------- request

// libcurl's global state, set up once for the process at the first request.
void initialiseCurl() {
  struct Global {
    Global() { curl_global_init(CURL_GLOBAL_ALL); }
    ~Global() { curl_global_cleanup(); }
  };
  static Global const global;
}

struct LibereCurl {
  void operator()(CURL* poignee) const { curl_easy_cleanup(poignee); }
};
struct LibereTexteCurl {
  void operator()(char* texte) const { curl_free(texte); }
};

// Percent-escaped UTF-8 (everything but letters, digits, "-", ".", "_", "~");
// nothing when the library fails.
std::optional<std::string> echappeUtf8(std::wstring const& texte) {
  std::string const utf8 = toUtf8(texte);
  std::unique_ptr<char, LibereTexteCurl> const echappe(
      curl_easy_escape(nullptr, utf8.data(), static_cast<int>(utf8.size())));
  if (!echappe) return std::nullopt;
  return std::string(echappe.get());
}

// A parameter "&nom=" + its escaped value, so that a value cannot add
// parameters of its own.
std::wstring parametre(wchar_t const* nom, std::wstring const& valeur) {
  auto const echappe = echappeUtf8(valeur);
  if (!echappe) throw std::bad_alloc();
  return std::wstring(L"&") + nom + L"=" + toUtf16(*echappe);
}

// The answer being received, never more than the cap.
struct Corps {
  std::string& octets;
  bool tropLong = false;
};

extern "C" size_t ajouteAuCorps(char* donnees, size_t taille, size_t nombre, void* corps) {
  if (corps == nullptr) return 0;
  auto& c = *static_cast<Corps*>(corps);
  std::size_t const n = taille * nombre;
  if (n > WebAPI::tailleMaxReponse - c.octets.size()) {
    c.tropLong = true;
    return 0;  // aborts the transfer
  }
  try {
    c.octets.append(donnees, n);
  } catch (...) {
    return 0;
  }
  return n;
}

// Only the web's own schemes: anything else (file, ftp, a bare host that
// the library would guess at) is never sent.
bool adresseWeb(std::string const& adresse) {
  auto const commencePar = [&](std::string_view schema) {
    return adresse.size() > schema.size() &&
           std::equal(schema.begin(), schema.end(), adresse.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  };
  return commencePar("http://") || commencePar("https://");
}

// Sends one request and appends the answer's body to corps. The HTTP
// status, or 0 when nothing was sent or the transfer failed.
int requeteAPI(std::wstring const& requete, std::wstring const& parametres, std::string& corps) {
  if (requete.size() < 3) return 0;
  Reglages const& reglage = reglages();
  initialiseCurl();

  long statut = 0;
  std::unique_ptr<CURL, LibereCurl> const poignee(curl_easy_init());
  if (poignee) {
    auto const echappe = echappeUtf8(requete);
    if (!echappe) {
      log::error(
          L"Un problème a été rencontré lors de l'encodage de l'url, aucune donnée ne sera retournée.");
      return 0;
    }
    if (!adresseWeb(reglage.adresse)) {
      log::error(L"Adresse du service refusée, ni http ni https : " + toUtf16(reglage.adresse));
      log::error(L"resultCode = 0");
      return 0;
    }
    std::string const url = reglage.adresse + "/search/?q=" + *echappe + toUtf8(parametres);
    log::debug(toUtf16(url));

    Corps recu{corps};
    CURL* const c = poignee.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ajouteAuCorps);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recu);
    // An announced length beyond the cap stops the transfer before any byte.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(WebAPI::tailleMaxReponse));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, reglage.delaiConnexionMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, reglage.delaiMs);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    CURLcode const resultat = curl_easy_perform(c);
    if (recu.tropLong || resultat == CURLE_FILESIZE_EXCEEDED)
      log::error(L"Réponse du service abandonnée : plus de " + std::to_wstring(WebAPI::tailleMaxReponse) +
                 L" octets");
    if (resultat != CURLE_OK)
      log::error(L"curl_easy_perform return " + to_wstring<int>(static_cast<int>(resultat)));
    else
      curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &statut);
    if (statut == 200) return 200;
  }
  log::error(L"resultCode = " + to_wstring<int>(static_cast<int>(statut)));
  return static_cast<int>(statut);
}

// ----------------------------------------------------------------- answers

// Any failure of the parser is the answer's fault: a number beyond a double
// ("1e999") is its out_of_range, not a parse_error.
json litCorps(std::string const& corps) {
  try {
    return json::parse(corps);
  } catch (json::exception const& e) {
    throw except::ZYLException(L"Erreur", L"Réponse illisible du service d'adresses", toUtf16(e.what()));
  }
}

// The "properties" objects of the features, in the answer's order; features
// without them are left out.
std::vector<json const*> proprietes(json const& reponse) {
  std::vector<json const*> liste;
  if (!reponse.is_object()) return liste;
  auto const features = reponse.find("features");
  if (features == reponse.end() || !features->is_array()) return liste;
  for (auto const& feature : *features) {
    if (!feature.is_object()) continue;
    auto const props = feature.find("properties");
    if (props != feature.end() && props->is_object()) liste.push_back(&*props);
  }
  return liste;
}

// A text member; nothing when it is missing or not a text.
std::optional<std::wstring> texte(json const& props, char const* nom) {
  auto const membre = props.find(nom);
  if (membre == props.end() || !membre->is_string()) return std::nullopt;
  return toUtf16(membre->get_ref<std::string const&>());
}

// The name of the first usable feature replaces the text when its score is
// trusted. True when the service answered 200 with such a feature.
bool chargeNomFiable(std::wstring& texteCherche, std::wstring const& parametres, std::wstring const& requete) {
  std::string corps;
  if (requeteAPI(requete.empty() ? texteCherche : requete, parametres, corps) != 200) return false;
  return reponseWebAPI::nomFiable(corps, texteCherche);
}

bool estEspace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Takes the street number off the start of a line ("12 bis ", "3/5 ",
// "12 "): the number without its blanks, only the first of a range; empty
// when the line does not begin with one.
std::wstring extraitNumeroVoie(std::wstring& ligne) {
  // The regex engine recurses per character; no line that long has a number.
  if (ligne.size() > 1000) return {};
  static std::wregex const motif(
      LR"((^\d{1,3}\s?(ter|bis|quater|quinquies)|^\d{1,3}\s?[A-z]|^\d{1,4}|^\d{1,2}/\d{1,2})\s)",
      std::regex::ECMAScript);
  std::wsmatch trouve;
  if (!std::regex_search(ligne, trouve, motif)) return {};
  std::wstring numero = trouve.str(0);
  ligne.erase(0, numero.size());
  numero.erase(std::min(numero.find(L'/'), numero.size()));
  std::erase_if(numero, estEspace);
  log::debug(L"Numéro de voie trouvée : " + numero);
  return numero;
}

// A municipality name in the city files' form: capitals, hyphens for
// blanks and apostrophes, the city list's name rules.
void prepareNomVille(std::wstring& nom) {
  StringUtils::UpperString(nom);
  std::replace(nom.begin(), nom.end(), L'\'', L'-');
  std::replace(nom.begin(), nom.end(), L' ', L'-');
  utils::ListeVilles::get()->normaliseVille(nom);
}

}  // namespace

bool reponseWebAPI::nomFiable(std::string const& corps, std::wstring& texteCherche) {
  json const reponse = litCorps(corps);
  for (json const* props : proprietes(reponse)) {
    auto const nom = texte(*props, "name");
    auto const score = props->find("score");
    if (!nom || score == props->end() || !score->is_number()) continue;
    // The service's score is compared as single precision: 0.6 itself is
    // trusted.
    if (static_cast<double>(score->get<float>()) >= scoreFiable) texteCherche = *nom;
    return true;
  }
  return false;
}

WebAPI::Paires reponseWebAPI::communes(std::string const& corps) {
  WebAPI::Paires liste;
  json const reponse = litCorps(corps);
  for (json const* props : proprietes(reponse)) {
    auto const codePostal = texte(*props, "postcode");
    auto nom = texte(*props, "name");
    auto const id = texte(*props, "id");
    if (!codePostal || !nom || !id) continue;
    prepareNomVille(*nom);
    liste.emplace_back(*codePostal + L" " + *nom, *id);
  }
  return liste;
}

WebAPI::Paires reponseWebAPI::voies(std::string const& corps, std::wstring const& numero) {
  WebAPI::Paires liste;
  json const reponse = litCorps(corps);
  std::wstring const prefixe = numero.empty() ? std::wstring() : numero + L" ";
  for (json const* props : proprietes(reponse)) {
    auto const cp = texte(*props, "postcode");
    auto const libelle = texte(*props, "label");
    auto const nom = texte(*props, "name");
    auto commune = texte(*props, "district");
    if (!commune) commune = texte(*props, "city");
    if (!cp || !libelle || !nom || !commune) continue;
    prepareNomVille(*commune);
    liste.emplace_back(prefixe + *libelle, prefixe + *nom + L";" + *cp + L" " + *commune);
  }
  return liste;
}

WebAPI::Paires reponseWebAPI::liste(std::string const& corps, std::wstring const& departement, bool majuscules) {
  WebAPI::Paires liste;
  json const reponse = litCorps(corps);
  std::string const filtre = toUtf8(departement);
  for (json const* props : proprietes(reponse)) {
    auto nom = texte(*props, "name");
    auto const id = texte(*props, "id");
    if (!nom || !id) continue;
    if (!filtre.empty()) {
      auto const contexte = props->find("context");
      if (contexte == props->end() || !contexte->is_string() ||
          contexte->get_ref<std::string const&>().substr(0, 2) != filtre)
        continue;
    }
    if (majuscules) StringUtils::UpperString(*nom);
    liste.emplace_back(*nom, *id);
  }
  return liste;
}

std::wstring reponseWebAPI::champ(std::string const& corps, std::string const& membre) {
  json const reponse = litCorps(corps);
  for (json const* props : proprietes(reponse)) {
    auto const valeur = props->find(membre);
    if (valeur == props->end()) continue;
    return toUtf16(valeur->is_string() ? valeur->get_ref<std::string const&>() : valeur->dump());
  }
  return {};
}

void WebAPI::oublieReglages() { reglagesLus().reset(); }

WebAPI::Paires WebAPI::chargeListeCPVille(std::wstring const& requete) {
  std::string corps;
  if (requeteAPI(requete, L"&type=municipality&limit=10", corps) != 200) return {};
  return reponseWebAPI::communes(corps);
}

WebAPI::Paires WebAPI::chargeListeAdresse(std::wstring const& requete, std::wstring const& codePostal,
                                          std::wstring const& codeCommune) {
  std::wstring cherche = StringUtils::LowerString(requete);
  std::wstring const numero = extraitNumeroVoie(cherche);
  std::wstring parametres = L"&type=street";
  if (utils::ListeVilles::EstUnCp(codePostal)) parametres += parametre(L"postcode", codePostal);
  if (!codeCommune.empty()) parametres += parametre(L"citycode", codeCommune);

  std::string corps;
  if (requeteAPI(cherche, parametres, corps) != 200) return {};
  return reponseWebAPI::voies(corps, numero);
}

void WebAPI::ExtraitAncienneCommune(std::wstring const& libelle, std::wstring& nom, std::wstring& ancienNom) {
  auto const ouvrante = libelle.find(L'(');
  auto const fermante = libelle.find(L')');
  if (ouvrante == std::wstring::npos || fermante == std::wstring::npos) {
    nom = libelle;
    return;
  }
  // Copies first: the label may be one of the outputs.
  std::wstring ancien = fermante > ouvrante ? libelle.substr(ouvrante + 1, fermante - ouvrante - 1)
                                            : libelle.substr(ouvrante + 1);
  std::wstring nouveau = ouvrante == 0 ? libelle : libelle.substr(0, ouvrante - 1);
  ancienNom = std::move(ancien);
  nom = std::move(nouveau);
}

bool WebAPI::normaliseVille(std::wstring& ville, std::wstring const& codePostal) {
  std::wstring const recue = ville;
  std::wstring nom = ville;
  bool const repondu =
      chargeNomFiable(nom, parametre(L"postcode", codePostal) + L"&type=municipality&limit=1", std::wstring());
  prepareNomVille(nom);
  ville = nom;
  if (ville != recue) log::info(L"Ville " + recue + L" normalisée en " + ville);
  return repondu;
}

bool WebAPI::normaliseLigne1(std::wstring& ligne1, std::wstring const& ville, std::wstring const& codePostal) {
  std::wstring const requete = ligne1 + L"+" + codePostal + L"+" + ville;
  std::wstring const parametres = parametre(L"postcode", codePostal) + L"&type=street&limit=1";
  std::wstring voie = ligne1;
  std::wstring const numero = extraitNumeroVoie(voie);
  if (!chargeNomFiable(voie, parametres, requete)) return false;
  std::wstring const nouvelle = numero.empty() ? voie : numero + L" " + voie;
  if (nouvelle != ligne1) log::info(L"Ligne 1 " + ligne1 + L" normalisée en " + nouvelle);
  ligne1 = nouvelle;
  return true;
}

WebAPI::Paires WebAPI::chargeListe(std::wstring const& requete, std::wstring const& parametres,
                                   std::wstring const& departement, bool majuscules) {
  std::string corps;
  if (requeteAPI(requete, parametres, corps) != 200) return {};
  return reponseWebAPI::liste(corps, departement, majuscules);
}

std::wstring WebAPI::chargeChamp(std::wstring const& requete, std::wstring const& parametres,
                                 std::string const& membre) {
  std::string corps;
  if (requeteAPI(requete, parametres, corps) != 200) return {};
  return reponseWebAPI::champ(corps, membre);
}

}  // namespace zyl
