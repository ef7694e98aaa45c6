// Sender accounts, reading side: validation rules, calculated fields, the
// lists and their checks, the search by reference and by name.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/dossan/adresse.h"
#include "zyl/dossan/expediteur.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using dossan::expediteur;

// Each case sets only its listed fields on a sender and expects valide() to throw exactly that
// message, or to pass when the expected text is empty. An empty field set is refused on the full
// name first, and a name alone is refused on the address label, so the checks run name, label,
// line, postal code, city, default flow. A saved sender (nouveau false) passes with its name
// alone.
TEST(ExpediteurValidation, ANewSenderNeedsItsAddressAndFlowASavedOneItsNameOnly) {
  Installation installation;
  struct Cas {
    bool nouveau;
    std::vector<std::pair<std::wstring, std::wstring>> champs;
    std::wstring refus;
  };
  std::vector<std::pair<std::wstring, std::wstring>> const complet = {
      {L"nomcomplet", L"Durand"}, {L"libelle", L"Siège"}, {L"ligne1", L"1 RUE"},
      {L"codepostal", L"69007"},  {L"ville", L"LYON"},    {L"fluxdefaut", L"Messagerie"}};
  // Returns the complete field set with one field overwritten, empty by default, so each case
  // differs from a valid new sender by that field only.
  auto sans = [&](std::wstring const& nom, std::wstring const& valeur = L"") {
    auto champs = complet;
    for (auto& c : champs) {
      if (c.first == nom) c.second = valeur;
    }
    return champs;
  };
  // A first address line of two blanks passes where an empty one is refused, so blanks count as a
  // line here.
  std::vector<Cas> const cas = {
      {true, complet, L""},
      {true, {}, L"Il faut spécifier un nom complet."},
      {true, {{L"nomcomplet", L"Durand"}}, L"Il faut spécifier un libelle d'adresse."},
      {true, sans(L"ligne1"), L"Il faut spécifier au moins une ligne d'adresse."},
      {true, sans(L"ligne1", L"  "), L""},
      {true, sans(L"codepostal"), L"Il faut spécifier un code postal."},
      {true, sans(L"ville"), L"Il faut spécifier une ville."},
      {true, sans(L"fluxdefaut"), L"Il faut spécifier un flux par défaut."},
      {false, {{L"nomcomplet", L"Durand"}}, L""},
      {false, sans(L"nomcomplet"), L"Il faut spécifier un nom complet."},
  };
  auto const base = boost::make_shared<SgbdEnregistreur>();
  for (Cas const& c : cas) {
    // Each failure is labelled with the case's flag and expected message, since several cases
    // share the same flag.
    SCOPED_TRACE(::testing::Message() << "nouveau " << c.nouveau << ", " << toUtf8(c.refus));
    expediteur e(base, c.nouveau);
    for (auto const& [nom, valeur] : c.champs) e.set(nom, valeur);
    EXPECT_EQ(refus([&] { e.valide(); }), c.refus);
  }
}

// clotureauto is false only when both closing fields are exactly "NA": an absent or empty field,
// lower-case "na" or a trailing blank all make it true.
TEST(ExpediteurChampsCalcules, AutomaticClosingAndCompleteAddress) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  struct Cloture {
    std::optional<std::wstring> un, deux;
    bool attendu;
  };
  std::vector<Cloture> const clotures = {
      {L"NA", L"NA", false}, {L"NA", L"12H00", true}, {{}, {}, true},
      {L"", L"NA", true},    {L"na", L"NA", true},    {L"NA ", L"NA", true},
  };
  for (Cloture const& c : clotures) {
    expediteur e(base, false);
    if (c.un) e.set(L"clotureauto1", *c.un);
    if (c.deux) e.set(L"clotureauto2", *c.deux);
    // The calculated fields are read only after CreeChampsCalcules has run on the fields set just
    // before.
    e.CreeChampsCalcules();
    EXPECT_EQ(e.get(L"clotureauto").Booleen(), c.attendu) << toUtf8(c.un.value_or(L"<absent>"));
  }

  struct Adresse {
    std::vector<std::pair<std::wstring, std::wstring>> champs;
    std::wstring attendu;
  };
  // Absent address lines are left out, as the missing ligne2 in the second case shows, while the
  // "code city" line and the country always appear. With no fields this leaves " " for the empty
  // postal code and city, then a newline and the empty country, giving " \n".
  std::vector<Adresse> const adresses = {
      {{{L"ligne1", L"1 RUE"}, {L"codepostal", L"69007"}, {L"ville", L"LYON"}, {L"pays", L"fr"}},
       L"1 RUE\n69007 LYON\nfr"},
      {{{L"ligne1", L"1 RUE"}, {L"ligne3", L"BAT C"}, {L"codepostal", L"69007"}, {L"ville", L"LYON"}, {L"pays", L"fr"}},
       L"1 RUE\nBAT C\n69007 LYON\nfr"},
      {{}, L" \n"},
  };
  for (Adresse const& a : adresses) {
    expediteur e(base, false);
    for (auto const& [nom, valeur] : a.champs) e.set(nom, valeur);
    e.CreeChampsCalcules();
    EXPECT_EQ(e.get(L"adressecomplete").Chaine(), a.attendu);
    // Filling the calculated field does not count as a change to the sender.
    EXPECT_FALSE(e.EstModifie(L"adressecomplete"));
  }
}

