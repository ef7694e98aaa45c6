// Subcontracting records: the filtered list with its filters escaped and
// their wildcards kept, the records still to print and their stamping with
// their unprinted notes, notes handed over to a receiver (deliveries, then
// pickups) and messages sent again per receiver, each number one element.
#include <gtest/gtest.h>

#include <map>

#include <boost/make_shared.hpp>

#include "zyl/dossan/lv.h"
#include "zyl/dossan/soustraitance.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::soustraitance;
using metier::tri::ClesTri;
using Objets = std::vector<boost::shared_ptr<metier::Objet>>;

// A date-time on the given day of March 2026 at the given whole hour.
datetime le(int jour, int heures) { return datetime(date(jour, date::Mars, 2026), time(heures, 0, 0)); }

boost::shared_ptr<metier::Objet> uneNote(boost::shared_ptr<bd::Sgbd> const& base, Variant const& id,
                                         std::wstring const& flux) {
  auto note = boost::make_shared<dossan::lv>(base, false);
  note->set(L"id", id);
  // An empty flow leaves the field unset, which soustraite handles like any flow other than
  // pickup.
  if (!flux.empty()) note->set(L"flux", flux);
  return note;
}

boost::shared_ptr<metier::Objet> unEnregistrement(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& type,
                                                  Variant const& recepteur, std::wstring const& numero) {
  auto s = boost::make_shared<soustraitance>(base, false);
  s->set(L"type", type);
  s->set(L"idrecepteur", recepteur);
  s->set(L"numero", numero);
  return s;
}

TEST(SoustraitanceEnregistre, Listes) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  datetime const nulle = datetime::DateNulle();
  // A null date drops that bound. An end alone gives <=, a start alone gives >=, and both give
  // BETWEEN. Each text filter is lowercased, its quotes doubled and wrapped in %, while its own _
  // and % stay wildcards. A sort key adds ORDER BY, and an empty ClesTri adds none.
  soustraitance::Liste(base, nulle, nulle, L"", L"", ClesTri{});
  soustraitance::Liste(base, nulle, le(5, 18), L"", L"", ClesTri{});
  soustraitance::Liste(base, le(2, 6), nulle, L"", L"T'1_%", ClesTri{{L"numero", metier::tri::Decroissant}});
  soustraitance::Liste(base, le(2, 6), le(5, 18), L"DUP", L"", ClesTri{});
  soustraitance::Liste(base, nulle, nulle, L"O'B", L"Nord", ClesTri{});
  soustraitance::ListeAImprimer(base);
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{
                L"SELECT * FROM vuesoustraitance\n",
                L"SELECT * FROM vuesoustraitance\nWHERE datedepart <= '2026-03-05 18:00:00'\n",
                L"SELECT * FROM vuesoustraitance\nWHERE datedepart >= '2026-03-02 06:00:00'\nAND LOWER(tournee) LIKE "
                L"'%t''1_%%'\n\nORDER BY numero DESC",
                L"SELECT * FROM vuesoustraitance\nWHERE datedepart BETWEEN '2026-03-02 06:00:00' AND '2026-03-05 "
                L"18:00:00'\nAND LOWER(recepteur_nom1) LIKE '%dup%'\n",
                L"SELECT * FROM vuesoustraitance\nWHERE LOWER(recepteur_nom1) LIKE '%o''b%'\nAND LOWER(tournee) LIKE "
                L"'%nord%'\n",
                L"SELECT * FROM vuesoustraitance WHERE dateimpression IS NULL",
            }));
}

