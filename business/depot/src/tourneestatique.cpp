/*
 * Manages tourneestatique rows, each a nom with a tournee.type, plus two maintenance operations on
 * lv. corrigeLV moves lv rows from one idtournee to another within optional dates, and recalcul
 * calls synctourneelv on the lv rows of a period. id returns the row for a nom and type, creating
 * it when missing.
 */
#include "zyl/dossan/tourneestatique.h"

#include "sql.h"
#include "zyl/dossan/tournee.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

tourneestatique::tourneestatique(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

tourneestatique::~tourneestatique() = default;

int tourneestatique::id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom, Type type) {
  // ON CONFLICT DO NOTHING keeps an existing row, so the SELECT by nom and type finds the old row
  // or the new one; finding none throws.
  std::wstring const nomSQL = sql::texte(*base, nom);
  // The enum text goes in unescaped; it comes from the fixed texts of tournee::typeToWstring.
  std::wstring const typeSQL = L"'" + typeToWstring(type) + L"'::tournee.type";
  base->ExecSQL(L"INSERT INTO tourneestatique(nom, type) VALUES(" + nomSQL + L", " + typeSQL +
                L") ON CONFLICT DO NOTHING;");
  auto const vue =
      base->OpenSQL(L"SELECT id FROM tourneestatique WHERE nom = " + nomSQL + L" AND type = " + typeSQL + L";");
  if (vue->NombreLignes() == 0) throw except::ZYLException(L"Erreur", L"Tournée figée introuvable après insertion", L"");
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

std::wstring tourneestatique::typeToWstring(Type type) {
  // The same enumeration of the database, numbered alike.
  return tournee::typeToWstring(static_cast<tournee::Type>(type));
}

std::vector<boost::shared_ptr<tourneestatique>> tourneestatique::Liste(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListeTypee<tourneestatique>(base, L"SELECT * FROM tourneestatique ORDER BY nom ASC", nullptr);
}

std::set<std::wstring> tourneestatique::ListeDistinct(boost::shared_ptr<bd::Sgbd> const& base, Type type) {
  return sql::textes(*base,
                     L"SELECT DISTINCT nom FROM tourneestatique WHERE tourneestatique.type = " +
                         sql::texte(*base, typeToWstring(type)) + L"::tournee.type ORDER BY nom;",
                     L"nom");
}

int tourneestatique::corrigeLV(boost::shared_ptr<bd::Sgbd> const& base, int depuis, int vers,
                               datetime const& premierJour, datetime const& dernierJour) {
  // Either date may be null to leave that side open; with both null, every lv of depuis moves to
  // vers. The result is always 0.
  std::wstring requete =
      L"UPDATE lv SET idtournee = " + std::to_wstring(vers) + L" WHERE idtournee = " + std::to_wstring(depuis);
  if (!premierJour.EstNulle()) requete += L" AND datecloture >= " + premierJour.PourSQL();
  if (!dernierJour.EstNulle()) {
    // The date of dernierJour is kept and its time set to 23:59:59, so a dernierJour at 10:00
    // still takes the lv rows closed at 18:00 that day.
    requete += L" AND datecloture <= " + datetime(static_cast<date const&>(dernierJour), time(23, 59, 59)).PourSQL();
  }
  base->ExecSQL(requete + L";");
  return 0;
}

int tourneestatique::recalcul(boost::shared_ptr<bd::Sgbd> const& base, int idtournee, datetime const& debut,
                              datetime const& fin) {
  // Both bounds are required here, and fin is used as given, with no end-of-day extension.
  if (debut.EstNulle()) throw except::ZYLException(L"Erreur", L"Il faut spécifier une date de début.", L"");
  if (fin.EstNulle()) throw except::ZYLException(L"Erreur", L"Il faut spécifier une date de fin.", L"");
  std::wstring requete =
      L"SELECT synctourneelv(id) FROM lv WHERE datecloture >= " + debut.PourSQL() + L" AND datecloture <= " + fin.PourSQL();
  // An idtournee of 0 covers every tournee in the period; the result is always 0.
  if (idtournee != 0) requete += L" AND idtournee = " + std::to_wstring(idtournee);
  base->ExecSQL(requete + L";");
  return 0;
}

std::wstring tourneestatique::Label() const { return get(L"nom").Chaine(); }

std::wstring tourneestatique::NomType() const { return L"tourneestatique"; }

}  // namespace zyl::dossan
