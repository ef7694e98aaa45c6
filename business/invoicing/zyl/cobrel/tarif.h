// A sender's price-list entry: one row of table valo.tarif (reference,
// libelle, valeur, idexpediteur), listed from the view valo.vuetarif, which
// adds the sender's name "expediteur". Prices are stored as whole
// hundredths; "valeur" is money once loaded.
//
// insert, update and erase send their statement at once on the entry's own
// connection and change nothing else in the object; no operation opens a
// transaction. Errors of the connection reach the caller unchanged.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"
#include "zyl/money.h"

namespace zyl {
class observateur;
}
namespace zyl::bd {
class VueCSV;
}

namespace zyl::dossan {

class tarif : public metier::Objet {
 public:
  using Entrees = std::vector<boost::shared_ptr<metier::Objet>>;

  tarif(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}
  ~tarif() override = default;

  // The entries whose sender's name and reference contain the texts in any
  // case ("%" and "_" staying wildcards; empty: any), by sender and
  // reference when there is no sort key.
  static std::vector<boost::shared_ptr<tarif>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                     std::wstring const& expediteur, std::wstring const& reference,
                                                     metier::tri::ClesTri const& tri);

  // Imports a CSV price list with the columns reference, libelle, valeur
  // (the price in currency units, "." or a lone "," as decimal point) and
  // expediteur (the sender's full name). A missing column throws
  // except::ZYLException ("Erreur à l'importation", "Le champs obligatoire
  // <colonne> n'est pas présent") before any row is read. Each row is then
  // inserted or rejected on its own (a price that is not a number, a sender
  // that no single sender bears, a row shorter than the header, a refusal
  // of the server), its line copied to the matching stream and its count
  // increased; the counts start from the caller's values.
  static void importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& importees,
                      int& rejetees, std::wostream& fluxImportees, std::wostream& fluxRejetees,
                      observateur* obs);

  // Changes of price of a selection of entries, one statement each, on the
  // first entry's connection; an empty selection sends nothing. The objects
  // keep their old price: reload them. A percentage or an amount that is
  // not a finite number throws except::ZYLException ("Erreur", "Valeur
  // numérique incorrecte") and sends nothing.
  // Raises by the percentage (whole percentages computed in integers by
  // the server).
  static void augmentationParPourcentage(Entrees const& entrees, double pourcentage);
  // Raises by an amount in currency units.
  static void augmentationParValeur(Entrees const& entrees, double valeur);
  // Rounds to the nearest tenth of the currency unit, halves away from zero,
  // exactly over the whole column. When one rounded price lies beyond the
  // column, throws except::ZYLException ("Erreur", "Prix hors limites une
  // fois arrondi : " + that price, as "12,35 €") and changes no price.
  static void arrondirValeur(Entrees const& entrees);
  // Sets the price.
  static void modifieTarif(Entrees const& entrees, money valeur);

  // valeur as money.
  void FixeTypeReels() override;
  std::wstring Label() const override { return get(L"libelle").Chaine(); }
  std::wstring NomType() const override { return L"tarif"; }

  // Inserts the entry (valeur as hundredths); returns 0, the new key is not
  // read back.
  int insert() override;
  // Rewrites the entry of field id.
  void update() override;
  // Deletes the entry of field id.
  void erase() override;
};

}  // namespace zyl::dossan
