/*
 * Edits the loader's settings: the database login; the goods, reference, operator and weight entry
 * options; five report templates with the printer each one holds; and the dispor generation at
 * closing. The constructor builds two columns of controls, fills them from zyl::params::chargeur
 * and the reports folder, and keeps what it showed in ouverture_. Choosing a template reads its
 * printer from the template's file (chercheImprimante) and records it in imprimantesMontrees_.
 * Validation (enregistre) checks the login and every template before writing anything. It then
 * writes only the fields and printers the clerk changed, and saves the settings file; Annuler
 * writes nothing.
 */
#include "zyl/chargeur/FenParametres.h"

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "Construction.h"
#include "Garde.h"
#include "hurnet/button.h"
#include "hurnet/checkbox.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/radiobutton.h"
#include "hurnet/spinedit.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/session.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chemins.h"
#include "zyl/dossier.h"
#include "zyl/fileutils.h"
#include "zyl/ihm/Choisis.h"
#include "zyl/log.h"
#include "zyl/params/chargeur.h"
#include "zyl/params/fabrique.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zylwin/except.h"

namespace cons = zyl::chargeur::construction;
namespace ch = zyl::params::chargeur;

namespace {

// Colour of the section titles, and of the two check boxes that stand as titles in the right
// column.
constexpr vcl::TColor kBleuRubrique = 8404992;
// Where the left column's fields start: their captions stand left of it.
constexpr int kMargeLegendeGauche = 124;

// A section title: the construction helper's title restyled to 10 point, with no style, in
// kBleuRubrique.
SLabel* rubriqueParametres(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                           std::wstring const& texte) {
  auto* l = cons::titreSection(owner, parent, nom, texte);
  l->SetFontSize(10);
  l->SetFontStyles({});
  l->SetFontColor(kBleuRubrique);
  return l;
}

// Builds a check box or a radio button as a 20-pixel row at the top of parent, indented 24 pixels
// so that it sits under its section title.
template <class T>
T* caseOuBouton(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                std::wstring const& texte) {
  auto* c = new T(owner);
  c->SetName(nom);
  c->SetCaption(texte);
  c->SetParentFont(false);
  c->SetFontName(L"Tahoma");
  c->SetFontSize(8);
  c->SetHeight(20);
  c->SetAlignWithMargins(true);
  c->Margins()->SetBounds(24, 2, 10, 2);
  c->SetAlign(vcl::alTop);
  c->SetParent(parent);
  return c;
}

// A template's file as the documents find it (exact name, then lower case;
// a folder is none), when it can be read; nothing for a name that would
// leave the reports folder.
std::optional<std::wstring> fichierModele(std::wstring const& nom) {
  std::optional<std::wstring> chemin = zyl::chemins::etatExistant(nom);
  // A found file that TesteAccesFichier rejects is answered like a name that is not found;
  // refusModele is what tells the two apart for the message.
  if (chemin && !zyl::FileUtils::TesteAccesFichier(*chemin)) return std::nullopt;
  return chemin;
}

// Why a template name gives no file to read: a file of the reports folder
// that cannot be read is told apart from no file.
std::wstring refusModele(std::wstring const& nom) {
  if (std::optional<std::wstring> const chemin = zyl::chemins::etatExistant(nom)) {
    std::wstring const raison = zyl::FileUtils::RaisonIllisible(*chemin);
    // The reason is given only when RaisonIllisible names one; a found file with no reason falls
    // through to the not-found message.
    if (!raison.empty()) return L"Le modèle " + nom + L" ne peut être lu (" + *chemin + L") : " + raison + L".";
  }
  return L"Le modèle " + nom + L" n'existe pas dans le dossier des états.";
}

// The printer a template's file holds, read as the report engine reads it:
// from a set of its own, so that the file, only looked at, is never written
// back. A file that is not well-formed throws vcl::EDOMParseError.
std::wstring imprimanteDuModele(std::wstring const& chemin) {
  // Fabrique::Cree picks the reader from the file's extension, among the same types the
  // constructor lists the reports folder with; the unique_ptr owns the reader.
  std::unique_ptr<zyl::params::param> const p(zyl::params::Fabrique::Cree(zyl::FileUtils::Extension(chemin)));
  p->Load(chemin);
  p->StartSection(L"Parametres");
  std::wstring imprimante = p->ReadValue(L"Imprimante");
  p->EndSection();
  return imprimante;
}

// Index of the item equal to texte character for character, or -1; montreModele uses it so that
// only the exact file is marked in the list.
int indexExact(vcl::TStrings const* items, std::wstring const& texte) {
  for (int i = 0; i < items->Count(); ++i)
    if (items->Strings(i) == texte) return i;
  return -1;
}

// Shows the template a setting names: the file the lookup finds, under its
// own name (a setting written on a system that ignores case may name it
// otherwise); a setting that names no file, as written. The combo does not
// complete the text, which would put another template (the first listed
// that starts like it) in its place. Its change event shows the printer.
void montreModele(SComboBox* etat, std::wstring const& reglage) {
  std::optional<std::wstring> const chemin = zyl::chemins::etatExistant(reglage);
  // A setting "etiq.xml" that the lookup finds as "Etiq.xml" is shown as "Etiq.xml"; a setting the
  // lookup does not find is shown as written.
  std::wstring const nom = chemin ? zyl::FileUtils::Nom(*chemin) : reglage;
  bool const complete = etat->AutoComplete();
  etat->SetAutoComplete(false);
  etat->SetText(nom);
  etat->SetAutoComplete(complete);
  // The file stands out in the list; its printer is shown already.
  zyl::chargeur::Detache const dejaCherche(etat->OnChange);
  // A name absent from the list gives -1, so no item is marked.
  etat->SetItemIndex(indexExact(etat->GetItems(), nom));
}

// The group of controls for a template and its printer.
void ligneModele(vcl::TComponent* owner, vcl::TWinControl* colonne, std::wstring const& rubrique,
                 std::wstring const& suffixe, SComboBox*& etat, SComboBox*& imprimante) {
  // An empty section title adds none: the DemandeEnlevement row has its
  // ImpressionDemandeEnlevement check box as its title instead.
  if (!rubrique.empty()) rubriqueParametres(owner, colonne, L"Lbl" + suffixe, rubrique);
  // The controls are named etat and imprimante followed by the suffix, for example etatLV and
  // imprimanteLV.
  etat = cons::liste(owner, colonne, L"etat" + suffixe, L"État :");
  imprimante = cons::liste(owner, colonne, L"imprimante" + suffixe, L"Imprimante :");
}

// A panel of the DISPOR part: a caption, an edit and a "..." button.
SPanel* ligneDispor(vcl::TComponent* owner, vcl::TWinControl* colonne, std::wstring const& nom,
                    std::wstring const& legende, SEdit*& edit, SButton*& bouton, std::wstring const& nomEdit,
                    std::wstring const& nomBouton) {
  // A 27-pixel panel: the 27-pixel-wide button is docked right first, then the edit fills what is
  // left, with its left margin keeping room for its caption.
  auto* p = cons::panneauBlanc(owner, colonne, nom, vcl::alTop, 27);
  bouton = cons::bouton(owner, p, nomBouton, L"...", vcl::alRight);
  bouton->SetWidth(27);
  bouton->Margins()->SetBounds(3, 3, cons::kMargeDroite, 3);
  edit = cons::edition(owner, p, nomEdit, legende);
  edit->SetMaxLength(65535);
  edit->Margins()->SetBounds(cons::kMargeLegende, 3, 3, 3);
  edit->SetAlign(vcl::alClient);
  return p;
}

}  // namespace

