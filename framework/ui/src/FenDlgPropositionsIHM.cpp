/*
 * Lets the user edit a list of labels stored in the libelle column of a database table, and moves
 * those labels between the table and text files. readStrings, writeStrings and maxLengthStrings
 * check the table name before it enters any SQL text. The TFPropositionsIHM form keeps its own
 * copy of the labels in libelles_. Each button edits that copy, rebuilds the list box from it and
 * then updates which buttons are enabled. Nothing reaches the caller until the user confirms
 * Valider; the callback then receives the edited copy.
 */
#include "zyl/ihm/FenDlgPropositionsIHM.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "hurnet/button.h"
#include "hurnet/edit.h"
#include "hurnet/listbox.h"
#include "hurnet/panel.h"
#include "vcl/controls/Keys.h"
#include "vcl/system/Strings.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/ihm/Choisis.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/Listes.h"
#include "zyl/log.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zylwin/except.h"
#include "zylwin/text.h"

#include "Construction.h"

namespace zyl::ihm {

namespace {

// The largest proposal file read: far more labels than anyone keeps.
constexpr std::uintmax_t kTailleMaxPropositions = 4u * 1024u * 1024u;

std::wstring const& tableLibelles(std::wstring const& table, bd::Sgbd const& base) {
  // Table names cannot be passed as SQL parameters, so only a name accepted by bd::EstIdentifiant
  // goes on; anything else throws BDException. The returned reference is the caller's own string.
  if (!bd::EstIdentifiant(table)) throw except::BDException(base.getNom(), L"Nom de table invalide : " + table, L"");
  return table;
}

Libelles lisLibelles(bd::Sgbd const& base, std::wstring const& requete) {
  Libelles resultat;
  boost::shared_ptr<bd::Vue> const vue = base.OpenSQL(requete);
  // Reads the libelle column of each row the query returns, walking the view from its first row to
  // its end.
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) resultat.insert(vue->ValeurColonne(L"libelle").Chaine());
  return resultat;
}

std::wstring litteralLibelle(bd::Sgbd& base, std::wstring const& libelle) {
  // Escapes the label through the database driver and quotes it, so the text can be inlined as a
  // SQL string literal.
  return L"'" + base.EchappeChaine(libelle) + L"'";
}

// The lines of a proposal file: UTF-8 (a leading byte-order mark dropped),
// or Latin-1 when the bytes are not UTF-8; LF or CR LF line ends.
std::vector<std::wstring> lignesPropositions(std::wstring const& fichier) {
  if (!FileUtils::EstFichierLisible(fichier))
    throw except::ZYLException(L"Erreur", L"Impossible de lire le fichier " + fichier, L"");
  std::string const nom = zylwin::wideVersNomSysteme(fichier);
  std::error_code erreur;
  std::uintmax_t const taille = std::filesystem::file_size(nom, erreur);
  if (erreur || taille > kTailleMaxPropositions)
    throw except::ZYLException(L"Erreur", L"Fichier trop volumineux ou illisible : " + fichier, L"");
  std::ifstream flux(nom, std::ios::binary);
  std::string octets;
  octets.reserve(static_cast<std::size_t>(taille));
  // Reads no more than the cap, even from a file that grew meanwhile.
  std::copy_n(std::istreambuf_iterator<char>(flux), static_cast<std::size_t>(taille), std::back_inserter(octets));
  if (flux.bad()) throw except::ZYLException(L"Erreur", L"Impossible de lire le fichier " + fichier, L"");
  // Drops a leading byte-order mark so it does not end up at the start of the first label.
  if (octets.rfind("\xEF\xBB\xBF", 0) == 0) octets.erase(0, 3);
  // Bytes that fail the UTF-8 check are read as Latin-1, which maps each byte to one character, so
  // decoding cannot fail.
  std::wstring const texte =
      zylwin::estUtf8Valide(octets) ? zylwin::utf8VersWide(octets) : zylwin::latin1VersWide(octets);
  std::vector<std::wstring> lignes;
  std::wstring::size_type debut = 0;
  // Splits on LF and strips one trailing CR. The text a, CR LF, b, LF gives "a" and "b". A final
  // newline adds no empty line, but a blank line inside the text stays as an empty string.
  while (debut < texte.size()) {
    std::wstring::size_type fin = texte.find(L'\n', debut);
    if (fin == std::wstring::npos) fin = texte.size();
    std::wstring ligne = texte.substr(debut, fin - debut);
    if (!ligne.empty() && ligne.back() == L'\r') ligne.pop_back();
    lignes.push_back(std::move(ligne));
    debut = fin + 1;
  }
  return lignes;
}

}  // namespace

