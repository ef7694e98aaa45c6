// The demo sender's lists of notes: notes in progress, flows in use, one
// note by id, the latest pickup request, the reload after a closing, and
// the search of closed notes with its totals and pages.
#include <gtest/gtest.h>

#include <algorithm>

#include <boost/make_shared.hpp>

#include "src/recherche.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bavrin/session.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using bavrin::lv;
using metier::ListeObjets;
using metier::tri::ClesTri;

// Joins the ids with commas in list order, empty for an empty list, so one string compares both
// membership and order.
std::string ids(ListeObjets const& liste) {
  std::string resultat;
  for (auto const& n : liste) resultat += (resultat.empty() ? "" : ",") + std::to_string(n->get(L"id").Entier());
  return resultat;
}

class Listes : public AvecChargeur<Listes> {
 protected:
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    autre_ = creeExpediteur(base(), "autre", L"autre");
  }
  // Every note is deleted before each test, so each test sees only the notes it creates.
  void SetUp() override {
    AvecChargeur::SetUp();
    execute("DELETE FROM lv");
  }
  // prevue is SQL text, so DEFAULT keeps the column default and an expression such as now() +
  // interval '1 day' sets a planned closing in the future.
  static int note(std::string const& nom, std::string const& reference, std::string const& codePostal,
                  std::string const& flux = "Messagerie", std::string const& prevue = "DEFAULT", int expediteur = 0) {
    NoteDeTest n;
    n.destinataireNom = nom;
    n.destinataireReference = reference;
    n.codePostal = codePostal;
    n.flux = flux;
    n.dateCloturePrevue = prevue;
    n.expediteur = expediteur;
    return creeNote(connexion(), n);
  }
  static std::string liste(std::string const& sql) {
    std::string resultat;
    for (auto const& ligne : connexion().execute(sql)) resultat += (resultat.empty() ? "" : ",") + *ligne[0];
    return resultat;
  }
  // Always sorts by id ascending, so expected id strings do not depend on the base's row order.
  ListeObjets enCours(std::wstring const& flux, std::wstring const& codePostal, std::wstring const& texte,
                      lv::StatutLvEnCours statut = lv::StatutLvEnCours::Toutes) {
    return lv::ListeEnCours(sgbd_, flux, codePostal, texte, statut, ClesTri{{L"id", metier::tri::Croissant}});
  }

  static inline int autre_ = 0;
};

TEST_F(Listes, NotesInProgressByCriterion) {
  // Five notes: three open ones of the demo sender, one closed and one of the other sender; the
  // last two must never be listed.
  int const dupont = note("JEAN DUPONT", "REF-1", "75011");
  int const martin = note("Martin", "DUP_2", "69750", "Express");
  int const futur = note("Futur", "F", "75002", "Enlèvement", "now() + interval '1 day'");
  int const fermee = note("Dupont fermé", "REF-3", "75003");
  execute("UPDATE lv SET datecloture = now() WHERE id = " + std::to_string(fermee));
  note("Dupont étranger", "REF-4", "75004", "Messagerie", "DEFAULT", autre_);
  auto const s = [](int id) { return std::to_string(id); };

  EXPECT_EQ(ids(enCours(L"", L"", L"")), s(dupont) + "," + s(martin) + "," + s(futur));
  // ACloturer leaves out futur, whose planned closing is tomorrow.
  EXPECT_EQ(ids(enCours(L"", L"", L"", lv::StatutLvEnCours::ACloturer)), s(dupont) + "," + s(martin));
  // A status outside the enumeration gives the same list as Toutes.
  EXPECT_EQ(ids(enCours(L"", L"", L"", static_cast<lv::StatutLvEnCours>(7))), ids(enCours(L"", L"", L"")));
  EXPECT_EQ(ids(enCours(L"Express", L"", L"")), s(martin));
  // The flow is matched exactly and with case: enlèvement finds nothing, Enlèvement finds futur.
  EXPECT_EQ(ids(enCours(L"enlèvement", L"", L"")), "");
  EXPECT_EQ(ids(enCours(L"Enlèvement", L"", L"")), s(futur));
  // A postal code prefix, not any part of it.
  EXPECT_EQ(ids(enCours(L"", L"75", L"")), s(dupont) + "," + s(futur));
  // In the postal code, _ matches one character: 6_7 finds 69750.
  EXPECT_EQ(ids(enCours(L"", L"6_7", L"")), s(martin));
  // The consignee's name or reference, case ignored; "_" stays a wildcard.
  EXPECT_EQ(ids(enCours(L"", L"", L"dupont")), s(dupont));
  // DUP_ finds DUPONT by name and DUP_2 by reference.
  EXPECT_EQ(ids(enCours(L"", L"", L"DUP_")), s(dupont) + "," + s(martin));
  // An apostrophe in the text finds nothing and does not break the statement.
  EXPECT_EQ(ids(enCours(L"", L"", L"o'b")), "");
  // Sorted by consignee name descending: Martin, JEAN DUPONT, then Futur.
  EXPECT_EQ(ids(lv::ListeEnCours(sgbd_, L"", L"", L"", lv::StatutLvEnCours::Toutes,
                                 ClesTri{{L"destinataire_nom", metier::tri::Decroissant}})),
            s(martin) + "," + s(dupont) + "," + s(futur));
}