TEST(SoustraitanceEnregistre, TamponsEtAppels) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  // Empty inputs send nothing, not even a transaction.
  soustraitance::setDateImpressionMaintenant(base, {});
  soustraitance::soustraite({}, 4);
  soustraitance::renvoieEDI({});
  EXPECT_TRUE(base->journal().empty());

  // The record ids go out in ascending order (5, 12). The same statement stamps the notes of those
  // records that have no print date yet.
  soustraitance::setDateImpressionMaintenant(base, {12, 5});
  // Notes whose flow is "Enlèvement" go to send_pickup, and all others, including the one with no
  // flow, go to send_scontr. The duplicate id 3 is sent once, and ids are sorted. The scontr call
  // comes before the pickup call, both in one transaction.
  soustraitance::soustraite({uneNote(base, 7, L"Enlèvement"), uneNote(base, 3, L"Express"), uneNote(base, 9, L""),
                             uneNote(base, 3, L"Express")},
                            4);
  soustraitance::soustraite({uneNote(base, 7, L"Enlèvement")}, 4);
  // The match on the flow is case-sensitive. "enlèvement" goes to send_scontr.
  soustraitance::soustraite({uneNote(base, 7, L"enlèvement")}, 4);
  soustraitance::renvoieEDI({unEnregistrement(base, L"Scontr", 8, L"S8a"), unEnregistrement(base, L"Pickup", 8, L"P1"),
                             unEnregistrement(base, L"Scontr", 2, L"A,1"), unEnregistrement(base, L"Autre", 2, L"X"),
                             unEnregistrement(base, L"Scontr", 8, L"S\"8'\\b")});
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{
                L"UPDATE soustraitance SET dateimpression = NOW() WHERE id IN (5, 12);\nUPDATE lv SET dateimpression = "
                L"NOW() WHERE dateimpression IS NULL AND idsoustraitance IN (5, 12);",
                // Each call in a transaction of its own: a lost answer does
                // not send it again.
                L"BEGIN",
                L"CALL send_scontr('{3, 9}'::INTEGER[], 4);\nCALL send_pickup('{7}'::INTEGER[], 4);\n",
                L"COMMIT",
                L"BEGIN",
                L"CALL send_pickup('{7}'::INTEGER[], 4);\n",
                L"COMMIT",
                L"BEGIN",
                L"CALL send_scontr('{7}'::INTEGER[], 4);\n",
                L"COMMIT",
                L"BEGIN",
                L"CALL send_scontr(2, '{\"A,1\"}'::CHARACTER VARYING[]);\n",
                L"COMMIT",
                L"BEGIN",
                L"CALL send_scontr(8, '{\"S8a\", \"S\\\"8''\\\\b\"}'::CHARACTER VARYING[]);\n",
                L"COMMIT",
                L"BEGIN",
                L"CALL send_pickup('{\"P1\"}'::CHARACTER VARYING[]);\n",
                L"COMMIT",
            }));
}

// Ids that are not wholly numbers stop the text before it is sent.
TEST(SoustraitanceEnregistre, IdsQuiNeSontPasDesNombres) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  // One id that is not wholly a number refuses the whole call, even though the other note is
  // valid.
  EXPECT_THROW(soustraitance::soustraite({uneNote(base, 3, L""), uneNote(base, L"4}', 1); DROP TABLE lv; --", L"")}, 4),
               except::VariantException);
  EXPECT_THROW(soustraitance::renvoieEDI({unEnregistrement(base, L"Scontr", 2, L"A"),
                                          unEnregistrement(base, L"Scontr", L"3, '{}'); --", L"B")}),
               except::VariantException);
  EXPECT_TRUE(base->journal().empty());
}

class Soustraitances : public AvecDepot<Soustraitances> {
 protected:
  void SetUp() override {
    AvecDepot::SetUp();
    // Emptied so that the aggregates and lists read back only what this test writes.
    execute("DELETE FROM soustraitance; DELETE FROM appelroutine");
  }
  static int intervenant(std::string const& nom) {
    // compte reads the id back from RETURNING. The name goes into the SQL as given, so callers
    // double their own quotes.
    return compte("INSERT INTO intervenant (qualifiant, nom1) VALUES ('DP', '" + nom + "') RETURNING id");
  }
  // A record of the carrier to the receiver, of that number and type.
  static int enregistrement(int recepteur, std::string const& numero, std::string const& type = "Scontr",
                            std::string const& depart = "now()") {
    // depart is pasted in as an SQL expression. A literal date must come with its quotes, as in
    // the filter test.
    return compte("INSERT INTO soustraitance (numero, type, idemetteur, idrecepteur, datedepart) VALUES ('" + numero +
                  "', '" + type + "', 1, " + std::to_string(recepteur) + ", " + depart + ") RETURNING id");
  }
  int note() {
    // The sender is created once per test, on first use, and shared by all its notes.
    if (expediteur_ == 0) expediteur_ = creeExpediteur(sgbd_, L"SOUSTRAITE");
    return creeLv(base(), expediteur_);
  }
  static std::string appels() {
    return valeur("SELECT string_agg(routine || ' ' || argument, ' / ' ORDER BY id) FROM appelroutine");
  }

