#include "zyl/chargeur/PanneauChargeur.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>

#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/panel.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Picture.h"
#include "vcl/wingui/user.h"
#include "zyl/chargeur/FenCarnet.h"
#include "zyl/chargeur/FenHistorique.h"
#include "zyl/chargeur/FenLVEnCours.h"
#include "zyl/chargeur/FenParametres.h"
#include "zyl/chargeur/FenProfil.h"
#include "zyl/chargeur/FenReimpressions.h"
#include "zyl/chargeur/FenSaisieEnlevement.h"
#include "zyl/chargeur/FenSaisieLV.h"
#include "zyl/bavrin/message.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chemins.h"
#include "zyl/log.h"
#include "zylwin/except.h"
#include "zylwin/paths.h"

namespace {

constexpr int kHauteurDeroulee = 289;
constexpr int kHauteurMenu = 264;
constexpr int kHauteurEntree = 27;
constexpr vcl::TColor kFuchsia = 16711935;
constexpr vcl::TColor kTransparentProfil = 16646398;
constexpr vcl::TColor kBlanc = 16777215;
constexpr vcl::TColor kGris = 8421504;
// Posted to the panel by a "[Masquer]" click: the blocks to free are freed
// once that click has been handled.
constexpr vcl::UINT kLibereBlocs = zylwin::WM_USER + 42;

// A message block: aligned to the top of the message area, it fits its
// height to its content and keeps the width the alignment gives it (the
// picture, placed by hand, would otherwise shrink it to the picture).
class BlocMessage : public SPanel {
 public:
  using SPanel::SPanel;

 protected:
  bool CanAutoSize(int& largeur, int& hauteur) override {
    int const alignee = largeur;
    SPanel::CanAutoSize(largeur, hauteur);
    largeur = alignee;
    return true;
  }
};

enum class Dessin { Saisie, Enlevement, EnCours, Carnet, Impression, Historique, Profil, Parametres };

// The drawing of one entry in a 16 x 16 frame whose top left corner is x.
void dessine(vcl::TCanvas* c, int x, Dessin quoi, vcl::TColor encre) {
  c->Pen()->SetColor(encre);
  c->Brush()->SetColor(encre);
  switch (quoi) {
    case Dessin::Saisie:  // a sheet with its lines
      c->Brush()->SetColor(kBlanc);
      c->Rectangle(x + 3, 1, x + 13, 15);
      for (int y = 4; y < 13; y += 3) {
        c->MoveTo(x + 5, y);
        c->LineTo(x + 11, y);
      }
      break;
    case Dessin::Enlevement:  // a small lorry
      c->Rectangle(x + 1, 4, x + 10, 11);
      c->Rectangle(x + 10, 6, x + 15, 11);
      c->Ellipse(x + 2, 10, x + 6, 14);
      c->Ellipse(x + 10, 10, x + 14, 14);
      break;
    case Dessin::EnCours:  // a list
      for (int y = 2; y < 15; y += 4) {
        c->Rectangle(x + 1, y, x + 4, y + 3);
        c->Rectangle(x + 6, y + 1, x + 15, y + 2);
      }
      break;
    case Dessin::Carnet:  // a book
      c->Rectangle(x + 3, 1, x + 14, 15);
      c->Brush()->SetColor(kBlanc);
      c->Rectangle(x + 6, 4, x + 12, 7);
      break;
    case Dessin::Impression:  // a printer
      c->Brush()->SetColor(kBlanc);
      c->Rectangle(x + 4, 1, x + 12, 6);
      c->Brush()->SetColor(encre);
      c->Rectangle(x + 1, 6, x + 15, 12);
      c->Brush()->SetColor(kBlanc);
      c->Rectangle(x + 4, 10, x + 12, 15);
      break;
    case Dessin::Historique:  // a clock
      c->Brush()->SetColor(kBlanc);
      c->Ellipse(x + 1, 1, x + 15, 15);
      c->MoveTo(x + 8, 4);
      c->LineTo(x + 8, 8);
      c->LineTo(x + 11, 10);
      break;
    case Dessin::Profil:  // a person
      c->Ellipse(x + 5, 1, x + 11, 7);
      c->Ellipse(x + 2, 8, x + 14, 20);
      break;
    case Dessin::Parametres:  // a toothed wheel
      c->Rectangle(x + 7, 1, x + 9, 15);
      c->Rectangle(x + 1, 7, x + 15, 9);
      c->Ellipse(x + 3, 3, x + 13, 13);
      c->Brush()->SetColor(kBlanc);
      c->Ellipse(x + 6, 6, x + 10, 10);
      break;
  }
}

// The strip of three frames a link shows: normal, disabled, hovered.
void glyphe(SLightClickableLabel* entree, Dessin quoi, vcl::TColor transparent) {
  vcl::TBitmap image;
  image.SetSize(48, 16);
  vcl::TCanvas* c = image.Canvas();
  c->Brush()->SetColor(transparent);
  c->FillRect(vcl::TRect(0, 0, 48, 16));
  dessine(c, 0, quoi, 8404992);
  dessine(c, 16, quoi, 12632256);
  dessine(c, 32, quoi, 16744448);
  // The drawings may reach the frame's edge: the next frame starts clean.
  entree->SetTransparentColor(transparent);
  entree->SetGlyph(&image);
}

using Ouverture = void (TPanneauChargeur::*)(vcl::TObject*);

SLightClickableLabel* entree(TPanneauChargeur* panneau, std::wstring const& nom, std::wstring const& libelle,
                             Dessin quoi, Ouverture clic, vcl::TColor transparent = kFuchsia) {
  auto* e = new SLightClickableLabel(panneau);
  e->OnClick = vcl::TNotifyEvent(panneau, clic);
  e->SetName(nom);
  e->SetCaption(libelle);
  e->SetParentFont(false);
  e->SetFontName(L"Tahoma");
  e->SetFontSize(8);
  e->SetCursor(vcl::crHandPoint);
  e->SetMargin(5);
  glyphe(e, quoi, transparent);
  e->SetAlignWithMargins(true);
  e->SetHeight(kHauteurEntree);
  e->SetAlign(vcl::alTop);
  e->SetParent(panneau->Contenu);
  return e;
}

// A message type names its picture file: only letters, digits, "_" and
// "-", so that it never leaves the pictures' folder.
bool typeValide(std::wstring const& type) {
  return !type.empty() && std::all_of(type.begin(), type.end(), [](wchar_t c) {
    return (c < 128 && std::iswalnum(static_cast<wint_t>(c)) != 0) || c == L'_' || c == L'-';
  });
}

// Loads the message's picture; a type that names no readable picture
// leaves the picture empty and says why in the log.
void chargeImage(vcl::TImage* image, std::wstring const& type, long long id) {
  std::wstring const quel = L"Image du message " + std::to_wstring(id) + L" (type \"" + type + L"\") ";
  if (!typeValide(type)) {
    zyl::log::warning(quel + L"refusée : le type n'est pas un nom simple.");
    return;
  }
  std::optional<std::wstring> const fichier = zylwin::trouveFichier(zyl::chemins::get(L"images"), type + L".png");
  if (!fichier) {
    zyl::log::warning(quel + L"introuvable dans " + zyl::chemins::get(L"images"));
    return;
  }
  try {
    image->Picture()->LoadFromFile(*fichier);
  } catch (vcl::Exception const& e) {
    zyl::log::warning(quel + L"illisible : " + e.Message);
  }
}

}  // namespace

