#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

#include <boost/make_shared.hpp>
#include <sys/stat.h>

#include "lecture.h"
#include "stockage.h"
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
#include "zylwin/text.h"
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

// UTF-8 as wide text into `cible`, reusing its room. Nearly every text is
// ASCII: widened as it stands, without decoding.
void versWide(std::string_view octets, std::wstring& cible) {
  bool ascii = true;
  for (char const c : octets) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    // Widened in the room the text already has (assigning the bytes would
    // build a temporary text first).
    cible.resize(octets.size());
    for (std::size_t i = 0; i < octets.size(); ++i) cible[i] = static_cast<wchar_t>(octets[i]);
  } else {
    cible = zylwin::utf8VersWide(octets);
  }
}

// Degrees as millionths, truncated toward zero once the product is rounded
// to a millionth (so 48.8566 gives 48856600, not 48856599). A plain
// decimal ("-12.345") is read straight from its characters, with the value
// the stream reading of from_wstring gives; any other text through it.
std::int32_t millioniemes(std::string_view octets, std::wstring const& texte, std::wstring const& chemin,
                          wchar_t const* cle) {
  double degres = 0;
  bool simple = !octets.empty() && octets.size() <= 24;
  std::size_t i = simple && octets[0] == '-' ? 1 : 0;
  std::size_t chiffres = 0, point = 0;
  for (; simple && i < octets.size(); ++i) {
    if (octets[i] >= '0' && octets[i] <= '9') {
      ++chiffres;
    } else if (octets[i] == '.' && point == 0 && chiffres > 0) {
      point = i;
    } else {
      simple = false;
    }
  }
  simple = simple && chiffres > 0 && point + 1 != octets.size();
  if (!simple || std::from_chars(octets.data(), octets.data() + octets.size(), degres).ec != std::errc{}) {
    degres = from_wstring<double>(texte);
  }
  double produit = degres * 1e6;
  produit = std::round(produit * 1e6) / 1e6;
  produit = std::trunc(produit);
  if (!std::isfinite(produit) || produit < std::numeric_limits<std::int32_t>::min() ||
      produit > std::numeric_limits<std::int32_t>::max()) {
    throw except::MauvaisFormat(chemin + L" (" + cle + L")", texte, L"coordonnée");
  }
  return static_cast<std::int32_t>(produit);
}

// A whole number as from_wstring<int> reads it; plain digits straight.
std::int32_t entier(std::string_view octets, std::wstring const& texte) {
  std::int32_t valeur = 0;
  bool const simple = !octets.empty() && octets.size() <= 9 &&
                      octets.find_first_not_of("0123456789", octets[0] == '-' ? 1 : 0) == std::string_view::npos &&
                      octets != "-";
  if (simple && std::from_chars(octets.data(), octets.data() + octets.size(), valeur).ec == std::errc{}) return valeur;
  return from_wstring<int>(texte);
}

constexpr std::size_t kCles = 7;

// The keys of each sort of file, in the order the readers read them; the
// second is the number of the parcel or note, the last ones the position
// or the count of anomalies.
std::array<std::string_view, kCles> const& cles(Sorte sorte) {
  static std::array<std::string_view, kCles> const v4{"acteur", "numero", "type", "date", "note", "latitude",
                                                      "longitude"};
  static std::array<std::string_view, kCles> const v5{"acteur", "reference", "type", "date", "note", "latitude",
                                                      "longitude"};
  static std::array<std::string_view, kCles> const r1{"acteur", "reference", "type", "date", "note", "nbanomalies",
                                                      ""};
  return sorte == Sorte::TraceV4 ? v4 : sorte == Sorte::TraceV5 ? v5 : r1;
}

// Turns event sections into events, batch after batch.
class Lecteur {
 public:
  Lecteur(std::wstring const& chemin, Sorte sorte, RecoitEvenements const& recoit, bool journalise)
      : chemin_(chemin),
        sorte_(sorte),
        cles_(cles(sorte)),
        recoit_(recoit),
        journalise_(journalise),
        paquet_(taillePaquet) {}

  BilanLecture lit() {
    BilanLecture bilan;
    // A fault of an event, or of what receives the events, is raised once
    // the whole document is read: a malformed document says so first, as
    // when it was loaded whole.
    std::exception_ptr faute;
    zylwin::xml::parcourtRacine(chemin_, [&](Element evenement) {
      if (evenement.nomUtf8().substr(0, 1) != "T") return true;
      try {
        lit(evenement, paquet_[n_]);
        ++bilan.evenements;
        if (++n_ == paquet_.size()) remet();
        return true;
      } catch (...) {
        faute = std::current_exception();
        return false;
      }
    });
    if (faute) std::rethrow_exception(faute);
    remet();
    return bilan;
  }

