// The commands on notes in progress over the test database, driven through
// the form's buttons with the dialogs answered as a user would: deleting
// (open notes only, logged), replanning (never into the past), moving to
// another flow, the proforma journal on the virtual PDF printer, and the
// references and parcels of the current note.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BancEncours.h"
#include "hurnet/button.h"
#include "hurnet/calendar.h"
#include "hurnet/combobox.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "vcl/system/DateTime.h"
#include "vcl/testing/Fiches.h"
#include "zyl/bavrin/flux.h"
#include "zyl/chargeur/FenListeColis.h"
#include "zyl/chargeur/FenReferences.h"
#include "zyl/date.h"
#include "zyl/ihm/Choix.h"
#include "zyl/ihm/DialoguesChoix.h"
#include "zyl/test/Veille.h"
#include "zyltest/Outils.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;
using V = std::vector<std::wstring>;
using vcl::test::RepondeurFiches;

// Answers: the message shown, kept as (title, text), then closed.
vcl::test::Reponse noteMessage(std::pair<std::wstring, std::wstring>& vu) {
  return [&vu](vcl::TCustomForm* f) {
    auto* m = dynamic_cast<TFZYLMessage*>(f);
    ASSERT_NE(m, nullptr) << toUtf8(f->Name());
    vu = {m->Titre->Caption(), m->LblMessage->Caption()};
    m->validate();
  };
}

// Answers: the question's text kept, then Oui or Non clicked.
vcl::test::Reponse repondQuestion(std::wstring& texte, bool oui) {
  return [&texte, oui](vcl::TCustomForm* f) {
    auto* q = dynamic_cast<TFQuestion*>(f);
    ASSERT_NE(q, nullptr) << toUtf8(f->Name());
    texte = q->LblMessage->Caption();
    (oui ? q->Oui : q->Non)->Click();
  };
}

// Answers: that day chosen in the calendar, then validated.
vcl::test::Reponse choisitJour(date const& jour) {
  return [jour](vcl::TCustomForm* f) {
    auto* d = dynamic_cast<TFDate*>(f);
    ASSERT_NE(d, nullptr) << toUtf8(f->Name());
    d->Calendrier->SetDate(vcl::EncodeDate(jour.getAnnee(), jour.getMois(), jour.getJour()));
    d->Valider->Click();
  };
}

class ActionsLVEnCours : public AvecEncours<ActionsLVEnCours> {
 protected:
  void SetUp() override {
    AvecEncours::SetUp();
    fs::path const listes = toUtf8(chemins::get(L"listes"));
    for (char const* nom : {"MagicConteneurChargeur.xml", "MagicReference.xml"}) {
      fs::copy_file(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/listes" / nom, listes / nom,
                    fs::copy_options::overwrite_existing);
    }
  }

  // One open note of the flow Messagerie printed at the depot for each of
  // these consignees (their numbers into `numeros` when given), then the
  // form over them, sorted by consignee.
  TFLVEnCours* ouvreSur(std::vector<std::string> const& destinataires, V* numeros = nullptr) {
    for (std::string const& nom : destinataires) {
      std::wstring const numero = note("Messagerie", "Dépôt", nom);
      if (numeros != nullptr) numeros->push_back(numero);
    }
    TFLVEnCours* f = ouvre();
    f->Tri->SetText(L"Destinataire");
    vcl::test::Traite();
    return f;
  }
  // Checks the rows of these consignees, nothing else.
  static void coche(TFLVEnCours* f, V const& noms) {
    clique(f->Aucun);
    V const tous = champs(f, L"destinataire_nom");
    for (std::wstring const& nom : noms) {
      auto const i = std::find(tous.begin(), tous.end(), nom) - tous.begin();
      ASSERT_LT(i, static_cast<long>(tous.size())) << toUtf8(nom);
      f->Liste->SetChecked(static_cast<int>(i), true);
    }
    vcl::test::Traite();
  }
  static std::string consignes() {
    return valeur("SELECT string_agg(destinataire_nom, ',' ORDER BY destinataire_nom) FROM vuelv");
  }
  static std::string prevue(std::string const& nom) {
    return valeur("SELECT dateclotureprevue::date - current_date FROM vuelv WHERE destinataire_nom = '" + nom + "'");
  }
};

