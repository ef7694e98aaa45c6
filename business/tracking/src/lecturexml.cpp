#include <array>
#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>
#include <sys/stat.h>

#include "lecture.h"
#include "zyl/bd/Bdd.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/govane/fichierZYLTraceReportV1.h"
#include "zyl/govane/fichierZYLTraceV4.h"
#include "zyl/govane/fichierZYLTraceV5.h"
#include "zyl/govane/trace.h"
#include "zyl/govane/tracereport.h"
#include "zyl/log.h"
#include "zyl/textes.h"
#include "zylwin/paths.h"
#include "zylwin/xml.h"

namespace zyl::govane::lecture {

bool lisible(std::wstring const& chemin, std::uintmax_t tailleMax, bool refuseTropGros) {
  if (!FileUtils::EstFichierLisible(chemin)) return false;
  struct stat infos {};
  if (::stat(zylwin::nativePathUtf8(chemin).c_str(), &infos) != 0) return false;
  if (static_cast<std::uintmax_t>(infos.st_size) <= tailleMax) return true;
  if (!refuseTropGros) return false;
  throw except::ZYLException(L"Fichier de suivi trop volumineux", chemin,
                             std::to_wstring(infos.st_size) + L" octets, au plus " + std::to_wstring(tailleMax));
}

std::wstring lot(std::wstring const& chemin) { return FileUtils::NomSansExtension(chemin); }

namespace {

using zylwin::xml::Element;

// Loads a readable file's document; false for a path that is not one.
bool charge(zylwin::xml::Document& document, std::wstring const& chemin, bool refuseTropGros) {
  if (!lisible(chemin, tailleMaxFichierSuivi, refuseTropGros)) return false;
  document.charge(chemin);
  return true;
}

// The first child of that name, as text; a missing one is empty and
// logged as the parameter files do.
std::wstring valeur(Element const& section, Element const& trouve, std::wstring const& cle,
                    std::wstring const& chemin) {
  if (trouve) return trouve.texte();
  log::warning(L"Le champ " + cle + L" n'existe pas dans le fichier " + chemin + L" section " + section.nom());
  return {};
}

// Degrees as millionths, truncated toward zero once the product is rounded
// to a millionth (so 48.8566 gives 48856600, not 48856599).
Variant millioniemes(std::wstring const& texte, std::wstring const& chemin, wchar_t const* cle) {
  double const degres = from_wstring<double>(texte);
  double produit = degres * 1e6;
  produit = std::round(produit * 1e6) / 1e6;
  produit = std::trunc(produit);
  if (!std::isfinite(produit) || produit < std::numeric_limits<std::int32_t>::min() ||
      produit > std::numeric_limits<std::int32_t>::max()) {
    throw except::MauvaisFormat(chemin + L" (" + cle + L")", texte, L"coordonnée");
  }
  return Variant(static_cast<int>(produit));
}

// Situation and justification of a type of at least three characters.
std::pair<std::wstring, std::wstring> codes(std::wstring const& type, std::wstring const& chemin) {
  if (type.size() < 3) throw except::MauvaisFormat(chemin, type, L"type d'événement");
  return {type.substr(0, 3), type.substr(3, 3)};
}

// The keys of an event, in the order the readers want them.
template <std::size_t N>
std::array<std::wstring, N> lit(Element const& evenement, std::array<wchar_t const*, N> const& cles,
                                std::wstring const& chemin) {
  std::array<Element, N> trouves{};
  for (Element const& enfant : evenement.enfants()) {
    std::wstring const nom = enfant.nom();
    for (std::size_t i = 0; i < N; ++i) {
      if (!trouves[i] && nom == cles[i]) trouves[i] = enfant;
    }
  }
  std::array<std::wstring, N> valeurs;
  for (std::size_t i = 0; i < N; ++i) valeurs[i] = valeur(evenement, trouves[i], cles[i], chemin);
  return valeurs;
}

}  // namespace

bool estDuFormat(std::wstring const& chemin, std::wstring const& nom, std::wstring const& version) {
  try {
    zylwin::xml::Document document;
    if (!charge(document, chemin, false)) return false;
    Element const format = document.racine().premierEnfant(L"format");
    if (format.premierEnfant(L"nom").texte() != nom) return false;
    return format.premierEnfant(L"version").texte() == version;
  } catch (...) {
    return false;
  }
}

metier::ListeObjets litXml(std::wstring const& chemin, Sorte sorte) {
  metier::ListeObjets liste;
  zylwin::xml::Document document;
  if (!charge(document, chemin, true)) return liste;
  std::wstring const lotFichier = lot(chemin);
  // The default connection is needed only once there is an event.
  boost::shared_ptr<bd::Sgbd> base;

  for (Element const& evenement : document.racine().enfants()) {
    if (evenement.nom().compare(0, 1, L"T") != 0) continue;
    if (!base) base = bd::Bdd::BD();
    if (sorte == Sorte::ReportV1) {
      auto const v = lit<6>(evenement, {L"acteur", L"reference", L"type", L"date", L"note", L"nbanomalies"}, chemin);
      auto const [situation, justification] = codes(v[2], chemin);
      auto report = boost::make_shared<tracereport>(base, true);
      report->set(L"reference", Variant(v[1]));
      report->set(L"acteur", Variant(v[0]));
      report->set(L"situation", Variant(situation));
      report->set(L"justification", Variant(justification));
      report->set(L"date", Variant(v[3]));
      report->set(L"note", Variant(v[4]));
      report->set(L"nbanomalies", Variant(from_wstring<int>(v[5])));
      liste.push_back(std::move(report));
    } else {
      wchar_t const* const cleReference = sorte == Sorte::TraceV4 ? L"numero" : L"reference";
      auto const v =
          lit<7>(evenement, {L"acteur", cleReference, L"type", L"date", L"note", L"latitude", L"longitude"}, chemin);
      auto const [situation, justification] = codes(v[2], chemin);
      auto t = boost::make_shared<trace>(base, true);
      t->set(L"acteur", Variant(v[0]));
      t->set(L"situation", Variant(situation));
      t->set(L"justification", Variant(justification));
      t->set(L"reference", Variant(v[1]));
      t->set(L"date", Variant(v[3]));
      t->set(L"note", Variant(v[4]));
      t->set(L"latitude", millioniemes(v[5], chemin, L"latitude"));
      t->set(L"longitude", millioniemes(v[6], chemin, L"longitude"));
      t->set(L"lot", Variant(lotFichier));
      liste.push_back(std::move(t));
    }
  }
  return liste;
}

}  // namespace zyl::govane::lecture

