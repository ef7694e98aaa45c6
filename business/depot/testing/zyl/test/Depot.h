// Test support of the depot side: a connected connection of the
// PostgreSQL connector on the suite's fresh database (one per test suite),
// and senders created through the depot library as the depot creates them.
#pragma once

#include <functional>
#include <string>

#include "zyl/test/Postgres.h"

namespace zyl::test {

// Creates a usable sender through zyl::dossan::expediteur::insert with a
// default address in Lyon and a default flow "Messagerie"; returns its id.
int creeExpediteur(boost::shared_ptr<bd::Sgbd> const& sgbd, std::wstring const& reference,
                   std::wstring const& nomcomplet = L"Expéditeur d'essai");

// Creates a closed consignment note of the sender, with frozen addresses
// and flow of its own; returns the note's id.
int creeLv(BaseDeTest const& base, int idexpediteur);

template <class Suite>
class AvecDepot : public AvecBase<Suite> {
 protected:
  using AvecBase<Suite>::base;

  void SetUp() override { sgbd_->Connecte(L"dossan_test"); }
  void TearDown() override {
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }

  // The first cell of a query, read apart from the connection under test.
  static std::string valeur(std::string const& sql) { return base().connecte().valeur(sql).value_or("<null>"); }
  static void execute(std::string const& sql) { base().connecte().execute(sql); }
  // How many rows the query counts.
  static int compte(std::string const& sql) { return std::stoi(valeur(sql)); }

  Installation installation_;
  boost::shared_ptr<bd::Sgbd> sgbd_ = creePostgres(base());
};

}  // namespace zyl::test