TEST_F(ActionsLVEnCours, SupprimeLesSeulesLettresOuvertesEtLesJournalise) {
  V numeros;
  TFLVEnCours* f = ouvreSur({"ALICE", "BRUNO", "CHLOE", "DAVID", "EMILE"}, &numeros);
  std::wstring const &alice = numeros[0], &bruno = numeros[1], &chloe = numeros[2], &david = numeros[3];
  {
    RepondeurFiches repondeur;
    f->SupprimerClick(f->Supprimer);
    vcl::test::Traite();
    EXPECT_EQ(repondeur.Vues(), 0) << "no question without a checked note";
  }

  // One note: the button, the question, and "non" changes nothing.
  coche(f, {L"ALICE"});
  ASSERT_TRUE(f->Supprimer->Enabled());
  std::wstring question;
  {
    RepondeurFiches repondeur;
    repondeur.Puis(repondQuestion(question, false));
    clique(f->Supprimer);
    vcl::test::Traite();
    EXPECT_TRUE(repondeur.Epuise());
  }
  EXPECT_EQ(question, L"Voulez-vous vraiment supprimer cette lettre de voiture ?");
  EXPECT_EQ(consignes(), "ALICE,BRUNO,CHLOE,DAVID,EMILE");
  EXPECT_FALSE(journal.contient(L"Suppression")) << journal.brut();

  // One open and one closed since the list was read: only the open one
  // goes, and only it is logged.
  coche(f, {L"ALICE", L"BRUNO"});
  EXPECT_FALSE(f->Supprimer->Enabled()) << "the button waits for a single note";
  execute("UPDATE lv SET datecloture = now() WHERE numero = '" + toUtf8(bruno) + "'");
  {
    RepondeurFiches repondeur;
    repondeur.Puis(repondQuestion(question, true));
    f->SupprimerClick(f->Supprimer);
    vcl::test::Traite();
    EXPECT_TRUE(repondeur.Epuise());
  }
  EXPECT_EQ(question, L"Voulez-vous vraiment supprimer ces 2 lettres de voiture ?");
  EXPECT_EQ(consignes(), "BRUNO,CHLOE,DAVID,EMILE");
  EXPECT_TRUE(journal.contient(L"INFO Suppression de la lettre de voiture " + alice)) << journal.brut();
  EXPECT_FALSE(journal.contient(bruno)) << journal.brut();
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"CHLOE", L"DAVID", L"EMILE"})) << "reloaded";

  // Two open notes: one line naming both, in list order, a blank after each.
  coche(f, {L"DAVID", L"CHLOE"});
  {
    RepondeurFiches repondeur;
    repondeur.Puis(repondQuestion(question, true));
    f->SupprimerClick(f->Supprimer);
    vcl::test::Traite();
  }
  EXPECT_EQ(consignes(), "BRUNO,EMILE");
  std::wstring const attendue = L"INFO Suppression des lettres de voiture " + chloe + L" " + david + L" ";
  auto const lignes = journal.lignes();
  EXPECT_EQ(std::count_if(lignes.begin(), lignes.end(),
                          [&](std::wstring const& l) {
                            return l.size() >= attendue.size() &&
                                   l.compare(l.size() - attendue.size(), attendue.size(), attendue) == 0;
                          }),
            1)
      << journal.brut();
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"EMILE"}));
  f->Close();
}

