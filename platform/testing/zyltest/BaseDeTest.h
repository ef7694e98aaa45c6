// A fresh database for a test suite, copied from the template that the test
// run built from db/charge.sql, and a small libpq connection to look at it.
//
// The server comes from the environment the test run exports: PGHOST (the
// socket folder), PGPORT, PGUSER, and ZYL_TEST_PGTCPPORT for connections over
// 127.0.0.1 where passwords are checked.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct pg_conn;

namespace zyl::test {

// The rows of a result, every cell as text (nullopt for NULL).
using Ligne = std::vector<std::optional<std::string>>;
using Lignes = std::vector<Ligne>;

// One libpq connection; statements that fail throw std::runtime_error with
// the server's message and the statement.
class Connexion {
 public:
  // Keyword/value parameters as libpq takes them.
  explicit Connexion(const std::vector<std::pair<std::string, std::string>>& parametres);
  ~Connexion();
  Connexion(Connexion&&) noexcept;
  Connexion& operator=(Connexion&&) noexcept;

  Lignes execute(const std::string& sql);
  // The first cell of the first row; throws when there is no row.
  std::optional<std::string> valeur(const std::string& sql);

 private:
  pg_conn* conn_ = nullptr;
};

// Tries a connection and returns the server's refusal, or nothing when it
// connected.
std::optional<std::string> refusConnexion(const std::vector<std::pair<std::string, std::string>>& parametres);

// Whether a session of `base` waits for a lock (an advisory lock, a row
// another transaction holds) within about ten seconds, asked of the server
// through `observatrice`: a test whose other session must be stopped by a
// lock before it goes on. False when none ever waits.
bool attendUneAttenteDeVerrou(Connexion& observatrice);

enum class Saveur {
  Transporteur,     // the carrier's database
  MultiTransporteur // the multi-carrier shipper's: search path base, exp, ihm, public
};

class BaseDeTest {
 public:
  // Creates zyl_t_<suite>_<pid>_<n> from the template zyl_modele (from
  // template0 when the run has no template, see aLeSchema()).
  explicit BaseDeTest(const std::string& suite, Saveur saveur = Saveur::Transporteur);
  // Drops the database, closing whatever is still connected to it.
  ~BaseDeTest();

  BaseDeTest(const BaseDeTest&) = delete;
  BaseDeTest& operator=(const BaseDeTest&) = delete;

  const std::string& nom() const { return nom_; }
  // True when the copy holds the suite's schema and seed.
  bool aLeSchema() const { return aLeSchema_; }

  static std::string hote();          // socket folder
  static std::string port();
  static std::string utilisateur();
  static std::string portTcp();       // for password checks over 127.0.0.1

  // Connection parameters over the socket, for this database.
  std::vector<std::pair<std::string, std::string>> parametres() const;
  Connexion connecte() const;

  // Runs statements as the administrator on the server's "postgres" base
  // (role creation and the like).
  static Lignes administre(const std::string& sql);

 private:
  std::string nom_;
  bool aLeSchema_ = false;
};

// Ends, through a connection of its own, every session of `base` that
// another one waits for (a lock it holds): what a watch does to a test
// whose work waits too long, so that the test fails instead of hanging.
void termineCeQuiEstAttendu(BaseDeTest const& base);

// GoogleTest fixture base: one fresh database per test suite.
//   class MonTest : public zyl::test::AvecBase<MonTest> {};
template <class Suite, Saveur saveur = Saveur::Transporteur>
class AvecBase : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    base_ = std::make_unique<BaseDeTest>(::testing::UnitTest::GetInstance()->current_test_suite()->name(), saveur);
  }
  static void TearDownTestSuite() { base_.reset(); }
  static BaseDeTest& base() { return *base_; }

 private:
  static inline std::unique_ptr<BaseDeTest> base_;
};

}  // namespace zyl::test
