// Parcels of depot notes: the lists numbered within each note, the weight
// and goods corrections with the weight procedure called for every note
// concerned, the note number of a parcel, the print stamp, and the
// calculated fields a depot screen shows.
#include "zyl/dossan/conteneur.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/bd/Sgbd.h"
#include "zyl/dossan/lv.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::conteneur;

// "idlv:position/nbcolis" of each parcel, in list order; "-" for a field
// the list does not set.
template <class Liste>
std::string numerotation(Liste const& liste) {
  // Tests parcels of depot notes on a live depot and on a recording connection. The Colis fixture
  // creates a fresh sender for each test and inserts notes and parcels with plain SQL over its own
  // open connection. It loads parcels back through conteneur::Liste and reads the stored weights.
  // It also reads the appelroutine rows left by the weight procedure, taking a mark before each
  // correction so that only new calls count. ColisScript builds unloaded parcels from an id and a
  // note id, then compares the exact statements sent. ColisChamps fills fields by hand and checks
  // the calculated fields without any database work.
  std::string resultat;
  for (auto const& colis : liste) {
    if (!resultat.empty()) resultat += ",";
    // A parcel found by its own number has no position or count, so champExiste is asked before
    // get.
    auto const champ = [&](wchar_t const* nom) {
      return colis->champExiste(nom) ? std::to_string(colis->get(nom).Entier()) : std::string("-");
    };
    resultat += std::to_string(colis->get(L"idlv").Entier()) + ":" + champ(L"position") + "/" + champ(L"nbcolis");
  }
  return resultat;
}

class Colis : public AvecDepot<Colis> {
 protected:
  void SetUp() override {
    AvecDepot::SetUp();
    // compteur_ is static, shared by every test of the fixture, so each test's sender gets a
    // distinct reference CO1, CO2 and so on within one run.
    idexpediteur_ = creeExpediteur(sgbd_, L"CO" + std::to_wstring(++compteur_));
  }

  int note() { return creeLv(base(), idexpediteur_); }
  // The numero column is named only when a number is given, so an unnumbered parcel keeps the
  // table default. The weight goes to poidsdeclare, and the new id comes back through RETURNING.
  int colis(int idlv, std::string const& numero = "", int poids = 100) {
    return std::stoi(valeur("INSERT INTO conteneur (idlv, poidsdeclare" +
                            std::string(numero.empty() ? "" : ", numero") + ") VALUES (" + std::to_string(idlv) + ", " +
                            std::to_string(poids) + (numero.empty() ? "" : ", '" + echappe(numero) + "'") +
                            ") RETURNING id"));
  }
  static std::string echappe(std::string texte) {
    // After a quote is inserted at i, the original quote sits at i+1, so the search resumes at
    // i+2. For C'42: i is 1, the text becomes C''42, and the search from 3 finds nothing more.
    for (std::size_t i = texte.find('\''); i != std::string::npos; i = texte.find('\'', i + 2))
      texte.insert(i, 1, '\'');
    return texte;
  }
  boost::shared_ptr<metier::Objet> objet(int id) {
    // Only the id is set on the note; that is all conteneur::Liste is given to find its parcels.
    auto n = boost::make_shared<dossan::lv>(sgbd_, false);
    n->set(L"id", Variant(id));
    return n;
  }
  // The stored parcels of these ids, as loaded objects in the same order.
  metier::ListeObjets charges(std::vector<int> const& ids) {
    std::string liste;
    for (int id : ids) liste += (liste.empty() ? "" : ",") + std::to_string(id);
    metier::ListeObjets notes;
    // The notes of the ids are found first, because Liste works by note and returns every parcel
    // of those notes. The double loop below then keeps just the requested ids, in the caller's
    // order; an id not found is dropped.
    for (auto const& idlv : lien_.execute("SELECT DISTINCT idlv FROM conteneur WHERE id IN (" + liste + ")")) {
      notes.push_back(objet(std::stoi(*idlv.front())));
    }
    auto const tous = conteneur::Liste(sgbd_, notes);
    metier::ListeObjets resultat;
    for (int id : ids) {
      for (auto const& c : tous) {
        if (c->get(L"id").Entier() == id) resultat.push_back(c);
      }
    }
    return resultat;
  }
  // The observed weights of these parcels, in the order given.
  std::string poids(std::vector<int> const& ids) {
    std::string liste;
    for (int id : ids) liste += (liste.empty() ? "" : ",") + std::to_string(id);
    // array_position orders the rows as the ids were given. A null weight is written as <null>, so
    // an unmeasured parcel still shows in the text.
    return valeur("SELECT string_agg(COALESCE(poidsconstate::text, '<null>'), ',' ORDER BY array_position(ARRAY[" +
                  liste + "], id)) FROM conteneur WHERE id IN (" + liste + ")");
  }
  // The notes given to the weight procedure since the mark, in call order.
  std::string appels(int depuis) {
    // With no matching row, string_agg yields null, which valeur turns into <null>: the value
    // checks expect when no call was made.
    return valeur(
        "SELECT string_agg(argument, ',' ORDER BY id) FROM appelroutine WHERE routine = 'modificationpoids' "
        "AND id > " +
        std::to_string(depuis));
  }
  // Returns the highest call id so far, or 0 on an empty table; appels then counts only rows above
  // this mark.
  int marque() { return compte("SELECT COALESCE(max(id), 0) FROM appelroutine"); }

