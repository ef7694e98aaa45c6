/*
 * The host's main window and its about box, both built in code. The constructor records the window
 * as the single instance, lays out the title strip, status line, module menu and background
 * picture, then subscribes the status line and the log to both the window's own subject and the
 * framework's status-line subject. It then places the modules in the menu and takes the splash off
 * the module list. StatusObs writes into LblMessage of whichever window is recorded. Switching
 * databases through the Bases list is refused while framework forms are open. The chosen base is
 * connected before the old one is disconnected, and the default's name comes back on any refusal
 * or framework error. When the window is destroyed, the modules are freed, the status line is
 * unsubscribed, and a closing command read from the parameters file is run.
 */
#include "FenetrePintral.h"

#include <boost/shared_ptr.hpp>

#include "FenSplash.h"
#include "Images.h"
#include "Modules.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/groupbox.h"
#include "hurnet/hbox.h"
#include "hurnet/label.h"
#include "hurnet/listbox.h"
#include "hurnet/panel.h"
#include "vcl/controls/AlignLayout.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Fonts.h"
#include "vcl/graphics/Picture.h"
#include "vcl/system/Strings.h"
#include "vcl/wingui/user.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chemins.h"
#include "zyl/dossier.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/FenAttente.h"
#include "zyl/ihm/Statut.h"
#include "zyl/ihm/VarGlobales.h"
#include "zyl/log.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/params/paramsihm.h"
#include "zyl/processus.h"
#include "zyl/valeurphysique.h"
#include "zyl/version.h"
#include "zylwin/shell.h"

namespace {

constexpr vcl::TColor kBleuCiel = 0xF0CAA6;
// kFuchsia is the colour the title glyphs treat as transparent; kContour is the colour Paint draws
// the window's frame in.
constexpr vcl::TColor kFuchsia = 0xFF00FF;
constexpr vcl::TColor kContour = 12164479;

// The same function-local static pattern as the splash. The constructor sets it; the destructor
// clears it only while it still names that window.
TPintralMainForm*& principale() {
  static TPintralMainForm* fenetre = nullptr;
  return fenetre;
}

std::wstring versionProgramme() { return zyl::version(zyl::version::getFileName(nullptr)).fileVersion(); }

// Every panel gets Tahoma, an empty caption and its alignment before its parent is set.
SPanel* panneau(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, vcl::TAlign align) {
  auto* p = new SPanel(owner);
  p->SetName(nom);
  p->SetAlign(align);
  p->SetCaption(L"");
  p->SetFontName(L"Tahoma");
  p->SetParent(parent);
  return p;
}

// A plain white panel (the painted panel's gradient from white to white).
void blanc(SPanel* p) {
  p->SetColor(vcl::clWhite);
  p->SetLeftColor(vcl::clWhite);
  p->SetRightColor(vcl::clWhite);
}

// Every title button is right-aligned on BarreTitre, so creation order decides their order on
// screen. Its click is bound to a member of the window.
SButtonGlyph* boutonTitre(TPintralMainForm* fenetre, std::wstring const& nom, pintral::images::Glyphe glyphe,
                          void (TPintralMainForm::*clic)(vcl::TObject*)) {
  auto* b = new SButtonGlyph(fenetre);
  b->SetName(nom);
  b->SetCursor(vcl::crHandPoint);
  b->SetAutoSize(true);
  b->SetAlign(vcl::alRight);
  b->SetTransparentColor(kFuchsia);
  b->SetGlyph(pintral::images::glyphe(glyphe).get());
  b->OnClick = vcl::TNotifyEvent(fenetre, clic);
  b->SetParent(fenetre->BarreTitre);
  return b;
}

SLabel* etiquette(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, std::wstring const& texte,
                  vcl::TAlign align) {
  auto* l = new SLabel(owner);
  l->SetName(nom);
  l->SetParentFont(false);
  l->SetFontName(L"Tahoma");
  l->SetFontSize(8);
  l->SetAutoSize(true);
  l->SetCaption(texte);
  l->SetAlign(align);
  l->SetParent(parent);
  return l;
}

// One line per "*.so" entry of a named folder: its file name and version.
void listePlugins(SListBox* liste, std::wstring const& dossierNomme) {
  zyl::utils::Dossier dossier(zyl::chemins::get(dossierNomme));
  dossier.liste(L"*.so", 0);
  for (int i = 0; i < dossier.nbrFichiers(); ++i) {
    zyl::utils::Fichier const* f = dossier.fichier(i);
    // The version is read from the full path, but the list shows only the file name.
    liste->GetItems()->Add(f->nomFichier() + L" " + zyl::version(f->nomComplet()).fileVersion());
  }
}

}  // namespace

