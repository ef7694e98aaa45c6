#include "zyl/quirel/exp/adresse.h"

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::quirel::exp {

int adresse::insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom,
                            std::wstring const& ligne1, std::wstring const& ligne2, std::wstring const& ligne3,
                            std::wstring const& codepostal, std::wstring const& ville, std::wstring const& pays,
                            std::wstring const& tag, std::wstring const& contact_nom,
                            std::wstring const& contact_telephone, std::wstring const& contact_email) {
  bd::Sgbd& sgbd = *base;
  std::wstring const recherche =
      L"SELECT id FROM exp.adresse WHERE exp.adresse.nom =  " + texteSQL(sgbd, nom) + L" AND exp.adresse.ligne1 = " +
      texteSQL(sgbd, ligne1) + L" AND exp.adresse.ligne2 = " + texteSQL(sgbd, ligne2) + L" AND exp.adresse.ligne3 = " +
      texteSQL(sgbd, ligne3) + L" AND exp.adresse.codepostal = " + texteSQL(sgbd, codepostal) +
      L" AND exp.adresse.ville = " + texteSQL(sgbd, ville) + L" AND exp.adresse.pays = " + texteSQL(sgbd, pays) +
      L" AND exp.adresse.tag = " + texteSQL(sgbd, tag) + L" AND exp.adresse.contact_nom = " +
      texteSQL(sgbd, contact_nom) + L" AND exp.adresse.contact_telephone = " + texteSQL(sgbd, contact_telephone) +
      L" AND exp.adresse.contact_email = " + texteSQL(sgbd, contact_email);
  boost::shared_ptr<bd::Vue> const vue = sgbd.OpenSQL(recherche);
  if (vue->NombreLignes() > 0) return static_cast<int>(vue->ValeurColonne(L"id").Entier());
  // Inserted by the server under the address's lock, after looking again:
  // two imports that both found none insert it once. A database that
  // stores other texts than those given (a trigger, a column that cuts)
  // gives none back: an error, not a loop.
  std::optional<int> const inseree =
      idTrouve(sgbd, L"SELECT exp.adresse_de(" +
                         tableauSQL(sgbd, {nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag, contact_nom,
                                           contact_telephone, contact_email}) +
                         L") AS id;");
  if (inseree) return *inseree;
  throw except::ZYLException(L"Erreur", L"Adresse introuvable après insertion", L"");
}

}  // namespace zyl::quirel::exp