TEST_F(ActionsLVEnCours, ReplanifieAPartirDAujourdhuiJamaisDansLePasse) {
  TFLVEnCours* f = ouvreSur({"ALICE", "BRUNO"});

  // Nothing checked: every note, planned for tomorrow, leaves the notes due.
  {
    RepondeurFiches repondeur;
    repondeur.Puis(choisitJour(date() + 1));
    clique(f->Replanifier);
    vcl::test::Traite();
    EXPECT_TRUE(repondeur.Epuise());
  }
  EXPECT_EQ(prevue("ALICE"), "1");
  EXPECT_EQ(prevue("BRUNO"), "1");
  EXPECT_TRUE(champs(f).empty());
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE datemodification > now() - interval '1 minute'"), "2");

  // Shown again, one of them back to today.
  clique(f->MasquerLesLvPlanifiees);
  ASSERT_EQ(champs(f).size(), 2u);
  coche(f, {L"BRUNO"});
  {
    RepondeurFiches repondeur;
    repondeur.Puis(choisitJour(date()));
    clique(f->Replanifier);
    vcl::test::Traite();
  }
  EXPECT_EQ(prevue("ALICE"), "1");
  EXPECT_EQ(prevue("BRUNO"), "0");

  // Yesterday is refused and changes nothing; the notes checked stay so.
  clique(f->Aucun);
  std::pair<std::wstring, std::wstring> message;
  {
    RepondeurFiches repondeur;
    repondeur.Puis(choisitJour(date::Hier())).Puis(noteMessage(message));
    clique(f->Replanifier);
    vcl::test::Traite();
    vcl::test::Traite();
    EXPECT_TRUE(repondeur.Epuise());
  }
  EXPECT_EQ(message.first, L"Erreur");
  EXPECT_EQ(message.second, L"Il est impossible de planifier une expédition pour le passé.");
  EXPECT_EQ(prevue("ALICE"), "1");
  EXPECT_EQ(prevue("BRUNO"), "0");
  EXPECT_EQ(f->Liste->SelectedCount(), 2) << "every note was checked for the choice";

  // Cancelled: nothing either.
  {
    RepondeurFiches repondeur;
    repondeur.Puis(vcl::test::CliqueSur(L"Annuler"));
    clique(f->Replanifier);
    vcl::test::Traite();
  }
  EXPECT_EQ(prevue("ALICE"), "1");
  EXPECT_EQ(prevue("BRUNO"), "0");
  f->Close();
}

TEST_F(ActionsLVEnCours, ChangerDeFluxCreeLeFluxStatiqueManquant) {
  TFLVEnCours* f = ouvreSur({"ALICE", "BRUNO"});
  ASSERT_EQ(valeur("SELECT count(*) FROM fluxstatique WHERE libelle = 'Express'"), "0");
  std::vector<std::wstring> offerts;
  auto choisit = [&offerts](std::wstring const& libelle) -> vcl::test::Reponse {
    return [&offerts, libelle](vcl::TCustomForm* fiche) {
      auto* d = dynamic_cast<TFDlgObjetMetier*>(fiche);
      ASSERT_NE(d, nullptr) << toUtf8(fiche->Name());
      offerts.clear();
      for (int i = 0; i < d->Liste->GetItems()->Count(); ++i) offerts.push_back(d->Liste->GetItems()->Strings(i));
      d->Liste->SetItemIndex(d->Liste->GetItems()->IndexOf(libelle));
      d->Valider->Click();
    };
  };

  // Nothing checked: the choice opens, the flow chosen changes nothing.
  {
    RepondeurFiches repondeur;
    repondeur.Puis(choisit(L"Express"));
    clique(f->ChangerFlux);
    vcl::test::Traite();
    EXPECT_TRUE(repondeur.Epuise());
  }
  EXPECT_EQ(offerts, (V{L"Express", L"Messagerie"})) << "the sender's flows by label";
  EXPECT_EQ(valeur("SELECT count(*) FROM fluxstatique WHERE libelle = 'Express'"), "0");

  coche(f, {L"BRUNO"});
  {
    RepondeurFiches repondeur;
    repondeur.Puis(choisit(L"Express"));
    clique(f->ChangerFlux);
    vcl::test::Traite();
  }
  EXPECT_EQ(valeur("SELECT impression FROM fluxstatique WHERE libelle = 'Express'"), "Locale");
  EXPECT_EQ(valeur("SELECT string_agg(destinataire_nom || ':' || flux, ',' ORDER BY destinataire_nom) FROM vuelv"),
            "ALICE:Messagerie,BRUNO:Express");
  EXPECT_EQ(f->Liste->SelectedCount(), 0) << "reloaded";
  f->Close();
}

