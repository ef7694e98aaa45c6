/*
 * Test helpers that create a sender and a closed delivery note. creeExpediteur goes through the
 * business object's insert and reads back the key it drew. creeLv writes the frozen address, the
 * flow and the note by direct SQL on a separate connection, reusing rows already there.
 */
#include "zyl/test/Depot.h"

#include "zyl/dossan/expediteur.h"

namespace zyl::test {

int creeExpediteur(boost::shared_ptr<bd::Sgbd> const& sgbd, std::wstring const& reference,
                   std::wstring const& nomcomplet) {
  // The object is marked new, so insert() writes a fresh row with the fixed Lyon address and the
  // "Messagerie" default flow.
  dossan::expediteur expediteur(sgbd, true);
  expediteur.set(L"reference", reference);
  expediteur.set(L"nomcomplet", nomcomplet);
  expediteur.set(L"telfixe", L"0472000000");
  expediteur.set(L"libelle", L"Siège");
  expediteur.set(L"ligne1", L"1 RUE DE LA GARE");
  expediteur.set(L"codepostal", L"69007");
  expediteur.set(L"ville", L"LYON");
  expediteur.set(L"pays", L"fr");
  expediteur.set(L"fluxdefaut", L"Messagerie");
  expediteur.set(L"estutilisable", true);
  expediteur.insert();
  // The script drew the party's key on this connection.
  return std::stoi(toUtf8(premiere(*sgbd, L"SELECT currval('cle_tiers')")));
}

int creeLv(BaseDeTest const& base, int idexpediteur) {
  Connexion c = base.connecte();
  std::string const exp = std::to_string(idexpediteur);
  // ON CONFLICT DO UPDATE, unlike DO NOTHING, still returns the existing id, so a second note for
  // the same sender reuses its address. The reference is "LV" plus the sender id, e.g. "LV12".
  auto const adresse = c.valeur(
      "INSERT INTO adressestatique (reference, nom, ligne1, codepostal, ville, pays) VALUES ('LV" + exp +
      "', 'DESTINATAIRE', '2 RUE DU PORT', '13002', 'MARSEILLE', 'fr') "
      "ON CONFLICT (reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, telephone, libelle) "
      "DO UPDATE SET nom = EXCLUDED.nom RETURNING id");
  // The same upsert returns one shared "Messagerie"/"Dépôt" flow row for every note.
  auto const flux = c.valeur(
      "INSERT INTO fluxstatique (libelle, impression) VALUES ('Messagerie', 'Dépôt') "
      "ON CONFLICT (libelle, impression) DO UPDATE SET libelle = EXCLUDED.libelle RETURNING id");
  // One address serves as both shipping and destination, and datecloture set to now() makes the
  // note closed.
  auto const id = c.valeur("INSERT INTO lv (idexpediteur, idadresseexpedition, idadressedestination, idflux, datecloture) "
                           "VALUES (" + exp + ", " + *adresse + ", " + *adresse + ", " + *flux + ", now()) RETURNING id");
  return std::stoi(*id);
}

}  // namespace zyl::test
