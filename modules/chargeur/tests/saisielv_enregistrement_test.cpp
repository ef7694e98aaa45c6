// Saving a consignment note from the entry form over the test database:
// the rows written in one transaction, the parcels stamped and their
// labels printed on a virtual PDF printer, the clerk told by the status
// line, the failures that store nothing, the declared-value question, the
// checks, the weights, and the typed address kept in the address book.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "Banc.h"
#include "SaisieLV.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/checkbox.h"
#include "hurnet/combobox.h"
#include "hurnet/datepicker.h"
#include "hurnet/edit.h"
#include "hurnet/listbox.h"
#include "hurnet/listview.h"
#include "hurnet/panel.h"
#include "hurnet/radiobutton.h"
#include "hurnet/spinedit.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/DateTime.h"
#include "vcl/system/Strings.h"
#include "vcl/testing/Doubles.h"
#include "vcl/testing/Fiches.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/chargeur/FenAdresse.h"
#include "zyl/chargeur/FenSaisieLV.h"
#include "zyl/chargeur/FenTiers.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/ihm/Listes.h"
#include "zyl/ihm/Statut.h"
#include "zyl/listevilles.h"
#include "zyl/test/ImportArrete.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/PostesEnsemble.h"
#include "zyl/test/RelaisPostgres.h"
#include "zyl/test/Veille.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Horloge.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;
using Vu = std::pair<std::wstring, std::wstring>;

// What the program's status line is told while the object lives.
class EcouteStatut : public zyl::observateur {
 public:
  EcouteStatut() { zyl::ihm::statut::observateurs().abonne(this); }
  ~EcouteStatut() { zyl::ihm::statut::observateurs().resilie(this); }
  EcouteStatut(EcouteStatut const&) = delete;
  EcouteStatut& operator=(EcouteStatut const&) = delete;
  void Message(zyl::MsgObs const& m) const override { messages.push_back(m.texte); }
  void Avancement(int) override {}
  void Annule() override {}
  mutable std::vector<std::wstring> messages;
};

class FenSaisieLVEnregistrementTest : public zyl::test::AvecFichesChargeur<FenSaisieLVEnregistrementTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    execute("DELETE FROM lv");
    zyl::test::ecritVilles({"75001 PARIS", "69002 LYON", "38100 GRENOBLE"});
    // The demo's label, printed on a virtual printer of the test.
    fs::create_directories(pdf_.chemin() / "ETIQ");
    ::setenv("ZYL_PDF_PRINTERS", ("ETIQ=" + (pdf_.chemin() / "ETIQ").string()).c_str(), 1);
    vcl::Printer()->Refresh();
    fs::path const etats(zyl::toUtf8(zyl::chemins::get(L"etats")));
    fs::create_directories(etats);
    {
      zyl::etats::EtatVCL etiquette(
          zyl::test::versWide(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/etats/etiquette.xml"),
          nullptr);
      etiquette.setImprimante(L"ETIQ");
      etiquette.Sauve(zyl::test::versWide(etats / "etiquette.xml"));
    }
    regle(L"etats", L"etiquette", L"etiquette.xml");
    regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  }
  void TearDown() override {
    ::unsetenv("ZYL_PDF_PRINTERS");
    vcl::Printer()->Refresh();
    AvecFichesChargeur::TearDown();
  }

  static TFSaisieLV* ouvre() { return zyl::test::ouvreSaisieLV(); }
  // The form filled for DEST001 with one parcel entry.
  TFSaisieLV* prete(int nombre = 1, double kilos = 2.5) {
    TFSaisieLV* f = ouvre();
    remplit(f, nombre, kilos);
    return f;
  }
  static void remplit(TFSaisieLV* f, int nombre = 1, double kilos = 2.5,
                      std::wstring const& destinataire = L"DEST001") {
    f->Destinataire->SetText(destinataire);
    f->NbColis->SetValue(nombre);
    f->Poids->SetValue(kilos);
    f->Marchandise->SetText(L"Textile");
  }
  static void valide(TFSaisieLV* f) {
    f->ValiderClick(f->Valider);
    vcl::test::Traite();
  }
  // Validates, answering "Non" to a question should one come; how many
  // forms were shown.
  static int valideEtCompteLesQuestions(TFSaisieLV* f) {
    vcl::test::RepondeurFiches repondeur;
    repondeur.Puis(vcl::test::CliqueSur(L"Non"));
    valide(f);
    return repondeur.Vues();
  }
  // Validates the address form, which closes, else the test fails with
  // the message it shows.
  void valideAdresse(TFAdresse* a) {
    clique(a->Valider);
    EXPECT_EQ(vcl::test::Derniere<TFAdresse>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  }
  // Types a text at the end of the address form's label, then validates.
  void valideLibelle(TFAdresse* a, std::wstring const& suite) {
    focus(a->Libelle);
    vcl::test::Touche(Qt::Key_End);
    vcl::test::Tape(suite);
    valideAdresse(a);
  }
  // Shows a dialog over the parent form, as its openers do.
  template <class Fiche>
  Fiche* montre(Fiche* fiche) {
    fiche->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
    vcl::test::Traite();
    return fiche;
  }
  // The book's consignee of that reference, and its only address, loaded
  // as the forms load them.
  boost::shared_ptr<zyl::bavrin::destinataire> destinataire(std::wstring const& reference) {
    for (auto const& d : zyl::bavrin::destinataire::Liste(sgbd_, {}, L"", L"", L"")) {
      if (d->get(L"reference").Chaine() == reference) return d;
    }
    ADD_FAILURE() << "no consignee " << zyl::toUtf8(reference);
    return {};
  }
  boost::shared_ptr<zyl::bavrin::adresse> adresseDe(std::wstring const& reference) {
    auto const d = destinataire(reference);
    if (!d) return nullptr;
    auto const liste = zyl::bavrin::adresse::Liste(sgbd_, static_cast<int>(d->get(L"id").Entier()));
    if (liste.size() != 1) ADD_FAILURE() << liste.size() << " addresses for " << zyl::toUtf8(reference);
    return liste.empty() ? nullptr : boost::dynamic_pointer_cast<zyl::bavrin::adresse>(liste.front());
  }
  // The PDF files the label printer wrote, oldest first.
  std::vector<fs::path> pdfs() const {
    std::vector<fs::path> v;
    for (auto const& e : fs::directory_iterator(pdf_.chemin() / "ETIQ")) v.push_back(e.path());
    std::sort(v.begin(), v.end(), [](fs::path const& a, fs::path const& b) {
      return fs::last_write_time(a) < fs::last_write_time(b) ||
             (fs::last_write_time(a) == fs::last_write_time(b) && a < b);
    });
    return v;
  }
  static void fermeFiche(TFSaisieLV* f) { zyl::test::fermeSaisieLV(f); }
  // Chooses a consignee with the keys and leaves the field with Tab, as a
  // clerk does, which loads its addresses whatever the setting.
  static void choisitAuClavier(TFSaisieLV* f, std::wstring const& reference) {
    focus(f->Destinataire);
    vcl::test::Tape(reference);
    vcl::test::Touche(Qt::Key_Tab);
    vcl::test::Traite();
    ASSERT_NE(f->Destinataire->GetItemIndex(), -1) << zyl::toUtf8(reference);
  }
  // The company, its first line and its town typed with keys into the
  // consignee form, which is then validated.
  static void valideSociete(TFTiers* t, std::wstring const& raison, std::wstring const& ligne1,
                            std::wstring const& ville) {
    focus(t->raisonsociale);
    vcl::test::Tape(raison);
    focus(t->ligne1);
    vcl::test::Tape(ligne1);
    focus(t->ville);
    vcl::test::Tape(ville);
    vcl::test::Touche(Qt::Key_Tab);
    vcl::test::Traite();
    clique(t->Valider);
  }
  // "Textile" typed as the goods and the note validated to a consignee at
  // its own address, which asks nothing: the consignee the last note
  // stored (reference|name|line 1|postcode|town).
  std::string valideVersSonAdresse(TFSaisieLV* f) {
    focus(f->Marchandise);
    vcl::test::Tape(L"Textile");
    clique(f->Valider);
    EXPECT_EQ(vcl::test::Derniere<TFQuestion>(), nullptr) << "the consignee's own address: nothing asked";
    return valeur("SELECT concat_ws('|', destinataire_reference, destinataire_nom, destinataire_ligne1, "
                  "destinataire_codepostal, destinataire_ville) FROM vuelv ORDER BY id DESC LIMIT 1");
  }
  // Types over what a field holds, as a clerk does.
  static void tapeSur(vcl::TWinControl* champ, std::wstring const& texte) {
    focus(champ);
    vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
    vcl::test::Tape(texte);
  }
  // The demo's form (no default goods) filled with keys for one parcel of
  // the default weight to that consignee, with a new address of that label
  // typed over the address choice.
  static void remplitNouvelleAdresse(TFSaisieLV* f, std::wstring const& libelle) {
    choisitAuClavier(f, L"DEST001");
    tapeSur(f->Adresse, libelle);
    tapeSur(f->AdresseLigne1, L"1 PLACE BELLECOUR");
    ASSERT_EQ(f->Adresse->GetItemIndex(), -1) << "a new address";
    ASSERT_EQ(f->Adresse->Text(), libelle);
    ASSERT_EQ(f->AdresseLigne1->Text(), L"1 PLACE BELLECOUR");
    focus(f->Marchandise);
    vcl::test::Tape(L"Textile");
  }
  // DEST001 chosen with the keys, "Textile" typed as the goods.
  static void pourDEST001(TFSaisieLV* f) {
    choisitAuClavier(f, L"DEST001");
    focus(f->Marchandise);
    vcl::test::Tape(L"Textile");
  }
  // Pasted with Ctrl+V, or typed with keys, into the focused field.
  static void entre(std::wstring const& texte, bool collee) {
    if (collee) {
      colle(texte);
    } else {
      vcl::test::Tape(texte);
    }
  }
  // The demo's settings with the parcel's tag shown, on the row of the
  // weight's choice.
  static void reglagesDeLaDemoAvecLeTagDuColis() {
    reglagesDeLaDemo();
    regle(L"saisieLv", L"tagConteneur", L"1");
    regle(L"poids", L"choixsaisie", L"1");
  }
  static std::string lignes(std::string const& table) { return valeur("SELECT count(*) FROM " + table); }
  // Nothing of a note anywhere.
  static void rienDEnregistre() {
    for (char const* table : {"lv", "conteneur", "commande", "optionlv"}) EXPECT_EQ(lignes(table), "0") << table;
  }

  zyl::test::DossierTemporaire pdf_{"pdf"};
};

TEST_F(FenSaisieLVEnregistrementTest, NoteColisEtEtiquettes) {
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  TFSaisieLV* f = prete(3, 2.5);
  EXPECT_EQ(f->AdresseLigne1->Text(), L"4 RUE VICTOR HUGO");
  f->LivHayon->SetChecked(true);
  f->LivSamedi->SetChecked(true);
  f->Reference->SetText(L"R2");
  f->PlusClick(f->Plus);
  f->Reference->SetText(L"R1");
  f->Instructions->SetText(L"Sonner deux fois");
  f->Message->SetText(L"Fragile");
  png(f, "chargeur_saisielv_remplie.png");
  valide(f);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << "no message, no question: the address is unchanged";
  EXPECT_EQ(valeur("SELECT concat_ws('|', destinataire_nom, destinataire_ligne1, destinataire_codepostal, "
                   "destinataire_ville, expediteur_libelle, flux, instructions, message, nbcolis, poidstotal) "
                   "FROM vuelv"),
            "M. DUPONT Jean|4 RUE VICTOR HUGO|69002|LYON|Siège|Express|Sonner deux fois|Fragile|3|2500");
  EXPECT_EQ(valeur("SELECT string_agg(poidsdeclare::text, ',' ORDER BY id) FROM conteneur"), "834,833,833")
      << "the group's weight, the remainder on the first";
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NULL"), "0");
  EXPECT_EQ(valeur("SELECT string_agg(reference, ',' ORDER BY reference) FROM commande"), "R1,R2");
  EXPECT_EQ(valeur("SELECT string_agg(o.code, ',' ORDER BY o.code) FROM optionlv ol JOIN option o ON o.id = ol.idoption"),
            "HAY,LSA");
  // The form is empty for the next note.
  EXPECT_EQ(f->Destinataire->Text(), L"");
  EXPECT_TRUE(f->lignesColis.empty());
  EXPECT_EQ(f->References->GetItems()->Count(), 0);
  EXPECT_TRUE(f->LivHayon->Checked()) << "the options stay";
  EXPECT_EQ(f->Instructions->Text(), L"");
  // The texts of the note join the sender's lists, each once.
  EXPECT_EQ(valeur("SELECT string_agg(libelle, ',' ORDER BY libelle) FROM instructions"),
            "Livrer avant 12h,Sonner deux fois");
  EXPECT_EQ(valeur("SELECT string_agg(libelle, ',' ORDER BY libelle) FROM marchandise"), "Pièces détachées,Textile");
  EXPECT_EQ(lignes("operateur"), "1") << "an empty operator is not kept";
  EXPECT_EQ(zyl::test::infosPdf(pdfs().at(0)).pages, 3);
  EXPECT_NE(zyl::test::textePdf(pdfs().at(0)).find("3/3"), std::string::npos);

  // Two more parcels with the same addresses and flow join that note.
  remplit(f, 2);
  valide(f);
  EXPECT_EQ(lignes("lv"), "1");
  EXPECT_EQ(lignes("conteneur"), "5");
  auto const fichiers = pdfs();
  ASSERT_EQ(fichiers.size(), 2u);
  std::string const texte = zyl::test::textePdf(fichiers[1]);
  EXPECT_NE(texte.find("4/5"), std::string::npos) << texte;
  EXPECT_NE(texte.find("5/5"), std::string::npos) << texte;
  EXPECT_EQ(texte.find("3/5"), std::string::npos) << "printed parcels are not printed again";
  // The demo's label carries the parcel number as a Code 128 and as a QR
  // code.
  std::vector<std::string> attendus;
  for (auto const& ligne : connexion().execute("SELECT numero FROM conteneur ORDER BY id OFFSET 3")) {
    attendus.push_back("CODE-128:" + ligne.at(0).value_or(""));
    attendus.push_back("QR-Code:" + ligne.at(0).value_or(""));
  }
  auto lus = zyl::test::decodePdf(fichiers[1]);
  std::sort(lus.begin(), lus.end());
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(lus, attendus);
  fermeFiche(f);
}

