// The XML DOM and the platform exceptions it raises.
#include "zylwin/xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zylwin/except.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

#include "Compagnons.h"

namespace {

namespace fs = std::filesystem;
using zylwin::xml::Document;
using zylwin::xml::Element;

using zylwin::test::w;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(Exceptions, MessageStackTraceEtCopie) {
  try {
    throw vcl::Exception(L"Échec à l'ouverture");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "\xC3\x89" "chec \xC3\xA0 l'ouverture");
    const auto* v = dynamic_cast<const vcl::Exception*>(&e);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->StackTrace().empty());
    vcl::Exception copie = *v;
    copie.Message = L"autre";
    EXPECT_STREQ(copie.what(), "autre");
    EXPECT_EQ(v->Message, L"Échec à l'ouverture");
  }
}

TEST(Document, LePremierEnfantDuNomGagne) {
  Document d;
  d.chargeTexte(L"<r><a>1</a><b/><a>2</a></r>");
  EXPECT_EQ(d.racine().premierEnfant(L"a").texte(), L"1");
  EXPECT_FALSE(d.racine().premierEnfant(L"A"));  // names are case-sensitive
  // A missing child reads as empty and takes no change.
  Element absent = d.racine().premierEnfant(L"absent");
  EXPECT_EQ(absent.texte(), L"");
  EXPECT_EQ(absent.nombreEnfants(), 0);
  EXPECT_FALSE(absent.ajouteEnfant(L"x"));
  absent.definitTexte(L"x");
  EXPECT_EQ(d.racine().nombreEnfants(), 3);
  EXPECT_EQ(d.racine().nombreEnfants(), 3);
  EXPECT_EQ(d.racine().nomsEnfants(), (std::vector<std::wstring>{L"a", L"b", L"a"}));

  // Whole names only; names beyond ASCII and long names alike.
  const std::wstring longNom(80, L'n');
  d.chargeTexte(L"<r>texte<ab>0</ab><a>1</a><\u00E9t\u00E9>2</\u00E9t\u00E9><" + longNom + L">3</" + longNom +
                L"><\u00E9t\u00E9>4</\u00E9t\u00E9><" + longNom + L">5</" + longNom + L"></r>");
  EXPECT_EQ(d.racine().premierEnfant(L"a").texte(), L"1");
  EXPECT_EQ(d.racine().premierEnfant(L"\u00E9t\u00E9").texte(), L"2");
  EXPECT_EQ(d.racine().premierEnfant(longNom).texte(), L"3");
  EXPECT_FALSE(d.racine().premierEnfant(longNom.substr(1)));
  EXPECT_FALSE(d.racine().premierEnfant(std::wstring(L"a\0b", 3)));
}

TEST(Document, BlancsEtCommentairesIgnores) {
  Document d;
  d.chargeTexte(L"<?xml version=\"1.0\"?>\n<!-- en-tête -->\n<params.xml>\n  <!-- c -->\n"
                L"  <General>\n    <Niveau> 3 </Niveau>\n  </General>\n</params.xml>\n");
  const Element racine = d.racine();
  EXPECT_EQ(racine.nom(), L"params.xml");
  EXPECT_EQ(racine.nombreEnfants(), 1);
  EXPECT_EQ(racine.texte(), L"");
  EXPECT_EQ(racine.premierEnfant(L"General").premierEnfant(L"Niveau").texte(), L" 3 ");
  EXPECT_EQ(d.versUtf8(), std::string(kDeclaration) +
                              "<params.xml><General><Niveau> 3 </Niveau></General></params.xml>\n");
}

