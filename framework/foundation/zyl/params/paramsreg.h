// A parameter set kept under a key of the current user's registry: a section
// is a sub-key of the current key, a value a string value of it.
//
// The position is a key path under the set's root key; only one level of
// parent is remembered, so nested sections are left with EndAllSections.
// Every value operation acts on the key of the current path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zyl/params/param.h"

namespace vcl {
class TRegistry;
}

namespace zyl::params {

class ParamsREG : public param {
 public:
  // On the registry the platform keeps for the current user.
  ParamsREG();
  ~ParamsREG() override;
  ParamsREG(ParamsREG const&) = delete;
  ParamsREG& operator=(ParamsREG const&) = delete;

  // The root, previous and current paths become the key path; true when the
  // key exists (it is not created, and the set stays empty otherwise).
  bool Load(std::wstring const& cle) override;
  // The same, creating the key; true when it exists afterwards.
  bool New(std::wstring const& cle) override;
  // The registry keeps every change at once: closes the key, true.
  bool Save(std::wstring const& fichier) const override;
  bool Save() const override;

  // Writes a string value, creating the current key when missing.
  void AddValue(std::wstring const& nom, std::wstring const& valeur) override;
  // A missing value (or key) reads as empty text.
  std::wstring ReadValue(std::wstring const& nom) override;
  // Deletes the sub-key of that name of the current key, with all it holds,
  // and the value of that name; the position stays.
  void RemoveSection(std::wstring const& nom) override;
  // Into the sub-key (created when missing); the current path becomes the
  // previous one.
  void StartSection(std::wstring const& nom) override;
  // Back to the previous path (one level only: a second EndSection stays).
  void EndSection() override;
  // Back to the root path.
  void EndAllSections() override;
  // The sub-key names read when the position last moved.
  int Sections() const override;
  std::wstring Section(int index) const override;
  // Whether the current key has a sub-key or a value of that name.
  bool SectionExists(std::wstring const& nom) override;

  using param::AddValue;
  using param::ReadValue;

  std::wstring const& CheminCourant() const { return courant_; }

 private:
  // Makes the key of the current path the open key; false when it does not
  // exist and was not to be created.
  bool ouvre(bool creer) const;
  void litSousCles();

  std::unique_ptr<vcl::TRegistry> registre_;
  std::wstring racine_;
  std::wstring precedent_;
  std::wstring courant_;
  std::vector<std::wstring> sousCles_;
};

}  // namespace zyl::params
