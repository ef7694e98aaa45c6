/*
 * Checks zyl::sujet, which tells its observers of each message and progress value in subscription
 * order, at most once per observer. Observers may subscribe or unsubscribe others, or themselves,
 * during a notification without anyone being skipped or told twice. Espion logs every call with
 * its name into one shared journal, so order across observers can be compared. The file also
 * checks MsgObs stream input and output, StringBuffer gathering message text as an observer, and
 * the process-wide cancel message from MessageWindows.
 */
#include "zyl/observateur.h"

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zyl/messagewindows.h"
#include "zyl/stringbuffer.h"
#include "zylwin/messages.h"

namespace {

using ::testing::ElementsAre;

// Records what it receives, with its own name, into a shared journal so
// that the order across observers shows.
class Espion : public zyl::observateur {
 public:
  Espion(std::wstring nom, std::vector<std::wstring>& journal) : nom(std::move(nom)), journal(journal) {}
  // Message is const, but logging still works because journal is a reference, which a const method
  // may write through.
  void Message(zyl::MsgObs const& message) const override { journal.push_back(nom + L":" + message.texte); }
  void Avancement(int avancement) override { journal.push_back(nom + L"%" + std::to_wstring(avancement)); }
  void Annule() override { journal.push_back(nom + L"!"); }

 private:
  std::wstring nom;
  std::vector<std::wstring>& journal;
};

// b, subscribed twice, is told once and keeps its first place ahead of a.
TEST(Sujet, NotifieDansLOrdreDAbonnementEtUneFoisParObservateur) {
  std::vector<std::wstring> journal;
  Espion a(L"a", journal), b(L"b", journal);
  zyl::sujet s;
  s.abonne(&b);
  s.abonne(&a);
  s.abonne(&b);
  s.notifie(zyl::MsgObs(L"m"));
  s.notifie(40);
  EXPECT_THAT(journal, ElementsAre(L"b:m", L"a:m", L"b%40", L"a%40"));
}

// Removing an observer that was never subscribed does nothing. resilie() with no argument empties
// the list, and notifying an empty subject then reaches no one.
TEST(Sujet, ResilierRetireUnObservateurOuTous) {
  std::vector<std::wstring> journal;
  Espion a(L"a", journal), b(L"b", journal), jamaisAbonne(L"c", journal);
  zyl::sujet s;
  s.abonne(&a);
  s.abonne(&b);
  s.resilie(&jamaisAbonne);
  s.notifie(1);
  s.resilie(&a);
  s.notifie(2);
  s.resilie();
  s.notifie(3);
  s.notifie(zyl::MsgObs(L"personne"));
  EXPECT_THAT(journal, ElementsAre(L"a%1", L"b%1", L"b%2"));
}

// An observer that unsubscribes itself when told; the others are still
// reached.
class Volage : public zyl::observateur {
 public:
  explicit Volage(zyl::sujet& s) : s(s) {}
  // Message is const, so removing itself needs a non-const pointer obtained with const_cast.
  void Message(zyl::MsgObs const&) const override { s.resilie(const_cast<Volage*>(this)); }
  void Avancement(int) override {}
  void Annule() override {}

 private:
  zyl::sujet& s;
};

// The Volage removes itself on the first message; a, subscribed before it, still receives both.
TEST(Sujet, UnObservateurPeutSeRetirerPendantLaNotification) {
  std::vector<std::wstring> journal;
  zyl::sujet s;
  Espion a(L"a", journal);
  Volage v(s);
  s.abonne(&a);
  s.abonne(&v);
  s.notifie(zyl::MsgObs(L"1"));
  s.notifie(zyl::MsgObs(L"2"));
  EXPECT_THAT(journal, ElementsAre(L"a:1", L"a:2"));
}

// An observer that, when told, unsubscribes or subscribes an observer
// (itself included) of the same subject.
class Remanieur : public zyl::observateur {
 public:
  Remanieur(std::wstring nom, std::vector<std::wstring>& journal, zyl::sujet& s)
      : nom(std::move(nom)), journal(journal), s(s) {}
  // Logs before changing the list, so the journal shows r was told. Removal runs before addition,
  // so with both set to 'a' the observer is re-subscribed.
  void Message(zyl::MsgObs const& message) const override {
    journal.push_back(nom + L":" + message.texte);
    if (retire) s.resilie(retire);
    if (ajoute) s.abonne(ajoute);
  }
  void Avancement(int avancement) override { journal.push_back(nom + L"%" + std::to_wstring(avancement)); }
  void Annule() override {}

