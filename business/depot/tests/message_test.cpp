// Messages to senders: the three rules in order, the statements of the
// single and the multi-sender insertion, and the carrier's list.
#include <gtest/gtest.h>

#include <optional>

#include <boost/make_shared.hpp>

#include "zyl/dossan/expediteur.h"
#include "zyl/dossan/message.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::message;

// Parses a date-time written as day/month/year hours:minutes:seconds, the form used by every case
// below.
datetime le(std::wstring const& texte) { return datetime(texte); }

TEST(MessageValidation, RulesAreTestedInOrder) {
  Installation installation;
  struct Cas {
    std::wstring corps, emetteur;
    std::optional<datetime> debut, fin;
    std::wstring refus;
  };
  // The order of the cases shows the rules. A blank body fails first. An end equal to the start
  // passes, while an end one second earlier fails. An empty sender fails, but a single space
  // passes, so only the body is tested for blankness.
  std::vector<Cas> const cas = {
      {L"Bonjour", L"Transporteur", le(L"01/03/2026 08:00:00"), le(L"01/03/2026 08:00:00"), L""},
      {L"   ", L"Transporteur", {}, {}, L"Le corps du message ne doit pas être vide."},
      {L"Bonjour", L"Transporteur", le(L"01/03/2026 08:00:00"), le(L"01/03/2026 07:59:59"),
       L"La date de fin doit être postérieure à la date de début."},
      // A start without an end: the end is the null date-time, before it.
      {L"Bonjour", L"Transporteur", le(L"01/03/2026 08:00:00"), {},
       L"La date de fin doit être postérieure à la date de début."},
      {L"Bonjour", L"", {}, {}, L"L'émetteur est obligatoire."},
      {L"Bonjour", L" ", {}, {}, L""},
  };
  auto const base = boost::make_shared<SgbdEnregistreur>();
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.corps + L"|" + c.emetteur));
    message m(base, true);
    m.set(L"corps", c.corps);
    m.set(L"emetteur", c.emetteur);
    if (c.debut) m.set(L"debut", *c.debut);
    if (c.fin) m.set(L"fin", *c.fin);
    // refus returns the refusal's message, or an empty text when valide passes.
    EXPECT_EQ(refus([&] { m.valide(); }), c.refus);
  }
}

TEST(MessageEnregistre, OneScriptForManySendersAndNothingForNone) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  message m(base, true);
  m.set(L"emetteur", L"Transporteur");
  m.set(L"type", L"Avertissement");
  m.set(L"corps", L" L'entrepôt ferme ");
  // An empty list of senders sends nothing at all, not even a transaction.
  m.insert(metier::ListeObjets{});
  EXPECT_TRUE(base->journal().empty());

  metier::ListeObjets expediteurs;
  for (int id : {9, 4}) {
    auto e = boost::make_shared<dossan::expediteur>(base, false);
    e->set(L"id", id);
    expediteurs.push_back(e);
  }
  m.insert(expediteurs);
  // One script, in a transaction of its own: a lost answer does not send
  // it again.
  ASSERT_EQ(base->journal().size(), 3u);
  EXPECT_EQ(base->journal()[0], L"BEGIN");
  EXPECT_EQ(base->journal()[2], L"COMMIT");
  // One INSERT per sender, in list order (9 then 4). The body is trimmed and its quote doubled,
  // and the unset start and end go as the zero date-time text shown.
  EXPECT_EQ(base->journal()[1], L"INSERT INTO message(idexpediteur, emetteur, type, corps, debut, fin)\nVALUES(9, 'Transporteur', "
                                L"'Avertissement', 'L''entrepôt ferme', '01/01/1970 00:00:00', '01/01/1970 00:00:00');\n"
                                L"INSERT INTO message(idexpediteur, emetteur, type, corps, debut, fin)\nVALUES(4, 'Transporteur', "
                                L"'Avertissement', 'L''entrepôt ferme', '01/01/1970 00:00:00', '01/01/1970 00:00:00');\n");

  // A blank body is refused before anything is sent.
  base->oublie();
  m.set(L"corps", L"  ");
  // The blank-body check runs before the script is built, so even a non-empty list sends nothing.
  EXPECT_THROW(m.insert(expediteurs), except::ZYLException);
  EXPECT_TRUE(base->journal().empty());
}

class MessagesEnBase : public AvecDepot<MessagesEnBase> {};

TEST_F(MessagesEnBase, CreatedChangedListedAndDeleted) {
  int const id = creeExpediteur(sgbd_, L"MSG1");
  message m(sgbd_, true);
  m.set(L"idexpediteur", id);
  m.set(L"emetteur", L"Transporteur");
  m.set(L"type", L"Promotion");
  m.set(L"corps", L" Fermeture le 1er mai ");
  m.set(L"debut", le(L"28/04/2026 00:00:00"));
  m.set(L"fin", le(L"02/05/2026 00:00:00"));
  // The single insert returns the new row's id. Unlike the multi-sender insert, it stores the body
  // with its spaces.
  int const cle = m.insert();
  ASSERT_GT(cle, 0);
  EXPECT_EQ(valeur("SELECT corps || '|' || type || '|' || to_char(debut, 'YYYY-MM-DD') FROM message WHERE id = " +
                   std::to_string(cle)),
            " Fermeture le 1er mai |Promotion|2026-04-28");
  // A second message of the same sender, inserted directly with another sender field.
  execute("INSERT INTO message (idexpediteur, emetteur, corps) VALUES (" + std::to_string(id) + ", 'Expéditeur', 'x')");

  auto liste = message::Liste(sgbd_, id);
  // Only one of the sender's two messages is listed. The one inserted directly with "Expéditeur"
  // is left out.
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0]->get(L"id").Entier(), cle);
  liste[0]->set(L"corps", L"Fermeture l'après-midi");
  liste[0]->update();
  EXPECT_EQ(valeur("SELECT corps FROM message WHERE id = " + std::to_string(cle)), "Fermeture l'après-midi");

  liste[0]->erase();
  EXPECT_TRUE(message::Liste(sgbd_, id).empty());
  // ListeTypes is a fixed list. "Promotion", although stored above, is not in it.
  EXPECT_EQ(message::ListeTypes(), (std::vector<std::wstring>{L"Nouveaute", L"Information", L"Maintenance", L"Avertissement"}));
}

}  // namespace
}  // namespace zyl::test
