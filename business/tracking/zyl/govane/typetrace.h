// The event types of parcel events (table "visibilitetypetrace"): a
// situation code and a justification code, a label, and whether users see
// the type ("Visible" or "Invisible").
#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/metier/Objet.h"

namespace zyl::govane {

class typetrace : public metier::Objet {
 public:
  enum Visibilite { Visible = 0, Invisible = 1 };

  typetrace(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~typetrace() override;

  // The rows of those ids take the visibility; other rows keep theirs, and
  // ids without a row are ignored. One statement, the ids ascending; an
  // empty set sends nothing. A value outside the enumeration throws
  // except::ZYLException and sends nothing.
  static void ChangeVisibilite(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids, Visibilite visibilite);
  static void RendVisible(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids);
  static void RendInvisible(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids);

  // Every type, and the visible ones (exactly "Visible"), by id.
  static std::vector<boost::shared_ptr<typetrace>> Liste(boost::shared_ptr<bd::Sgbd> const& base);
  static std::vector<boost::shared_ptr<typetrace>> ListeVisibles(boost::shared_ptr<bd::Sgbd> const& base);

  // Situation and justification run together, " - ", the label.
  std::wstring Label() const override;
  // "typetrace".
  std::wstring NomType() const override;
};

}  // namespace zyl::govane
