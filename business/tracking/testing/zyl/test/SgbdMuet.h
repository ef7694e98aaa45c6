// A connection that never connects, for the programs that read tracking
// files without a database (benchmarks, fuzz targets and their replay): the
// readers build their events on the default connection, which must be
// registered. Statements and queries refuse; texts are escaped by doubling
// the apostrophes.
#pragma once

#include <string>
#include <vector>

#include <boost/algorithm/string/replace.hpp>
#include <boost/make_shared.hpp>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/except.h"

namespace zyl::test {

class SgbdMuet : public bd::Sgbd {
 public:
  SgbdMuet() : Sgbd(L"muet", L"", L"", 0, L"", L"") {}

  void Connecte(std::wstring const&) override { refuse(); }
  void ConnecteChaine(std::wstring const&) override { refuse(); }
  void Deconnecte() override {}
  void ExecSQL(std::wstring const&) const override { refuse(); }
  boost::shared_ptr<bd::Vue> OpenSQL(std::wstring const&) const override { refuse(); }
  bool EstConnecte() override { return false; }
  std::wstring TypeBase() override { return L"Muet"; }
  int largeurMax(std::wstring const&, std::wstring const&) override { return 32; }
  std::vector<std::wstring> NomsTables() override { return {}; }
  std::vector<std::wstring> NomsColonnes(std::wstring const&) override { return {}; }
  std::wstring SQLCleSuivante(std::wstring const&) override { return {}; }
  std::wstring SQLCleCourante(std::wstring const&) override { return {}; }
  std::wstring LitteralBooleen(bool valeur) override { return valeur ? L"'t'" : L"'f'"; }
  std::wstring EchappeChaine(std::wstring const& texte) override {
    return boost::algorithm::replace_all_copy(texte, L"'", L"''");
  }
  void ExecBeginTransaction() const override { refuse(); }
  void ExecCommit() const override { refuse(); }
  void ExecRollback() const override {}

  // Registers a new muted connection as the process's default.
  static void enregistre() { bd::Bdd::InitBD(boost::make_shared<SgbdMuet>(), L"muet"); }

 private:
  [[noreturn]] static void refuse() { throw except::BDException(L"muet", L"Connexion muette", L""); }
};

}  // namespace zyl::test
