// The searches of consignment notes against a fixture of three dozen notes:
// every criterion of the full filter, the period filter and the number
// search gives the notes and totals of an independent query over the same
// data; LIKE texts keep their quote literal and their wildcards; pages; the
// delivery-delay search; the distinct texts of a sender.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <boost/make_shared.hpp>

#include "zyl/bd/Sgbd.h"
#include "zyl/dossan/lv.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using dossan::lv;
using metier::tri::ClesTri;
using Notes = std::vector<boost::shared_ptr<lv>>;

// 36 notes of three senders; each attribute turns over its own short list,
// so that the criteria cut the notes in different ways. Texts hold a quote,
// a percent sign and an underscore, and near misses of them ("AXB", "L Isle").
constexpr char const* kNotes = R"sql(
DO $$
DECLARE
  exps integer[] := ARRAY[]::integer[];
  expnoms text[] := ARRAY['Transports de L''Isle', 'Remise 50% SA', 'a_b Logistique', 'AXB Fret', 'Dupont'];
  expcps text[] := ARRAY['69007', '38080', '50100'];
  destnoms text[] := ARRAY['Mairie de L''ISLE', 'Soldes 50 pour cent', 'A_B Conseil', 'aZb', 'Martin', 'L Isle'];
  destcps text[] := ARRAY['69007', '01000', '13002', '75011', '38500', '50000', '01090'];
  villes text[] := ARRAY['L''Isle-d''Abeau', 'ÉVRY', 'Lyon', 'Aab'];
  flx text[] := ARRAY['Messagerie', 'Express', 'L''Isle', '50%'];
  livraisons text[] := ARRAY['L''Isle Nord', 'Tournée 50%', 'a_b', 'Sud', NULL];
  enlevements text[] := ARRAY[NULL, 'Enl L''Isle', 'E50', 'axb'];
  marchandises text[] := ARRAY['Pièces', 'Vin 50%', 'a_b', 'L''Isle bois', 'Textile'];
  conditions text[] := ARRAY[NULL, 'SPX', 'L''I', '50P', 'AB'];
  acteurs text[] := ARRAY['Agence de L''Isle', 'Relais 50%', 'Éric a-b', 'Autre'];
  situations text[] := ARRAY['ECH', 'TRA', 'LIV', 'LIV'];
  justifications text[] := ARRAY['CFM', 'CFM', 'CFM', 'ABS'];
  refs text[] := ARRAY[NULL, 'CDE L''Isle', 'REF-50%', 'a_b-1'];
  inoverts text[] := ARRAY[NULL, 'INV L''Isle', '50-42', 'AXB'];
  instrs text[] := ARRAY['', 'Sonner', 'L''étage', 'Sonner'];
  createurs text[] := ARRAY['Expéditeur', 'Dépôt', 'Import'];
  ide integer; ida integer; idd integer; idf integer; idtl integer; idte integer; idl integer; idc integer;
BEGIN
  FOR k IN 1..3 LOOP
    INSERT INTO tiers (reference) VALUES ('FLT' || k) RETURNING id INTO ide;
    INSERT INTO expediteur (idtiers, nomcomplet) VALUES (ide, 'Expéditeur ' || k);
    INSERT INTO flux (idexpediteur, libelle) VALUES (ide, 'Messagerie'), (ide, 'Flux L''' || k);
    exps := exps || ide;
  END LOOP;
  INSERT INTO conditionscontrat VALUES ('SPX', 'Standard'), ('L''I', 'Contrat L''Isle'), ('50P', 'Remise 50%'),
                                       ('AB', 'a_b'), ('VIDE', '');
  FOR i IN 0..35 LOOP
    INSERT INTO adressestatique (reference, nom, ligne1, codepostal, ville, pays)
      VALUES ('E' || i, expnoms[1 + i % 5], '1 RUE', expcps[1 + i % 3], 'LYON', 'fr') RETURNING id INTO ida;
    INSERT INTO adressestatique (reference, nom, ligne1, codepostal, ville, pays)
      VALUES ('D' || i, destnoms[1 + i % 6], '2 RUE', destcps[1 + i % 7], villes[1 + i % 4], 'fr') RETURNING id INTO idd;
    INSERT INTO fluxstatique (libelle, impression) VALUES (flx[1 + i % 4], 'Dépôt')
      ON CONFLICT (libelle, impression) DO UPDATE SET libelle = EXCLUDED.libelle RETURNING id INTO idf;
    idtl := NULL;
    IF livraisons[1 + i % 5] IS NOT NULL THEN
      INSERT INTO tourneestatique (nom, type) VALUES (livraisons[1 + i % 5], 'Livraison')
        ON CONFLICT (nom, type) DO UPDATE SET nom = EXCLUDED.nom RETURNING id INTO idtl;
    END IF;
    idte := NULL;
    IF enlevements[1 + i % 4] IS NOT NULL THEN
      INSERT INTO tourneestatique (nom, type) VALUES (enlevements[1 + i % 4], 'Enlèvement')
        ON CONFLICT (nom, type) DO UPDATE SET nom = EXCLUDED.nom RETURNING id INTO idte;
    END IF;
    INSERT INTO lv (idexpediteur, idadresseexpedition, idadressedestination, idflux, idtourneelivraison,
                    idtourneeenlevement, datecloture, dateimpression, portdu, contreremboursement, valeurdeclaree,
                    createur, conditionscontrat, referenceinovert, instructions, ges)
      VALUES (exps[1 + i % 3], ida, idd, idf, idtl, idte,
              CASE WHEN i % 8 = 7 THEN NULL
                   ELSE timestamp '2026-01-01 08:15:00' + make_interval(days => i % 28, hours => i % 10) END,
              CASE WHEN i % 3 = 0 THEN timestamp '2026-02-01 00:00:00' END,
              i % 4 = 1, CASE WHEN i % 5 = 2 THEN 1500 ELSE 0 END, CASE WHEN i % 6 = 3 THEN 20000 ELSE 0 END,
              createurs[1 + i % 3], conditions[1 + i % 5], inoverts[1 + i % 4], instrs[1 + i % 4],
              CASE WHEN i % 4 <> 0 THEN i * 150 END)
      RETURNING id INTO idl;
    FOR p IN 0..(i % 3) LOOP
      INSERT INTO conteneur (idlv, numero, poidsdeclare, marchandise)
        VALUES (idl, CASE WHEN i % 6 = 0 AND p = 0 THEN 'PL''Isle-' || i ELSE nextnumero('C') END,
                500 + 100 * i + p, marchandises[1 + (i + p) % 5])
        RETURNING id INTO idc;
    END LOOP;
    IF i % 5 > 0 THEN
      INSERT INTO trace (date, situation, justification, idconteneur, idacteur)
        VALUES (timestamp '2026-02-01 00:00:00' + make_interval(hours => i), situations[i % 5],
                justifications[i % 5], idc, id_acteur(acteurs[1 + i % 4]));
    END IF;
    IF refs[1 + i % 4] IS NOT NULL THEN
      INSERT INTO commande (idlv, reference) VALUES (idl, refs[1 + i % 4]);
    END IF;
    IF i % 4 >= 1 THEN INSERT INTO etapelitige (idlv, observation) VALUES (idl, 'Colis abîmé'); END IF;
    IF i % 4 = 2 THEN INSERT INTO etapelitige (idlv, observation) VALUES (idl, 'Relance'); END IF;
    IF i % 4 = 3 THEN INSERT INTO etapelitige (idlv, observation) VALUES (idl, 'Fermeture du dossier litige'); END IF;
    UPDATE lv SET statutvalo = i % 3 WHERE id = idl;
  END LOOP;
