/*
 * Points typetrace at the visibilitetypetrace table and hands its visibility changes, listings and
 * label to the shared functions in types.
 */
#include "zyl/govane/typetrace.h"

#include "typesevenement.h"

namespace zyl::govane {

typetrace::typetrace(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

typetrace::~typetrace() = default;

void typetrace::ChangeVisibilite(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids, Visibilite visibilite) {
  // The enum goes to types::changeVisibilite as an int, and any value other than 0 or 1 throws
  // there. An empty ids set sends nothing.
  types::changeVisibilite(*base, L"visibilitetypetrace", ids, visibilite);
}

void typetrace::RendVisible(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids) {
  ChangeVisibilite(base, ids, Visible);
}

void typetrace::RendInvisible(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids) {
  ChangeVisibilite(base, ids, Invisible);
}

std::vector<boost::shared_ptr<typetrace>> typetrace::Liste(boost::shared_ptr<bd::Sgbd> const& base) {
  // Every type, visible or not, in id order.
  return types::liste<typetrace>(base, L"visibilitetypetrace", false);
}

std::vector<boost::shared_ptr<typetrace>> typetrace::ListeVisibles(boost::shared_ptr<bd::Sgbd> const& base) {
  // Only the rows whose visibilite is 'Visible', in id order.
  return types::liste<typetrace>(base, L"visibilitetypetrace", true);
}

std::wstring typetrace::Label() const { return types::label(*this); }

std::wstring typetrace::NomType() const { return L"typetrace"; }

}  // namespace zyl::govane
