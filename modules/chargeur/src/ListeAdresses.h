// Internal to the module's forms: what the consignee form and the profile
// do alike with a list of addresses, each line carrying its address.
#pragma once

#include <boost/shared_ptr.hpp>

#include "vcl/system/Event.h"

namespace vcl {
class TObject;
class TWinControl;
}  // namespace vcl

class SListBox;

namespace zyl::bavrin {
class adresse;
}

namespace zyl::chargeur {

using RappelNotification = vcl::Event<vcl::TObject*>;

// The address of the current line; null without one.
boost::shared_ptr<bavrin::adresse> adresseCourante(SListBox const* liste);
// TFAdresse over the form for the address of the current line; the
// callback (the form's refill) runs once the address is stored. Nothing
// without a current line. A framework error is shown over the form.
void modifieAdresse(vcl::TWinControl* fiche, SListBox const* liste, RappelNotification rappel);
// The question "Vous allez supprimer l'adresse <label>." over the form;
// `oui` deletes. Nothing without a current line.
void demandeSuppression(vcl::TWinControl* fiche, SListBox const* liste, RappelNotification oui);

}  // namespace zyl::chargeur
