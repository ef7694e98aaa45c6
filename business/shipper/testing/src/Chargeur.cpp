/*
 * Test helpers that build the shipper's data straight in the test database. They write
 * chargeur.xml for a login, create senders, and insert notes with their static flow, frozen
 * addresses, parcels and order references through plain SQL. creeNote finds or creates the shared
 * flow and address rows with ON CONFLICT DO NOTHING and a follow-up SELECT, so repeated calls with
 * the same values reuse them. saisieDemo instead returns an unsaved lv object filled as the entry
 * form fills it, for tests that go through the library.
 */
#include "zyl/test/Chargeur.h"

#include <stdexcept>

#include <boost/make_shared.hpp>

#include "zyl/chemins.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/secrets.h"
#include "zyl/textes.h"

namespace zyl::test {

namespace {

// Doubles each apostrophe and wraps the text in apostrophes: O'Brien becomes 'O''Brien'. It works
// byte by byte on UTF-8, where the apostrophe byte never occurs inside a multibyte character.
std::string texte(std::string const& t) {
  std::string r = "'";
  for (char ch : t) r += ch == '\'' ? std::string("''") : std::string(1, ch);
  return r + "'";
}

}  // namespace

void ecritChargeur(std::wstring const& login, std::wstring const& motDePasse) {
  params::param* const p = params::Parametres::get(chemins::fichierConfiguration(L"chargeur.xml"));
  p->StartSection(L"connexion");
  p->AddValue(L"login", login);
  p->WriteCrypted(L"motdepasse", motDePasse);
  p->EndAllSections();
  // Saved to disk, so a reader of the file, such as sqlIdExpediteur, finds this login.
  params::Parametres::save();
}

int creeExpediteur(BaseDeTest const& base, std::string const& login, std::wstring const& motDePasse,
                   std::string const& nom) {
  Connexion c = base.connecte();
  // The new tiers id comes back as text; it is spliced into the expediteur row, then converted for
  // the caller.
  auto const id = c.valeur("INSERT INTO tiers (reference, telfixe, mail) VALUES ('EXPT', '0400000000', "
                           "'autre@example.org') RETURNING id");
  // The stored password is the same digest the login check sends, so logging in with this password
  // succeeds.
  c.execute("INSERT INTO expediteur (idtiers, login, motdepasse, nomcomplet, limitecolis, estutilisable) VALUES (" +
            *id + ", " + texte(login) + ", '" + toUtf8(secrets::empreinteMotDePasse(motDePasse)) + "', " +
            texte(nom) + ", 99, true)");
  return std::stoi(*id);
}

int idExpediteur(BaseDeTest const& base, std::string const& login) {
  auto const id = base.connecte().valeur("SELECT idtiers FROM expediteur WHERE login = " + texte(login));
  if (!id) throw std::runtime_error("no sender " + login);
  return std::stoi(*id);
}

int creeNote(BaseDeTest const& base, NoteDeTest const& note) {
  Connexion c = base.connecte();
  return creeNote(c, note);
}

int creeNote(Connexion& c, NoteDeTest const& note) {
  // Several notes can share one flow row; the lv insert below finds it by libelle and impression.
  c.execute("INSERT INTO fluxstatique (libelle, impression) VALUES (" + texte(note.flux) + ", " +
            texte(note.impression) + ") ON CONFLICT DO NOTHING");
  // Finds or creates a frozen address and returns its id as text. The lookup also requires an
  // empty ligne1 and pays, which this insert leaves unset.
  auto const adresse = [&](std::string const& reference, std::string const& nom, std::string const& codePostal,
                           std::string const& ville) {
    std::string const valeurs = texte(reference) + ", " + texte(nom) + ", " + texte(codePostal) + ", " + texte(ville);
    c.execute("INSERT INTO adressestatique (reference, nom, codepostal, ville) VALUES (" + valeurs +
              ") ON CONFLICT DO NOTHING");
    return *c.valeur("SELECT id FROM adressestatique WHERE (reference, nom, codepostal, ville, ligne1, pays) = (" +
                     valeurs + ", '', '')");
  };
  // The sending address has no reference and a fixed postcode and city.
  std::string const expedition = adresse("", note.expediteurNom, "69007", "LYON");
  std::string const destination =
      adresse(note.destinataireReference, note.destinataireNom, note.codePostal, note.ville);
  // 0 picks the seed's demo sender by its login.
  std::string const expediteur = note.expediteur != 0
                                      ? std::to_string(note.expediteur)
                                      : *c.valeur("SELECT idtiers FROM expediteur WHERE login = 'demo'");
  // An id of 0 writes DEFAULT, so the sequence chooses it. The two dates are spliced as SQL
  // expressions, not quoted texts.
  std::string const id = *c.valeur(
      "INSERT INTO lv (id, idexpediteur, idadresseexpedition, idadressedestination, idflux, dateclotureprevue, "
      "datecloture, contreremboursementdeclare, valeurdeclaree) VALUES (" +
      (note.id != 0 ? std::to_string(note.id) : std::string("DEFAULT")) + ", " + expediteur + ", " + expedition +
      ", " + destination + ", (SELECT id FROM fluxstatique WHERE libelle = " + texte(note.flux) +
      " AND impression = " + texte(note.impression) + "), " + note.dateCloturePrevue + ", " + note.dateCloture +
      ", " + std::to_string(note.contreRemboursement) + ", " + std::to_string(note.valeurDeclaree) +
      ") RETURNING id");
  for (std::size_t i = 0; i < note.colis.size(); ++i) {
    NoteDeTest::Colis const& colis = note.colis[i];
    // Parcel ids follow the note's own when it has one: 7 gives 71, 72...
    std::string const idColis = note.id != 0 ? std::to_string(note.id * 10 + static_cast<int>(i) + 1) : "DEFAULT";
    c.execute("INSERT INTO conteneur (id, idlv, poidsdeclare, marchandise, tag) VALUES (" + idColis + ", " + id +
              ", " + std::to_string(colis.poids) + ", " + texte(colis.marchandise) + ", " + texte(colis.tag) + ")");
  }
  // One commande row for each order reference, tied to the new note's id.
  for (std::string const& reference : note.references) {
    c.execute("INSERT INTO commande (idlv, reference) VALUES (" + id + ", " + texte(reference) + ")");
  }
  return std::stoi(id);
}

boost::shared_ptr<bavrin::lv> saisieDemo(boost::shared_ptr<bd::Sgbd> const& sgbd, int nombre, int poids) {
  auto note = boost::make_shared<bavrin::lv>(sgbd, true);
  std::pair<wchar_t const*, wchar_t const*> const champs[] = {
      {L"expediteur_reference", L"EXP001"},         {L"expediteur_nom", L"DEMO EXPEDITIONS"},
      {L"expediteur_ligne1", L"12 AV JEAN JAURES"}, {L"expediteur_codepostal", L"69007"},
      {L"expediteur_ville", L"LYON"},               {L"expediteur_pays", L"fr"},
      {L"expediteur_libelle", L"Siège"},            {L"destinataire_reference", L"DEST001"},
      {L"destinataire_nom", L"JEAN DUPONT"},        {L"destinataire_ligne1", L"4 RUE VICTOR HUGO"},
      {L"destinataire_codepostal", L"69002"},       {L"destinataire_ville", L"LYON"},
      {L"destinataire_pays", L"fr"},                {L"flux_libelle", L"Messagerie"},
      {L"flux_impression", L"Dépôt"},
  };
  for (auto const& [nom, valeur] : champs) note->set(nom, Variant(valeur));
  // Every optional text is set to empty, so each field the form writes is present.
  for (wchar_t const* nom : {L"expediteur_ligne2", L"expediteur_ligne3", L"expediteur_ligne4", L"expediteur_tag",
                             L"expediteur_telephone", L"destinataire_ligne2", L"destinataire_ligne3",
                             L"destinataire_ligne4", L"destinataire_tag", L"destinataire_telephone",
                             L"destinataire_libelle"}) {
    note->set(nom, Variant(L""));
  }
  note->set(L"portdu", Variant(false));
  note->set(L"contreremboursement", Variant(money(1000)));
  note->set(L"valeurdeclaree", Variant(money(500)));
  // A single parcel line built from nombre and poids; its other texts stay empty.
  note->colis.push_back({L"Textile", L"", L"", L"", nombre, poids});
  return note;
}

}  // namespace zyl::test