// The report addresses are cut at each blank: two blanks give an empty
// address between them, a blank at the end none.
TEST(ExpediteurContactsRapport, TheTextIsCutAtEachBlank) {
  Installation installation;
  struct Cas {
    std::wstring texte;
    std::vector<std::wstring> attendu;
  };
  std::vector<Cas> const cas = {
      {L"a@x.fr b@y.fr", {L"a@x.fr", L"b@y.fr"}},
      {L"a@x.fr  b@y.fr", {L"a@x.fr", L"", L"b@y.fr"}},
      {L"a@x.fr ", {L"a@x.fr"}},
      {L"", {}},
  };
  // A fresh recording base for each case, so journal().at(0) is this case's statement and not an
  // earlier one's.
  for (Cas const& c : cas) {
    auto const base = boost::make_shared<SgbdEnregistreur>();
    // Whatever statement is sent, the answer is one row whose contactsrapportnonconformite column
    // holds the case's text.
    base->repondeur([&](std::wstring const&) -> boost::shared_ptr<bd::Vue> {
      return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"contactsrapportnonconformite"},
                                            std::vector<VueMemoire::Ligne>{{Variant(c.texte)}});
    });
    EXPECT_EQ(expediteur::ListeContactsRapportNonConformite(base, 12), c.attendu) << toUtf8(c.texte);
    EXPECT_EQ(base->journal().at(0),
              L"SELECT DISTINCT(contactsrapportnonconformite) FROM vueexpediteur WHERE id = 12;\n");
  }
}

// A caller's ORDER BY text that is not a sort list is refused before
// anything is sent.
TEST(ExpediteurListes, AnOrderThatIsNotASortListIsRefused) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  // A statement separator, a quote followed by a comment, and a subquery; the refusal message
  // repeats the text as given.
  for (std::wstring const ordre : {L"nom; DELETE FROM lv", L"nom' --", L"(SELECT 1)"}) {
    try {
      expediteur::Liste(base, L"", ordre);
      ADD_FAILURE() << "accepted: " << toUtf8(ordre);
    } catch (except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getMessage()), L"Clé de tri invalide : " + ordre);
    }
    EXPECT_THROW(expediteur::ListeActifs(base, ordre), except::ZYLException);
  }
  // An empty journal shows that neither Liste nor ListeActifs sent any statement for these texts.
  EXPECT_TRUE(base->journal().empty());
}

// The four expected statements show the filters: "Aucune" as family means an empty or null family,
// the last flag adds estutilisable = 't', the search text has its quote doubled and is matched
// with ILIKE on the name and LIKE on the reference, "Aucun" means no attached account, and the
// caller's sort is followed by nomcomplet ASC, reference ASC.
TEST(ExpediteurListes, FiltersOfTheSenderList) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  expediteur::ListeExpediteurs(base, {}, L"", L"", L"", L"", false);
  expediteur::ListeExpediteurs(base, {}, L"", L"Aucune", L"", L"", true);
  expediteur::ListeExpediteurs(base, metier::tri::ClesTri{{L"famille", metier::tri::Decroissant}}, L"d'u", L"l'Est",
                               L"Aucun", L"Import", false);
  // With an empty id list neither chercheClasse nor doitImprimerEtiquetteEnlevement sends a
  // statement, and the map keeps its entry; the later ids {9, 4} go out sorted as "in (4, 9)".
  std::map<int, int> classes{{1, 5}};
  expediteur::chercheClasse(base, {}, classes);
  EXPECT_EQ(classes, (std::map<int, int>{{1, 5}}));
  EXPECT_TRUE(expediteur::doitImprimerEtiquetteEnlevement(base, {}).empty());
  expediteur::doitImprimerEtiquetteEnlevement(base, {9, 4});
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{
                L"SELECT * FROM vueexpediteur;",
                L"SELECT * FROM vueexpediteur\nWHERE (famille = '' OR famille IS NULL)\nAND estutilisable = 't';",
                L"SELECT * FROM vueexpediteur\nWHERE (nomcomplet ILIKE '%d''u%' OR reference LIKE '%d''u%')"
                L"\nAND famille = 'l''Est'\nAND (compterattachement = '' OR compterattachement IS NULL)"
                L"\nAND type = 'Import'\nORDER BY famille DESC, nomcomplet ASC, reference ASC;",
                L"SELECT * FROM vueexpediteur WHERE impressionetiqenlevement = true AND id in (4, 9);\n"}));
}

