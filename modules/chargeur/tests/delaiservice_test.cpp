// The address service that never answers: the consignee form and the note
// entry form wait for the client's time-out, then propose nothing, keep
// what was typed and answer the user again. The time-outs are read once per
// process, hence a program of its own.
#include <chrono>

#include <boost/make_shared.hpp>

#include "Banc.h"
#include "SaisieLV.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/chargeur/FenSaisieLV.h"
#include "zyl/chargeur/FenTiers.h"

namespace {

using zyl::test::ServiceAdresses;

class DelaiServiceAdressesTest : public zyl::test::AvecFichesChargeur<DelaiServiceAdressesTest> {};

TEST_F(DelaiServiceAdressesTest, LeFormulaireRepondApresLeDelaiSansProposition) {
  regle(L"", L"utiliseBAN", L"1");
  service().regle(1);
  service().repondPour("municipality",
                       ServiceAdresses::reponse({ServiceAdresses::commune("Paris", "75001", "75101", 0.9)}));
  service().muet(true);
  int valides = 0;
  auto* f = new TFTiers(boost::make_shared<zyl::bavrin::destinataire>(sgbd_, true), L"");
  f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent::Of([&](vcl::TObject*) { ++valides; }));
  vcl::test::Traite();

  auto const debut = std::chrono::steady_clock::now();
  f->ville->SetText(L"paris");
  EXPECT_GE(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(900)) << "it waited for the answer";
  EXPECT_EQ(f->ville->GetItems()->Count(), 0);
  EXPECT_EQ(service().requetes().size(), 1u);

  // The form handles what comes next, and the service is asked again.
  service().muet(false);
  f->ville->SetText(L"pari");
  EXPECT_EQ(f->ville->GetItems()->Count(), 1);
  clique(f->Annuler);
  EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), 0);
  EXPECT_EQ(valides, 0);
}

TEST_F(DelaiServiceAdressesTest, LaSaisieDeLVRepondApresLeDelaiEtGardeLaSaisie) {
  regle(L"", L"utiliseBAN", L"1");
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  service().regle(1);
  service().repondPour("municipality",
                       ServiceAdresses::reponse({ServiceAdresses::commune("Paris", "75001", "75101", 0.9)}));
  TFSaisieLV* f = zyl::test::ouvreSaisieLV();
  f->Destinataire->SetText(L"DEST001");
  ASSERT_TRUE(f->pnlChoixAdresse->Visible());
  int const destinataire = f->Destinataire->GetItemIndex();
  ASSERT_NE(destinataire, -1);
  f->AdresseLigne2->SetText(L"BATIMENT C");
  service().muet(true);
  service().requetes();

  // Three letters: the first text the client sends, which gets no answer.
  f->AdresseVille->Clear();
  f->AdresseVille->SetFocus();
  vcl::test::Traite();
  auto const debut = std::chrono::steady_clock::now();
  vcl::test::Tape(L"par");
  vcl::test::Traite();
  EXPECT_GE(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(900)) << "it waited for the answer";
  EXPECT_EQ(service().requetes().size(), 1u);
  EXPECT_EQ(f->AdresseVille->Text(), L"PAR") << "what was typed is kept";
  EXPECT_EQ(f->AdresseVille->GetItems()->Count(), 0);
  EXPECT_EQ(f->AdresseLigne2->Text(), L"BATIMENT C");
  EXPECT_EQ(f->Destinataire->GetItemIndex(), destinataire);
  EXPECT_EQ(f->AdresseLigne1->Text(), L"4 RUE VICTOR HUGO");

  // The next key is handled, and the service, answering again, proposes.
  service().muet(false);
  vcl::test::Tape(L"i");
  vcl::test::Traite();
  EXPECT_EQ(f->AdresseVille->Text(), L"PARI");
  EXPECT_EQ(f->AdresseVille->GetItems()->Count(), 1);
  zyl::test::fermeSaisieLV(f);
  EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), 0);
}

}  // namespace
