// Delivery instructions per sender and consignee address: one row of table
// consigneexpediteurdestinataire links an instruction text of the catalogue
// (consignelivraison) to a sender and a consignee address, with the
// deposit authorisation "autorisationdepose" and the flag "cle". A link
// whose sender is null applies to every sender.
//
// Lists read the view vueconsignelivraison, whose every column becomes a
// field; "idconsigneexpediteurdestinataire" (and "id") is the link's key.
// Here "cle" is an attribute of the link, not the framework's key: nothing
// uses the generic save or key operations. Links are changed and removed
// only through the static operations. No operation opens a transaction;
// errors of the connection reach the caller unchanged.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::trisane {

class consigneexpediteurdestinataire : public metier::Objet {
 public:
  using Liens = std::vector<boost::shared_ptr<metier::Objet>>;

  // The deposit-authorisation filter of the list; any value other than the
  // first two acts as DeposeNonAutorisee. A link without the attribute
  // matches neither DeposeAutorisee nor DeposeNonAutorisee.
  enum FiltreAutorisationDepose : int { DeposeIndifferente = 0, DeposeAutorisee = 1, DeposeNonAutorisee = 2 };

  consigneexpediteurdestinataire(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~consigneexpediteurdestinataire() override;

  // Every link, by instruction number.
  static std::vector<boost::shared_ptr<consigneexpediteurdestinataire>> Liste(
      boost::shared_ptr<bd::Sgbd> const& base);
  // One page of the links that pass every given filter, and in total the
  // number of links of all pages. idexpediteur -1 is any sender; another id
  // keeps that sender's links and those of every sender. Name, city and
  // text match anywhere in any case, the postal code as a prefix; "%" and
  // "_" stay wildcards. The number must be a whole number, else
  // except::MauvaisFormat ("numero", filtre, "entier") and nothing is sent.
  // limite 0 is no limit; the offset counts only with a limit. The count
  // is sent first; when it fails the total is left untouched.
  static std::vector<boost::shared_ptr<consigneexpediteurdestinataire>> Liste(
      boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur, std::wstring const& nom, std::wstring const& ville,
      std::wstring const& codepostal, std::wstring const& numero, std::wstring const& texte,
      FiltreAutorisationDepose depose, unsigned long long& total, unsigned long long limite,
      unsigned long long decalage, metier::tri::ClesTri const& tri);

  // The field id as text.
  std::wstring Label() const override;
  // "consigneexpediteurdestinataire".
  std::wstring NomType() const override;

  // Inserts one link from the fields idconsignelivraison, idexpediteur,
  // idadresse (a missing one written as 0), autorisationdepose and cle
  // (missing: false). Returns 0: the new key is not read back.
  int insert() override;
  // In one call of the procedure insere_consigneexpediteurdestinataire,
  // links every sender (field id of each) to every address (field id of
  // each) under this object's idconsignelivraison; tousExpediteurs links
  // the addresses for every sender instead (one null sender), whatever the
  // senders given. A link that exists takes the new text and flags.
  void insert(Liens const& expediteurs, Liens const& adresses, bool autorisationdepose, bool cle,
              bool tousExpediteurs);

  // Gives the links the instruction text (found case aside, or added): the
  // links given, or with parAdresse every link of the first link's consignee
  // address, whatever its sender. Links that already carry it are not
  // rewritten. An empty list does nothing, not even the lookup.
  static void ModifieConsigne(Liens const& liens, std::wstring const& texte, bool parAdresse);
  // Sets the attribute on the links given; an empty list sends nothing.
  static void ModifieAutorisationDepose(Liens const& liens, bool valeur);
  static void ModifieCle(Liens const& liens, bool valeur);
  // Deletes the links given; an empty list sends nothing.
  static void eraseListe(boost::shared_ptr<bd::Sgbd> const& base, Liens const& liens);
};

}  // namespace zyl::trisane
