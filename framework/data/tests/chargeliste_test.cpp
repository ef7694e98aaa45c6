// The list loader: one query, one stored object per row in row order, and
// its messages to an observer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/Soutien.h"
#include "zyl/test/VueMemoire.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::test {
namespace {

using Textes = std::vector<std::wstring>;

// A minimal object: its label is the "nom" field and its type name is "ville".
class Ville : public metier::Objet {
 public:
  Ville(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}
  std::wstring Label() const override { return get(L"nom"); }
  std::wstring NomType() const override { return L"ville"; }
};

// Writes down what it receives: message texts, progress values as
// numbers, and whether each message was an information-level log message.
class Temoin : public observateur {
 public:
  // The suffix " (pas INFO)" is added unless the message is a log::MsgLog at Info level, so an
  // expected list without suffixes shows every message was an Info log message. recu is mutable
  // because this override is const.
  void Message(MsgObs const& message) const override {
    auto const* msg = dynamic_cast<log::MsgLog const*>(&message);
    recu.push_back(message.texte + (msg != nullptr && msg->niveau == log::Info ? L"" : L" (pas INFO)"));
  }
  void Avancement(int avancement) override { recu.push_back(std::to_wstring(avancement)); }
  void Annule() override { recu.push_back(L"annule"); }

  mutable Textes recu;
};

// Every query answers with the same view of `lignes` rows in columns cle, nom, estactif: keys 100,
// 101, …, names "v0", "v1", …, and estactif 1.
boost::shared_ptr<SgbdEnregistreur> connexionAvec(int lignes) {
  auto base = boost::shared_ptr<SgbdEnregistreur>(new SgbdEnregistreur);
  base->repondeur([lignes](std::wstring const&) {
    std::vector<VueMemoire::Ligne> rangees;
    for (int i = 0; i < lignes; ++i) rangees.push_back({Variant(100 + i), Variant(L"v" + std::to_wstring(i)), Variant(1)});
    return boost::shared_ptr<bd::Vue>(new VueMemoire({L"cle", L"nom", L"estactif"}, rangees));
  });
  return base;
}

TEST(ChargeListe, LoadsOneStoredObjectPerRowInRowOrder) {
  auto base = connexionAvec(3);
  metier::ListeObjets const liste = metier::ChargeListe<Ville>(base, L"SELECT * FROM ville ORDER BY nom", nullptr);
  // The journal holds the SQL text received, so one entry means the whole list came from one
  // query.
  EXPECT_EQ(base->journal(), (Textes{L"SELECT * FROM ville ORDER BY nom"}));
  ASSERT_EQ(liste.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    auto const& objet = liste[static_cast<std::size_t>(i)];
    EXPECT_NE(dynamic_cast<Ville*>(objet.get()), nullptr);
    EXPECT_FALSE(objet->EstNouveau());
    EXPECT_EQ(objet->Cle(), 100 + i);
    EXPECT_EQ(objet->get(L"nom").Chaine(), L"v" + std::to_wstring(i));
    // The rows carry no "estinactif" column, yet with estactif 1 the object reads it as false.
    EXPECT_FALSE(objet->get(L"estinactif").Booleen());
    EXPECT_EQ(objet->getBase(), base);
  }
  // A loaded object is stored: saving it updates.
  liste[0]->set(L"estactif", Variant(false));
  // Only the changed field is written, as 0 for false, and the row is picked by the first row's
  // key 100.
  liste[0]->Sauve(metier::Objet::SansTransaction);
  EXPECT_EQ(base->journal().back(), L"UPDATE ville SET estactif = 0\nWHERE cle =100;");
}

TEST(ChargeListe, TellsTheObserverEachStepAndNeverSendsAHundred) {
  auto base = connexionAvec(4);
  Temoin temoin;
  metier::ChargeListe<Ville>(base, L"SELECT 1", &temoin);
  // For 4 rows the values after the second message fit 50 + 50·i/4 truncated for i = 0..3: 50, 62
  // (62.5), 75 and 87 (87.5). The last is therefore 87, never 100.
  EXPECT_EQ(temoin.recu, (Textes{L"Exécution de la requête...", L"50", L"Chargement des objets métiers...", L"50", L"62",
                                 L"75", L"87"}));
}

TEST(ChargeListe, AnEmptyResultGivesAnEmptyListAndTheSameMessages) {
  // Points the logger at a fresh file so that the timing line can be counted below. It must report
  // a row count of 0 and end in " ms", exactly once.
  JournalDeTest journal;
  auto base = connexionAvec(0);
  Temoin temoin;
  EXPECT_TRUE(metier::ChargeListe<Ville>(base, L"SELECT 1", &temoin).empty());
  // With no rows, nothing follows the second message.
  EXPECT_EQ(temoin.recu, (Textes{L"Exécution de la requête...", L"50", L"Chargement des objets métiers..."}));
  int lignesChrono = 0;
  for (auto const& ligne : journal.lignes()) {
    if (ligne.rfind(L"DEBUG Chargement des objets métiers (0) ", 0) == 0 && ligne.ends_with(L" ms")) ++lignesChrono;
  }
  EXPECT_EQ(lignesChrono, 1);
}

TEST(ChargeListe, AFailingQueryPropagatesAndTheObserverHearsNoMore) {
  auto base = connexionAvec(2);
  // Queries on "SELECT" are made to fail, so the observer hears only the first message and not
  // even the 50.
  base->echec(L"SELECT");
  Temoin temoin;
  EXPECT_THROW(metier::ChargeListe<Ville>(base, L"SELECT 1", &temoin), except::BDException);
  EXPECT_EQ(temoin.recu, (Textes{L"Exécution de la requête..."}));
}

TEST(ChargeListe, AFailingChargePropagates) {
  auto base = boost::shared_ptr<SgbdEnregistreur>(new SgbdEnregistreur);
  base->repondeur([](std::wstring const&) {
    // Money cannot become the boolean "estactif".
    return boost::shared_ptr<bd::Vue>(
        new VueMemoire({L"cle", L"estactif"}, {{Variant(1), Variant(1)}, {Variant(2), Variant(money(5))}}));
  });
  Temoin temoin;
  EXPECT_THROW(metier::ChargeListe<Ville>(base, L"SELECT 1", &temoin), except::VariantException);
  // Progress ends at 50: the bad money value of the second row stops the load before any higher
  // value is sent.
  EXPECT_EQ(temoin.recu.back(), L"50");
}

TEST(ChargeListeTypee, GivesTheSameObjectsTyped) {
  auto base = connexionAvec(2);
  // Both loaders run on the same answer, so keys and names must match pair by pair. NomType is
  // called on the typed result directly.
  auto const typee = metier::ChargeListeTypee<Ville>(base, L"SELECT 1", nullptr);
  auto const brute = metier::ChargeListe<Ville>(base, L"SELECT 1", nullptr);
  ASSERT_EQ(typee.size(), brute.size());
  for (std::size_t i = 0; i < typee.size(); ++i) {
    EXPECT_EQ(typee[i]->NomType(), L"ville");
    EXPECT_EQ(typee[i]->Cle(), brute[i]->Cle());
    EXPECT_EQ(typee[i]->get(L"nom"), brute[i]->get(L"nom"));
  }
}

// Shows its fields in their stored order.
class Fiche : public metier::Objet {
 public:
  Fiche(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}
  std::wstring Label() const override { return get(L"nom"); }
  std::wstring NomType() const override { return L"fiche"; }
  // Lists the fields in iteration order as name=value.
  Textes ordre() const {
    Textes noms;
    for (auto const& [nom, valeur] : champs) noms.push_back(nom + L"=" + valeur.Chaine());
    return noms;
  }
  // The layout of the fields the object holds side by side.
  metier::DispositionChamps const* disposition() const { return champs.Disposition(); }
  // The key of every field.
  std::vector<metier::NomChamp> cles() const {
    // Copies each field's name key, so that sharing between objects can be compared.
    std::vector<metier::NomChamp> resultat;
    for (auto const& champ : champs) resultat.push_back(champ.first);
    return resultat;
  }
};

TEST(ChargeListe, LoadedFieldsIgnoreCaseKeepNameOrderAndBelongToTheirObjectAlone) {
  auto base = boost::shared_ptr<SgbdEnregistreur>(new SgbdEnregistreur);
  base->repondeur([](std::wstring const&) {
    // A join repeats "nom" in another case: the first column gives the field.
    return boost::shared_ptr<bd::Vue>(new VueMemoire(
        {L"Zone", L"nom", L"cle", L"NOM", L"estactif", L"Adresse"},
        {{Variant(L"z1"), Variant(L"Nord"), Variant(1), Variant(L"autre"), Variant(1), Variant(L"a1")},
         {Variant(L"z2"), Variant(L"Sud"), Variant(2), Variant(L"autre"), Variant(0), Variant(L"a2")}}));
  });
  auto const liste = metier::ChargeListeTypee<Fiche>(base, L"SELECT 1", nullptr);
  ASSERT_EQ(liste.size(), 2u);
  // Only the first "nom" column becomes a field ("Nord", not "autre"), and "NOM" adds none. Fields
  // sort with case ignored, so "Zone" comes last. estinactif is present although no column holds
  // it.
  EXPECT_EQ(liste[0]->ordre(),
            (Textes{L"Adresse=a1", L"cle=1", L"estactif=1", L"estinactif=0", L"nom=Nord", L"Zone=z1"}));
  EXPECT_EQ(liste[1]->get(L"NOM"), Variant(L"Sud"));
  EXPECT_EQ(liste[1]->get(L"zone"), Variant(L"z2"));
  EXPECT_EQ(liste[1]->get(L"estinactif"), Variant(true));

  // Setting "Nom" updates the existing "nom" and keeps its spelling. "ajout" is added to this
  // object alone.
  liste[0]->set(L"ajout", Variant(L"x"));
  liste[0]->set(L"Nom", Variant(L"Est"));
  EXPECT_TRUE(liste[0]->champExiste(L"AJOUT"));
  EXPECT_FALSE(liste[1]->champExiste(L"ajout"));
  EXPECT_EQ(liste[0]->get(L"nom"), Variant(L"Est"));
  EXPECT_EQ(liste[1]->get(L"nom"), Variant(L"Sud"));
  EXPECT_EQ(liste[0]->ordre(), (Textes{L"Adresse=a1", L"ajout=x", L"cle=1", L"estactif=1", L"estinactif=0",
                                        L"nom=Est", L"Zone=z1"}));
}

// Every object of a list holds its field names as the one shared copy of
// each: a name costs an object no memory of its own.
TEST(ChargeListe, TheObjectsOfAListShareTheNamesOfTheirFields) {
  auto const liste = metier::ChargeListeTypee<Fiche>(connexionAvec(3), L"SELECT 1", nullptr);
  ASSERT_EQ(liste.size(), 3u);
  auto const premier = liste[0]->cles();
  // The three columns plus the calculated estinactif.
  ASSERT_EQ(premier.size(), 4u);  // cle, estactif, estinactif, nom
  for (auto const& fiche : liste) {
    auto const cles = fiche->cles();
    ASSERT_EQ(cles.size(), premier.size());
    for (std::size_t i = 0; i < cles.size(); ++i) {
      // The same address for every object shows all three hold one string per name.
      EXPECT_TRUE(cles[i].EstPartage()) << toUtf8(cles[i]);
      EXPECT_EQ(&cles[i].texte(), &premier[i].texte()) << toUtf8(cles[i]);
    }
  }
}

// The objects of a list after the first share one layout of their values,
// with room for the field every object calculates; a field set on one of
// them stays its own.
TEST(ChargeListe, TheObjectsOfAListShareTheLayoutOfTheirFields) {
  auto const liste = metier::ChargeListeTypee<Fiche>(connexionAvec(3), L"SELECT 1", nullptr);
  ASSERT_EQ(liste.size(), 3u);
  // The layout is taken from the second object, because the first one is not expected to share it.
  auto const* const disposition = liste[1]->disposition();
  ASSERT_NE(disposition, nullptr);
  EXPECT_EQ(liste[2]->disposition(), disposition);
  EXPECT_NE(disposition->place(L"estinactif"), metier::DispositionChamps::absente);
  for (auto const& fiche : liste) {
    EXPECT_EQ(fiche->ordre(), (Textes{L"cle=" + std::to_wstring(fiche->Cle()), L"estactif=1", L"estinactif=0",
                                      L"nom=v" + std::to_wstring(fiche->Cle() - 100)}));
  }
  // The layout holds only places, and each object its own values: setting estinactif on one object
  // leaves the other false, and "Ajout" stays an own field of the object it was set on.
  liste[1]->set(L"estinactif", Variant(true));
  liste[2]->set(L"Ajout", Variant(1));
  EXPECT_EQ(liste[1]->get(L"ESTINACTIF"), Variant(true));
  EXPECT_EQ(liste[2]->get(L"estinactif"), Variant(false));
  EXPECT_FALSE(liste[1]->champExiste(L"ajout"));
  EXPECT_TRUE(liste[2]->champExiste(L"AJOUT"));
}

}  // namespace
}  // namespace zyl::test
