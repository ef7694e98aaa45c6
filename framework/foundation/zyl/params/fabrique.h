// The factory of parameter back-ends: one creator per type name (a file's
// extension), "xml" for ParamXml and "reg" for ParamsREG by default.
#pragma once

#include <string>
#include <vector>

namespace zyl::params {

class param;

// Makes one kind of back-end.
class ConstruitParam {
 public:
  // A new back-end, owned by the caller.
  virtual param* Cree() = 0;
  virtual ~ConstruitParam();
};

class ConstruitParamXML : public ConstruitParam {
 public:
  param* Cree() override;
  ~ConstruitParamXML() override;
};

class ConstruitParamREG : public ConstruitParam {
 public:
  param* Cree() override;
  ~ConstruitParamREG() override;
};

// One per process, created at first use with the two default types.
class Fabrique {
 public:
  Fabrique() = delete;

  // A new back-end (owned by the caller) of exactly that type name, compared
  // case-sensitively. An unknown type throws except::MauvaisFormat with
  // "TypeParam", the type and "chaîne".
  static param* Cree(std::wstring const& type);
  // Registers the creator of a type (the factory owns it), replacing and
  // destroying an earlier one. No description is added, so the type is not
  // in ListeFiltres.
  static void Ajoute(std::wstring const& type, ConstruitParam* createur);
  // The registered types in order ("reg", "xml").
  static std::vector<std::wstring> ListeTypes();
  // A file-dialog filter: for each described type in order, its description,
  // "|*.", the type and "|" ("Base de registres|*.reg|Fichiers XML|*.xml|").
  static std::wstring ListeFiltres();
  // Destroys the factory and its creators; the next use starts afresh.
  static void Libere();
};

}  // namespace zyl::params
