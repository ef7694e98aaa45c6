// A sender account of the depot: a party row in "tiers" (reference,
// telfixe, mail), the account in "expediteur" (login, password digest,
// nomcomplet and the account's settings), its default address in
// "adresse", its default flow in "flux", its notification contacts and
// report addresses, its invoicing identity in "facture.expediteur" and its
// valuation flag in "valo.expediteur". The object is a row of the view
// "vueexpediteur", whose id is the sender's idtiers; before a creation the
// user interface also sets fluxdefaut (the default flow's name) and
// motdepasse (the clear password, which never reaches SQL: only its
// digest, see zyl::secrets::empreinteMotDePasse).
//
// Statements run on the object's connection (static operations: on the one
// given; list operations: on the connection of the list's first object),
// in the caller's transaction if any; none opens a transaction. Texts are
// escaped by the connection, ids and counts written as whole numbers read
// from their fields (a field that is not wholly an integer throws
// except::VariantException before anything is sent). Ready ORDER BY texts
// given by callers must be sort lists (zyl/metier/tri/OrdreSQL.h), else
// except::ZYLException ("Erreur", "Clé de tri invalide : " + text) before
// anything is sent. Nothing else is caught: database errors reach the
// caller.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::dossan {

class adresse;

class expediteur : public metier::Objet {
 public:
  expediteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~expediteur() override;

  // --- Reads ---------------------------------------------------------------