  // The fixture's own link to the database, kept open: the test queries
  // cost no connection each.
  std::string valeur(std::string const& sql) { return lien_.valeur(sql).value_or("<null>"); }
  void execute(std::string const& sql) { lien_.execute(sql); }
  int compte(std::string const& sql) { return std::stoi(valeur(sql)); }

  // The connection opens when the fixture is built and serves valeur, execute and compte for the
  // whole test.
  Connexion lien_ = base().connecte();
  static inline int compteur_ = 0;
  int idexpediteur_ = 0;
};

TEST_F(Colis, LesColisDeNotesSontNumerotesDansChaqueNote) {
  int const a = note();
  int const b = note();
  int const c = note();
  // Interleaved, so that only the order by note then id keeps each note's
  // parcels together.
  int const a1 = colis(a);
  int const c1 = colis(c);
  int const a2 = colis(a);
  int const c2 = colis(c);
  int const c3 = colis(c);
  std::string const sa = std::to_string(a);
  std::string const sc = std::to_string(c);

  // The notes are passed as c, b, a, yet the parcels come back as a's two, then c's three. Each
  // position is counted within its note, and nbcolis is that note's total; b adds nothing.
  auto const liste = conteneur::Liste(sgbd_, {objet(c), objet(b), objet(a)});
  EXPECT_EQ(numerotation(liste), sa + ":1/2," + sa + ":2/2," + sc + ":1/3," + sc + ":2/3," + sc + ":3/3");
  std::vector<long long> ids;
  for (auto const& colis : liste) ids.push_back(colis->get(L"id").Entier());
  EXPECT_EQ(ids, (std::vector<long long>{a1, a2, c1, c2, c3}));

  EXPECT_TRUE(conteneur::Liste(sgbd_, {objet(b)}).empty());
  EXPECT_EQ(numerotation(conteneur::Liste(sgbd_, {objet(c)})), sc + ":1/3," + sc + ":2/3," + sc + ":3/3");
}