// ------------------------------------------------------------ status line

void StatusObs::Message(zyl::MsgObs const& message) const {
  // Going through instance() means that a message arriving while no main window is recorded is
  // dropped without a trace.
  if (TPintralMainForm* f = TPintralMainForm::instance()) f->LblMessage->SetCaption(message.texte);
}

// Goes through Message, so the same rule applies: with no window recorded, the text goes nowhere.
void StatusObs::Annule() { Message(zyl::MsgObs(L"Traitement annulé")); }

// ------------------------------------------------------------ main window

TPintralMainForm* TPintralMainForm::instance() { return principale(); }

TPintralMainForm::TPintralMainForm(vcl::TComponent* owner) : vcl::TForm(owner) {
  // Recorded before any control exists, so instance() returns this window from the start of
  // construction.
  principale() = this;
  SetName(L"PintralMainForm");
  SetCaption(L"ZYL Suite");
  SetBorderStyle(vcl::bsNone);
  SetColor(vcl::clWindow);
  Font()->SetName(L"Tahoma");
  Font()->SetHeight(-11);
  SetPosition(vcl::poDefault);
  SetClientWidth(808);
  SetClientHeight(634);
  OnDestroy = vcl::TNotifyEvent(this, &TPintralMainForm::FormDestroy);

  BarreTitre = panneau(this, this, L"BarreTitre", vcl::alTop);
  BarreTitre->SetHeight(30);
  BarreTitre->SetCaption(L"ZYL Suite");
  BarreTitre->SetBorder(true);
  BarreTitre->SetColor(kBleuCiel);
  BarreTitre->SetFontStyles({vcl::fsBold});
  // The window has no system caption (bsNone), so pressing and moving on the title strip is what
  // moves it.
  BarreTitre->OnMouseDown = vcl::TMouseEvent(this, &TPintralMainForm::BarreTitreMouseDown);
  BarreTitre->OnMouseMove = vcl::TMouseMoveEvent(this, &TPintralMainForm::BarreTitreMouseMove);

  // Right-aligned, the first made the rightmost.
  using pintral::images::Glyphe;
  Fermer = boutonTitre(this, L"Fermer", Glyphe::Fermer, &TPintralMainForm::FermerClick);
  Maximise = boutonTitre(this, L"Maximise", Glyphe::Maximiser, &TPintralMainForm::MaximiseClick);
  Reduire = boutonTitre(this, L"Reduire", Glyphe::Reduire, &TPintralMainForm::ReduireClick);
  AProposDe = boutonTitre(this, L"AProposDe", Glyphe::APropos, &TPintralMainForm::AProposDeClick);
  AfficherLog = boutonTitre(this, L"AfficherLog", Glyphe::Journal, &TPintralMainForm::AfficherLogClick);
  AfficherLog->SetHint(L"Rapporter un bogue");
  AfficherLog->SetShowHint(true);

  Image2 = new vcl::TImage(this);
  Image2->SetName(L"Image2");
  Image2->SetAlign(vcl::alLeft);
  Image2->SetAlignWithMargins(true);
  Image2->SetWidth(24);
  Image2->SetHeight(24);
  Image2->Picture()->Assign(pintral::images::programme(24).get());
  Image2->SetParent(BarreTitre);

  // The list is filled further down; its OnChange is attached only by remetBaseParDefaut.
  Bases = new SComboBox(this);
  Bases->SetName(L"Bases");
  Bases->SetAlign(vcl::alLeft);
  Bases->SetAlignWithMargins(true);
  Bases->Margins()->SetTop(4);
  Bases->Margins()->SetBottom(5);
  Bases->SetWidth(193);
  Bases->SetCursor(vcl::crIBeam);
  Bases->SetParent(BarreTitre);

  StatusPanel = panneau(this, this, L"StatusPanel", vcl::alBottom);
  StatusPanel->SetHeight(26);
  StatusPanel->SetAlignWithMargins(true);
  StatusPanel->Margins()->SetBounds(1, 0, 1, 1);
  blanc(StatusPanel);
  LblMessage = etiquette(this, StatusPanel, L"LblMessage", L"", vcl::alClient);
  LblMessage->SetAlignWithMargins(true);
  LblMessage->Margins()->SetLeft(50);
  LblMessage->Margins()->SetRight(50);

  // The 170-pixel left strip that receives the modules' panels at the place call below. It is
  // drawn as a gradient from kBleuCiel on the left to white on the right.
  Menu = panneau(this, this, L"Menu", vcl::alLeft);
  Menu->SetWidth(170);
  Menu->SetAlignWithMargins(true);
  Menu->Margins()->SetBounds(1, 0, 0, 0);
  Menu->SetBorderColor(kBleuCiel);
  Menu->SetColor(vcl::clWhite);
  Menu->SetLeftColor(kBleuCiel);
  Menu->SetRightColor(vcl::clWhite);

  SPanel1 = panneau(this, this, L"SPanel1", vcl::alClient);
  SPanel1->SetAlignWithMargins(true);
  SPanel1->Margins()->SetBounds(0, 0, 1, 0);
  blanc(SPanel1);
  // Auto-sized at the top of the client area, it grows to whatever the modules put there in
  // DoShow; the background picture fills the rest.
  MessagesPanel = panneau(this, SPanel1, L"MessagesPanel", vcl::alTop);
  blanc(MessagesPanel);
  MessagesPanel->SetAutoSize(true);
  Image1 = new vcl::TImage(this);
  Image1->SetName(L"Image1");
  Image1->SetAlign(vcl::alClient);
  Image1->SetCenter(true);
  Image1->SetProportional(true);
  Image1->SetStretch(true);
  Image1->SetParent(SPanel1);

  ApplicationEvents1 = new vcl::TApplicationEvents(this);
  ApplicationEvents1->SetName(L"ApplicationEvents1");
  // Any VCL exception left unhandled in the message loop ends in ApplicationEvents1Exception: a
  // message and a log entry.
  ApplicationEvents1->OnException = vcl::TExceptionEvent(this, &TPintralMainForm::ApplicationEvents1Exception);

  // Settled in the layout, the window fills the screen.
  SetWindowState(vcl::wsMaximized);

  // Process-wide defaults for ValeurPhysique, set before the modules are placed below.
  zyl::ValeurPhysique::setDefauts(L"kg", 3, L',');
  // Until FormDestroy, envoie reaches both the status line and the log.
  observateurs_.abonne(&status_);
  observateurs_.abonne(zyl::log::get());
  // What the modules' forms have done for the user shows in the status line.
  zyl::ihm::statut::observateurs().abonne(&status_);
  zyl::ihm::statut::observateurs().abonne(zyl::log::get());
  envoie(L"Ouverture de la fiche principale");

  // Detached so that Clear and Add cannot start a database change; remetBaseParDefaut attaches it
  // again once the default is selected.
  Bases->OnChange = vcl::TNotifyEvent();
  Bases->GetItems()->Clear();
  for (std::wstring const& nom : zyl::bd::Bdd::NomsBases()) Bases->GetItems()->Add(nom);
  remetBaseParDefaut();

  zyl::modules::ListeModules::get()->place(Menu);
  // Takes the splash off the module list's observers, so later notices from the list no longer
  // reach it; the splash itself is not freed here.
  if (TFSplash* splash = pintral::splash::get()) zyl::modules::ListeModules::get()->resilie(splash);

  chargeImageDeFond();
  envoie(L"Initialisation terminée.");
}