TPanneauChargeur::TPanneauChargeur() : TPanneau(nullptr, L"Chargeur", kHauteurDeroulee) {
  SetName(L"PanneauChargeur");
  Titre->SetCaption(L"Chargeur");
  Contenu->SetAlign(vcl::alTop);
  Contenu->SetHeight(kHauteurMenu);

  SaisieLV = entree(this, L"SaisieLV", L"Saisie LV", Dessin::Saisie, &TPanneauChargeur::SaisieLVClick);
  DemandeEnlevement = entree(this, L"DemandeEnlevement", L"Demande d'enlèvement", Dessin::Enlevement,
                             &TPanneauChargeur::DemandeEnlevementClick);
  LVEnCours = entree(this, L"LVEnCours", L"LV en cours", Dessin::EnCours, &TPanneauChargeur::LVEnCoursClick);
  CarnetAdresse =
      entree(this, L"CarnetAdresse", L"Carnet d'adresse", Dessin::Carnet, &TPanneauChargeur::CarnetAdresseClick);
  Reimpressions =
      entree(this, L"Reimpressions", L"Réimpressions", Dessin::Impression, &TPanneauChargeur::ReimpressionsClick);
  Historique = entree(this, L"Historique", L"Historique", Dessin::Historique, &TPanneauChargeur::HistoriqueClick);
  Profil = entree(this, L"Profil", L"Profil", Dessin::Profil, &TPanneauChargeur::ProfilClick, kTransparentProfil);
  Parametres = entree(this, L"Parametres", L"Paramètres", Dessin::Parametres, &TPanneauChargeur::ParametresClick,
                      kTransparentProfil);
}

TPanneauChargeur::~TPanneauChargeur() = default;

int TPanneauChargeur::ordre() { return 10; }

