// Test support: a connection that records what it is asked to do instead of
// talking to a server.
//
// Every statement (ExecSQL), query (OpenSQL) and transaction step ("BEGIN",
// "COMMIT", "ROLLBACK") goes into journal(), in order. Statements also play
// a tiny server: outside a transaction they are kept at once in
// validees(); inside one they wait and are kept by the commit or dropped
// by the rollback. Queries are answered by the repondeur (an empty result
// by default). A statement containing echec() fails with a BDException.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "zyl/bd/Sgbd.h"

namespace zyl::test {

class SgbdEnregistreur : public bd::Sgbd {
 public:
  using Repondeur = std::function<boost::shared_ptr<bd::Vue>(std::wstring const& requete)>;

  explicit SgbdEnregistreur(std::wstring const& nom = L"principale", std::wstring const& type = L"Test",
                            std::wstring const& fichier = L"zyl", std::wstring const& serveur = L"localhost",
                            std::int16_t port = 5432, std::wstring const& cartographie = L"",
                            std::wstring const& suivi = L"");
  ~SgbdEnregistreur() override;

  void Connecte(std::wstring const& application) override;
  void ConnecteChaine(std::wstring const& chaine) override;
  void Deconnecte() override;
  void ExecSQL(std::wstring const& sql) const override;
  boost::shared_ptr<bd::Vue> OpenSQL(std::wstring const& sql) const override;
  bool EstConnecte() override { return connecte_; }
  std::wstring TypeBase() override { return type_; }
  int largeurMax(std::wstring const& table, std::wstring const& colonne) override;
  std::vector<std::wstring> NomsTables() override { return tables_; }
  std::vector<std::wstring> NomsColonnes(std::wstring const& table) override { return {}; }
  std::wstring SQLCleSuivante(std::wstring const& table) override { return L"nextval('cle_" + table + L"')"; }
  std::wstring SQLCleCourante(std::wstring const& table) override { return L"currval('cle_" + table + L"')"; }
  std::wstring LitteralBooleen(bool valeur) override { return valeur ? L"'t'" : L"'f'"; }
  // Doubles the apostrophes, as a server with standard strings needs.
  std::wstring EchappeChaine(std::wstring const& texte) override;
  void ExecBeginTransaction() const override;
  void ExecCommit() const override;
  void ExecRollback() const override;

  std::vector<std::wstring> const& journal() const { return journal_; }
  std::vector<std::wstring> const& validees() const { return validees_; }
  void oublie() { journal_.clear(); }
  void repondeur(Repondeur r) { repondeur_ = std::move(r); }
  // Statements containing this text fail (empty: none).
  void echec(std::wstring const& morceau) { echec_ = morceau; }
  void echecAuCommit(bool oui) { echecAuCommit_ = oui; }
  // What NomsTables answers: lets a test tell two connectors apart.
  void tables(std::vector<std::wstring> t) { tables_ = std::move(t); }
  std::wstring const& application() const { return application_; }

 private:
  std::wstring type_;
  bool connecte_ = false;
  std::wstring application_;
  std::vector<std::wstring> tables_;
  mutable std::vector<std::wstring> journal_;
  mutable std::vector<std::wstring> validees_;
  mutable std::vector<std::wstring> enAttente_;
  Repondeur repondeur_;
  std::wstring echec_;
  bool echecAuCommit_ = false;
};

}  // namespace zyl::test
