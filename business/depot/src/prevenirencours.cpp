/*
 * Manages contact texts and their links to expediteur ids across two tables:
 * contactprevenirencours holds each contact text once, and contactprevenirencoursexpediteur pairs
 * an idexpediteur with a contact id. Reads go through the view vuecontactprevenirencours. Writes
 * that add a link first make sure the contact row exists, by an insert that ignores conflicts and
 * then, where the id is needed, a reselect of its id. Deletes and updates name the contact through
 * a subquery on its text rather than by id.
 */
#include "zyl/dossan/prevenirencours.h"

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/numerotelephone.h"
#include "zyl/stringutils.h"

namespace zyl::dossan {

namespace {

// The link table's condition on one contact, by its text.
std::wstring idDuContact(bd::Sgbd& base, std::wstring const& contact) {
  // The ON CONFLICT (contact) clauses imply at most one row per text, so this scalar subquery
  // gives one id or NULL. With NULL, the equality test that uses it matches nothing, and the
  // DELETE or UPDATE changes no row.
  return L"(SELECT contactprevenirencours.id FROM contactprevenirencours WHERE contactprevenirencours.contact = " +
         sql::texte(base, contact) + L")";
}

}  // namespace

prevenirencours::prevenirencours(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

prevenirencours::~prevenirencours() = default;

// The empty text is rejected before the validators run. ajouteContactPrevenirEnCoursExpediteurs,
// insert, insertContactPrevenirEnCoursExpediteur and updateContact return without writing when
// this is false, while the deleting methods do not call it.
bool prevenirencours::estContactValide(std::wstring const& contact) {
  return !contact.empty() && (numeroTelephone::isNumeroValide(contact) || StringUtils::isEmail(contact));
}

std::set<std::wstring> prevenirencours::ListeContacts(boost::shared_ptr<bd::Sgbd> const& base) {
  // COALESCE folds NULL and empty contacts into one test, so both are left out; the std::set then
  // removes duplicates again on the client side.
  return sql::textes(*base,
                     L"SELECT DISTINCT(contactprevenirencours_contact) FROM vuecontactprevenirencours WHERE "
                     L"COALESCE(contactprevenirencours_contact, '') <> ''",
                     L"contactprevenirencours_contact");
}

prevenirencours::Liste prevenirencours::ListeContactsExpediteur(boost::shared_ptr<bd::Sgbd> const& base,
                                                                 int idexpediteur) {
  // Each loaded object is one view row for this idexpediteur; contact() and Label() read its
  // contactprevenirencours_contact column.
  return metier::ChargeListeTypee<prevenirencours>(
      base, L"SELECT * FROM vuecontactprevenirencours WHERE idexpediteur = " + std::to_wstring(idexpediteur) + L";",
      nullptr);
}

prevenirencours::Liste prevenirencours::ListeContactsExpediteurs(boost::shared_ptr<bd::Sgbd> const& base,
                                                                  metier::ListeObjets const& expediteurs) {
  // Only the contact column is selected, DISTINCT across all the listed expediteurs, so these
  // objects carry a contact text and no idexpediteur field. bd::ListeIds renders the objects' ids
  // for the IN list.
  return metier::ChargeListeTypee<prevenirencours>(
      base,
      L"SELECT DISTINCT(contactprevenirencours_contact) FROM vuecontactprevenirencours WHERE idexpediteur IN (" +
          bd::ListeIds(expediteurs) + L") AND COALESCE(contactprevenirencours_contact, '') <> '';",
      nullptr);
}

// Returns the contact row's id for this text, creating the row when needed. The insert does
// nothing when the text already exists, so the SELECT finds either the new row or the old one;
// finding none throws.
int prevenirencours::insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& contact) {
  std::wstring const texte = sql::texte(*base, contact);
  base->ExecSQL(L"INSERT INTO contactprevenirencours(contact)\nVALUES(" + texte + L") ON CONFLICT (contact) DO NOTHING;");
  auto const vue =
      base->OpenSQL(L"SELECT id FROM contactprevenirencours WHERE contactprevenirencours.contact = " + texte + L";");
  if (vue->NombreLignes() == 0) throw except::ZYLException(L"Erreur", L"Contact introuvable après insertion", L"");
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

void prevenirencours::ajouteContactPrevenirEnCoursExpediteurs(boost::shared_ptr<bd::Sgbd> const& base,
                                                               metier::ListeObjets const& expediteurs,
                                                               std::wstring const& contact) {
  if (!estContactValide(contact)) return;
  // The senders' ids first: a sender without one stops the call before
  // the contact is even looked up.
  std::wstring const ids =
      bd::ListeIdsPourEcriture(expediteurs, L"prevenirencours", L"ajouteContactPrevenirEnCoursExpediteurs");
  // The ids are checked first, then the contact is created or found, then links are written. Each
  // listed id is filtered through the expediteur table, so an id with no expediteur row gets no
  // link, and existing pairs are kept by ON CONFLICT. For expediteurs 3 and 7 and contact id 12,
  // it inserts (3, 12) and (7, 12).
  int const id = insertOrSelect(base, contact);
  base->ExecSQL(L"INSERT INTO contactprevenirencoursexpediteur(idexpediteur, idcontactprevenirencours) SELECT "
                L"expediteur.idtiers, " +
                std::to_wstring(id) + L" FROM expediteur WHERE expediteur.idtiers  IN (" + ids +
                L") ON CONFLICT (idexpediteur, idcontactprevenirencours) DO NOTHING;\n");
}

void prevenirencours::supprimeContactPrevenirEnCoursExpediteurs(boost::shared_ptr<bd::Sgbd> const& base,
                                                                 metier::ListeObjets const& expediteurs,
                                                                 std::wstring const& contact) {
  // The contact is neither validated nor created here: an unknown text makes the subquery NULL,
  // and the DELETE then removes nothing.
  std::wstring const ids =
      bd::ListeIdsPourEcriture(expediteurs, L"prevenirencours", L"supprimeContactPrevenirEnCoursExpediteurs");
  base->ExecSQL(L"DELETE FROM contactprevenirencoursexpediteur WHERE idexpediteur IN (" + ids +
                L") AND idcontactprevenirencours = " + idDuContact(*base, contact) + L";");
}

std::wstring prevenirencours::contact() const { return get(L"contactprevenirencours_contact").Chaine(); }

// Only makes sure the contact row exists; no link is written, and the result is always 0, not the
// row's id.
int prevenirencours::insert() {
  std::wstring const texte = contact();
  if (estContactValide(texte)) {
    getBase()->ExecSQL(L"INSERT INTO contactprevenirencours(contact) VALUES(" + sql::texte(*getBase(), texte) +
                       L") ON CONFLICT (contact) DO NOTHING");
  }
  return 0;
}

void prevenirencours::insertContactPrevenirEnCoursExpediteur() {
  std::wstring const texte = contact();
  if (!estContactValide(texte)) return;
  // The link uses this object's own idexpediteur field, rendered as an integer literal by
  // LitteralEntier; a link that already exists is left as is.
  int const id = insertOrSelect(getBase(), texte);
  getBase()->ExecSQL(
      L"INSERT INTO contactprevenirencoursexpediteur(idexpediteur, idcontactprevenirencours) VALUES(" +
      bd::LitteralEntier(get(L"idexpediteur")) + L", " + std::to_wstring(id) +
      L") ON CONFLICT (idexpediteur, idcontactprevenirencours) DO NOTHING");
}

// Moves this object's link from its loaded contact() to nouveau. nouveau's row is created first,
// so the subquery in SET finds an id. contact() is the value loaded into the object, so it has to
// still name the linked contact for the WHERE to match.
void prevenirencours::updateContact(std::wstring const& nouveau) {
  if (!estContactValide(nouveau)) return;
  // Throws before any write when the object has no idexpediteur.
  std::wstring const expediteur = bd::IdPourEcriture(*this, L"prevenirencours", L"updateContact", L"idexpediteur");
  bd::Sgbd& base = *getBase();
  base.ExecSQL(L"INSERT INTO contactprevenirencours (contact) VALUES (" + sql::texte(base, nouveau) +
               L") ON CONFLICT (contact) DO NOTHING;");
  base.ExecSQL(L"UPDATE contactprevenirencoursexpediteur SET idcontactprevenirencours = " + idDuContact(base, nouveau) +
               L" WHERE contactprevenirencoursexpediteur.idexpediteur = " + expediteur +
               L" AND contactprevenirencoursexpediteur.idcontactprevenirencours = " + idDuContact(base, contact()) +
               L";");
}

void prevenirencours::erase() {
  bd::Sgbd& base = *getBase();
  // Removes only this object's link; the contact row itself stays in contactprevenirencours.
  std::wstring const expediteur = bd::IdPourEcriture(*this, L"prevenirencours", L"erase", L"idexpediteur");
  base.ExecSQL(L"DELETE FROM contactprevenirencoursexpediteur WHERE idexpediteur = " + expediteur +
               L" AND idcontactprevenirencours = " + idDuContact(base, contact()) + L";");
}

std::wstring prevenirencours::Label() const { return get(L"contactprevenirencours_contact").Chaine(); }

std::wstring prevenirencours::NomType() const { return L"contactprevenirencours"; }

}  // namespace zyl::dossan
