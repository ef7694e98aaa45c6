// Benchmark support: a bench's connections through the delay proxy, so
// that an import meets a network's round trips while COPY, measured beside
// it, goes through the same proxy.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/except.h"
#include "zyl/test/Retardateur.h"
#include "zyl/test/SgbdCompteur.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"

namespace zyl::test {

// A proxy in front of the test server's socket holding every packet delai
// each way, and through it the connector's connection to the base (named
// application, counted) and a bare libpq connection. When erreur is not
// empty (a connection refused), the benchmark skips with that text.
struct BancReseau {
  BancReseau(BaseDeTest const& base, std::wstring const& application, std::chrono::microseconds delai)
      : retardateur(Retardateur::versSocket(BaseDeTest::hote() + "/.s.PGSQL." + BaseDeTest::port(), delai)) {
    try {
      auto reel = bd::FabriqueSGBD::Cree(L"Postgres", L"reseau", L"127.0.0.1",
                                         static_cast<std::uint16_t>(retardateur->port()), toUtf16(base.nom()),
                                         toUtf16(BaseDeTest::utilisateur()), L"", L"", L"");
      reel->Connecte(application);
      compteur.reset(new SgbdCompteur(reel));
    } catch (except::ZYLException const& e) {
      erreur = toUtf8(e.getMessage());
      return;
    }
    std::string const infos = "hostaddr=127.0.0.1 port=" + std::to_string(retardateur->port()) +
                              " user=" + BaseDeTest::utilisateur() + " dbname=" + base.nom();
    conn.reset(PQconnectdb(infos.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK) erreur = PQerrorMessage(conn.get());
  }
  ~BancReseau() {
    if (compteur) compteur->Deconnecte();
  }
  BancReseau(BancReseau const&) = delete;
  BancReseau& operator=(BancReseau const&) = delete;

  std::unique_ptr<Retardateur> retardateur;
  boost::shared_ptr<SgbdCompteur> compteur;
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn{nullptr, &PQfinish};
  std::string erreur;
};

}  // namespace zyl::test