// The clerk is told the note is saved, by its number; the demo's label
// gives each parcel's weight in kilograms as the clerk writes it.
TEST_F(FenSaisieLVEnregistrementTest, LeCommisEstPrevenuEtLEtiquetteDitLePoidsEnKilos) {
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  EcouteStatut statut;
  TFSaisieLV* f = prete(2, 12.5);
  valide(f);
  std::string const numero = valeur("SELECT numero FROM lv");
  EXPECT_EQ(statut.messages, std::vector<std::wstring>{L"Lettre de voiture " + zyl::toUtf16(numero) + L" enregistrée."});
  EXPECT_EQ(valeur("SELECT string_agg(poidsdeclare::text, ',' ORDER BY id) FROM conteneur"), "6250,6250");
  std::string const texte = zyl::test::textePdf(pdfs().at(0));
  std::size_t fois = 0;
  for (std::size_t i = texte.find("6,25 kg"); i != std::string::npos; i = texte.find("6,25 kg", i + 1)) ++fois;
  EXPECT_EQ(fois, 2u) << texte;
  EXPECT_EQ(texte.find("6.25"), std::string::npos) << texte;
  fermeFiche(f);
}

TEST_F(FenSaisieLVEnregistrementTest, UnEchecDansLaTransactionNeLaisseRien) {
  EcouteStatut statut;
  execute("CREATE FUNCTION refuse_colis() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
          "'colis refusé'; END $$;"
          "CREATE TRIGGER refuse_colis BEFORE INSERT ON conteneur FOR EACH ROW EXECUTE FUNCTION refuse_colis()");
  std::string const adresses = lignes("adressestatique");
  TFSaisieLV* f = prete(2);
  valide(f);
  Vu const vu = fermeMessage();
  EXPECT_NE(vu.second.find(L"colis refusé"), std::wstring::npos) << zyl::toUtf8(vu.second);
  rienDEnregistre();
  EXPECT_EQ(lignes("adressestatique"), adresses);
  EXPECT_EQ(f->lignesColis.size(), 1u) << "the entry became the note's group and stays";
  EXPECT_EQ(f->Destinataire->Text(), L"DEST001 - M. DUPONT Jean");

  // The session ended by the server in the middle of the save.
  execute("DROP TRIGGER refuse_colis ON conteneur;"
          "CREATE OR REPLACE FUNCTION refuse_colis() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
          "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$;"
          "CREATE TRIGGER refuse_colis BEFORE INSERT ON conteneur FOR EACH ROW EXECUTE FUNCTION refuse_colis()");
  valide(f);
  Vu const coupe = fermeMessage();
  EXPECT_NE(coupe.second.find(L"La connexion au serveur a été perdue"), std::wstring::npos)
      << zyl::toUtf8(coupe.second);
  rienDEnregistre();

  EXPECT_TRUE(statut.messages.empty()) << "nothing saved, nothing said";

  execute("DROP TRIGGER refuse_colis ON conteneur; DROP FUNCTION refuse_colis()");
  valide(f);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr);
  EXPECT_EQ(statut.messages.size(), 1u);
  EXPECT_EQ(lignes("lv"), "1");
  EXPECT_EQ(lignes("conteneur"), "2") << "stored once";
  fermeFiche(f);
}

// The answer to the save's COMMIT lost once the server committed it: the
// note is saved, stored once, its labels printed once, and the clerk told
// so by the status line, with no message. Before, the clerk read that the
// transaction was cancelled, while the note was stored and its parcels
// stamped, and saved it again.
TEST_F(FenSaisieLVEnregistrementTest, UneReponsePerdueAuCommitLaisseLaNoteEnregistreeEtImprimee) {
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  EcouteStatut statut;
  auto const relais = zyl::test::relaisDeTest();
  zyl::bd::Bdd::reinitialisePourTest();
  zyl::bd::Bdd::InitBD(zyl::test::connecteParRelais(base(), *relais, L"essai"), L"essai");
  TFSaisieLV* f = prete(2);
  relais->perdReponse("COMMIT;");
  valide(f);
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(lignes("lv"), "1");
  EXPECT_EQ(lignes("conteneur"), "2");
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NULL"), "0");
  ASSERT_EQ(pdfs().size(), 1u);
  EXPECT_EQ(zyl::test::infosPdf(pdfs().front()).pages, 2);
  EXPECT_EQ(statut.messages,
            std::vector<std::wstring>{L"Lettre de voiture " + zyl::toUtf16(valeur("SELECT numero FROM lv")) + L" enregistrée."});
  fermeFiche(f);
  zyl::bd::Bdd::reinitialisePourTest();
  zyl::bd::Bdd::InitBD(sgbd_, L"essai");
}

// A workstation cut off in the middle of its save, its session kept by the
// server (a network cut the server never learns of), holds the note its
// save grouped onto only as long as the bound "zyl.inactivite_poste" lets
// its transaction sit idle: the server then ends the session, the note is
// free for another workstation and nothing of the cut save is stored.
// Before, a clerk's transaction had no such bound: the server kept the
// session and its locks for as long as it took to notice the client was
// gone, hours with the system's defaults, and every other save of that
// consignee, closing or import of the sender waited for it.
TEST_F(FenSaisieLVEnregistrementTest, UnPosteCoupeAuMilieuDeSonEnregistrementLacheLaNote) {
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  TFSaisieLV* f = prete(1);
  valide(f);
  ASSERT_EQ(lignes("conteneur"), "1");
  std::string const note = valeur("SELECT id FROM lv");
  auto const relais = zyl::test::relaisDeTest();
  relais->gardeSessionsPerdues(true);
  zyl::bd::Bdd::reinitialisePourTest();
  auto const coupe = zyl::test::connecteParRelais(base(), *relais, L"essai");
  coupe->ExecSQL(L"SET zyl.inactivite_poste = '1s'");
  zyl::bd::Bdd::InitBD(coupe, L"essai");
  zyl::bd::BornePostesDeTravail();
  remplit(f);
  // The answer to the stamps of its labels lost: the save has grouped onto
  // the note, and holds it. The link cannot be made again, so the
  // workstation cannot end its old session itself.
  relais->perdReponse("dateimpression IS NULL AND idlv", {}, true);
  valide(f);
  EXPECT_EQ(relais->pertes(), 1);
  Vu const coupee = fermeMessage();
  EXPECT_NE(coupee.second.find(L"Impossible de se reconnecter au serveur"), std::wstring::npos)
      << zyl::toUtf8(coupee.second);
  zyl::test::Connexion poste = base().connecte();
  poste.execute("SET lock_timeout = '20s'");
  EXPECT_NO_THROW(poste.execute("BEGIN; SELECT 1 FROM lv WHERE id = " + note + " FOR UPDATE; ROLLBACK"))
      << "the note stays held by the cut session";
  EXPECT_EQ(lignes("conteneur"), "1") << "nothing of the cut save stored";
  relais->libereSessionsGardees();
  fermeFiche(f);
  zyl::bd::Bdd::reinitialisePourTest();
  zyl::bd::Bdd::InitBD(sgbd_, L"essai");
}

// A label report that cannot be found stamps no parcel: the note is
// stored, the lookup's error shown, and the labels wait to be printed.
TEST_F(FenSaisieLVEnregistrementTest, ModeleDEtiquetteAbsent) {
  EcouteStatut const statut;
  regle(L"etats", L"etiquette", L"absent.xml");
  TFSaisieLV* f = prete(2);
  valide(f);
  EXPECT_EQ(fermeMessage(),
            (Vu{L"Etat inexistant", L"L'état " + zyl::chemins::get(L"etats") + L"absent.xml n'existe pas."}));
  EXPECT_EQ(lignes("conteneur"), "2");
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NOT NULL"), "0") << "nothing stamped";
  ASSERT_EQ(statut.messages.size(), 1u);
  EXPECT_EQ(statut.messages.front(),
            L"Lettre de voiture " + zyl::toUtf16(valeur("SELECT numero FROM lv")) + L" enregistrée.");
  EXPECT_EQ(f->Destinataire->Text(), L"") << "the form is emptied";
  EXPECT_TRUE(f->lignesColis.empty());
  EXPECT_EQ(vcl::test::Derniere<TFQuestion>(), nullptr) << "no address question";
  EXPECT_EQ(valeur("SELECT count(*) FROM marchandise m JOIN expediteur e ON e.idtiers = m.idexpediteur "
                   "WHERE e.login = 'demo'"),
            "2")
      << "the list values are not remembered";

  // A name that leaves the reports folder is refused the same way, after
  // the note is stored.
  regle(L"etats", L"etiquette", L"../etiquette.xml");
  remplit(f);
  valide(f);
  EXPECT_EQ(fermeMessage(), (Vu{L"Erreur", L"Nom d'état invalide : ../etiquette.xml"}));
  EXPECT_EQ(lignes("conteneur"), "3");
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NOT NULL"), "0") << "nothing stamped";
  EXPECT_TRUE(pdfs().empty());
  fermeFiche(f);
}

TEST_F(FenSaisieLVEnregistrementTest, ValeurDeclaree) {
  TFSaisieLV* f = prete(1);
  f->VD->SetValue(150);
  {
    vcl::test::RepondeurFiches repondeur;
    repondeur.Puis(vcl::test::CliqueSur(L"Non"));
    valide(f);
    EXPECT_EQ(repondeur.Vues(), 1);
  }
  rienDEnregistre();
  EXPECT_EQ(f->VD->GetValue(), 150) << "the entry as it was";
  {
    vcl::test::RepondeurFiches repondeur;
    repondeur.Puis(vcl::test::CliqueSur(L"Oui"));
    valide(f);
    EXPECT_TRUE(repondeur.Epuise());
  }
  EXPECT_EQ(valeur("SELECT valeurdeclaree FROM lv"), "15000");
  fermeFiche(f);
}

TEST_F(FenSaisieLVEnregistrementTest, Verifications) {
  regle(L"operateur", L"obligatoire", L"1");
  regle(L"reference", L"obligatoire", L"1");
  TFSaisieLV* f = ouvre();
  auto refus = [&]() -> std::wstring {
    try {
      f->verifie();
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getTitre()), L"Erreur");
      return e.getMessage();
    }
    return std::wstring(L"<accepté>");
  };
  EXPECT_EQ(refus(), L"L'opérateur est obligatoire.") << "even with the operator hidden";
  f->Operateur->SetText(L"Quai 1");
  EXPECT_EQ(refus(), L"Une référence est obligatoire.");
  f->Reference->SetText(L"R1");
  EXPECT_EQ(refus(), L"Un destinataire est obligatoire.") << "only the first failure";
  f->Destinataire->SetText(L"DEST001");
  f->AdresseLigne1->SetText(L"");
  EXPECT_EQ(refus(), L"La ligne d'adresse est obligatoire.");
  f->AdresseLigne1->SetText(L"4 RUE VICTOR HUGO");
  f->AdresseVille->SetText(L"69002 lyon");
  EXPECT_EQ(refus(), L"La ville est obligatoire.") << "exact, case counts";
  f->AdresseVille->SetText(L"69002 LYON");
  EXPECT_EQ(refus(), L"<accepté>");
  // With the address service for France: a postal code, the list unread.
  f->utiliseBAN = true;
  f->AdresseVille->SetText(L"PARIS");
  EXPECT_EQ(refus(), L"Le code postal est obligatoire.");
  f->AdresseVille->SetText(L"75001 NULLE-PART");
  EXPECT_EQ(refus(), L"<accepté>");
  // (The field's completion would turn a typed FR into the listed fr.)
  f->AdressePays->SetAutoComplete(false);
  f->AdressePays->SetText(L"FR");
  f->AdresseVille->SetText(L"75001 NULLE-PART");
  EXPECT_EQ(refus(), L"La ville est obligatoire.") << "upper-case FR takes the city list";
  f->utiliseBAN = false;
  f->AdressePays->SetText(L"");
  f->AdresseVille->SetText(L"69002 LYON");
  EXPECT_EQ(refus(), L"La ville est obligatoire.") << "no country, no city list";
  zyl::utils::ListeVilles::get()->Charge(zyl::utils::ListeVilles::fichierVilles(L"fr"));
  EXPECT_EQ(refus(), L"Le pays est obligatoire.");
  fermeFiche(f);
}

// The error box covered the field it named: a refused check opens its
// message beside the field.
TEST_F(FenSaisieLVEnregistrementTest, LeRefusSOuvreACoteDuChamp) {
  TFSaisieLV* f = prete(1);
  f->AdresseVille->SetText(L"69002 lyon");
  valide(f);
  auto* m = vcl::test::Derniere<TFZYLMessage>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->LblMessage->Caption(), L"La ville est obligatoire.");
  vcl::TPoint const coin = f->AdresseVille->Parent()->ClientToScreen(
      vcl::TPoint(f->AdresseVille->Left(), f->AdresseVille->Top()));
  vcl::TRect const champ(coin.X, coin.Y, coin.X + f->AdresseVille->Width(), coin.Y + f->AdresseVille->Height());
  vcl::TRect const message = m->BoundsRect();
  EXPECT_TRUE(message.Right <= champ.Left || champ.Right <= message.Left || message.Bottom <= champ.Top ||
              champ.Bottom <= message.Top)
      << "the field stays in view";
  int const dx = std::max({champ.Left - message.Right, message.Left - champ.Right, 0});
  int const dy = std::max({champ.Top - message.Bottom, message.Top - champ.Bottom, 0});
  EXPECT_LE(std::max(dx, dy), 8) << "next to it";
  m->validate();
  vcl::test::Traite();
  fermeFiche(f);
}

