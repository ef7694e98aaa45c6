// The base of every business entity: a dictionary of Variant fields whose
// names are matched without regard to case ("Cle", "cle" and "CLE" are one
// field), the set of fields changed since the last save, a flag for objects
// not yet stored and the connection the object lives on.
//
// Every object knows "cle" (the integer key) and "estactif" (native: columns
// of the table) and "estinactif" (calculated, never written). A class lists
// its other native fields in NomsChampsNatifs; only native fields that were
// changed go into the generated INSERT and UPDATE, every text value escaped
// by the connection and quoted, every other value as its SQL literal.
//
// Sauve and Supprime run in a transaction of their own (AvecTransaction) or
// in the caller's (SansTransaction). A failure rolls back only a
// transaction the call itself began; the caller's transaction is left to
// the caller. After a failure the object's flags and fields are as before
// the call, except a key fetched for a new object, which the next attempt
// reuses.
//
// Objects are never copied: they travel as boost::shared_ptr and share the
// connection, which therefore outlives them.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/except.h"
#include "zyl/metier/Champs.h"
#include "zyl/metier/NomChamp.h"
#include "zyl/non_copiable.h"
#include "zyl/textes.h"
#include "zyl/variant.h"

namespace zyl::bd {
class Sgbd;
class Vue;
}  // namespace zyl::bd

namespace zyl::metier {

class Objet : private non_copiable {
 public:
  // Field values by name, case ignored, in name order. A reference to a
  // field's value stays valid while other fields are added (classes copy
  // one field into another with champs[a] = champs[b]). The names read as
  // std::wstring; find and count take a text as it is, and operator[]
  // with a text creates the field under the process's shared name. The
  // objects of a loaded list share the layout of their fields.
  using Champs = metier::Champs;
  using NomsModifies = std::set<std::wstring, LessIgnoreCase>;

  // Who owns the transaction of Sauve and Supprime. Any value other than
  // AvecTransaction behaves as SansTransaction.
  enum modeTransaction { AvecTransaction = 0, SansTransaction = 1 };

  // A new object (nouveau true) starts with "cle" null, "estactif" true and
  // "estinactif" false, none of them marked changed; a stored one starts
  // with no field, to be filled by Charge.
  Objet(boost::shared_ptr<bd::Sgbd> base, bool nouveau);
  virtual ~Objet();

  // Appends the names of the fields that are columns of the table: "cle"
  // and "estactif" here; classes call the base and add theirs.
  virtual void NomsChampsNatifs(std::vector<std::wstring>& noms) const;
  // Field "cle" as an integer; 0 when the object has no such field.
  virtual int Cle() const;
  // The fields an export writes: all of them here.
  virtual std::set<std::wstring> NomsChampsExport() const;
  // A copy of the field's value; a missing field gives the null value and
  // an information line (name + " n'a pas été trouvé"), creating nothing.
  virtual Variant get(std::wstring const& nom) const;
  // The width of the field's column in the table NomType().
  virtual int largeurMax(std::wstring const& nom);
  // Gives a new object its key unless "cle" already holds one: getCle of
  // the table, stored in "cle" and marked changed.
  virtual void FixeCle();
  // Converts "estactif" to a boolean (created null when missing).
  virtual void FixeTypeReels();
  // Run the generated statements (nothing is sent for an INSERT or UPDATE
  // without changed native field).
  virtual void Insert();
  virtual void Update();
  virtual void Delete();
  // Puts each changed native field, with its value, into the map.
  virtual void ChampsModifies(Champs& resultat);
  // Hooks of Importe: a class reads its native and linked fields from the
  // view's current row. Nothing here.
  virtual void LitChampsNatifs(bd::Vue* vue);
  virtual void LitChampsLies(bd::Vue* vue);
  // "estinactif" becomes the opposite of "estactif", not marked changed.
  virtual void CreeChampsCalcules();
  virtual void CreeLiensSerialisation();
  // Business classes throw when a rule is broken or the object is invalid.
  virtual void ValideContraintesMetier() const;
  virtual void valide() const;
  // The object's text for display.
  virtual std::wstring Label() const = 0;
  // The type name of the class, by default also its table's name.
  virtual std::wstring NomType() const = 0;
  virtual std::wstring NomTable() const;
  // A class's own storage with statements of its own making; nothing here
  // (insert gives 0).
  virtual int insert();
  virtual void update();
  virtual void erase();

