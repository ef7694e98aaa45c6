// A consignation: the depot's view of one batch of closed notes, one row
// of the view "vueconsignation" (numero, the batch number; datecloture;
// nomcomplet and type of the sender; rapportconsignation; nblv, nbcolis,
// poidstotal in grams). Read only.
#pragma once

#include <string>
#include <vector>

#include "zyl/datetime.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::dossan {

class consignation : public metier::Objet {
 public:
  consignation(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~consignation() override;

  // One page of consignations. Criteria, each inactive at its neutral
  // value: the closing period (a null bound is none), a part of the
  // sender's name and of the number (case ignored, "%" and "_" wildcards),
  // the exact type, only those with rapportconsignation. nombre gets the
  // count of distinct batch numbers of the notes, with their senders, that
  // meet the same conditions, read first by a query that must give exactly
  // one row (else except::ZYLException "Erreur" / "La vue doit contenir une
  // ligne.", nombre unchanged). A page size of 0 sends neither LIMIT nor
  // OFFSET.
  static std::vector<boost::shared_ptr<consignation>> Liste(
      boost::shared_ptr<bd::Sgbd> const& base, int& nombre, datetime const& debut, datetime const& fin,
      std::wstring const& expediteur, std::wstring const& numero, std::wstring const& type,
      bool avecRapportConsignation, unsigned long long limite, unsigned long long decalage,
      metier::tri::ClesTri const& tri);

  // "poidstotalenkg": the weight in kilograms with its unit.
  void CreeChampsCalcules() override;
  // Field "numero".
  std::wstring Label() const override;
  // "consignation".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