END $$;
)sql";

// Joins the ids of the notes with commas, in the order the list returned them, so "1,2,3" lines up
// with the ORDER BY id aggregate of attendu; an empty list gives "", which is what that aggregate
// yields through its COALESCE.
std::string liste(Notes const& notes) {
  std::string resultat;
  for (auto const& n : notes) resultat += (resultat.empty() ? "" : ",") + std::to_string(n->get(L"id").Entier());
  return resultat;
}

// The lv searches take wide texts, so each narrow test text goes through UTF-16 before it becomes
// a criterion.
std::wstring w(std::string const& texte) { return toUtf16(texte); }

// A LIKE pattern's meaning as a regular expression over lower-cased text:
// '%' any run, '_' any character, the quote doubled for the SQL literal.
std::string regex(std::string const& motif) {
  // Worked: "L'Isle" becomes "l''isle", "50%" becomes "50.*" and "a_b" becomes "a.b". The doubled
  // quote lets the result sit inside a single-quoted SQL literal, and lower-casing pairs with the
  // lower() that each condition applies to its column.
  std::string resultat;
  for (char const c : motif) {
    if (c == '%') {
      resultat += ".*";
    } else if (c == '_') {
      resultat += ".";
    } else if (c == '\'') {
      resultat += "''";
    } else {
      // The three texts given here are ASCII, so lowering byte by byte is enough for them.
      resultat += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return resultat;
}

// Every test of this suite reads the same 36 notes, written once per suite, so none of them may
// change the notes.
class ListesLv : public AvecDepot<ListesLv> {
 protected:
  static void SetUpTestSuite() {
    // The base set-up comes first, since the extra connection is opened from base().
    AvecDepot::SetUpTestSuite();
    connexion_ = std::make_unique<Connexion>(base().connecte());
    // The DO block runs once per suite through the separate connection, not through the connection
    // under test.
    connexion_->execute(kNotes);
    for (int k = 1; k <= 3; ++k) {
      // The ids are stored in sender order: note i belongs to expediteurs_[i % 3], as the block
      // picks exps[1 + i % 3].
      expediteurs_[k - 1] = std::stoi(*connexion_->valeur(
          "SELECT idtiers FROM expediteur WHERE nomcomplet = 'Expéditeur " + std::to_string(k) + "'"));
    }
  }

  static void TearDownTestSuite() {
    // The connection is released before the base tear-down, the reverse of the set-up order.
    connexion_.reset();
    AvecDepot::TearDownTestSuite();
  }

  // The ids (by id) and totals that the conditions give, read apart.
  struct Attendu {
    std::string ids;
    std::string totaux;
  };
  static Attendu attendu(std::string const& condition) {
    Connexion& c = *connexion_;
    // Both queries paste the condition raw after WHERE, so a quote inside it must already be
    // doubled ('L''Isle'). With no matching row, string_agg gives NULL and the sums give NULL; the
    // COALESCEs turn these into "" and "0/0/0/0", the same forms cherche produces.
    return {*c.valeur("SELECT COALESCE(string_agg(id::text, ',' ORDER BY id), '') FROM vuelv WHERE " + condition),
            *c.valeur("SELECT count(*) || '/' || COALESCE(sum(nbcolis), 0) || '/' || COALESCE(sum(poidstotal), 0) || "
                      "'/' || COALESCE(sum(ges), 0) FROM vuelv WHERE " +
                      condition)};
  }

  // Every criterion of the full filter at its inactive value.
  struct Criteres {
    // -1 is the inactive sender; the "expéditeur 0" case shows that 0 is treated as a real sender
    // and matches no note.
    int idexpediteur = -1;
    std::wstring flux;
    datetime debut = datetime::DateNulle(), fin = datetime::DateNulle();
    time heureDebut = time::HoraireNul(), heureFin = time::HoraireNul();
    std::wstring departementsDestinataire, departementsExpediteur, expediteur, destinataire, numero,
        tourneeLivraison, tourneeEnlevement, ville;
    // Zero bounds leave the weight free; the "poids nuls" case shows that a negative maximum does
    // too.
    double poidsMinimal = 0, poidsMaximal = 0;
    std::wstring marchandise;
    bool avecCR = false, avecVD = false, portdu = false;
    // -1 leaves the dispute state free, as do the inactive values of statutSuivi and an empty
    // statutsValo.
    int litiges = -1;
    bool nonImprimees = false;
    std::wstring createur;
    std::wstring conditionsContrat;
    int statutSuivi = -1;
    std::set<int> statutsValo;
    std::wstring acteur;
    // A limit of 0 means no page: every match comes back, and the offset is ignored.
    unsigned long long limite = 0, decalage = 0;
    // The sort by ascending id makes the returned order match the ORDER BY id of attendu, so the
    // id strings compare directly.
    ClesTri tri{{L"id", metier::tri::Croissant}};
  };
  struct Trouve {
    std::string ids;
    std::string totaux;
  };
  static Trouve cherche(boost::shared_ptr<bd::Sgbd> const& sgbd, Criteres const& c) {
    // The totals are seeded with 99 so that a search which fails to write them, even with no
    // match, cannot pass as zero.
    unsigned long long nbLv = 99, nbConteneurs = 99;
    long long poids = 99, ges = 99;
    Notes const notes =
        lv::Liste(sgbd, nbLv, nbConteneurs, poids, ges, c.idexpediteur, c.flux, c.debut, c.fin, c.heureDebut,
                  c.heureFin, c.departementsDestinataire, c.departementsExpediteur, c.expediteur, c.destinataire,
                  c.numero, c.tourneeLivraison, c.tourneeEnlevement, c.ville, c.poidsMinimal, c.poidsMaximal,
                  c.marchandise, c.avecCR, c.avecVD, c.portdu, c.litiges, c.nonImprimees, c.createur,
                  c.conditionsContrat, c.statutSuivi, c.statutsValo, c.acteur, c.limite, c.decalage, c.tri);
    // The totals are formatted as count/containers/weight/ges, the same shape as the second query
    // of attendu.
    return {liste(notes), std::to_string(nbLv) + "/" + std::to_string(nbConteneurs) + "/" + std::to_string(poids) +
                              "/" + std::to_string(ges)};
  }

  // These ids come from the database, so the tests never assume which ids the DO block received.
  static inline int expediteurs_[3] = {};
  // Apart from the connection under test.
  static inline std::unique_ptr<Connexion> connexion_;
};

TEST_F(ListesLv, ChaqueCritereDuFiltreCompletDonneLesNotesEtLesTotauxAttendus) {
  struct Cas {
    char const* nom;
    std::function<void(Criteres&)> fixe;
    std::string condition;
  };
  std::string const premier = std::to_string(expediteurs_[0]);
  datetime const dix(date(10, date::Janvier, 2026), time(0, 0, 0));
  datetime const vingt(date(20, date::Janvier, 2026), time(12, 0, 0));
  // Each case sets only its own criteria and names the independent vuelv condition it must equal.
  // Closing times are 2026-01-01 08:15 plus i % 28 days and i % 10 hours (NULL when i % 8 = 7).
  // For example i = 2 gives 01-03 10:15, which falls in the "heures" case. The litiges cases fix
  // the code-to-state mapping: 4 is state 3, 3 is states 1 and 2, 6 is states 2 and 3, 5 is any
  // positive state, and 0 means no filter.
  std::vector<Cas> const cas = {
      {"aucun", [](Criteres&) {}, "true"},
      {"expéditeur", [&](Criteres& c) { c.idexpediteur = expediteurs_[0]; }, "idexpediteur = " + premier},
      {"expéditeur 0", [](Criteres& c) { c.idexpediteur = 0; }, "false"},
      {"flux", [](Criteres& c) { c.flux = L"Express"; }, "flux = 'Express'"},
      {"flux avec apostrophe", [](Criteres& c) { c.flux = L"L'Isle"; }, "flux = 'L''Isle'"},
      {"flux exact", [](Criteres& c) { c.flux = L"5_%"; }, "false"},
      {"depuis", [&](Criteres& c) { c.debut = dix; }, "datecloture >= '2026-01-10'"},
      {"jusqu'à", [&](Criteres& c) { c.fin = vingt; }, "datecloture <= '2026-01-20 12:00'"},
      {"période", [&](Criteres& c) { c.debut = dix, c.fin = vingt; },
       "datecloture >= '2026-01-10' AND datecloture <= '2026-01-20 12:00'"},
      {"heures", [](Criteres& c) { c.heureDebut = time(10, 0, 0), c.heureFin = time(12, 0, 0); },
       "extract(hour FROM datecloture) IN (10, 11)"},
      {"dès 15 h", [](Criteres& c) { c.heureDebut = time(15, 0, 0); }, "extract(hour FROM datecloture) >= 15"},
      {"avant 9 h", [](Criteres& c) { c.heureFin = time(9, 0, 0); }, "extract(hour FROM datecloture) < 9"},
      {"départements destinataire", [](Criteres& c) { c.departementsDestinataire = L"69;01"; },
       "left(destinataire_codepostal, 2) IN ('69', '01')"},
      {"départements séparés par une virgule", [](Criteres& c) { c.departementsDestinataire = L"69, 01"; }, "false"},
      {"départements expéditeur", [](Criteres& c) { c.departementsExpediteur = L"38-/50"; },
       "left(expediteur_codepostal, 2) IN ('38', '50')"},
      {"poids minimal", [](Criteres& c) { c.poidsMinimal = 2.5; }, "poidstotal >= 2500"},
      {"poids maximal", [](Criteres& c) { c.poidsMaximal = 1.5; }, "poidstotal <= 1500"},
      {"poids entre", [](Criteres& c) { c.poidsMinimal = 1.5, c.poidsMaximal = 3; },
       "poidstotal >= 1500 AND poidstotal <= 3000"},
      {"poids nuls", [](Criteres& c) { c.poidsMinimal = 0, c.poidsMaximal = -1; }, "true"},
      {"contre-remboursement", [](Criteres& c) { c.avecCR = true; }, "contreremboursement > 0"},
      {"valeur déclarée", [](Criteres& c) { c.avecVD = true; }, "valeurdeclaree > 0"},
      {"port dû", [](Criteres& c) { c.portdu = true; }, "portdu"},
      {"non imprimées", [](Criteres& c) { c.nonImprimees = true; }, "dateimpression IS NULL"},
      {"litiges 1", [](Criteres& c) { c.litiges = 1; }, "etatlitige = 1"},
      {"litiges 2", [](Criteres& c) { c.litiges = 2; }, "etatlitige = 2"},
      {"litiges 4", [](Criteres& c) { c.litiges = 4; }, "etatlitige = 3"},
      {"litiges 3", [](Criteres& c) { c.litiges = 3; }, "etatlitige IN (1, 2)"},
      {"litiges 6", [](Criteres& c) { c.litiges = 6; }, "etatlitige IN (2, 3)"},
      {"litiges 5", [](Criteres& c) { c.litiges = 5; }, "etatlitige > 0"},
      {"litiges 0", [](Criteres& c) { c.litiges = 0; }, "true"},
      {"créateur", [](Criteres& c) { c.createur = L"Dépôt"; }, "createur = 'Dépôt'"},
      {"créateur Tous", [](Criteres& c) { c.createur = L"Tous"; }, "true"},
      {"créateur tous", [](Criteres& c) { c.createur = L"tous"; }, "false"},
      {"suivi 0", [](Criteres& c) { c.statutSuivi = 0; }, "statutsuivi = 0"},
      {"suivi 3", [](Criteres& c) { c.statutSuivi = 3; }, "statutsuivi = 3"},
      {"suivi 4", [](Criteres& c) { c.statutSuivi = 4; }, "statutsuivi = 4"},
      {"suivi 5", [](Criteres& c) { c.statutSuivi = 5; }, "true"},
      {"valorisations", [](Criteres& c) { c.statutsValo = {2, 0}; }, "statutvalo <> 1"},
      {"valorisation", [](Criteres& c) { c.statutsValo = {1}; }, "statutvalo = 1"},
      {"plusieurs", [&](Criteres& c) { c.idexpediteur = expediteurs_[0], c.nonImprimees = true, c.litiges = 5; },
       "idexpediteur = " + premier + " AND dateimpression IS NULL AND etatlitige > 0"},
  };
  // Each case starts from fresh inactive Criteres, so no criterion leaks from one case into the
  // next.
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    Criteres criteres;
    c.fixe(criteres);
    Attendu const a = attendu(c.condition);
    // Expected values come through connexion_; found values come through sgbd_, the connection
    // under test.
    Trouve const t = cherche(sgbd_, criteres);
    EXPECT_EQ(t.ids, a.ids);
    EXPECT_EQ(t.totaux, a.totaux);
  }
  // The fixture cuts the notes: the conditions above are not all empty.
  EXPECT_NE(attendu("etatlitige = 3").ids, "");
  EXPECT_NE(attendu("statutsuivi = 4").ids, "");
  EXPECT_NE(attendu("extract(hour FROM datecloture) IN (10, 11)").ids, "");
}

// Every text filter with a quote, a percent sign and an underscore: the
// quote matches itself, "%" and "_" stay wildcards ("50%" is "50", "a_b"
// also finds "AXB").
TEST_F(ListesLv, LesTextesGardentLeursJokersEtLeurApostrophe) {
  struct Filtre {
    char const* nom;
    // Writes the text into the one criterion that this filter exercises.
    std::function<void(Criteres&, std::wstring const&)> fixe;
    // The independent condition for the expression e.
    std::function<std::string(std::string const& e)> condition;
  };
  // Each condition is a case-insensitive regular-expression match over the view column the filter
  // is meant to search, fed with the pattern that regex() builds.
  std::vector<Filtre> const filtres = {
      {"expéditeur", [](Criteres& c, std::wstring const& t) { c.expediteur = t; },
       [](std::string const& e) { return "lower(expediteur_nom) ~ '" + e + "'"; }},
      {"destinataire", [](Criteres& c, std::wstring const& t) { c.destinataire = t; },
       [](std::string const& e) { return "lower(destinataire_nom) ~ '" + e + "'"; }},
      {"numéro ou référence", [](Criteres& c, std::wstring const& t) { c.numero = t; },
       [](std::string const& e) {
         // A note matches on its own number or through any of its orders' references.
         return "(lower(numero) ~ '" + e + "' OR id IN (SELECT idlv FROM commande WHERE lower(reference) ~ '" + e +
                "'))";
       }},
      {"tournée de livraison", [](Criteres& c, std::wstring const& t) { c.tourneeLivraison = t; },
       [](std::string const& e) { return "lower(tourneelivraison_nom) ~ '" + e + "'"; }},
      {"tournée d'enlèvement", [](Criteres& c, std::wstring const& t) { c.tourneeEnlevement = t; },
       [](std::string const& e) { return "lower(tourneeenlevement_nom) ~ '" + e + "'"; }},
      {"ville ou code postal", [](Criteres& c, std::wstring const& t) { c.ville = t; },
       [](std::string const& e) {
         // The city is unaccented and lowered, while the postal code is matched as it stands;
         // postal codes are digits, so the lowered pattern fits them.
         return "(unaccent(lower(destinataire_ville)) ~ '" + e + "' OR destinataire_codepostal ~ '" + e + "')";
       }},
      {"marchandises", [](Criteres& c, std::wstring const& t) { c.marchandise = t; },
       [](std::string const& e) { return "lower(marchandises) ~ '" + e + "'"; }},
      {"conditions du contrat", [](Criteres& c, std::wstring const& t) { c.conditionsContrat = t; },
       [](std::string const& e) {
         // Both the label and the code of the contract conditions are searched.
         return "(lower(conditionscontrat_libelle) ~ '" + e + "' OR lower(conditionscontrat_code) ~ '" + e + "')";
       }},
      {"dernier acteur", [](Criteres& c, std::wstring const& t) { c.acteur = t; },
       [](std::string const& e) { return "lower(unaccent(dernieretrace_acteur)) ~ '" + e + "'"; }},
  };
  for (Filtre const& f : filtres) {
    // Each of the three texts appears in the block's lists, so every filter meets a quote, a
    // percent sign and an underscore.
    for (std::string const texte : {"L'Isle", "50%", "a_b"}) {
      SCOPED_TRACE(std::string(f.nom) + " " + texte);
      Criteres criteres;
      f.fixe(criteres, w(texte));
      Attendu const a = attendu(f.condition(regex(texte)));
      Trouve const t = cherche(sgbd_, criteres);
      // The independent match must not be empty, or the equality below would prove nothing.
      EXPECT_NE(a.ids, "");
      EXPECT_EQ(t.ids, a.ids);
      EXPECT_EQ(t.totaux, a.totaux);
    }
  }
  // A near miss stays out: "L Isle" is no "L'Isle".
  Criteres criteres;
  // "Mairie de L'ISLE" matches regardless of case, but "L Isle" does not: the quote is compared
  // literally and is never turned into a wildcard.
  criteres.destinataire = L"L'Isle";
  EXPECT_EQ(cherche(sgbd_, criteres).ids, attendu("destinataire_nom = 'Mairie de L''ISLE'").ids);
}

TEST_F(ListesLv, UnePageSeulementMaisLesTotauxDeTout) {
  Criteres criteres;
  // State code 5 stands for any dispute, as in the full-filter table.
  criteres.litiges = 5;
  // A limit of 4 with an offset of 3 gives the fourth to seventh matches by id.
  criteres.limite = 4;
  criteres.decalage = 3;
  Attendu const a = attendu("etatlitige > 0");
  std::string const page = *connexion_->valeur(
      "SELECT string_agg(id::text, ',' ORDER BY id) FROM (SELECT id FROM vuelv WHERE etatlitige > 0 ORDER BY id "
      "LIMIT 4 OFFSET 3) p");
  Trouve const t = cherche(sgbd_, criteres);
  EXPECT_EQ(t.ids, page);
  // Only the list is paged; the totals still cover every note in dispute.
  EXPECT_EQ(t.totaux, a.totaux);
  // Descending order.
  criteres.tri = ClesTri{{L"id", metier::tri::Decroissant}};
  criteres.decalage = 0;
  // Sorting by descending id, the first page of two holds the two highest ids.
  criteres.limite = 2;
  std::string const dernieres = *connexion_->valeur(
      "SELECT string_agg(id::text, ',' ORDER BY id DESC) FROM (SELECT id FROM vuelv WHERE etatlitige > 0 ORDER BY "
      "id DESC LIMIT 2) p");
  EXPECT_EQ(cherche(sgbd_, criteres).ids, dernieres);
  // No page size: every match, whatever the offset.
  criteres.tri = ClesTri{{L"id", metier::tri::Croissant}};
  criteres.limite = 0;
  // With no page size, an offset of 40, which is beyond the 36 notes, still returns every match.
  criteres.decalage = 40;
  EXPECT_EQ(cherche(sgbd_, criteres).ids, a.ids);
}

TEST_F(ListesLv, SansCorrespondanceLesTotauxSontNuls) {
  Criteres criteres;
  // No sender name holds this text, so the search must clear the 99 seeds to zero.
  criteres.expediteur = L"personne de ce nom";
  EXPECT_EQ(cherche(sgbd_, criteres).ids, "");
  EXPECT_EQ(cherche(sgbd_, criteres).totaux, "0/0/0/0");
}

// The statements themselves: one condition after a line feed and WHERE,
// no LIMIT nor OFFSET without a page size, the totals' one row required.
TEST(ListesLvTextes, LesRequetesDuFiltreComplet) {
  // The recorder keeps each statement it receives and answers through the function given to
  // repondeur.
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  enregistreur->repondeur([](std::wstring const& requete) -> boost::shared_ptr<bd::Vue> {
    // rfind with position 0 is a starts-with test: only the totals statement gets a row, holding a
    // count of 3 and NULL sums; the list statement gets an empty view.
    if (requete.rfind(L"SELECT COUNT(*)", 0) != 0) return boost::make_shared<VueMemoire>(std::vector<std::wstring>{}, std::vector<VueMemoire::Ligne>{});
    return boost::make_shared<VueMemoire>(
        std::vector<std::wstring>{L"nblv", L"nbconteneurs", L"poidstotal", L"carbonationtotal"},
        std::vector<VueMemoire::Ligne>{{Variant(3), Variant(), Variant(), Variant()}});
  });
  unsigned long long nbLv = 0, nbConteneurs = 9;
  long long poids = 9, ges = 9;
  // Only sender 12 is active. The offset of 40 comes without a page size, and the empty ClesTri
  // asks for no sort.
  lv::Liste(enregistreur, nbLv, nbConteneurs, poids, ges, 12, L"", datetime::DateNulle(), datetime::DateNulle(),
            time::HoraireNul(), time::HoraireNul(), L"", L"", L"", L"", L"", L"", L"", L"", 0, 0, L"", false, false,
            false, -1, false, L"", L"", -1, {}, L"", 0, 40, ClesTri{});
  // The totals statement goes first and the list second. Neither has an ORDER BY, a LIMIT or an
  // OFFSET.
  EXPECT_EQ(enregistreur->journal(),
            (std::vector<std::wstring>{
                L"SELECT COUNT(*) AS nblv, SUM(nbcolis) AS nbconteneurs, SUM(poidstotal)::bigint AS poidstotal, "
                L"SUM(ges)::bigint AS carbonationTotal FROM vuelv \nWHERE idexpediteur = 12;",
                L"SELECT * FROM vuelv\nWHERE idexpediteur = 12;"}));
  EXPECT_EQ(nbLv, 3u);
  // The NULL sums from the answer become 0, overwriting the seeds of 9.
  EXPECT_EQ(nbConteneurs, 0u);
  EXPECT_EQ(poids, 0);
  EXPECT_EQ(ges, 0);

  // A text holding a quote is escaped wherever it is repeated; the weight
  // bound goes to grams with six decimals.
  enregistreur->oublie();
  // "L'Isle" is given both as the number and as the city; the minimum weight of 0.5 is multiplied
  // by 1000; the limit of 10, offset of 20 and sort by descending number fill the tail of the
  // statement.
  lv::Liste(enregistreur, nbLv, nbConteneurs, poids, ges, -1, L"", datetime::DateNulle(), datetime::DateNulle(),
            time::HoraireNul(), time::HoraireNul(), L"", L"", L"", L"", L"L'Isle", L"", L"", L"L'Isle", 0.5, 0,
            L"", false, false, false, -1, false, L"", L"", -1, {}, L"", 10, 20, ClesTri{{L"numero", metier::tri::Decroissant}});
  // The journal's second entry is the list statement. The quote is doubled in all four places the
  // text appears, and each condition sits on its own line after WHERE or AND.
  EXPECT_EQ(enregistreur->journal().at(1),
            L"SELECT * FROM vuelv\nWHERE (EXISTS (SELECT * FROM commande WHERE LOWER(reference) LIKE '%l''isle%' AND "
            L"commande.idlv = vuelv.id) OR LOWER(numero) LIKE '%l''isle%')\nAND (UNACCENT(LOWER(destinataire_ville)) "
            L"LIKE UNACCENT('%l''isle%')  OR (destinataire_codepostal) LIKE '%l''isle%')\nAND poidstotal >= "
            L"500.000000\nORDER BY numero DESC LIMIT 10 OFFSET 20;");

  // A totals query without its one row stops the search before the list.
  enregistreur->oublie();
  // Without an answerer the totals statement gets no row, which makes lv::Liste refuse with the
  // message checked below.
  enregistreur->repondeur(nullptr);
  // The 7 must survive, which shows that no total is written before the refusal.
  nbLv = 7;
  EXPECT_EQ(refus([&] {
              lv::Liste(enregistreur, nbLv, nbConteneurs, poids, ges, -1, L"", datetime::DateNulle(),
                        datetime::DateNulle(), time::HoraireNul(), time::HoraireNul(), L"", L"", L"", L"", L"", L"",
                        L"", L"", 0, 0, L"", false, false, false, -1, false, L"", L"", -1, {}, L"", 0, 0, ClesTri{});
            }),
            L"La vue doit contenir une ligne.");
  // Only the totals statement reached the recorder: the refusal stops the search before the list
  // is asked for.
  EXPECT_EQ(enregistreur->journal().size(), 1u);
  EXPECT_EQ(nbLv, 7u);
}

// This is the period overload. It takes a caption and returns no totals, so only the ids are
// compared.
TEST_F(ListesLv, LeFiltreParPeriode) {
  struct Cas {
    char const* nom;
    int idexpediteur;
    bool periode;
    int poidsMinimal, poidsMaximal;
    std::wstring flux, marchandise;
    lv::FiltreCRVD crvd;
    std::string condition;
  };
  std::string const second = std::to_string(expediteurs_[1]);
  // Here both 0 and -1 leave the sender free, unlike in the full filter. Weights are given in
  // grams and not multiplied by 1000, -1 is the inactive bound, and a maximum of 0 is an active
  // bound that no note meets. The flux is compared exactly. The goods text must match the start of
  // the field with its case kept, and "_" still matches any single character. An unknown CR/VD
  // value applies no filter.
  std::vector<Cas> const cas = {
      {"aucun", 0, false, -1, -1, L"", L"", lv::TousCRVD, "true"},
      {"expéditeur", expediteurs_[1], false, -1, -1, L"", L"", lv::TousCRVD, "idexpediteur = " + second},
      {"expéditeur négatif", -1, false, -1, -1, L"", L"", lv::TousCRVD, "true"},
      {"période", 0, true, -1, -1, L"", L"", lv::TousCRVD,
       "datecloture >= '2026-01-05' AND datecloture <= '2026-01-15'"},
      {"poids minimal en grammes", 0, false, 2500, -1, L"", L"", lv::TousCRVD, "poidstotal >= 2500"},
      {"poids maximal 0", 0, false, -1, 0, L"", L"", lv::TousCRVD, "false"},
      {"poids entre", 0, false, 1000, 2000, L"", L"", lv::TousCRVD, "poidstotal >= 1000 AND poidstotal <= 2000"},
      {"flux", 0, false, -1, -1, L"50%", L"", lv::TousCRVD, "flux = '50%'"},
      {"marchandise en tête", 0, false, -1, -1, L"", L"L'Isle", lv::TousCRVD, "left(marchandises, 6) = 'L''Isle'"},
      {"marchandise avec sa casse", 0, false, -1, -1, L"", L"l'isle", lv::TousCRVD, "false"},
      {"marchandise et joker", 0, false, -1, -1, L"", L"_'", lv::TousCRVD, "substr(marchandises, 2, 1) = ''''"},
      {"CR ou VD", 0, false, -1, -1, L"", L"", lv::AvecCRouVD, "(contreremboursement > 0 OR valeurdeclaree > 0)"},
      {"CR ou VD inconnu", 0, false, -1, -1, L"", L"", static_cast<lv::FiltreCRVD>(7), "true"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    // The period runs from 5 to 15 January at midnight; without it, both ends are null dates.
    datetime const debut = c.periode ? datetime(date(5, date::Janvier, 2026), time(0, 0, 0)) : datetime::DateNulle();
    datetime const fin = c.periode ? datetime(date(15, date::Janvier, 2026), time(0, 0, 0)) : datetime::DateNulle();
    EXPECT_EQ(liste(lv::Liste(sgbd_, debut, fin, c.idexpediteur, c.poidsMinimal, c.poidsMaximal, c.flux, c.marchandise,
                              c.crvd, L"")),
              attendu(c.condition).ids);
  }
  // The caption comes back on every note.
  Notes const notes = lv::Liste(sgbd_, datetime::DateNulle(), datetime::DateNulle(), expediteurs_[2], -1, -1, L"",
                                L"", lv::TousCRVD, L"Critères d'essai");
  ASSERT_FALSE(notes.empty());
  for (auto const& n : notes) EXPECT_EQ(n->get(L"criteres").Chaine(), L"Critères d'essai");
  // The total weight in kilograms comes back as a text, not as a number.
  EXPECT_EQ(notes.front()->get(L"poidstotalenkg").TypeReel(), Variant::tChaine);
}

TEST_F(ListesLv, LaRechercheParNumero) {
  // This is the lowered number of the fifth note by id, so the "numero" case is sure to find
  // something.
  std::string const numero = *connexion_->valeur("SELECT lower(numero) FROM lv ORDER BY id OFFSET 4 LIMIT 1");
  struct Cas {
    std::string texte;
    std::string regex;
  };
  // Each text comes with its expected pattern: case does not count ("l'ISLE"), "%" matches any
  // run, so "50%" is plain "50" under an unanchored match, and "_" matches any single character.
  for (Cas const& c : std::vector<Cas>{{"L'Isle", "l''isle"},
                                       {"l'ISLE", "l''isle"},
                                       {"50%", "50"},
                                       {"a_b", "a.b"},
                                       {numero, numero},
                                       {"aucun numéro", "aucun numéro"}}) {
    SCOPED_TRACE(c.texte);
    // A note matches on its own number, on its referenceinovert, or on the number of any of its
    // containers, such as the 'PL''Isle-' containers the block gives when i % 6 = 0.
    std::string const condition =
        "id IN (SELECT id FROM lv WHERE lower(numero) ~ '" + c.regex + "' OR lower(referenceinovert) ~ '" + c.regex +
        "' UNION SELECT idlv FROM conteneur WHERE lower(numero) ~ '" + c.regex + "')";
    Attendu const a = attendu(condition);
    unsigned long long nbLv = 99, nbConteneurs = 99;
    long long poids = 99;
    // This overload returns three totals and no ges.
    Notes const notes =
        lv::Liste(sgbd_, nbLv, nbConteneurs, poids, w(c.texte), 0, 40, ClesTri{{L"id", metier::tri::Croissant}});
    EXPECT_EQ(liste(notes), a.ids);
    // The ges field is cut off the expected totals, from the last '/' on, to match the three
    // totals of this overload.
    std::string const totaux = a.totaux.substr(0, a.totaux.rfind('/'));
    EXPECT_EQ(std::to_string(nbLv) + "/" + std::to_string(nbConteneurs) + "/" + std::to_string(poids), totaux);
    // Every text but the last must match something.
    if (c.texte != "aucun numéro") {
      EXPECT_NE(a.ids, "");
    }
    // The second note alone, the totals of all.
    std::vector<std::string> morceaux;
    // Splits the expected ids on commas; for example "3,8" gives "3" and "8". An empty string
    // gives no pieces, and find returning npos is clamped to the size so that the last piece is
    // taken too.
    for (std::size_t debut = 0; !a.ids.empty() && debut <= a.ids.size();) {
      std::size_t const fin = std::min(a.ids.find(',', debut), a.ids.size());
      morceaux.push_back(a.ids.substr(debut, fin - debut));
      debut = fin + 1;
    }
    // A limit of 1 with an offset of 1 keeps only the second match, while the totals must stay
    // those of all matches.
    Notes const page =
        lv::Liste(sgbd_, nbLv, nbConteneurs, poids, w(c.texte), 1, 1, ClesTri{{L"id", metier::tri::Croissant}});
    EXPECT_EQ(liste(page), morceaux.size() > 1 ? morceaux[1] : "");
    EXPECT_EQ(std::to_string(nbLv) + "/" + std::to_string(nbConteneurs) + "/" + std::to_string(poids), totaux);
  }

  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  // Every statement gets one row, with a count of 0 and NULL sums.
  enregistreur->repondeur([](std::wstring const& requete) -> boost::shared_ptr<bd::Vue> {
    return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"nblv", L"nbconteneurs", L"poidstotal"},
                                          std::vector<VueMemoire::Ligne>{{Variant(0), Variant(), Variant()}});
  });
  unsigned long long nbLv = 0, nbConteneurs = 0;
  long long poids = 0;
  // With an offset of 0, only "LIMIT 5" is expected, and the two sort keys follow in the order
  // given.
  lv::Liste(enregistreur, nbLv, nbConteneurs, poids, L"L'I", 5, 0,
            ClesTri{{L"numero", metier::tri::Croissant}, {L"id", metier::tri::Decroissant}});
  std::wstring const t = L"L''I";
  // The number search uses ILIKE on the three columns, with the quote doubled in each of them.
  EXPECT_EQ(enregistreur->journal().at(1),
            L"SELECT * FROM vuelv WHERE vuelv.id = ANY(ARRAY(SELECT lv.id FROM lv WHERE lv.numero ILIKE '%" + t +
                L"%' OR lv.referenceinovert ILIKE '%" + t +
                L"%' UNION SELECT conteneur.idlv AS id FROM conteneur WHERE conteneur.numero ILIKE '%" + t +
                L"%'))\nORDER BY vuelv.numero ASC, id DESC LIMIT 5;");
}