// A search matches backslashes as typed, the last one too; "%" and "_"
// stay wildcards.
TEST_F(Listes, SearchesMatchBackslashesAsTyped) {
  int const fils = note("Dupont\\Fils", "B\\1", "75011");
  // TF would match t\f if the backslash were dropped as an escape; it never appears in the
  // expected ids.
  int const tf = note("TF", "B2", "75011");
  int const fin = note("armagnac \\", "B3", "75011");
  // Closing every note one minute ago makes all three visible to ListeCloturees.
  execute("UPDATE lv SET datecloture = now() - interval '1 minute'");
  auto const s = [](int id) { return std::to_string(id); };
  struct Cas {
    std::wstring texte;
    std::string attendu;
  };
  std::vector<Cas> const cas = {
      {L"t\\f", s(fils)},
      {L"armagnac \\", s(fin)},
      {L"\\", s(fils) + "," + s(fin)},
      {L"b\\", s(fils)},
      {L"d%f", s(fils)},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.texte));
    // The totals are outputs; null dates and zero weights and limits leave those criteria out.
    unsigned long long nb = 0, colis = 0, poids = 0;
    datetime const nulle = datetime::DateNulle();
    EXPECT_EQ(ids(lv::ListeCloturees(sgbd_, nb, colis, poids, L"", c.texte, L"", L"", L"", nulle, nulle, L"", L"", 0,
                                     0, false, false, 0, 0, ClesTri{{L"id", metier::tri::Croissant}})),
              c.attendu);
  }
  // Reopening every note checks that the list of notes in progress matches backslashes the same
  // way.
  execute("UPDATE lv SET datecloture = NULL");
  EXPECT_EQ(ids(enCours(L"", L"", L"t\\F")), s(fils));
  EXPECT_EQ(ids(enCours(L"", L"", L"armagnac \\")), s(fin));
  (void)tf;
}

// Without criteria or sort keys the statement is exactly the open notes of the session's sender,
// with no ORDER BY.
TEST_F(Listes, TheStatementWithoutCriteria) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  lv::ListeEnCours(enregistreur, L"", L"", L"", lv::StatutLvEnCours::Toutes, ClesTri{});
  EXPECT_EQ(enregistreur->journal(),
            std::vector<std::wstring>{L"SELECT * FROM vuelv WHERE datecloture IS NULL AND idexpediteur = " +
                                      bavrin::session::instance().sqlIdExpediteur() + L";"});
}

TEST_F(Listes, FlowsInUse) {
  note("A", "A", "75001", "Messagerie");
  int const fermee = note("B", "B", "75001", "Express");
  note("C", "C", "75001", "messagerie");
  note("D", "D", "75001", "Autre", "DEFAULT", autre_);
  execute("UPDATE lv SET datecloture = now() WHERE id = " + std::to_string(fermee));
  // Flow names are distinct and case-sensitive, so Messagerie and messagerie both appear, while
  // the other sender's Autre does not; EnCours drops Express, whose only note is closed.
  EXPECT_EQ(lv::ListeFlux(sgbd_, lv::StatutLv::Toutes),
            (std::set<std::wstring>{L"Express", L"Messagerie", L"messagerie"}));
  EXPECT_EQ(lv::ListeFlux(sgbd_, lv::StatutLv::EnCours), (std::set<std::wstring>{L"Messagerie", L"messagerie"}));
}

TEST_F(Listes, ANoteByIdAndTheLatestPickupRequest) {
  // Returns an empty list when the sender has no pickup request.
  EXPECT_TRUE(lv::DerniereDemandeEnlevement(sgbd_).empty());
  int const premiere = note("A", "A", "75001", "Enlèvement");
  int const seconde = note("B", "B", "75001", "Enlèvement");
  execute("UPDATE lv SET datecloture = now() WHERE id = " + std::to_string(seconde));
  note("C", "C", "75001", "Enlèvement", "DEFAULT", autre_);
  note("D", "D", "75001");
  // Only one note comes back, the later pickup request even though it is closed; the other
  // sender's request and the plain note are ignored.
  EXPECT_EQ(ids(lv::DerniereDemandeEnlevement(sgbd_)), std::to_string(seconde));
  int const etrangere = note("E", "E", "75001", "Messagerie", "DEFAULT", autre_);
  // Cherche finds a note by id even when another sender owns it; an unknown id gives an empty
  // list.
  EXPECT_EQ(ids(lv::Cherche(sgbd_, etrangere)), std::to_string(etrangere));
  EXPECT_TRUE(lv::Cherche(sgbd_, etrangere + 1000).empty());
  EXPECT_NE(premiere, 0);
}