// In the order validation writes them.
struct TFParametres::Saisie {
  // Holds one value per control, taken by saisie(). ouverture_ holds the values taken at opening,
  // and enregistre writes a field only where the two differ.
  std::wstring login;
  std::wstring motDePasse;
  bool operateurPresent = false;
  bool operateurAutocomplete = false;
  bool operateurObligatoire = false;
  bool referencePresent = false;
  bool referenceObligatoire = false;
  std::wstring marchandiseDefaut;
  bool marchandiseAutocomplete = false;
  int poidsDefaut = 0;  // grams
  std::wstring etatEtiquette;
  std::wstring etatLv;
  std::wstring etatJournal;
  std::wstring etatControleRamasse;
  std::wstring etatDemandeEnlevement;
  bool impressionDemandeEnlevement = false;
  bool poidsSaisieTotal = false;
  bool poidsChoixSaisie = false;
  bool disporGenerationCloture = false;
  std::wstring disporDossier;
  std::wstring disporScript;
  bool impressionJournalEnPlus = false;
};

// The form is built in three steps: the controls and their events, then their values from the
// settings, then the snapshot in ouverture_. The order matters because filling the template combos
// fires their change handlers.
TFParametres::TFParametres() : TFZYLDialog(nullptr, L"FParametres") {
  SetClientWidth(1000);
  Titre->SetCaption(L"Paramètres");
  // The body starts 0 pixels high; once both columns are filled, it takes the height of the taller
  // one.
  auto* corps = cons::panneauBlanc(this, this, L"pnlCorps", vcl::alTop, 0);
  auto* gauche = cons::panneauBlanc(this, corps, L"pnlGauche", vcl::alLeft, 0);
  gauche->SetWidth(497);
  auto* droite = cons::panneauBlanc(this, corps, L"pnlDroite", vcl::alRight, 0);
  droite->SetWidth(497);

  rubriqueParametres(this, gauche, L"LblConnexion", L"Connexion");
  login = cons::edition(this, gauche, L"login", L"Login :");
  password = cons::edition(this, gauche, L"password", L"Mot de passe :");
  password->SetPasswordChar(L'*');
  // The left column's captions are wider than the rows' usual margin: the
  // widest, "Valeur par défaut :", would touch the form's edge.
  rubriqueParametres(this, gauche, L"LblMarchandises", L"Marchandises");
  MarchandiseDefaut = cons::edition(this, gauche, L"MarchandiseDefaut", L"Valeur par défaut :");
  for (SEdit* e : {login, password, MarchandiseDefaut}) e->Margins()->SetLeft(kMargeLegendeGauche);
  MarchandiseAutoComplete = caseOuBouton<SCheckBox>(this, gauche, L"MarchandiseAutoComplete", L"Autocomplété");
  rubriqueParametres(this, gauche, L"LblReferences", L"Références");
  ReferencePresent = caseOuBouton<SCheckBox>(this, gauche, L"ReferencePresent", L"Présent");
  ReferenceObligatoire = caseOuBouton<SCheckBox>(this, gauche, L"ReferenceObligatoire", L"Obligatoire");
  rubriqueParametres(this, gauche, L"LblSaisiePoids", L"Saisie des poids");
  // Each radio button is 20 pixels high with 2-pixel top and bottom margins, 24 in all, so a
  // 48-pixel panel holds the pair; each pair has a panel of its own.
  auto* groupeSaisie = cons::panneauBlanc(this, gauche, L"pnlSaisiePoids", vcl::alTop, 48);
  Unitaire = caseOuBouton<SRadioButton>(this, groupeSaisie, L"Unitaire", L"Unitaire");
  Total = caseOuBouton<SRadioButton>(this, groupeSaisie, L"Total", L"Total");
  rubriqueParametres(this, gauche, L"LblChoixSaisiePoids", L"Choix pour la saisie des poids");
  auto* groupeChoix = cons::panneauBlanc(this, gauche, L"pnlChoixSaisiePoids", vcl::alTop, 48);
  ChoixSaisiePoidsOui = caseOuBouton<SRadioButton>(this, groupeChoix, L"ChoixSaisiePoidsOui", L"Oui");
  ChoixSaisiePoidsNon = caseOuBouton<SRadioButton>(this, groupeChoix, L"ChoixSaisiePoidsNon", L"Non");
  rubriqueParametres(this, gauche, L"LblPoidsDefaut", L"Poids par défaut");
  auto* pnlPoids = cons::panneauBlanc(this, gauche, L"pnlPoids", vcl::alTop, 27);
  PoidsDefaut = new SSpinEdit(this);
  PoidsDefaut->SetName(L"PoidsDefaut");
  PoidsDefaut->SetParentFont(false);
  PoidsDefaut->SetFontName(L"Tahoma");
  PoidsDefaut->SetFontSize(8);
  // The spin edit is placed by hand at kMargeLegendeGauche, level with the edits above, so that
  // its caption stands to the left of it.
  PoidsDefaut->SetBounds(kMargeLegendeGauche, 3, 120, 21);
  PoidsDefaut->SetParent(pnlPoids);
  // The value is in kilograms, from 0 to 9999 in steps of 1; a stored 2500 g shows as 2.5.
  PoidsDefaut->SetMin(0);
  PoidsDefaut->SetMax(9999);
  PoidsDefaut->SetStep(1);
  cons::legende(this, pnlPoids, L"LblPoids", L"Poids :", PoidsDefaut);
  rubriqueParametres(this, gauche, L"LblOperateurs", L"Opérateurs");
  OperateurPresent = caseOuBouton<SCheckBox>(this, gauche, L"OperateurPresent", L"Présent");
  OperateurAutoComplete = caseOuBouton<SCheckBox>(this, gauche, L"OperateurAutoComplete", L"Autocomplété");
  OperateurObligatoire = caseOuBouton<SCheckBox>(this, gauche, L"OperateurObligatoire", L"Obligatoire");

  // The right column holds five template rows, each a template combo and its printer combo, with
  // the option check boxes between them.
  ligneModele(this, droite, L"Impression des étiquettes", L"Etiquette", etatEtiquette, imprimanteEtiquette);
  ligneModele(this, droite, L"Impression des lettres de voiture", L"LV", etatLV, imprimanteLV);
  impressionJournalEnPlus = caseOuBouton<SCheckBox>(this, droite, L"impressionJournalEnPlus",
                                                    L"Imprimer un journal en plus des lettres de voiture");
  ligneModele(this, droite, L"Impression des journaux", L"Journal", etatJournal, imprimanteJournal);
  ligneModele(this, droite, L"Impression du document de contrôle des ramasses", L"ControleRamasse",
              etatControleRamasse, imprimanteControleRamasse);
  ImpressionDemandeEnlevement = caseOuBouton<SCheckBox>(this, droite, L"ImpressionDemandeEnlevement",
                                                        L"Impression d'un document de demande d'enlèvement");
  ligneModele(this, droite, L"", L"DemandeEnlevement", etatDemandeEnlevement, imprimanteDemandeEnlevement);
  GenerationDispor = caseOuBouton<SCheckBox>(this, droite, L"GenerationDispor",
                                             L"Génération d'un fichier dispor à la clôture");
  // These two check boxes head their rows, so they take the look of a section title.
  for (SCheckBox* titre : {ImpressionDemandeEnlevement, GenerationDispor}) {
    titre->SetFontSize(10);
    titre->SetFontColor(kBleuRubrique);
    titre->Margins()->SetBounds(12, 6, 10, 2);
  }
  pnlDossierDispor = ligneDispor(this, droite, L"pnlDossierDispor", L"Dossier :", DossierDispor,
                                 ParcourirDossierDispor, L"DossierDispor", L"ParcourirDossierDispor");
  pnlScriptDispor = ligneDispor(this, droite, L"pnlScriptDispor", L"Script :", ScriptDispor, ParcourirScriptDispor,
                                L"ScriptDispor", L"ParcourirScriptDispor");

  pnlBoutons = cons::panneauBlanc(this, this, L"pnlBoutons", vcl::alTop, 30);
  pnlBoutons->SetAlignWithMargins(true);
  pnlBoutons->Margins()->SetBounds(0, 6, cons::kMargeDroite, 3);
  Annuler = cons::bouton(this, pnlBoutons, L"Annuler", L"Annuler", vcl::alRight);
  Valider = cons::bouton(this, pnlBoutons, L"Valider", L"Valider", vcl::alRight);
  Valider->SetTabOrder(0);

  for (SEdit* e : {login, password, MarchandiseDefaut}) e->SetMaxLength(65535);
  // Heights are measured only once all rows exist; the body, and later the form, fit the content.
  int const hauteur = std::max(cons::hauteurContenu(gauche), cons::hauteurContenu(droite));
  corps->SetHeight(hauteur);

  Valider->OnClick = vcl::TNotifyEvent(this, &TFParametres::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFParametres::AnnulerClick);
  OperateurPresent->OnClick = vcl::TNotifyEvent(this, &TFParametres::OperateurPresentClick);
  OperateurAutoComplete->OnClick = vcl::TNotifyEvent(this, &TFParametres::OperateurAutoCompleteClick);
  OperateurObligatoire->OnClick = vcl::TNotifyEvent(this, &TFParametres::OperateurObligatoireClick);
  ReferencePresent->OnClick = vcl::TNotifyEvent(this, &TFParametres::ReferencePresentClick);
  ReferenceObligatoire->OnClick = vcl::TNotifyEvent(this, &TFParametres::ReferenceObligatoireClick);
  GenerationDispor->OnClick = vcl::TNotifyEvent(this, &TFParametres::GenerationDisporClick);
  ParcourirDossierDispor->OnClick = vcl::TNotifyEvent(this, &TFParametres::ParcourirDossierDisporClick);
  ParcourirScriptDispor->OnClick = vcl::TNotifyEvent(this, &TFParametres::ParcourirScriptDisporClick);
  // The template combos' change handlers are wired before montreModele runs below. The change that
  // montreModele's SetText makes is what reads each template's printer into the printer combo and
  // imprimantesMontrees_.
  etatEtiquette->OnChange = vcl::TNotifyEvent(this, &TFParametres::etatEtiquetteChange);
  etatLV->OnChange = vcl::TNotifyEvent(this, &TFParametres::etatLVChange);
  etatJournal->OnChange = vcl::TNotifyEvent(this, &TFParametres::etatJournalChange);
  etatControleRamasse->OnChange = vcl::TNotifyEvent(this, &TFParametres::etatControleRamasseChange);
  etatDemandeEnlevement->OnChange = vcl::TNotifyEvent(this, &TFParametres::etatDemandeEnlevementChange);

  // The opening: every control from the settings, in the file's order.
  login->SetText(ch::login());
  password->SetText(ch::motDePasse());
  OperateurPresent->SetChecked(ch::operateurPresent());
  OperateurAutoComplete->SetChecked(ch::operateurAutocomplete());
  MarchandiseAutoComplete->SetChecked(ch::marchandiseAutocomplete());
  OperateurObligatoire->SetChecked(ch::operateurObligatoire());
  ReferencePresent->SetChecked(ch::referencePresent());
  ReferenceObligatoire->SetChecked(ch::referenceObligatoire());
  MarchandiseDefaut->SetText(ch::marchandiseDefaut());
  // Stored in grams and shown in kilograms: 1500 shows as 1.5.
  PoidsDefaut->SetValue(ch::poidsDefaut() / 1000.0);

  // Only what the lookup finds under that very name: a regular file, or a
  // link to one; neither a folder named like a template nor a link to
  // nothing.
  zyl::utils::Dossier etats(zyl::chemins::get(L"etats"));
  // One listing per file type the settings factory can read, without subfolders.
  for (auto const& type : zyl::params::Fabrique::ListeTypes())
    etats.liste(L"*." + type, zyl::utils::Dossier::SansSousDossiers);
  for (int i = 0; i < etats.nbrFichiers(); ++i) {
    std::wstring const nom = etats.fichier(i)->nomFichier();
    std::optional<std::wstring> const trouve = zyl::chemins::etatExistant(nom);
    if (trouve && zyl::FileUtils::Nom(*trouve) == nom) etatEtiquette->GetItems()->Add(nom);
  }
  // All five template combos offer the same files.
  for (SComboBox* c : {etatLV, etatJournal, etatControleRamasse, etatDemandeEnlevement}) {
    c->GetItems()->Assign(etatEtiquette->GetItems());
  }
  for (SComboBox* c : {imprimanteEtiquette, imprimanteLV, imprimanteJournal, imprimanteControleRamasse,
                       imprimanteDemandeEnlevement}) {
    // Each printer combo offers every printer the system lists.
    c->GetItems()->AddStrings(vcl::Printer()->Printers());
  }
  montreModele(etatEtiquette, ch::etatEtiquette());
  montreModele(etatLV, ch::etatLv());
  montreModele(etatJournal, ch::etatJournal());
  montreModele(etatControleRamasse, ch::etatControleRamasse());
  montreModele(etatDemandeEnlevement, ch::etatDemandeEnlevement());

  (ch::poidsSaisieTotal() ? Total : Unitaire)->SetChecked(true);
  (ch::poidsChoixSaisie() ? ChoixSaisiePoidsOui : ChoixSaisiePoidsNon)->SetChecked(true);
  ImpressionDemandeEnlevement->SetChecked(ch::impressionDemandeEnlevement());
  GenerationDispor->SetChecked(ch::disporGenerationCloture());
  // The dispor rows are enabled as GenerationDisporClick would leave them.
  pnlDossierDispor->SetEnabled(GenerationDispor->Checked());
  pnlScriptDispor->SetEnabled(GenerationDispor->Checked());
  DossierDispor->SetText(ch::disporDossier());
  ScriptDispor->SetText(ch::disporScript());
  impressionJournalEnPlus->SetChecked(ch::impressionJournalEnPlus());
  SetClientHeight(cons::hauteurContenu(this));
  // The snapshot is taken last, when every control shows what was read; saisie() throws if the
  // weight is not a number.
  ouverture_ = std::make_unique<Saisie const>(saisie());
}

