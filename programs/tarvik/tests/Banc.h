// Test support of the multi-carrier printing and import: a fresh
// multi-carrier database as the default connection, a virtual PDF printer
// "Etiquettes", report definitions written into the reports folder and the
// settings file "chargeurmt.xml".
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "vcl/graphics/Printer.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chemins.h"
#include "zyl/params/chargeurmt.h"
#include "zyl/params/parametres.h"
#include "zyl/test/EtatDeTest.h"
#include "zyl/test/Expedition.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Soutien.h"
#include "zyltest/Outils.h"

namespace zyl::quirel::test {

inline std::wstring const SiretEssai = L"90000000400012";

template <class Suite>
class BancTarvik : public BaseExpedition<Suite> {
  using Parent = BaseExpedition<Suite>;

 protected:
  using Parent::valeur;
  void SetUp() override {
    ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
    Parent::SetUp();
    bd::Bdd::InitBD(this->sgbd_, L"essai");
    etats_ = std::filesystem::path(toUtf8(chemins::get(L"etats")));
    std::filesystem::create_directories(etats_);
    std::filesystem::create_directories(pdf_.chemin());
    std::string const imprimantes = "Etiquettes=" + pdf_.chemin().string();
    ::setenv("ZYL_PDF_PRINTERS", imprimantes.c_str(), 1);
    vcl::Printer()->Refresh();
    ecritReglages("<etats><etiquette>etiquette.xml</etiquette><lv>lv.xml</lv>"
                  "<listingConsignation>listing.xml</listingConsignation></etats>");
  }
  void TearDown() override {
    params::Parametres::reinitialisePourTest();
    bd::Bdd::Release();
    Parent::TearDown();
  }

  static void ecritReglages(std::string const& contenu) { zyl::test::ecritConfiguration("chargeurmt.xml", contenu); }

  // A one-page document per row on the test printer: the row's "numero"
  // (or the field named) as text and, for labels, as Code 128.
  void ecritEtat(std::string const& nom, std::wstring const& champ = L"numero", bool code = true) const {
    zyl::test::ecritEtatParLigne(etats_ / nom, L"Etiquettes", champ, code);
  }

  // The PDF files printed, in name order.
  std::vector<std::filesystem::path> pdfs() const {
    std::vector<std::filesystem::path> trouves;
    for (auto const& f : std::filesystem::directory_iterator(pdf_.chemin()))
      if (f.path().extension() == ".pdf") trouves.push_back(f.path());
    std::sort(trouves.begin(), trouves.end());
    return trouves;
  }

  // The round of the stored units (one round in these tests).
  int tournee() const { return std::stoi(valeur("SELECT DISTINCT tournee_id FROM exp.vueum")); }
  std::string nonImprimes() const { return valeur("SELECT count(*) FROM exp.um WHERE dateimpression IS NULL"); }
  std::wstring chemin(std::string const& nom) const { return zyl::test::versWide(etats_ / nom); }

  std::filesystem::path etats_;
  zyl::test::DossierTemporaire pdf_{"pdf"};
  zyl::test::JournalDeTest journal_;
};

}  // namespace zyl::quirel::test
