/*
 * Points typetracereport at the visibilitetypetracereport table and hands its visibility changes,
 * listings and label to the shared functions in types.
 */
#include "zyl/govane/typetracereport.h"

#include "typesevenement.h"

namespace zyl::govane {

typetracereport::typetracereport(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

typetracereport::~typetracereport() = default;

void typetracereport::ChangeVisibilite(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids, Visibilite visibilite) {
  // The enum goes to types::changeVisibilite as an int; values other than 0 and 1 throw, and an
  // empty set of ids sends nothing.
  types::changeVisibilite(*base, L"visibilitetypetracereport", ids, visibilite);
}

void typetracereport::RendVisible(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids) {
  ChangeVisibilite(base, ids, Visible);
}

void typetracereport::RendInvisible(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids) {
  ChangeVisibilite(base, ids, Invisible);
}

std::vector<boost::shared_ptr<typetracereport>> typetracereport::Liste(boost::shared_ptr<bd::Sgbd> const& base) {
  // Every report type, visible or not, ordered by id ascending.
  return types::liste<typetracereport>(base, L"visibilitetypetracereport", false);
}

std::vector<boost::shared_ptr<typetracereport>> typetracereport::ListeVisibles(boost::shared_ptr<bd::Sgbd> const& base) {
  // Only the rows whose visibilite equals 'Visible', still ordered by id.
  return types::liste<typetracereport>(base, L"visibilitetypetracereport", true);
}

std::wstring typetracereport::Label() const { return types::label(*this); }

std::wstring typetracereport::NomType() const { return L"typetracereport"; }

}  // namespace zyl::govane