Libelles readStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base) {
  // Reads the stored labels of the table once its name has been checked.
  return lisLibelles(*base, L"SELECT libelle FROM " + tableLibelles(table, *base) + L";");
}

void writeStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base, Libelles const& libelles) {
  std::wstring const& nom = tableLibelles(table, *base);
  // An empty list clears the table with one statement, outside any transaction.
  if (libelles.empty()) {
    base->ExecSQL(L"DELETE FROM " + nom + L";");
    return;
  }
  Libelles const stockes = lisLibelles(*base, L"SELECT libelle FROM " + nom + L";");
  std::vector<std::wstring> ajouts, retraits;
  // Only the differences are written. With libelles {A, B} and stored {B, C}, ajouts is {A},
  // retraits is {C}, and B is left alone. set_difference needs both ranges in the same sorted
  // order.
  std::set_difference(libelles.begin(), libelles.end(), stockes.begin(), stockes.end(), std::back_inserter(ajouts));
  std::set_difference(stockes.begin(), stockes.end(), libelles.begin(), libelles.end(), std::back_inserter(retraits));

  // Inserts and deletes run in one transaction, so a failure rolls back the changes made so far
  // and rethrows the original exception.
  base->BeginTransaction();
  try {
    for (std::wstring const& l : ajouts)
      base->ExecSQL(L"INSERT INTO " + nom + L"(libelle) VALUES(" + litteralLibelle(*base, l) + L");");
    for (std::wstring const& l : retraits)
      base->ExecSQL(L"DELETE FROM " + nom + L" WHERE libelle = " + litteralLibelle(*base, l) + L";");
    base->Commit();
  } catch (...) {
    // The first failure is the one that matters; a failing rollback has
    // already logged its own.
    try {
      base->Rollback();
    } catch (except::ZYLException const&) {
    }
    throw;
  }
}

int maxLengthStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base) {
  // Returns the database's largeurMax for the libelle column, once the table name passes the
  // identifier check.
  return base->largeurMax(tableLibelles(table, *base), L"libelle");
}

}  // namespace zyl::ihm

namespace {

using zyl::ihm::construction::bouton;
using zyl::ihm::construction::panneauBlanc;

// Builds a top-aligned button for the right-hand column, so successive calls stack buttons
// downwards in creation order.
SButton* boutonEmpile(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                      std::wstring const& libelle) {
  SButton* b = bouton(owner, parent, nom, libelle, vcl::alTop);
  b->SetAlignWithMargins(true);
  b->Margins()->SetBounds(4, 4, 0, 2);
  return b;
}

}  // namespace

// Copies the labels, so edits stay local until validation. A positive longueurMax caps both typed
// and imported labels.
TFPropositionsIHM::TFPropositionsIHM(zyl::ihm::Libelles const& libelles, int longueurMax, std::wstring const& titre,
                                     std::wstring const& nomExport, zyl::ihm::RappelLibelles rappel)
    : TFicheZYL(nullptr, L"FPropositionsIHM"),
      libelles_(libelles),
      nomExport_(nomExport),
      longueurMax_(longueurMax),
      rappel_(std::move(rappel)) {
  SetClientWidth(420);
  SetClientHeight(330);

  SPanel1 = panneauBlanc(this, CorpsDeFiche, L"SPanel1", vcl::alRight, 0);
  SPanel1->SetWidth(90);
  ajouter = boutonEmpile(this, SPanel1, L"ajouter", L"Ajouter");
  remplacer = boutonEmpile(this, SPanel1, L"remplacer", L"Remplacer");
  enlever = boutonEmpile(this, SPanel1, L"enlever", L"Enlever");
  vider = boutonEmpile(this, SPanel1, L"vider", L"Vider");
  importer = boutonEmpile(this, SPanel1, L"importer", L"Importer...");
  exporter = boutonEmpile(this, SPanel1, L"exporter", L"Exporter...");

  SPanel2 = panneauBlanc(this, CorpsDeFiche, L"SPanel2", vcl::alClient, 0);
  SPanel2->SetAlignWithMargins(true);
  SPanel2->Margins()->SetBounds(4, 4, 0, 4);
  libelle = new SEdit(this);
  libelle->SetName(L"libelle");
  libelle->SetAlign(vcl::alTop);
  libelle->SetHeight(21);
  libelle->SetParentFont(false);
  libelle->SetFontName(L"Tahoma");
  libelle->SetFontSize(8);
  libelle->SetMajuscule(true);
  libelle->SetParent(SPanel2);
  listeLibelles = new SListBox(this);
  listeLibelles->SetName(L"listeLibelles");
  listeLibelles->SetAlign(vcl::alClient);
  listeLibelles->SetAlignWithMargins(true);
  listeLibelles->Margins()->SetBounds(0, 4, 0, 0);
  listeLibelles->SetParent(SPanel2);

  annuler = bouton(this, PiedDeFiche, L"annuler", L"Annuler", vcl::alRight);
  valider = bouton(this, PiedDeFiche, L"valider", L"Valider", vcl::alRight);

  ajouter->OnClick = vcl::TNotifyEvent(this, &TFPropositionsIHM::ajouterClick);
  remplacer->OnClick = vcl::TNotifyEvent(this, &TFPropositionsIHM::remplacerClick);
  enlever->OnClick = vcl::TNotifyEvent(this, &TFPropositionsIHM::enleverClick);
  vider->OnClick = vcl::TNotifyEvent(this, &TFPropositionsIHM::viderClick);
  importer->OnClick = vcl::TNotifyEvent(this, &TFPropositionsIHM::importerClick);
  exporter->OnClick = vcl::TNotifyEvent(this, &TFPropositionsIHM::exporterClick);
  valider->OnClick = vcl::TNotifyEvent(this, &TFPropositionsIHM::validerClick);
  annuler->OnClick = vcl::TNotifyEvent(this, &TFPropositionsIHM::annulerClick);

  // The list and button states are set before the change handlers are attached, so filling the
  // form triggers none of them.
  SetCaption(titre);
  majListe();
  majEtatBoutons();
  // No limit keeps the edit's own maximum.
  if (longueurMax_ > 0) libelle->SetMaxLength(longueurMax_);
  libelle->OnChange = vcl::TNotifyEvent(this, &TFPropositionsIHM::libelleChange);
  libelle->OnKeyUp = vcl::TKeyEvent(this, &TFPropositionsIHM::libelleKeyUp);
  listeLibelles->OnSelChange = vcl::TNotifyEvent(this, &TFPropositionsIHM::listeLibellesSelChange);
}

