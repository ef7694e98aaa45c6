/*
 * Finds or creates a carrier row and returns its id. The carrier's address is found or created
 * first through adresse::insertOrSelect, since its id is part of the carrier row. The carrier is
 * then inserted, and a duplicate does nothing. It is read back by all five of its values. Because
 * the read follows the insert, it finds the id whether this call or an earlier one created the
 * row.
 */
#include "zyl/quirel/exp/transporteur.h"

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/quirel/exp/adresse.h"

namespace zyl::quirel::exp {

int transporteur::insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom,
                                 std::wstring const& siren, std::wstring const& siret,
                                 std::wstring const& numerocontrat, std::wstring const& adresse_nom,
                                 std::wstring const& adresse_ligne1, std::wstring const& adresse_ligne2,
                                 std::wstring const& adresse_ligne3, std::wstring const& adresse_codepostal,
                                 std::wstring const& adresse_ville, std::wstring const& adresse_pays,
                                 std::wstring const& adresse_tag, std::wstring const& adresse_contact_nom,
                                 std::wstring const& adresse_contact_telephone,
                                 std::wstring const& adresse_contact_email) {
  // The address must exist before the carrier, because the returned id is both a stored column and
  // part of the lookup key below.
  int const idadresse = adresse::insertOrSelect(base, adresse_nom, adresse_ligne1, adresse_ligne2, adresse_ligne3,
                                                adresse_codepostal, adresse_ville, adresse_pays, adresse_tag,
                                                adresse_contact_nom, adresse_contact_telephone, adresse_contact_email);
  bd::Sgbd& sgbd = *base;
  // The same id text goes into the insertion and the lookup, so both name the same address.
  std::wstring const idTexte = std::to_wstring(idadresse);
  // The table's uniqueness rule makes a second insertion of the same
  // carrier do nothing.
  sgbd.ExecSQL(L"INSERT INTO exp.transporteur(nom, siren, siret, numerocontrat, idadresse)\nVALUES(" +
               texteSQL(sgbd, nom) + L", " + texteSQL(sgbd, siren) + L", " + texteSQL(sgbd, siret) + L", " +
               texteSQL(sgbd, numerocontrat) + L", " + idTexte + L")\nON CONFLICT DO NOTHING;");
  boost::shared_ptr<bd::Vue> const vue =
      sgbd.OpenSQL(L"SELECT id FROM exp.transporteur WHERE nom = " + texteSQL(sgbd, nom) + L"AND siren = " +
                   texteSQL(sgbd, siren) + L"AND siret = " + texteSQL(sgbd, siret) + L"AND numerocontrat = " +
                   texteSQL(sgbd, numerocontrat) + L"AND idadresse = " + idTexte + L";");
  // No row means that neither this insertion nor an earlier row matches the five values. An error
  // is thrown rather than an id returned.
  if (vue->NombreLignes() == 0) {
    throw except::ZYLException(L"Erreur", L"La récupération du transporteur a échoué !", L"");
  }
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

}  // namespace zyl::quirel::exp
