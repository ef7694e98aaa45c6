// The event types of note reports (table "visibilitetypetracereport"): a
// situation code and a justification code, a label, and whether users see
// the type ("Visible" or "Invisible").
#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/metier/Objet.h"

namespace zyl::govane {

class typetracereport : public metier::Objet {
 public:
  enum Visibilite { Visible = 0, Invisible = 1 };

  typetracereport(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~typetracereport() override;

  // The rows of those ids take the visibility; other rows keep theirs, and
  // ids without a row are ignored. One statement, the ids ascending; an
  // empty set sends nothing. A value outside the enumeration throws
  // except::ZYLException and sends nothing.
  static void ChangeVisibilite(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids, Visibilite visibilite);
  static void RendVisible(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids);
  static void RendInvisible(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids);

  // Every type, and the visible ones (exactly "Visible"), by id.
  static std::vector<boost::shared_ptr<typetracereport>> Liste(boost::shared_ptr<bd::Sgbd> const& base);
  static std::vector<boost::shared_ptr<typetracereport>> ListeVisibles(boost::shared_ptr<bd::Sgbd> const& base);

  // Situation and justification run together, " - ", the label.
  std::wstring Label() const override;
  // "typetracereport".
  std::wstring NomType() const override;
};

}  // namespace zyl::govane