TEST_F(ActionsLVEnCours, JournalProformaDeToutesLesLettres) {
  V numeros;
  TFLVEnCours* f = ouvreSur({"ALICE", "BRUNO", "CHLOE", "DAVID"}, &numeros);
  std::wstring question;
  {
    RepondeurFiches repondeur;
    repondeur.Puis(repondQuestion(question, false));
    clique(f->Journal);
    vcl::test::Traite();
  }
  EXPECT_EQ(question, L"Voulez-vous vraiment imprimer un journal proforma composé de ces 4 lettres de voiture ? ");
  EXPECT_TRUE(documents().empty());

  clique(f->Aucun);
  {
    RepondeurFiches repondeur;
    // The progress window comes and goes by itself.
    repondeur.Puis(repondQuestion(question, true)).Puis([](vcl::TCustomForm*) {});
    clique(f->Journal);
    vcl::test::Traite();
    std::wstring noms;
    for (std::wstring const& n : repondeur.Noms()) noms += n + L" ";
    EXPECT_EQ(noms, L"FQuestion FAttente ");
  }
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
  auto const pdf = documents("Journal proforma (4 lettres de voiture)");
  ASSERT_EQ(pdf.size(), 1u);
  EXPECT_NE(lance({"pdfinfo", pdf[0].string()}).find("Journal proforma (4 lettres de voiture)"), std::string::npos);
  std::string const texte = textePdf(pdf[0]);
  for (std::wstring const& n : numeros) EXPECT_NE(texte.find(toUtf8(n)), std::string::npos) << texte;
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE dateimpression IS NOT NULL"), "0") << "nothing stamped";
  EXPECT_EQ(f->Liste->SelectedCount(), 4) << "not reloaded: the notes stay checked";
  png(f, "chargeur_lvencours_actions.png");
  f->Close();
}

TEST_F(ActionsLVEnCours, ReferencesEtColisDeLaLigneCourante) {
  TFLVEnCours* f = ouvreSur({"ALICE", "BRUNO"});
  {
    RepondeurFiches repondeur;
    ASSERT_EQ(f->Liste->ItemIndex(), -1);
    clique(f->Reference);
    clique(f->Conteneurs);
    EXPECT_EQ(repondeur.Vues(), 0) << "no current note";
  }
  // The current row is the one checked last, whatever else is checked.
  coche(f, {L"ALICE", L"BRUNO"});
  int const bruno = std::stoi(valeur("SELECT id FROM vuelv WHERE destinataire_nom = 'BRUNO'"));
  int vuReferences = 0, vuColis = 0;
  bool boutonsColis = false;
  {
    RepondeurFiches repondeur;
    repondeur.Puis([&](vcl::TCustomForm* fiche) {
      auto* r = dynamic_cast<TFReferences*>(fiche);
      ASSERT_NE(r, nullptr);
      vuReferences = r->idlv;
      r->Close();
    });
    repondeur.Puis([&](vcl::TCustomForm* fiche) {
      auto* c = dynamic_cast<TFListeColis*>(fiche);
      ASSERT_NE(c, nullptr);
      vuColis = c->idlv;
      boutonsColis = c->Supprimer->Visible() && c->Imprimer->Visible();
      c->Close();
    });
    clique(f->Reference);
    vcl::test::Traite();
    note("Messagerie", "Dépôt", "CHLOE");
    clique(f->Conteneurs);
    vcl::test::Traite();
    EXPECT_TRUE(repondeur.Epuise());
  }
  EXPECT_EQ(vuReferences, bruno);
  EXPECT_EQ(vuColis, bruno);
  EXPECT_TRUE(boutonsColis);
  EXPECT_EQ(champs(f).size(), 2u) << "closing the parcels without validating does not reload";
  EXPECT_TRUE(f->Enabled());
  f->Close();
}

