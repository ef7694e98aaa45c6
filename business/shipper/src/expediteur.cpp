/*
 * Reads and writes the session's sender. Moi loads it from vueexpediteur by the session's sender
 * id. update and setAdresseDefaut write under the key that bd::IdPourEcriture gives. The list
 * methods load the sender's addresses, the addresses kept in its address book under a reference,
 * and the labels of a label table, all filtered by id().
 */
#include "zyl/bavrin/expediteur.h"

#include <stdexcept>

#include "outils.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/libelles.h"
#include "zyl/bavrin/session.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/stringutils.h"

namespace zyl::bavrin {

expediteur::expediteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

expediteur::~expediteur() = default;

std::wstring expediteur::id() const { return std::to_wstring(get(L"id").Entier()); }

boost::shared_ptr<expediteur> expediteur::Moi(boost::shared_ptr<bd::Sgbd> const& base) {
  auto const liste = metier::ChargeListeTypee<expediteur>(
      base, L"SELECT * FROM vueexpediteur WHERE id = " + session::instance().sqlIdExpediteur() + L" LIMIT 1;",
      nullptr);
  // The callers tell this error from the framework's: bad credentials.
  if (liste.empty()) throw std::out_of_range("Aucun expéditeur pour l'identifiant de chargeur.xml");
  return liste.front();
}

void expediteur::update() {
  bd::Sgbd& base = *getBase();
  // One key serves both statements: tiers is matched on id and expediteur on idtiers, so the two
  // rows stay those of one sender.
  std::wstring const cle = bd::IdPourEcriture(*this, L"expediteur", L"update");
  // Each text field is escaped here and placed between the quotes written around it in the
  // statements below.
  auto const E = [&](wchar_t const* nom) { return base.EchappeChaine(get(nom).Chaine()); };
  // Both updates go in one ExecSQL call, separated by ";\n".
  base.ExecSQL(L"UPDATE tiers SET fax = '" + E(L"fax") + L"', telfixe = '" + E(L"telfixe") + L"', telport = '" +
               E(L"telport") + L"', mail = '" + E(L"mail") + L"' WHERE id = " + cle +
               L";\nUPDATE expediteur SET nomcomplet = '" + E(L"nomcomplet") +
               L"', tagadresse = " + base.LitteralBooleen(get(L"tagadresse").Booleen()) +
               L" WHERE idtiers = " + cle + L";\n");
}

void expediteur::ValideContraintesMetier() const {
  // Only an exactly empty name is refused; a name made of spaces passes, since it is not trimmed.
  if (get(L"nomcomplet").Chaine().empty()) throw except::ZYLException(L"Exception", L"Le nom est obligatoire", L"");
}

void expediteur::setAdresseDefaut(int idadresse) const {
  std::wstring const adresse = std::to_wstring(idadresse);
  std::wstring const cle = bd::IdPourEcriture(*this, L"expediteur", L"setAdresseDefaut");
  // The EXISTS guard lets the update apply only to an address of the sender itself or of a tiers
  // named in one of its contacts. Any other id changes no row and raises nothing.
  getBase()->ExecSQL(L"UPDATE expediteur SET idadressedefaut = " + adresse + L" WHERE idtiers = " + cle +
                     L" AND EXISTS (SELECT 1 FROM adresse WHERE id = " + adresse + L" AND (idtiers = " + cle +
                     L" OR idtiers IN (SELECT idtiers FROM contact WHERE idexpediteur = " + cle + L")));\n");
}

metier::ListeObjets expediteur::adresses() const {
  // The default address comes first, then the others by label.
  return metier::ChargeListe<adresse>(
      getBase(), L"SELECT * FROM vueadresse WHERE idtiers = " + id() + L" ORDER BY defaut DESC, libelle ASC", nullptr);
}

metier::ListeObjets expediteur::adressesDest(std::wstring const& reference) {
  return metier::ChargeListe<adresse>(
      getBase(),
      L"SELECT * FROM vueadresse WHERE vueadresse.id IN (SELECT vuecarnet.idadresse FROM vuecarnet WHERE "
      L"idexpediteur = " +
          id() + L"\nAND reference = " + outils::litteral(*getBase(), reference) + L") ORDER BY idtiers ASC",
      nullptr);
}

std::set<std::wstring> expediteur::listeLibelles(std::wstring const& table) const {
  outils::verifieTableLibelles(table);
  return outils::libelles(*getBase(), L"SELECT * FROM " + table + L" WHERE idexpediteur = " + id() +
                                          L" ORDER BY libelle ASC;");
}

void expediteur::ajouteLibelle(std::wstring const& table, std::wstring const& libelle) {
  outils::verifieTableLibelles(table);
  // A blank or whitespace-only label is skipped; any other label is stored as given, untrimmed.
  if (StringUtils::trim(libelle).empty()) return;
  // EXCEPT drops the row when the table already holds this label for this sender, so adding a
  // duplicate writes nothing.
  getBase()->ExecSQL(L"INSERT INTO " + table + L"(libelle, idexpediteur)\nSELECT " +
                     outils::litteral(*getBase(), libelle) + L" AS libelle, " + id() +
                     L" AS idexpediteur\nEXCEPT SELECT libelle, idexpediteur FROM " + table + L";");
}

std::wstring expediteur::Label() const { return get(L"reference").Chaine() + L" - " + get(L"nomcomplet").Chaine(); }

std::wstring expediteur::NomType() const { return L""; }

}  // namespace zyl::bavrin
