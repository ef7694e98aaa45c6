// The command run after the DISPOR file of a closing, as the settings
// dialog's chooser writes it: the script chosen wherever it lies, a program
// that cannot start, a script that ends with an error code, and a command
// line with an argument.
#include <algorithm>
#include <string>
#include <vector>

#include "BancEncours.h"
#include "hurnet/button.h"
#include "hurnet/edit.h"
#include "vcl/testing/Doubles.h"
#include "zyl/chargeur/FenParametres.h"
#include "zyl/params/chargeur.h"
#include "zyltest/Outils.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;

class CommandeCloture : public AvecEncours<CommandeCloture> {
 protected:
  void SetUp() override {
    AvecEncours::SetUp();
    // The settings dialog saves only when every template names a file.
    for (wchar_t const* cle : {L"etiquette", L"controleRamasse", L"demandeEnlevement"})
      regle(L"etats", cle, L"journal.xml");
    regle(L"dispor", L"generationCloture", L"1");
    regle(L"dispor", L"dossier", toUtf16((dossier_.chemin() / "sortie").string()));
    fs::create_directories(dossier_.chemin() / "sortie");
    temoin_ = dossier_.chemin() / "temoin";
  }

  // A script that says it runs, writes its folder's name and its arguments
  // into the witness file, and ends with that code.
  fs::path script(fs::path const& fichier, int code = 0) const {
    fs::create_directories(fichier.parent_path());
    std::ofstream(fichier, std::ios::binary)
        << "#!/bin/sh\necho envoi du fichier dispor\nprintf '%s|%s\\n' \"$(basename \"$(dirname \"$0\")\")\" \"$*\" >> '"
        << temoin_.string() << "'\nexit " << code << "\n";
    fs::permissions(fichier, fs::perms::owner_all);
    return fichier;
  }

  // The script chosen with "..." in the settings dialog, the path typed into
  // the chooser a user meets, and saved.
  void choisitScript(fs::path const& fichier) {
    auto* f = new TFParametres();
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
    vcl::test::Traite();
    vcl::test::SelecteurPilote pilote;
    pilote.Puis(vcl::test::TapeNom(toUtf16(fichier.string())));
    clique(f->ParcourirScriptDispor);
    EXPECT_TRUE(pilote.Epuise());
    EXPECT_EQ(f->ScriptDispor->Text(), toUtf16(fichier.string()));
    clique(f->Valider);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
    EXPECT_EQ(params::chargeur::disporScript(), toUtf16(fichier.string())) << "the chosen text, as it is";
  }

  // The closing of what the form lists: its question answered "oui".
  void clotureAvecReponse(TFLVEnCours* f) {
    clique(f->Cloturer);
    auto* q = vcl::test::Derniere<TFQuestion>();
    EXPECT_NE(q, nullptr);
    if (q != nullptr) q->validate();
    vcl::test::Traite();
  }
  // One note of a depot flow closed.
  TFLVEnCours* clotureUneNote() {
    note("Messagerie", "Dépôt", "ALICE");
    TFLVEnCours* f = ouvre();
    clotureAvecReponse(f);
    return f;
  }

  // The files of the DISPOR folder but its identity.
  std::vector<fs::path> disporEcrits() const {
    std::vector<fs::path> v;
    for (auto const& d : fs::directory_iterator(dossier_.chemin() / "sortie")) {
      if (d.path().filename() != ".dispor.dossier") v.push_back(d.path());
    }
    return v;
  }
  std::size_t fichiersDispor() const { return disporEcrits().size(); }
  int lignesAvec(std::wstring const& texte) const {
    auto const lignes = journal.lignes();
    return static_cast<int>(
        std::count_if(lignes.begin(), lignes.end(), [&](auto const& l) { return l.find(texte) != l.npos; }));
  }
  // The ATTENTION lines about the command.
  std::vector<std::wstring> attentionsCommande() const {
    std::vector<std::wstring> lignes;
    for (std::wstring const& l : journal.lignes())
      if (l.rfind(L"ATTENTION La commande ", 0) == 0) lignes.push_back(l);
    return lignes;
  }
  std::string temoin() const { return fs::exists(temoin_) ? litFichier(temoin_) : std::string(); }

  DossierTemporaire dossier_{"commande"};
  fs::path temoin_;
};

// The same script chosen with "..." in "scripts", "Mes scripts" and
// "scripts d'envoi": each closing runs it, its output in the log, and the
// documents print. Before, a folder with a blank or an apostrophe ran its
// first word through the shell, which said "not found", and every closing
// wrote the DISPOR file and never sent it.
TEST_F(CommandeCloture, LeScriptChoisiTourneQuelQueSoitSonDossier) {
  fs::path const racine = fs::path(toUtf8(chemins::get(L"scripts"))).parent_path().parent_path();
  std::string attendu;
  int fois = 0;
  for (char const* dossier : {"scripts", "Mes scripts", "scripts d'envoi"}) {
    SCOPED_TRACE(dossier);
    choisitScript(script(racine / dossier / "envoi_dispor"));
    TFLVEnCours* f = clotureUneNote();
    ++fois;
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
    attendu += std::string(dossier) + "|\n";
    EXPECT_EQ(temoin(), attendu);
    EXPECT_EQ(lignesAvec(L"envoi du fichier dispor"), fois) << journal.brut();
    EXPECT_EQ(fichiersDispor(), static_cast<std::size_t>(fois));
    EXPECT_EQ(documents("Journal du flux Messagerie").size(), static_cast<std::size_t>(fois));
    EXPECT_TRUE(attentionsCommande().empty());
    f->Close();
  }
}