TFParametres::~TFParametres() = default;

// With no readable file for the template, the printer is cleared and an empty text is recorded;
// otherwise the printer the file holds is shown. Either way, imprimantesMontrees_ ends with the
// text the printer combo got from the template. enregistre compares against that text to decide
// whether to write the printer.
void TFParametres::chercheImprimante(SComboBox* etat, SComboBox* imprimante) {
  std::optional<std::wstring> const chemin = fichierModele(etat->Text());
  if (!chemin) {
    imprimante->Clear();
    imprimantesMontrees_[imprimante].clear();
    return;
  }
  zyl::chargeur::garde(this, [&] {
    try {
      // The read happens inside garde: an error other than a parse error goes to garde, and the
      // printer combo keeps the text it had before.
      imprimante->SetText(imprimanteDuModele(*chemin));
    } catch (vcl::EDOMParseError const& e) {
      // The dialog stays usable: the template shows no printer, and the
      // save refuses it. Said once, not at every key typed over its name.
      imprimante->Clear();
      // modelesIllisibles_ is keyed by path; insert reports false for a path already logged.
      if (modelesIllisibles_.insert(*chemin).second)
        zyl::log::error(L"Le modèle " + etat->Text() + L" est mal formé, son imprimante ne peut être lue : " +
                        e.Message);
    }
  });
  imprimantesMontrees_[imprimante] = imprimante->Text();
}