TFPropositionsIHM::~TFPropositionsIHM() { zyl::VideListe(listeLibelles->GetItems()); }

// Rebuilds the list box from libelles_ after each change, so the box mirrors the set and its
// order.
void TFPropositionsIHM::majListe() {
  zyl::VideListe(listeLibelles->GetItems());
  zyl::AjouteListe(listeLibelles->GetItems(), libelles_);
}

void TFPropositionsIHM::majEtatBoutons() {
  // Ajouter needs typed text, Remplacer needs text and a selection, Enlever needs a selection, and
  // Exporter needs a non-empty list.
  bool const saisi = !libelle->Text().empty();
  bool const choisi = listeLibelles->ItemIndex() >= 0;
  ajouter->SetEnabled(saisi);
  remplacer->SetEnabled(saisi && choisi);
  enlever->SetEnabled(choisi);
  exporter->SetEnabled(listeLibelles->GetItems()->Count() > 0);
}

void TFPropositionsIHM::validate() {
  // When set, the callback receives the edited labels before the base validation runs.
  if (rappel_) rappel_(libelles_);
  TFicheZYL::validate();
}

void TFPropositionsIHM::libelleChange(vcl::TObject*) { majEtatBoutons(); }

void TFPropositionsIHM::libelleKeyUp(vcl::TObject*, vcl::WORD& touche, vcl::TShiftState) {
  // Pressing Enter in the edit adds its text, the same as clicking Ajouter.
  if (touche == zylwin::VK_RETURN && !libelle->Text().empty()) ajouterClick(libelle);
}

void TFPropositionsIHM::listeLibellesSelChange(vcl::TObject*) {
  int const index = listeLibelles->ItemIndex();
  // Selecting a label copies it into the edit, ready to be replaced; losing the selection clears
  // the edit.
  if (index < 0) {
    libelle->SetText(L"");
  } else {
    libelle->SetText(listeLibelles->GetItems()->Strings(index));
  }
  majEtatBoutons();
}

void TFPropositionsIHM::ajouterClick(vcl::TObject*) {
  libelles_.insert(libelle->Text());
  majListe();
  // The edit is cleared after the insert, so the buttons that need typed text turn off.
  libelle->SetText(L"");
  majEtatBoutons();
}

void TFPropositionsIHM::enleverClick(vcl::TObject*) {
  int const index = listeLibelles->ItemIndex();
  if (index < 0) return;
  if (libelles_.erase(listeLibelles->GetItems()->Strings(index)) > 0) majListe();
  majEtatBoutons();
}

void TFPropositionsIHM::remplacerClick(vcl::TObject*) {
  int const index = listeLibelles->ItemIndex();
  if (index < 0) return;
  // Replacement happens only if the selected label was still in libelles_: the old label is
  // removed, then the edited text is added.
  if (libelles_.erase(listeLibelles->GetItems()->Strings(index)) > 0) {
    libelles_.insert(libelle->Text());
    majListe();
  }
  majEtatBoutons();
}

