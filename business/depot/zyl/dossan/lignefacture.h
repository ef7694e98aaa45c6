// An invoice line of a depot consignment note: a priced service
// ("reference", "libelle", "quantite", unit price "puht" excluding tax) of
// the note "lv_id", one row of the view "facture.vuelignefacture". The
// lines are kept by the procedures of the database's schema "facture";
// amounts travel in hundredths.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::dossan {

class lignefacture : public metier::Objet {
 public:
  lignefacture(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~lignefacture() override;

  // The note's lines, by label when no key is given.
  static std::vector<boost::shared_ptr<lignefacture>> Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv,
                                                            metier::tri::ClesTri const& tri);
  // Deletes the lines given as (note, line) pairs, in ascending order, as
  // one two-dimensional array; the empty set is sent too. Lines of an
  // invoice no longer a draft are the database's to keep.
  static void eraseListe(boost::shared_ptr<bd::Sgbd> const& base, std::set<std::pair<int, int>> const& lignes);
  // The lines of an invoice print-out: one per service (same label,
  // reference and unit price), in order of first appearance, adding up
  // quantities and amounts ("montantht" = unit price × quantity); a service
  // whose reference holds "FORFAIT" counts once. The objects are the
  // caller's own, changed in place.
  static metier::ListeObjets groupe(metier::ListeObjets const& lignes);

  // "puht" becomes money unless null or empty; nothing else is converted.
  void FixeTypeReels() override;
  // Field "reference".
  std::wstring Label() const override;
  // "lignefacture".
  std::wstring NomType() const override;
  // CALL facture.insere_lignefacture(lv_id, reference, libelle, quantite,
  // valeur in hundredths); gives 0.
  int insert() override;
  // CALL facture.modification_lignefacture(lv_id, id, reference, libelle,
  // quantite, valeur in hundredths).
  void update() override;

 private:
  // ", 'reference'::character varying, 'libelle'::character varying,
  // quantite, valeur);": the arguments both calls end with.
  std::wstring finAppel() const;
};

}  // namespace zyl::dossan
