// Contacts of senders: which texts are valid notification contacts, the
// find-or-create of a contact under concurrency, the links between contacts
// and senders, and the non-conformity report addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include <boost/make_shared.hpp>

#include "zyl/dossan/contactrapportnonconformite.h"
#include "zyl/dossan/expediteur.h"
#include "zyl/dossan/prevenirencours.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::contactrapportnonconformite;
using dossan::prevenirencours;

// Checks which texts count as notification contacts, and how contacts and their links to senders
// are written. The checks run both on a live depot database and on a recording connection that
// only logs statements. The Contacts fixture adds counting queries and sender loaders, so
// insertOrSelect, the link list and the bulk add and remove run on real rows. One test holds a
// contact open in a first transaction to show that a second creator waits, then gets the same id.
// The last test adds, renames and deletes a sender's report mails by their text.
TEST(ContactValide, TelephoneNumbersAsTypedOrEmailAddresses) {
  struct Cas {
    std::wstring texte;
    bool valide;
  };
  // Numbers are accepted only as ten digits typed together, or with the leading 0 written as +33
  // or 0033. Spaced or dotted forms, nine digits, 0012345678 and +33012345678 are refused. A mail
  // with nothing after the @ and the empty text are refused too.
  std::vector<Cas> const cas = {
      {L"0612345678", true},     {L"0512345678", true},     {L"06 12 34 56 78", false},
      {L"06.12.34.56.78", false}, {L"+33612345678", true},  {L"0033612345678", true},
      {L"0012345678", false},    {L"+33012345678", false}, {L"061234567", false},
      {L"suivi@exemple.fr", true}, {L"suivi@", false},      {L"", false},
  };
  for (Cas const& c : cas) EXPECT_EQ(prevenirencours::estContactValide(c.texte), c.valide) << toUtf8(c.texte);
}

// Every statement sent to the recording connection lands in its journal. An empty journal
// therefore shows that each call with an invalid contact, an empty sender list or an empty text
// returned without sending anything, even though insert still returned 0.
TEST(ContactEnregistre, AnInvalidContactSendsNothing) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  prevenirencours p(base, true);
  p.set(L"idexpediteur", 4);
  p.set(L"contactprevenirencours_contact", L"06 12 34 56 78");
  EXPECT_EQ(p.insert(), 0);
  p.insertContactPrevenirEnCoursExpediteur();
  p.updateContact(L"pas un contact");
  prevenirencours::ajouteContactPrevenirEnCoursExpediteurs(base, {}, L"");
  EXPECT_TRUE(base->journal().empty());

  // An apostrophe does not make a mail invalid: it is doubled inside the literal. The conflict
  // clause turns a repeated insert of the same contact into no change.
  p.set(L"contactprevenirencours_contact", L"l'accueil@exemple.fr");
  p.insert();
  ASSERT_EQ(base->journal().size(), 1u);
  EXPECT_EQ(base->journal()[0],
            L"INSERT INTO contactprevenirencours(contact) VALUES('l''accueil@exemple.fr') ON CONFLICT (contact) DO NOTHING");
}

class Contacts : public AvecDepot<Contacts> {
 protected:
  static int liens(int idexpediteur) {
    return compte("SELECT count(*) FROM contactprevenirencoursexpediteur WHERE idexpediteur = " + std::to_string(idexpediteur));
  }
  static int contacts() { return compte("SELECT count(*) FROM contactprevenirencours"); }
  static std::string texte(std::string const& sql) { return valeur(sql); }
  boost::shared_ptr<metier::Objet> charge(std::wstring const& reference) {
    return dossan::expediteur::Cherche(sgbd_, reference);
  }
  // A sender object whose id has no account.
  boost::shared_ptr<metier::Objet> fantome() {
    auto e = boost::make_shared<dossan::expediteur>(sgbd_, false);
    e->set(L"id", 999999);
    return e;
  }
};

