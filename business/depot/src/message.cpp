/*
 * Stores messages for senders in the message table: creating one, creating one per sender for
 * several senders at once, updating and deleting, each as one SQL statement built from the
 * object's named fields read through get. Both inserts call valide first, which throws a
 * ZYLException at the first broken rule, so nothing is written for an invalid message. insertion
 * builds the INSERT both inserts share but leaves its VALUES list open, so the single insert can
 * close it with RETURNING and the bulk one with a plain close per sender. update and erase take
 * the id through IdPourEcriture.
 */
#include "zyl/dossan/message.h"

#include <sstream>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/stringutils.h"

namespace zyl::dossan {

message::message(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

message::~message() = default;

std::vector<boost::shared_ptr<message>> message::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur) {
  return metier::ChargeListeTypee<message>(
      base,
      L"SELECT * FROM vuemessage WHERE emetteur = 'Transporteur' AND idexpediteur = " + std::to_wstring(idexpediteur) +
          L" ORDER BY id;",
      nullptr);
}

std::vector<std::wstring> message::ListeTypes() {
  return {L"Nouveaute", L"Information", L"Maintenance", L"Avertissement"};
}

std::wstring message::texte(std::wstring const& nom) const { return get(nom).Chaine(); }

std::wstring message::date(std::wstring const& nom) const {
  std::wostringstream flux;
  // The date is written between single quotes, ready to stand as an SQL literal.
  flux << L"'" << get(nom).DateTime() << L"'";
  return flux.str();
}

void message::valide() const {
  auto const refuse = [](wchar_t const* texte) { throw except::ZYLException(L"Erreur", texte, L""); };
  if (StringUtils::trim(texte(L"corps")).empty()) refuse(L"Le corps du message ne doit pas être vide.");
  // An end equal to the start passes; only an earlier end is refused.
  if (get(L"fin").DateTime() < get(L"debut").DateTime()) {
    refuse(L"La date de fin doit être postérieure à la date de début.");
  }
  if (texte(L"emetteur").empty()) refuse(L"L'émetteur est obligatoire.");
}

// idexpediteur comes in already as an SQL literal and corps as given, so the caller decides
// whether the body is trimmed.
std::wstring message::insertion(std::wstring const& idexpediteur, std::wstring const& corps) const {
  bd::Sgbd& base = *getBase();
  return L"INSERT INTO message(idexpediteur, emetteur, type, corps, debut, fin)\nVALUES(" + idexpediteur + L", " +
         sql::texte(base, texte(L"emetteur")) + L", " + sql::texte(base, texte(L"type")) + L", " +
         sql::texte(base, corps) + L", " + date(L"debut") + L", " + date(L"fin");
}

int message::insert() {
  valide();
  auto const vue = bd::OpenSQLDansTransaction(*getBase(), insertion(bd::LitteralEntier(get(L"idexpediteur")), texte(L"corps")) +
                                      L") RETURNING message.id;\n");
  // If no row comes back, the id returned is 0.
  if (vue->NombreLignes() == 0) return 0;
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

void message::insert(metier::ListeObjets const& expediteurs) {
  valide();
  // The body is trimmed once and shared by every sender's row.
  std::wstring const corps = StringUtils::trim(texte(L"corps"));
  std::wstring script;
  for (auto const& expediteur : expediteurs) {
    // Each sender gets its own INSERT closed by ");", and the whole script runs in one
    // transaction.
    script += insertion(bd::LitteralEntier(expediteur->get(L"id")), corps) + L");\n";
  }
  // An empty text would be an error for nothing to do.
  if (!script.empty()) bd::ExecSQLDansTransaction(*getBase(), script);
}

void message::update() {
  bd::Sgbd& base = *getBase();
  std::wstring const id = bd::IdPourEcriture(*this, L"message", L"update");
  base.ExecSQL(L"UPDATE message SET idexpediteur = " + bd::LitteralEntier(get(L"idexpediteur")) + L", emetteur = " +
               sql::texte(base, texte(L"emetteur")) + L", type = " + sql::texte(base, texte(L"type")) + L", corps = " +
               sql::texte(base, texte(L"corps")) + L", debut = " + date(L"debut") + L", fin = " + date(L"fin") +
               L"\nWHERE id = " + id + L";");
}

void message::erase() {
  getBase()->ExecSQL(L"DELETE FROM message WHERE id = " + bd::IdPourEcriture(*this, L"message", L"erase") + L";");
}

std::wstring message::Label() const { return texte(L"corps"); }

std::wstring message::NomType() const { return L"message"; }

}  // namespace zyl::dossan
