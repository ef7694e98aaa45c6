// The query object on its own, over a bare libpq connection to the test
// server: the readers that the view does not offer, and the held result.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "zyl/bd/DateServeur.h"
#include "zyl/bd/PostgresRequete.h"
#include "zyl/except.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"
#include "zylwin/text.h"

namespace zyl::test {
namespace {

using bd::PostgresRequete;

class Requete : public AvecBase<Requete> {
 protected:
  void SetUp() override {
    std::vector<char const*> cles;
    std::vector<char const*> valeurs;
    for (auto const& [cle, valeur] : parametres_) {
      cles.push_back(cle.c_str());
      valeurs.push_back(valeur.c_str());
    }
    cles.push_back(nullptr);
    valeurs.push_back(nullptr);
    connexion_.reset(PQconnectdbParams(cles.data(), valeurs.data(), 0));
    ASSERT_EQ(PQstatus(connexion_.get()), CONNECTION_OK) << PQerrorMessage(connexion_.get());
  }

  std::vector<std::pair<std::string, std::string>> parametres_ = base().parametres();
  std::unique_ptr<PGconn, decltype(&PQfinish)> connexion_{nullptr, &PQfinish};
};

// What the connector reads from a text sent alone: only its keywords
// outside quotes and comments count, and only the round trips depend on
// it (the server refuses a write in a read-only block, a block around
// what cannot run in one).
TEST(FormeDuTexte, KeywordsOutsideQuotesAndCommentsTellTheKind) {
  using bd::FormeSeule;
  struct Cas {
    std::wstring sql;
    FormeSeule forme;
  };
  std::vector<Cas> const cas = {
      {L"", FormeSeule::Vide},
      {L"  -- rien\n /* non plus */ ;", FormeSeule::Vide},
      {L"SELECT * FROM lv WHERE id = 1", FormeSeule::Lecture},
      {L"select 'INSERT; DELETE', \"update\" FROM t -- update", FormeSeule::Lecture},
      {L"WITH a AS (SELECT 1) SELECT * FROM a", FormeSeule::Lecture},
      {L"SHOW TimeZone", FormeSeule::Lecture},
      {L"DO $$ BEGIN INSERT INTO t VALUES (1); END $$", FormeSeule::Lecture},
      {L"INSERT INTO commande(idlv, reference) VALUES (1, 'x')", FormeSeule::Ecriture},
      {L"  update lv SET numero = 'BEGIN' WHERE id = 1", FormeSeule::Ecriture},
      {L"WITH d AS (DELETE FROM t RETURNING id) SELECT * FROM d", FormeSeule::Ecriture},
      {L"SELECT id FROM lv WHERE id = 1 FOR UPDATE", FormeSeule::Ecriture},
      {L"SELECT nextval('cle_lv')", FormeSeule::Ecriture},
      {L"SELECT 1; INSERT INTO t VALUES (1)", FormeSeule::Ecriture},
      {L"SET datestyle = 'DMY'", FormeSeule::Ecriture},
      {L"CALL cloture('1')", FormeSeule::Ecriture},
      {L"BEGIN; INSERT INTO t VALUES (1); COMMIT;", FormeSeule::Autonome},
      {L"INSERT INTO t VALUES (1); COMMIT", FormeSeule::Autonome},
      {L"start transaction", FormeSeule::Autonome},
      {L"VACUUM lv", FormeSeule::Autonome},
      {L"DISCARD ALL", FormeSeule::Autonome},
      {L"CREATE DATABASE autre", FormeSeule::Autonome},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(static_cast<int>(bd::FormeDuTexte(c.sql)), static_cast<int>(c.forme)) << toUtf8(c.sql);
  }
}

TEST_F(Requete, TheReadersByNameGiveTextsIntegersAndNulls) {
  PostgresRequete requete(connexion_.get(), L"SELECT 'a''b é' AS texte, ' 42abc' AS nombre, NULL::int4 AS rien");
  EXPECT_EQ(requete.OpenSQL(), 1);
  EXPECT_EQ(requete.ValeurChaine(L"TEXTE"), L"a'b é");
  EXPECT_EQ(requete.ValeurEntiere(L"nombre"), 42);
  EXPECT_EQ(requete.ValeurEntiere(L"texte"), 0);
  EXPECT_TRUE(requete.ChampNul(L"rien"));
  EXPECT_FALSE(requete.ChampNul(L"texte"));
  EXPECT_EQ(requete.ValeurChaine(L"rien"), L"");
  EXPECT_EQ(requete.NumeroChamp(L"Rien"), 2);
  try {
    requete.NumeroChamp(L"Absent");
    FAIL() << "an unknown column was found";
  } catch (except::BDException const& e) {
    EXPECT_EQ(e.getBase(), L"PostgreSQL");
    EXPECT_STREQ(e.getMessage(), L"Le champ Absent n'existe pas.");
  }
}

TEST_F(Requete, TheCursorHasNoBoundsButReadsStayInsideTheResult) {
  PostgresRequete requete(connexion_.get(), L"SELECT n FROM generate_series(10, 12) AS n");
  EXPECT_EQ(requete.OpenSQL(), 3);
  requete.Last();
  EXPECT_EQ(requete.ValeurEntiere(L"n"), 12);
  requete.Next();
  EXPECT_TRUE(requete.IsOver());
  EXPECT_TRUE(requete.ChampNul(L"n"));
  EXPECT_EQ(requete.ValeurChaine(L"n"), L"");
  requete.Prior();
  EXPECT_EQ(requete.ValeurEntiere(L"n"), 12);
}

TEST_F(Requete, ACommandLeavesTheRowsAndColumnsEmpty) {
  PostgresRequete requete(connexion_.get(), L"CREATE TEMPORARY TABLE t (a integer)");
  requete.ExecSQL();
  EXPECT_EQ(requete.RecordCount(), 0);
  EXPECT_EQ(requete.NbChamps(), 0);
  EXPECT_TRUE(requete.IsOver());
  EXPECT_EQ(requete.ValeurChamp(0).TypeReel(), Variant::tNul);
}

TEST_F(Requete, TheErrorMessageIsTheServers) {
  PostgresRequete requete(connexion_.get(), L"SELECT * FROM table_absente");
  EXPECT_THROW(requete.ExecSQL(), except::BDException);
  EXPECT_NE(requete.MessageErreur().find(L"table_absente"), std::wstring::npos);
  EXPECT_FALSE(requete.transactionPerdue());
}

// Bytes as a server without an encoding passes them to a client that
// asks for no conversion: texts are
// decoded as UTF-8, each malformed sequence replaced as toUtf16 does.
TEST(RequeteOctets, TextsAreDecodedAsUtf8WhateverTheBytes) {
  std::string const nom = "zyl_t_octets_" + std::to_string(getpid());
  BaseDeTest::administre("CREATE DATABASE " + nom + " ENCODING SQL_ASCII LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
  struct Suppression {
    std::string nom;
    ~Suppression() { BaseDeTest::administre("DROP DATABASE IF EXISTS " + nom + " WITH (FORCE)"); }
  } suppression{nom};
  std::unique_ptr<PGconn, decltype(&PQfinish)> connexion(
      PQconnectdb(("host=" + BaseDeTest::hote() + " port=" + BaseDeTest::port() + " user=" +
                   BaseDeTest::utilisateur() + " dbname=" + nom + " client_encoding=SQL_ASCII")
                      .c_str()),
      &PQfinish);
  ASSERT_EQ(PQstatus(connexion.get()), CONNECTION_OK) << PQerrorMessage(connexion.get());

  std::vector<std::string> const octets = {
      "plain ascii",
      "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x9A",  // été € and a lorry
      "\xC0\xAF",                                         // overlong
      "a\xED\xA0\x80z",                                   // a surrogate
      "\xF4\x90\x80\x80",                                 // beyond U+10FFFF
      "\xE2\x82",                                         // cut short
      "\x80 stray",
      "\xC3\x28",
  };
  for (std::string const& texte : octets) {
    std::string litteral;
    for (unsigned char c : texte) {
      char hexa[8];
      std::snprintf(hexa, sizeof hexa, "\\x%02X", c);
      litteral += hexa;
    }
    PostgresRequete requete(connexion.get(), toUtf16("SELECT E'" + litteral + "'::text AS t"));
    ASSERT_EQ(requete.OpenSQL(), 1);
    EXPECT_EQ(requete.ValeurChamp(0).Chaine(), toUtf16(texte)) << litteral;
    EXPECT_EQ(requete.ValeurChaine(L"t"), toUtf16(texte)) << litteral;
    // Decoded into a field's own text, which held a longer one before.
    Variant champ(L"un texte plus long que chacun des essais");
    requete.LitChamp(0, champ);
    EXPECT_EQ(champ.Chaine(), toUtf16(texte)) << litteral;
  }
}

// What reading a date cell's text gave before dates were read from their
// bytes: the date-time, or the message of the error thrown.
struct Lecture {
  std::wstring date;  // ToString(), and the day of the week
  std::wstring erreur;
  bool operator==(Lecture const&) const = default;
};

std::ostream& operator<<(std::ostream& flux, Lecture const& l) {
  return flux << toUtf8(l.date) << " / " << toUtf8(l.erreur);
}

Lecture lecture(datetime const& d) {
  return {d.ToString() + L" " + std::to_wstring(d.getJourSemaine()) + L" " + d.PourSQL(), L""};
}

Lecture parFromSQL(std::string const& texte) {
  try {
    datetime d(datetime::DateNulle());
    d.FromSQL(zylwin::utf8VersWide(texte));
    return lecture(d);
  } catch (except::MauvaisFormatDate const& e) {
    return {L"", e.getMessage()};
  }
}

Lecture parLitDateServeur(std::string const& texte) {
  try {
    return lecture(bd::LitDateServeur(texte.data(), static_cast<int>(texte.size())));
  } catch (except::MauvaisFormatDate const& e) {
    return {L"", e.getMessage()};
  }
}

// Date cells are read straight from the ISO text the server writes; every
// text, of that form or not, reads as datetime::FromSQL reads it.
TEST(DateServeur, EveryTextReadsAsFromSqlReadsIt) {
  std::vector<std::string> const textes = {
      "", "2024-06-01", "2024-02-29", "2023-02-29", "2024-04-31", "2024-12-31", "1400-01-01", "9999-12-31",
      "2024-06-01 10:00:00", "2024-06-01 00:00:00", "2024-06-01 23:59:59", "2024-02-29 23:59:58.75",
      "2024-06-01 10:00:00.123456", "2024-06-01 10:00:00+02", "2024-06-01 10:00:00-03:30",
      "2024-06-01 10:00:00.5+05:45", "1890-01-01 00:00:00+00:09:21", "2024-06-01 10:00:00+00",
      // Not the server's ISO form: read by FromSQL as ever.
      "2024-01-00", "2024-13-01", "2024-00-10", "2024-06-01 24:00:00", "2024-06-01 10:60:00",
      "2024-06-01 1:02:03", "2024-06-01 10:00", "2024-06-01 10:00:00.", "2024-06-01 10:00:00 extra",
      "2024-06-01 10:00:00+2", "2024-06-01 10:00:00+02:3", "2024-06-01  10:00:00", "31/12/2024", "31/12/2024 08:15:00",
      "12/31/2024 08:15:00 CET", "2024/06/01", "2024-6-01 ", " 2024-06-01",
      // Not dates at all: FromSQL's error.
      "1399-12-31", "10000-01-01", "infinity", "-infinity", "31.12.2024", "Tue Dec 31 08:15:00 2024 CET",
      "2024-06-01T10:00:00", "2024-0a-01", "20240601", "2024-06-01\xC3\xA9", "\xFF\xFE"};
  for (std::string const& texte : textes) {
    EXPECT_EQ(parLitDateServeur(texte), parFromSQL(texte)) << texte;
  }
}

// A date before Christ has no place in the calendar: it is refused as a
// year outside it is, instead of reading as the same year after Christ.
TEST(DateServeur, ADateBeforeChristIsRefused) {
  for (std::string const texte : {"1500-01-01 BC", "2024-06-01 10:00:00 BC", "2024-06-01 10:00:00+00:09:21 BC"}) {
    EXPECT_EQ(parLitDateServeur(texte), (Lecture{L"", L"Format de date incorrect : " + toUtf16(texte)})) << texte;
  }
}

// The server's own texts of date, timestamp and timestamptz values in
// every date style and in zones of whole hours, half hours and seconds,
// and the special values: each cell reads into a value as its text reads
// through FromSQL (a NULL is the null date), or throws FromSQL's error
// (a date before Christ: the calendar's error) and leaves the value as it
// was.
TEST_F(Requete, DateCellsReadAsTheirTextsDo) {
  std::vector<std::wstring> const expressions = {
      L"'2024-02-29'::date", L"'2023-12-31 23:59:59'::timestamp", L"'2024-02-29 23:59:58.75'::timestamp",
      L"'2024-06-01 10:00:00.123456'::timestamp", L"'2024-06-01 10:00:00+02'::timestamptz",
      L"'1890-01-01 00:00:00'::timestamptz", L"NULL::date", L"NULL::timestamptz", L"'infinity'::date",
      L"'-infinity'::timestamp", L"'1500-06-01 BC'::date", L"'1399-12-31'::date", L"'10000-01-01'::date",
      L"'1400-01-01 00:00:00'::timestamp"};
  for (char const* style : {"ISO, DMY", "SQL, DMY", "German", "Postgres, DMY"}) {
    for (char const* zone : {"Europe/Paris", "Asia/Kathmandu", "America/St_Johns"}) {
      PQclear(PQexec(connexion_.get(),
                     ("SET DateStyle = '" + std::string(style) + "'; SET TimeZone = '" + zone + "'").c_str()));
      for (std::wstring const& expression : expressions) {
        PostgresRequete requete(connexion_.get(), L"SELECT " + expression + L" AS v");
        ASSERT_EQ(requete.OpenSQL(), 1);
        std::string const texte = toUtf8(requete.ValeurChaine(L"v"));
        SCOPED_TRACE(std::string(style) + " " + zone + ": " + toUtf8(expression) + " = " + texte);
        Lecture attendue = parFromSQL(texte);
        if (texte.ends_with(" BC")) attendue = {L"", L"Format de date incorrect : " + toUtf16(texte)};
        Variant valeur(L"avant");
        try {
          requete.LitChamp(0, valeur);
          ASSERT_EQ(valeur.TypeReel(), Variant::tDate);
          EXPECT_EQ(lecture(valeur.DateTime()), attendue);
        } catch (except::MauvaisFormatDate const& e) {
          EXPECT_EQ((Lecture{L"", e.getMessage()}), attendue);
          EXPECT_EQ(valeur.Chaine(), L"avant");
        }
      }
    }
  }
}

}  // namespace
}  // namespace zyl::test