TEST_F(FenSaisieLVEnregistrementTest, DateDeCloturePrevue) {
  zyl::test::HorlogeFixe horloge("2026-03-02 10:00:00");
  TFSaisieLV* f = prete(1);
  ASSERT_TRUE(f->pnlLvPlanifiable->Visible());
  f->DateCloturePrevue->SetText(L"01/03/2026");
  valide(f);
  EXPECT_EQ(fermeMessage(),
            (Vu{L"Erreur", L"La date de clôture prévue doit être supérieure ou égale à la date du jour."}));
  rienDEnregistre();
  f->DateCloturePrevue->SetText(L"02/03/2026");
  valide(f);
  EXPECT_EQ(valeur("SELECT to_char(dateclotureprevue, 'YYYY-MM-DD') FROM lv"), "2026-03-02");
  fermeFiche(f);

  // A sender who cannot plan: the picker is hidden and holds no date; the
  // form left open overnight still saves.
  execute("DELETE FROM lv; UPDATE expediteur SET lvplanifiable = false WHERE login = 'demo'");
  f = prete(1);
  EXPECT_FALSE(f->pnlLvPlanifiable->Visible());
  horloge.avance(std::chrono::hours(24));
  valide(f);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr);
  EXPECT_EQ(lignes("lv"), "1");
  execute("UPDATE expediteur SET lvplanifiable = true WHERE login = 'demo'");
  fermeFiche(f);
}

TEST_F(FenSaisieLVEnregistrementTest, PoidsSaisis) {
  struct Cas {
    int nombre;
    double kilos;
    bool unitaire;
    char const* poids;  // the parcels' weights, or nullptr when refused
  } const cas[] = {
      {1, 1.005, false, "1005"},
      {3, 1.005, false, "335,335,335"},
      {3, 1.005, true, "1005,1005,1005"},
      {9999, 9999, true, nullptr},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(::testing::Message() << c.nombre << " x " << c.kilos << (c.unitaire ? " unit" : " total"));
    execute("DELETE FROM lv");
    TFSaisieLV* f = prete();
    f->limiteColis = 0;
    f->NbColis->SetValue(c.nombre);
    f->Poids->SetValue(c.kilos);
    (c.unitaire ? f->Unitaire : f->Total)->SetChecked(true);
    valide(f);
    if (c.poids == nullptr) {
      EXPECT_EQ(fermeMessage(), (Vu{L"Erreur", L"Le poids est trop élevé."}));
      rienDEnregistre();
    } else {
      EXPECT_EQ(valeur("SELECT string_agg(poidsdeclare::text, ',' ORDER BY id) FROM conteneur"), c.poids);
    }
    fermeFiche(f);
  }
}

TEST_F(FenSaisieLVEnregistrementTest, SansFluxChoisiRienNEstEnregistre) {
  TFSaisieLV* f = prete(1);
  f->Flux->SetText(L"Inconnu");
  ASSERT_EQ(f->Flux->GetItemIndex(), -1);
  valide(f);
  EXPECT_EQ(fermeMessage(), (Vu{L"Erreur", L"Une erreur inconnue est survenue."}));
  rienDEnregistre();
  fermeFiche(f);
}

TEST_F(FenSaisieLVEnregistrementTest, AncienneCommuneMotsDeLaVilleEtTagsEnReferences) {
  regle(L"saisieLv", L"tag2Ref", L"1");
  TFSaisieLV* f = prete(1);
  // With the address service for France, line 1 carries the former commune.
  f->utiliseBAN = true;
  f->AdresseLigne1->SetText(L"RUE DES LILAS (ANCIENNE COMMUNE)");
  f->AdresseLigne4->SetText(L"BAT B");
  f->AdresseVille->SetText(L"17000 LA ROCHELLE");
  for (wchar_t const* tag : {L"T1", L"T1", L""}) {
    f->TagConteneur->SetText(tag);
    f->AjouterClick(f->Ajouter);
    f->AjouterAutresColisClick(f->AjouterAutresColis);
  }
  f->Reference->SetText(L"R2");
  f->PlusClick(f->Plus);
  {
    vcl::test::RepondeurFiches repondeur;
    repondeur.Puis(vcl::test::CliqueSur(L"Non"));
    valide(f);
    EXPECT_EQ(repondeur.Noms(), (std::vector<std::wstring>{L"FQuestion"})) << "the address differs from Domicile";
  }
  EXPECT_EQ(valeur("SELECT concat_ws('|', destinataire_ligne1, destinataire_ligne4, destinataire_codepostal, "
                   "destinataire_ville, nbcolis) FROM vuelv"),
            "RUE DES LILAS|ANCIENNE COMMUNE|17000|LA ROCHELLE|3")
      << "the city whole, not its first word";
  EXPECT_EQ(valeur("SELECT string_agg(reference, ',' ORDER BY reference) FROM commande"), "R2,T1");
  EXPECT_EQ(lignes("optionlv"), "0");

  // Without the service, both lines as typed. "non" emptied the form.
  execute("DELETE FROM lv");
  f->utiliseBAN = false;
  remplit(f);
  f->AdresseLigne1->SetText(L"RUE DES LILAS (ANCIENNE COMMUNE)");
  f->AdresseLigne4->SetText(L"BAT B");
  f->AdresseVille->SetText(L"69002 LYON");
  regle(L"saisieLv", L"tag2Ref", L"0");
  f->Reference->SetText(L"R2");
  f->PlusClick(f->Plus);
  {
    vcl::test::RepondeurFiches repondeur;
    repondeur.Puis(vcl::test::CliqueSur(L"Non"));
    valide(f);
  }
  EXPECT_EQ(valeur("SELECT concat_ws('|', destinataire_ligne1, destinataire_ligne4) FROM vuelv"),
            "RUE DES LILAS (ANCIENNE COMMUNE)|BAT B");
  EXPECT_EQ(valeur("SELECT string_agg(reference, ',' ORDER BY reference) FROM commande"), "R2");
  fermeFiche(f);
}

// What the form copies into the note's frozen addresses (38 wide): a
// private consignee's full name of 80 characters and a sender's name of 50
// reached the server, which refused them with its raw "value too long";
// line 1 with its former commune appended past 38 characters was stored
// cut ("12 RUE DU GENERAL DE GAULLE (SAINT-JUL"); a book address whose city
// holds a blank was refused as "La ville est obligatoire.". The former
// commune shown in line 2 is the stored line 4's: the note carries the
// address as stored, and nothing is asked of an address left alone.
TEST_F(FenSaisieLVEnregistrementTest, CopiesCoupeesAuxColonnesDesAdressesFigees) {
  std::string const nom(38, 'N');
  std::string const prenom(37, 'P');
  std::string const expediteur = std::string(50, 'E');
  std::string const ligne1 = "12 RUE DU GENERAL DE GAULLE PROLONG";  // 35 characters
  std::string const commune = "SAINT-JULIEN-DU-SAULT";                 // 21 characters
  ASSERT_EQ(commune.size(), 21u);
  std::string const nomDemo = valeur("SELECT nomcomplet FROM expediteur WHERE login = 'demo'");
  auto const lignesQuiCommencentPar = [this](std::wstring const& debut) {
    auto const l = journal.lignes();
    return std::count_if(l.begin(), l.end(), [&](std::wstring const& x) { return x.rfind(debut, 0) == 0; });
  };
  execute("INSERT INTO tiers (reference) VALUES ('DEST080');"
          "INSERT INTO contact (idtiers, idexpediteur) VALUES (currval('cle_tiers'), " + std::to_string(demo()) + ");"
          "INSERT INTO particulier (idcontact, civilite, nom, prenom) VALUES (currval('cle_tiers'), 'Mme', '" + nom +
          "', '" + prenom + "');"
          "INSERT INTO adresse (idtiers, libelle, ligne1, ligne4, codepostal, ville, pays) VALUES "
          "(currval('cle_tiers'), 'Maison', '" + ligne1 + "', '" + commune + "', '17000', 'LA ROCHELLE', 'fr');"
          "UPDATE expediteur SET nomcomplet = '" + expediteur + "' WHERE login = 'demo'");
  zyl::test::ecritVilles({"75001 PARIS", "69002 LYON", "17000 LA-ROCHELLE"});
  regle(L"", L"utiliseBAN", L"1");
  TFSaisieLV* f = ouvre();
  f->Destinataire->SetText(L"DEST080");
  ASSERT_EQ(f->Destinataire->GetItemIndex() != -1, true);
  // The whole line (59 characters) does not fit line 1's 38: line 1 as
  // stored, the former commune in line 2, which was empty.
  EXPECT_EQ(f->AdresseLigne1->Text(), zyl::toUtf16(ligne1));
  EXPECT_EQ(f->AdresseLigne2->Text(), zyl::toUtf16(commune));
  EXPECT_EQ(f->AdresseLigne4->Text(), L"");
  EXPECT_GE(lignesQuiCommencentPar(L"INFO Ancienne commune " + zyl::toUtf16(commune) + L" en ligne 2"), 1);
  f->NbColis->SetValue(1);
  f->Poids->SetValue(2);
  f->Marchandise->SetText(L"Textile");
  EXPECT_EQ(valideEtCompteLesQuestions(f), 0) << "the address left alone: nothing asked";
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << "no refusal";
  EXPECT_EQ(f->Destinataire->Text(), L"") << "saved and reset";
  std::string const nomComplet = "Mme " + nom + " " + prenom;
  ASSERT_EQ(nomComplet.size(), 80u);
  EXPECT_EQ(valeur("SELECT concat_ws('|', destinataire_nom, expediteur_nom, destinataire_ligne1, destinataire_ligne2, "
                   "destinataire_ligne4, destinataire_codepostal, destinataire_ville) FROM vuelv"),
            nomComplet.substr(0, 38) + "|" + expediteur.substr(0, 38) + "|" + ligne1 + "||" + commune +
                "|17000|LA ROCHELLE");
  EXPECT_EQ(valeur("SELECT concat_ws('|', a.ligne1, a.ligne2, a.ligne3, a.ligne4) FROM adresse a "
                   "JOIN tiers t ON t.id = a.idtiers WHERE t.reference = 'DEST080'"),
            ligne1 + "|||" + commune)
      << "the book keeps its lines";
  std::string const id = valeur("SELECT id FROM lv");
  EXPECT_EQ(lignesQuiCommencentPar(L"ATTENTION Lettre de voiture d'identifiant " + zyl::toUtf16(id) + L" : "), 2)
      << "one line for each text cut, naming the note";
  EXPECT_TRUE(journal.contient(L"ATTENTION Lettre de voiture d'identifiant " + zyl::toUtf16(id) +
                               L" : destinataire_nom coupé à 38 caractères (" + zyl::toUtf16(nomComplet) + L")"));
  fermeFiche(f);

  // Without the service the city is checked against the list: a city of
  // several words is the list's hyphenated one.
  execute("DELETE FROM lv");
  regle(L"", L"utiliseBAN", L"0");
  f = ouvre();
  f->Destinataire->SetText(L"DEST080");
  EXPECT_EQ(f->AdresseVille->Text(), L"17000 LA ROCHELLE");
  EXPECT_EQ(f->AdresseLigne4->Text(), zyl::toUtf16(commune)) << "line 4 as stored";
  f->NbColis->SetValue(1);
  f->Poids->SetValue(2);
  f->Marchandise->SetText(L"Textile");
  EXPECT_NO_THROW(f->verifie());
  f->AdresseVille->SetText(L"17000 LA ROCHELLE SUR MER");
  EXPECT_THROW(f->verifie(), zyl::except::ZYLException) << "a city the list does not hold";
  f->AdresseVille->SetText(L"17000 LA ROCHELLE");
  valide(f);
  EXPECT_EQ(valeur("SELECT destinataire_ville FROM vuelv"), "LA ROCHELLE");
  fermeFiche(f);
  execute("DELETE FROM lv; DELETE FROM tiers WHERE reference = 'DEST080';"
          "UPDATE expediteur SET nomcomplet = '" + nomDemo + "' WHERE login = 'demo'");
}

// ------------------------------------------------------------ typed address

// After a save the consignee was cleared but its street and city stayed
// on screen, under the next consignee chosen. The reset empties the rows,
// asking for no proposal, whichever way the consignee's addresses follow.
TEST_F(FenSaisieLVEnregistrementTest, ApresLEnregistrementLesLignesDAdresseSontVides) {
  execute("UPDATE expediteur SET tagadresse = true WHERE login = 'demo';"
          "UPDATE adresse a SET ligne2 = 'BAT B', ligne3 = 'ESC 2', tag = 'T9' FROM tiers t "
          "WHERE t.id = a.idtiers AND t.reference = 'DEST001'");
  for (wchar_t const* autocompletion : {L"1", L"0"}) {
    SCOPED_TRACE("autocompletionDestinataire " + zyl::toUtf8(autocompletion));
    regle(L"saisieLv", L"autocompletionDestinataire", autocompletion);
    TFSaisieLV* f = prete();
    f->DestinataireExit(f->Destinataire);
    EXPECT_EQ(f->AdresseLigne1->Text(), L"4 RUE VICTOR HUGO");
    EXPECT_EQ(f->AdresseLigne2->Text(), L"BAT B");
    int changements = 0;
    auto const compte = vcl::TNotifyEvent::Of([&](vcl::TObject*) { ++changements; });
    f->AdresseLigne1->OnChange = compte;
    f->AdresseVille->OnChange = compte;
    valide(f);
    ASSERT_EQ(f->Destinataire->Text(), L"") << "saved and reset";
    EXPECT_EQ(f->Adresse->Text(), L"");
    for (SCustomEdit const* c : std::initializer_list<SCustomEdit const*>{
             f->AdresseLigne1, f->AdresseLigne2, f->AdresseLigne3, f->AdresseLigne4, f->AdresseVille, f->AdresseTag}) {
      EXPECT_EQ(c->Text(), L"") << zyl::toUtf8(c->Name());
    }
    EXPECT_EQ(f->AdressePays->Text(), L"fr");
    EXPECT_EQ(changements, 0) << "emptied without proposals";
    if (autocompletion[0] == L'1') png(f, "chargeur_saisielv_apres_enregistrement.png");
    fermeFiche(f);
  }
  execute("UPDATE expediteur SET tagadresse = false WHERE login = 'demo';"
          "UPDATE adresse a SET ligne2 = '', ligne3 = '', tag = '' FROM tiers t "
          "WHERE t.id = a.idtiers AND t.reference = 'DEST001'");
}