void TFParametres::etatEtiquetteChange(vcl::TObject*) { chercheImprimante(etatEtiquette, imprimanteEtiquette); }
void TFParametres::etatLVChange(vcl::TObject*) { chercheImprimante(etatLV, imprimanteLV); }
void TFParametres::etatJournalChange(vcl::TObject*) { chercheImprimante(etatJournal, imprimanteJournal); }
void TFParametres::etatControleRamasseChange(vcl::TObject*) {
  chercheImprimante(etatControleRamasse, imprimanteControleRamasse);
}
void TFParametres::etatDemandeEnlevementChange(vcl::TObject*) {
  chercheImprimante(etatDemandeEnlevement, imprimanteDemandeEnlevement);
}

// Unchecking Présent also unchecks Autocomplété and Obligatoire, and checking either of those
// checks Présent: neither can stand without it.
void TFParametres::OperateurPresentClick(vcl::TObject*) {
  if (OperateurPresent->Checked()) return;
  OperateurAutoComplete->SetChecked(false);
  OperateurObligatoire->SetChecked(false);
}

void TFParametres::OperateurAutoCompleteClick(vcl::TObject*) {
  if (OperateurAutoComplete->Checked()) OperateurPresent->SetChecked(true);
}

void TFParametres::OperateurObligatoireClick(vcl::TObject*) {
  if (OperateurObligatoire->Checked()) OperateurPresent->SetChecked(true);
}

