/*
 * One shared subject, made on first use; annonce sends its observers a text as an Info log
 * message.
 */
#include "zyl/ihm/Statut.h"

#include "zyl/log.h"

namespace zyl::ihm::statut {

sujet& observateurs() {
  static sujet abonnes;
  return abonnes;
}

void annonce(std::wstring const& texte) { observateurs().notifie(log::MsgLog(texte, log::Info)); }

}  // namespace zyl::ihm::statut