  int expediteur_ = 0;
};

TEST_F(Soustraitances, LesNotesSontConfieesAuRecepteur) {
  int const recepteur = intervenant("Affréteur Alpes");
  int const enlevement = note();
  int const express = note();
  int const sansFlux = note();
  soustraitance::soustraite(
      {uneNote(sgbd_, enlevement, L"Enlèvement"), uneNote(sgbd_, express, L"Express"), uneNote(sgbd_, sansFlux, L"")},
      recepteur);
  std::string const r = std::to_string(recepteur);
  // The scontr call lists the two notes that are not pickups, then the pickup call follows. Both
  // carry the receiver's id.
  EXPECT_EQ(appels(), "send_scontr {" + std::to_string(express) + "," + std::to_string(sansFlux) + "} " + r +
                          " / send_pickup {" + std::to_string(enlevement) + "} " + r);
  // One record per type was created for the receiver.
  EXPECT_EQ(valeur("SELECT string_agg(type || ' ' || idrecepteur, ',' ORDER BY type) FROM soustraitance"),
            "Pickup " + r + ",Scontr " + r);
  auto const dans = [](int lv) {
    return valeur("SELECT s.type FROM lv JOIN soustraitance s ON s.id = lv.idsoustraitance WHERE lv.id = " +
                  std::to_string(lv));
  };
  EXPECT_EQ(dans(enlevement), "Pickup");
  EXPECT_EQ(dans(express), "Scontr");
  EXPECT_EQ(dans(sansFlux), "Scontr");

  // The records come back from the list, with their receiver's name.
  auto const liste = soustraitance::Liste(sgbd_, datetime::DateNulle(), datetime::DateNulle(), L"alpes", L"",
                                          ClesTri{{L"type", metier::tri::Croissant}});
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_EQ(liste[0]->get(L"type").Chaine(), L"Pickup");
  EXPECT_EQ(liste[0]->Label(), liste[0]->get(L"numero").Chaine());
  EXPECT_EQ(liste[1]->NomType(), L"soustraitance");
}

TEST_F(Soustraitances, MessagesRenvoyesParRecepteur) {
  int const deux = intervenant("Deux");
  int const huit = intervenant("Huit");
  // The check on the call order means something only if the receivers' ids differ in this order.
  ASSERT_LT(deux, huit);
  enregistrement(huit, "S8");
  enregistrement(deux, "A,1");
  enregistrement(deux, "A");
  enregistrement(huit, "P1", "Pickup");
  std::map<std::wstring, boost::shared_ptr<soustraitance>> parNumero;
  for (auto const& s : soustraitance::Liste(sgbd_, datetime::DateNulle(), datetime::DateNulle(), L"", L"", ClesTri{})) {
    // Keyed by the label, which is the record's number.
    parNumero[s->Label()] = s;
  }
  ASSERT_EQ(parNumero.size(), 4u);
  // The receivers in descending order in the list: the texts go by ascending
  // receiver all the same, the pickups last.
  soustraitance::renvoieEDI({parNumero[L"P1"], parNumero[L"S8"], parNumero[L"A,1"]});
  EXPECT_EQ(appels(), "send_scontr " + std::to_string(deux) + " {\"A,1\"} / send_scontr " + std::to_string(huit) +
                          " {S8} / send_pickup {P1}");
  // The three records sent now carry a send date. "A", never passed in, has none.
  EXPECT_EQ(valeur("SELECT string_agg(numero, '|' ORDER BY numero) FROM soustraitance WHERE dateenvoi IS NOT NULL"),
            "A,1|P1|S8");
}