TEST_F(FenSaisieLVEnregistrementTest, AdresseSaisieGardeeOuNon) {
  auto adresses = [] {
    return valeur("SELECT string_agg(concat_ws('|', a.libelle, a.ligne1, a.ligne2, a.codepostal, a.ville, a.pays), "
                  "' / ' ORDER BY a.id) FROM adresse a JOIN tiers t ON t.id = a.idtiers WHERE t.reference = 'DEST001'");
  };
  std::string const avant = adresses();
  ASSERT_EQ(avant, "Domicile|4 RUE VICTOR HUGO||69002|LYON|fr");

  // Unchanged: nothing asked, nothing written.
  TFSaisieLV* f = prete(1);
  valide(f);
  EXPECT_EQ(vcl::test::Derniere<TFQuestion>(), nullptr);
  EXPECT_EQ(adresses(), avant);

  // Changed, "non": nothing written, the entry kept.
  remplit(f);
  f->AdresseLigne2->SetText(L"BAT B");
  {
    vcl::test::RepondeurFiches repondeur;
    repondeur.Puis(vcl::test::CliqueSur(L"Non"));
    valide(f);
    ASSERT_EQ(repondeur.Vues(), 1);
  }
  EXPECT_EQ(adresses(), avant);
  EXPECT_EQ(f->Destinataire->Text(), L"") << "the saved note leaves the form";
  EXPECT_EQ(f->AdresseLigne2->Text(), L"");
  // "oui": the listed address rewritten. A note of two parcels typed
  // anew.
  remplit(f, 2);
  f->AdresseLigne2->SetText(L"BAT B");
  {
    vcl::test::RepondeurFiches repondeur;
    repondeur.Puis(vcl::test::CliqueSur(L"Oui"));
    valide(f);
    ASSERT_TRUE(repondeur.Epuise());
  }
  EXPECT_EQ(adresses(), "Domicile|4 RUE VICTOR HUGO|BAT B|69002|LYON|fr");
  EXPECT_EQ(f->Destinataire->Text(), L"");

  // A new address: the label typed over the choice, asked again.
  remplit(f);
  f->Adresse->SetText(L"Bureau");
  f->AdresseLigne1->SetText(L"1 PLACE BELLECOUR");
  f->AdresseLigne2->SetText(L"");
  {
    vcl::test::RepondeurFiches repondeur;
    repondeur.Puis(vcl::test::CliqueSur(L"Oui"))
        .Puis([](vcl::TCustomForm* saisie) {
          auto* s = dynamic_cast<TFSaisie*>(saisie);
          ASSERT_NE(s, nullptr);
          EXPECT_EQ(s->Texte(), L"Bureau");
          s->Saisie->SetText(L"Bureau Bellecour");
          s->validate();
        });
    valide(f);
    ASSERT_TRUE(repondeur.Epuise());
  }
  EXPECT_EQ(adresses(), "Domicile|4 RUE VICTOR HUGO|BAT B|69002|LYON|fr / "
                        "Bureau Bellecour|1 PL BELLECOUR||69002|LYON|fr") << "the first line normalised";
  EXPECT_EQ(valeur("SELECT string_agg(destinataire_libelle || ':' || nbcolis, ',' ORDER BY id) FROM vuelv"),
            "Domicile:1,Domicile:3,Bureau:1")
      << "the changed address made a note of its own, the two parcels typed after the \"non\" grouped onto it; the "
         "new one a third";
  fermeFiche(f);
}

// --------------------------------------------------- an address left alone

// Replaces a field's text with keys, as the clerk does.
void retape(SCustomEdit* champ, std::wstring const& texte) {
  champ->SetFocus();
  vcl::test::Traite();
  vcl::test::Touche(Qt::Key_End);
  std::size_t const n = champ->Text().size();
  for (std::size_t i = 0; i < n; ++i) vcl::test::Touche(Qt::Key_Backspace);
  vcl::test::Tape(texte);
  vcl::test::Traite();
}

// With the address service, a stored line 1 too long to carry its former
// commune in brackets shows the commune in line 2, and the forms read the
// fields back as typed: every note to that address asked "Vous avez
// modifié l'adresse…", "oui" moved the commune into line 2 and emptied line
// 4, and the address form rewrote the address so on a Valider with only its
// label changed. A field left alone now gives back what is stored.
TEST_F(FenSaisieLVEnregistrementTest, UneAdresseLaisseeTelleQuelleGardeSesQuatreLignes) {
  std::string const ligne1 = "12 RUE DU GENERAL DE GAULLE PROLONG";
  std::string const commune = "SAINT-MARCEL";
  ASSERT_EQ(ligne1.size(), 35u);
  ASSERT_EQ(commune.size(), 12u);
  std::wstring const l1 = zyl::toUtf16(ligne1), ancienne = zyl::toUtf16(commune);
  execute("INSERT INTO tiers (reference) VALUES ('DEST177');"
          "INSERT INTO contact (idtiers, idexpediteur) VALUES (currval('cle_tiers'), " + std::to_string(demo()) + ");"
          "INSERT INTO entreprise (idcontact, raisonsociale) VALUES (currval('cle_tiers'), 'Forges du Val');"
          "INSERT INTO adresse (idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays) VALUES "
          "(currval('cle_tiers'), 'Usine', '" + ligne1 + "', '', '', '" + commune + "', '71380', 'ST-MARCEL', 'fr')");
  auto const livre = [] {
    return valeur("SELECT concat_ws('|', a.libelle, a.ligne1, a.ligne2, a.ligne3, a.ligne4, a.codepostal, a.ville, "
                  "a.pays) FROM adresse a JOIN tiers t ON t.id = a.idtiers WHERE t.reference = 'DEST177'");
  };
  std::string const stockee = "|" + ligne1 + "|||" + commune + "|71380|ST-MARCEL|fr";
  ASSERT_EQ(livre(), "Usine" + stockee);
  regle(L"", L"utiliseBAN", L"1");

  // A note to it: the commune shown in line 2, nothing asked, the book as
  // it was, the note with the stored lines.
  TFSaisieLV* f = ouvre();
  remplit(f, 1, 2, L"DEST177");
  ASSERT_NE(f->Destinataire->GetItemIndex(), -1);
  EXPECT_EQ(f->AdresseLigne1->Text(), l1);
  EXPECT_EQ(f->AdresseLigne2->Text(), ancienne);
  EXPECT_EQ(f->AdresseLigne4->Text(), L"");
  png(f, "chargeur_saisielv_ancienne_commune_en_ligne_2.png");
  EXPECT_EQ(valideEtCompteLesQuestions(f), 0) << "nothing asked";
  EXPECT_EQ(f->Destinataire->Text(), L"") << "saved and reset";
  EXPECT_EQ(livre(), "Usine" + stockee);
  EXPECT_EQ(valeur("SELECT concat_ws('|', destinataire_ligne1, destinataire_ligne2, destinataire_ligne3, "
                   "destinataire_ligne4) FROM vuelv"),
            ligne1 + "|||" + commune);
  fermeFiche(f);

  // From the consignee form, the address form with only its label changed:
  // its lines as stored. The consignee form's own copy of the address is
  // left as stored too.
  auto const d = destinataire(L"DEST177");
  ASSERT_TRUE(d);
  auto* tiers = montre(new TFTiers(d, L""));
  EXPECT_EQ(tiers->ligne2->Text(), ancienne) << "the hidden address block shows it as the note form does";
  auto const modifie = [&] {
    tiers->Adresses->SetItemIndex(0);
    tiers->AdressesSelChange(tiers->Adresses);
    clique(tiers->Modifier);
    return vcl::test::Derniere<TFAdresse>();
  };
  TFAdresse* a = modifie();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Ligne1->Text(), l1);
  EXPECT_EQ(a->Ligne2->Text(), ancienne);
  png(a, "chargeur_adresse_ancienne_commune_en_ligne_2.png");
  valideLibelle(a, L" 2");
  EXPECT_EQ(livre(), "Usine 2" + stockee);
  clique(tiers->Valider);
  EXPECT_EQ(vcl::test::Derniere<TFTiers>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  for (auto const& [champ, attendu] : {std::pair<wchar_t const*, std::wstring>{L"ligne1", l1}, {L"ligne2", L""},
                                       {L"ligne3", L""}, {L"ligne4", ancienne}}) {
    EXPECT_EQ(d->get(champ).Chaine(), attendu) << zyl::toUtf8(champ);
  }
  EXPECT_EQ(livre(), "Usine 2" + stockee);

  // Line 2 changed by the clerk on the note form: the question, and "oui"
  // stores what was typed, the lines left alone as stored.
  execute("DELETE FROM lv");
  f = ouvre();
  remplit(f, 1, 2, L"DEST177");
  retape(f->AdresseLigne2, L"Bat C");
  EXPECT_EQ(f->AdresseLigne2->Text(), L"Bat C");
  {
    vcl::test::RepondeurFiches repondeur;
    repondeur.Puis([](vcl::TCustomForm* fiche) {
      auto* q = dynamic_cast<TFQuestion*>(fiche);
      ASSERT_NE(q, nullptr);
      EXPECT_EQ(q->Titre->Caption(), L"Modification de l'adresse");
      EXPECT_EQ(q->LblMessage->Caption(),
                L"Vous avez modifié l'adresse. Voulez-vous enregistrer les modifications ?");
      q->OuiClick(q->Oui);
    });
    valide(f);
    EXPECT_TRUE(repondeur.Epuise()) << "asked";
  }
  EXPECT_EQ(livre(), "Usine 2|" + ligne1 + "|Bat C||" + commune + "|71380|ST-MARCEL|fr");
  EXPECT_EQ(valeur("SELECT concat_ws('|', destinataire_ligne1, destinataire_ligne2, destinataire_ligne4) FROM vuelv"),
            ligne1 + "|Bat C|" + commune);
  fermeFiche(f);

  // The same in the address form: line 2 stored as typed.
  execute("UPDATE adresse a SET ligne2 = '' FROM tiers t WHERE t.id = a.idtiers AND t.reference = 'DEST177'");
  tiers = montre(new TFTiers(d, L""));
  a = modifie();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Ligne2->Text(), ancienne);
  retape(a->Ligne2, L"Bat D");
  valideAdresse(a);
  EXPECT_EQ(livre(), "Usine 2|" + ligne1 + "|Bat D||" + commune + "|71380|ST-MARCEL|fr");
  clique(tiers->Annuler);
  execute("DELETE FROM lv; DELETE FROM tiers WHERE reference = 'DEST177'");
}

// The kin: texts the forms show otherwise than stored (a line 1 with
// brackets of its own, read back as line 1 and line 4; a country in
// capitals, which the country field's completion writes "fr"; a name on the
// address, shown as the consignee's), and texts with doubled, leading or
// trailing blanks and small letters, which the first line's normaliser
// rewrote on every save. Left alone, each comes back byte for byte from a
// note and from the address form.
TEST_F(FenSaisieLVEnregistrementTest, UnChampLaisseTelQuelRevientOctetPourOctet) {
  zyl::test::ecritVilles({"75001 PARIS", "69002 LYON", "17000 LA-ROCHELLE"});
  execute("INSERT INTO tiers (reference) VALUES ('DEST178');"
          "INSERT INTO contact (idtiers, idexpediteur) VALUES (currval('cle_tiers'), " + std::to_string(demo()) + ");"
          "INSERT INTO entreprise (idcontact, raisonsociale) VALUES (currval('cle_tiers'), 'Forges du Val');"
          "INSERT INTO adresse (idtiers, libelle, nom) VALUES (currval('cle_tiers'), 'Quai', '')");
  std::string const dest = valeur("SELECT id FROM tiers WHERE reference = 'DEST178'");
  auto const ouvreAdresse = [this] {
    auto const a = adresseDe(L"DEST178");
    return a ? montre(new TFAdresse(a)) : nullptr;
  };
  auto const livre = [] {
    return valeur("SELECT concat_ws('|', a.libelle, a.nom, a.ligne1, a.ligne2, a.ligne3, a.ligne4, a.codepostal, "
                  "a.ville, a.pays) FROM adresse a JOIN tiers t ON t.id = a.idtiers WHERE t.reference = 'DEST178'");
  };
  struct Cas {
    char const* quoi;
    char const* service;
    std::string ligne1, ligne2, ligne3, ligne4, codePostal, ville, pays;
  } const cas[] = {
      {"brackets of its own in line 1", "1", "RESIDENCE DU PARC (BAT A)", "", "", "", "75001", "PARIS", "fr"},
      {"the former commune behind line 1", "1", "RUE DES LILAS", "", "", "VIEUX BOURG", "75001", "PARIS", "fr"},
      {"blanks and small letters", "0", " 3  rue des Lilas ", " Bat  B ", "esc 2  ", "", "17000", "LA  ROCHELLE ",
       "fr"},
      {"the country in capitals", "0", "4 RUE HUGO", "", "", "", "75001", "PARIS", "FR"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.quoi);
    regle(L"", L"utiliseBAN", zyl::toUtf16(c.service));
    execute("DELETE FROM lv; UPDATE adresse SET libelle = 'Quai', nom = '', ligne1 = '" + c.ligne1 + "', ligne2 = '" +
            c.ligne2 + "', ligne3 = '" + c.ligne3 + "', ligne4 = '" + c.ligne4 + "', codepostal = '" + c.codePostal +
            "', ville = '" + c.ville + "', pays = '" + c.pays + "' WHERE idtiers = " + dest);
    std::string const stockee = "||" + c.ligne1 + "|" + c.ligne2 + "|" + c.ligne3 + "|" + c.ligne4 + "|" +
                                c.codePostal + "|" + c.ville + "|" + c.pays;
    ASSERT_EQ(livre(), "Quai" + stockee);

    TFSaisieLV* f = ouvre();
    remplit(f, 1, 2, L"DEST178");
    ASSERT_NE(f->Destinataire->GetItemIndex(), -1);
    EXPECT_EQ(valideEtCompteLesQuestions(f), 0) << "nothing asked";
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
    EXPECT_EQ(valeur("SELECT count(*) FROM lv"), "1");
    EXPECT_EQ(livre(), "Quai" + stockee);
    fermeFiche(f);

    TFAdresse* fiche = ouvreAdresse();
    ASSERT_NE(fiche, nullptr);
    EXPECT_EQ(fiche->Nom->Text(), L"Forges du Val") << "the consignee's name shown";
    valideLibelle(fiche, L" 2");
    EXPECT_EQ(livre(), "Quai 2" + stockee);
  }

  // What the clerk changes is read as before: a name typed is stored, a
  // first line typed is normalised.
  regle(L"", L"utiliseBAN", L"0");
  TFAdresse* fiche = ouvreAdresse();
  ASSERT_NE(fiche, nullptr);
  retape(fiche->Nom, L"Quai B");
  retape(fiche->Ligne1, L"5 place Bellecour");
  valideAdresse(fiche);
  EXPECT_EQ(livre(), "Quai 2|Quai B|5 PL BELLECOUR||||75001|PARIS|FR");
  execute("DELETE FROM lv; DELETE FROM tiers WHERE reference = 'DEST178'");
}

