// Test support: a bare libpq connection behind the database interface, so
// that the base behaviour can be tried against the test server before the
// suite's connector exists. Queries come back as a VueMemoire whose values
// are typed from the column types (integers, booleans, text; NULL as null).
// Failures throw except::BDException with the server's message.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "zyl/bd/Sgbd.h"

struct pg_conn;

namespace zyl::test {

class SgbdLibpq : public bd::Sgbd {
 public:
  using Parametres = std::vector<std::pair<std::string, std::string>>;

  explicit SgbdLibpq(Parametres parametres);
  ~SgbdLibpq() override;

  void Connecte(std::wstring const& application) override;
  void ConnecteChaine(std::wstring const& chaine) override;
  void Deconnecte() override;
  void ExecSQL(std::wstring const& sql) const override;
  boost::shared_ptr<bd::Vue> OpenSQL(std::wstring const& sql) const override;
  bool EstConnecte() override { return conn_ != nullptr; }
  std::wstring TypeBase() override { return L"Libpq"; }
  int largeurMax(std::wstring const&, std::wstring const&) override { return 32; }
  std::vector<std::wstring> NomsTables() override { return {}; }
  std::vector<std::wstring> NomsColonnes(std::wstring const&) override { return {}; }
  std::wstring SQLCleSuivante(std::wstring const& table) override { return L"nextval('cle_" + table + L"')"; }
  std::wstring SQLCleCourante(std::wstring const& table) override { return L"currval('cle_" + table + L"')"; }
  std::wstring LitteralBooleen(bool valeur) override { return valeur ? L"'t'" : L"'f'"; }
  std::wstring EchappeChaine(std::wstring const& texte) override;
  void ExecBeginTransaction() const override { ExecSQL(L"BEGIN"); }
  void ExecCommit() const override { ExecSQL(L"COMMIT"); }
  void ExecRollback() const override { ExecSQL(L"ROLLBACK"); }

 private:
  Parametres parametres_;
  pg_conn* conn_ = nullptr;
};

}  // namespace zyl::test