TEST_F(Listes, TheReloadKeepsClosedNotesInTheirOrder) {
  int const lourde = note("A", "A", "92100");
  int const legere = note("B", "B", "92100");
  int const paris = note("C", "C", "75001");
  int const ouverte = note("D", "D", "75001");
  // lourde gets 5000 declared on its parcels, and every note but ouverte is closed with a batch
  // number set after the selection objects are read.
  execute("UPDATE conteneur SET poidsdeclare = 5000 WHERE idlv = " + std::to_string(lourde) +
          "; UPDATE lv SET datecloture = now(), numerolot = 'J01X' WHERE id <> " + std::to_string(ouverte));
  ListeObjets selection;
  for (int id : {legere, ouverte, lourde, paris, legere}) selection.push_back(lv::Cherche(sgbd_, id).front());
  // With an empty order the open note and the duplicate are dropped and the result reads paris,
  // lourde, legere; objects come back reloaded, carrying the batch number set after they were
  // built.
  lv::rechargeCloturees(sgbd_, selection, L"");
  EXPECT_EQ(ids(selection), std::to_string(paris) + "," + std::to_string(lourde) + "," + std::to_string(legere));
  EXPECT_EQ(selection.front()->get(L"numerolot").Chaine(), L"J01X");
  // With an explicit order by total weight ascending, lourde, the heaviest, comes last.
  lv::rechargeCloturees(sgbd_, selection, L"poidstotal ASC, id");
  EXPECT_EQ(selection.back()->get(L"id").Entier(), lourde);
}

TEST_F(Listes, AnOrderThatIsNotASortListIsRefusedBeforeAnythingIsSent) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  auto n = boost::make_shared<lv>(enregistreur, false);
  n->set(L"id", Variant(1));
  ListeObjets selection = {n};
  // An order text that is not a sort list is refused before any statement, and the selection is
  // left as it was.
  EXPECT_THROW(lv::rechargeCloturees(enregistreur, selection, L"numero; DROP TABLE lv"), except::ZYLException);
  EXPECT_TRUE(enregistreur->journal().empty());
  EXPECT_EQ(selection.size(), 1u);
  ListeObjets vide;
  // An empty selection sends nothing.
  lv::rechargeCloturees(enregistreur, vide, L"");
  EXPECT_TRUE(enregistreur->journal().empty());
}

// --- Search of closed notes ---------------------------------------------------------