// "non" to the new or the changed address left the saved note on the
// form: a clerk who saw it filled pressed "Valider" again, and its parcels
// were stored a second time, grouped onto the same note, with a second
// label ("1/1" beside "2/2"). "non", or the question closed by its window,
// empties the form as a recording does; the shipping address stays.
TEST_F(FenSaisieLVEnregistrementTest, NonALAdresseNouvelleOuModifieeVideLaFiche) {
  auto const nouvelle = [](TFSaisieLV* f) {
    f->Adresse->SetText(L"Quai 3");  // no address of the consignee: a new one
    f->AdresseLigne1->SetText(L"1 PLACE BELLECOUR");
    ASSERT_EQ(f->Adresse->GetItemIndex(), -1);
  };
  auto const modifiee = [](TFSaisieLV* f) {
    ASSERT_EQ(f->Adresse->Text(), L"Domicile");  // the consignee's address, changed
    f->AdresseLigne3->SetText(L"PORTE 7 " + f->AdresseLigne3->Text());
  };
  auto const non = vcl::test::CliqueSur(L"Non");
  auto const fermee = [](vcl::TCustomForm* question) { question->Close(); };
  struct {
    char const* nom;
    std::function<void(TFSaisieLV*)> change;
    vcl::test::Reponse reponse;
  } const reponses[] = {
      {"nouvelle, non", nouvelle, non},
      {"nouvelle, fermée par sa fenêtre", nouvelle, fermee},
      {"modifiée, non", modifiee, non},
      {"modifiée, fermée par sa fenêtre", modifiee, fermee},
  };
  auto const leCarnet = [] {
    return valeur("SELECT string_agg(concat_ws('|', libelle, ligne1, ligne2, ligne3), ' / ' ORDER BY id) FROM adresse");
  };
  std::string const carnet = leCarnet();
  TFSaisieLV* f = ouvre();
  std::wstring const expedition = f->AdresseExpedition->Text();
  ASSERT_NE(expedition, L"");
  int colis = std::stoi(lignes("conteneur"));
  std::size_t etiquettes = pdfs().size();
  for (auto const& r : reponses) {
    SCOPED_TRACE(r.nom);
    remplit(f);
    r.change(f);
    {
      vcl::test::RepondeurFiches repondeur;
      repondeur.Puis(r.reponse);
      valide(f);
      ASSERT_EQ(repondeur.Noms(), std::vector<std::wstring>{L"FQuestion"}) << "no label asked";
    }
    ++colis;
    ++etiquettes;
    EXPECT_EQ(lignes("conteneur"), std::to_string(colis));
    EXPECT_EQ(f->Destinataire->Text(), L"") << "emptied";
    EXPECT_EQ(f->Adresse->Text(), L"");
    EXPECT_EQ(f->AdresseLigne1->Text(), L"");
    EXPECT_TRUE(f->lignesColis.empty());
    EXPECT_EQ(f->AdresseExpedition->Text(), expedition);
    valide(f);
    EXPECT_EQ(fermeMessage(), (Vu{L"Erreur", L"Un destinataire est obligatoire."}));
    EXPECT_EQ(lignes("conteneur"), std::to_string(colis)) << "nothing stored again";
    EXPECT_EQ(pdfs().size(), etiquettes) << "no second label";
  }
  EXPECT_EQ(leCarnet(), carnet) << "the book as it was";
  fermeFiche(f);
}

// What the form shows of the note being entered: every field the save
// reads, in a fixed order.
std::vector<std::wstring> saisie(TFSaisieLV const* f) {
  std::vector<std::wstring> v;
  auto const texte = [&v](auto const* champ) { v.push_back(champ->Text()); };
  texte(f->AdresseExpedition);
  texte(f->Flux);
  texte(f->Destinataire);
  texte(f->Adresse);
  texte(f->AdressePays);
  texte(f->AdresseLigne1);
  texte(f->AdresseLigne2);
  texte(f->AdresseLigne3);
  texte(f->AdresseLigne4);
  texte(f->AdresseVille);
  texte(f->AdresseTag);
  texte(f->Reference);
  texte(f->Instructions);
  texte(f->Message);
  texte(f->DateCloturePrevue);
  for (int i = 0; i < f->References->GetItems()->Count(); ++i) v.push_back(f->References->GetItems()->Strings(i));
  for (auto const& g : f->lignesColis) {
    v.push_back(std::to_wstring(g.nombre) + L"x" + std::to_wstring(g.poids) + L" " + g.marchandise);
  }
  for (auto const* coche : {f->PortDu, f->LivSamedi, f->LivHayon, f->LivSurChantier}) {
    v.push_back(coche->Checked() ? L"1" : L"0");
  }
  v.push_back(std::to_wstring(f->CR->GetValue()) + L"/" + std::to_wstring(f->VD->GetValue()));
  return v;
}

// The note form's save while what its grouping needs is held elsewhere:
// an import of the sender's file stopped before its commit (a solmek whose
// workstation froze) that groups onto the open note of the same consignee,
// then another workstation cut off in the middle of its save of that note.
// The save gives up after the bound the setting "zyl.attente_verrous"
// sets: the clerk reads who holds the note, nothing is stored, the form
// keeps its entry; once the import is committed, the same "Valider" stores
// the parcels on that note. Before, the save waited on the window's thread,
// without a word, for as long as the other session held the note (here
// until the watch ends it).
TEST_F(FenSaisieLVEnregistrementTest, UnImportOuUnPosteQuiRetientLaNoteNeFigePasLaSaisie) {
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  // The sender's own town too: the import checks the sending address.
  zyl::test::ecritVilles({"75001 PARIS", "69002 LYON", "69007 LYON", "38100 GRENOBLE"});
  zyl::utils::ListeVilles::reinitialisePourTest();
  TFSaisieLV* f = prete(1);
  valide(f);
  ASSERT_EQ(lignes("conteneur"), "1");
  int const note = std::stoi(valeur("SELECT id FROM lv"));
  auto const remplie = [&] {
    remplit(f, 2, 3);
    f->AjouterClick(f->Ajouter);
    f->Reference->SetText(L"CMD-7");
    f->Instructions->SetText(L"Sonner");
    return saisie(f);
  };
  // What ends the other session's hold when the save waits too long.
  auto const veille = [] {
    return std::make_unique<zyl::test::Veille>(std::chrono::seconds(20),
                                               [] { zyl::test::termineCeQuiEstAttendu(base()); });
  };
  struct {
    char const* qui;
    bool import;
    std::wstring cause;
  } const cas[] = {
      {"an import stopped before its commit", true,
       L"Un import de fichier de cet expéditeur est en cours et retient des lettres de voiture que cette opération "
       L"attend : rien n'a été enregistré. Réessayez une fois l'import terminé."},
      {"another workstation cut off", false,
       L"Un autre poste retient des lettres de voiture que cette opération attend (son lien avec le serveur est "
       L"peut-être coupé) : rien n'a été enregistré. Réessayez dans quelques minutes."},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.qui);
    std::unique_ptr<zyl::test::ImportArrete> import;
    std::optional<zyl::test::Connexion> poste;
    if (c.import) {
      import = std::make_unique<zyl::test::ImportArrete>(base(), note, 2);
    } else {
      poste.emplace(base().connecte());
      poste->execute("BEGIN; SELECT 1 FROM lv WHERE id = " + std::to_string(note) + " FOR UPDATE");
    }
    std::vector<std::wstring> const avant = remplie();
    std::string const colis = lignes("conteneur");
    auto garde = veille();
    valide(f);
    EXPECT_FALSE(garde->arrete()) << "the save waited for the other session";
    EXPECT_EQ(fermeMessage(), (Vu{L"Attente dépassée", c.cause}));
    EXPECT_EQ(lignes("conteneur"), colis) << "nothing stored";
    EXPECT_EQ(lignes("commande"), "0");
    EXPECT_EQ(saisie(f), avant) << "the form as it was";

    // The other session gone, the same entry is saved onto the note.
    if (import) {
      import->termine();
    } else {
      poste->execute("COMMIT");
    }
    std::string const avantSave = lignes("conteneur");
    valide(f);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
    EXPECT_EQ(std::stoi(lignes("conteneur")), std::stoi(avantSave) + 2);
    EXPECT_EQ(valeur("SELECT count(DISTINCT idlv) FROM conteneur"), "1") << "grouped onto the open note";
    EXPECT_EQ(f->Destinataire->Text(), L"") << "emptied once saved";
    execute("DELETE FROM commande");
  }
  fermeFiche(f);
}

// A manual check, run with ZYL_ATTENTE_LIGNES set to the file's rows
// (50000 for the figures asked; CI's run skips it): an open note of the
// sender; a file of that many rows to 500 other consignees, imported by
// another workstation (a process of its own) in its file's transaction;
// while it runs, the note form's save to the note's consignee and the
// closing of that note each return, done or with the clerk told that the
// import holds the note, within their bound (2 seconds here). Their times
// are written out. Once the file is committed the same save stores its
// parcel.
TEST_F(FenSaisieLVEnregistrementTest, PendantUnGrosImportLaSaisieEtLaClotureRendentLaMain) {
  char const* const nombre = std::getenv("ZYL_ATTENTE_LIGNES");
  if (nombre == nullptr) GTEST_SKIP() << "a manual check: ZYL_ATTENTE_LIGNES gives the file's rows";
  int const lignesFichier = std::stoi(nombre);
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '2s'");
  sgbd_->ExecSQL(L"SET zyl.attente_cloture = '2s'");
  zyl::test::ecritVilles({"75011 PARIS", "69002 LYON", "69007 LYON"});
  zyl::utils::ListeVilles::reinitialisePourTest();
  TFSaisieLV* f = prete(1);
  valide(f);
  int const note = std::stoi(valeur("SELECT id FROM lv"));

  zyl::test::DossierTemporaire dossier("gros-import");
  std::vector<std::string> lignesCSV;
  for (int i = 0; i < lignesFichier; ++i) {
    lignesCSV.push_back("CLIENT " + std::to_string(i % 500) + ";1 RUE;75011;PARIS;1");
  }
  auto const vue = zyl::test::fichierCSV(
      dossier, "conteneur", "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids",
      lignesCSV);
  zyl::test::PostesEnsemble import(1, [&](int, std::function<void()> const& depart) {
    auto sgbd = zyl::test::creePostgres(base(), L"import");
    sgbd->Connecte(L"solmek_test");
    depart();
    int ok = 0, ko = 0;
    std::wostringstream acceptes, rejetes;
    sgbd->BeginTransaction();
    zyl::bavrin::conteneur::importe(sgbd, vue.get(), ok, ko, acceptes, rejetes, nullptr);
    sgbd->Commit();
    if (ok != lignesFichier) throw std::runtime_error("rows rejected");
  });
  import.lache();
  // Under way: its session has stored parcels it has not committed.
  auto const enCours = [] {
    return valeur("SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a USING (pid) WHERE a.datname = "
                  "current_database() AND a.application_name LIKE 'import expediteur %' AND l.relation = "
                  "'conteneur'::regclass") != "0";
  };
  for (int i = 0; i < 6000 && !enCours(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(enCours()) << "the import never started";

  using Horloge = std::chrono::steady_clock;
  auto const secondes = [](Horloge::time_point debut) {
    return std::chrono::duration<double>(Horloge::now() - debut).count();
  };
  remplit(f);
  Horloge::time_point debut = Horloge::now();
  valide(f);
  double const saisieFaite = secondes(debut);
  Vu const vuSaisie = fermeMessage();
  bool const saisiePendant = enCours();
  debut = Horloge::now();
  std::wstring cloture = L"clôturée";
  try {
    zyl::bavrin::lv::cloture(zyl::bavrin::lv::Cherche(sgbd_, note));
  } catch (zyl::except::ZYLException const& e) {
    cloture = e.getMessage();
  }
  double const clotureFaite = secondes(debut);
  bool const cloturePendant = enCours();
  std::cout << "file of " << lignesFichier << " rows; save: " << saisieFaite << " s, "
            << (vuSaisie.second.empty() ? "saved" : zyl::toUtf8(vuSaisie.second))
            << (saisiePendant ? "" : " (import over)") << "; closing: " << clotureFaite << " s, "
            << zyl::toUtf8(cloture) << (cloturePendant ? "" : " (import over)") << std::endl;
  for (Vu const& vu : {vuSaisie, Vu{L"", cloture == L"clôturée" ? L"" : cloture}}) {
    EXPECT_TRUE(vu.second.empty() || vu.second.rfind(L"Un import de fichier de cet expéditeur est en cours", 0) == 0)
        << zyl::toUtf8(vu.second);
  }
  EXPECT_EQ(import.attend(), 0) << "the import failed";
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur c JOIN lv l ON l.id = c.idlv WHERE l.idflux <> "
                   "(SELECT idflux FROM lv WHERE id = " + std::to_string(note) + ")"),
            std::to_string(lignesFichier));
  if (!vuSaisie.second.empty()) {
    // The save once the import is over.
    valide(f);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur c JOIN lv l ON l.id = c.idlv WHERE l.idflux = "
                   "(SELECT idflux FROM lv WHERE id = " + std::to_string(note) + ")"),
            "2");
  fermeFiche(f);
}

