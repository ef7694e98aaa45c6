// Operations: text shapes that print a value computed from the values
// another shape of the report has published (a data-bound text, typically):
// a total in a group footer, a summary or a page footer. An operation finds
// its shape by name in its band, then in the band's master band, observes
// it, combines each value received into its running value, and prints and
// restarts that value each time it is drawn.
//
// Keys after the text shape's: "FormName", "NbDecimales"; "TypeValeur"
// (the running value's starting kind) is read but not written; Accumulate
// adds "TypeOperation".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zyl/etats/Text.h"
#include "zyl/etats/fabrique.h"
#include "zyl/observateur.h"
#include "zyl/variant.h"

namespace zyl::etats {

class Operation : public Text, public virtual observateur {
 public:
  using Text::Text;
  // Leaves the observers of the shape it is linked to.
  ~Operation() override;

  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  // The running value, then restarted at the zero of its kind (a money
  // total keeps its cents from one group to the next). A floating value
  // prints with the set decimals, or with at most six significant digits
  // when they are negative.
  std::wstring getString() const override;
  // Combines a received value into the running value.
  virtual void MakeOp(Variant const& valeur) const = 0;
  // Hands the message's value to MakeOp.
  void Message(MsgObs const& message) const override;
  void Avancement(int avancement) override;
  void Annule() override;

  std::wstring const& getFormName() const { return nomForme_; }
  // An empty name throws except::ZYLException "Forme operation" and changes
  // nothing; any other name is stored and linked.
  void setFormName(std::wstring const& nom);
  // Links to the shape of that name (band, then master band), leaving the
  // shape linked before; a name that is not found is logged and changes
  // nothing.
  void Lier(std::wstring const& nom);
  // The names the operation may be linked to.
  std::vector<std::wstring> LiensPossibles() const;

  int getNbDecimales() const { return nbDecimales_; }
  void setNbDecimales(int decimales) { nbDecimales_ = decimales; }
  Variant const& getValeur() const { return valeur_; }

 protected:
  mutable Variant valeur_;

 private:
  void delie();

  std::wstring nomForme_;
  int nbDecimales_ = -1;
  // The shape observed, and a hold that tells whether it still exists.
  forme* lien_ = nullptr;
  std::weak_ptr<void const> vieLien_;
};

// Adds the values up (kind of operation 0); any other kind adds nothing.
class Accumulate : public Operation {
 public:
  using Operation::Operation;

  std::wstring getTypeName() const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  void MakeOp(Variant const& valeur) const override;

  int getType() const { return type_; }
  void setType(int type) { type_ = type; }

 private:
  int type_ = 0;
};

using CreateAccumulate = CreateurDe<Accumulate>;

}  // namespace zyl::etats