// A value made only of blanks reads back as written; indentation between
// elements, as a hand-written file has it, is still no text.
TEST(Document, UneValeurDeBlancsSeRelitCommeEcrite) {
  for (const wchar_t* valeur : {L" ", L"   ", L"\t", L"\n", L" \n\t ", L" a "}) {
    Document d;
    Element r = d.creeRacine(L"params.xml");
    r.ajouteEnfant(L"General").ajouteEnfant(L"Separateur").definitTexte(valeur);
    r.ajouteEnfant(L"Apres").definitTexte(L"x");
    Document relu;
    relu.chargeTexte(zylwin::utf8VersWide(d.versUtf8()));
    const Element general = relu.racine().premierEnfant(L"General");
    EXPECT_EQ(general.premierEnfant(L"Separateur").texte(), valeur) << zylwin::wideVersUtf8(valeur);
    EXPECT_EQ(general.nombreEnfants(), 1);
    EXPECT_EQ(relu.versUtf8(), d.versUtf8());
  }
  Document main;
  main.chargeTexte(L"<r>\n  <a>\n    <b> </b>\n    <c>\n    </c>\n  </a>\n  <vide/>\n</r>\n");
  EXPECT_EQ(main.racine().texte(), L"");
  EXPECT_EQ(main.racine().premierEnfant(L"a").texte(), L"");
  EXPECT_EQ(main.racine().premierEnfant(L"a").premierEnfant(L"b").texte(), L" ");
  EXPECT_EQ(main.versUtf8(), std::string(kDeclaration) + "<r><a><b> </b><c>\n    </c></a><vide/></r>\n");
  // An empty section written by hand that gets a key: its blanks go.
  main.racine().premierEnfant(L"a").premierEnfant(L"c").ajouteEnfant(L"d").definitTexte(L"1");
  EXPECT_EQ(main.versUtf8(), std::string(kDeclaration) + "<r><a><b> </b><c><d>1</d></c></a><vide/></r>\n");
}

// Characters XML 1.0 cannot hold are refused where the value is set, with
// the key and the code point; nothing changes.
TEST(Document, LesCaracteresInterditsSontRefuses) {
  struct Cas {
    std::wstring valeur;
    const wchar_t* code;
  } const cas[] = {
      {std::wstring(L"a\0b", 3), L"U+0000"}, {L"\x01", L"U+0001"}, {L"x\x1Fy", L"U+001F"}, {L"\x0B", L"U+000B"},
      {L"\xFFFE", L"U+FFFE"},               {L"\xFFFF", L"U+FFFF"}, {std::wstring(1, wchar_t(0xD800)), L"U+D800"},
  };
  for (const Cas& c : cas) {
    Document d;
    Element r = d.creeRacine(L"r");
    Element cle = r.ajouteEnfant(L"Cle");
    cle.definitTexte(L"avant");
    const std::string avant = d.versUtf8();
    for (auto essai : {+[](Element& e, const std::wstring& v) { e.definitTexte(v); },
                       +[](Element& e, const std::wstring& v) { e.definitAttribut(L"Cle", v); }}) {
      try {
        essai(cle, c.valeur);
        ADD_FAILURE() << "accepté : " << zylwin::wideVersUtf8(c.code);
      } catch (const vcl::Exception& e) {
        EXPECT_NE(e.Message.find(L"Cle"), std::wstring::npos) << e.what();
        EXPECT_NE(e.Message.find(c.code), std::wstring::npos) << e.what();
      }
    }
    EXPECT_EQ(d.versUtf8(), avant);
  }
  Document d;
  Element r = d.creeRacine(L"r");
  EXPECT_NO_THROW(r.definitTexte(L"\t\n\r é € \xFFFD \U0001F600"));
}

TEST(Document, ModificationDesElements) {
  Document d;
  Element r = d.creeRacine(L"racine");
  Element a = r.ajouteEnfant(L"a");
  Element b = r.ajouteEnfant(L"b");
  a.definitTexte(L"x");
  a.definitTexte(L"y");
  a.definitAttribut(L"z", L"1");
  a.definitAttribut(L"k", L"2");
  a.definitAttribut(L"z", L"3");
  EXPECT_EQ(a.texte(), L"y");
  EXPECT_EQ(a.nomsAttributs(), (std::vector<std::wstring>{L"z", L"k"}));
  EXPECT_EQ(a.attribut(L"z"), L"3");
  EXPECT_EQ(a.attribut(L"absent"), L"");
  EXPECT_FALSE(a.possedeAttribut(L"absent"));
  a.retireAttribut(L"k");
  EXPECT_FALSE(a.possedeAttribut(L"k"));

  EXPECT_EQ(a.parent(), r);
  EXPECT_FALSE(r.parent());
  EXPECT_FALSE(r.retireEnfant(a.ajouteEnfant(L"petit")));  // not a child of r
  EXPECT_TRUE(r.retireEnfant(a));
  EXPECT_EQ(r.enfants(), std::vector<Element>{b});
  EXPECT_EQ(d.versUtf8(), std::string(kDeclaration) + "<racine><b/></racine>\n");
}

