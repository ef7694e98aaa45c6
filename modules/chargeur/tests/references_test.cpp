// The references of a note over the test database: one added as typed,
// quote included, then removed after a question; read as the note form
// reads them, an empty one none; the entry stopped at the width of the
// reference column; the whole list removed at once; a reference the
// database refuses shown as a message.
#include <algorithm>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/edit.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "vcl/system/Strings.h"
#include "zyl/chargeur/FenReferences.h"
#include "zyl/ihm/Listes.h"
#include "zyl/test/RelaisPostgres.h"

namespace {

namespace fs = std::filesystem;

class FenReferencesTest : public zyl::test::AvecFichesChargeur<FenReferencesTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    fs::path const listes = zyl::toUtf8(zyl::chemins::get(L"listes"));
    fs::create_directories(listes);
    fs::copy_file(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/listes/MagicReference.xml",
                  listes / "MagicReference.xml", fs::copy_options::overwrite_existing);
  }

  static int note(std::vector<std::string> references) {
    zyl::test::NoteDeTest n;
    n.references = std::move(references);
    return zyl::test::creeNote(base(), n);
  }

  TFReferences *ouvre(int idlv) {
    auto *f = new TFReferences(idlv);
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
    vcl::test::Traite();
    return f;
  }

  static std::vector<std::wstring> references(TFReferences const *f) {
    std::vector<std::wstring> v;
    for (int i = 0; i < f->Liste->GetItems()->Count(); ++i)
      v.push_back(zyl::ObjetDe(f->Liste->GetItems(), i)->get(L"reference").Chaine());
    std::sort(v.begin(), v.end());
    return v;
  }
  static std::string enBase(int idlv) {
    return valeur(
        "SELECT coalesce(string_agg(reference, '|' ORDER BY "
        "reference), '') FROM commande WHERE idlv = " +
        std::to_string(idlv));
  }

  // Opens the entry with Ajouter, types the text and validates.
  static TFSaisie *saisie(TFReferences *f) {
    clique(f->Ajouter);
    return vcl::test::Derniere<TFSaisie>();
  }
};

using V = std::vector<std::wstring>;

TEST_F(FenReferencesTest, AjoutPuisRetraitApresQuestion) {
  int const idlv = note({});
  TFReferences *f = ouvre(idlv);
  EXPECT_EQ(f->GetCaption(), L"essai - Gestion des références");
  EXPECT_TRUE(references(f).empty());
  EXPECT_FALSE(f->Retirer->Enabled());
  EXPECT_TRUE(f->Ajouter->Enabled());

  TFSaisie *s = saisie(f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Titre->Caption(), L"Ajout d'une référence");
  EXPECT_EQ(s->LblMessage->Caption(), L"Veuillez saisir la référence que vous désirez ajouter : ");
  EXPECT_EQ(s->Saisie->MaxLength(), 35) << "the width of the reference column";
  s->Saisie->SetText(L"O'Brien");
  s->validate();
  vcl::test::Traite();
  EXPECT_EQ(references(f), (V{L"O'Brien"}));
  EXPECT_EQ(enBase(idlv), "O'Brien");

  // Cancelling adds nothing.
  s = saisie(f);
  ASSERT_NE(s, nullptr);
  s->Saisie->SetText(L"annulée");
  clique(s->Cancel);
  EXPECT_EQ(enBase(idlv), "O'Brien");

  f->Liste->SetChecked(0, true);
  f->ListeSelChange(f->Liste);
  EXPECT_TRUE(f->Retirer->Enabled());
  clique(f->Retirer);
  auto *q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Titre->Caption(), L"Suppression");
  EXPECT_EQ(q->LblMessage->Caption(), L"Voulez-vous vraiment supprimer cette référence ?");
  clique(q->Oui);
  EXPECT_TRUE(references(f).empty());
  EXPECT_EQ(enBase(idlv), "");
  EXPECT_FALSE(f->Retirer->Enabled());
  clique(f->BnClose);
  EXPECT_TRUE(parent_->Enabled());
}