void TFPropositionsIHM::viderClick(vcl::TObject*) {
  libelles_.clear();
  majListe();
  majEtatBoutons();
}

void TFPropositionsIHM::validerClick(vcl::TObject*) {
  // Validation waits for a yes in the confirmation dialog, after which validerConfirme runs
  // validate; a no does nothing.
  zyl::ihm::Dialogues::Question(this, L"Demande de confirmation",
                                L"Attention ! Les changements que vous avez demandés vont être appliqués maintenant. "
                                L"Voulez-vous vraiment poursuivre ?",
                                vcl::TNotifyEvent(this, &TFPropositionsIHM::validerConfirme), vcl::TNotifyEvent(),
                                L"oui", L"non");
}

void TFPropositionsIHM::validerConfirme(vcl::TObject*) { validate(); }

void TFPropositionsIHM::annulerClick(vcl::TObject*) { cancel(); }

void TFPropositionsIHM::exporterClick(vcl::TObject*) {
  std::wstring dossier;
  try {
    // The export folder comes from the Dossier key of the Export section in the main parameter
    // file.
    zyl::params::param* const p = zyl::params::Parametres::get(zyl::chemins::fichierParams());
    p->StartSection(L"Export");
    dossier = p->ReadValue(L"Dossier");
    p->EndSection();
  } catch (zyl::except::ZYLException const& e) {
    // Without the setting the chooser opens on its own folder.
    zyl::log::warning(L"Dossier d'export illisible : " + std::wstring(e.getMessage()));
  }
  zyl::ihm::ChoisisFichier(this, L"Exporter...", zyl::ihm::Enregistrement, {{L"Fichier texte", L"*.txt"}},
                           zyl::ihm::RappelChemin(this, &TFPropositionsIHM::OnExportFileSelected), nomExport_,
                           dossier, 0);
}

void TFPropositionsIHM::OnExportFileSelected(std::wstring const& fichier) {
  try {
    zylwin::EcrivainTexte sortie(fichier, zylwin::Encodage::Utf8, zylwin::FinDeLigne::LF);
    // Writes one line per label, in UTF-8 with LF line ends, which is a format lignesPropositions
    // reads back.
    for (std::wstring const& l : libelles_) {
      sortie.ecritLigne(l);
      sortie.vide();
    }
    sortie.ferme();
  } catch (vcl::Exception const& e) {
    // A failure to write is logged and shown to the user.
    erreur(L"L'export a échoué : " + e.Message);
  }
}

void TFPropositionsIHM::importerClick(vcl::TObject*) {
  std::wstring courant;
  // getcwd with a null buffer and size 0 allocates the path itself, hence the free; when it fails,
  // the chooser gets an empty starting folder.
  if (char* const dossier = ::getcwd(nullptr, 0); dossier != nullptr) {
    courant = zylwin::nomSystemeVersWide(dossier);
    std::free(dossier);
  }
  zyl::ihm::ChoisisFichier(this, L"Importer...", zyl::ihm::Ouverture, {{L"Fichier texte", L"*.txt"}},
                           zyl::ihm::RappelChemin(this, &TFPropositionsIHM::ImporteFichier), L"", courant, 0);
}

void TFPropositionsIHM::ImporteFichier(std::wstring const& fichier) {
  std::vector<std::wstring> lignes;
  try {
    lignes = zyl::ihm::lignesPropositions(fichier);
  } catch (zyl::except::ZYLException const& e) {
    erreur(L"L'import a échoué : " + std::wstring(e.getMessage()));
    return;
  }
  for (std::wstring& l : lignes) {
    // Blank lines are skipped, and lines longer than a positive longueurMax_ are cut: with a limit
    // of 5, ABCDEFG becomes ABCDE.
    if (l.empty()) continue;
    if (longueurMax_ > 0 && l.size() > static_cast<std::size_t>(longueurMax_))
      l.resize(static_cast<std::size_t>(longueurMax_));
    libelles_.insert(l);
  }
  majListe();
  majEtatBoutons();
}

void TFPropositionsIHM::erreur(std::wstring const& texte) {
  // Logs the message, then shows it in an error dialog.
  zyl::log::error(texte);
  zyl::ihm::Dialogues::Message(this, L"Erreur", texte, vcl::TNotifyEvent());
}

namespace zyl::ihm::dialogues {

bool propositionsIHM(Libelles const& libelles, int longueurMax, std::wstring const& titre,
                     std::wstring const& nomExport, RappelLibelles rappel) {
  auto* fiche = new TFPropositionsIHM(libelles, longueurMax, titre, nomExport, std::move(rappel));
  // Returns true only when the form closes with mrOk.
  return fiche->ShowModal() == vcl::mrOk;
}

}  // namespace zyl::ihm::dialogues
