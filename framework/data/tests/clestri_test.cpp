// Sort keys: their ORDER BY text, and the refusal of field names that are
// not identifiers.
#include "zyl/metier/tri/ClesTri.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "zyl/except.h"

namespace {

using zyl::metier::tri::CleTri;
using zyl::metier::tri::ClesTri;
using zyl::metier::tri::Croissant;
using zyl::metier::tri::Decroissant;
using zyl::metier::tri::SensTri;

// Writes the keys through zyl::operator<< into a wide string stream and returns the text, so each
// case compares the ORDER BY body as plain text.
std::wstring texte(ClesTri const& cles) {
  std::wostringstream flux;
  zyl::operator<<(flux, cles);
  return flux.str();
}

TEST(ClesTri, EcritLeCorpsDuOrderBy) {
  struct Cas {
    std::vector<CleTri> cles;
    std::wstring attendu;
  };
  // An empty list writes nothing, and each key writes its name, a space and ASC or DESC, with keys
  // joined by ", ". A direction that is neither Croissant nor Decroissant (2 here) writes the name
  // alone, as in "poids".
  std::vector<Cas> const cas = {
      {{}, L""},
      {{{L"ville", Croissant}}, L"ville ASC"},
      {{{L"datecreation", Decroissant}, {L"nom", Croissant}}, L"datecreation DESC, nom ASC"},
      {{{L"lv.numero", Croissant}, {L"poids", static_cast<SensTri>(2)}, {L"_x9", Decroissant}},
       L"lv.numero ASC, poids, _x9 DESC"},
  };
  for (auto const& c : cas) {
    ClesTri cles;
    // Keys go in one by one through push_back, the checked path, so every name here must pass
    // validation.
    for (auto const& cle : c.cles) cles.push_back(cle);
    EXPECT_EQ(texte(cles), c.attendu);
    // empty() must follow the keys pushed, since the query below relies on it to decide whether to
    // write ORDER BY at all.
    EXPECT_EQ(cles.empty(), c.cles.empty());
  }
  // As a list operation uses them: an ORDER BY only when there are keys.
  ClesTri const cles{{L"numero", Croissant}};
  std::wostringstream requete;
  requete << L"SELECT * FROM lv WHERE cle > 0";
  // Without this test an empty list would leave a bare "ORDER BY " at the end of the query,
  // because an empty list writes no text.
  if (!cles.empty()) zyl::operator<<(requete << L"\nORDER BY ", cles);
  EXPECT_EQ(requete.str(), L"SELECT * FROM lv WHERE cle > 0\nORDER BY numero ASC");
}

TEST(ClesTri, AccepteLesIdentifiantsEventuellementQualifies) {
  // A name is accepted when it is one identifier, or two identifiers joined by a single dot. The
  // rejected names below show that more parts, a leading digit and non-ASCII letters are refused.
  for (std::wstring const nom : {L"a", L"_", L"nom", L"Nom_Client2", L"lv.datecreation", L"_t._c9", L"A.b"})
    EXPECT_TRUE(ClesTri::EstNomValide(nom)) << nom;
}

// Every way of adding a key refuses a name that is not an identifier, adds
// nothing, and the refusal names the key.
TEST(ClesTri, RefuseLesAutresNomsPartoutOuUneCleEntre) {
  // The names cover injected SQL, an empty name, a leading digit, three parts, a space, comment
  // dashes, a parenthesis, a dot at either end, a direction inside the name, quotes, non-ASCII
  // letters, a trailing newline and an embedded NUL. The NUL string is built with length 5, so the
  // NUL and the "x" after it are kept.
  std::vector<std::wstring> const noms = {
      L"numero; DROP TABLE lv",
      L"",
      L"1numero",
      L"a.b.c",
      L"nom client",
      L"nom--",
      L"nom)",
      L"a.",
      L".a",
      L"nom ASC",
      L"\"nom\"",
      L"n'om",
      L"éтé",
      L"nom\n",
      std::wstring(L"nom\0x", 5),
  };
  using Ajout = std::function<void(ClesTri&, std::wstring const&)>;
  // Each entry adds keys the way a std::vector would. The list forms put a valid "bon" before the
  // bad key, so the whole insertion must be refused, not only the bad element.
  std::vector<std::pair<char const*, Ajout>> const ajouts = {
      {"push_back", [](ClesTri& c, std::wstring const& n) { c.push_back(CleTri(n, Croissant)); }},
      {"push_back const&",
       [](ClesTri& c, std::wstring const& n) {
         CleTri const cle(n, Decroissant);
         c.push_back(cle);
       }},
      {"emplace_back", [](ClesTri& c, std::wstring const& n) { c.emplace_back(n, Croissant); }},
      {"insert", [](ClesTri& c, std::wstring const& n) { c.insert(c.begin(), CleTri(n, Croissant)); }},
      {"insert liste",
       [](ClesTri& c, std::wstring const& n) { c.insert(c.end(), {{L"bon", Croissant}, {n, Croissant}}); }},
      {"insert intervalle",
       [](ClesTri& c, std::wstring const& n) {
         std::vector<CleTri> const autres = {{L"bon", Croissant}, {n, Croissant}};
         c.insert(c.end(), autres.begin(), autres.end());
       }},
      {"assign", [](ClesTri& c, std::wstring const& n) { c.assign({{L"bon", Croissant}, {n, Croissant}}); }},
      {"constructeur", [](ClesTri& c, std::wstring const& n) { c = ClesTri{{L"bon", Croissant}, {n, Croissant}}; }},
  };
  for (auto const& nom : noms) {
    // The name is identified by its index, taken from its address in the vector, because some
    // names do not print readably.
    EXPECT_FALSE(ClesTri::EstNomValide(nom)) << "key #" << (&nom - noms.data());
    for (auto const& [quoi, ajoute] : ajouts) {
      // The list starts with one valid key, so a refused addition can be shown to leave the
      // existing content unchanged.
      ClesTri cles{{L"ville", Croissant}};
      try {
        ajoute(cles, nom);
        ADD_FAILURE() << quoi << " accepted key #" << (&nom - noms.data());
      } catch (zyl::except::ZYLException const& e) {
        EXPECT_STREQ(e.getTitre(), L"Erreur");
        // (a NUL ends the message's C string)
        EXPECT_STREQ(e.getMessage(), (L"Clé de tri invalide : " + nom).c_str());
      }
      // ASSERT stops this case on a wrong size before the text check runs on a list in an
      // unexpected state.
      ASSERT_EQ(cles.size(), 1u) << quoi;
      EXPECT_EQ(texte(cles), L"ville ASC") << quoi;
    }
  }
}

// A name changed in place after it was added never reaches the query text.
TEST(ClesTri, UnNomModifieEnPlaceEstRefuseALEcriture) {
  ClesTri cles{{L"ville", Croissant}, {L"nom", Decroissant}};
  // operator[] gives direct access to the pair, so the name changes without the checks of the
  // adding methods.
  cles[1].first = L"nom; DELETE FROM lv";
  std::wostringstream flux;
  EXPECT_THROW(zyl::operator<<(flux, cles), zyl::except::ZYLException);
  // Not even the valid first key "ville ASC" is written, so every name is checked before any text
  // goes to the stream.
  EXPECT_EQ(flux.str(), L"");
}

TEST(ClesTri, NeLitRienDUnFlux) {
  ClesTri cles{{L"ville", Croissant}};
  std::wistringstream flux(L"nom DESC");
  // Reading is a no-op: the keys stay as they were and the stream position stays at 0.
  zyl::operator>>(flux, cles);
  EXPECT_EQ(texte(cles), L"ville ASC");
  EXPECT_EQ(flux.tellg(), 0);
}

}  // namespace