  bool EstNouveau() const { return aEcrire && aEcrire->nouveau; }
  boost::shared_ptr<bd::Sgbd> getBase() const { return base; }
  // Both objects have the same key.
  bool Compare(Objet const* autre) const;
  bool champExiste(std::wstring const& nom) const;
  // Every field name as stored, ordered by code unit.
  std::set<std::wstring> NomsChamps() const;
  bool EstModifie(std::wstring const& nom) const;

  // Stores the value (creating the field) and marks it changed, unless the
  // field exists and already holds an equal value (Variant equality).
  void set(std::wstring const& nom, Variant const& valeur);
  // The same with a copy of the value converted to the type first.
  void set(std::wstring const& nom, Variant const& valeur, Variant::Type type);
  // The field becomes the text (and is marked changed) unless it is equal
  // already. A missing field throws except::ZYLException "Mauvais nom de
  // champ" with the name as message.
  void setValeur(std::wstring const& nom, std::wstring const& texte);

  // Copies every column of the view's current row into the field of that
  // name (not marked changed), then FixeTypeReels and CreeChampsCalcules.
  // Where several columns bear one name (case ignored), the first gives the
  // field.
  void Charge(boost::shared_ptr<bd::Vue> vue);
  // The columns of a view in field order: their numbers sorted by name,
  // case ignored, each name once (its first column). The same for every
  // row of one result, so a list loader computes it once.
  static std::vector<int> OrdreColonnes(bd::Vue const& vue);
  // Charge with the view's OrdreColonnes computed beforehand.
  void Charge(bd::Vue const& vue, std::vector<int> const& ordre);
  // The fields the rows of one result give: OrdreColonnes with the name of
  // each of those columns, which every object loaded from the result shares,
  // and the layout of their values with the place of each column in it.
  struct Colonnes {
    std::vector<int> numeros;
    std::vector<NomChamp> noms;
    boost::intrusive_ptr<DispositionChamps const> disposition;
    std::vector<std::size_t> places;
  };
  static Colonnes ColonnesChargees(bd::Vue const& vue);
  // The same, the layout also holding every other field the model (an
  // object loaded from the result) has, such as its calculated fields:
  // the objects loaded next find room for them.
  static Colonnes ColonnesChargees(bd::Vue const& vue, Objet const& modele);
  void Charge(bd::Vue const& vue, Colonnes const& colonnes);
  // Reads the row through the class's hooks and saves the object in the
  // importer's transaction.
  void Importe(bd::Vue* vue);

  // Stores the object: a key for a new one, the calculated fields, then the
  // INSERT (new) or the UPDATE (stored); the object is then stored with no
  // changed field.
  void Sauve(modeTransaction mode);
  // Deletes a stored object's row, then empties the object (no field left,
  // not even "cle") and makes it new. A new object is only emptied.
  void Supprime(modeTransaction mode);

  // Sends at once, outside any transaction of the object, the change of
  // "estactif" of a stored object, then sets the field.
  void Active() { changeActif(true); }
  void Desactive() { changeActif(false); }
  void changeActif(bool actif);

  // One debug line per field: name, type number, text.
  void logdump();

 protected:
  // The field values: classes may reach them directly. Indexing a missing
  // name creates it null and marks nothing changed.
  Champs champs;

 private:
  // The statement text of the generated INSERT and UPDATE for these fields.
  std::wstring litteral(Variant const& valeur) const;
  // Rolls back the transaction this call began, then rethrows.
  template <class Travail>
  void dansTransaction(modeTransaction mode, Travail&& travail);

  void marqueModifie(std::wstring const& nom);

  // What the next Sauve has to write: whether the object is new and the
  // fields changed since the last save. None for a stored object without
  // change, as most loaded objects are, which then costs one word.
  struct AEcrire {
    bool nouveau = false;
    NomsModifies modifies;
  };
  std::unique_ptr<AEcrire> aEcrire;
  boost::shared_ptr<bd::Sgbd> base;
};

// A weight in grams as the text Variant of its value in kilograms with 3
// decimals: 2000 gives «2 kg», 1500 «1,500 kg» (the separator of the
// physical values).
Variant PoidsEnKg(Variant const& grammes);

}  // namespace zyl::metier
