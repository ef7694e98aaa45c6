// The address service that never answers: the consignee form waits for the
// client's time-out, then proposes nothing and answers the user again. The
// time-outs are read once per process, hence a program of its own.
#include <chrono>

#include <boost/make_shared.hpp>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/destinataire.h"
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

}  // namespace
