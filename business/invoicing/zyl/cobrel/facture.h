// One invoice of the depot, read from the view facture.vuefacture (every
// column a field): "numero", "etat" ("Brouillon", "Émise" or "Réglée"),
// the amounts "montantht" and "montantttc" as money, the dates of creation
// and issue and the debtor's name "debiteurnomcomplet". Loading adds
// "premierelettreetat", the first letter of the state.
//
// The invoicing library reads invoices and deletes drafts; no operation
// creates an invoice or changes its state, and none opens a transaction.
// Errors of the connection reach the caller unchanged.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/datetime.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::dossan {

class facture : public metier::Objet {
 public:
  // The state filter of Liste; any other value selects every state.
  enum etat : int { Brouillon = 0, Emise = 1, Reglee = 2, TousEtats = -1 };

  facture(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}
  ~facture() override = default;

  // The invoices created and issued within the periods (a null bound leaves
  // that side open), whose debtor's name contains the text in any case ("%"
  // and "_" staying wildcards; empty: any debtor) and in that state; by
  // debtor then newest first when there is no sort key.
  static std::vector<boost::shared_ptr<facture>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                       datetime const& debutCreation, datetime const& finCreation,
                                                       datetime const& debutEmission, datetime const& finEmission,
                                                       etat const& etatFacture, std::wstring const& debiteur,
                                                       metier::tri::ClesTri const& tri);
  // The distinct debtor names that are not empty.
  static std::set<std::wstring> ListeDebiteurs(boost::shared_ptr<bd::Sgbd> const& base);

  // The amounts as money.
  void FixeTypeReels() override;
  // premierelettreetat; no estinactif.
  void CreeChampsCalcules() override;
  std::wstring Label() const override { return get(L"numero").Chaine(); }
  std::wstring NomType() const override { return L"facture"; }

  // Deletes the invoice while it is a draft. One loaded in another state
  // throws except::ZYLException ("Erreur", "Seuls les brouillons de facture
  // sont supprimables.") and sends nothing. The statement deletes only a
  // draft: an invoice issued since it was loaded stays, with a warning in
  // the log. It runs in the caller's transaction or in one of its own: a
  // lost answer is the link's error with nothing deleted.
  void erase() override;
};

}  // namespace zyl::dossan
