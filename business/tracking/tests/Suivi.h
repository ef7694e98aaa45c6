// Test support of the tracking library: a connection of the connector to a
// fresh copy of the test database, registered as the default (the file
// readers build their events on it), and small SQL helpers that add the
// notes, parcels and senders an event needs.
#pragma once

#include <string>

#include "zyl/bd/Bdd.h"
#include "zyl/test/Postgres.h"

namespace zyl::test {

template <class Suite>
class AvecSuivi : public AvecBase<Suite> {
 protected:
  using AvecBase<Suite>::base;

  void SetUp() override {
    sgbd_->Connecte(L"govane_test");
    bd::Bdd::InitBD(sgbd_, L"essai");
  }
  void TearDown() override {
    bd::Bdd::reinitialisePourTest();
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }

  // The first cell of a query, read apart from the connection under test
  // ("<null>" for NULL).
  static std::string valeur(std::string const& sql) { return base().connecte().valeur(sql).value_or("<null>"); }
  static Lignes lignes(std::string const& sql) { return base().connecte().execute(sql); }
  static void execute(std::string const& sql) { base().connecte().execute(sql); }
  static int entier(std::string const& sql) { return std::stoi(valeur(sql)); }

  // A sender of that full name; its key.
  static int expediteur(std::string const& nom) {
    int const id = entier("INSERT INTO tiers DEFAULT VALUES RETURNING id");
    execute("INSERT INTO expediteur (idtiers, nomcomplet) VALUES (" + std::to_string(id) + ", '" + nom + "')");
    return id;
  }
  // A frozen address (consignee) of that name in that city; its key.
  static int adresse(std::string const& nom, std::string const& ville) {
    return entier("INSERT INTO adressestatique (nom, ville, ligne1) VALUES ('" + nom + "', '" + ville +
                  "', '1 RUE HAUTE') ON CONFLICT ON CONSTRAINT adressestatique_valeurs_key DO UPDATE SET nom = EXCLUDED.nom RETURNING id");
  }
  // A note of that sender, numbered, in that lot, closed at that time (SQL
  // text, or NULL) on that round (key, or NULL); its key.
  static int lv(int idexpediteur, std::string const& numero, std::string const& numerolot = "NULL",
                std::string const& datecloture = "NULL", std::string const& idtournee = "NULL",
                int idadresse = 0) {
    static int compteur = 0;
    if (idadresse == 0) idadresse = adresse("DEST " + std::to_string(++compteur), "LYON");
    std::string const flux = valeur(
        "INSERT INTO fluxstatique (libelle, impression) VALUES ('Messagerie', 'Dépôt') "
        "ON CONFLICT (libelle, impression) DO UPDATE SET libelle = EXCLUDED.libelle RETURNING id");
    return entier("INSERT INTO lv (numero, numerolot, idexpediteur, idadresseexpedition, idadressedestination, "
                  "idflux, datecloture, idtournee) VALUES ('" + numero + "', " + numerolot + ", " +
                  std::to_string(idexpediteur) + ", " + std::to_string(idadresse) + ", " +
                  std::to_string(idadresse) + ", " + flux + ", " + datecloture + ", " + idtournee +
                  ") RETURNING id");
  }
  // A parcel of the note; its key.
  static int conteneur(int idlv, std::string const& numero, int poids = 1000) {
    return entier("INSERT INTO conteneur (idlv, numero, poidsdeclare) VALUES (" + std::to_string(idlv) + ", '" +
                  numero + "', " + std::to_string(poids) + ") RETURNING id");
  }
  static int demo() { return entier("SELECT idtiers FROM expediteur WHERE login = 'demo'"); }

  Installation installation_;
  boost::shared_ptr<bd::Sgbd> sgbd_ = creePostgres(base());
};

}  // namespace zyl::test