TEST_F(ListesLv, LesTextesDistinctsDUnExpediteur) {
  // Collects the first column of each row into a set, so order and duplicates do not count; a NULL
  // becomes the empty text.
  auto const textes = [](std::string const& sql) {
    std::set<std::wstring> resultat;
    for (auto const& ligne : connexion_->execute(sql)) resultat.insert(w(ligne[0].value_or("")));
    return resultat;
  };
  // The second sender owns the notes with i % 3 = 1.
  int const id = expediteurs_[1];
  std::string const s = std::to_string(id);
  EXPECT_EQ(lv::ListeInstructions(sgbd_, id),
            textes("SELECT instructions FROM lv WHERE idexpediteur = " + s + " AND instructions <> ''"));
  // Empty instructions are excluded, but "L'étage" is kept whole.
  EXPECT_EQ(lv::ListeInstructions(sgbd_, id).count(L"L'étage"), 1u);
  EXPECT_EQ(lv::ListeMarchandises(sgbd_, id),
            textes("SELECT marchandise FROM conteneur c JOIN lv ON lv.id = c.idlv WHERE idexpediteur = " + s));
  // The static fluxes are taken only from the sender's notes closed between 1 and 10 January.
  EXPECT_EQ(lv::ListeFluxStatiques(sgbd_, id, datetime(date(1, date::Janvier, 2026), time(0, 0, 0)),
                                   datetime(date(10, date::Janvier, 2026), time(0, 0, 0))),
            textes("SELECT f.libelle FROM lv JOIN fluxstatique f ON f.id = lv.idflux WHERE idexpediteur = " + s +
                   " AND datecloture >= '2026-01-01' AND datecloture <= '2026-01-10'"));
  // The flux table holds two rows per sender, 'Messagerie' and 'Flux L''k', so the second sender
  // has exactly these two.
  EXPECT_EQ(lv::ListeFlux(sgbd_, id), (std::set<std::wstring>{L"Flux L'2", L"Messagerie"}));
  EXPECT_EQ(lv::ListeDistinctConditionsContrat(sgbd_, id),
            textes("SELECT cc.libelle FROM lv JOIN conditionscontrat cc ON cc.code = lv.conditionscontrat "
                   "WHERE cc.libelle <> '' AND idexpediteur = " + s));
  // -1 covers every sender. The notes use only these four labels, all of them non-empty.
  EXPECT_EQ(lv::ListeDistinctConditionsContrat(sgbd_, -1),
            (std::set<std::wstring>{L"Contrat L'Isle", L"Remise 50%", L"Standard", L"a_b"}));
  // A note without tracking has no last actor: the empty text is listed.
  std::set<std::wstring> const acteurs = lv::ListeDerniereTraceActeur(sgbd_, id);
  // The notes with i % 5 = 0 get no trace, so their last actor is NULL and appears in the set as
  // the empty text.
  EXPECT_EQ(acteurs, textes("SELECT dernieretrace_acteur FROM vuelv WHERE idexpediteur = " + s));
  EXPECT_EQ(acteurs.count(L""), 1u);
  // Sender 0 has no notes, so the result is empty.
  EXPECT_TRUE(lv::ListeInstructions(sgbd_, 0).empty());
}