TEST_F(Colis, UnNumeroDeNoteOuDeColisDonneSesColis) {
  int const a = note();
  int const b = note();
  // C'42 is given to parcels of two notes, so a search by that number must reach across notes.
  colis(a, "C'42");
  colis(a);
  colis(b, "C'42");
  std::string const numero = valeur("SELECT numero FROM lv WHERE id = " + std::to_string(a));
  // The note number searched below must start with L, which is checked first.
  ASSERT_EQ(numero.front(), 'L');
  std::string const sa = std::to_string(a);
  std::string const sb = std::to_string(b);

  // Searching by note number lists all of that note's parcels, numbered within it, the unnumbered
  // parcel included.
  EXPECT_EQ(numerotation(conteneur::Liste(sgbd_, std::wstring(numero.begin(), numero.end()))),
            sa + ":1/2," + sa + ":2/2");
  // Searching by parcel number lists the matching parcels of every note, without position or
  // count.
  EXPECT_EQ(numerotation(conteneur::Liste(sgbd_, L"C'42")), sa + ":-/-," + sb + ":-/-");
  EXPECT_TRUE(conteneur::Liste(sgbd_, L"C'43").empty());
  EXPECT_TRUE(conteneur::Liste(sgbd_, L"L'inconnu").empty());

  // When no parcel has the number, numeroLV returns false and leaves its output as it was. Once
  // C'44 exists, it returns true and writes the number of the note holding that parcel.
  std::wstring numeroLV = L"inchangé";
  EXPECT_FALSE(conteneur::numeroLV(sgbd_, L"C'43", numeroLV));
  EXPECT_EQ(numeroLV, L"inchangé");
  colis(b, "C'44");
  EXPECT_TRUE(conteneur::numeroLV(sgbd_, L"C'44", numeroLV));
  std::string const numeroB = valeur("SELECT numero FROM lv WHERE id = " + sb);
  EXPECT_EQ(numeroLV, std::wstring(numeroB.begin(), numeroB.end()));
}

TEST_F(Colis, LePoidsTotalSePartageEtChaqueNoteEstRecalculee) {
  int const a = note();
  int const c = note();
  int const a1 = colis(a);
  int const c1 = colis(c);
  int const c2 = colis(c);
  int const c3 = colis(c);

  struct Cas {
    int total;
    std::vector<int> ids;
    std::string poids;
  };
  // Each parcel gets the total divided by the count, and the first listed parcel also takes the
  // whole remainder. 1000 over three is 333 each with 1 left, giving 334,333,333. 2 over three is
  // 0 each with 2 left, so c2, listed first, gets 2. 750 on one parcel stays whole.
  for (Cas const& cas :
       std::vector<Cas>{{1000, {c1, c2, c3}, "334,333,333"}, {2, {c2, c1, c3}, "2,0,0"}, {750, {a1}, "750"}}) {
    SCOPED_TRACE(cas.total);
    int const depuis = marque();
    conteneur::corrigePoidsTotal(charges(cas.ids), cas.total);
    EXPECT_EQ(poids(cas.ids), cas.poids);
    // The listed parcels share one note, so exactly one call is expected, carrying that note's id.
    EXPECT_EQ(appels(depuis), valeur("SELECT idlv FROM conteneur WHERE id = " + std::to_string(cas.ids[0])));
  }

  // Parcels of two notes corrected together: each note once, in the order
  // the notes first appear in the list.
  int depuis = marque();
  conteneur::corrigePoidsUnitaire(charges({c1, a1, c2}), 420);
  // Each listed parcel gets 420, while c3, left out, keeps the 0 set by the second case above.
  EXPECT_EQ(poids({c1, a1, c2, c3}), "420,420,420,0");
  EXPECT_EQ(appels(depuis), std::to_string(c) + "," + std::to_string(a));
  depuis = marque();
  conteneur::corrigePoidsTotal(charges({a1, c3, c1}), 1001);
  // 1001 over three is 333 with 2 left, so a1, listed first, gets 335.
  EXPECT_EQ(poids({a1, c3, c1}), "335,333,333");
  EXPECT_EQ(appels(depuis), std::to_string(a) + "," + std::to_string(c));

  // One parcel alone leaves the procedure to its caller.
  depuis = marque();
  boost::static_pointer_cast<conteneur>(charges({c3}).front())->corrigePoids(90);
  EXPECT_EQ(poids({c3}), "90");
  EXPECT_EQ(appels(depuis), "<null>");
}