class Recherche : public AvecChargeur<Recherche> {
 protected:
  // Four closed demo notes, weights 1500, 2500 over two parcels, 3000 and 2000 g, give 4 notes, 5
  // parcels and 9000 g in all; an open copy and another sender's closed copy must never be found.
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    int const autre = creeExpediteur(base(), "autre", L"autre");
    // Quotes the closing date so creeNote receives it as an SQL literal.
    auto const ferme = [](NoteDeTest n, std::string const& quand) {
      n.dateCloture = "'" + quand + "'";
      return creeNote(connexion(), n);
    };
    NoteDeTest const dupont{.expediteurNom = "Siège Lyon", .destinataireNom = "Dupont SA",
                            .destinataireReference = "DST-75", .codePostal = "75011", .ville = "PARIS",
                            .colis = {{1500, "Textile", ""}}};
    NoteDeTest avecCommande = dupont;
    avecCommande.references = {"CMD-100"};
    ferme(avecCommande, "2026-01-10 10:00:00");
    ferme({.flux = "Express", .expediteurNom = "Entrepôt", .destinataireNom = "MARTIN", .destinataireReference = "M_92",
           .codePostal = "92100", .ville = "BOULOGNE", .contreRemboursement = 5000,
           .colis = {{1000, "Vin", ""}, {1500, "Vin", ""}}},
          "2026-01-15 08:00:00");
    ferme({.expediteurNom = "Siège Lyon", .destinataireNom = "O'Brien", .destinataireReference = "OB",
           .codePostal = "93200", .ville = "SAINT-DENIS", .valeurDeclaree = 1000,
           .colis = {{3000, "Pièces 100%", ""}}, .references = {"cmd_2"}},
          "2026-02-01 00:00:00");
    ferme({.destinataireNom = "Durand", .destinataireReference = "DU", .codePostal = "69002", .ville = "LYON",
           .colis = {{2000, "Textile", ""}}},
          "2026-02-20 12:00:00");
    // Not found: an open note, and another sender's closed one.
    creeNote(connexion(), dupont);
    NoteDeTest etrangere = dupont;
    etrangere.expediteur = autre;
    ferme(etrangere, "2026-01-10 10:00:00");
  }

  // Defaults mean no criterion: empty texts, null dates, zero weights, flags off, and a zero limit
  // for the whole result.
  struct Criteres {
    std::wstring flux, destinataire, reference, expediteur, marchandise;
    datetime debut = datetime::DateNulle(), fin = datetime::DateNulle();
    std::wstring ville, departements;
    double poidsMinimal = 0, poidsMaximal = 0;
    bool avecCR = false, avecVD = false;
    unsigned long long limite = 0, decalage = 0;
  };
  // The 99 values show when a failing search never wrote its totals.
  struct Resultat {
    unsigned long long nbLv = 99, nbConteneurs = 99, poidsTotal = 99;
    std::string ids;
  };
  // Searches the fixture's base unless a recording connection is given, always sorted by id
  // ascending.
  Resultat cherche(Criteres const& c, boost::shared_ptr<bd::Sgbd> sgbd = nullptr) {
    Resultat r;
    auto const page = lv::ListeCloturees(sgbd ? sgbd : sgbd_, r.nbLv, r.nbConteneurs, r.poidsTotal, c.flux,
                                         c.destinataire, c.reference, c.expediteur, c.marchandise, c.debut, c.fin,
                                         c.ville, c.departements, c.poidsMinimal, c.poidsMaximal, c.avecCR, c.avecVD,
                                         c.limite, c.decalage, ClesTri{{L"id", metier::tri::Croissant}});
    r.ids = ids(page);
    return r;
  }
  // The same notes found by an independent query over the sender's closed
  // notes, with their totals.
  static Resultat attendu(std::string const& condition) {
    // Reads the same sender's closed notes straight from the view, with ids ordered by id as
    // cherche sorts them, so the two results compare as strings.
    std::string const sql = " FROM vuelv WHERE datecloture IS NOT NULL AND idexpediteur = " + std::to_string(demo()) +
                            " AND (" + condition + ")";
    Resultat r;
    auto const lignes = connexion().execute("SELECT count(*), COALESCE(sum(nbcolis), 0), "
                                                  "COALESCE(sum(poidstotal), 0), "
                                                  "COALESCE(string_agg(id::text, ',' ORDER BY id), '')" +
                                                  sql);
    r.nbLv = std::stoull(*lignes[0][0]);
    r.nbConteneurs = std::stoull(*lignes[0][1]);
    r.poidsTotal = std::stoull(*lignes[0][2]);
    r.ids = *lignes[0][3];
    return r;
  }
};