 private:
  void remet() {
    if (n_ == 0) return;
    std::size_t const n = n_;
    n_ = 0;
    recoit_(std::span<EvenementFichier const>(paquet_.data(), n));
  }

  // The text of a key into `cible`; a missing key is empty, logged as the
  // parameter files log it.
  void texte(Element const& trouve, std::size_t k, Element const& evenement, std::wstring& cible) {
    if (trouve) {
      versWide(trouve.texteUtf8(), cible);
      return;
    }
    cible.clear();
    if (!journalise_) return;
    log::warning(L"Le champ " + zylwin::utf8VersWide(cles_[k]) + L" n'existe pas dans le fichier " + chemin_ +
                 L" section " + evenement.nom());
  }

  void lit(Element const& evenement, EvenementFichier& e) {
    // The first child of each key's name gives its value.
    std::array<Element, kCles> trouves{};
    std::size_t const nombre = sorte_ == Sorte::ReportV1 ? kCles - 1 : kCles;
    for (Element enfant = evenement.premierEnfant(); enfant; enfant = enfant.suivant()) {
      std::string_view const nom = enfant.nomUtf8();
      for (std::size_t k = 0; k < nombre; ++k) {
        if (!trouves[k] && nom == cles_[k]) {
          trouves[k] = enfant;
          break;
        }
      }
    }
    // Every key is read (and a missing one logged) before any is checked.
    texte(trouves[0], 0, evenement, e.acteur);
    texte(trouves[1], 1, evenement, e.reference);
    texte(trouves[2], 2, evenement, type_);
    texte(trouves[3], 3, evenement, e.date);
    texte(trouves[4], 4, evenement, e.note);
    texte(trouves[5], 5, evenement, nombre_);
    if (sorte_ != Sorte::ReportV1) texte(trouves[6], 6, evenement, longitude_);
    // The situation in the first three characters, the justification in
    // the next three at most.
    if (type_.size() < 3) throw except::MauvaisFormat(chemin_, type_, L"type d'événement");
    e.situation.assign(type_, 0, 3);
    e.justification.assign(type_, 3, 3);
    if (sorte_ == Sorte::ReportV1) {
      e.nbanomalies = entier(trouves[5].texteUtf8(), nombre_);
      e.latitude = e.longitude = 0;
    } else {
      e.latitude = millioniemes(trouves[5].texteUtf8(), nombre_, chemin_, L"latitude");
      e.longitude = millioniemes(trouves[6].texteUtf8(), longitude_, chemin_, L"longitude");
      e.nbanomalies = 0;
    }
  }

  std::wstring const& chemin_;
  Sorte sorte_;
  std::array<std::string_view, kCles> const& cles_;
  RecoitEvenements const& recoit_;
  bool journalise_;
  std::vector<EvenementFichier> paquet_;
  std::size_t n_ = 0;
  std::wstring type_;
  std::wstring nombre_;  // the latitude, or the count of anomalies
  std::wstring longitude_;
};

}  // namespace

bool estDuFormat(std::wstring const& chemin, std::wstring const& nom, std::wstring const& version) {
  try {
    if (!lisible(chemin, tailleMaxFichierSuivi, false)) return false;
    // The first section "format" of the root says; the whole document must
    // still be well formed.
    std::optional<bool> reponse;
    zylwin::xml::parcourtRacine(chemin, [&](Element section) {
      if (section.nomUtf8() != "format") return true;
      reponse = section.premierEnfant(L"nom").texte() == nom && section.premierEnfant(L"version").texte() == version;
      return false;
    });
    return reponse.value_or(false);
  } catch (...) {
    return false;
  }
}

BilanLecture litXml(std::wstring const& chemin, Sorte sorte, RecoitEvenements const& recoit, bool journalise) {
  if (!lisible(chemin, tailleMaxFichierSuivi, true)) return {};
  return Lecteur(chemin, sorte, recoit, journalise).lit();
}

