// What the tests of the notes in progress share: the module's form bench,
// no note but the test's own, the list layout of the repository, a virtual
// PDF printer "Quai" and two one-page-per-note templates on it ("journal.xml"
// showing the note's number, "lv.xml" its number and consignee), named in
// "chargeur.xml" with closing allowed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Banc.h"
#include "hurnet/magiclist.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "zyl/chargeur/FenLVEnCours.h"
#include "zyl/textes.h"
#include "zyl/ihm/Listes.h"
#include "zyl/test/EtatDeTest.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

template <class Suite>
class AvecEncours : public AvecFichesChargeur<Suite> {
 protected:
  using Base = AvecFichesChargeur<Suite>;
  using Base::execute;
  using Base::regle;

  void SetUp() override {
    Base::SetUp();
    execute("DELETE FROM lv");
    namespace fs = std::filesystem;
    fs::path const listes = toUtf8(chemins::get(L"listes"));
    fs::create_directories(listes);
    fs::copy_file(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/listes/MagicLvEnCoursChargeur.xml",
                  listes / "MagicLvEnCoursChargeur.xml", fs::copy_options::overwrite_existing);
    ::setenv("ZYL_PDF_PRINTERS", ("Quai=" + pdf_.chemin().string()).c_str(), 1);
    vcl::Printer()->Refresh();
    fs::path const etats(toUtf8(chemins::get(L"etats")));
    fs::create_directories(etats);
    ecritEtatParLigne(etats / "journal.xml", L"Quai", L"numero", false);
    ecritEtatParLigne(etats / "lv.xml", L"Quai", L"numero;# #;destinataire_nom", false);
    regle(L"etats", L"journal", L"journal.xml");
    regle(L"etats", L"lv", L"lv.xml");
    regle(L"encours", L"cloture", L"1");
  }
  void TearDown() override {
    Base::TearDown();
    ::unsetenv("ZYL_PDF_PRINTERS");
    vcl::Printer()->Refresh();
  }

  TFLVEnCours* ouvre() {
    auto* f = new TFLVEnCours();
    f->Show();
    vcl::test::Traite();
    return f;
  }

  // A due note of the demo sender with one parcel; returns its number.
  std::wstring note(std::string const& flux, std::string const& impression, std::string const& destinataire,
                    int grammes = 1000, std::string const& expediteurNom = "DEMO EXPEDITIONS",
                    std::string const& codePostal = "69002") {
    NoteDeTest n;
    n.flux = flux;
    n.impression = impression;
    n.destinataireNom = destinataire;
    n.expediteurNom = expediteurNom;
    n.codePostal = codePostal;
    n.colis = {NoteDeTest::Colis{grammes, "Textile", ""}};
    int const id = creeNote(Base::connexion(), n);
    return toUtf16(Base::valeur("SELECT numero FROM lv WHERE id = " + std::to_string(id)));
  }

  // A field of the listed notes, in list order.
  static std::vector<std::wstring> champs(TFListeLVChargeur const* f, wchar_t const* champ = L"numero") {
    std::vector<std::wstring> v;
    for (int i = 0; i < f->Liste->GetItems()->Count(); ++i) {
      v.push_back(ObjetDe(f->Liste->GetItems(), i)->get(champ).Chaine());
    }
    return v;
  }

  // The documents printed whose title begins so.
  std::vector<std::filesystem::path> documents(std::string const& debutTitre = "") const {
    std::vector<std::filesystem::path> trouves;
    for (auto const& d : std::filesystem::directory_iterator(pdf_.chemin())) {
      if (d.path().extension() == ".pdf" && d.path().filename().string().rfind(debutTitre, 0) == 0) {
        trouves.push_back(d.path());
      }
    }
    return trouves;
  }

  DossierTemporaire pdf_{"pdf"};
};

}  // namespace zyl::test
