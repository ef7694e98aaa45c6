// Test support for lost answers on the test server: a relay in front of the
// server's socket (zyl/test/Relais.h) and connections of the connector
// through it.
#pragma once

#include <memory>
#include <string>

#include "zyl/test/Postgres.h"
#include "zyl/test/Relais.h"

namespace zyl::test {

// A relay in front of the test server's socket.
inline std::unique_ptr<Relais> relaisDeTest() {
  return Relais::versSocket(BaseDeTest::hote() + "/.s.PGSQL." + BaseDeTest::port());
}

// A connection of the connector to the test database through the relay,
// connected.
inline boost::shared_ptr<bd::Sgbd> connecteParRelais(BaseDeTest const& base, Relais const& relais,
                                                     std::wstring const& nom = L"relais") {
  auto sgbd = creePostgres(base, nom);
  sgbd->ConnecteChaine(toUtf16("host=127.0.0.1 port=" + std::to_string(relais.port()) + " dbname=" + base.nom() +
                               " user=" + BaseDeTest::utilisateur() + " sslmode=disable gssencmode=disable"));
  return sgbd;
}

}  // namespace zyl::test
