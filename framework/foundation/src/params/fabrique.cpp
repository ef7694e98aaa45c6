/*
 * Keeps a process-wide registry that maps a type name to the builder creating that kind of param.
 * The registry is built lazily with the xml and reg entries. Libere frees it, and the next use
 * rebuilds those defaults. Cree looks a name up and throws MauvaisFormat for an unknown one.
 * Ajoute installs, replaces or removes builders.
 */
#include "zyl/params/fabrique.h"

#include <map>
#include <memory>

#include "zyl/except.h"
#include "zyl/params/paramsreg.h"
#include "zyl/params/paramxml.h"

namespace zyl::params {

namespace {

struct Registre {
  std::map<std::wstring, std::unique_ptr<ConstruitParam>> createurs;
  std::map<std::wstring, std::wstring> descriptions;

  Registre() {
    createurs[L"xml"] = std::make_unique<ConstruitParamXML>();
    descriptions[L"xml"] = L"Fichiers XML";
    createurs[L"reg"] = std::make_unique<ConstruitParamREG>();
    descriptions[L"reg"] = L"Base de registres";
  }
};

std::unique_ptr<Registre>& instance() {
  static std::unique_ptr<Registre> registre;
  return registre;
}

Registre& registre() {
  // Rebuilt here after Libere, so any builder added through Ajoute is lost then.
  if (!instance()) instance() = std::make_unique<Registre>();
  return *instance();
}

}  // namespace

ConstruitParam::~ConstruitParam() = default;

param* ConstruitParamXML::Cree() { return new ParamXml(); }
ConstruitParamXML::~ConstruitParamXML() = default;

param* ConstruitParamREG::Cree() { return new ParamsREG(); }
ConstruitParamREG::~ConstruitParamREG() = default;

param* Fabrique::Cree(std::wstring const& type) {
  auto const trouve = registre().createurs.find(type);
  if (trouve == registre().createurs.end()) throw except::MauvaisFormat(L"TypeParam", type, L"chaîne");
  return trouve->second->Cree();
}

// The registry takes ownership of createur; passing the builder already held leaves it in place,
// and passing null removes the type; descriptions are left unchanged, so ListeTypes and
// ListeFiltres can differ.
void Fabrique::Ajoute(std::wstring const& type, ConstruitParam* createur) {
  auto& place = registre().createurs[type];
  if (place.get() != createur) place.reset(createur);
  if (!place) registre().createurs.erase(type);
}

std::vector<std::wstring> Fabrique::ListeTypes() {
  std::vector<std::wstring> types;
  for (auto const& [type, createur] : registre().createurs) types.push_back(type);
  return types;
}

std::wstring Fabrique::ListeFiltres() {
  std::wstring filtres;
  // Follows key order, so the defaults give "Base de registres|*.reg|Fichiers XML|*.xml|".
  for (auto const& [type, description] : registre().descriptions) filtres += description + L"|*." + type + L"|";
  return filtres;
}

void Fabrique::Libere() { instance().reset(); }

}  // namespace zyl::params
