// The closed notes the DISPOR tests start from, written straight into the
// suite's own database (closing dates and batch numbers included: the
// server's clock is not the one the tests hold), then loaded as the shipper
// library loads them, with their amounts as money.
//
// Two closing groups: flow 2 from address 10 (notes 101, 102) and flow 4
// from address 11 (notes 103, 104); notes 201 to 205 each make a group of
// their own for the single-note cases.
#pragma once

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zyl/bavrin/lv.h"
#include "zyl/dispor/dispor.h"
#include "zyl/test/Chargeur.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Horloge.h"
#include "zyltest/Outils.h"

namespace zyl::test::dispor {

struct Adresse {
  int id;
  std::string nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, telephone;
};

struct Colis {
  int id;
  std::string numero;
  int poidsdeclare;
  std::optional<int> poidsconstate;
  std::string marchandise;
};

struct Note {
  int id;
  int flux;
  int expedition;
  int destination;
  std::string numero, numerolot;
  bool portdu;
  long long contreremboursement, valeurdeclaree;  // hundredths
  std::optional<std::string> regime, instructions, message;
  std::vector<Colis> colis;
};

inline std::vector<Adresse> const& adresses() {
  static std::vector<Adresse> const a = {
      {10, "DEMO EXPEDITIONS", "12 AV JEAN JAURES", "", "BAT C", "", "69007", "LYON", "fr", ""},
      {11, "DEMO ENTREPOT", "3 RUE DES ENTREPOTS", "QUAI 2", "", "", "69200", "VENISSIEUX", "fr", ""},
      {20, "Hélène Martin", "5 PLACE BELLECOUR", "", "", "", "69002", "LYON", "fr", "0478000000"},
      {21, "BRASSERIE DU NORD", "RUE HAUTE 12", "BP 4", "", "CEDEX", "1000", "BRUXELLES", "BEL", ""},
      {22, "L'ATELIER: BOIS+FER ?", "8 RUE DU PORT", "", "", "", "13002", "MARSEILLE", "fr", "+33 491000000"},
      {23, "Dvořák", "Nám. Míru 1", "", "", "", "12000", "PRAHA", "cz", ""},
  };
  return a;
}

inline std::vector<Note> const& notes() {
  static std::vector<Note> const n = {
      {101,
       2,
       10,
       20,
       "L0000101",
       "J0000042",
       false,
       0,
       0,
       "Express",
       std::nullopt,
       std::nullopt,
       {{1011, "C0001011", 1050, std::nullopt, "Textile"}, {1012, "C0001012", 2000, std::nullopt, "Textile"}}},
      {102,
       2,
       10,
       21,
       "L0000102",
       "J0000042",
       true,
       12550,
       30000,
       "Rapide",
       "Livrer avant 10h",
       "Fragile",
       {{1021, "C0001021", 1500, 1520, "Vaisselle"}, {1022, "C0001022", 5, std::nullopt, "Textile"}}},
      {103,
       4,
       11,
       22,
       "L0000103",
       "J0000043",
       false,
       50,
       0,
       "Normal",
       "Sonner: 2 fois",
       std::nullopt,
       {{1031, "C0001031", 750, std::nullopt, "Pièces détachées"}}},
      {104, 4, 11, 20, "L0000104", "J0000043", false, 0, 0, std::nullopt, std::nullopt, "Rappeler?", {}},
      // The single-note example: no telephone, carriage paid, no amount,
      // express, no texts, its goods equal to the summary, two parcels.
      {201,
       2,
       10,
       21,
       "L0000201",
       "J0000051",
       false,
       0,
       0,
       "Express",
       std::nullopt,
       std::nullopt,
       {{2011, "C0002011", 1000, std::nullopt, "Textile"}, {2012, "C0002012", 1000, std::nullopt, "Textile"}}},
      // The same with 0,50 of cash on delivery.
      {202,
       2,
       10,
       21,
       "L0000202",
       "J0000052",
       false,
       50,
       0,
       "Express",
       std::nullopt,
       std::nullopt,
       {{2021, "C0002021", 1000, std::nullopt, "Textile"}, {2022, "C0002022", 1000, std::nullopt, "Textile"}}},
      // The same with a declared value of 0,01.
      {203,
       2,
       10,
       21,
       "L0000203",
       "J0000053",
       false,
       0,
       1,
       "Express",
       std::nullopt,
       std::nullopt,
       {{2031, "C0002031", 1000, std::nullopt, "Textile"}, {2032, "C0002032", 1000, std::nullopt, "Textile"}}},
      // Texts outside ISO 8859-1.
      {204,
       2,
       10,
       23,
       "L0000204",
       "J0000054",
       false,
       0,
       0,
       "Express",
       "Payer 5 € à la livraison",
       std::nullopt,
       {{2041, "C0002041", 1000, std::nullopt, "Textile"}}},
      // Goods outside ISO 8859-1: the group's summary too.
      {205,
       2,
       10,
       21,
       "L0000205",
       "J0000055",
       false,
       0,
       0,
       "Express",
       std::nullopt,
       std::nullopt,
       {{2051, "C0002051", 1000, std::nullopt, "Œufs frais"}}},
  };
  return n;
}

inline Note const& note(int id) {
  for (Note const& n : notes()) {
    if (n.id == id) return n;
  }
  throw std::out_of_range("no note " + std::to_string(id));
}

inline Adresse const& adresse(int id) {
  for (Adresse const& a : adresses()) {
    if (a.id == id) return a;
  }
  throw std::out_of_range("no address " + std::to_string(id));
}

inline std::string litteral(std::string const& t) {
  std::string r = "'";
  for (char c : t) r += c == '\'' ? std::string("''") : std::string(1, c);
  return r + "'";
}
inline std::string litteral(std::optional<std::string> const& t) { return t ? litteral(*t) : "NULL"; }

// A segment read back: its elements, each a list of components.
using Segment = std::vector<std::vector<std::string>>;
using Segments = std::vector<Segment>;

// The interchange as the tests' own EDIFACT reader splits it (the service
// string of UNA apart).
inline Segments litEdifact(std::filesystem::path const& fichier) {
  char const* source = std::getenv("ZYL_SOURCE_DIR");
  if (source == nullptr) throw std::runtime_error("ZYL_SOURCE_DIR is not set");
  int code = -1;
  std::string const sortie =
      lance({"python3", std::string(source) + "/edi/dispor/tests/lit_edifact.py", fichier.string()}, &code);
  if (code != 0) throw std::runtime_error("lit_edifact.py failed (" + std::to_string(code) + "): " + sortie);
  auto const lu = nlohmann::json::parse(sortie);
  if (lu.at("una").get<std::string>() != ":+,? '") throw std::runtime_error("unexpected UNA: " + sortie);
  return lu.at("segments").get<Segments>();
}

template <class Suite>
class AvecNotesCloturees : public AvecChargeur<Suite> {
 public:
  static void SetUpTestSuite() {
    AvecChargeur<Suite>::SetUpTestSuite();
    std::string sql =
        "SELECT setval('cle_fluxstatique', 100); SELECT setval('cle_adressestatique', 100);"
        "SELECT setval('cle_lv', 1000); SELECT setval('cle_conteneur', 10000);"
        "INSERT INTO fluxstatique (id, libelle, impression) VALUES (2, 'Messagerie', 'Dépôt'), (4, 'Express', "
        "'Locale');";
    for (Adresse const& a : adresses()) {
      sql +=
          "INSERT INTO adressestatique (id, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, "
          "telephone) VALUES (" +
          std::to_string(a.id) + ", " + litteral(a.nom) + ", " + litteral(a.ligne1) + ", " + litteral(a.ligne2) + ", " +
          litteral(a.ligne3) + ", " + litteral(a.ligne4) + ", " + litteral(a.codepostal) + ", " + litteral(a.ville) +
          ", " + litteral(a.pays) + ", " + litteral(a.telephone) + ");";
    }
    for (Note const& n : notes()) {
      sql +=
          "INSERT INTO lv (id, numero, numerolot, idexpediteur, idadresseexpedition, idadressedestination, "
          "idflux, portdu, contreremboursementdeclare, valeurdeclaree, regime, instructions, message, "
          "dateclotureprevue, datecloture) VALUES (" +
          std::to_string(n.id) + ", " + litteral(n.numero) + ", " + litteral(n.numerolot) + ", " +
          std::to_string(AvecChargeur<Suite>::demo()) + ", " + std::to_string(n.expedition) + ", " +
          std::to_string(n.destination) + ", " + std::to_string(n.flux) + ", " + (n.portdu ? "true" : "false") + ", " +
          std::to_string(n.contreremboursement) + ", " + std::to_string(n.valeurdeclaree) + ", " + litteral(n.regime) +
          ", " + litteral(n.instructions) + ", " + litteral(n.message) +
          ", '2026-12-14 00:00:00', '2026-12-14 16:30:00');";
      for (Colis const& c : n.colis) {
        sql += "INSERT INTO conteneur (id, idlv, numero, poidsdeclare, poidsconstate, marchandise) VALUES (" +
               std::to_string(c.id) + ", " + std::to_string(n.id) + ", " + litteral(c.numero) + ", " +
               std::to_string(c.poidsdeclare) + ", " +
               (c.poidsconstate ? std::to_string(*c.poidsconstate) : std::string("NULL")) + ", " +
               litteral(c.marchandise) + ");";
      }
    }
    AvecChargeur<Suite>::execute(sql);
  }