TEST_F(Recherche, EachCriterionAlone) {
  struct Cas {
    char const* nom;
    Criteres criteres;
    std::string condition;
    unsigned long long trouvees;
  };
  auto const avec = [](auto modifie) {
    Criteres c;
    modifie(c);
    return c;
  };
  // The note number is given by the base, so Martin's is read back before searching on it.
  std::string const numeroMartin = valeur("SELECT numero FROM vuelv WHERE destinataire_nom = 'MARTIN'");
  // Worked cases: o'b finds O'Brien; CMD finds both order references, case ignored; in cmd_1 the _
  // matches the dash of CMD-100; ENTREP finds Entrepôt; t%e finds both Textile notes; a closing
  // period includes its two ends; a start date alone filters nothing; 9210 finds Boulogne by
  // postal code; departments split on ; / and -, empty parts ignored, while 75,92 finds nothing;
  // weights in kg become grams, 1.6 giving 1600, and a negative minimum is ignored.
  std::vector<Cas> const cas = {
      {"rien", {}, "true", 4},
      {"flux", avec([](Criteres& c) { c.flux = L"Express"; }), "flux = 'Express'", 1},
      {"destinataire", avec([](Criteres& c) { c.destinataire = L"dupont"; }),
       "position('dupont' in lower(destinataire_nom)) > 0", 1},
      {"destinataire avec apostrophe", avec([](Criteres& c) { c.destinataire = L"o'b"; }),
       "destinataire_reference = 'OB'", 1},
      {"reference de commande", avec([](Criteres& c) { c.reference = L"CMD"; }),
       "id IN (SELECT idlv FROM commande WHERE upper(reference) LIKE 'CMD%')", 2},
      {"reference _ joker", avec([](Criteres& c) { c.reference = L"cmd_1"; }),
       "id IN (SELECT idlv FROM commande WHERE reference = 'CMD-100')", 1},
      {"numero de la note", avec([&](Criteres& c) { c.reference = toUtf16(numeroMartin); }),
       "destinataire_nom = 'MARTIN'", 1},
      {"expediteur", avec([](Criteres& c) { c.expediteur = L"ENTREP"; }), "expediteur_nom = 'Entrepôt'", 1},
      {"marchandise % joker", avec([](Criteres& c) { c.marchandise = L"t%e"; }), "marchandises = 'Textile'", 2},
      {"marchandise 100%", avec([](Criteres& c) { c.marchandise = L"100%"; }), "destinataire_nom = 'O''Brien'", 1},
      {"periode", avec([](Criteres& c) {
         c.debut = datetime(L"12/01/2026 00:00:00");
         c.fin = datetime(L"01/02/2026 00:00:00");
       }),
       "datecloture >= '2026-01-12' AND datecloture <= '2026-02-01'", 2},
      {"debut seul", avec([](Criteres& c) { c.debut = datetime(L"12/01/2026 00:00:00"); }), "true", 4},
      {"ville", avec([](Criteres& c) { c.ville = L"lyon"; }), "destinataire_ville = 'LYON'", 1},
      {"ville par code postal", avec([](Criteres& c) { c.ville = L"9210"; }), "destinataire_ville = 'BOULOGNE'", 1},
      {"departements 75;92", avec([](Criteres& c) { c.departements = L"75;92"; }),
       "left(destinataire_codepostal, 2) = ANY('{75,92}')", 2},
      {"departements 75/92-93", avec([](Criteres& c) { c.departements = L"75/92-93"; }),
       "left(destinataire_codepostal, 2) = ANY('{75,92,93}')", 3},
      {"departements 75,92", avec([](Criteres& c) { c.departements = L"75,92"; }), "false", 0},
      {"departements 75;;", avec([](Criteres& c) { c.departements = L"75;;"; }),
       "left(destinataire_codepostal, 2) = '75'", 1},
      {"poids minimal", avec([](Criteres& c) { c.poidsMinimal = 2; }), "poidstotal >= 2000", 3},
      {"poids maximal", avec([](Criteres& c) { c.poidsMaximal = 2; }), "poidstotal <= 2000", 2},
      {"poids entre", avec([](Criteres& c) {
         c.poidsMinimal = 1.6;
         c.poidsMaximal = 2.6;
       }),
       "poidstotal >= 1600 AND poidstotal <= 2600", 2},
      {"poids negatif", avec([](Criteres& c) { c.poidsMinimal = -1; }), "true", 4},
      {"contre-remboursement", avec([](Criteres& c) { c.avecCR = true; }), "destinataire_nom = 'MARTIN'", 1},
      {"valeur declaree", avec([](Criteres& c) { c.avecVD = true; }), "destinataire_nom = 'O''Brien'", 1},
      {"rien ne correspond", avec([](Criteres& c) { c.destinataire = L"personne"; }), "false", 0},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    // Each case must give its expected count and the very ids and totals of the independent query.
    Resultat const trouve = cherche(c.criteres);
    Resultat const independant = attendu(c.condition);
    EXPECT_EQ(trouve.nbLv, c.trouvees);
    EXPECT_EQ(trouve.nbLv, independant.nbLv);
    EXPECT_EQ(trouve.nbConteneurs, independant.nbConteneurs);
    EXPECT_EQ(trouve.poidsTotal, independant.poidsTotal);
    EXPECT_EQ(trouve.ids, independant.ids);
  }
}

TEST_F(Recherche, PagesAndTotals) {
  Criteres c;
  // A zero limit returns the whole result and ignores the offset of 2.
  c.limite = 0;
  c.decalage = 2;
  Resultat const tout = cherche(c);
  EXPECT_EQ(tout.ids, attendu("true").ids);
  // With two from offset 1 the totals stay those of all four notes, while the page holds the
  // second and third ids.
  c.limite = 2;
  c.decalage = 1;
  Resultat const page = cherche(c);
  EXPECT_EQ(page.nbLv, 4u);
  EXPECT_EQ(page.nbConteneurs, 5u);
  EXPECT_EQ(page.poidsTotal, 9000u);
  std::string const tous = attendu("true").ids;
  // The page equals the full id list from just after its first comma, cut to the page's length,
  // and holds exactly two ids.
  EXPECT_EQ(page.ids, tous.substr(tous.find(',') + 1, page.ids.size()));
  EXPECT_EQ(std::count(page.ids.begin(), page.ids.end(), ','), 1);
}