TEST(Document, NomsInvalidesRefuses) {
  Document d;
  Element r = d.creeRacine(L"r");
  for (const wchar_t* nom : {L"", L"3.0", L"a b", L"<x>", L"-x"}) {
    EXPECT_THROW(r.ajouteEnfant(nom), vcl::Exception) << nom;
    EXPECT_THROW(r.definitAttribut(nom, L"v"), vcl::Exception) << nom;
  }
  EXPECT_EQ(r.nombreEnfants(), 0);
  EXPECT_NO_THROW(r.ajouteEnfant(L"Étape_1.x-y"));
  EXPECT_THROW(d.creeRacine(L"1x"), vcl::Exception);
  EXPECT_EQ(d.racine(), r);
}

TEST(Document, MalFormeLeveEDOMParseError) {
  struct Cas {
    const wchar_t* texte;
    std::int64_t position;
  };
  const Cas cas[] = {
      {L"<r><a></r>", 8},          // the closing tag that does not match
      {L"<r>", 2},
      {L"", 0},                    // no element at all
      {L"<é a='1' b/>", 11},       // in characters, not bytes
      {L"<é a='1' a='2'/>", 1},    // the element holding the attribute twice
      {L"<r/><s/>", 5},            // a second root element
      {L"<r/>texte", 4},           // text beside the root element
  };
  for (const Cas& c : cas) {
    Document d;
    d.chargeTexte(L"<avant/>");
    try {
      d.chargeTexte(c.texte);
      ADD_FAILURE() << "accepted: " << c.texte;
    } catch (const vcl::Exception& e) {  // caught as the base
      const auto* p = dynamic_cast<const vcl::EDOMParseError*>(&e);
      ASSERT_NE(p, nullptr) << c.texte;
      EXPECT_FALSE(p->Reason.empty());
      EXPECT_EQ(p->FilePos, c.position) << c.texte << " : " << e.what();
      EXPECT_TRUE(p->URL.empty());
      EXPECT_NE(e.Message.find(L"position " + std::to_wstring(c.position)), std::wstring::npos);
    }
    EXPECT_EQ(d.racine().nom(), L"avant");  // the tree as it was
  }
}

// What XML 1.0 forbids and the parser would let through is refused on
// reading, as other XML tools refuse it: a tree that loads can be saved.
TEST(Document, CaracteresEtNomsInterditsALaLecture) {
  struct Cas {
    std::wstring texte;
    const wchar_t* attendu;  // in the reason
    std::int64_t position;
  } const cas[] = {
      {L"<r>a\x05" L"b</r>", L"U+0005", 3},                   // as it stands
      {L"<r>a&#5;b</r>", L"U+0005", 3},                       // as a reference
      {L"<r><a/>&#x1F;</r>", L"U+001F", 7},                   // beside an element
      {L"<r><![CDATA[\x01]]></r>", L"U+0001", 12},
      {L"<r>&#xFFFE;</r>", L"U+FFFE", 3},
      {L"<r><é a='x&#11;'/></r>", L"U+000B", 4},              // an attribute: its element
      {L"<a\xD7/>", L"a\xD7", 1},                             // × cannot be in a name
      {L"<r><é a\xF7='1'/></r>", L"a\xF7", 4},
  };
  for (const Cas& c : cas) {
    Document d;
    d.chargeTexte(L"<avant/>");
    try {
      d.chargeTexte(c.texte);
      ADD_FAILURE() << "accepted: " << zylwin::wideVersUtf8(c.texte);
    } catch (const vcl::EDOMParseError& e) {
      EXPECT_NE(e.Reason.find(c.attendu), std::wstring::npos) << e.what();
      EXPECT_EQ(e.FilePos, c.position) << e.what();
    }
    EXPECT_EQ(d.racine().nom(), L"avant");
  }
  // What XML allows still loads, and is saved and read again as it was.
  const std::wstring permis = L"\t\n\r é € \xFFFD \U0001F600 <&>";
  Document d;
  d.chargeTexte(L"<données clé='&#9;&#10;&#13;é'><v>&#9;\n\r é € \xFFFD \U0001F600 &lt;&amp;&gt;</v></données>");
  EXPECT_EQ(d.racine().premierEnfant(L"v").texte(), L"\t\n\n é € \xFFFD \U0001F600 <&>");
  EXPECT_EQ(d.racine().attribut(L"clé"), L"\t\n\ré");
  Document relu;
  relu.chargeTexte(zylwin::utf8VersWide(d.versUtf8()));
  EXPECT_EQ(relu.versUtf8(), d.versUtf8());
}