// The delivery-delay search, apart from the other notes: a note delivered
// before its deadline, one after, one still under way, one overdue.
class DelaisLv : public AvecDepot<DelaisLv> {};

// Sets each closing time and delivery by hand, then checks that the C++ list passes on the states
// and counts of the database function delaislivraison.
TEST_F(DelaisLv, LesEtatsEtLesTotauxDeLaFonctionDeLaBase) {
  int const expediteur = creeExpediteur(sgbd_, L"DELAIS");
  int const autre = creeExpediteur(sgbd_, L"AUTRE");
  // Each note gets two containers of 1200 and 300, so 1500 per note. When a delivery date is
  // given, its first container receives a 'LIV'/'CFM' trace at that date. The closing time is
  // pasted as an SQL expression, which is how now() can be used.
  auto const note = [&](int exp, std::string const& cloture, std::optional<std::string> const& livraison) {
    int const id = creeLv(base(), exp);
    std::string const s = std::to_string(id);
    execute("UPDATE lv SET datecloture = " + cloture + " WHERE id = " + s +
            "; INSERT INTO conteneur (idlv, poidsdeclare) VALUES (" + s + ", 1200), (" + s + ", 300)");
    if (livraison) {
      execute("INSERT INTO trace (date, situation, justification, idconteneur) SELECT " + *livraison +
              ", 'LIV', 'CFM', min(id) FROM conteneur WHERE idlv = " + s);
    }
    return id;
  };
  // With kind "J+2" the expected states are: aTemps, delivered the next day, is 1; enRetard,
  // delivered four days later, is 0; enCours, closed an hour ago and not delivered, is 2; depasse,
  // closed on the 12th and never delivered, is 0.
  int const aTemps = note(expediteur, "'2026-01-10 10:00'", "'2026-01-11 18:00'");
  int const enRetard = note(expediteur, "'2026-01-10 10:00'", "'2026-01-14 09:00'");
  int const enCours = note(expediteur, "now()::timestamp - interval '1 hour'", std::nullopt);
  int const depasse = note(expediteur, "'2026-01-12 10:00'", std::nullopt);
  // A note of another sender, used only by the search over every sender further down.
  note(autre, "'2026-01-10 10:00'", "'2026-01-11 10:00'");

  // The counters are seeded with 9 so that each one must be written.
  unsigned long long nbLv = 9, nbConteneurs = 9, poids = 9, dansLesDelais = 9, enRetardNb = 9, enCoursNb = 9;
  datetime const debut(date(1, date::Janvier, 2026), time(0, 0, 0));
  // The end in 2100 keeps the note closed an hour ago inside the period.
  datetime const fin(date(1, date::Janvier, 2100), time(0, 0, 0));
  Notes const notes = lv::Liste(sgbd_, nbLv, nbConteneurs, poids, dansLesDelais, enRetardNb, enCoursNb, debut, fin,
                                expediteur, L"J+2", 0, 0, ClesTri{{L"id", metier::tri::Croissant}});
  std::string etats;
  for (auto const& n : notes) {
    // The image column names the state as "etatdelaislivraison" followed by its number.
    etats += std::to_string(n->get(L"id").Entier()) + ":" + toUtf8(n->get(L"etatdelaislivraisonimage").Chaine()) + " ";
  }
  EXPECT_EQ(etats, std::to_string(aTemps) + ":etatdelaislivraison1 " + std::to_string(enRetard) +
                       ":etatdelaislivraison0 " + std::to_string(enCours) + ":etatdelaislivraison2 " +
                       std::to_string(depasse) + ":etatdelaislivraison0 ");
  // The database function is called directly with the same arguments, so the states above are the
  // function's own.
  EXPECT_EQ(valeur("SELECT string_agg(id || ':' || etatdelaislivraison, ' ' ORDER BY id) FROM "
                   "delaislivraison.delaislivraison('2026-01-01', '2100-01-01', " + std::to_string(expediteur) +
                   ", 'J+2', now()::timestamp)"),
            std::to_string(aTemps) + ":1 " + std::to_string(enRetard) + ":0 " + std::to_string(enCours) + ":2 " +
                std::to_string(depasse) + ":0");
  EXPECT_EQ(nbLv, 4u);
  // Four notes of two containers each give 8; four times 1500 gives 6000.
  EXPECT_EQ(nbConteneurs, 8u);
  EXPECT_EQ(poids, 6000u);
  EXPECT_EQ(dansLesDelais, 1u);
  // Both notes in state 0, enRetard and depasse, count as late.
  EXPECT_EQ(enRetardNb, 2u);
  EXPECT_EQ(enCoursNb, 1u);

  // Every sender for 0, one page; the totals cover all.
  Notes const page = lv::Liste(sgbd_, nbLv, nbConteneurs, poids, dansLesDelais, enRetardNb, enCoursNb, debut, fin, 0,
                               L"J+2", 2, 1, ClesTri{{L"id", metier::tri::Croissant}});
  EXPECT_EQ(liste(page), std::to_string(enRetard) + "," + std::to_string(enCours));
  EXPECT_EQ(nbLv, 5u);
  // The other sender's note, delivered the day after closing, adds a second note within the delay.
  EXPECT_EQ(dansLesDelais, 2u);

  // A delay kind the enumeration does not know is the database's refusal.
  EXPECT_THROW(lv::Liste(sgbd_, nbLv, nbConteneurs, poids, dansLesDelais, enRetardNb, enCoursNb, debut, fin, 0,
                         L"J+2'; DELETE FROM lv; --", 0, 0, ClesTri{}),
               except::BDException);
  EXPECT_EQ(compte("SELECT count(*) FROM lv"), 5);
}