namespace zyl {

using govane::lecture::Sorte;

fichierZYLTraceV4::fichierZYLTraceV4(std::wstring const& chemin) : chemin_(chemin) {}
bool fichierZYLTraceV4::EstUnFichierZYLTraceV4(std::wstring const& chemin) {
  return govane::lecture::estDuFormat(chemin, L"ZYLTrace", L"4.0");
}
metier::ListeObjets fichierZYLTraceV4::traces() const { return govane::lecture::litXml(chemin_, Sorte::TraceV4); }

fichierZYLTraceV5::fichierZYLTraceV5(std::wstring const& chemin) : chemin_(chemin) {}
bool fichierZYLTraceV5::EstUnFichierZYLTraceV5(std::wstring const& chemin) {
  return govane::lecture::estDuFormat(chemin, L"ZYLTrace", L"5.0");
}
metier::ListeObjets fichierZYLTraceV5::traces() const { return govane::lecture::litXml(chemin_, Sorte::TraceV5); }

fichierZYLTraceReportV1::fichierZYLTraceReportV1(std::wstring const& chemin) : chemin_(chemin) {}
bool fichierZYLTraceReportV1::EstUnFichierZYLTraceReportV1(std::wstring const& chemin) {
  return govane::lecture::estDuFormat(chemin, L"ZYLTraceReport", L"1.0");
}
metier::ListeObjets fichierZYLTraceReportV1::traces() const {
  return govane::lecture::litXml(chemin_, Sorte::ReportV1);
}

}  // namespace zyl