TEST_F(Soustraitances, TamponDesEnregistrementsEtDeLeursNotes) {
  int const recepteur = intervenant("Tampon");
  int const premier = enregistrement(recepteur, "T1");
  int const second = enregistrement(recepteur, "T2");
  int const autre = enregistrement(recepteur, "T3");
  int const aImprimer = note(), dejaImprimee = note(), horsListe = note();
  execute("UPDATE lv SET idsoustraitance = " + std::to_string(premier) + " WHERE id = " + std::to_string(aImprimer));
  execute("UPDATE lv SET idsoustraitance = " + std::to_string(second) +
          ", dateimpression = '2020-01-01 08:00' WHERE id = " + std::to_string(dejaImprimee));
  execute("UPDATE lv SET idsoustraitance = " + std::to_string(autre) + " WHERE id = " + std::to_string(horsListe));
  // All three records start without a print date.
  EXPECT_EQ(soustraitance::ListeAImprimer(sgbd_).size(), 3u);

  // Stamps the two records and their notes. The ids' order in the call does not matter.
  soustraitance::setDateImpressionMaintenant(sgbd_, {static_cast<unsigned>(second), static_cast<unsigned>(premier)});
  EXPECT_EQ(valeur("SELECT string_agg(numero, ',' ORDER BY numero) FROM soustraitance WHERE dateimpression IS NULL"),
            "T3");
  auto const restants = soustraitance::ListeAImprimer(sgbd_);
  ASSERT_EQ(restants.size(), 1u);
  EXPECT_EQ(restants[0]->Label(), L"T3");
  auto const imprimee = [](int lv) {
    return valeur("SELECT dateimpression::text FROM lv WHERE id = " + std::to_string(lv));
  };
  EXPECT_NE(imprimee(aImprimer), "<null>");
  // A note already printed keeps its date, and the note of the unstamped record keeps none.
  EXPECT_EQ(imprimee(dejaImprimee), "2020-01-01 08:00:00");
  EXPECT_EQ(imprimee(horsListe), "<null>");
}

TEST_F(Soustraitances, FiltresDeLaListe) {
  // The doubled quote is SQL escaping, so the stored name is O'BRIEN.
  int const obrien = intervenant("O''BRIEN");
  int const dupont = intervenant("Dupont");
  enregistrement(obrien, "F1", "Scontr", "'2026-03-01 08:00'");
  enregistrement(dupont, "F2", "Scontr", "'2026-03-03 08:00'");
  enregistrement(dupont, "F3", "Pickup", "'2026-03-06 08:00'");
  auto const numeros = [&](datetime const& du, datetime const& au, std::wstring const& recepteur) {
    std::wstring resultat;
    for (auto const& s : soustraitance::Liste(sgbd_, du, au, recepteur, L"", ClesTri{{L"numero", metier::tri::Croissant}})) {
      resultat += s->Label() + L" ";
    }
    return resultat;
  };
  datetime const nulle = datetime::DateNulle();
  EXPECT_EQ(numeros(nulle, nulle, L"o'b"), L"F1 ");
  EXPECT_EQ(numeros(nulle, nulle, L"DUP"), L"F2 F3 ");
  // "_" and "%" in the filter act as wildcards, so "d_p%t" matches Dupont.
  EXPECT_EQ(numeros(nulle, nulle, L"d_p%t"), L"F2 F3 ");
  // F2 departs exactly at the end bound and is included, so the bound is inclusive. The same holds
  // for the start bound in the next case.
  EXPECT_EQ(numeros(nulle, le(3, 8), L""), L"F1 F2 ");
  EXPECT_EQ(numeros(le(3, 8), nulle, L""), L"F2 F3 ");
  EXPECT_EQ(numeros(le(2, 0), le(5, 0), L"dupont"), L"F2 ");
  EXPECT_EQ(numeros(nulle, nulle, L"zzz"), L"");
}

}  // namespace
}  // namespace zyl::test