// The same rule holds for references: Obligatoire needs Présent.
void TFParametres::ReferencePresentClick(vcl::TObject*) {
  if (!ReferencePresent->Checked()) ReferenceObligatoire->SetChecked(false);
}

void TFParametres::ReferenceObligatoireClick(vcl::TObject*) {
  if (ReferenceObligatoire->Checked()) ReferencePresent->SetChecked(true);
}

// The folder and script rows are usable only while the dispor generation is checked.
void TFParametres::GenerationDisporClick(vcl::TObject*) {
  pnlDossierDispor->SetEnabled(GenerationDispor->Checked());
  pnlScriptDispor->SetEnabled(GenerationDispor->Checked());
}

// The chooser starts from the folder already typed and sends the choice to DossierDisporChoisi.
void TFParametres::ParcourirDossierDisporClick(vcl::TObject*) {
  zyl::ihm::ChoisisDossier::choixDossier(this, L"Choix du dossier de génération de dispor",
                                         zyl::ihm::RappelChemin(this, &TFParametres::DossierDisporChoisi),
                                         DossierDispor->Text());
}

void TFParametres::ParcourirScriptDisporClick(vcl::TObject*) {
  // The suite's own scripts first: the folder holds shell scripts.
  zyl::ihm::ChoisisFichier(this, L"Choix du script à lancer après la génération du dispor", zyl::ihm::Ouverture,
                           {{L"Script", L"*.sh"}, {L"Fichier bat", L"*.bat"}, {L"Tout fichier", L"*.*"}},
                           zyl::ihm::RappelChemin(this, &TFParametres::ScriptDisporChoisi), L"",
                           zyl::chemins::get(L"scripts"), 0);
}

