// The protocol both framework base forms share: counted while they exist,
// dragged by their title strip, closed by `validate` or `cancel`, shown
// plainly, over a parent control that stays disabled until they close
// (ShowLocalModal), or modally with a completion callback; once closed they
// free themselves.
//
// A completion callback runs only for a form closed through `validate`:
// from DoClose (after the parent is enabled again) for a non-modal form,
// after the loop for ShowModalWithEvent.
//
// With nobody to answer (no display, no form hook) a modal framework form
// never blocks: it logs its title and text and closes at once, cancelled
// when it has an "Annuler" or "Non" button, else as validated.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "vcl/forms/Form.h"

class SPanel;
class SButtonGlyph;

namespace zyl::etats {
class etat;
}

namespace zyl::ihm {

class CadreFiche : public vcl::TForm {
 public:
  ~CadreFiche() override;

  // Modal: the modal result becomes 1 (OK); otherwise the form is marked
  // validated and closed. Subclasses do their own work, then call this.
  virtual void validate();
  // Modal: the modal result becomes 2 (Cancel); otherwise the form closes.
  virtual void cancel();

  // Shows the form and returns at once; `parent` (may be null) stays
  // disabled until the form closes, and any other form shown over it since
  // (a message its callback showed) has closed too.
  void ShowLocalModal(vcl::TWinControl* parent, vcl::TNotifyEvent rappel);
  // The modal loop; the callback runs after it when its result is 1.
  int ShowModalWithEvent(vcl::TNotifyEvent rappel);
  int ShowModal() override;

  // Prints the report on the named printer with the form as parent: a
  // printer the machine does not know opens the print settings, another
  // failure a message (GereImpressions::Imprime).
  void Imprime(boost::shared_ptr<etats::etat> etat, std::wstring const& imprimante);

  void BnCloseClick(vcl::TObject* sender);
  void TitreMouseDown(vcl::TObject* sender, vcl::TMouseButton bouton, vcl::TShiftState etat, int x, int y);
  void TitreMouseMove(vcl::TObject* sender, vcl::TShiftState etat, int x, int y);

  SPanel* Titre = nullptr;
  SButtonGlyph* BnClose = nullptr;

 protected:
  // `nom` is the form's component name, for the log lines.
  CadreFiche(vcl::TComponent* owner, std::wstring const& nom);

  void DoClose(vcl::TCloseAction& action) override;
  // The window takes the title strip's text as its own title, so that the
  // desktop (its task bar, a tool finding a window by name) shows it too.
  void DoShow() override;
  bool EstModale() const { return FormState().Contains(vcl::fsModal); }

  // What a form with nobody to answer logs after its title.
  virtual std::wstring TexteSansReponse() const { return {}; }
  // Whether a form with nobody to answer closes cancelled: by default when
  // it shows an "Annuler" or "Non" button.
  virtual bool AnnuleSansReponse() const;

  // The title strip with its close glyph (right) and the handlers above.
  void creeTitre(int hauteur, vcl::TColor couleur);

 private:
  int fermeSansReponse();

  int origineX_ = 0;
  int origineY_ = 0;
  vcl::TNotifyEvent rappel_;
  bool localModale_ = false;
  vcl::TWinControl* parent_ = nullptr;
  bool valide_ = false;
};

}  // namespace zyl::ihm