 protected:
  // The notes as the shipper library loads them.
  ::zyl::dispor::Notes charge(std::vector<int> const& ids) const {
    ::zyl::dispor::Notes resultat;
    for (int id : ids) {
      for (auto const& n : bavrin::lv::Cherche(this->sgbd_, id)) resultat.push_back(n);
    }
    if (resultat.size() != ids.size()) throw std::runtime_error("a note of the fixture is missing");
    return resultat;
  }
  // The fixture's two groups, keyed by flow and sending address.
  ::zyl::dispor::Groupes deuxGroupes() const { return {{{4, 11}, charge({103, 104})}, {{2, 10}, charge({101, 102})}}; }
  // One note in a group of its own.
  ::zyl::dispor::Groupes seule(int id) const { return {{{note(id).flux, note(id).expedition}, charge({id})}}; }

  // Generates into the test's folder; returns the file's path.
  std::filesystem::path genere(::zyl::dispor::Groupes const& groupes, std::string const& nom = "dispor.edi") const {
    std::filesystem::path const chemin = dossier_.chemin() / nom;
    ::zyl::dispor::genere(groupes, chemin.wstring());
    return chemin;
  }

  HorlogeFixe horloge_{"2026-12-14 17:05:00"};
  DossierTemporaire dossier_{"dispor"};
};

}  // namespace zyl::test::dispor