TEST_F(Colis, LaMarchandiseEtLeTamponDImpression) {
  int const a = note();
  int const a1 = colis(a);
  int const a2 = colis(a);
  int const a3 = colis(a);
  auto const liste = charges({a1, a2, a3});
  auto const marchandises = [&] {
    return valeur("SELECT string_agg(marchandise, ',' ORDER BY id) FROM conteneur WHERE idlv = " + std::to_string(a));
  };

  conteneur::corrigeMarchandise(metier::ListeObjets{liste[0], liste[1]}, L"Pièces d'été");
  // The trailing comma shows the third parcel holds an empty text rather than null, since
  // string_agg skips nulls. Quotes and accented letters are stored as typed.
  EXPECT_EQ(marchandises(), "Pièces d'été,Pièces d'été,");
  boost::static_pointer_cast<conteneur>(liste[2])->corrigeMarchandise(L"L'œuf");
  EXPECT_EQ(marchandises(), "Pièces d'été,Pièces d'été,L'œuf");

  // Stamping parcels 3 and 1 sets their print date to within 600 seconds of now and leaves parcel
  // 2 unset, which gives true,false,true in id order.
  conteneur::AffecteDateImpression(metier::ListeObjets{liste[2], liste[0]});
  EXPECT_EQ(valeur("SELECT string_agg((dateimpression IS NOT NULL AND abs(extract(epoch FROM now() - dateimpression)) "
                   "< 600)::text, "
                   "',' ORDER BY id) FROM conteneur WHERE idlv = " +
                   std::to_string(a)),
            "true,false,true");
}

TEST_F(Colis, UnColisChargeMontreSesPoids) {
  int const a = note();
  int const a1 = colis(a, "", 1500);
  auto colis = boost::static_pointer_cast<conteneur>(charges({a1}).front());
  // Before any measure, the text holds only the declared weight, suiviimage reports no traces, and
  // the department reads 13.
  EXPECT_EQ(colis->get(L"poidsDeclareConstateEnKg").Chaine(), L"Déclaré à " + colis->get(L"poidsdeclareenkg").Chaine());
  EXPECT_EQ(colis->get(L"suiviimage").Chaine(), L"conteneur_pasdetraces");
  EXPECT_EQ(colis->get(L"destinataire_departement").Chaine(), L"13");
  colis->corrigePoids(1250);
  // The parcel is reloaded after corrigePoids(1250), so the measured weight now comes from the
  // stored row.
  colis = boost::static_pointer_cast<conteneur>(charges({a1}).front());
  EXPECT_EQ(colis->get(L"poidsDeclareConstateEnKg").Chaine(), L"Déclaré à " + colis->get(L"poidsdeclareenkg").Chaine() +
                                                                  L", constaté à " +
                                                                  colis->get(L"poidsconstateenkg").Chaine());
  EXPECT_NE(colis->get(L"poidsconstateenkg").Chaine().find(L"1"), std::wstring::npos);
}

// The recording connection: the scripts as text, and what is never sent.
class ColisScript : public ::testing::Test {
 protected:
  // Records statements instead of running them; journal returns one entry per send, and oublie
  // clears it.
  boost::shared_ptr<SgbdEnregistreur> sgbd_ = boost::make_shared<SgbdEnregistreur>();

  // Builds an unloaded parcel from just an id and a note id, either of which may be a number or a
  // text.
  boost::shared_ptr<metier::Objet> colis(Variant id, Variant idlv) {
    auto c = boost::make_shared<conteneur>(sgbd_, false);
    c->set(L"id", id);
    c->set(L"idlv", idlv);
    return c;
  }
};

