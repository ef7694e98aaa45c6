// Ids taken from records go into SQL as whole numbers only: a record whose
// "id" holds SQL text makes every operation raise before anything is sent,
// on a fresh multi-carrier database.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"
#include "zyl/quirel/exp/ot.h"
#include "zyl/quirel/exp/reference.h"
#include "zyl/quirel/exp/um.h"

namespace zyl::quirel::test {
namespace {

using exp::ot;
using exp::um;

class Identifiants : public BaseExpedition<Identifiants> {
 protected:
  // Every row of the shipment tables, as one text.
  static std::string etat() {
    std::string texte;
    for (char const* table : {"exp.ot", "exp.um", "exp.reference", "exp.consignation"}) {
      texte += valeur(std::string("SELECT coalesce(string_agg(t::text, ';' ORDER BY t.id), '') FROM ") + table + " t");
    }
    return texte;
  }
  // A loaded record of class T whose field is replaced by the text.
  template <class T>
  boost::shared_ptr<metier::Objet> pirate(std::wstring const& champ, std::wstring const& texte) {
    boost::shared_ptr<metier::Objet> o(new T(sgbd_, false));
    o->set(L"id", Variant(static_cast<int>(nombre("SELECT min(id) FROM exp.ot"))));
    o->set(L"consignation_id", Variant(static_cast<int>(nombre("SELECT min(id) FROM exp.consignation"))));
    o->set(L"tournee_id", Variant(static_cast<int>(nombre("SELECT min(id) FROM exp.tournee"))));
    o->set(champ, Variant(texte));
    return o;
  }
};

TEST_F(Identifiants, AnIdHoldingSqlTextRaisesAndChangesNothing) {
  Colis colis;
  colis.lignes = {{L"Vin", L"Quai", L"", {L"R1"}, 2, 10}};
  stocke(colis);
  colis.destinataire = L"AUTRE";
  stocke(colis);
  std::string const avant = etat();
  std::wstring const existant = std::to_wstring(nombre("SELECT min(id) FROM exp.um"));

  using Operation = std::function<void(boost::shared_ptr<metier::Objet> const&)>;
  std::vector<std::pair<char const*, Operation>> const operations = {
      {"ot::cloture", [](auto const& o) { ot::cloture({o}); }},
      {"ot::eraseListe", [&](auto const& o) { ot::eraseListe(sgbd_, {o}); }},
      {"ot::imprime", [&](auto const& o) { ot::imprime(sgbd_, {o}); }},
      {"um::AffecteDateImpression", [](auto const& o) { um::AffecteDateImpression({o}); }},
      {"um::Liste", [&](auto const& o) { um::Liste(sgbd_, metier::ListeObjets{o}); }},
      {"um::eraseListe", [&](auto const& o) { um::eraseListe(sgbd_, {o}); }},
      {"um::corrigePoids", [](auto const& o) { um::corrigePoids({o}, 1); }},
      {"um::corrigeMarchandise", [](auto const& o) { um::corrigeMarchandise({o}, L"x"); }},
      {"um::umPourInovert", [](auto const& o) { um::umPourInovert({o}); }},
      {"reference::eraseListe", [&](auto const& o) { exp::reference::eraseListe(sgbd_, {o}); }},
  };
  // Read by its leading number, the text would name an existing row; read
  // as it stands, every row.
  for (std::wstring const& texte : {std::wstring(L"1) OR (1=1"), existant + L") OR (1=1"}) {
    for (auto const& [nom, operation] : operations) {
      EXPECT_THROW(operation(pirate<ot>(L"id", texte)), except::VariantException) << nom;
      EXPECT_EQ(etat(), avant) << nom;
    }
    for (wchar_t const* champ : {L"consignation_id", L"tournee_id"}) {
      EXPECT_THROW(ot::cloture({pirate<ot>(champ, texte)}), except::VariantException);
      EXPECT_EQ(etat(), avant);
    }
  }
}

}  // namespace
}  // namespace zyl::quirel::test
