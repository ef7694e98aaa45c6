/*
 * Gives the address lists of the module's forms their shared actions: find the address on the
 * current line, open TFAdresse to edit it, and ask before deleting it. The caller supplies the
 * callbacks that refill the list or delete. Framework errors are shown over the form through
 * garde.
 */
#include "ListeAdresses.h"

#include "Garde.h"
#include "hurnet/listbox.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/chargeur/FenAdresse.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/Listes.h"

namespace zyl::chargeur {

boost::shared_ptr<bavrin::adresse> adresseCourante(SListBox const* liste) {
  if (liste->ItemIndex() == -1) return {};
  // A line whose object is not an address also gives null.
  return boost::dynamic_pointer_cast<bavrin::adresse>(ObjetDe(liste->GetItems(), liste->ItemIndex()));
}

void modifieAdresse(vcl::TWinControl* fiche, SListBox const* liste, RappelNotification rappel) {
  // Checked before garde, so with no selection nothing is shown at all.
  if (liste->ItemIndex() == -1) return;
  garde(fiche, [&] {
    auto const adresse = adresseCourante(liste);
    // A selected line without an address becomes a message over the form.
    if (!adresse) throw except::ZYLException(L"Erreur", L"Aucune adresse sur cette ligne.", L"");
    (new TFAdresse(adresse))->ShowLocalModal(fiche, rappel);
  });
}

// Only the "oui" answer runs the caller's callback; "non" does nothing.
void demandeSuppression(vcl::TWinControl* fiche, SListBox const* liste, RappelNotification oui) {
  auto const adresse = adresseCourante(liste);
  if (!adresse) return;
  garde(fiche, [&] {
    ihm::Dialogues::Question(fiche, L"Demande de confirmation",
                             L"Vous allez supprimer l'adresse " + adresse->get(L"libelle").Chaine() +
                                 L".\nÊtes-vous sûr ?",
                             oui, vcl::TNotifyEvent(), L"oui", L"non");
  });
}

}  // namespace zyl::chargeur