// The removal of a reference another session holds (a workstation cut off
// in the middle of its change of the note's references): it waits at most
// the bound "zyl.attente_verrous" sets, then the clerk reads who holds it,
// with nothing removed and the list as it was; once the reference is free
// the same removal goes through at once. Before, the removal waited on the
// window's thread, without a word, for as long as the other session held
// the reference (here until the watch ends it).
TEST_F(FenReferencesTest, LeRetraitDUneReferenceRetenueAttendUnTempsBorne) {
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  int const idlv = note({"CMD-1"});
  TFReferences *f = ouvre(idlv);
  zyl::test::Connexion poste = base().connecte();
  poste.execute("BEGIN; SELECT 1 FROM commande WHERE idlv = " + std::to_string(idlv) + " FOR UPDATE");
  auto const retire = [&] {
    f->Liste->SetChecked(0, true);
    f->ListeSelChange(f->Liste);
    clique(f->Retirer);
    auto *q = vcl::test::Derniere<TFQuestion>();
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(rendLaMain([&] { clique(q->Oui); })) << "the removal waited for the other session";
  };
  retire();
  EXPECT_EQ(fermeMessage(),
            std::make_pair(std::wstring(L"Attente dépassée"),
                           std::wstring(L"Un autre poste retient des références que cette opération attend (son "
                                        L"lien avec le serveur est peut-être coupé) : rien n'a été supprimé. "
                                        L"Réessayez dans quelques minutes.")));
  EXPECT_EQ(references(f), (V{L"CMD-1"}));
  EXPECT_EQ(enBase(idlv), "CMD-1");
  poste.execute("COMMIT");
  retire();
  EXPECT_EQ(fermeMessage().first, L"");
  EXPECT_TRUE(references(f).empty());
  EXPECT_EQ(enBase(idlv), "");
  clique(f->BnClose);
}

TEST_F(FenReferencesTest, LaSaisieSArreteALaLargeurDeLaColonne) {
  int const idlv = note({});
  TFReferences *f = ouvre(idlv);
  TFSaisie *s = saisie(f);
  ASSERT_NE(s, nullptr);
  focus(s->Saisie);
  vcl::test::Tape(std::wstring(30, L'R') + L"éèàùç-XYZ");
  EXPECT_EQ(s->Saisie->Text(), std::wstring(30, L'R') + L"éèàùç");
  s->validate();
  vcl::test::Traite();
  EXPECT_EQ(zyl::toUtf16(enBase(idlv)), std::wstring(30, L'R') + L"éèàùç");
  f->Close();
}

// A reference typed or pasted with a non-breaking hyphen, an en dash or a
// non-breaking space kept it: the carrier's file turned the dashes into
// "." and a search by the reference as typed missed it. It reads as the
// note form reads it: each dash the hyphen, no blank of any kind, inside
// (one order was "CMD 133" here and "CMD133" there) or around it (a
// copied cell's line break, a selection's blank). An empty reference, or
// blanks alone, was stored as ''; it is none. An apostrophe, a hyphen and
// a lone "0" or "-" typed are references as they stand.
TEST_F(FenReferencesTest, UneReferenceSeLitCommeTapee) {
  int const idlv = note({});
  TFReferences *f = ouvre(idlv);
  struct Cas {
    bool collee;
    std::wstring texte;
    std::wstring stockee;
  };
  Cas const cas[] = {
      {true, L"CMD\u2011127", L"CMD-127"},   {true, L"CMD\u2013128", L"CMD-128"},
      {false, L"CMD\u2011129", L"CMD-129"},  {true, L"CMD\u00A0130", L"CMD130"},
      {true, L" CMD-131\r\n", L"CMD-131"},   {false, L"CMD-132", L"CMD-132"},
      {false, L"CMD 133", L"CMD133"},         {false, L"O'Brien-134", L"O'Brien-134"},
      {false, L"CMD\u00A0135", L"CMD135"},   {true, L"CMD\t136", L"CMD136"},
      {false, L"", L""},                     {true, L"\u00A0 \u202F\r\n", L""},
      {false, L" ", L""},                    {false, L"0", L"0"},
      {false, L"-", L"-"},
  };
  for (Cas const &c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.texte));
    TFSaisie *s = saisie(f);
    ASSERT_NE(s, nullptr);
    focus(s->Saisie);
    if (c.collee) {
      colle(c.texte);
    } else {
      vcl::test::Tape(c.texte);
    }
    EXPECT_EQ(s->Saisie->Text(), c.stockee) << "shown as it reads";
    vcl::test::Touche(Qt::Key_Return);
    vcl::test::Traite();
    ASSERT_EQ(vcl::test::Derniere<TFSaisie>(), nullptr);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  }
  V attendues;
  for (Cas const &c : cas) {
    if (!c.stockee.empty()) attendues.push_back(c.stockee);
  }
  std::sort(attendues.begin(), attendues.end());
  EXPECT_EQ(references(f), attendues) << "as the list reads them again";
  EXPECT_EQ(valeur("SELECT count(*) FROM commande WHERE idlv = " + std::to_string(idlv) + " AND reference = ''"),
            "0");

  // "OK" clicked on the prompt left empty: nothing stored.
  TFSaisie *s = saisie(f);
  ASSERT_NE(s, nullptr);
  clique(s->OK);
  ASSERT_EQ(vcl::test::Derniere<TFSaisie>(), nullptr);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(references(f), attendues);
  f->Close();
}