TPintralMainForm::~TPintralMainForm() {
  // The framework's status subject outlives this window, so both subscriptions are dropped here
  // and it keeps no pointer to status_. The call without an argument drops every observer of the
  // window's own subject.
  zyl::ihm::statut::observateurs().resilie(&status_);
  zyl::ihm::statut::observateurs().resilie(zyl::log::get());
  observateurs_.resilie();
  if (principale() == this) principale() = nullptr;
}

void TPintralMainForm::envoie(std::wstring const& texte) const {
  // Sent at INFO level; status_ shows only the text, and the log records it.
  observateurs_.notifie(zyl::log::MsgLog(texte, zyl::log::Info));
}

void TPintralMainForm::chargeImageDeFond() {
  zyl::params::ParamsIHM const& ihm = zyl::params::ParamsIHM::get();
  std::wstring fichier = ihm.FichierImageFond();
  // No picture named: the client area stays white and nothing is logged.
  if (fichier.empty()) return;
  // The expansion belongs to the guarded step: a variable the environment
  // lacks leaves the window without picture rather than ending the start.
  try {
    if (zyl::FileUtils::PossedeVariables(fichier)) fichier = zyl::FileUtils::EtendVariables(fichier);
    Image1->Picture()->LoadFromFile(fichier);
    // Reached only when loading succeeded; the parameters' stretch choice then replaces the true
    // set in the constructor.
    Image1->SetStretch(ihm.imageFondEtendu());
  } catch (...) {
    zyl::log::error(L"Impossible de charger l'image de fond");
  }
}