TEST_F(Recherche, TheStatementsSentAndATotalsViewWithoutOneRow) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  Criteres c;
  c.poidsMinimal = 2;
  c.limite = 10;
  Resultat r;
  // A recorder with no responder gives no totals row: the search throws and leaves the sentinels,
  // after sending only the totals statement.
  EXPECT_THROW(r = cherche(c, enregistreur), except::ZYLException);
  EXPECT_EQ(r.nbLv, 99u);
  ASSERT_EQ(enregistreur->journal().size(), 1u);
  // The 2 kg minimum appears as 2000.000000 g; the closing bracket shows the condition ends a
  // subquery, and the totals do not read vuelv.
  std::wstring const condition = L"WHERE\n\tdatecloture IS NOT NULL AND\n\t idexpediteur = " +
                                 bavrin::session::instance().sqlIdExpediteur() + L" AND poidstotal >= 2000.000000";
  std::wstring const& totaux = enregistreur->journal()[0];
  EXPECT_NE(totaux.find(condition + L")"), std::wstring::npos) << totaux;
  EXPECT_EQ(totaux.find(L"FROM vuelv"), std::wstring::npos) << totaux;
  EXPECT_NE(totaux.find(L"AS nblv"), std::wstring::npos) << totaux;

  enregistreur->oublie();
  // A totals row of 0 with two nulls is answered, and the nulls are read as zero.
  enregistreur->repondeur([](std::wstring const&) {
    return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"nblv", L"nbconteneurs", L"poidstotal"},
                                          std::vector<VueMemoire::Ligne>{{Variant(0), Variant(), Variant()}});
  });
  r = cherche(c, enregistreur);
  EXPECT_EQ(r.nbLv + r.nbConteneurs + r.poidsTotal, 0u);
  // The page is still requested with zero notes in the totals.
  ASSERT_EQ(enregistreur->journal().size(), 2u);
  // The page's ids chosen by the same condition, then those notes read
  // from the view in the same order.
  std::wstring const& page = enregistreur->journal()[1];
  EXPECT_EQ(page.rfind(L"SELECT * FROM vuelv WHERE id = ANY(ARRAY(SELECT id FROM (", 0), 0u) << page;
  std::wstring const fin = condition + L"\n\tORDER BY id ASC LIMIT 10))\n\tORDER BY id ASC;";
  // std::min keeps substr within bounds when the statement is shorter than the expected tail.
  EXPECT_EQ(page.substr(page.size() - std::min(page.size(), fin.size())), fin) << page;
}

// --- Pages of the search against the view itself --------------------------------------

// Thirteen closed notes of the demo sender with equal keys in every sort
// column (dates, towns, flows, weights, parcel counts), one without
// parcels and one with a weighed parcel; each search and page must give
// the notes, the order and the totals that the view itself gives for the
// same condition, equal keys in id order.
class PagesDeRecherche : public AvecChargeur<PagesDeRecherche> {
 protected:
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    // ALPHA and alpha differ only by case, and names, towns, flows, senders and dates repeat, so
    // most sorts meet ties that only the id breaks.
    char const* const noms[] = {"ALPHA", "Bravo", "alpha", "CHARLIE", "Delta"};
    char const* const villes[][2] = {
        {"69002", "LYON"}, {"75011", "PARIS"}, {"13002", "MARSEILLE"}, {"75002", "PARIS"}};
    for (int i = 0; i < 13; ++i) {
      NoteDeTest n;
      n.flux = i % 3 == 0 ? "Express" : "Messagerie";
      n.destinataireNom = noms[i % 5];
      n.destinataireReference = "R" + std::to_string(i % 4);
      n.codePostal = villes[i % 4][0];
      n.ville = villes[i % 4][1];
      n.expediteurNom = i % 2 == 0 ? "Siège" : "Entrepôt";
      // Planned closings fall by one hour per note, 13 hours after midnight for the first down to
      // 1 hour for the last.
      n.dateCloturePrevue = "'2026-01-01'::timestamp + interval '" + std::to_string(13 - i) + " hours'";
      // Notes close in pairs on one day each: 1 + i/2 runs from 1 to 7, so the day stays one
      // digit.
      n.dateCloture = "'2026-02-0" + std::to_string(1 + i / 2) + " 10:00:00'";
      // Notes 0, 5 and 10 carry cash on delivery.
      n.contreRemboursement = i % 5 == 0 ? 2500 : 0;
      // Note 5 has no parcel, notes 2, 6 and 10 two parcels of 500 g, the others one parcel of
      // 1000, 1250 or 1500 g by i % 3.
      n.colis = i == 5 ? std::vector<NoteDeTest::Colis>{}
                : i % 4 == 2 ? std::vector<NoteDeTest::Colis>{{500, "Vin", ""}, {500, "Textile", ""}}
                             : std::vector<NoteDeTest::Colis>{{1000 + 250 * (i % 3), i % 2 == 0 ? "Vin" : "Textile", ""}};
      if (i % 4 == 1) n.references = {"CMD-" + std::to_string(i)};
      int const id = creeNote(connexion(), n);
      // Note 7 gets a measured weight of 4000 on its parcel.
      if (i == 7) connexion().execute("UPDATE conteneur SET poidsconstate = 4000 WHERE idlv = " + std::to_string(id));
    }
    // Neither an open note nor another sender's closed one.
    creeNote(connexion(), NoteDeTest{});
    NoteDeTest etrangere;
    // The second sender is created here, after the thirteen notes, and owns one closed note that
    // must stay hidden.
    etrangere.expediteur = creeExpediteur(base(), "autre", L"autre");
    etrangere.dateCloture = "'2026-02-01 10:00:00'";
    creeNote(connexion(), etrangere);
  }

  struct Page {
    unsigned long long nbLv = 0, nbConteneurs = 0, poidsTotal = 0;
    std::string ids;
    // The defaulted comparison lets EXPECT_EQ check the totals and the ids at once, and operator<<
    // prints both sides when they differ.
    bool operator==(Page const&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& flux, Page const& p) {
    return flux << p.nbLv << " notes, " << p.nbConteneurs << " parcels, " << p.poidsTotal << " g: [" << p.ids << "]";
  }

  Page cherche(std::wstring const& flux, std::wstring const& destinataire, std::wstring const& reference,
               std::wstring const& marchandise, std::wstring const& departements, double poidsMinimal, bool avecCR,
               ClesTri const& tri, unsigned long long limite, unsigned long long decalage) {
    Page p;
    datetime const nulle = datetime::DateNulle();
    // Only the criteria this suite varies are passed: no sender name, dates, town, maximum weight
    // or declared value.
    p.ids = ids(lv::ListeCloturees(sgbd_, p.nbLv, p.nbConteneurs, p.poidsTotal, flux, destinataire, reference, L"",
                                   marchandise, nulle, nulle, L"", departements, poidsMinimal, 0, avecCR, false,
                                   limite, decalage, tri));
    return p;
  }

  // The same search straight from the view: its totals, and the page sorted
  // by the keys then the id.
  static Page parLaVue(std::string const& condition, std::string const& ordre, unsigned long long limite,
                       unsigned long long decalage) {
    // The totals cover the whole condition, whatever the page; each ordre already ends with the id
    // tie-break.
    std::string const ou = " FROM vuelv WHERE datecloture IS NOT NULL AND idexpediteur = " + std::to_string(demo()) +
                           " AND " + condition;
    Page p;
    auto const totaux =
        connexion().execute("SELECT count(*), COALESCE(sum(nbcolis), 0), COALESCE(sum(poidstotal), 0)" + ou);
    p.nbLv = std::stoull(*totaux[0][0]);
    p.nbConteneurs = std::stoull(*totaux[0][1]);
    p.poidsTotal = std::stoull(*totaux[0][2]);
    std::string page = "SELECT id" + ou + " ORDER BY " + ordre;
    // A zero limit means no LIMIT at all, as for the search.
    if (limite != 0) page += " LIMIT " + std::to_string(limite) + " OFFSET " + std::to_string(decalage);
    for (auto const& ligne : connexion().execute(page)) p.ids += (p.ids.empty() ? "" : ",") + *ligne[0];
    return p;
  }
};