TEST(DelaisLvTextes, LesRequetesDeLaRechercheParDelai) {
  // The recorder has no answerer, so the totals statement gets no row.
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  unsigned long long a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  datetime const debut(date(1, date::Janvier, 2026), time(0, 0, 0));
  datetime const fin(date(2, date::Janvier, 2026), time(0, 0, 0));
  // The refusal comes before any list statement, so the journal holds only the totals statement.
  EXPECT_EQ(refus([&] { lv::Liste(enregistreur, a, b, c, d, e, f, debut, fin, 7, L"J+1", 3, 0, ClesTri{}); }),
            L"La vue doit contenir une ligne.");
  // The period bounds are written with seconds, the kind is cast to the database's enumeration,
  // and now() without a time zone is the reference time.
  std::wstring const appel =
      L"FROM delaislivraison.delaislivraison('2026-01-01 00:00:00', '2026-01-02 00:00:00', 7, "
      L"'J+1'::delaislivraison.delaislivraison, NOW()::TIMESTAMP WITHOUT TIME ZONE)";
  // The three FILTER counts map state 0 to late, 1 to within the delay and 2 to under way.
  EXPECT_EQ(enregistreur->journal(),
            std::vector<std::wstring>{
                L"SELECT COUNT(*) as nblv, SUM(nbcolis) AS nbconteneurs, SUM(poidstotal) AS poidstotal, COUNT(*) "
                L"FILTER (WHERE etatdelaislivraison = 0) AS nblvenretard, COUNT(*) FILTER (WHERE etatdelaislivraison "
                L"= 1) AS nblvdanslesdelais, COUNT(*) FILTER (WHERE etatdelaislivraison = 2) AS nblvencours " +
                appel});
}

}  // namespace
}  // namespace zyl::test
