/*
 * Reads and hides the session sender's messages: Liste loads those whose window from debut to fin
 * (open when fin is null) holds now, by emetteur then debut, and Masquer sets fin to now, so the
 * next Liste leaves that message out.
 */
#include "zyl/bavrin/message.h"

#include "zyl/bavrin/session.h"
#include "zyl/bd/Sgbd.h"

namespace zyl::bavrin {

message::message(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

message::~message() = default;

metier::ListeObjets message::Liste(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListe<message>(
      base,
      L"SELECT * FROM vuemessage WHERE NOW() >= debut AND (fin >= NOW() OR fin IS NULL) AND idexpediteur = " +
          session::instance().sqlIdExpediteur() + L" ORDER BY emetteur, debut;",
      nullptr);
}

void message::Masquer(boost::shared_ptr<bd::Sgbd> const& base, int id) {
  // The sender condition keeps another sender's message unchanged; an unmatched id updates no row.
  base->ExecSQL(L"UPDATE message SET fin = NOW() WHERE id = " + std::to_wstring(id) +
                L" AND idexpediteur = " + session::instance().sqlIdExpediteur());
}

std::wstring message::Label() const { return get(L"corps").Chaine(); }

std::wstring message::NomType() const { return L"message"; }

}  // namespace zyl::bavrin