void TFParametres::DossierDisporChoisi(std::wstring const& chemin) { DossierDispor->SetText(chemin); }
void TFParametres::ScriptDisporChoisi(std::wstring const& chemin) { ScriptDispor->SetText(chemin); }

void TFParametres::ValiderClick(vcl::TObject*) {
  // validate() runs only when garde returns true for enregistre.
  if (zyl::chargeur::garde(this, [this] { enregistre(); })) validate();
}

TFParametres::Saisie TFParametres::saisie() const {
  // Any exception from reading the spin edit becomes the message that the default weight is not a
  // number.
  double kilos = 0;
  try {
    kilos = PoidsDefaut->GetValue();
  } catch (...) {
    throw zyl::except::ZYLException(L"Erreur", L"Le poids par défaut n'est pas un nombre.", L"");
  }
  Saisie s;
  s.login = login->Text();
  s.motDePasse = password->Text();
  s.operateurPresent = OperateurPresent->Checked();
  s.operateurAutocomplete = OperateurAutoComplete->Checked();
  s.operateurObligatoire = OperateurObligatoire->Checked();
  s.referencePresent = ReferencePresent->Checked();
  s.referenceObligatoire = ReferenceObligatoire->Checked();
  s.marchandiseDefaut = MarchandiseDefaut->Text();
  s.marchandiseAutocomplete = MarchandiseAutoComplete->Checked();
  // Kilograms to grams: the product rounded to the millionth first, so
  // that 1.005 kg stays 1005 g, then truncated.
  s.poidsDefaut = static_cast<int>(std::trunc(std::round(kilos * 1000.0 * 1e6) / 1e6));
  s.etatEtiquette = etatEtiquette->Text();
  s.etatLv = etatLV->Text();
  s.etatJournal = etatJournal->Text();
  s.etatControleRamasse = etatControleRamasse->Text();
  s.etatDemandeEnlevement = etatDemandeEnlevement->Text();
  s.impressionDemandeEnlevement = ImpressionDemandeEnlevement->Checked();
  // Total is read as "not Unitaire": with Unitaire unchecked, the weights are entered as a total.
  s.poidsSaisieTotal = !Unitaire->Checked();
  s.poidsChoixSaisie = ChoixSaisiePoidsOui->Checked();
  s.disporGenerationCloture = GenerationDispor->Checked();
  s.disporDossier = DossierDispor->Text();
  s.disporScript = ScriptDispor->Text();
  s.impressionJournalEnPlus = impressionJournalEnPlus->Checked();
  return s;
}