metier::ListeObjets objetsXml(std::wstring const& chemin, Sorte sorte) {
  metier::ListeObjets liste;
  std::wstring const lotFichier = lot(chemin);
  // The default connection is needed only once there is an event.
  boost::shared_ptr<bd::Sgbd> base;
  litXml(chemin, sorte, [&](std::span<EvenementFichier const> paquet) {
    if (!base) base = bd::Bdd::BD();
    for (EvenementFichier const& e : paquet) {
      if (sorte == Sorte::ReportV1) {
        auto report = boost::make_shared<tracereport>(base, true);
        report->set(L"reference", Variant(e.reference));
        report->set(L"acteur", Variant(e.acteur));
        report->set(L"situation", Variant(e.situation));
        report->set(L"justification", Variant(e.justification));
        report->set(L"date", Variant(e.date));
        report->set(L"note", Variant(e.note));
        report->set(L"nbanomalies", Variant(static_cast<int>(e.nbanomalies)));
        liste.push_back(std::move(report));
      } else {
        auto t = boost::make_shared<trace>(base, true);
        t->set(L"acteur", Variant(e.acteur));
        t->set(L"situation", Variant(e.situation));
        t->set(L"justification", Variant(e.justification));
        t->set(L"reference", Variant(e.reference));
        t->set(L"date", Variant(e.date));
        t->set(L"note", Variant(e.note));
        t->set(L"latitude", Variant(static_cast<int>(e.latitude)));
        t->set(L"longitude", Variant(static_cast<int>(e.longitude)));
        t->set(L"lot", Variant(lotFichier));
        liste.push_back(std::move(t));
      }
    }
  });
  return liste;
}

BilanLecture stockeXml(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& chemin, Sorte sorte) {
  bool const traces = sorte != Sorte::ReportV1;
  return stockage::stocke(base, traces ? stockage::Table::Trace : stockage::Table::TraceReport,
                          traces ? std::optional<std::wstring>(lot(chemin)) : std::nullopt,
                          [&](RecoitEvenements const& recoit, bool journalise) {
                            return litXml(chemin, sorte, recoit, journalise);
                          });
}

}  // namespace zyl::govane::lecture

namespace zyl {

using govane::lecture::Sorte;

fichierZYLTraceV4::fichierZYLTraceV4(std::wstring const& chemin) : chemin_(chemin) {}
bool fichierZYLTraceV4::EstUnFichierZYLTraceV4(std::wstring const& chemin) {
  return govane::lecture::estDuFormat(chemin, L"ZYLTrace", L"4.0");
}
metier::ListeObjets fichierZYLTraceV4::traces() const { return govane::lecture::objetsXml(chemin_, Sorte::TraceV4); }
govane::BilanLecture fichierZYLTraceV4::lit(govane::RecoitEvenements const& recoit) const {
  return govane::lecture::litXml(chemin_, Sorte::TraceV4, recoit);
}
govane::BilanLecture fichierZYLTraceV4::stocke(boost::shared_ptr<bd::Sgbd> const& base) const {
  return govane::lecture::stockeXml(base, chemin_, Sorte::TraceV4);
}

fichierZYLTraceV5::fichierZYLTraceV5(std::wstring const& chemin) : chemin_(chemin) {}
bool fichierZYLTraceV5::EstUnFichierZYLTraceV5(std::wstring const& chemin) {
  return govane::lecture::estDuFormat(chemin, L"ZYLTrace", L"5.0");
}
metier::ListeObjets fichierZYLTraceV5::traces() const { return govane::lecture::objetsXml(chemin_, Sorte::TraceV5); }
govane::BilanLecture fichierZYLTraceV5::lit(govane::RecoitEvenements const& recoit) const {
  return govane::lecture::litXml(chemin_, Sorte::TraceV5, recoit);
}
govane::BilanLecture fichierZYLTraceV5::stocke(boost::shared_ptr<bd::Sgbd> const& base) const {
  return govane::lecture::stockeXml(base, chemin_, Sorte::TraceV5);
}

fichierZYLTraceReportV1::fichierZYLTraceReportV1(std::wstring const& chemin) : chemin_(chemin) {}
bool fichierZYLTraceReportV1::EstUnFichierZYLTraceReportV1(std::wstring const& chemin) {
  return govane::lecture::estDuFormat(chemin, L"ZYLTraceReport", L"1.0");
}
metier::ListeObjets fichierZYLTraceReportV1::traces() const {
  return govane::lecture::objetsXml(chemin_, Sorte::ReportV1);
}
govane::BilanLecture fichierZYLTraceReportV1::lit(govane::RecoitEvenements const& recoit) const {
  return govane::lecture::litXml(chemin_, Sorte::ReportV1, recoit);
}
govane::BilanLecture fichierZYLTraceReportV1::stocke(boost::shared_ptr<bd::Sgbd> const& base) const {
  return govane::lecture::stockeXml(base, chemin_, Sorte::ReportV1);
}

}  // namespace zyl