class Fichiers : public ::testing::Test {
 protected:
  zyl::test::DossierTemporaire d_;
};

TEST_F(Fichiers, SauveDeclarationUtf8EtLF) {
  Document d;
  Element r = d.creeRacine(L"chargeur.xml");
  Element s = r.ajouteEnfant(L"Section");
  s.ajouteEnfant(L"Valeur").definitTexte(L"ligne1\nligne2");
  s.ajouteEnfant(L"Vide");
  const fs::path f = d_.chemin() / "chargeur.xml";
  d.sauve(w(f));
  EXPECT_EQ(zyl::test::litFichier(f),
            std::string(kDeclaration) +
                "<chargeur.xml><Section><Valeur>ligne1\nligne2</Valeur><Vide/></Section></chargeur.xml>\n");
}

TEST_F(Fichiers, AccentsAllerRetour) {
  const std::wstring texte = L"Crème brûlée à 12 € – \U0001F600 <&>\"'";
  Document d;
  Element r = d.creeRacine(L"données");
  r.ajouteEnfant(L"Ville").definitTexte(texte);
  r.definitAttribut(L"clé", texte);
  const fs::path f = d_.chemin() / "accents.xml";
  d.sauve(w(f));

  Document relu;
  relu.charge(w(f));
  EXPECT_EQ(relu.racine().nom(), L"données");
  EXPECT_EQ(relu.racine().premierEnfant(L"Ville").texte(), texte);
  EXPECT_EQ(relu.racine().attribut(L"clé"), texte);

  const fs::path prive = d_.chemin() / "params.xml";
  d.sauve(w(prive), 0600);
  EXPECT_EQ(fs::status(prive).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Fichiers, EncodageDeclare) {
  const fs::path f = d_.ecrit("latin1.xml",
                              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9t\xE9</r>");
  Document d;
  d.charge(w(f));
  EXPECT_EQ(d.racine().texte(), L"été");
}

TEST_F(Fichiers, ErreursDeLecture) {
  const fs::path malforme = d_.ecrit("params.xml", "<params.xml><BDD></params.xml>");
  try {
    Document d;
    d.charge(w(malforme));
    ADD_FAILURE() << "malformed file accepted";
  } catch (const vcl::EDOMParseError& e) {
    EXPECT_EQ(e.URL, w(malforme));
    EXPECT_EQ(e.FilePos, 19);  // at the closing tag that does not match
    EXPECT_NE(e.Message.find(w(malforme)), std::wstring::npos);
  }
  EXPECT_THROW(Document().charge(w(d_.ecrit("vide.xml", ""))), vcl::EDOMParseError);

  // Unreadable, not malformed: the base exception, not a parse error.
  for (const fs::path& p : {d_.chemin() / "absent.xml", d_.chemin(), malforme / "x.xml"}) {
    try {
      Document().charge(w(p));
      ADD_FAILURE() << "read " << p;
    } catch (const vcl::EDOMParseError&) {
      ADD_FAILURE() << "parse error for " << p;
    } catch (const vcl::Exception& e) {
      EXPECT_NE(e.Message.find(w(p)), std::wstring::npos) << e.what();
    }
  }
}

// A settings file holding a control character is refused with its name and
// the character, and left as it is.
TEST_F(Fichiers, CaractereDeControleRefuse) {
  const std::string octets = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<params.xml><Nom>a\x05</Nom></params.xml>\n";
  const fs::path f = d_.ecrit("params.xml", octets);
  try {
    Document().charge(w(f));
    ADD_FAILURE() << "accepted";
  } catch (const vcl::EDOMParseError& e) {
    EXPECT_EQ(e.URL, w(f));
    EXPECT_NE(e.Message.find(w(f)), std::wstring::npos) << e.what();
    EXPECT_NE(e.Message.find(L"U+0005"), std::wstring::npos) << e.what();
    EXPECT_NE(e.Message.find(L"Nom"), std::wstring::npos) << e.what();
  }
  EXPECT_EQ(zyl::test::litFichier(f), octets);
}

TEST_F(Fichiers, EchecDEcriture) {
  const fs::path fichier = d_.ecrit("f", "x");
  Document d;
  d.creeRacine(L"r");
  EXPECT_THROW(d.sauve(w(fichier / "r.xml")), vcl::Exception);
  EXPECT_EQ(zyl::test::litFichier(fichier), "x");
}

// --- The walk of large files ------------------------------------------------

// An element and all it holds, as text: what two readings must agree on.
std::wstring decrit(const Element& e) {
  std::wstring texte = e.nom() + L"[";
  for (const std::wstring& a : e.nomsAttributs()) texte += a + L"=" + e.attribut(a) + L";";
  texte += L"]'" + e.texte() + L"'(";
  for (const Element& enfant : e.enfants()) texte += decrit(enfant);
  return texte + L")";
}

struct Lecture {
  std::vector<std::wstring> enfants;
  std::optional<std::wstring> raison;
  std::int64_t position = -1;
};

Lecture parDocument(const fs::path& f) {
  Lecture l;
  try {
    Document d;
    d.charge(w(f));
    for (const Element& e : d.racine().enfants()) l.enfants.push_back(decrit(e));
  } catch (const vcl::EDOMParseError& e) {
    l.raison = e.Reason;
    l.position = e.FilePos;
  }
  return l;
}

Lecture parParcours(const fs::path& f, std::size_t morceau) {
  Lecture l;
  try {
    zylwin::xml::parcourtRacine(
        w(f),
        [&](Element e) {
          EXPECT_TRUE(e.parent());
          l.enfants.push_back(decrit(e));
          return true;
        },
        morceau);
  } catch (const vcl::EDOMParseError& e) {
    EXPECT_EQ(e.URL, w(f));
    l.raison = e.Reason;
    l.position = e.FilePos;
  }
  return l;
}

// The walk, whatever the size of the runs it parses, hands over the
// children the whole document holds, or raises the error it raises, with
// its reason and offset.
TEST_F(Fichiers, LeParcoursDonneCeQueDonneLeDocument) {
  std::string grand = "<?xml version=\"1.0\"?>\n<suivi a=\"1\">\n";
  for (int i = 0; i < 300; ++i) {
    grand += "<Trace" + std::to_string(i % 7) + " n='" + std::to_string(i) + "'><acteur>É" + std::to_string(i) +
             "</acteur><note>a &amp; b</note><vide/><blanc> </blanc></Trace" + std::to_string(i % 7) + ">\n";
    if (i % 50 == 0) grand += "<!-- <pas un élément> --><?pi x?>texte <![CDATA[<cdata>]]>\n";
  }
  grand += "</suivi>\n<!-- fin -->\n";
  using namespace std::string_literals;
  const std::string utf16[] = {"\xFF\xFE<\0r\0>\0<\0a\0>\0\xE9\0\x3D\xD8\x00\xDE<\0/\0a\0>\0<\0/\0r\0>\0"s,
                               "\0<\0r\0>\0<\0a\0/\0>\0<\0/\0r\0>"s, "<\0\0\0r\0\0\0/\0\0\0>\0\0\0"s};
  const std::string cas[] = {
      // Well formed.
      "<r/>",
      "<r></r>",
      "\xEF\xBB\xBF<r><a>1</a><b/></r>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>\xE9t\xE9</a></r>",
      "<!DOCTYPE r [<!ELEMENT r ANY><!-- > --><!ENTITY e \"x>y\"><![IGNORE[ <![ ]]> > ]]>]>\n<r><a/></r>",
      "<r>\n <a> </a>\n <b x='>' y=\"'\">t<c/>u</b>\n</r>\n<!-- c --><?p q?>\n",
      "<r><a>&lt;&#233;&#x1F600;</a><![CDATA[x]]>texte</r>",
      "<!-- avant --><?p?>\n<r\n a = 'v' ><a\n/></r\n>",
      grand,
      utf16[0],
      utf16[1],
      utf16[2],
      // Malformed, or refused by the checks.
      "",
      "   ",
      "<r>",
      "<r><a></r>",
      "<r></s>",
      "<r></rr>",
      "<r></r x>",
      "<r><a/>",
      "<r/><s/>",
      "<r/>texte",
      "texte<r/>",
      "<r/><",
      "<r><a>\x05</a></r>",
      "<r><a/>&#x1F;</r>",
      "<r><a x='1' x='2'/></r>",
      "<r x='1' x='2'><a/></r>",
      "<a\xC3\x97/>",
      "<r><a x='1' x='2'/><b></r>",     // the parse error wins
      "<r><a x='1' x='2'/></r>t",       // beside the root wins
      "<r><a x='1' x='2'/></r><s/>",
      "<r><!x></r>",
      "<r><!DOCTYPE x></r>",
      "<r><a b='1></r>",
      "<r><!-- </r>",
      "<r><![CDATA[ </r>",
      "<r><?p </r>",
      "<r>\0<a/></r>"s,
      "x?<ml vo\0ersion=\"1\"/>"s,  // a NUL ends the text, the file goes on
      "<r a\0"s,
      "<r>\n  <v>5<l veT",  // the text ends in an attribute's name
      "<r><a b ",
      "<r/><s a",
      "<r/>t<",  // a '<' that ends the text ends the text beside the root
      "x<r/>t<",
      "<r>t</r>t<",
      "<r/><!-- -->t<",
      "<r/> <",
      "<r/></r>",
      "<r a>",  // the root's start tag ends the file
      "<r a>\0"s,
      "\xEF\xBB\xBF\xEF\xBB\xBF<r/>",  // only the first byte order mark is passed over
      "<r/>\xEF\xBB\xBF",
      "<r/><!---->\xEF\xBB\xBF",
      "<r/>\0<s/>"s,
      "\0<r/>"s,
      "<r><1/></r>",
      "<!DOCTYPE r [ <r/>",
      "<!x><r/>",
      "</r>",
      grand + "<autre/>",
      grand.substr(0, grand.size() / 2),
      grand.substr(0, grand.size() / 2) + "<a x='1' x='2'/>" + grand.substr(grand.size() / 2),
  };
  int numero = 0;
  for (const std::string& octets : cas) {
    const fs::path f = d_.ecrit("cas" + std::to_string(++numero) + ".xml", octets);
    const Lecture attendu = parDocument(f);
    for (const std::size_t morceau : {std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{256 * 1024}}) {
      SCOPED_TRACE("case " + std::to_string(numero) + ", runs of " + std::to_string(morceau) + ": " +
                   octets.substr(0, 60));
      const Lecture lu = parParcours(f, morceau);
      EXPECT_EQ(lu.raison, attendu.raison);
      EXPECT_EQ(lu.position, attendu.position);
      if (!attendu.raison) {
        EXPECT_EQ(lu.enfants, attendu.enfants);
      }
    }
  }
}

// Where a read of the walk stops changes nothing of what it gives. Each
// kind of construct the parser tells apart, whole, malformed and cut short
// by the end of the file, stands before the root, in it, in a child of it
// and after it, with the end of a read on each of its bytes: the end of the
// first read (64 KiB), which the default run keeps, and the ends of the
// reads of n bytes that runs of n bytes make after it. Guards a window
// ending within what the parser reads of a construct it refuses:
// "<!DOCTYPE" inside the root cut after "<!D" was an unknown tag two bytes
// on, and an end tag beside the root cut after "</" was placed a byte back.
TEST_F(Fichiers, LeParcoursNeDependPasDesFinsDeLecture) {
  constexpr std::size_t kPremiereLecture = 64 * 1024;
  constexpr std::size_t kDefaut = 256 * 1024;
  using namespace std::string_literals;
  const std::string constructions[] = {
      "<!DOCTYPE r>",
      "<!DOCTYPE r [<!-- > --><!E \"x>y\"><?p >?><![ <![ ]]> ]]>]>",
      "<!DOCTYPE r [ <x> ]>",
      "<!DOCTYPE r [ <!-x> ]>",
      "<!DOCTYPX>",
      "<!-- c -- > -->",
      "<!-x-->",
      "<![CDATA[ <a> ]] ]]>",
      "<![CDATX[ ]]>",
      "<?p q ? > ?>",
      "<?xml version=\"1.0\"?>",  // a declaration only at the start
      "<? p?>",
      "&amp;&#233;&#x1F600;&bogus;&#;",
      "t&#5;",
      "</e >",
      "</e x>",
      "</>",
      "<e a='1' b=\"x>y\" c='&lt;'/>",
      "<\xC3\xA9\n a = 'v' >t</\xC3\xA9>",
      "<e a='1' a='2'/>",
      "<e a='1'b='2'/>",
      "<e a='&#1;'/>",
      "<e a='\0'/>"s,  // a NUL ends the text
      "<1/>",
      "<!>",
  };
  // What stands before and after the construct; a comment before it (in
  // the root when there is one) makes the text before it as long as asked.
  struct Place {
    const char* ouvre;
    const char* puis;
    const char* ferme;
  } const places[] = {{"", "", "<r/>"}, {"<r>", "", "</r>"}, {"<r>", "<e>", "</e></r>"}, {"<r>", "</r>", ""}};
  const auto document = [](const Place& p, std::size_t avant, std::string_view construction, bool ferme) {
    std::string texte = p.ouvre;
    texte += "<!--";
    texte.append(avant - texte.size() - std::strlen(p.puis) - 3, 'x');
    texte += "-->";
    texte += p.puis;
    texte += construction;
    if (ferme) texte += p.ferme;
    return texte;
  };
  int echecs = 0;
  int numero = 0;
  const auto compare = [&](const std::string& octets, const std::vector<std::size_t>& morceaux,
                           const std::string& quoi) {
    // A new file each time: rewriting one in place costs the file system
    // a flush.
    const fs::path f = d_.ecrit("limite" + std::to_string(++numero) + ".xml", octets);
    const Lecture attendu = parDocument(f);
    for (const std::size_t morceau : morceaux) {
      const Lecture lu = parParcours(f, morceau);
      if (lu.raison == attendu.raison && lu.position == attendu.position &&
          (attendu.raison || lu.enfants == attendu.enfants))
        continue;
      if (++echecs <= 20) {
        ADD_FAILURE() << quoi << ", runs of " << morceau << ": walk "
                      << zylwin::wideVersUtf8(lu.raison.value_or(L"-")) << " at " << lu.position << ", whole load "
                      << zylwin::wideVersUtf8(attendu.raison.value_or(L"-")) << " at " << attendu.position
                      << (attendu.raison ? "" : ", other children");
      }
    }
    fs::remove(f);
  };
  const std::size_t tailles[] = {1, 2, 3, 4, 5, 6, 7, 8, kDefaut};
  std::size_t tour = 0;
  std::set<std::string> coupes;
  for (const std::string& c : constructions) {
    // The bytes a read's end is put on by the default run: the head of the
    // construct, which the parser tells it by, and its end; the runs of a
    // few bytes put one on all the others.
    const auto retenu = [&](std::size_t k) { return k <= 10 || k + 3 >= c.size(); };
    for (const Place& p : places) {
      const std::string ou = std::string(p.ouvre) + p.puis + "|" + c + "|" + p.ferme;
      // Whole, starting j bytes before the end of the first read; for runs
      // of n bytes, j from 0 to n - 1 puts a read's end on each byte.
      for (std::size_t j = 0; j <= c.size() + 1; ++j) {
        if (!retenu(j)) continue;
        std::vector<std::size_t> morceaux = {kDefaut};
        for (std::size_t n = j + 1; n <= 8; ++n) morceaux.push_back(n);
        compare(document(p, kPremiereLecture - j, c, true), morceaux,
                ou + " starting " + std::to_string(j) + " bytes before the end of the first read");
      }
      // Cut short by the end of the file, across the end of the first
      // read, each with one of the run sizes in turn (a cut that another
      // construct shares once).
      for (std::size_t k = 1; k < c.size(); ++k) {
        if (!retenu(k) || !coupes.insert(ou.substr(0, ou.find('|')) + c.substr(0, k)).second) continue;
        compare(document(p, kPremiereLecture - k / 2, c.substr(0, k), false), {tailles[tour++ % std::size(tailles)]},
                ou + " cut after " + std::to_string(k) + " bytes");
      }
    }
  }
  // The encoding a declaration names, as far on as blanks put it: the end
  // of the first read before it, in its name or in its value. Guards a walk
  // that told the encoding from the first read alone and took such a
  // Latin-1 file for UTF-8.
  const std::string encodage = " encoding = 'ISO-8859-1' ";
  for (std::size_t d = 0; d <= encodage.size(); ++d) {
    std::string texte = "<?xml version=\"1.0\"";
    texte.append(kPremiereLecture - texte.size() - d, ' ');
    texte += encodage + "?><r><a>\xE9t\xE9</a><b c='\xE9'/>\xE9<</r>";
    compare(texte, {7, kDefaut}, "a declaration's encoding, " + std::to_string(d) + " bytes of it in the first read");
    compare(texte.substr(0, texte.size() - 6) + "</r>", {7, kDefaut}, "the same, well formed");
  }
  EXPECT_EQ(echecs, 0);
}

// A walker that has seen enough is called no more, and a fault further on
// is still found.
TEST_F(Fichiers, LeParcoursLitToutMemeArrete) {
  const fs::path f = d_.ecrit("arret.xml", "<r><a/><b/><c/><d></r>");
  int appels = 0;
  EXPECT_THROW(zylwin::xml::parcourtRacine(w(f), [&](Element) { return ++appels < 2; }, 1), vcl::EDOMParseError);
  EXPECT_EQ(appels, 2);
  appels = 0;
  EXPECT_THROW(zylwin::xml::parcourtRacine(w(f), [&](Element) { return ++appels < 2; }), vcl::EDOMParseError);
  EXPECT_EQ(appels, 0);  // the fault is in the one run parsed

  const fs::path g = d_.ecrit("arret2.xml", "<r><a/><b/><c/></r>");
  std::vector<std::wstring> noms;
  zylwin::xml::parcourtRacine(w(g), [&](Element e) {
    noms.push_back(e.nom() + L"/" + std::wstring(zylwin::utf8VersWide(e.nomUtf8())));
    return noms.size() < 2;
  });
  EXPECT_EQ(noms, (std::vector<std::wstring>{L"a/a", L"b/b"}));

  for (const fs::path& p : {d_.chemin() / "absent.xml", d_.chemin()}) {
    try {
      zylwin::xml::parcourtRacine(w(p), [](Element) { return true; });
      ADD_FAILURE() << "read " << p;
    } catch (const vcl::EDOMParseError&) {
      ADD_FAILURE() << "parse error for " << p;
    } catch (const vcl::Exception& e) {
      EXPECT_NE(e.Message.find(w(p)), std::wstring::npos) << e.what();
    }
  }
}

}  // namespace
