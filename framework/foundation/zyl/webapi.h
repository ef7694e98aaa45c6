// Client of the French national address-search web service: proposals of
// municipalities and streets for a text being typed, and normalisation of a
// city and of a first address line before they are stored.
//
// Every operation sends at most one GET request to
//   <base address>/search/?q=<query>&<parameters>
// and blocks until the answer or a time-out. The query (and every value put
// into the parameters here) is sent as percent-escaped UTF-8; a query of
// fewer than 3 characters sends nothing. Only HTTP 200 counts as an answer:
// failures are logged and give an empty result or false. Answers are GeoJSON
// feature collections; a feature that lacks a member an operation uses is
// skipped, and a body that is not JSON throws except::ZYLException.
//
// Settings, read from the main parameter file, section "General", at the
// first request of the process (see oublieReglages):
//   "WebAPIAdresse"          scheme and host of the service, no path
//                            (default https://api-adresse.data.gouv.fr);
//                            a scheme other than http or https is refused
//                            (logged; nothing is sent)
//   "WebAPIDelaiConnexion"   connection time-out in seconds (default 10)
//   "WebAPIDelai"            whole-request time-out in seconds (default 30)
// The file is read privately, never saved: the process's open parameter file
// stays as it is, and a missing file is not created (the defaults apply).
// Certificates are always verified. An answer longer than tailleMaxReponse
// is abandoned and logged; no more than that is ever kept.
//
// One thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zyl {

class WebAPI {
 public:
  WebAPI() = delete;

  using Paires = std::vector<std::pair<std::wstring, std::wstring>>;

  // Answers are a few kilobytes; far more is not the service.
  static constexpr std::size_t tailleMaxReponse = 4 * 1024 * 1024;

  // Up to 10 municipalities for a text: ("postcode NAME", municipality id),
  // the name in capitals with hyphens and the city files' abbreviations
  // ("42000 ST-ÉTIENNE").
  static Paires chargeListeCPVille(std::wstring const& requete);

  // Streets for a text, within a postcode (only a five-digit one is sent)
  // and a municipality code (when not empty): (number + " " + label,
  // number + " " + street + ";" + postcode + " " + MUNICIPALITY). A leading
  // street number ("12 bis", "3/5") is taken out of the text searched and
  // put back in front of each result.
  static Paires chargeListeAdresse(std::wstring const& requete, std::wstring const& codePostal,
                                   std::wstring const& codeCommune);

  // Splits "NAME (FORMER NAME)": the name before the blank that precedes the
  // "(", the former name between the brackets. Without both brackets the
  // name is the whole label and the former name is left as it was.
  static void ExtraitAncienneCommune(std::wstring const& libelle, std::wstring& nom, std::wstring& ancienNom);

  // Asks for the city within the postcode and, when the best answer scores
  // at least 0.6, takes the service's name; then puts the city in the city
  // files' form (capitals, hyphens, abbreviations) whatever the answer, and
  // logs a change. True when the service answered with a municipality.
  static bool normaliseVille(std::wstring& ville, std::wstring const& codePostal);

  // Asks for the street of the line in that city and postcode and, when the
  // best answer scores at least 0.6, replaces the line's street by the
  // service's, keeping the line's number; logs a change. True when the
  // service answered with a street; otherwise the line is left as it was.
  static bool normaliseLigne1(std::wstring& ligne1, std::wstring const& ville, std::wstring const& codePostal);

  // Any search: (name, id) of each feature, the name in capitals when asked,
  // only the features whose "context" begins with the département when it
  // is not empty. The parameters are sent as given (the caller escapes
  // their values).
  static Paires chargeListe(std::wstring const& requete, std::wstring const& parametres,
                            std::wstring const& departement, bool majuscules);

  // One member of the first feature's properties (a member that is not a
  // text gives its JSON form); empty when no feature has it.
  static std::wstring chargeChamp(std::wstring const& requete, std::wstring const& parametres,
                                  std::string const& membre);

  // The next request reads the settings again.
  static void oublieReglages();
};

}  // namespace zyl
