#include "zyltest/BaseDeTest.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace zyl::test {

namespace {

std::string variable(const char* nom) {
  const char* v = std::getenv(nom);
  if (v == nullptr || *v == '\0') {
    throw std::runtime_error(std::string(nom) +
                             " is not set: tests that need the database run through scripts/test, "
                             "which starts the test cluster");
  }
  return v;
}

pg_conn* ouvre(const std::vector<std::pair<std::string, std::string>>& parametres) {
  std::vector<const char*> cles, valeurs;
  for (const auto& [k, v] : parametres) {
    cles.push_back(k.c_str());
    valeurs.push_back(v.c_str());
  }
  cles.push_back(nullptr);
  valeurs.push_back(nullptr);
  return PQconnectdbParams(cles.data(), valeurs.data(), 0);
}

std::string identifiant(const std::string& suite) {
  static std::atomic<int> compteur{0};
  std::string nom = "zyl_t_";
  for (char c : suite) {
    nom += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : '_';
  }
  nom = nom.substr(0, 40);
  return nom + "_" + std::to_string(getpid()) + "_" + std::to_string(compteur++);
}

}  // namespace

Connexion::Connexion(const std::vector<std::pair<std::string, std::string>>& parametres) : conn_(ouvre(parametres)) {
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::string message = PQerrorMessage(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    throw std::runtime_error("connection refused: " + message);
  }
}

Connexion::~Connexion() {
  if (conn_ != nullptr) PQfinish(conn_);
}

Connexion::Connexion(Connexion&& autre) noexcept : conn_(autre.conn_) { autre.conn_ = nullptr; }

Connexion& Connexion::operator=(Connexion&& autre) noexcept {
  if (this != &autre) {
    if (conn_ != nullptr) PQfinish(conn_);
    conn_ = autre.conn_;
    autre.conn_ = nullptr;
  }
  return *this;
}

Lignes Connexion::execute(const std::string& sql) {
  std::unique_ptr<PGresult, decltype(&PQclear)> res(PQexec(conn_, sql.c_str()), &PQclear);
  const auto etat = PQresultStatus(res.get());
  if (etat != PGRES_COMMAND_OK && etat != PGRES_TUPLES_OK) {
    throw std::runtime_error(std::string("statement failed: ") + PQerrorMessage(conn_) + "in: " + sql);
  }
  Lignes lignes;
  for (int r = 0; r < PQntuples(res.get()); ++r) {
    Ligne ligne;
    for (int c = 0; c < PQnfields(res.get()); ++c) {
      if (PQgetisnull(res.get(), r, c)) {
        ligne.emplace_back(std::nullopt);
      } else {
        ligne.emplace_back(std::string(PQgetvalue(res.get(), r, c), PQgetlength(res.get(), r, c)));
      }
    }
    lignes.push_back(std::move(ligne));
  }
  return lignes;
}

std::optional<std::string> Connexion::valeur(const std::string& sql) {
  const Lignes lignes = execute(sql);
  if (lignes.empty() || lignes.front().empty()) throw std::runtime_error("no row from: " + sql);
  return lignes.front().front();
}

std::optional<std::string> refusConnexion(const std::vector<std::pair<std::string, std::string>>& parametres) {
  std::unique_ptr<pg_conn, decltype(&PQfinish)> conn(ouvre(parametres), &PQfinish);
  if (PQstatus(conn.get()) == CONNECTION_OK) return std::nullopt;
  return std::string(PQerrorMessage(conn.get()));
}

bool attendUneAttenteDeVerrou(Connexion& observatrice) {
  for (int i = 0; i < 500; ++i) {
    if (observatrice.valeur("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                            "datname = current_database()") != "0")
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void termineCeQuiEstAttendu(BaseDeTest const& base) {
  base.connecte().execute(
      "SELECT pg_terminate_backend(b) FROM pg_stat_activity, unnest(pg_blocking_pids(pid)) AS b "
      "WHERE datname = current_database() AND wait_event_type = 'Lock'");
}

std::string BaseDeTest::hote() { return variable("PGHOST"); }
std::string BaseDeTest::port() { return variable("PGPORT"); }
std::string BaseDeTest::utilisateur() { return variable("PGUSER"); }
std::string BaseDeTest::portTcp() { return variable("ZYL_TEST_PGTCPPORT"); }

Lignes BaseDeTest::administre(const std::string& sql) {
  Connexion admin({{"host", hote()}, {"port", port()}, {"user", utilisateur()}, {"dbname", "postgres"}});
  return admin.execute(sql);
}

BaseDeTest::BaseDeTest(const std::string& suite, Saveur saveur) : nom_(identifiant(suite)) {
  Connexion admin({{"host", hote()}, {"port", port()}, {"user", utilisateur()}, {"dbname", "postgres"}});
  aLeSchema_ = !admin.execute("SELECT 1 FROM pg_database WHERE datname = 'zyl_modele'").empty();
  admin.execute("CREATE DATABASE " + nom_ + " TEMPLATE " + (aLeSchema_ ? "zyl_modele" : "template0"));
  if (saveur == Saveur::MultiTransporteur) {
    admin.execute("ALTER DATABASE " + nom_ + " SET search_path = base, exp, ihm, public");
  }
}

BaseDeTest::~BaseDeTest() {
  try {
    BaseDeTest::administre("DROP DATABASE IF EXISTS " + nom_ + " WITH (FORCE)");
  } catch (const std::exception& e) {
    ADD_FAILURE() << "cannot drop test database " << nom_ << ": " << e.what();
  }
}

std::vector<std::pair<std::string, std::string>> BaseDeTest::parametres() const {
  return {{"host", hote()}, {"port", port()}, {"user", utilisateur()}, {"dbname", nom_}};
}

Connexion BaseDeTest::connecte() const { return Connexion(parametres()); }

}  // namespace zyl::test
