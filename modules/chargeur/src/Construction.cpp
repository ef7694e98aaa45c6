/*
 * Builds, in code, the controls that recur across the module's forms, each with its Tahoma font,
 * size, alignment and margins. Each builder creates its control with `owner`, attaches it to
 * `parent` as its last layout step, and returns it so the form can wire events or adjust it
 * further. Captions and mandatory stars follow their field through the label's buddy, so the field
 * must exist before them. Two helpers work on controls that already exist: one caps an edit's
 * length from a database column width, and one sums the stacked height of a parent's children.
 */
#include "Construction.h"

#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/panel.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"

namespace zyl::chargeur::construction {

namespace {

// Colour values passed directly as vcl::TColor: kRouge marks mandatory stars, kFuchsia fills glyph
// backgrounds and kBleuFonce draws the sort triangles.
constexpr vcl::TColor kRouge = 255;
constexpr vcl::TColor kFuchsia = 16711935;
constexpr vcl::TColor kBleuFonce = 8404992;

// Shared body of filtre and filtreTexte; T must offer SetFiligrane. Left alignment with margins
// lets several filters line up side by side in one bar.
template <class T>
T* filtreDeListe(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                 std::wstring const& filigrane, int largeur) {
  auto* c = new T(owner);
  c->SetName(nom);
  c->SetParentFont(false);
  c->SetFontName(L"Tahoma");
  c->SetFontSize(8);
  c->SetFiligrane(filigrane);
  c->SetWidth(largeur);
  c->SetAlignWithMargins(true);
  c->Margins()->SetBounds(4, 3, 4, 3);
  c->SetAlign(vcl::alLeft);
  c->SetParent(parent);
  return c;
}

// Shared body of edition and liste: the left margin of kMargeLegende leaves the room the caption
// occupies, 8 pixels left of the control.
template <class T>
T* rangee(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, std::wstring const& legende) {
  auto* c = new T(owner);
  c->SetName(nom);
  c->SetParentFont(false);
  c->SetFontName(L"Tahoma");
  c->SetFontSize(8);
  c->SetHeight(21);
  c->SetAlignWithMargins(true);
  c->Margins()->SetBounds(kMargeLegende, 3, kMargeDroite, 3);
  c->SetAlign(vcl::alTop);
  c->SetParent(parent);
  // Qualified because the parameter `legende` hides the function of that name here; a row named
  // "Nom" gets a caption named "LblNom".
  construction::legende(owner, parent, L"Lbl" + nom, legende, c);
  return c;
}

// Auto-sized, so noteObligatoire can read each label's Width once the caption is set.
SLabel* texte(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, std::wstring const& t,
              vcl::TColor couleur, bool gras) {
  auto* l = new SLabel(owner);
  l->SetName(nom);
  l->SetCaption(t);
  l->SetParentFont(false);
  l->SetFontName(L"Tahoma");
  l->SetFontSize(8);
  l->SetFontColor(couleur);
  if (gras) l->SetFontStyles({vcl::fsBold});
  l->SetAutoSize(true);
  l->SetParent(parent);
  return l;
}

}  // namespace

SPanel* panneauBlanc(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, vcl::TAlign align,
                     int hauteur) {
  auto* p = new SPanel(owner);
  p->SetName(nom);
  p->SetCaption(L"");
  p->SetLeftColor(vcl::clWhite);
  p->SetRightColor(vcl::clWhite);
  p->SetColor(vcl::clWhite);
  // A height of 0 or less, not only 0, leaves the panel's current height.
  if (hauteur > 0) p->SetHeight(hauteur);
  p->SetAlign(align);
  p->SetParent(parent);
  return p;
}

SButtonGlyph* flecheTri(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, bool haut) {
  auto* b = new SButtonGlyph(owner);
  b->SetName(nom);
  vcl::TBitmap glyphe;
  glyphe.SetSize(16, 16);
  // The whole 16×16 glyph is filled with kFuchsia first, so the triangle is drawn over one uniform
  // background colour.
  glyphe.Canvas()->Brush()->SetColor(kFuchsia);
  glyphe.Canvas()->FillRect(vcl::TRect(0, 0, 16, 16));
  glyphe.Canvas()->Brush()->SetColor(kBleuFonce);
  glyphe.Canvas()->Pen()->SetColor(kBleuFonce);
  // Up: apex at (8,3) over a base at y 12; down: base at y 4 and apex at (8,13); both are 12
  // pixels wide, from x 2 to 14.
  if (haut) {
    glyphe.Canvas()->Polygon({vcl::TPoint(8, 3), vcl::TPoint(14, 12), vcl::TPoint(2, 12)});
  } else {
    glyphe.Canvas()->Polygon({vcl::TPoint(2, 4), vcl::TPoint(14, 4), vcl::TPoint(8, 13)});
  }
  b->SetGlyph(&glyphe);
  b->SetCursor(vcl::crHandPoint);
  b->SetWidth(27);
  b->SetHeight(27);
  b->SetAlign(vcl::alRight);
  b->SetParent(parent);
  return b;
}

SComboBox* filtre(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                  std::wstring const& filigrane, int largeur) {
  return filtreDeListe<SComboBox>(owner, parent, nom, filigrane, largeur);
}

SEdit* filtreTexte(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                   std::wstring const& filigrane, int largeur) {
  return filtreDeListe<SEdit>(owner, parent, nom, filigrane, largeur);
}

SButton* bouton(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                std::wstring const& libelle, vcl::TAlign align) {
  auto* b = new SButton(owner);
  b->SetName(nom);
  b->SetCaption(libelle);
  b->SetParentFont(false);
  b->SetFontName(L"Tahoma");
  b->SetFontStyles({vcl::fsBold});
  b->SetCursor(vcl::crHandPoint);
  b->SetWidth(75);
  b->SetAlignWithMargins(true);
  b->Margins()->SetBounds(3, 2, 3, 2);
  b->SetAlign(align);
  b->SetParent(parent);
  return b;
}

SLabel* legende(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, std::wstring const& texte,
                SSmartControl* champ) {
  auto* l = new SLabel(owner);
  l->SetName(nom);
  l->SetCaption(texte);
  l->SetParentFont(false);
  l->SetFontName(L"Tahoma");
  l->SetFontSize(8);
  l->SetAutoSize(true);
  l->SetParent(parent);
  l->SetBuddyPos(bpLeft);
  l->SetBuddySpacing(8);
  l->SetBuddy(champ);
  return l;
}

SLightClickableLabel* lien(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                           std::wstring const& texte, vcl::TAlign align) {
  auto* l = new SLightClickableLabel(owner);
  l->SetName(nom);
  l->SetCaption(texte);
  l->SetParentFont(false);
  l->SetFontName(L"Tahoma");
  l->SetFontSize(8);
  l->SetCursor(vcl::crHandPoint);
  l->SetAutoSize(true);
  l->SetAlignWithMargins(true);
  l->Margins()->SetBounds(8, 4, 8, 4);
  l->SetAlign(align);
  l->SetParent(parent);
  return l;
}

SEdit* edition(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
               std::wstring const& legende) {
  return rangee<SEdit>(owner, parent, nom, legende);
}

SComboBox* liste(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                 std::wstring const& legende) {
  return rangee<SComboBox>(owner, parent, nom, legende);
}

SLabel* titreSection(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                     std::wstring const& t) {
  auto* l = texte(owner, parent, nom, t, vcl::clBlack, true);
  l->SetAlignWithMargins(true);
  l->Margins()->SetBounds(12, 6, kMargeDroite, 2);
  l->SetAlign(vcl::alTop);
  return l;
}

SLabel* etoile(vcl::TComponent* owner, vcl::TWinControl* parent, SSmartControl* champ) {
  // champ is dereferenced for its name, so it must not be null; a field named "Nom" gives a star
  // named "EtoileNom".
  auto* l = texte(owner, parent, L"Etoile" + champ->Name(), L"*", kRouge, true);
  l->SetBuddyPos(bpRight);
  l->SetBuddySpacing(3);
  l->SetBuddy(champ);
  return l;
}

SPanel* noteObligatoire(vcl::TComponent* owner, vcl::TWinControl* parent) {
  auto* p = panneauBlanc(owner, parent, L"pnlObligatoire", vcl::alBottom, 20);
  auto* a = texte(owner, p, L"LblObligatoire1", L"Les champs marqués d'une", vcl::clBlack, false);
  auto* b = texte(owner, p, L"LblObligatoire2", L"*", kRouge, true);
  auto* c = texte(owner, p, L"LblObligatoire3", L"sont obligatoires.", vcl::clBlack, false);
  // The three labels are placed by hand from x 12 with 4 pixels between; for example a first label
  // 120 wide puts the star at x 136.
  int x = 12;
  for (SLabel* l : {a, b, c}) {
    l->SetLeft(x);
    l->SetTop(3);
    x += l->Width() + 4;
  }
  return p;
}

void limite(SCustomEdit* champ, std::wstring const& table, std::wstring const& colonne) {
  int const largeur = bd::Bdd::BD()->largeurMax(table, colonne);
  // A width of 0 or less means no known limit, so the edit keeps its own maximum length.
  if (largeur > 0) champ->SetMaxLength(largeur);
}

int hauteurContenu(vcl::TWinControl const* parent) {
  // Both borders count; for example a border width of 2 plus one top-aligned row 21 high with
  // margins 3 and 3 gives 4 + 21 + 6 = 31.
  int hauteur = 2 * parent->BorderWidth();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    vcl::TControl const* c = parent->Controls(i);
    // Hidden children take no room, and children aligned left, right, to the client or not at all
    // do not stack vertically, so none of them add height.
    if (!c->Visible() || (c->Align() != vcl::alTop && c->Align() != vcl::alBottom)) continue;
    hauteur += c->Height();
    if (c->AlignWithMargins()) hauteur += c->Margins()->Top() + c->Margins()->Bottom();
  }
  return hauteur;
}

}  // namespace zyl::chargeur::construction
