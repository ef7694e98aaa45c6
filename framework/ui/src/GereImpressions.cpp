/*
 * Prints a report on the given printer; a BadPrinter error opens that report's print settings over
 * the parent instead, and other framework errors show as a message.
 */
#include "zyl/ihm/GereImpressions.h"

#include "zyl/etats/etat.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/FicheParamImpression.h"

namespace zyl::ihm::GereImpressions {

void Imprime(vcl::TWinControl* parent, boost::shared_ptr<etats::etat> etat, std::wstring const& imprimante) {
  try {
    etat->Imprime(imprimante);
  } catch (except::BadPrinter const&) {
    ParamImpression(etat, parent);
  } catch (except::ZYLException const& e) {
    Dialogues::Message(parent, e.getTitre(), e.getMessage(), vcl::TNotifyEvent());
  }
}

}  // namespace zyl::ihm::GereImpressions