void TFParametres::enregistre() {
  // The login and password typed are checked against the database first; a refused pair throws
  // before any template is looked at.
  if (!zyl::bavrin::connexionOK(zyl::bd::Bdd::BD(), login->Text(), password->Text())) {
    throw zyl::except::ZYLException(L"Erreur de connexion", L"Le login ou le mot de passe sont incorrects.", L"");
  }
  // Each template must be a readable, well-formed file of the reports
  // folder: nothing is written (and no template created) before all five
  // are. Each printer goes into the file the documents print with.
  struct Modele {
    SComboBox* etat;
    SComboBox* imprimante;
    std::wstring fichier;
  };
  // The templates are checked in this order; the first one that fails throws with its own message.
  Modele modeles[] = {{etatLV, imprimanteLV, {}},
                      {etatEtiquette, imprimanteEtiquette, {}},
                      {etatJournal, imprimanteJournal, {}},
                      {etatControleRamasse, imprimanteControleRamasse, {}},
                      {etatDemandeEnlevement, imprimanteDemandeEnlevement, {}}};
  for (Modele& m : modeles) {
    std::optional<std::wstring> chemin = fichierModele(m.etat->Text());
    if (!chemin) throw zyl::except::ZYLException(L"Erreur", refusModele(m.etat->Text()), L"");
    // The path found is kept, so the printers below go to the very file that was just checked.
    m.fichier = std::move(*chemin);
    try {
      // The printer read here is not kept: the call only proves that the file is well-formed.
      imprimanteDuModele(m.fichier);
    } catch (vcl::EDOMParseError const& e) {
      throw zyl::except::ZYLException(L"Erreur", L"Le modèle " + m.etat->Text() + L" est mal formé.", e.Message);
    }
  }
  // saisie() can still throw on the weight here, before anything is written.
  Saisie const s = saisie();

  // Only what the clerk changed from what the dialog showed is written: a
  // setting left as shown keeps what another window or program stored in
  // the file meanwhile, and the file its bytes.
  Saisie const& montre = *ouverture_;
  // Writes one field through its setter only when it differs from the snapshot: with the login
  // unchanged and the password changed, only setMotDePasse is called.
  auto const ecrit = [&](auto champ, auto ecris) {
    if (s.*champ != montre.*champ) ecris(s.*champ);
  };
  ecrit(&Saisie::login, &ch::setLogin);
  ecrit(&Saisie::motDePasse, &ch::setMotDePasse);
  ecrit(&Saisie::operateurPresent, &ch::setOperateurPresent);
  ecrit(&Saisie::operateurAutocomplete, &ch::setOperateurAutocomplete);
  ecrit(&Saisie::operateurObligatoire, &ch::setOperateurObligatoire);
  ecrit(&Saisie::referencePresent, &ch::setReferencePresent);
  ecrit(&Saisie::referenceObligatoire, &ch::setReferenceObligatoire);
  ecrit(&Saisie::marchandiseDefaut, &ch::setMarchandiseDefaut);
  ecrit(&Saisie::marchandiseAutocomplete, &ch::setMarchandiseAutocomplete);
  ecrit(&Saisie::poidsDefaut, &ch::setPoidsDefaut);
  ecrit(&Saisie::etatEtiquette, &ch::setEtatEtiquette);
  ecrit(&Saisie::etatLv, &ch::setEtatLv);
  ecrit(&Saisie::etatJournal, &ch::setEtatJournal);
  ecrit(&Saisie::etatControleRamasse, &ch::setEtatControleRamasse);
  ecrit(&Saisie::etatDemandeEnlevement, &ch::setEtatDemandeEnlevement);
  ecrit(&Saisie::impressionDemandeEnlevement, &ch::setImpressionDemandeEnlevement);

  // Each printer goes into its own template's file, under Parametres/Imprimante.
  for (Modele const& m : modeles) {
    // The printer shown beside the template: read from its file when the
    // template was chosen, or when the dialog opened.
    auto const montree = imprimantesMontrees_.find(m.imprimante);
    // A printer combo whose text still equals what its template gave is skipped; one with no
    // record, or one changed by hand, is written.
    if (montree != imprimantesMontrees_.end() && m.imprimante->Text() == montree->second) continue;
    // Parametres::get gives the settings object for that file; the value is added in its
    // Parametres section.
    zyl::params::param* p = zyl::params::Parametres::get(m.fichier);
    p->StartSection(L"Parametres");
    p->AddValue(L"Imprimante", m.imprimante->Text());
    p->EndSection();
  }

  ecrit(&Saisie::poidsSaisieTotal, &ch::setPoidsSaisieTotal);
  ecrit(&Saisie::poidsChoixSaisie, &ch::setPoidsChoixSaisie);
  ecrit(&Saisie::disporGenerationCloture, &ch::setDisporGenerationCloture);
  ecrit(&Saisie::disporDossier, &ch::setDisporDossier);
  ecrit(&Saisie::disporScript, &ch::setDisporScript);
  ecrit(&Saisie::impressionJournalEnPlus, &ch::setImpressionJournalEnPlus);
  // On disk at once, over what other windows wrote meanwhile: a window
  // that ends later without a change of its own undoes nothing.
  zyl::params::Parametres::get(ch::fichier());
  zyl::params::Parametres::save();
}

// Cancelling writes nothing: only enregistre writes.
void TFParametres::AnnulerClick(vcl::TObject*) { cancel(); }