// ------------------------------------------------ what the program chooses

// With the demo's settings, where a consignee's addresses follow the field
// when it is left, a consignee chosen and left, then another made with
// "Nouveau destinataire" (or Enter on a reference that names nobody): the
// form chose the new one but kept the first one's address, since the field
// was never left again, and "Valider" stored the note to the new consignee
// at the old address, asking nothing. A consignee the program chooses comes
// with its addresses.
TEST_F(FenSaisieLVEnregistrementTest, UnDestinataireCreeDepuisLaFicheArriveAvecSonAdresse) {
  reglagesDeLaDemo();
  struct {
    char const* nom;
    bool parEntree;
  } const chemins[] = {{"Nouveau destinataire", false}, {"Entrée sur une référence inconnue", true}};
  int n = 0;
  for (auto const& c : chemins) {
    SCOPED_TRACE(c.nom);
    std::wstring const reference = L"AUDS8N" + std::to_wstring(++n);
    TFSaisieLV* f = ouvre();
    ASSERT_FALSE(f->autocompletionDestinataire) << "the demo's setting";
    choisitAuClavier(f, L"DEST001");
    ASSERT_EQ(f->AdresseLigne1->Text(), L"4 RUE VICTOR HUGO");
    if (c.parEntree) {
      focus(f->Destinataire);
      vcl::test::Tape(reference);
      ASSERT_EQ(f->Destinataire->GetItemIndex(), -1);
      vcl::test::Touche(Qt::Key_Return);
    } else {
      clique(f->NouveauDestinataire);
    }
    vcl::test::Traite();
    auto* t = vcl::test::Derniere<TFTiers>();
    ASSERT_NE(t, nullptr);
    if (!c.parEntree) {
      focus(t->reference);
      vcl::test::Tape(reference);
    }
    EXPECT_EQ(t->reference->Text(), reference);
    valideSociete(t, L"Audas Négoce", L"9 RUE DE LA REPUBLIQUE", L"38100 Grenoble");
    ASSERT_EQ(vcl::test::Derniere<TFTiers>(), nullptr) << zyl::toUtf8(fermeMessage().second);

    EXPECT_EQ(f->Destinataire->Text(), reference + L" - Audas Négoce");
    EXPECT_EQ(f->Adresse->Text(), L"Défaut");
    EXPECT_EQ(f->AdresseLigne1->Text(), L"9 RUE DE LA REPUBLIQUE");
    EXPECT_EQ(f->AdresseVille->Text(), L"38100 GRENOBLE");
    EXPECT_EQ(valideVersSonAdresse(f), zyl::toUtf8(reference) + "|Audas Négoce|9 RUE DE LA REPUBLIQUE|38100|GRENOBLE");
    EXPECT_EQ(f->Destinataire->Text(), L"") << "saved and reset";
    fermeFiche(f);
  }
  execute("DELETE FROM lv; DELETE FROM tiers WHERE reference LIKE 'AUDS8N%'");
}

// A consignee made from the form whose reference another consignee of the
// book has (nothing makes a reference unique: the address book and the
// imports store a second one), or whose reference and name both are
// another's: the form chose the first consignee of that reference by name,
// "DEST002 - L'Atelier du Meuble" at 27 RTE DE GRENOBLE, and the note went
// there. The form chooses the consignee made, by the key its insertion
// gave, with its address, whatever the setting.
TEST_F(FenSaisieLVEnregistrementTest, UnDestinataireCreeSeChoisitParSaCle) {
  std::string const dernier = valeur("SELECT max(id) FROM tiers");
  for (bool const autocompletion : {false, true}) {
    for (std::wstring const raison : {L"ZZ Négoce", L"L'Atelier du Meuble"}) {
      SCOPED_TRACE(zyl::toUtf8(raison) + (autocompletion ? ", completion" : ", the demo's settings"));
      reglagesDeLaDemo();
      if (autocompletion) regle(L"saisieLv", L"autocompletionDestinataire", L"1");
      TFSaisieLV* f = ouvre();
      ASSERT_EQ(f->autocompletionDestinataire, autocompletion);
      choisitAuClavier(f, L"DEST001");
      ASSERT_EQ(f->AdresseLigne1->Text(), L"4 RUE VICTOR HUGO");
      clique(f->NouveauDestinataire);
      auto* t = vcl::test::Derniere<TFTiers>();
      ASSERT_NE(t, nullptr);
      focus(t->reference);
      vcl::test::Tape(L"DEST002");
      valideSociete(t, raison, L"1 RUE DE RIVOLI", L"75001 Paris");
      ASSERT_EQ(vcl::test::Derniere<TFTiers>(), nullptr) << zyl::toUtf8(fermeMessage().second);
      std::string const cree = valeur("SELECT max(id) FROM tiers");
      auto const choisi = zyl::ObjetDe(f->Destinataire->GetItems(), f->Destinataire->GetItemIndex());
      ASSERT_TRUE(choisi);
      EXPECT_EQ(std::to_string(choisi->get(L"id").Entier()), cree) << "the consignee made";
      EXPECT_EQ(f->Destinataire->Text(), L"DEST002 - " + raison);
      EXPECT_EQ(f->AdresseLigne1->Text(), L"1 RUE DE RIVOLI");
      EXPECT_EQ(f->AdresseVille->Text(), L"75001 PARIS");
      EXPECT_EQ(valideVersSonAdresse(f), "DEST002|" + zyl::toUtf8(raison) + "|1 RUE DE RIVOLI|75001|PARIS");
      fermeFiche(f);
      execute("DELETE FROM lv; DELETE FROM tiers WHERE id > " + dernier);
    }
  }
}

// "DEST0022", Backspace, Enter: the completion does not run after
// Backspace, so the field held DEST002 with no consignee chosen, and Enter
// opened the form of a new consignee of that reference, a second DEST002.
// Enter on a reference of the book chooses its consignee, with its
// address, in its letter case or another, blanks around it aside; on a
// text that is no reference, a reference's beginning included, it still
// opens the form.
TEST_F(FenSaisieLVEnregistrementTest, EntreeSurUneReferenceDuCarnetLaChoisit) {
  reglagesDeLaDemo();
  struct Cas {
    std::wstring tape;
    int retours;
    bool existe;
  } const cas[] = {
      {L"DEST0022", 1, true}, {L"dest0022", 1, true}, {L" DEST002 ", 0, true}, {L"DEST0099", 2, false},
  };
  std::string const carnet = valeur("SELECT count(*) FROM tiers");
  for (Cas const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.tape) + " " + std::to_string(c.retours) + " Backspace");
    TFSaisieLV* f = ouvre();
    ASSERT_FALSE(f->autocompletionDestinataire) << "the demo's setting";
    choisitAuClavier(f, L"DEST001");
    focus(f->Destinataire);
    vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
    vcl::test::Tape(c.tape);
    for (int i = 0; i < c.retours; ++i) vcl::test::Touche(Qt::Key_Backspace);
    ASSERT_EQ(f->Destinataire->GetItemIndex(), -1);
    vcl::test::Touche(Qt::Key_Return);
    vcl::test::Traite();
    auto* t = vcl::test::Derniere<TFTiers>();
    if (!c.existe) {
      ASSERT_NE(t, nullptr) << "no such reference: the form of a new consignee";
      EXPECT_EQ(t->reference->Text(), L"DEST00");
      clique(t->Annuler);
      EXPECT_EQ(f->Destinataire->Text(), L"DEST00");
      fermeFiche(f);
      continue;
    }
    ASSERT_EQ(t, nullptr) << "a reference of the book";
    EXPECT_EQ(f->Destinataire->Text(), L"DEST002 - L'Atelier du Meuble");
    EXPECT_EQ(f->Adresse->Text(), L"Atelier");
    EXPECT_EQ(f->AdresseLigne1->Text(), L"27 RTE DE GRENOBLE");
    vcl::test::Touche(Qt::Key_Tab);
    vcl::test::Traite();
    focus(f->Marchandise);
    vcl::test::Tape(L"Textile");
    clique(f->Valider);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
    EXPECT_EQ(valeur("SELECT concat_ws('|', destinataire_reference, destinataire_ligne1, destinataire_ville) "
                     "FROM vuelv ORDER BY id DESC LIMIT 1"),
              "DEST002|27 RTE DE GRENOBLE|GRENOBLE");
    fermeFiche(f);
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers"), carnet) << "no consignee made";
  execute("DELETE FROM lv");
}

// With the demo's settings a consignee's addresses load as the field is
// left, and they loaded at every leaving: DEST001 with two addresses, the
// second chosen, the field passed through with Shift+Tab and Tab, and the
// first came back, where the note then went; a line typed by hand went the
// same way. They load for another consignee than the one loaded only:
// another consignee typed in the field still brings its address.
TEST_F(FenSaisieLVEnregistrementTest, UnDestinataireTraverseGardeLAdresseSaisie) {
  reglagesDeLaDemo();
  execute("INSERT INTO adresse (idtiers, libelle, ligne1, codepostal, ville, pays) SELECT id, 'Entrepot', "
          "'1 PLACE BELLECOUR', '69002', 'LYON', 'fr' FROM tiers WHERE reference = 'DEST001'");
  struct Cas {
    char const* nom;
    std::function<void(TFSaisieLV*)> change;  // after DEST001 is chosen
    std::wstring destinataire;                // typed over it, when not empty
    std::string note;                         // stored: label|line 1|line 2
  } const cas[] = {
      {"la deuxième adresse choisie",
       [](TFSaisieLV* f) {
         // Another test may have left the consignee other addresses.
         focus(f->Adresse);
         vcl::test::Touche(Qt::Key_Down);
         for (int i = 0; i < f->Adresse->GetItems()->Count() && f->Adresse->Text() != L"Entrepot"; ++i) {
           vcl::test::Touche(Qt::Key_Down);
         }
         vcl::test::Touche(Qt::Key_Return);
         vcl::test::Traite();
         ASSERT_EQ(f->Adresse->Text(), L"Entrepot");
         ASSERT_EQ(f->AdresseLigne1->Text(), L"1 PLACE BELLECOUR");
       },
       L"", "Entrepot|1 PLACE BELLECOUR|"},
      {"une ligne tapée", [](TFSaisieLV* f) { tapeSur(f->AdresseLigne2, L"BAT C"); }, L"",
       "Domicile|4 RUE VICTOR HUGO|BAT C"},
      {"un autre destinataire tapé", [](TFSaisieLV* f) { tapeSur(f->AdresseLigne2, L"BAT C"); }, L"DEST002",
       "Atelier|27 RTE DE GRENOBLE|"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    TFSaisieLV* f = ouvre();
    ASSERT_FALSE(f->autocompletionDestinataire) << "the demo's setting";
    choisitAuClavier(f, L"DEST001");
    ASSERT_EQ(f->Adresse->Text(), L"Domicile");
    c.change(f);
    focus(f->Adresse);
    vcl::test::Touche(Qt::Key_Tab, Qt::ShiftModifier);
    vcl::test::Traite();
    ASSERT_TRUE(f->Destinataire->Focused()) << "back in the consignee field";
    if (!c.destinataire.empty()) vcl::test::Tape(c.destinataire);
    vcl::test::Touche(Qt::Key_Tab);
    vcl::test::Traite();
    focus(f->Marchandise);
    vcl::test::Tape(L"Textile");
    clique(f->Valider);
    if (auto* q = vcl::test::Derniere<TFQuestion>()) clique(q->Non);  // the line typed, not for the book
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
    EXPECT_EQ(valeur("SELECT concat_ws('|', destinataire_libelle, destinataire_ligne1, destinataire_ligne2) "
                     "FROM vuelv ORDER BY id DESC LIMIT 1"),
              c.note);
    fermeFiche(f);
  }
  execute("DELETE FROM lv; DELETE FROM adresse WHERE libelle = 'Entrepot'");
}

// ------------------------------------------- the new address, whatever comes

// The label prompt of a new address took 65,535 characters for a column of
// 50: the server refused a longer label with its raw text ("value too long
// for type character varying(50)"), the saved note stayed on the form and
// a second "Valider" stored its parcels again; "Annuler" at the prompt kept
// it the same way. The prompt holds the column's width, typed or pasted,
// and whatever becomes of the address the note is stored: the form is
// emptied.
TEST_F(FenSaisieLVEnregistrementTest, LeLibelleDeLaNouvelleAdresseTientDansSaColonne) {
  reglagesDeLaDemo();
  std::wstring const soixante = L"Plateforme logistique de Saint-Quentin-Fallavier, quai n° 12";
  ASSERT_EQ(soixante.size(), 60u);
  std::string const cinquante = zyl::toUtf8(soixante.substr(0, 50));
  struct Cas {
    char const* nom;
    std::function<void(TFSaisie*)> repond;
    std::string libelle;  // stored, or "aucune"
  } const cas[] = {
      {"tapé", [&](TFSaisie*) {
         vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
         vcl::test::Tape(soixante);
         vcl::test::Touche(Qt::Key_Return);
       }, cinquante},
      {"collé", [&](TFSaisie*) {
         vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
         colle(soixante);
         vcl::test::Touche(Qt::Key_Return);
       }, cinquante},
      {"tenant juste", [&](TFSaisie*) {
         vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
         vcl::test::Tape(soixante.substr(0, 50));
         vcl::test::Touche(Qt::Key_Return);
       }, cinquante},
      {"Annuler", [&](TFSaisie* s) { clique(s->Cancel); }, "aucune"},
      {"fermée par sa fenêtre", [&](TFSaisie* s) { clique(s->BnClose); }, "aucune"},
  };
  TFSaisieLV* f = ouvre();
  int colis = 0;
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    execute("DELETE FROM adresse WHERE ligne1 = '1 PL BELLECOUR'");
    remplitNouvelleAdresse(f, L"Quai");
    clique(f->Valider);
    ++colis;
    auto* q = vcl::test::Derniere<TFQuestion>();
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->Titre->Caption(), L"Ajout d'une adresse");
    clique(q->Oui);
    auto* s = vcl::test::Derniere<TFSaisie>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Saisie->MaxLength(), 50);
    EXPECT_EQ(s->Saisie->Text(), L"Quai");
    focus(s->Saisie);
    c.repond(s);
    vcl::test::Traite();
    EXPECT_EQ(vcl::test::Derniere<TFSaisie>(), nullptr);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
    EXPECT_EQ(valeur("SELECT coalesce((SELECT libelle FROM adresse WHERE ligne1 = '1 PL BELLECOUR'), 'aucune')"),
              c.libelle);
    EXPECT_EQ(lignes("conteneur"), std::to_string(colis));
    EXPECT_TRUE(f->Enabled());
    EXPECT_EQ(f->Destinataire->Text(), L"") << "emptied";
    EXPECT_EQ(f->AdresseLigne1->Text(), L"");
    clique(f->Valider);
    EXPECT_EQ(fermeMessage(), (Vu{L"Erreur", L"Un destinataire est obligatoire."}));
    EXPECT_EQ(lignes("conteneur"), std::to_string(colis)) << "nothing stored again";
  }
  fermeFiche(f);
  execute("DELETE FROM lv; DELETE FROM adresse WHERE ligne1 = '1 PL BELLECOUR'");
}

