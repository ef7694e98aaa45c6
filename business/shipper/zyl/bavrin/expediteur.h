// The logged-in sender: its one row of the view "vueexpediteur", the anchor
// of its own data (name and contact details, default address, addresses,
// and the three text lists proposed during entry: goods, operators,
// delivery instructions).
//
// Moi finds the row through the sender filter (session.h); every other
// operation works on the sender whose id is the object's field "id", on
// the object's connection, in the caller's transaction if any, and lets
// the connection's errors through. Fields read by the callers: id,
// reference, nomcomplet, telfixe, telport, fax, mail, tagadresse,
// lvplanifiable, clotureautoenlevement, limitecolis, referenceinovert,
// numerocontrat, and the default address (libelle, ligne1 to ligne4,
// codepostal, ville, pays).
//
// The shipper side never creates nor deletes a sender (insert and erase
// are the base's, doing nothing) and never writes its login or password.
#pragma once

#include <set>
#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::bavrin {

class expediteur : public metier::Objet {
 public:
  expediteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~expediteur() override;

  // SELECT * FROM vueexpediteur WHERE id = <filter> LIMIT 1;
  // Throws std::out_of_range when no sender answers to the login and
  // password of "chargeur.xml". Nothing is cached.
  static boost::shared_ptr<expediteur> Moi(boost::shared_ptr<bd::Sgbd> const& base);

  // Writes nomcomplet and tagadresse (table expediteur), fax, telfixe,
  // telport and mail (table tiers) in one call; a null field is written
  // as empty text. Does not validate.
  void update() override;
  // "Le nom est obligatoire" (titled "Exception") for an empty nomcomplet;
  // a name of blanks passes.
  void ValideContraintesMetier() const override;
  // Makes that address the sender's default, when it is one of the
  // sender's own addresses or of its address book; any other id changes
  // nothing.
  void setAdresseDefaut(int idadresse) const;
  // The sender's own addresses (adresse objects), the default first, then
  // by label.
  metier::ListeObjets adresses() const;
  // The addresses of the sender's address-book entries of that reference.
  metier::ListeObjets adressesDest(std::wstring const& reference);

  // The per-sender text lists: each text once, in code-unit order.
  std::set<std::wstring> marchandises() const { return listeLibelles(L"marchandise"); }
  std::set<std::wstring> instructions() const { return listeLibelles(L"instructions"); }
  std::set<std::wstring> operateurs() const { return listeLibelles(L"operateur"); }
  // Adds the text as typed, blanks kept, unless it is only blanks or the
  // sender already has it.
  void ajouteMarchandise(std::wstring const& libelle) { ajouteLibelle(L"marchandise", libelle); }
  void ajouteInstruction(std::wstring const& libelle) { ajouteLibelle(L"instructions", libelle); }
  void ajouteOperateur(std::wstring const& libelle) { ajouteLibelle(L"operateur", libelle); }
  // The same for a list by its table: "marchandise", "instructions" or
  // "operateur"; any other name throws except::ZYLException ("Erreur",
  // "Table non autorisée : " + name) before anything is sent.
  std::set<std::wstring> listeLibelles(std::wstring const& table) const;
  void ajouteLibelle(std::wstring const& table, std::wstring const& libelle);

  // reference + " - " + nomcomplet.
  std::wstring Label() const override;
  // Empty: no generic statement by table name.
  std::wstring NomType() const override;

 private:
  std::wstring id() const;
};

}  // namespace zyl::bavrin