void TPanneauChargeur::afficheMessages(vcl::TWinControl* zone) {
  zyl::metier::ListeObjets const messages = zyl::bavrin::message::Liste(zyl::bd::Bdd::BD());
  for (auto const& message : messages) {
    long long const id = message->get(L"id").Entier();

    auto* bloc = new BlocMessage(this);
    bloc->SetRightColor(kBlanc);
    bloc->SetAlignWithMargins(true);
    bloc->SetParent(zone);
    bloc->SetAlign(vcl::alTop);
    bloc->SetAutoSize(true);
    bloc->SetCaption(L"");
    bloc->SetBorder(true);

    auto* texte = new SLabel(this);
    texte->SetParent(bloc);
    texte->Margins()->SetBounds(80, 13, 13, 13);
    texte->SetAlignWithMargins(true);
    texte->SetMonoLigne(false);
    texte->SetCaption(message->get(L"corps").Chaine());
    texte->SetAlign(vcl::alTop);
    texte->SetAutoSize(true);

    auto* image = new vcl::TImage(this);
    // No height until it is placed: the block fits the text and the link.
    image->SetBounds(0, 0, 60, 0);
    image->SetParent(bloc);
    image->SetCenter(true);
    image->SetProportional(true);
    chargeImage(image, message->get(L"type").Chaine(), id);

    int h = 0;
    if (message->get(L"emetteur").Chaine() != L"ZYL") {
      auto* lien = new SLightClickableLabel(this);
      lien->SetCaption(L"[Masquer]");
      lien->SetFontColor(kGris);
      lien->SetParent(bloc);
      lien->SetAlign(vcl::alTop);
      lien->SetTag(static_cast<std::intptr_t>(id));
      lien->OnClick = vcl::TNotifyEvent(this, &TPanneauChargeur::masquerMessageClick);
      h = lien->Height();
    }

    image->SetLeft(bloc->Left() + 13);
    image->SetTop(bloc->Height() / 2 - h);
    image->SetHeight(image->Top() + h);

    // The block fits itself again around the text and the link.
    bloc->SetAutoSize(true);
    bloc->SetHeight(5);
  }
}

void TPanneauChargeur::masquerMessageClick(vcl::TObject* sender) {
  auto* lien = dynamic_cast<SLightClickableLabel*>(sender);
  if (lien == nullptr) return;
  zyl::bavrin::message::Masquer(zyl::bd::Bdd::BD(), static_cast<int>(lien->Tag()));
  auto* bloc = dynamic_cast<SPanel*>(lien->Parent());
  if (bloc == nullptr) return;
  // Gone from the zone at once; freed once the link's click has returned.
  bloc->Hide();
  if (std::find(aLiberer_.begin(), aLiberer_.end(), bloc) == aLiberer_.end()) aLiberer_.push_back(bloc);
  zylwin::PostMessageW(Handle(), kLibereBlocs, 0, 0);
}

namespace {

// A new form of the menu, shown modeless; it frees itself when closed, so
// nothing here keeps it.
template <class Fiche>
void ouvre() {
  (new Fiche())->Show();
}

}  // namespace

void TPanneauChargeur::SaisieLVClick(vcl::TObject*) { ouvre<TFSaisieLV>(); }
void TPanneauChargeur::DemandeEnlevementClick(vcl::TObject*) { ouvre<TFSaisieEnlevement>(); }
void TPanneauChargeur::LVEnCoursClick(vcl::TObject*) { ouvre<TFLVEnCours>(); }
void TPanneauChargeur::CarnetAdresseClick(vcl::TObject*) { ouvre<TFCarnet>(); }
void TPanneauChargeur::ReimpressionsClick(vcl::TObject*) { ouvre<TFReimpressions>(); }
void TPanneauChargeur::HistoriqueClick(vcl::TObject*) { ouvre<TFHistorique>(); }
void TPanneauChargeur::ProfilClick(vcl::TObject*) { ouvre<TFProfil>(); }
void TPanneauChargeur::ParametresClick(vcl::TObject*) { ouvre<TFParametres>(); }

void TPanneauChargeur::WndProc(vcl::TMessage& message) {
  if (message.Msg != kLibereBlocs) {
    TPanneau::WndProc(message);
    return;
  }
  std::vector<SPanel*> blocs;
  blocs.swap(aLiberer_);
  for (SPanel* bloc : blocs) delete bloc;
  message.Result = 0;
}

void TPanneauChargeur::Notification(vcl::TComponent* composant, vcl::TOperation operation) {
  TPanneau::Notification(composant, operation);
  // A block freed another way (with the zone) is not freed again.
  if (operation == vcl::opRemove) std::erase(aLiberer_, composant);
}