// A recording of the address book that fails once the note is stored (a
// field longer than its column, the server refusing the row, for a new or
// a changed address): the server's text was shown and the saved note
// stayed on the form for a second "Valider". The clerk reads in the
// suite's words that the note is stored and the address not, the form is
// emptied, and stays disabled while the message is open.
TEST_F(FenSaisieLVEnregistrementTest, UneAdresseQuiNePeutSEnregistrerVideLaFiche) {
  reglagesDeLaDemo();
  std::wstring const ajout = L"La lettre de voiture est enregistrée, mais l'adresse n'a pas été ajoutée au carnet : ";
  std::wstring const modification =
      L"La lettre de voiture est enregistrée, mais l'adresse du carnet n'a pas été modifiée : ";
  std::wstring const tropLong = L"un de ses champs est trop long pour le carnet.";
  std::wstring const refusee = L"la base de données l'a refusée ou n'a pas répondu (voir le journal).";
  // A book that refuses line 3 "REFUS", and holds a line 3 "ETROIT" in a
  // text of 5 characters, which the server refuses as too long.
  execute("CREATE FUNCTION refuse_adresse() RETURNS trigger LANGUAGE plpgsql AS $$ "
          "DECLARE etroite varchar(5); BEGIN "
          "IF NEW.ligne3 = 'REFUS' THEN RAISE EXCEPTION 'adresse refusée par le serveur'; END IF; "
          "IF NEW.ligne3 = 'ETROIT' THEN etroite := NEW.ligne3; END IF; "
          "RETURN NEW; END $$;"
          "CREATE TRIGGER refuse_adresse BEFORE INSERT OR UPDATE ON adresse FOR EACH ROW "
          "EXECUTE FUNCTION refuse_adresse()");
  std::string const carnet = valeur("SELECT string_agg(concat_ws('|', libelle, ligne1, ligne3, codepostal), ' / ' "
                                    "ORDER BY id) FROM adresse");
  struct Cas {
    char const* nom;
    bool nouvelle;
    std::function<void(TFSaisieLV*)> change;
    std::wstring message;
  } const cas[] = {
      {"nouvelle, un champ trop long pour le carnet", true, [](TFSaisieLV* f) { tapeSur(f->AdresseLigne3, L"ETROIT"); },
       ajout + tropLong},
      {"nouvelle, refusée", true, [](TFSaisieLV* f) { tapeSur(f->AdresseLigne3, L"REFUS"); }, ajout + refusee},
      {"modifiée, refusée", false, [](TFSaisieLV* f) { tapeSur(f->AdresseLigne3, L"REFUS"); },
       modification + refusee},
  };
  TFSaisieLV* f = ouvre();
  ASSERT_FALSE(f->utiliseBAN) << "the demo's setting: the lines as typed";
  int colis = 0;
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    if (c.nouvelle) {
      remplitNouvelleAdresse(f, L"Quai");
    } else {
      choisitAuClavier(f, L"DEST001");
      focus(f->Marchandise);
      vcl::test::Tape(L"Textile");
    }
    c.change(f);
    clique(f->Valider);
    ++colis;
    ASSERT_EQ(lignes("conteneur"), std::to_string(colis)) << zyl::toUtf8(fermeMessage().second);
    auto* q = vcl::test::Derniere<TFQuestion>();
    ASSERT_NE(q, nullptr);
    clique(q->Oui);
    if (c.nouvelle) {
      auto* s = vcl::test::Derniere<TFSaisie>();
      ASSERT_NE(s, nullptr);
      focus(s->Saisie);
      vcl::test::Touche(Qt::Key_Return);
      vcl::test::Traite();
    }
    ASSERT_NE(vcl::test::Derniere<TFZYLMessage>(), nullptr);
    EXPECT_FALSE(f->Enabled()) << "behind the message";
    EXPECT_EQ(f->Destinataire->Text(), L"") << "emptied";
    EXPECT_EQ(fermeMessage(), (Vu{L"Erreur", c.message}));
    EXPECT_TRUE(f->Enabled());
    clique(f->Valider);
    EXPECT_EQ(fermeMessage(), (Vu{L"Erreur", L"Un destinataire est obligatoire."}));
    EXPECT_EQ(lignes("conteneur"), std::to_string(colis)) << "nothing stored again";
  }
  EXPECT_EQ(valeur("SELECT string_agg(concat_ws('|', libelle, ligne1, ligne3, codepostal), ' / ' ORDER BY id) "
                   "FROM adresse"),
            carnet)
      << "the book as it was";
  EXPECT_NE(journal.brut().find("value too long for type character varying(5)"), std::string::npos)
      << "the server's text, logged";
  fermeFiche(f);
  execute("DROP TRIGGER refuse_adresse ON adresse; DROP FUNCTION refuse_adresse(); DELETE FROM lv");
}

// The recording of a changed address in the book, once the note is
// stored, while another workstation cut off in the middle of its own save
// holds that address: it waits at most the bound "zyl.attente_verrous"
// sets, then the clerk reads that the note is stored and the book was left
// as it was, and who holds the address; the form is emptied, the note
// stored once. Before, the recording waited on the window's thread,
// without a word, for as long as the other session held the address (here
// until the watch ends it).
TEST_F(FenSaisieLVEnregistrementTest, UneAdresseDuCarnetRetenueAilleursAttendUnTempsBorne) {
  reglagesDeLaDemo();
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  std::string const carnet = valeur("SELECT string_agg(concat_ws('|', libelle, ligne1, ligne3, codepostal), ' / ' "
                                    "ORDER BY id) FROM adresse");
  zyl::test::Connexion poste = base().connecte();
  poste.execute("BEGIN; SELECT 1 FROM adresse WHERE idtiers = (SELECT id FROM tiers WHERE reference = 'DEST001') "
                "FOR UPDATE");
  TFSaisieLV* f = ouvre();
  f->utiliseBAN = false;
  choisitAuClavier(f, L"DEST001");
  focus(f->Marchandise);
  vcl::test::Tape(L"Textile");
  f->AdresseLigne3->SetText(L"PORTE 2");
  clique(f->Valider);
  ASSERT_EQ(lignes("conteneur"), "1") << zyl::toUtf8(fermeMessage().second);
  auto* q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(rendLaMain([&] { clique(q->Oui); })) << "the recording waited for the other session";
  EXPECT_EQ(f->Destinataire->Text(), L"") << "emptied";
  EXPECT_EQ(fermeMessage(),
            (Vu{L"Erreur",
                L"La lettre de voiture est enregistrée, mais l'adresse du carnet n'a pas été modifiée : un autre "
                L"poste retient des adresses que cette opération attend (son lien avec le serveur est peut-être "
                L"coupé) : le carnet est resté tel quel. Réessayez dans quelques minutes."}));
  poste.execute("ROLLBACK");
  EXPECT_EQ(valeur("SELECT string_agg(concat_ws('|', libelle, ligne1, ligne3, codepostal), ' / ' ORDER BY id) "
                   "FROM adresse"),
            carnet)
      << "the book as it was";
  EXPECT_EQ(lignes("conteneur"), "1") << "the note stored once";
  fermeFiche(f);
  execute("DELETE FROM lv");
}

// The address's tag took 65,535 characters for a column of 50, the same
// fault as the label: a longer tag made the note's save fail with the
// server's raw text. It holds its column's width, which a tag that fits
// keeps whole.
TEST_F(FenSaisieLVEnregistrementTest, LeTagDeLAdresseTientDansSaColonne) {
  reglagesDeLaDemo();
  execute("UPDATE expediteur SET tagadresse = true WHERE login = 'demo'");
  std::wstring const soixante = L"Livraison par la porte de service, sonner au 3e étage";
  std::wstring const tag = soixante + std::wstring(60 - soixante.size(), L'!');
  TFSaisieLV* f = ouvre();
  ASSERT_TRUE(f->pnlTag->Visible());
  for (std::wstring const& texte : {tag, tag.substr(0, 50)}) {
    SCOPED_TRACE(zyl::toUtf8(texte));
    choisitAuClavier(f, L"DEST001");
    focus(f->AdresseTag);
    colle(texte);
    EXPECT_EQ(f->AdresseTag->Text(), tag.substr(0, 50));
    focus(f->Marchandise);
    vcl::test::Tape(L"Textile");
    clique(f->Valider);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
    EXPECT_EQ(valeur("SELECT destinataire_tag FROM vuelv ORDER BY id DESC LIMIT 1"), zyl::toUtf8(tag.substr(0, 50)));
  }
  fermeFiche(f);
  execute("UPDATE expediteur SET tagadresse = false WHERE login = 'demo'; DELETE FROM lv");
}

// A parcel's tag took its column's 100 characters, while the save makes a
// reference of it when the tags are references, whose column takes 35: a
// longer tag, typed or pasted, made the save fail with the server's raw
// text ("value too long for type character varying(35)"). It then holds
// the reference's width, stored whole as tag, and as reference read as a
// typed one (without its blanks); otherwise its own column's, stored whole.
TEST_F(FenSaisieLVEnregistrementTest, LeTagDuColisTientDansLaReferenceQuIlDevient) {
  reglagesDeLaDemoAvecLeTagDuColis();
  std::wstring const tag = L"Palette 3 sur 4, commande client 2026-000123, quai B";
  auto const sansBlancs = [](std::wstring texte) {
    std::erase(texte, L' ');
    return texte;
  };
  for (bool const enReference : {true, false}) {
    // Each round's parcels on a note of their own.
    execute("DELETE FROM lv");
    regle(L"saisieLv", L"tag2Ref", enReference ? L"1" : L"0");
    std::size_t const largeur = enReference ? 35 : tag.size();
    TFSaisieLV* f = ouvre();
    ASSERT_TRUE(f->pnlTagConteneur->Visible());
    for (bool const collee : {false, true}) {
      SCOPED_TRACE(std::string(enReference ? "en référence, " : "") + (collee ? "collé" : "tapé"));
      choisitAuClavier(f, L"DEST001");
      focus(f->Marchandise);
      vcl::test::Tape(L"Textile");
      focus(f->TagConteneur);
      if (collee) {
        colle(tag);
      } else {
        vcl::test::Tape(tag);
      }
      EXPECT_EQ(f->TagConteneur->Text(), tag.substr(0, largeur));
      clique(f->Valider);
      EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
      EXPECT_EQ(f->Destinataire->Text(), L"") << "stored, the form emptied";
      EXPECT_EQ(valeur("SELECT concat_ws('|', c.tag, (SELECT string_agg(reference, ',') FROM commande "
                       "WHERE idlv = c.idlv)) FROM conteneur c ORDER BY c.id DESC LIMIT 1"),
                zyl::toUtf8(tag.substr(0, largeur) + (enReference ? L"|" + sansBlancs(tag.substr(0, largeur)) : L"")));
    }
    fermeFiche(f);
  }
  execute("DELETE FROM lv");
}

// ------------------------------------------------------- pasted as typed

// ",5" typed over the default weight (selected as the field is entered)
// gave 5 kg: the separator, refused alone, went with the value, and the 5
// made 5 kg; pasted, ",5" was refused; "07" pasted into the count was
// refused, judged at its 0 below the minimum of 1; and "12500" pasted was
// refused without a sign, the default weight left for the note. A number
// begun with its separator reads as 0,5, "07" pasted gives 7 as typed,
// and the refused paste beeps; "0,5" and the maximum go in as before.
TEST_F(FenSaisieLVEnregistrementTest, UnNombreSeJugeCommeLeChampLeTiendrait) {
  reglagesDeLaDemo();
  vcl::test::BipsEntendus bips;
  TFSaisieLV* f = ouvre();
  choisitAuClavier(f, L"DEST001");
  focus(f->Poids);
  ASSERT_EQ(f->Poids->Text(), L"1") << "the demo's default weight";
  ASSERT_EQ(f->Poids->SelCount(), 1);
  vcl::test::Tape(L",5");
  EXPECT_EQ(f->Poids->Text(), L"0,5");
  focus(f->NbColis);
  colle(L"07");
  EXPECT_EQ(f->NbColis->GetValue(), 7);
  focus(f->Marchandise);
  vcl::test::Tape(L"Textile");
  clique(f->Valider);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(valeur("SELECT count(*) || '|' || sum(poidsdeclare) FROM conteneur"), "7|500");
  EXPECT_EQ(bips.Nombre(), 0);

  execute("DELETE FROM lv");
  choisitAuClavier(f, L"DEST001");
  focus(f->Poids);
  colle(L"12500");
  EXPECT_EQ(f->Poids->Text(), L"1") << "refused whole";
  EXPECT_EQ(bips.Nombre(), 1) << "the clerk hears it";
  for (std::wstring const texte : {L".5", L",5", L"9999", L"0,5"}) {
    SCOPED_TRACE(zyl::toUtf8(texte));
    vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
    colle(texte);
    EXPECT_EQ(f->Poids->Text(), texte == L"9999" ? L"9999" : L"0,5");
  }
  EXPECT_EQ(bips.Nombre(), 1) << "taken";
  focus(f->Marchandise);
  vcl::test::Tape(L"Textile");
  clique(f->Valider);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(valeur("SELECT count(*) || '|' || sum(poidsdeclare) FROM conteneur"), "1|500");
  fermeFiche(f);
  execute("DELETE FROM lv");
}