class ExpediteursLus : public AvecDepot<ExpediteursLus> {};

// The seed's sender "Démo Expéditions" is in the base next to the three made here.
TEST_F(ExpediteursLus, SearchesAndNameLists) {
  int const a = creeExpediteur(sgbd_, L"LU'1", L"Alpha Fret");
  int const b = creeExpediteur(sgbd_, L"LU2", L"Alpha Fret");
  int const c = creeExpediteur(sgbd_, L"LU3", L"L'Oustal");
  // Sender c gets class 3 and becomes unusable, which is why ListeActifs leaves out LU3 below.
  execute("UPDATE expediteur SET classe = 3, estutilisable = false WHERE idtiers = " + std::to_string(c));

  // Only the seed's sender has a price list.
  EXPECT_EQ(expediteur::ListeAvecTarifs(sgbd_), (std::vector<std::wstring>{L"Démo Expéditions"}));
  EXPECT_EQ(expediteur::ListeNoms(sgbd_),
            (std::vector<std::wstring>{L"Alpha Fret", L"Démo Expéditions", L"L'Oustal"}));
  // Looking up by name gives 0 when two senders share it and when the case differs; an unknown id
  // has an empty full name.
  EXPECT_EQ(expediteur::id(sgbd_, L"Alpha Fret"), 0);
  EXPECT_EQ(expediteur::id(sgbd_, L"L'Oustal"), c);
  EXPECT_EQ(expediteur::id(sgbd_, L"l'oustal"), 0);
  EXPECT_EQ(expediteur::nomComplet(sgbd_, c), L"L'Oustal");
  EXPECT_EQ(expediteur::nomComplet(sgbd_, 999999), L"");

  // Found ids get their class, a's 0 included, c's placeholder 0 becomes 3, the unknown 999999
  // adds nothing and the -1 entry is kept.
  std::map<int, int> classes{{c, 0}, {-1, 7}};
  expediteur::chercheClasse(sgbd_, {a, c, 999999}, classes);
  EXPECT_EQ(classes, (std::map<int, int>{{-1, 7}, {a, 0}, {c, 3}}));

  auto const trouve = expediteur::Cherche(sgbd_, L"LU'1");
  EXPECT_EQ(trouve->Cle(), a);
  // The label is the reference, " - ", then the full name, the apostrophe kept as typed.
  EXPECT_EQ(trouve->Label(), L"LU'1 - Alpha Fret");
  EXPECT_FALSE(trouve->EstNouveau());
  ASSERT_EQ(trouve->adresses().size(), 1u);
  EXPECT_EQ(trouve->adresses()[0]->get(L"ligne1").Chaine(), L"1 RUE DE LA GARE");
  EXPECT_EQ(trouve->nbLv(), 0);

  auto const refs = [](metier::ListeObjets const& liste) {
    std::vector<std::wstring> r;
    for (auto const& o : liste) r.push_back(o->get(L"reference").Chaine());
    return r;
  };
  // "lu" finds the upper-case references, so Liste matches the reference whatever its case; "oust"
  // finds LU3 through its name "L'Oustal".
  EXPECT_EQ(refs(expediteur::Liste(sgbd_, L"lu", L"reference DESC")), (std::vector<std::wstring>{L"LU3", L"LU2", L"LU'1"}));
  EXPECT_EQ(refs(expediteur::Liste(sgbd_, L"oust", L"")), (std::vector<std::wstring>{L"LU3"}));
  // The seed's EXP001 is listed, and LU3, made unusable above, is not.
  EXPECT_EQ(refs(expediteur::ListeActifs(sgbd_, L"reference ASC")),
            (std::vector<std::wstring>{L"EXP001", L"LU'1", L"LU2"}));
  EXPECT_EQ(refs(expediteur::ListeRegularisables(sgbd_)).size(), 3u);
  EXPECT_EQ(expediteur::ListeClotureAuto(sgbd_).count(L"NA"), 1u);
  EXPECT_EQ(expediteur::ListeTypeFacturation(sgbd_).count(L"Aucune"), 1u);
  (void)b;
}