void TPintralMainForm::DoShow() {
  vcl::TForm::DoShow();
  // Runs at each show, so the modules are handed MessagesPanel every time the window is shown, not
  // once.
  zyl::modules::ListeModules::get()->afficheMessages(MessagesPanel);
  // Replaces the fixed "ZYL Suite" caption with "Pintral " and the program's file version.
  BarreTitre->SetCaption(L"Pintral " + versionProgramme());
}

void TPintralMainForm::Paint() {
  vcl::TForm::Paint();
  // With bsNone the canvas covers the whole window, so the last pixel column and row are Width() -
  // 1 and Height() - 1. With a width of 808, the right edge is drawn at x 807.
  vcl::TCanvas* c = Canvas();
  c->Pen()->SetColor(kContour);
  c->Pen()->SetWidth(1);
  c->MoveTo(0, 0);
  c->LineTo(Width() - 1, 0);
  c->LineTo(Width() - 1, Height() - 1);
  c->LineTo(0, Height() - 1);
  c->LineTo(0, 0);
}

void TPintralMainForm::FermerClick(vcl::TObject*) { Close(); }

// Minimises the whole application, not only this form.
void TPintralMainForm::ReduireClick(vcl::TObject*) { vcl::Application->Minimize(); }

void TPintralMainForm::MaximiseClick(vcl::TObject*) {
  SetWindowState(WindowState() == vcl::wsMaximized ? vcl::wsNormal : vcl::wsMaximized);
}

void TPintralMainForm::AProposDeClick(vcl::TObject*) {
  // No owner and shown modeless; each click opens a new about box.
  auto* propos = new TFichePropos(nullptr);
  propos->Show();
}

void TPintralMainForm::AfficherLogClick(vcl::TObject*) {
  const std::wstring journal = zyl::log::chemin();
  // The shell opens the log file with the program registered for its type; the result is not
  // checked.
  zylwin::ShellExecuteW(nullptr, L"open", journal.c_str(), nullptr, nullptr, zylwin::SW_SHOWNORMAL);
}

void TPintralMainForm::BarreTitreMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int x, int y) {
  // Coordinates are relative to the title strip, which moves with the window.
  origineX_ = x;
  origineY_ = y;
}

void TPintralMainForm::BarreTitreMouseMove(vcl::TObject*, vcl::TShiftState, int x, int y) {
  if (WindowState() != vcl::wsNormal) return;
  // x - origineX_ is the pointer's shift since the press: pressed at x 100 and now at x 110, the
  // window moves 10 pixels right. A maximised or minimised window does not move.
  SetBounds(Left() + x - origineX_, Top() + y - origineY_, Width(), Height());
  vcl::Application->ProcessMessages();
}

void TPintralMainForm::remetBaseParDefaut() {
  // Detached while the index is set, so restoring the name cannot run BasesChange again. A default
  // missing from the list gives IndexOf -1 and leaves nothing selected.
  Bases->OnChange = vcl::TNotifyEvent();
  Bases->SetItemIndex(Bases->GetItems()->IndexOf(zyl::bd::Bdd::Defaut()));
  Bases->OnChange = vcl::TNotifyEvent(this, &TPintralMainForm::BasesChange);
}

void TPintralMainForm::refusFerme(vcl::TObject*) { remetBaseParDefaut(); }