// The first connection has created the contact and not committed yet; the
// second waits on the unique contact, then reads the same row.
TEST_F(Contacts, TwoConnectionsCreatingOneContactGetTheSameId) {
  // The first connection opens a transaction, inserts the contact and reads its id inside that
  // transaction. Until COMMIT, the row stays invisible to other sessions but blocks any other
  // insert of the same contact.
  Connexion premiere = base().connecte();
  premiere.execute("BEGIN");
  premiere.execute("INSERT INTO contactprevenirencours(contact) VALUES ('0699999999')");
  std::string const id = *premiere.valeur("SELECT id FROM contactprevenirencours WHERE contact = '0699999999'");

  auto seconde = std::async(std::launch::async, [this] { return prevenirencours::insertOrSelect(sgbd_, L"0699999999"); });
  Connexion observatrice = base().connecte();
  bool attend = false;
  // Polls up to 500 times at 20 ms, about ten seconds, until some session of this database is
  // waiting on a lock. Only then does the COMMIT really release a waiter.
  for (int i = 0; i < 500 && !attend; ++i) {
    attend = *observatrice.valeur("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                                  "datname = current_database()") != "0";
    if (!attend) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(attend) << "the second connection never waited";
  premiere.execute("COMMIT");
  // get blocks until the other thread ends; after the commit, it must return the committed row's
  // id rather than a new one.
  EXPECT_EQ(seconde.get(), std::stoi(id));
  EXPECT_EQ(compte("SELECT count(*) FROM contactprevenirencours WHERE contact = '0699999999'"), 1);
  EXPECT_EQ(prevenirencours::insertOrSelect(sgbd_, L"0699999999"), std::stoi(id));
}

TEST_F(Contacts, LinksAreMadeMovedAndRemovedButContactsStay) {
  int const x = creeExpediteur(sgbd_, L"CX");
  int const y = creeExpediteur(sgbd_, L"CY");
  // The third sender has an id with no account; the bulk calls below must pass over it without
  // failing or linking it.
  metier::ListeObjets const deux = {charge(L"CX"), charge(L"CY"), fantome()};

  prevenirencours p(sgbd_, true);
  p.set(L"idexpediteur", x);
  p.set(L"contactprevenirencours_contact", L"0612345678");
  p.insertContactPrevenirEnCoursExpediteur();
  p.insertContactPrevenirEnCoursExpediteur();
  EXPECT_EQ(liens(x), 1);

  auto liste = prevenirencours::ListeContactsExpediteur(sgbd_, x);
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0]->Label(), L"0612345678");
  int const avant = contacts();
  liste[0]->updateContact(L"suivi@cx.fr");
  liste[0]->updateContact(L"autre@cx.fr");  // the object still names its old contact: nothing moves
  EXPECT_EQ(texte("SELECT string_agg(contactprevenirencours_contact, ',') FROM vuecontactprevenirencours WHERE "
                  "idexpediteur = " + std::to_string(x)),
            "suivi@cx.fr");
  EXPECT_EQ(contacts(), avant + 2);

  prevenirencours::ajouteContactPrevenirEnCoursExpediteurs(sgbd_, deux, L"+33612345678");
  prevenirencours::ajouteContactPrevenirEnCoursExpediteurs(sgbd_, deux, L"+33612345678");
  EXPECT_EQ(liens(x), 2);
  EXPECT_EQ(liens(y), 1);
  std::vector<std::wstring> distincts;
  for (auto const& c : prevenirencours::ListeContactsExpediteurs(sgbd_, deux)) distincts.push_back(c->Label());
  std::sort(distincts.begin(), distincts.end());
  EXPECT_EQ(distincts, (std::vector<std::wstring>{L"+33612345678", L"suivi@cx.fr"}));

  prevenirencours::supprimeContactPrevenirEnCoursExpediteurs(sgbd_, deux, L"+33612345678");
  EXPECT_EQ(liens(x), 1);
  EXPECT_EQ(liens(y), 0);
  // Erasing the listed contact removes only its link: both contact rows are still counted next.
  prevenirencours::ListeContactsExpediteur(sgbd_, x)[0]->erase();
  EXPECT_EQ(liens(x), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM contactprevenirencours WHERE contact IN ('suivi@cx.fr', '+33612345678')"), 2);

  // An empty text is looked up and stored like any other, but never listed.
  int const vide = prevenirencours::insertOrSelect(sgbd_, L"");
  execute("INSERT INTO contactprevenirencoursexpediteur VALUES (" + std::to_string(y) + ", " + std::to_string(vide) + ")");
  EXPECT_EQ(prevenirencours::ListeContacts(sgbd_).count(L""), 0u);
  EXPECT_EQ(prevenirencours::ListeContacts(sgbd_).count(L"0600000002"), 1u);  // the seed's

  // An empty list of senders is refused by the database, not ignored.
  EXPECT_TRUE(echec([&] { prevenirencours::supprimeContactPrevenirEnCoursExpediteurs(sgbd_, {}, L"x"); }).leve);
}

TEST_F(Contacts, ReportAddressesOnceEachAsWritten) {
  int const x = creeExpediteur(sgbd_, L"RX");
  contactrapportnonconformite::Insert(sgbd_, x, L"o'brien@x.fr");
  contactrapportnonconformite::Insert(sgbd_, x, L"o'brien@x.fr");
  contactrapportnonconformite::Insert(sgbd_, x, L"Qualite@x.fr");
  std::string const liste = "SELECT string_agg(mail, ',' ORDER BY mail) FROM contactrapportnonconformite WHERE "
                            "idexpediteur = " + std::to_string(x);
  EXPECT_EQ(texte(liste), "Qualite@x.fr,o'brien@x.fr");
  EXPECT_EQ(dossan::expediteur::ListeContactsRapportNonConformite(sgbd_, x),
            (std::vector<std::wstring>{L"Qualite@x.fr", L"o'brien@x.fr"}));

  contactrapportnonconformite::updateMail(sgbd_, x, L"qualite@x.fr", L"Qualite@x.fr");
  contactrapportnonconformite::updateMail(sgbd_, x, L"rien@x.fr", L"absent@x.fr");
  EXPECT_EQ(texte(liste), "o'brien@x.fr,qualite@x.fr");
  EXPECT_TRUE(echec([&] { contactrapportnonconformite::updateMail(sgbd_, x, L"o'brien@x.fr", L"qualite@x.fr"); }).leve);
  contactrapportnonconformite::Supprime(sgbd_, x, L"o'brien@x.fr");
  EXPECT_EQ(texte(liste), "qualite@x.fr");
}

}  // namespace
}  // namespace zyl::test
