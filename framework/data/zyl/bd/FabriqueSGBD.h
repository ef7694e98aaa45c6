// Connector plug-ins and the process-wide registry of their factories.
//
// A connector is a shared library of the connectors folder ("connecteurs",
// files "*.so") exporting two global functions, looked up by their exact
// symbol names:
//   ConstruitSGBD* Createur();   "_Z8Createurv"  its factory, owned by the
//                                                framework from then on
//   std::wstring TypeBase();     "_Z8TypeBasev"  its type name ("Postgres")
// g++ tags a function returning std::wstring with the string ABI
// (_Z8TypeBaseB5cxx11v), so a connector names the symbol explicitly:
//   std::wstring TypeBase() __asm__("_Z8TypeBasev");
// Connector and framework share one compiler, runtime and allocator:
// connections made by the plug-in are destroyed by the framework.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace zyl::bd {

class Sgbd;

// The factory of one connector.
class ConstruitSGBD {
 public:
  // A new, unconnected connection of the connector's class, owned by the
  // caller.
  virtual Sgbd* Cree(std::wstring const& nom, std::wstring const& fichier, std::wstring const& serveur,
                     std::uint16_t port, std::wstring const& login, std::wstring const& password,
                     std::wstring const& cartographieBaseurl, std::wstring const& suiviBaseurl) = 0;
  virtual ~ConstruitSGBD();
};

// The factories by type name (compared exactly). The registry is built at
// the first use of any member by loading every library of the connectors
// folder in listing order; a library of a type already loaded replaces the
// earlier one. The first library that does not load, or lacks an export,
// ends the scan with except::ZYLException: the registry is then not built
// and the next use scans again. Libraries are never unloaded.
class FabriqueSGBD {
 public:
  FabriqueSGBD() = delete;

  // A new, unconnected connection of that type (note the order: serveur and
  // port before fichier). A type that no connector offers throws
  // except::ZYLException "Erreur" / "Ce type de base de données n'est pas
  // supportée : " + type + "\nVérifier la présence des connecteurs.".
  static boost::shared_ptr<Sgbd> Cree(std::wstring const& type, std::wstring const& nom,
                                      std::wstring const& serveur, std::uint16_t port,
                                      std::wstring const& fichier, std::wstring const& login,
                                      std::wstring const& password, std::wstring const& cartographieBaseurl,
                                      std::wstring const& suiviBaseurl);
  // Builds the registry unless it exists.
  static void Init();
  // The registered type names in name order.
  static std::vector<std::wstring> ListeTypes();
  // Registers a factory under the type (taking ownership), replacing an
  // earlier one.
  static void Ajoute(std::wstring const& type, ConstruitSGBD* createur);
  // Forgets the registry and its factories: the next use scans again.
  static void Libere();
};

}  // namespace zyl::bd