// A setting that names no program: the closing's error names the command
// and why, once the DISPOR file is written; nothing prints, and the clerk
// reads that the notes are closed, that their DISPOR file (named) is
// written and not sent, and that their documents print from
// "Réimpressions"; the list is read again. The setting mended, the same
// notes closed again from a list read before: nothing is closed, sent or
// printed a second time, the mended command runs, and the clerk reads
// where this workstation's earlier closing left the file and the
// documents, never that another workstation closed them. Before, the
// list kept the closed notes, the error said nothing of them, and closing
// them again said "Celles de la sélection ont été clôturées par un autre
// poste, qui les envoie et les imprime." with no other workstation.
TEST_F(CommandeCloture, UnProgrammeAbsentEstUneErreurApresLeFichierDispor) {
  fs::path const chemin = dossier_.chemin() / "Mes scripts" / "envoi_dispor";
  std::wstring const absent = toUtf16(chemin.string());
  regle(L"dispor", L"script", absent);
  note("Messagerie", "Dépôt", "ALICE");
  note("Express", "Locale", "BRUNO");
  TFLVEnCours* avant = ouvre();
  TFLVEnCours* f = ouvre();
  clotureAvecReponse(f);
  ASSERT_EQ(fichiersDispor(), 1u) << "the DISPOR file is written first";
  std::wstring const fichier = disporEcrits().front().wstring();
  EXPECT_EQ(fermeMessage(),
            std::make_pair(std::wstring(L"Erreur"),
                           L"Impossible d'exécuter " + absent +
                               L" car le programme est introuvable.\n\nLes lettres de voiture de cette clôture sont "
                               L"clôturées : le fichier DISPOR " +
                               fichier +
                               L" est écrit mais n'est pas envoyé ; leurs documents s'impriment depuis « "
                               L"Réimpressions »."));
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE datecloture IS NOT NULL"), "2");
  EXPECT_TRUE(documents().empty()) << "nothing printed";
  EXPECT_TRUE(champs(f).empty()) << "the list read again";
  f->Close();

  script(chemin);
  ASSERT_EQ(champs(avant).size(), 2u);
  clotureAvecReponse(avant);
  auto const [titre, texte] = fermeMessage();
  EXPECT_EQ(titre, L"Clôture");
  EXPECT_EQ(texte,
            L"Aucune lettre de voiture à clôturer. Celles de la sélection ont été clôturées plus tôt par ce "
            L"poste : leur fichier DISPOR " +
                fichier + L" est écrit, et leurs documents s'impriment depuis « Réimpressions ».");
  EXPECT_EQ(texte.find(L"autre poste"), std::wstring::npos);
  EXPECT_EQ(lignesAvec(L"ATTENTION 2 lettres de voiture de la sélection étaient déjà clôturées plus tôt par ce "
                       L"poste : elles ne sont ni envoyées ni imprimées une seconde fois."),
            1)
      << journal.brut();
  EXPECT_EQ(temoin(), "Mes scripts|\n") << "the mended command runs";
  EXPECT_EQ(fichiersDispor(), 1u);
  EXPECT_TRUE(documents().empty()) << "nothing printed twice";
  EXPECT_TRUE(champs(avant).empty());
  avant->Close();
}

// A script that ends with 3: one ATTENTION line names it and its code, the
// documents print, the closing ends without a message. The false positive
// of the rule that runs a file named whole: a script's path followed by an
// argument is still a command line, its argument given.
TEST_F(CommandeCloture, UnCodeDeRetourEstUneLigneAttentionEtUneLigneDeCommandeLeReste) {
  std::wstring const trois = toUtf16(script(dossier_.chemin() / "Mes scripts" / "envoi_dispor", 3).string());
  regle(L"dispor", L"script", trois);
  TFLVEnCours* f = clotureUneNote();
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
  EXPECT_EQ(temoin(), "Mes scripts|\n");
  EXPECT_EQ(attentionsCommande(), std::vector<std::wstring>{L"ATTENTION La commande " + trois +
                                                          L" s'est terminée avec le code de retour 3."});
  EXPECT_EQ(documents("Journal du flux Messagerie").size(), 1u);
  f->Close();

  fs::path const envoi = script(dossier_.chemin() / "scripts" / "envoi.sh");
  regle(L"dispor", L"script", toUtf16(envoi.string()) + L" --test");
  f = clotureUneNote();
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
  EXPECT_EQ(temoin(), "Mes scripts|\nscripts|--test\n");
  EXPECT_EQ(documents("Journal du flux Messagerie").size(), 2u);
  f->Close();
}

}  // namespace
}  // namespace zyl::test