TEST_F(ColisScript, LesColisDUneNoteSontCorrigesEnUnScript) {
  // Ids and note ids mix numbers and texts, yet all are written as bare numbers. All three parcels
  // share note 7, so each weight script ends with a single CALL modificationpoids(7).
  metier::ListeObjets const liste{colis(Variant(1), Variant(7)), colis(Variant(L"2"), Variant(7)),
                                  colis(Variant(3), Variant(L"7"))};
  conteneur::corrigePoidsTotal(liste, 1000);
  conteneur::corrigePoidsUnitaire(liste, 5);
  conteneur::corrigeMarchandise(liste, L"l'objet");
  boost::static_pointer_cast<conteneur>(liste[1])->corrigePoids(8);
  boost::static_pointer_cast<conteneur>(liste[1])->corrigeMarchandise(L"a'b");
  conteneur::AffecteDateImpression(liste);
  // Each list correction is sent as one script with one UPDATE per parcel; the goods script
  // doubles its quote and calls no procedure. Single-parcel corrections are one statement without
  // CALL, and the print stamp covers all ids in one IN list.
  EXPECT_EQ(
      sgbd_->journal(),
      (std::vector<std::wstring>{
          L"UPDATE conteneur SET poidsconstate = 334 WHERE id = 1;\nUPDATE conteneur SET poidsconstate = 333 "
          L"WHERE id = 2;\nUPDATE conteneur SET poidsconstate = 333 WHERE id = 3;\nCALL modificationpoids(7);",
          L"UPDATE conteneur SET poidsconstate = 5 WHERE id = 1;\nUPDATE conteneur SET poidsconstate = 5 WHERE id "
          L"= 2;\nUPDATE conteneur SET poidsconstate = 5 WHERE id = 3;\nCALL modificationpoids(7);",
          L"UPDATE conteneur SET marchandise = 'l''objet' WHERE id = 1;\nUPDATE conteneur SET marchandise = "
          L"'l''objet' WHERE id = 2;\nUPDATE conteneur SET marchandise = 'l''objet' WHERE id = 3;\n",
          L"UPDATE conteneur SET poidsconstate = 8 WHERE id = 2;",
          L"UPDATE conteneur SET marchandise = 'a''b' WHERE id = 2;",
          L"UPDATE conteneur SET dateimpression = NOW() WHERE id IN (1, 2, 3);",
      }));
}

TEST_F(ColisScript, RienNEstEnvoyeSansColisNiNumeroReconnu) {
  metier::ListeObjets const vide;
  EXPECT_TRUE(conteneur::Liste(sgbd_, vide).empty());
  // An empty text, a lower-case first letter, another letter and a leading space are all taken as
  // no number and never reach the database.
  for (std::wstring numero : {L"", L"l0100000001", L"c0100000001", L"X1", L" L1"}) {
    EXPECT_TRUE(conteneur::Liste(sgbd_, numero).empty());
  }
  conteneur::corrigePoidsTotal(vide, 1000);
  conteneur::corrigePoidsUnitaire(vide, 1000);
  conteneur::corrigeMarchandise(vide, L"x");
  conteneur::AffecteDateImpression(vide);
  EXPECT_TRUE(sgbd_->journal().empty());

  // An id that is not wholly a number never reaches a statement.
  metier::ListeObjets const douteux{colis(Variant(L"1) OR (1=1"), Variant(7))};
  EXPECT_THROW(conteneur::corrigePoidsTotal(douteux, 10), except::VariantException);
  EXPECT_THROW(conteneur::AffecteDateImpression(douteux), except::VariantException);
  // A note id with trailing text is refused in the same way, before a CALL can be written.
  EXPECT_THROW(conteneur::corrigePoidsUnitaire({colis(Variant(1), Variant(L"7; DROP TABLE lv"))}, 10),
               except::VariantException);
  EXPECT_TRUE(sgbd_->journal().empty());
}