TEST_F(PagesDeRecherche, EveryPageAndItsTotalsAreThoseOfTheView) {
  using metier::tri::Croissant;
  using metier::tri::Decroissant;
  // Pages of five: the first, one inside, the last and partial one, one
  // past the end; one page of a single note; the whole result.
  std::pair<unsigned long long, unsigned long long> const pages[] = {{5, 0}, {5, 5}, {5, 10}, {5, 15}, {1, 12}, {0, 0}};
  struct Tri {
    ClesTri cles;
    std::string ordre;
  };
  // A qualified mixed-case name, vuelv.DateCloture, sorts as datecloture; empty keys fall back to
  // id order.
  std::vector<Tri> const tris = {
      {{{L"datecloture", Decroissant}}, "datecloture DESC, id"},
      {{{L"numero", Croissant}}, "numero ASC, id"},
      {{{L"destinataire_nom", Croissant}}, "destinataire_nom ASC, id"},
      {{{L"destinataire_ville", Decroissant}, {L"flux", Croissant}}, "destinataire_ville DESC, flux ASC, id"},
      {{{L"poidstotal", Decroissant}}, "poidstotal DESC, id"},
      {{{L"nbcolis", Croissant}}, "nbcolis ASC, id"},
      {{{L"vuelv.DateCloture", Croissant}}, "datecloture ASC, id"},
      // A column the tables behind the search do not give: read from the
      // view as it stands.
      {{{L"dateclotureprevue", Decroissant}}, "dateclotureprevue DESC, id"},
      {{{L"id", Decroissant}}, "id DESC"},
      {{}, "id"},
  };
  struct Critere {
    char const* nom;
    std::wstring flux, destinataire, reference, marchandise, departements;
    double poidsMinimal = 0;
    bool avecCR = false;
    std::string condition;
  };
  // The consignee text matches the reference or the name with case ignored, so ALPHA also finds
  // alpha; the reference matches an order reference or the note number.
  std::vector<Critere> const criteres = {
      {"rien", L"", L"", L"", L"", L"", 0, false, "true"},
      {"flux", L"Messagerie", L"", L"", L"", L"", 0, false, "flux = 'Messagerie'"},
      {"destinataire", L"", L"ALPHA", L"", L"", L"", 0, false,
       "(destinataire_reference ILIKE '%ALPHA%' OR destinataire_nom ILIKE '%ALPHA%')"},
      {"reference", L"", L"", L"cmd", L"", L"", 0, false,
       "(EXISTS (SELECT * FROM commande WHERE LOWER(reference) LIKE '%cmd%' AND commande.idlv = vuelv.id) "
       "OR LOWER(numero) LIKE '%cmd%')"},
      {"marchandise", L"", L"", L"", L"vin", L"", 0, false, "LOWER(marchandises) LIKE '%vin%'"},
      {"departements", L"", L"", L"", L"", L"75;13", 0, false, "SUBSTR(destinataire_codepostal, 1, 2) IN ('75', '13')"},
      {"poids", L"", L"", L"", L"", L"", 1.1, false, "poidstotal >= 1100"},
      {"contre-remboursement et poids", L"", L"", L"", L"", L"", 0.9, true,
       "contreremboursement <> 0 AND poidstotal >= 900"},
  };
  // Compares every page of one criterion and sort with the view's page and totals.
  auto const verifie = [&](Critere const& c, Tri const& t) {
    for (auto const& [limite, decalage] : pages) {
      SCOPED_TRACE(std::string(c.nom) + ", " + t.ordre + ", " + std::to_string(limite) + "/" +
                   std::to_string(decalage));
      EXPECT_EQ(cherche(c.flux, c.destinataire, c.reference, c.marchandise, c.departements, c.poidsMinimal, c.avecCR,
                        t.cles, limite, decalage),
                parLaVue(c.condition, t.ordre, limite, decalage));
    }
  };
  // Every sort without criteria, every criterion with the first sort, and two mixed pairs, rather
  // than the full cross product.
  for (Tri const& t : tris) verifie(criteres[0], t);
  for (Critere const& c : criteres) verifie(c, tris[0]);
  verifie(criteres[4], tris[4]);
  verifie(criteres[6], tris[5]);
  // Confirms the fixture gave the demo sender 13 closed notes.
  EXPECT_EQ(parLaVue("true", "id", 0, 0).nbLv, 13u);
}

