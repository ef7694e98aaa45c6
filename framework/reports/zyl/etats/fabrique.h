// The shape factory: creates a shape from its kind name ("Fixed",
// "ObjText"...) when a band is read or a shape cloned. Each kind registers
// its creator under its name when the library is loaded:
//   namespace { zyl::etats::EnregistreForme<Fixed> const enregistrement(L"Fixed"); }
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zyl::etats {

class bande;
class forme;

// Makes the shapes of one kind with the kind's (band, name) constructor.
class CreateurForme {
 public:
  virtual std::unique_ptr<forme> Cree(bande* b, std::wstring const& nom) const = 0;

 protected:
  CreateurForme() = default;
  ~CreateurForme() = default;
};

template <class T>
class CreateurDe final : public CreateurForme {
 public:
  std::unique_ptr<forme> Cree(bande* b, std::wstring const& nom) const override {
    return std::make_unique<T>(b, nom);
  }
};

class fabrique {
 public:
  fabrique() = delete;

  // A new shape of that kind (the name compared exactly), for that band and
  // with that name, owned by the caller. A kind that is not registered
  // throws except::MauvaisFormat ("Type", the kind, "forme").
  static std::unique_ptr<forme> CreeForme(bande* b, std::wstring const& type, std::wstring const& nom);
  // The registered kind names, in ascending order of character codes.
  static std::vector<std::wstring> ListeTypes();
  // Drops the table of creators; the next use builds it again from the
  // registrations.
  static void libere();
  // Registers the creator of a kind; the creator must outlive the process's
  // use of the factory (a static object). A second registration of a name
  // replaces the first.
  static void Enregistre(std::wstring const& type, CreateurForme const* createur);
};

// A static object of this type registers kind T under its name.
template <class T>
struct EnregistreForme {
  explicit EnregistreForme(wchar_t const* type) {
    static CreateurDe<T> const createur;
    fabrique::Enregistre(type, &createur);
  }
};

}  // namespace zyl::etats
