// A customer of the multi-carrier shipper: a consignee with a reference, a
// name and one or more sites (ihm::siteclient), one of which is its default
// site. Stored in ihm.client, read through ihm.vueclient, which adds the
// address of the default site as "adresse_nom" ... "adresse_pays",
// "adresse_contact_nom" and "adresse_contact_telephone".
//
// A new customer is filled by the caller with "reference", "nom", the name
// of its first site "site_nom", that site's address ("adresse_nom" ...
// "adresse_pays", "adresse_tag") and contact ("contact_nom",
// "contact_telephone", "contact_email"); insert stores all of it at once and
// makes that site the default one.
//
// Writes run on the object's connection (eraseListe on the one given), in
// the caller's transaction if any; neither insert nor update validates
// first. Texts are escaped by the connection and quoted, absent fields
// written as empty texts; ids are read as whole numbers, so a field such as
// "1) OR (1=1" throws except::VariantException before anything is sent.
// Database errors reach the caller as except::BDException.
#pragma once

#include <boost/shared_ptr.hpp>
#include <iosfwd>
#include <set>
#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl {
class observateur;
}
namespace zyl::bd {
class Sgbd;
class VueCSV;
}  // namespace zyl::bd

namespace zyl::quirel::ihm {

class client : public metier::Objet {
 public:
  client(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~client() override;

  // "adressecomplete" (the address as one text, empty lines left out) and
  // "contact" ("adresse_contact_nom", a blank, "adresse_contact_telephone").
  void CreeChampsCalcules() override;
  // Throws except::ZYLException ("Exception", message) at the first empty
  // field (a text of blanks is not empty): "nom" ("Le nom du client est
  // obligatoire"); for a new customer also "site_nom" ("Le nom du site est
  // obligatoire"), "adresse_ligne1" ("La première ligne de l'adresse est
  // obligatoire"), "adresse_codepostal" ("Le code postal est obligatoire"),
  // "adresse_ville" ("la ville est obligatoire") and "adresse_pays" ("Le
  // pays est obligatoire").
  void ValideContraintesMetier() const override;
  // "<reference> - <nom>".
  std::wstring Label() const override;
  // "client".
  std::wstring NomType() const override;
  // Stores a new customer, the address of its first site, that site and
  // the link that makes it the default, in one script: all or nothing.
  // Returns 0; the object gets no id and stays new.
  int insert() override;
  // Writes the reference and the name of a stored customer. A customer
  // without id throws except::ZYLException ("Erreur", "Client <label> sans
  // identifiant (id)").
  void update() override;

  // Makes that site the customer's default; the object's own fields are
  // left as they were.
  void setSiteClientParDefaut(int idsiteclient);

  // The customers whose default address matches every filter given (an
  // empty text applies none): the country exactly, the postcode as a
  // prefix (case counts), the city anywhere ignoring case, the search text
  // anywhere in the reference or the name ignoring case. "%" and "_" in a
  // filter are wildcards; quotes are escaped. Sorted by the keys when there
  // are some (names checked as identifiers, see metier::tri::ClesTri).
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, metier::tri::ClesTri const& tri,
                                   std::wstring const& pays, std::wstring const& ville,
                                   std::wstring const& codepostal, std::wstring const& texte);
  // Deletes the customers of those ids (their sites go with them); nothing
  // is sent for an empty set.
  static void eraseListe(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids);

  // Imports customers from a CSV file: each row becomes a new customer
  // (never matched against existing ones) with one site named "Siège", its
  // default, whose address is the row's. Required columns, in this order:
  // "reference", "nom", "codepostal", "ville"; the first one missing throws
  // except::ZYLException ("Erreur à l'importation", "Le champs obligatoire
  // <colonne> n'est pas présent") before any row. Optional: "ligne1" (else
  // "."), "ligne2", "ligne3", "adresse_pays" (else "FR"), "telfixe", "mail".
  // Texts are cut to the widths of their columns (asked once), not trimmed.
  // The city list is loaded from "fr.villes" of the named folder "villes";
  // a postcode and city it does not know, even after its corrections,
  // reject the row; a city it corrects is stored corrected, the postcode
  // always as read.
  //
  // A bad row never stops the file (a short row, an unknown city, a refused
  // insert): its reason is logged, it is counted in nbEchecs and copied to
  // fluxEchecs, each cell followed by ";". Each stored row counts in
  // nbImportes. The counters are only added to: together they grow by the
  // number of rows. With an observer, each row is announced ("Import du
  // destinataire <n> (référence <reference>)") with its progress.
  static void importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& nbImportes,
                      int& nbEchecs, std::wostream& fluxEchecs, observateur* obs);
};

}  // namespace zyl::quirel::ihm