// A blank sort text is no sort text: the list's own order, never "ORDER
// BY" followed by blanks.
TEST_F(ExpediteursLus, ABlankSortTextListsAsAnEmptyOne) {
  creeExpediteur(sgbd_, L"BL2", L"Zoulou Fret");
  creeExpediteur(sgbd_, L"BL1", L"Alpha Transports");
  auto const noms = [](metier::ListeObjets const& liste) {
    std::vector<std::wstring> r;
    for (auto const& o : liste) r.push_back(o->get(L"nomcomplet").Chaine());
    return r;
  };
  // Blanks include a tab and line breaks, not only spaces.
  for (std::wstring const blanc : {L"   ", L" \t\r\n"}) {
    SCOPED_TRACE(toUtf8(blanc));
    EXPECT_EQ(noms(expediteur::Liste(sgbd_, L"", blanc)), noms(expediteur::Liste(sgbd_, L"", L"")));
    EXPECT_EQ(noms(expediteur::ListeActifs(sgbd_, blanc)), noms(expediteur::ListeActifs(sgbd_, L"")));
    EXPECT_EQ(noms(expediteur::Liste(sgbd_, L"Fret", blanc)), noms(expediteur::Liste(sgbd_, L"Fret", L"")));
    // A blank sort text keeps the search filter in force: "Zoulou" still finds its sender.
    EXPECT_FALSE(expediteur::Liste(sgbd_, L"Zoulou", blanc).empty());
  }
}

// The searched text is matched as typed, backslashes included; "%" and
// "_" stay wildcards.
TEST_F(ExpediteursLus, ASearchFindsBackslashesAsTyped) {
  creeExpediteur(sgbd_, L"BS1", L"Dupont\\Fils");
  creeExpediteur(sgbd_, L"BS2", L"armagnac \\");
  creeExpediteur(sgbd_, L"BS3", L"aXXb");
  creeExpediteur(sgbd_, L"BS4", L"tF");
  struct Cas {
    std::wstring recherche;
    std::vector<std::wstring> references;
  };
  // "t\F" finds "Dupont\Fils" but not "tF", so the backslash is no escape; "\%" finds both names
  // holding a backslash, and "a%b" and "a__b" both match "aXXb".
  std::vector<Cas> const cas = {
      {L"t\\F", {L"BS1"}},      {L"armagnac \\", {L"BS2"}}, {L"\\", {L"BS1", L"BS2"}},
      {L"a%b", {L"BS3"}},        {L"a__b", {L"BS3"}},         {L"\\%", {L"BS1", L"BS2"}},
  };
  auto const references = [](metier::ListeObjets const& liste) {
    std::vector<std::wstring> r;
    for (auto const& o : liste) r.push_back(o->get(L"reference").Chaine());
    return r;
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.recherche));
    EXPECT_EQ(references(expediteur::Liste(sgbd_, c.recherche, L"reference ASC")), c.references);
    // Both Liste and ListeExpediteurs are held to the same matches for each search.
    EXPECT_EQ(references(expediteur::ListeExpediteurs(sgbd_, {{L"reference", metier::tri::Croissant}}, c.recherche,
                                                      L"", L"", L"", false)),
              c.references);
  }
}

// The error names the unknown reference as typed, its apostrophe included, under the import error
// title.
TEST_F(ExpediteursLus, AnUnknownReferenceIsNamedInTheError) {
  try {
    expediteur::Cherche(sgbd_, L"INCONNU'9");
    FAIL() << "no exception";
  } catch (except::ZYLException const& e) {
    EXPECT_EQ(std::wstring(e.getTitre()), L"Erreur à l'importation");
    EXPECT_EQ(std::wstring(e.getMessage()), L"L'expéditeur de référence INCONNU'9 n'existe pas");
  }
}

}  // namespace
}  // namespace zyl::test