  // Observers to remove and to add on the next message; null leaves the list alone.
  zyl::observateur* retire = nullptr;
  zyl::observateur* ajoute = nullptr;

 private:
  std::wstring nom;
  std::vector<std::wstring>& journal;
  zyl::sujet& s;
};

// Subscribed in order a, r, b, c; r changes the list when told.
TEST(Sujet, LesChangementsPendantLaNotificationNeFontManquerPersonne) {
  // Removing 'b' before it is reached drops it from this pass. A 'd' added during the pass is told
  // in the same pass. 'a', removed and re-added after being told, is not told again.
  struct Cas {
    char const* nom;
    char retire;  // 'r' itself, 'a', 'b' or 0
    char ajoute;  // 'd' (new), 'a' (already told) or 0
    std::vector<std::wstring> attendu;
  } const cas[] = {
      {"se retire", 'r', 0, {L"a:m", L"r:m", L"b:m", L"c:m"}},
      {"retire un observateur deja servi", 'a', 0, {L"a:m", L"r:m", L"b:m", L"c:m"}},
      {"retire le suivant", 'b', 0, {L"a:m", L"r:m", L"c:m"}},
      {"se retire et en ajoute un", 'r', 'd', {L"a:m", L"r:m", L"b:m", L"c:m", L"d:m"}},
      {"reabonne un observateur servi", 'a', 'a', {L"a:m", L"r:m", L"b:m", L"c:m"}},
  };
  for (Cas const& c : cas) {
    std::vector<std::wstring> journal;
    zyl::sujet s;
    Espion a(L"a", journal), b(L"b", journal), cc(L"c", journal), d(L"d", journal);
    Remanieur r(L"r", journal, s);
    auto const parNom = [&](char n) -> zyl::observateur* {
      switch (n) {
        case 'a': return &a;
        case 'b': return &b;
        case 'd': return &d;
        case 'r': return &r;
        default: return nullptr;
      }
    };
    r.retire = parNom(c.retire);
    r.ajoute = parNom(c.ajoute);
    // The casts give the braced list the single element type observateur*, since &r and &cc point
    // to derived classes.
    for (zyl::observateur* o : {parNom('a'), static_cast<zyl::observateur*>(&r), parNom('b'), static_cast<zyl::observateur*>(&cc)})
      s.abonne(o);
    s.notifie(zyl::MsgObs(L"m"));
    EXPECT_EQ(journal, c.attendu) << c.nom;
  }
}

// Writing a message prints only its text, with no value and no line end. Reading takes one line
// and consumes the newline, so the rest of the stream reads def.
TEST(MsgObs, EcritSonTexteSeulEtLitUneLigne) {
  zyl::MsgObs message(L"Chargement des objets métiers...", zyl::Variant(42LL));
  std::wostringstream sortie;
  sortie << message << L"|";
  EXPECT_EQ(sortie.str(), L"Chargement des objets métiers...|");

  std::wistringstream entree(L"abc\ndef");
  entree >> message;
  EXPECT_EQ(message.texte, L"abc");
  EXPECT_EQ(message.valeur, zyl::Variant(42LL)) << "reading a line leaves the value alone";
  EXPECT_EQ(zyl::MsgObs(L"sans valeur").valeur.TypeReel(), zyl::Variant::tNul);
  std::wstring reste;
  std::getline(entree, reste);
  EXPECT_EQ(reste, L"def");
}

// Each message adds its text and a newline. Progress and Annule add nothing and do not stop later
// messages from being gathered.
TEST(StringBuffer, RecueilleUnTexteParLigneEtIgnoreLeReste) {
  zyl::StringBuffer tampon;
  zyl::sujet s;
  s.abonne(&tampon);
  s.notifie(zyl::MsgObs(L"première"));
  s.notifie(75);
  tampon.Annule();
  s.notifie(zyl::MsgObs(L"seconde"));
  EXPECT_EQ(tampon.texte(), L"première\nseconde\n");
}

// get returns one instance each time. The cancel message id lies in the range Windows gives
// registered messages (0xC000 and up) and equals what registering the same name returns.
// Registering again leaves it unchanged.
TEST(MessageWindows, PintralAnnuleEnregistreUneFoisPourLeProcessus) {
  auto* messages = zyl::utils::MessageWindows::get();
  EXPECT_EQ(messages, zyl::utils::MessageWindows::get());
  auto const id = messages->MessageAnnule();
  EXPECT_GE(id, 0xC000u);
  EXPECT_EQ(id, zylwin::RegisterWindowMessageW(L"PintralAnnule"));
  messages->EnregistreMessages();
  EXPECT_EQ(messages->MessageAnnule(), id);
}

}  // namespace
