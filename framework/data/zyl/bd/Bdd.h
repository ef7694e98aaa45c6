// The program's connections by name, one of them the default, and their
// creation from section "BDD" of the main parameter file:
//   BDD/General/Defaut        name of the default connection
//   BDD/Bases/<name>/         one sub-section per connection, with
//     TypeBase                connector type ("Postgres")
//     Serveur, Fichier        server and database (%NAME% expanded)
//     Login, Password         user, and its password ciphered
//     Port                    decimal
//     CartographieBaseurl, SuiviBaseurl   service addresses, may be empty
//
// A program calls CreeBases at start, connects Bdd::BD(), and calls
// Bdd::Release at its end. Only the main thread uses the registry.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace zyl::bd {

class Sgbd;

class Bdd {
 public:
  Bdd() = delete;

  // The connection of that name (shared); an unknown name throws
  // except::ZYLException "Erreur" / "La base " + nom + " n'existe pas.".
  static boost::shared_ptr<Sgbd> BD(std::wstring const& nom);
  // The default connection.
  static boost::shared_ptr<Sgbd> BD();
  static std::wstring Defaut();
  // Makes a registered name the default; an unknown name is ignored.
  static void ChangeDefaut(std::wstring const& nom);
  // Registers (or replaces) the connection under the name. The first
  // connection of an empty registry becomes the default.
  static void InitBD(boost::shared_ptr<Sgbd> base, std::wstring const& nom);
  // Forgets the name without disconnecting. The default cannot be removed
  // (except::BDException "On ne peut enlever la base par défaut").
  static void EnleveBD(std::wstring const& nom);
  // The registered names in name order.
  static std::vector<std::wstring> NomsBases();
  // The connections of that connector type, in name order.
  static std::vector<boost::shared_ptr<Sgbd>> BasesType(std::wstring const& type);
  // Disconnects every connected connection and empties the registry; the
  // default's name is kept.
  static void Release();

  // Tests only: empties the registry and forgets the default.
  static void reinitialisePourTest();
};

// For a clerk's workstation: every connection of the registry bounds how
// long its transactions may sit idle holding their locks
// (Sgbd::BorneInactivite), by the setting "zyl.inactivite_poste" (3
// minutes when unset). A workstation cut off in the middle of a save then
// releases, within that time, the notes the other workstations and the
// imports wait for. Its transactions never wait on the clerk (no dialog
// opens between their start and their end); the longest wait inside one
// is the printing of a note's or a pickup's labels, kept clear of the
// bound while they draw, then the print system's acceptance of the job (at
// most 2 minutes), which the default stays above.
void BornePostesDeTravail();

// Creates and registers one unconnected connection per sub-section of
// BDD/Bases, then makes BDD/General/Defaut the default when it names one of
// them. The first use loads the connectors. A failure ends it at once;
// connections registered before it stay.
void CreeBases();

}  // namespace zyl::bd
