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
  // Looked up, inserted when missing, looked up once more: a database that
  // stores other texts than those given (a trigger, a column that cuts)
  // ends in an error, not in a loop.
  for (int essai = 0; essai < 2; ++essai) {
    boost::shared_ptr<bd::Vue> const vue = sgbd.OpenSQL(recherche);
    if (vue->NombreLignes() > 0) return static_cast<int>(vue->ValeurColonne(L"id").Entier());
    if (essai == 0) {
      sgbd.ExecSQL(
          L"INSERT INTO exp.adresse(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag, contact_nom, "
          L"contact_telephone, contact_email)\nVALUES(" +
          texteSQL(sgbd, nom) + L", " + texteSQL(sgbd, ligne1) + L", " + texteSQL(sgbd, ligne2) + L", " +
          texteSQL(sgbd, ligne3) + L", " + texteSQL(sgbd, codepostal) + L", " + texteSQL(sgbd, ville) + L", " +
          texteSQL(sgbd, pays) + L", " + texteSQL(sgbd, tag) + L", " + texteSQL(sgbd, contact_nom) + L", " +
          texteSQL(sgbd, contact_telephone) + L", " + texteSQL(sgbd, contact_email) + L");");
    }
  }
  throw except::ZYLException(L"Erreur", L"Adresse introuvable après insertion", L"");
}

}  // namespace zyl::quirel::exp
