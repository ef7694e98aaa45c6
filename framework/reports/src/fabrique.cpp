/*
 * Maps shape type names to creators and builds shapes by name. Enregistre stores each creator in a
 * process-wide table and, when the factory's instance exists, in that instance too. CreeForme and
 * ListeTypes go through table(), which copies the registrations into a new instance when none
 * exists. libere drops the instance, and the next use rebuilds it.
 */
#include "zyl/etats/fabrique.h"

#include <map>

#include "zyl/etats/forme.h"
#include "zyl/except.h"

namespace zyl::etats {

namespace {

using Table = std::map<std::wstring, CreateurForme const*>;

// Every registration made since the library was loaded.
Table& enregistrements() {
  // A function-local static is built at its first call, so registrations made while other files'
  // globals are constructed find it ready.
  static Table table;
  return table;
}

// The factory's instance: built from the registrations at first use,
// dropped by libere.
std::unique_ptr<Table>& instance() {
  static std::unique_ptr<Table> table;
  return table;
}

Table& table() {
  std::unique_ptr<Table>& t = instance();
  if (!t) t = std::make_unique<Table>(enregistrements());
  return *t;
}

}  // namespace

std::unique_ptr<forme> fabrique::CreeForme(bande* b, std::wstring const& type, std::wstring const& nom) {
  Table const& t = table();
  auto const trouve = t.find(type);
  // An unregistered type throws MauvaisFormat.
  if (trouve == t.end()) throw except::MauvaisFormat(L"Type", type, L"forme");
  return trouve->second->Cree(b, nom);
}

std::vector<std::wstring> fabrique::ListeTypes() {
  std::vector<std::wstring> noms;
  // The map is ordered, so names come out sorted.
  for (auto const& [nom, createur] : table()) noms.push_back(nom);
  return noms;
}

void fabrique::libere() { instance().reset(); }

void fabrique::Enregistre(std::wstring const& type, CreateurForme const* createur) {
  enregistrements()[type] = createur;
  // Keeps a live instance in step with the registrations; a repeated type name replaces the
  // earlier creator.
  if (instance()) (*instance())[type] = createur;
}

}  // namespace zyl::etats