TEST_F(FenReferencesTest, ToutRetirerEtRefusDeLaBase) {
  int const idlv = note({"CMD-1", "CMD-2", "CMD-3"});
  TFReferences *f = ouvre(idlv);
  EXPECT_EQ(references(f), (V{L"CMD-1", L"CMD-2", L"CMD-3"}));

  // The same reference twice on a note: the database refuses it.
  TFSaisie *s = saisie(f);
  ASSERT_NE(s, nullptr);
  s->Saisie->SetText(L"CMD-2");
  s->validate();
  vcl::test::Traite();
  EXPECT_FALSE(fermeMessage().first.empty()) << "the refusal is shown";
  EXPECT_EQ(references(f).size(), 3u);

  clique(f->Tous);
  EXPECT_TRUE(f->Retirer->Enabled());
  clique(f->Retirer);
  auto *q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->LblMessage->Caption(), L"Voulez-vous vraiment supprimer ces 3 référence ?");
  clique(q->Oui);
  EXPECT_TRUE(references(f).empty());
  EXPECT_EQ(enBase(idlv), "");
  clique(f->Aucun);
  EXPECT_FALSE(f->Retirer->Enabled());
  f->Close();
}

// The answer to a reference's insert lost once the server ran it (a relay
// in front of the server): before its COMMIT or at it, the reference is
// stored once and the clerk reads nothing; with no new link to be had,
// the clerk reads the link's error and nothing is stored. Before, the
// insert went again on the new link and met its own row: stored, and the
// clerk read "Impossible de se reconnecter … duplicate key".
TEST_F(FenReferencesTest, UneReponsePerdueEnregistreLaReferenceUneFois) {
  int const idlv = note({});
  struct Cas {
    std::wstring reference;
    std::string marque;  // the statement whose answer is lost
    bool fermer;         // no new link after the loss
    std::pair<std::wstring, std::wstring> message;
    std::string enBase;
  };
  Cas const cas[] = {
      {L"PERDUE-1", "PERDUE-1", false, {}, "PERDUE-1"},
      {L"PERDUE-2", "COMMIT;", false, {}, "PERDUE-1|PERDUE-2"},
      {L"PERDUE-3", "PERDUE-3", true, {L"Erreur de base de données", L"Impossible de se reconnecter au serveur"},
       "PERDUE-1|PERDUE-2"},
  };
  for (Cas const &c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.reference));
    auto const relais = zyl::test::relaisDeTest();
    zyl::bd::Bdd::reinitialisePourTest();
    zyl::bd::Bdd::InitBD(zyl::test::connecteParRelais(base(), *relais, L"essai"), L"essai");
    TFReferences *f = ouvre(idlv);
    TFSaisie *s = saisie(f);
    ASSERT_NE(s, nullptr);
    s->Saisie->SetText(c.reference);
    relais->perdReponse(c.marque, {}, c.fermer);
    s->validate();
    vcl::test::Traite();
    EXPECT_EQ(relais->pertes(), 1);
    EXPECT_EQ(fermeMessage(), c.message);
    EXPECT_EQ(enBase(idlv), c.enBase);
    if (!c.fermer) {
      EXPECT_EQ(zyl::toUtf8(references(f).back()), zyl::toUtf8(c.reference));
    }
    f->Close();
    vcl::test::Traite();
  }
  zyl::bd::Bdd::reinitialisePourTest();
  zyl::bd::Bdd::InitBD(sgbd_, L"essai");
}

}  // namespace