// The search reads its criteria, totals and pages from the tables behind
// the note view: every column it takes from them equals the view's, note
// by note, over the fixture made more varied for the occasion (corrected,
// declared and plain cash on delivery, goods empty or repeated, weights
// measured or not, a note without parcels, open notes, another sender's).
TEST_F(PagesDeRecherche, TheSearchColumnsEqualTheViewsForEveryNote) {
  // The edits run in a transaction rolled back at the end, so the suite's shared notes are
  // unchanged for the other tests; the checks use EXPECT, so a mismatch does not skip the
  // rollback.
  connexion().execute(
      "BEGIN;"
      "UPDATE lv SET contreremboursementcorrige = 777 WHERE id = (SELECT min(id) FROM lv);"
      "UPDATE lv SET contreremboursement = 1234 WHERE id = (SELECT min(id) + 1 FROM lv);"
      "UPDATE lv SET contreremboursement = 99, contreremboursementdeclare = 0 WHERE id = (SELECT min(id) + 2 FROM lv);"
      "UPDATE lv SET valeurdeclaree = 4321 WHERE id = (SELECT min(id) + 3 FROM lv);"
      "UPDATE conteneur SET marchandise = '' WHERE id = (SELECT min(id) FROM conteneur);"
      "UPDATE conteneur SET poidsconstate = 0 WHERE id = (SELECT max(id) FROM conteneur);"
      "INSERT INTO conteneur (idlv, poidsdeclare, marchandise) SELECT idlv, 10, marchandise FROM conteneur "
      "WHERE id = (SELECT min(id) + 1 FROM conteneur)");
  std::string const notes = valeur("SELECT count(*) FROM lv");
  for (bool const avecColis : {false, true}) {
    std::string const source = toUtf8(avecColis ? bavrin::recherche::notesEtColis() : bavrin::recherche::notes());
    // Each source has one row per note of every sender, open or closed, so joining parcels must
    // not repeat a note.
    EXPECT_EQ(valeur("SELECT count(*) FROM " + source), notes) << avecColis;
    for (std::wstring const& nom : bavrin::recherche::colonnes(avecColis)) {
      std::string const colonne = toUtf8(nom);
      // A full join on id counts notes missing on either side or whose value differs; IS DISTINCT
      // FROM treats two nulls as equal and a null against a value as different, so 0 means the
      // column equals the view's for every note.
      EXPECT_EQ(valeur("SELECT count(*) FROM (SELECT vuelv.id, vuelv." + colonne + " AS x FROM " + source +
                       ") s FULL JOIN (SELECT id, " + colonne + " AS x FROM vuelv) v ON v.id = s.id "
                       "WHERE s.id IS NULL OR v.id IS NULL OR s.x IS DISTINCT FROM v.x"),
                "0")
          << colonne << (avecColis ? " (with parcels)" : "");
    }
  }
  connexion().execute("ROLLBACK");
}

}  // namespace
}  // namespace zyl::test