// The count takes a "0" on its way into its range ("07") and an emptied
// count reads 0: a group of no parcel was added and stored. Left so, the
// count is refused at "Valider", nothing stored; a key the count or the
// weight refuses beeps ("12500" typed into the weight keeps 1250, heard).
TEST_F(FenSaisieLVEnregistrementTest, UnNombreDeColisSousSonMinimumEstRefuse) {
  reglagesDeLaDemo();
  TFSaisieLV* f = ouvre();
  for (wchar_t const* tape : {L"0", L"\b"}) {
    SCOPED_TRACE(zyl::toUtf8(tape));
    choisitAuClavier(f, L"DEST001");
    focus(f->NbColis);
    if (std::wstring(tape) == L"\b") {
      vcl::test::Touche(Qt::Key_Backspace);
    } else {
      vcl::test::Tape(tape);
    }
    focus(f->Marchandise);
    vcl::test::Tape(L"Textile");
    clique(f->Valider);
    EXPECT_EQ(fermeMessage(), (Vu{L"Erreur", L"Le nombre de colis doit être supérieur ou égal à 1."}));
    EXPECT_EQ(valeur("SELECT count(*) FROM lv"), "0");
    EXPECT_TRUE(f->lignesColis.empty());
  }
  vcl::test::BipsEntendus bips;
  focus(f->NbColis);
  vcl::test::Tape(L"2");
  focus(f->Poids);
  vcl::test::Tape(L"12500");
  EXPECT_EQ(f->Poids->Text(), L"1250");
  EXPECT_EQ(bips.Nombre(), 1) << "the refused fifth digit";
  clique(f->Valider);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(valeur("SELECT count(*) || '|' || sum(poidsdeclare) FROM conteneur"), "2|1250000");
  fermeFiche(f);
  execute("DELETE FROM lv");
}

// A weight pasted beyond the field's maximum kept its first digits ("12500"
// stored as 1,250 kg): it is refused whole, the field as it was, while a
// weight at the maximum goes in, and the line break a copied cell ends
// with is not the Enter key that adds the group. A reference pasted with a
// non-breaking space kept it ("CMD<U+00A0>123"), where a typed blank is
// dropped: it reads as typed, its hyphen kept. One typed or pasted with a
// non-breaking hyphen or an en dash kept it, which the carrier's file
// turned into "." ("CMD.128"): its dashes read as the hyphen.
TEST_F(FenSaisieLVEnregistrementTest, UnNombreOuUneReferenceCollesSeLisentCommeTapes) {
  reglagesDeLaDemo();
  TFSaisieLV* f = ouvre();
  choisitAuClavier(f, L"DEST001");
  focus(f->Poids);
  ASSERT_EQ(f->Poids->Text(), L"1") << "the demo's default weight";
  ASSERT_EQ(f->Poids->SelCount(), 1);
  colle(L"12500");
  EXPECT_EQ(f->Poids->Text(), L"1") << "refused whole";
  EXPECT_EQ(f->Poids->SelCount(), 1) << "as it was";
  colle(L"2,5\r\n");
  EXPECT_EQ(f->Poids->Text(), L"2,5");
  EXPECT_TRUE(f->lignesColis.empty()) << "no Enter from the paste";
  vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
  colle(L"9999");
  EXPECT_EQ(f->Poids->Text(), L"9999") << "the maximum goes in";
  vcl::test::Touche(Qt::Key_End);
  colle(L"5");
  EXPECT_EQ(f->Poids->Text(), L"9999");
  focus(f->NbColis);
  colle(L"12500");
  EXPECT_EQ(f->NbColis->Text(), L"1");
  focus(f->Marchandise);
  vcl::test::Tape(L"Textile");

  struct {
    char const* nom;
    std::function<void()> entre;
  } const references[] = {
      {"collée avec un espace insécable", [] { colle(L"CMD\u00A0123"); }},
      {"collée avec un espace fine insécable", [] { colle(L"CMD\u202F124"); }},
      {"tapée avec un blanc", [] { vcl::test::Tape(L"CMD 125"); }},
      {"collée avec une tabulation et un saut de ligne", [] { colle(L"CMD\t126\r\n"); }},
      {"collée avec son trait", [] { colle(L"CMD-127"); }},
      {"collée avec un trait insécable", [] { colle(L"CMD\u2011128"); }},
      {"collée avec un tiret demi-cadratin", [] { colle(L"CMD\u2013129"); }},
      {"tapée avec un trait insécable", [] { vcl::test::Tape(L"CMD\u2011130"); }},
      {"tapée avec son trait", [] { vcl::test::Tape(L"CMD-131"); }},
  };
  for (auto const& r : references) {
    SCOPED_TRACE(r.nom);
    focus(f->Reference);
    r.entre();
    vcl::test::Touche(Qt::Key_Return);
    vcl::test::Traite();
  }
  std::vector<std::wstring> ajoutees;
  vcl::TStrings const* lignesReferences = f->References->GetItems();
  for (int i = 0; i < lignesReferences->Count(); ++i) ajoutees.push_back(lignesReferences->Strings(i));
  EXPECT_EQ(ajoutees, (std::vector<std::wstring>{L"CMD123", L"CMD124", L"CMD125", L"CMD126", L"CMD-127", L"CMD-128",
                                                 L"CMD-129", L"CMD-130", L"CMD-131"}))
      << "each added once, by its own Enter";
  clique(f->Valider);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(valeur("SELECT string_agg(poidsdeclare::text, ',') FROM conteneur"), "9999000");
  EXPECT_EQ(valeur("SELECT string_agg(reference, ',' ORDER BY reference COLLATE \"C\") FROM commande"),
            "CMD-127,CMD-128,CMD-129,CMD-130,CMD-131,CMD123,CMD124,CMD125,CMD126");
  fermeFiche(f);
}

// ------------------------------------------------- references as typed

// A consignee's reference pasted from a page or a mail with a
// non-breaking hyphen, an en dash, a minus sign or a non-breaking space,
// then Enter: the lookup compared the characters, chose nothing and opened
// the form of a new consignee under a look-alike reference that no search
// by the reference as typed found, and that form kept such a dash or blank
// typed or pasted into its own reference field. Both sides read as typed:
// the book's CLI-007 is chosen with its address, the line break a copied
// cell ends with no Enter. A dash is no blank: "DEST" + a non-breaking
// hyphen + "002" is not the book's DEST002, nor "CLI<non-breaking space>007"
// its CLI-007; each opens the new form with its reference as typed, whose
// field reads pasted and typed dashes and blanks the same way and keeps an
// apostrophe, a hyphen and a blank.
TEST_F(FenSaisieLVEnregistrementTest, UneReferenceDeDestinataireColleeSeLitCommeTapee) {
  reglagesDeLaDemo();
  execute(
      "INSERT INTO tiers (reference) VALUES ('CLI-007'); INSERT INTO contact (idtiers, idexpediteur) VALUES "
      "(currval('cle_tiers'), (SELECT idtiers FROM expediteur WHERE login = 'demo')); INSERT INTO entreprise "
      "(idcontact, raisonsociale) VALUES (currval('cle_tiers'), 'CLIENT SEPT'); INSERT INTO adresse (idtiers, "
      "libelle, ligne1, codepostal, ville, pays) VALUES (currval('cle_tiers'), 'Quai', '7 RUE DU PORT', '69002', "
      "'LYON', 'fr')");
  struct Cas {
    bool collee;
    std::wstring texte;
    std::wstring choisi;
    std::wstring nouvelle;
  } const cas[] = {
      {true, L"CLI\u2011007", L"CLI-007", L""},
      {true, L"CLI\u2013007\u00A0", L"CLI-007", L""},
      {true, L"\u202Fcli\u2212007", L"CLI-007", L""},
      {false, L"CLI\u2013007", L"CLI-007", L""},
      {false, L"CLI-007", L"CLI-007", L""},
      {true, L"DEST002\r\n", L"DEST002", L""},
      {true, L"DEST\u2011002\r\n", L"", L"DEST-002"},
      {false, L"DEST\u2212002", L"", L"DEST-002"},
      {true, L"CLI\u00A0007", L"", L"CLI 007"},
  };
  std::string const carnet = valeur("SELECT count(*) FROM tiers");
  for (Cas const& c : cas) {
    SCOPED_TRACE((c.collee ? "collé " : "tapé ") + zyl::toUtf8(c.texte));
    TFSaisieLV* f = ouvre();
    focus(f->Destinataire);
    entre(c.texte, c.collee);
    vcl::test::Touche(Qt::Key_Return);
    vcl::test::Traite();
    auto* t = vcl::test::Derniere<TFTiers>();
    if (!c.choisi.empty()) {
      ASSERT_EQ(t, nullptr) << "a reference of the book";
      vcl::test::Touche(Qt::Key_Tab);
      vcl::test::Traite();
      EXPECT_TRUE(f->Destinataire->Text().starts_with(c.choisi + L" - ")) << zyl::toUtf8(f->Destinataire->Text());
      EXPECT_EQ(f->AdresseLigne1->Text(), c.choisi == L"DEST002" ? L"27 RTE DE GRENOBLE" : L"7 RUE DU PORT");
    } else {
      ASSERT_NE(t, nullptr) << "no such reference: the form of a new consignee";
      EXPECT_EQ(t->reference->Text(), c.nouvelle);
      clique(t->Annuler);
    }
    fermeFiche(f);
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers"), carnet) << "no consignee made";

  // The new consignee's own field, pasted into then typed into.
  TFSaisieLV* f = ouvre();
  focus(f->Destinataire);
  colle(L"CLI\u2011009");
  vcl::test::Touche(Qt::Key_Return);
  vcl::test::Traite();
  auto* t = vcl::test::Derniere<TFTiers>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->reference->Text(), L"CLI-009");
  focus(t->reference);
  vcl::test::Touche(Qt::Key_End);
  colle(L"\u00A0B\u2013C");
  vcl::test::Tape(L"\u2011O'D E-F\u00A0G");
  EXPECT_EQ(t->reference->Text(), L"CLI-009 B-C-O'D E-F G");
  valideSociete(t, L"CLIENT NEUF", L"1 RUE NEUVE", L"75001 PARIS");
  EXPECT_EQ(vcl::test::Derniere<TFTiers>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(valeur("SELECT reference FROM tiers ORDER BY id DESC LIMIT 1"), "CLI-009 B-C-O'D E-F G");
  EXPECT_TRUE(f->Destinataire->Text().starts_with(L"CLI-009 B-C-O'D E-F G - "));
  fermeFiche(f);
  execute("DELETE FROM tiers WHERE reference LIKE 'CLI-00%'");
}

// With the parcel tags taken as references, a tag "CMD 123", or one with
// an en dash, went in as it came, where the reference field gives
// "CMD123" and the hyphen: one order, two references. The tag reads as a
// typed reference (the two merged into one), a tag of blanks alone makes
// none, and the tags themselves are stored as typed.
TEST_F(FenSaisieLVEnregistrementTest, UnTagDevenuReferenceSeLitCommeUneReferenceTapee) {
  reglagesDeLaDemoAvecLeTagDuColis();
  regle(L"saisieLv", L"tag2Ref", L"1");
  TFSaisieLV* f = ouvre();
  pourDEST001(f);
  struct {
    bool collee;
    std::wstring tag;
  } const groupes[] = {{false, L"CMD 123"}, {true, L"CMD\u2013127"}, {true, L"\u00A0 "}};
  for (auto const& g : groupes) {
    if (f->AjouterAutresColis->Visible()) clique(f->AjouterAutresColis);
    focus(f->TagConteneur);
    vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
    entre(g.tag, g.collee);
    focus(f->Marchandise);
    vcl::test::Touche(Qt::Key_Return);
    vcl::test::Traite();
  }
  ASSERT_EQ(f->lignesColis.size(), 3u);
  focus(f->Reference);
  vcl::test::Tape(L"CMD 123");
  vcl::test::Touche(Qt::Key_Return);
  clique(f->Valider);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(valeur("SELECT string_agg(reference, ',' ORDER BY reference COLLATE \"C\") FROM commande"),
            "CMD-127,CMD123");
  EXPECT_EQ(valeur("SELECT string_agg(tag, '|' ORDER BY id) FROM (SELECT id, tag FROM conteneur ORDER BY id "
                   "LIMIT 2) c"),
            zyl::toUtf8(L"CMD 123|CMD\u2013127"));
  fermeFiche(f);
  execute("DELETE FROM lv");
}

// Enter on the empty reference field, or on blanks alone pasted into it,
// added an empty line: stored as a reference '', and with one reference a
// note it shut the field. It adds nothing; a lone "0" or "-" is a
// reference.
TEST_F(FenSaisieLVEnregistrementTest, UneReferenceVideNEstPasAjoutee) {
  reglagesDeLaDemo();
  regle(L"reference", L"unique", L"1");
  TFSaisieLV* f = ouvre();
  pourDEST001(f);
  for (auto const blancs : {+[] {}, +[] { colle(L"\u00A0\t \r\n"); }, +[] { vcl::test::Tape(L" "); }}) {
    focus(f->Reference);
    blancs();
    vcl::test::Touche(Qt::Key_Return);
    vcl::test::Traite();
    ASSERT_EQ(f->References->GetItems()->Count(), 0);
    ASSERT_TRUE(f->Reference->Enabled()) << "no invisible reference holds the field";
  }
  clique(f->Valider);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(lignes("lv"), "1");
  EXPECT_EQ(lignes("commande"), "0");

  for (std::wstring const reference : {L"0", L"-"}) {
    execute("DELETE FROM lv");
    pourDEST001(f);
    focus(f->Reference);
    vcl::test::Tape(reference);
    vcl::test::Touche(Qt::Key_Return);
    EXPECT_EQ(f->References->GetItems()->Count(), 1);
    EXPECT_FALSE(f->Reference->Enabled()) << "one reference a note";
    clique(f->Valider);
    EXPECT_EQ(valeur("SELECT string_agg(reference, ',') FROM commande"), zyl::toUtf8(reference));
  }
  fermeFiche(f);
  execute("DELETE FROM lv");
}

}  // namespace
