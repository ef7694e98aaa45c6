// A batch of consignment notes as the depot lists it: the closed notes of
// one batch number, sender, frozen flow and closing time, with their count
// ("nblv"), the batch number ("numerolot"), the closing ("datecloture"),
// the sender's full name ("expediteur") and where the flow prints
// ("impression": 'Dépôt' or 'Locale'). Read only: filled from its list
// query.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class lotlv : public metier::Objet {
 public:
  // Which flows: 1 printed at the depot, 2 printed at the sender's, any
  // other value both.
  enum Impression : int { Toutes = 0, Depot = 1, Locale = 2 };

  lotlv(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~lotlv() override;

  // The latest groups of closed, numbered notes whose sender prints at the
  // depot depotImpression, highest batch numbers first: at most nombre
  // groups (not batches: a batch whose notes differ in flow, sender or
  // closing time gives several). A sender name part not empty keeps the
  // senders whose full name holds it, case ignored, "%" and "_" as
  // wildcards. A negative nombre is refused by the database.
  static std::vector<boost::shared_ptr<lotlv>> Liste(boost::shared_ptr<bd::Sgbd> const& base, int depotImpression,
                                                     Impression const& impression, int nombre,
                                                     std::wstring const& expediteur);

  // Field "expediteur".
  std::wstring Label() const override;
  // "lotlv".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