void TPintralMainForm::BasesChange(vcl::TObject*) {
  try {
    if (zyl::ihm::VarGlobales::NbFiches() != 0) {
      // Detached while the refusal is up, so further picks in the list start neither a change nor
      // another message; refusFerme attaches it again.
      Bases->OnChange = vcl::TNotifyEvent();
      // However the message closes (validated or by its close glyph), the
      // default base's name comes back when it goes.
      auto* refus = new TFZYLMessage(L"Impossible de changer de base de données", L"Veuillez fermer les fenêtres ouvertes.", -1);
      refus->OnDestroy = vcl::TNotifyEvent(this, &TPintralMainForm::refusFerme);
      refus->ShowLocalModal(nullptr, vcl::TNotifyEvent());
      return;
    }
    const std::wstring nom = Bases->Text();
    boost::shared_ptr<zyl::bd::Sgbd> const choisie = zyl::bd::Bdd::BD(nom);
    boost::shared_ptr<zyl::bd::Sgbd> const ancienne = zyl::bd::Bdd::BD();
    // Shared pointers compare by identity: picking the base already in use does nothing.
    if (choisie == ancienne) return;
    // The chosen base first: when it refuses, the default one still
    // answers.
    {
      // The waiting window lives only for this block, so it is gone before the old base
      // disconnects.
      zyl::ihm::Attendre attente(nullptr, 0, 100);
      choisie->Connecte(L"");
    }
    // If Deconnecte throws a framework exception, the chosen base stays connected, the default
    // stays the old one, and the handler puts the default's name back in the list.
    ancienne->Deconnecte();
    zyl::bd::Bdd::ChangeDefaut(nom);
  } catch (zyl::except::ZYLException const& e) {
    remetBaseParDefaut();
    zyl::ihm::Dialogues::Message(this, e.getTitre(), e.getMessage(), vcl::TNotifyEvent());
  }
}

void TPintralMainForm::ApplicationEvents1Exception(vcl::TObject*, vcl::Exception* e) {
  // The user sees only the message; the log also gets the stack trace.
  zyl::ihm::Dialogues::Message(this, L"Exception VCL", e->Message, vcl::TNotifyEvent());
  zyl::log::error(L"**** Exception VCL : " + e->Message + L"\n" + e->StackTrace());
}

void TPintralMainForm::FormDestroy(vcl::TObject*) {
  // The modules are freed first, before the status line is unsubscribed and the closing command
  // runs.
  zyl::modules::ListeModules::libere();
  // The window goes at the program's end, when its status line can no
  // longer be drawn: from now on only the log hears the window.
  observateurs_.resilie(&status_);
  zyl::ihm::statut::observateurs().resilie(&status_);
  envoie(L"Fermeture de la fiche principale");
  zyl::params::param* p = zyl::params::Parametres::get(zyl::chemins::fichierParams());
  p->StartSection(L"Scripts");
  const std::wstring commande = p->ReadValue(L"Fermeture");
  // The section is closed before the command runs. An empty value runs nothing and logs nothing.
  p->EndSection();
  if (!commande.empty()) {
    envoie(L"Exécution de : " + commande);
    // Logged before it runs, so the log shows the command even when it fails.
    zyl::utils::ExecuteCmd(commande);
  }
}

// --------------------------------------------------------------- about box

