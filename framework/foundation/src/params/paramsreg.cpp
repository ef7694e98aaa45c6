/*
 * Implements a settings set over the registry: sections are subkeys and values are strings.
 * courant_ is the key path in use, and every call closes and reopens that key. sousCles_ caches
 * the subkey names of the current key for Sections and Section, and is refreshed after each move
 * or removal.
 */
#include "zyl/params/paramsreg.h"

#include "zylwin/registry.h"

namespace zyl::params {

namespace {

// Key paths of the set start at the hive, whatever key is open.
std::wstring depuisLaRacine(std::wstring const& chemin) {
  // "Soft\App" becomes "\Soft\App"; a path already starting with a backslash is kept as is.
  return !chemin.empty() && chemin.front() == L'\\' ? chemin : L"\\" + chemin;
}

}  // namespace

ParamsREG::ParamsREG() : registre_(std::make_unique<vcl::TRegistry>()) {}
ParamsREG::~ParamsREG() = default;

// Closes whatever key is open, then opens courant_, creating missing keys only when creer is set.
bool ParamsREG::ouvre(bool creer) const {
  registre_->CloseKey();
  return registre_->OpenKey(depuisLaRacine(courant_), creer);
}

void ParamsREG::litSousCles() { sousCles_ = registre_->GetKeyNames(); }

bool ParamsREG::Load(std::wstring const& cle) {
  racine_ = precedent_ = courant_ = cle;
  bool const ouverte = ouvre(false);
  if (ouverte) litSousCles();
  else sousCles_.clear();
  return ouverte;
}

bool ParamsREG::New(std::wstring const& cle) {
  racine_ = precedent_ = courant_ = cle;
  bool const cree = ouvre(true);
  if (cree) litSousCles();
  else sousCles_.clear();
  return cree;
}

bool ParamsREG::Save(std::wstring const&) const { return Save(); }

bool ParamsREG::Save() const {
  // WriteString has already stored each value, so saving only closes the key and always succeeds.
  registre_->CloseKey();
  return true;
}

void ParamsREG::AddValue(std::wstring const& nom, std::wstring const& valeur) {
  ouvre(true);
  registre_->WriteString(nom, valeur);
}

std::wstring ParamsREG::ReadValue(std::wstring const& nom) {
  return ouvre(false) ? registre_->ReadString(nom) : std::wstring();
}

// Removes both a subkey and a value of that name, then refreshes the cached names.
void ParamsREG::RemoveSection(std::wstring const& nom) {
  if (!ouvre(false)) return;
  registre_->DeleteKey(nom);
  if (registre_->ValueExists(nom)) registre_->DeleteValue(nom);
  litSousCles();
}

void ParamsREG::StartSection(std::wstring const& nom) {
  precedent_ = courant_;
  courant_ += L"\\" + nom;
  ouvre(true);
  litSousCles();
}

void ParamsREG::EndSection() {
  courant_ = precedent_;
  if (ouvre(false)) litSousCles();
  else sousCles_.clear();
}

void ParamsREG::EndAllSections() {
  courant_ = racine_;
  if (ouvre(false)) litSousCles();
  else sousCles_.clear();
}

int ParamsREG::Sections() const { return static_cast<int>(sousCles_.size()); }

// at throws std::out_of_range for an index outside the cached names.
std::wstring ParamsREG::Section(int index) const { return sousCles_.at(static_cast<std::size_t>(index)); }

bool ParamsREG::SectionExists(std::wstring const& nom) {
  if (!ouvre(false)) return false;
  // True for a subkey or a value of that name.
  return registre_->KeyExists(nom) || registre_->ValueExists(nom);
}

}  // namespace zyl::params
