#include "zyl/quirel/exp/tournee.h"

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::quirel::exp {

tournee::tournee(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : ihm::tournee(base, nouveau) {}

std::wstring tournee::NomType() const { return L"exp.tournee"; }

metier::ListeObjets tournee::ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListe<tournee>(base,
                                      L"SELECT * FROM exp.vuetournee WHERE id IN (SELECT DISTINCT idtournee FROM "
                                      L"exp.consignation WHERE datecloture IS NULL) ORDER BY transporteur_nom, nom;",
                                      nullptr);
}

int tournee::insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom, int idtransporteur) {
  std::wstring const nomSQL = texteSQL(*base, nom);
  std::wstring const transporteur = std::to_wstring(idtransporteur);
  boost::shared_ptr<bd::Vue> vue = base->OpenSQL(L"SELECT id FROM exp.tournee WHERE nom = " + nomSQL +
                                                 L" AND idtransporteur = " + transporteur + L";");
  if (vue->NombreLignes() == 0) {
    // Two imports that both found none would insert one each: one script
    // (one transaction even outside the caller's) takes a lock on the name
    // and looks again before it inserts, so the second finds the first's.
    std::wstring const ici = L" WHERE nom = " + nomSQL + L" AND idtransporteur = " + transporteur;
    vue = base->OpenSQL(L"SELECT pg_advisory_xact_lock(hashtext('exp.tournee:' || " + transporteur + L" || ':' || " +
                        nomSQL + L"));\nINSERT INTO exp.tournee(nom, idtransporteur) SELECT " + nomSQL + L", " +
                        transporteur + L" WHERE NOT EXISTS (SELECT 1 FROM exp.tournee" + ici +
                        L");\nSELECT id FROM exp.tournee" + ici + L" ORDER BY id LIMIT 1;");
  }
  // An insertion that a rule of the database cancelled gives no row.
  if (vue->NombreLignes() == 0) throw except::ZYLException(L"Erreur", L"Tournée introuvable après insertion", L"");
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

}  // namespace zyl::quirel::exp