TFichePropos::TFichePropos(vcl::TComponent* owner) : TFicheZYL(owner, L"FichePropos") {
  // Built on the framework sheet; SetCaption puts the default base's name, " - " and this text in
  // its title. The footer is hidden.
  SetClientWidth(760);
  SetClientHeight(540);
  SetCaption(L"A propos de...");
  Titre->SetFontStyles({vcl::fsBold, vcl::fsItalic});
  PiedDeFiche->Hide();

  Image1 = new vcl::TImage(this);
  Image1->SetName(L"Image1");
  Image1->SetBounds(0, 0, 487, 295);
  Image1->SetAutoSize(true);
  Image1->Picture()->Assign(pintral::images::produit(487, 295).get());
  Image1->SetParent(CorpsDeFiche);

  SLabel1 = etiquette(this, CorpsDeFiche, L"SLabel1", L"ZYL Suite 3.0", vcl::alNone);
  SLabel1->SetFontSize(24);
  SLabel1->SetFontColor(vcl::clNavy);
  SLabel1->SetFontStyles({vcl::fsBold, vcl::fsItalic});
  SLabel1->SetLeft(495);
  SLabel1->SetTop(20);

  SGroupBox2 = new SGroupBox(this);
  SGroupBox2->SetName(L"SGroupBox2");
  SGroupBox2->SetCaption(L"");
  SGroupBox2->SetBounds(495, 100, 220, 100);
  SGroupBox2->SetBorderColor(33023);
  SGroupBox2->SetParent(CorpsDeFiche);
  VersionModule = etiquette(this, SGroupBox2, L"VersionModule", L"", vcl::alNone);
  VersionModule->SetFontStyles({vcl::fsItalic});
  VersionModule->SetBounds(12, 24, 200, 14);
  TelHotline = etiquette(this, SGroupBox2, L"TelHotline", L"", vcl::alNone);
  TelHotline->SetBounds(12, 54, 200, 14);

  // A 200-pixel strip at the bottom of the body holds three left-aligned columns: installed
  // modules, database connectors, and the current base's settings.
  SHBox1 = new SHBox(this);
  SHBox1->SetName(L"SHBox1");
  SHBox1->SetAlign(vcl::alBottom);
  SHBox1->SetHeight(200);
  SHBox1->SetParent(CorpsDeFiche);
  SPanel1 = panneau(this, SHBox1, L"SPanel1", vcl::alLeft);
  SPanel2 = panneau(this, SHBox1, L"SPanel2", vcl::alLeft);
  SPanel3 = panneau(this, SHBox1, L"SPanel3", vcl::alLeft);
  for (SPanel* colonne : {SPanel1, SPanel2, SPanel3}) {
    blanc(colonne);
    colonne->SetAlignWithMargins(true);
  }

  SLabel3 = etiquette(this, SPanel1, L"SLabel3", L"Modules installés :", vcl::alTop);
  Modules = new SListBox(this);
  Modules->SetName(L"Modules");
  Modules->SetAlign(vcl::alClient);
  Modules->SetParent(SPanel1);

  SLabel2 = etiquette(this, SPanel2, L"SLabel2", L"Connecteurs de SGBD :", vcl::alTop);
  DLLUtilises = new SListBox(this);
  DLLUtilises->SetName(L"DLLUtilises");
  DLLUtilises->SetAlign(vcl::alClient);
  DLLUtilises->SetParent(SPanel2);

  SLabel4 = etiquette(this, SPanel3, L"SLabel4", L"Paramètres base courante", vcl::alTop);
  // Each field on a line of its own, its label in the 50 pixels left of it.
  auto champ = [this](std::wstring const& nom, std::wstring const& libelle, SLabel*& etiquetteChamp) {
    SPanel* ligne = panneau(this, SPanel3, L"Ligne" + nom, vcl::alTop);
    ligne->SetHeight(27);
    blanc(ligne);
    auto* e = new SEdit(this);
    e->SetName(nom);
    e->SetAlign(vcl::alClient);
    e->SetAlignWithMargins(true);
    e->Margins()->SetLeft(50);
    e->SetParent(ligne);
    etiquetteChamp = etiquette(this, ligne, L"Lbl" + nom, libelle, vcl::alNone);
    // The label spans x 4 to 48, inside the edit's 50-pixel left margin.
    etiquetteChamp->SetBounds(4, 7, 44, 14);
    return e;
  };
  Type = champ(L"Type", L"Type", SLabel5);
  Serveur = champ(L"Serveur", L"Serveur", SLabel6);
  Base = champ(L"Base", L"Base", SLabel7);
  Serveur->SetReadOnly(true);

  // Each list shows the ".so" entries of its named folder at the moment the box opens.
  listePlugins(DLLUtilises, L"connecteurs");
  listePlugins(Modules, L"modules");

  // These are the default base's values when the box opens; a later base change does not update
  // them.
  boost::shared_ptr<zyl::bd::Sgbd> const sgbd = zyl::bd::Bdd::BD();
  Serveur->SetText(sgbd->getServeur());
  Type->SetText(sgbd->TypeBase());
  Base->SetText(sgbd->getNom());

  VersionModule->SetCaption(versionProgramme());

  zyl::params::param* p = zyl::params::Parametres::get(zyl::chemins::fichierParams());
  p->StartSection(L"IHM");
  // Read from the IHM section of the main parameter file, after the "Hotline : " prefix.
  TelHotline->SetCaption(L"Hotline : " + p->ReadValue(L"TelephoneHotline"));
  p->EndSection();
}

TFichePropos::~TFichePropos() = default;