TEST(ColisChamps, LeSuiviEtLesPoidsSeLisent) {
  struct Cas {
    Variant trace;
    std::wstring image;
  };
  auto sgbd = boost::make_shared<SgbdEnregistreur>();
  // Only the exact codes LIVCFM and ECHCFM map to delivered and to delivery in progress. A null or
  // empty trace means no traces, and any other text, lower-case or partial codes included, means a
  // delivery problem.
  for (Cas const& cas : std::vector<Cas>{{Variant(), L"conteneur_pasdetraces"},
                                         {Variant(L""), L"conteneur_pasdetraces"},
                                         {Variant(L"LIVCFM"), L"conteneur_livré"},
                                         {Variant(L"ECHCFM"), L"conteneur_livraisonencours"},
                                         {Variant(L"LIVMQP"), L"conteneur_livraisonpb"},
                                         {Variant(L"LIVXCFM"), L"conteneur_livraisonpb"},
                                         {Variant(L"CFM"), L"conteneur_livraisonpb"},
                                         {Variant(L"CF"), L"conteneur_livraisonpb"},
                                         {Variant(L"livcfm"), L"conteneur_livraisonpb"}}) {
    SCOPED_TRACE(cas.trace.Chaine());
    conteneur c(sgbd, false);
    c.set(L"dernieretrace", cas.trace);
    c.CreeChampsCalcules();
    EXPECT_EQ(c.get(L"suiviimage").Chaine(), cas.image);
  }

  struct Poids {
    std::map<std::wstring, Variant> champs;
    std::wstring texte, departement;
  };
  // The text always starts with Déclaré à followed by the declared weight. The department is the
  // first two characters of the postcode, so 2A004 gives 2A, while a shorter code such as 7 is
  // kept whole and a missing one gives an empty text.
  for (Poids const& cas : std::vector<Poids>{
           {{{L"poidsdeclareenkg", Variant(L"1.500")}, {L"destinataire_codepostal", Variant(L"2A004")}},
            L"Déclaré à 1.500",
            L"2A"},
           {{{L"poidsdeclareenkg", Variant(L"1.500")},
             {L"poidsconstateenkg", Variant(L"1.250")},
             {L"destinataire_codepostal", Variant(L"7")}},
            L"Déclaré à 1.500, constaté à 1.250",
            L"7"},
           {{{L"poidsconstateenkg", Variant(L"")}}, L"Déclaré à ", L""},
           // As loaded: the null weight in kg reads 0.0, the weight in grams is null until measured.
           {{{L"poidsdeclareenkg", Variant(1.5)}, {L"poidsconstateenkg", Variant(0.0)}, {L"poidsconstate", Variant()}},
            L"Déclaré à " + Variant(1.5).Chaine(),
            L""},
           {{{L"poidsdeclareenkg", Variant(1.5)}, {L"poidsconstateenkg", Variant(0.0)}, {L"poidsconstate", Variant(0)}},
            L"Déclaré à " + Variant(1.5).Chaine() + L", constaté à " + Variant(0.0).Chaine(),
            L""},
       }) {
    conteneur c(sgbd, false);
    for (auto const& [nom, valeur] : cas.champs) c.set(nom, valeur);
    // With numeric fields, the measured part depends on poidsconstate: null hides the 0.0 kilogram
    // value, while 0 shows it. With text fields, an empty measured weight leaves it out.
    c.CreeChampsCalcules();
    EXPECT_EQ(c.get(L"poidsDeclareConstateEnKg").Chaine(), cas.texte);
    EXPECT_EQ(c.get(L"destinataire_departement").Chaine(), cas.departement);
    // The calculated field is set without being marked as modified.
    EXPECT_FALSE(c.EstModifie(L"poidsDeclareConstateEnKg"));
  }
  conteneur c(sgbd, false);
  c.set(L"numero", Variant(L"C'1"));
  // The label is the stored number, quote included. The empty journal shows that nothing in this
  // test reached the connection.
  EXPECT_EQ(c.Label(), L"C'1");
  EXPECT_EQ(c.NomType(), L"");
  EXPECT_TRUE(sgbd->journal().empty());
}

}  // namespace
}  // namespace zyl::test
