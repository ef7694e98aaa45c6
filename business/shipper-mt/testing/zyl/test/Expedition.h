// Test support of the multi-carrier library: a fresh multi-carrier database
// per suite (search path base, exp, ihm, public), a connection of the
// connector on it, a bare libpq connection to look at the rows by hand, and
// new transport orders built as the parcel import builds them.
#pragma once

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "zyl/except.h"
#include "zyl/money.h"
#include "zyl/quirel/exp/ot.h"
#include "zyl/test/Postgres.h"
#include "zyltest/BaseDeTest.h"

namespace zyl::quirel::test {

// A parcel as the import hands it over: one order with its texts, amounts
// and lines. The defaults name the seeded carrier and its pickup round.
struct Colis {
  std::wstring expediteur = L"DEMO EXPEDITIONS";
  std::wstring destinataire = L"L'ISLE GOURMANDE";
  std::wstring codepostal = L"95290";
  std::wstring tournee = L"RAMASSE 1";
  std::wstring transporteur = L"Transports Rapides";
  std::wstring siret = L"90000000400012";
  bool portdu = false;
  // Hundredths.
  long long contreremboursement = 0;
  long long valeurdeclaree = 0;
  std::vector<exp::ot::ligneUM> lignes = {{L"Épicerie fine", L"Quai 1", L"", {}, 1, 1000}};
};

// A new order holding the parcel's fields (the "_tag" fields left unset, as
// the import leaves them).
inline boost::shared_ptr<exp::ot> nouvelOT(boost::shared_ptr<bd::Sgbd> const& base, Colis const& colis) {
  boost::shared_ptr<exp::ot> ot(new exp::ot(base, true));
  auto const adresse = [&](std::wstring const& prefixe, std::wstring const& nom, std::wstring const& codepostal) {
    ot->set(prefixe + L"nom", Variant(nom));
    ot->set(prefixe + L"ligne1", Variant(L"1 RUE " + nom));
    ot->set(prefixe + L"ligne2", Variant(L""));
    ot->set(prefixe + L"ligne3", Variant(L""));
    ot->set(prefixe + L"codepostal", Variant(codepostal));
    ot->set(prefixe + L"ville", Variant(L"VILLE " + nom));
    ot->set(prefixe + L"pays", Variant(L"fr"));
    ot->set(prefixe + L"contact_nom", Variant(L""));
    ot->set(prefixe + L"contact_telephone", Variant(L"0400000000"));
    ot->set(prefixe + L"contact_email", Variant(L""));
  };
  adresse(L"adresse_expedition_", colis.expediteur, L"69200");
  adresse(L"adresse_destination_", colis.destinataire, colis.codepostal);
  adresse(L"transporteur_adresse_", colis.transporteur, L"13002");
  ot->set(L"transporteur_nom", Variant(colis.transporteur));
  ot->set(L"transporteur_siren", Variant(colis.siret.substr(0, 9)));
  ot->set(L"transporteur_siret", Variant(colis.siret));
  ot->set(L"transporteur_numerocontrat", Variant(L"CT-0001"));
  ot->set(L"tournee_nom", Variant(colis.tournee));
  ot->set(L"portdu", Variant(colis.portdu));
  ot->set(L"contreremboursement", Variant(money(colis.contreremboursement)));
  ot->set(L"valeurdeclaree", Variant(money(colis.valeurdeclaree)));
  ot->lignesUM = colis.lignes;
  return ot;
}

// The title and message of the except::ZYLException that f throws; a
// failure of the test when it throws none.
struct Erreur {
  std::wstring titre;
  std::wstring message;
};

inline Erreur erreurDe(std::function<void()> const& f) {
  try {
    f();
  } catch (except::ZYLException const& e) {
    return {e.getTitre(), e.getMessage()};
  }
  ADD_FAILURE() << "no ZYLException";
  return {};
}

// One fresh multi-carrier database per suite; every test starts with the
// shipment tables empty and a connected connection of the connector.
template <class Suite>
class BaseExpedition : public zyl::test::AvecBase<Suite, zyl::test::Saveur::MultiTransporteur> {
  using Parent = zyl::test::AvecBase<Suite, zyl::test::Saveur::MultiTransporteur>;

 public:
  static void SetUpTestSuite() {
    Parent::SetUpTestSuite();
    psql_ = std::make_unique<zyl::test::Connexion>(Parent::base().connecte());
  }
  static void TearDownTestSuite() {
    psql_.reset();
    Parent::TearDownTestSuite();
  }

 protected:
  void SetUp() override {
    execute(
        "DELETE FROM exp.ot; DELETE FROM exp.consignation; DELETE FROM exp.tournee;"
        " DELETE FROM exp.transporteur; DELETE FROM exp.adresse;");
    sgbd_->Connecte(L"quirel_test");
  }
  void TearDown() override {
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }

  // Hand-written SQL over libpq.
  static zyl::test::Lignes execute(std::string const& sql) { return psql_->execute(sql); }
  // The first cell, "NULL" for a null.
  static std::string valeur(std::string const& sql) {
    auto const v = psql_->valeur(sql);
    return v ? *v : "NULL";
  }
  static long long nombre(std::string const& sql) { return std::stoll(valeur(sql)); }
  // The first column of every row, joined by ",".
  static std::string colonne(std::string const& sql) {
    std::string texte;
    for (auto const& ligne : execute(sql)) {
      if (!texte.empty()) texte += ",";
      texte += ligne.front() ? *ligne.front() : "NULL";
    }
    return texte;
  }

  // f on a connection of its own, in a transaction committed when f
  // returns, on a thread of its own: another workstation at the same time.
  static std::future<int> enAutreSession(std::function<int(boost::shared_ptr<bd::Sgbd> const&)> f) {
    return std::async(std::launch::async, [f = std::move(f)] {
      auto autre = zyl::test::creePostgres(Parent::base(), L"autre");
      autre->Connecte(L"quirel_test autre");
      autre->BeginTransaction();
      int const resultat = f(autre);
      autre->Commit();
      autre->Deconnecte();
      return resultat;
    });
  }

  // Stores a parcel as the import does; the order's id.
  int stocke(Colis const& colis = {}) { return nouvelOT(sgbd_, colis)->insert(); }

  zyl::test::Installation installation_;
  boost::shared_ptr<bd::Sgbd> sgbd_ = zyl::test::creePostgres(Parent::base());

 private:
  static inline std::unique_ptr<zyl::test::Connexion> psql_;
};

}  // namespace zyl::quirel::test