// Each command that changes a note (or its parcels) that another
// workstation, cut off in the middle of its save, holds: deleting it,
// replanning it, moving it to another flow, adding a reference, deleting a
// parcel. Each gives up after the bound "zyl.attente_verrous" sets, the
// clerk reads who holds the note and what was not done, and nothing
// changes. Before, each waited on the window's thread without a word, for
// as long as the other session lived (here until the watch ends it).
TEST_F(ActionsLVEnCours, UneLettreRetenueParUnAutrePosteNeFigePasLesCommandes) {
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  NoteDeTest n;
  n.destinataireNom = "ALICE";
  n.colis.assign(2, NoteDeTest::Colis{});
  int const id = creeNote(connexion(), n);
  TFLVEnCours* f = ouvre();
  coche(f, {L"ALICE"});
  auto const express = [] {
    for (auto const& flux : bavrin::flux::Liste(bd::Bdd::BD()))
      if (flux->get(L"libelle").Chaine() == L"Express") return flux;
    return boost::shared_ptr<metier::Objet>();
  }();
  ASSERT_TRUE(express);
  using Vu = std::pair<std::wstring, std::wstring>;
  // Each command, then the message it shows (read before its dialog
  // closes).
  auto const surLaListe = [&](std::function<void()> commande) {
    return [this, commande] {
      commande();
      vcl::test::Traite();
      return fermeMessage();
    };
  };
  auto const references = [&] {
    auto* r = new TFReferences(id);
    r->ShowLocalModal(f, vcl::TNotifyEvent());
    vcl::test::Traite();
    r->ajouteReference(L"CMD-9");
    vcl::test::Traite();
    Vu const vu = fermeMessage();
    r->Close();
    vcl::test::Traite();
    return vu;
  };
  auto const colis = [&] {
    auto* c = new TFListeColis(id, true, true);
    c->ShowLocalModal(f, vcl::TNotifyEvent());
    vcl::test::Traite();
    c->Liste->SetChecked(0, true);
    c->supprimeSelection(c->Supprimer);
    vcl::test::Traite();
    Vu const vu = fermeMessage();
    c->Close();
    vcl::test::Traite();
    return vu;
  };
  struct {
    char const* commande;
    char const* tenu;  // what the other workstation holds
    std::function<Vu()> lance;
    std::wstring rien;
  } const cas[] = {
      {"delete", "lv", surLaListe([&] { f->supprimeSelection(f->Supprimer); }), L"rien n'a été supprimé"},
      {"replan", "lv", surLaListe([&] { f->replanifieSelection(date() + 1); }), L"rien n'a été modifié"},
      {"change flow", "lv", surLaListe([&] { f->changeFluxSelection(express); }), L"rien n'a été modifié"},
      {"add a reference", "lv", references, L"rien n'a été enregistré"},
      {"delete a parcel", "conteneur", colis, L"rien n'a été supprimé"},
  };
  auto const etat = [] {
    return valeur("SELECT concat_ws('|', l.idflux, l.dateclotureprevue, (SELECT count(*) FROM conteneur), "
                  "(SELECT count(*) FROM commande)) FROM lv l");
  };
  std::string const avant = etat();
  for (auto const& c : cas) {
    SCOPED_TRACE(c.commande);
    Connexion poste = base().connecte();
    poste.execute(std::string("BEGIN; SELECT 1 FROM ") + c.tenu + " FOR UPDATE");
    Vu vu;
    {
      Veille garde(std::chrono::seconds(20), [] { termineCeQuiEstAttendu(base()); });
      vu = c.lance();
      EXPECT_FALSE(garde.arrete()) << "the command waited for the other workstation";
    }
    // What is held, as the clerk reads it.
    std::wstring const objet = std::string(c.tenu) == "lv" ? L"des lettres de voiture" : L"des colis";
    EXPECT_EQ(vu, (Vu{L"Attente dépassée", L"Un autre poste retient " + objet +
                                               L" que cette opération attend (son lien avec le serveur est "
                                               L"peut-être coupé) : " +
                                               c.rien + L". Réessayez dans quelques minutes."}));
    poste.execute("ROLLBACK");
    EXPECT_EQ(etat(), avant) << "nothing changed";
  }
  f->Close();
}

}  // namespace
}  // namespace zyl::test