  // The sender's full name, or the empty text when no sender or several
  // have that id.
  static std::wstring nomComplet(boost::shared_ptr<bd::Sgbd> const& base, int id);
  // classes[idtiers] = classe for each of the ids that is a sender (an
  // existing entry is overwritten, others stay). No query for no id.
  static void chercheClasse(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> ids, std::map<int, int>& classes);
  // The sender names frozen on closed notes not printed yet.
  static std::vector<std::wstring> ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base);
  // Every distinct full name, ascending.
  static std::vector<std::wstring> ListeNoms(boost::shared_ptr<bd::Sgbd> const& base);
  // The full names of the senders that have a price list, ascending.
  static std::vector<std::wstring> ListeAvecTarifs(boost::shared_ptr<bd::Sgbd> const& base);
  // The usable senders, by the caller's ORDER BY text or by nomcomplet.
  static metier::ListeObjets ListeActifs(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& ordre);
  // Every sender, or those whose full name or reference holds recherche
  // (lower-cased on both sides), by the caller's ORDER BY text or by
  // nomcomplet ASC.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, std::wstring recherche,
                                   std::wstring const& ordre);
  // The senders matching every filter given: recherche in the name (case
  // ignored) or the reference (case kept); famille ("Aucune": none);
  // compterattachement ("Aucun": none); type; usable ones only. Sorted by
  // the keys, then nomcomplet and reference, when there are keys.
  static metier::ListeObjets ListeExpediteurs(boost::shared_ptr<bd::Sgbd> const& base, metier::tri::ClesTri const& tri,
                                              std::wstring const& recherche, std::wstring const& famille,
                                              std::wstring const& compterattachement, std::wstring const& type,
                                              bool utilisablesSeulement);
  // The usable senders by nomcomplet.
  static metier::ListeObjets ListeRegularisables(boost::shared_ptr<bd::Sgbd> const& base);
  // The sender of that reference (the first one), loaded. None throws
  // except::ZYLException ("Erreur à l'importation", "L'expéditeur de
  // référence <reference as given> n'existe pas").
  static boost::shared_ptr<expediteur> Cherche(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference);
  // The id of the sender of exactly that full name; 0 for none or several.
  static int id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom);
  // The values of the enumerations and the families and attachment
  // accounts in use (never the empty text), each once, ascending.
  static std::set<std::wstring> ListeClotureAuto(boost::shared_ptr<bd::Sgbd> const& base);
  static std::set<std::wstring> ListeFamille(boost::shared_ptr<bd::Sgbd> const& base);
  static std::set<std::wstring> ListeCompteRattachement(boost::shared_ptr<bd::Sgbd> const& base);
  static std::set<std::wstring> ListeTypeFacturation(boost::shared_ptr<bd::Sgbd> const& base);
  // Those of the ids whose sender prints pickup labels. No query for no id.
  static std::set<int> doitImprimerEtiquetteEnlevement(boost::shared_ptr<bd::Sgbd> const& base,
                                                       std::set<int> const& ids);
  // The field idexpediteur of each object (0 for one without it). No query.
  static std::set<int> recupereIdExpediteurs(metier::ListeObjets const& objets);
  // The sender's report addresses, cut at each blank (two blanks give an
  // empty address between them); empty for a sender without any.
  static std::vector<std::wstring> ListeContactsRapportNonConformite(boost::shared_ptr<bd::Sgbd> const& base, int id);

  // The sender's addresses.
  std::vector<boost::shared_ptr<adresse>> adresses() const;
  // The sender's number of notes.
  int nbLv();
  // nom, ligne1 to ligne4, codepostal and ville of the destination of the
  // sender's most recent note of that reference; empty when there is none.
  std::map<std::wstring, std::wstring> adresseStatiqueParReference(std::wstring const& reference);
  // As adresse::normaliseLigneAdresse, on the object's connection.
  std::wstring normaliseLigneAdresse(std::wstring const& ligne);

  // --- Writes --------------------------------------------------------------

  // Writes a new account from the fields as one script (one implicit
  // transaction on the server): tiers, adresse (ligne1 normalised),
  // expediteur (the optional columns whose field is present; motdepasse as
  // its digest, NULL when empty), flux (fluxdefaut, printed at the depot),
  // the notification contacts of contactprevenirencours (cut at '#'; each
  // found or created at once, before the script), the report addresses of
  // contactsrapportarrivage (cut at blanks, empty pieces skipped), the
  // invoicing row when typefacturation is set (no country for "Aucune")
  // and the valuation row. Does not validate; the new key is not
  // read back: 0.
  int insert() override;
  // Rewrites the account of field id: tiers, expediteur (not the password
  // nor estutilisable), the invoicing row when typefacturation is set
  // (created or replaced) and the valuation flag (created or replaced).
  void update() override;
  // DELETE FROM tiers WHERE id = <id>; the schema deletes the account's
  // rows with it. A sender with notes cannot be deleted: the database
  // refuses and its error reaches the caller.
  void erase() override;
  // Stores the digest of the new password (NULL for the empty text).
  void changeMDP(std::wstring const& nouveau);
  // Turns the account usable or not usable.
  void switchEstUtilisable();
  // Sets estutilisable for the senders of the list (nothing for none).
  static void setActif(metier::ListeObjets const& expediteurs, bool actif);
  static void active(metier::ListeObjets const& expediteurs) { setActif(expediteurs, true); }
  static void desactive(metier::ListeObjets const& expediteurs) { setActif(expediteurs, false); }
  // Sets type, famille or compterattachement of the senders of the list
  // (nothing for none); the value is escaped.
  static void modifieType(metier::ListeObjets const& expediteurs, std::wstring const& valeur);
  static void modifieFamille(metier::ListeObjets const& expediteurs, std::wstring const& valeur);
  static void modifieCompteRattachement(metier::ListeObjets const& expediteurs, std::wstring const& valeur);
  // One carrier message ("Transporteur", valid one month) to each of the
  // ids that is a sender (nothing for none).
  static void changeMessage(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& texte, std::set<int> ids);

  // --- Business object -----------------------------------------------------

  // Field "id"; 0 when the object has none.
  int Cle() const override;
  // The base's fields, then clotureauto (false only when clotureauto1 and
  // clotureauto2 are both exactly "NA") and adressecomplete (each address
  // line that is not empty followed by a line feed, then codepostal, a
  // blank, ville, a line feed and pays).
  void CreeChampsCalcules() override;
  // The first broken rule throws except::ZYLException titled "Erreur":
  //   nomcomplet empty                "Il faut spécifier un nom complet."
  //   new, libelle empty              "Il faut spécifier un libelle d'adresse."
  //   new, ligne1 empty               "Il faut spécifier au moins une ligne d'adresse."
  //   new, codepostal empty           "Il faut spécifier un code postal."
  //   new, ville empty                "Il faut spécifier une ville."
  //   new, fluxdefaut empty           "Il faut spécifier un flux par défaut."
  void valide() const override;
  // reference + " - " + nomcomplet.
  std::wstring Label() const override;
  // Empty: the generic statements by table name are never used.
  std::wstring NomType() const override;

 private:
  std::wstring texte(std::wstring const& nom) const;
  std::wstring sqlId() const;
  // Whether the object carries an invoicing type to write.
  bool aFacturation() const;
  // The invoicing INSERT up to its last value, for the sender key given.
  std::wstring facturation(std::wstring const& cle);
  // `operation` names the public operation in a refusal.
  static void modifieColonne(metier::ListeObjets const& expediteurs, std::wstring const& colonne,
                             std::wstring const& valeur, std::wstring const& operation);
};

}  // namespace zyl::dossan
