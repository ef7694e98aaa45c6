/*
 * Base framework form: a title strip with a glyph button, a narrow edge strip on the left, a white
 * body panel and, inside the body, a footer panel for buttons. Derived forms place their controls
 * on CorpsDeFiche and PiedDeFiche. The caption lives in the title and is prefixed with what
 * Bdd::Defaut() returns followed by " - ". Paint draws a one-pixel frame in the colour set by
 * SetBordure, and MakeRegion gives the window rounded top corners.
 */
#include "zyl/ihm/FicheZYL.h"

#include "hurnet/buttonglyph.h"
#include "hurnet/edging.h"
#include "hurnet/panel.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/wingui/gdi.h"
#include "vcl/wingui/user.h"
#include "zyl/bd/Bdd.h"
#include "zyl/except.h"
#include "zylwin/kernel.h"

#include "Construction.h"

TFicheZYL::TFicheZYL(vcl::TComponent* owner) : TFicheZYL(owner, L"FicheZYL") {}

TFicheZYL::TFicheZYL(vcl::TComponent* owner, std::wstring const& nom) : CadreFiche(owner, nom) {
  SetClientWidth(483);
  SetClientHeight(308);
  Font()->SetHeight(-13);

  creeTitre(16, 15780518);
  Titre->SetAlignWithMargins(true);
  Titre->Margins()->SetBounds(1, 1, 1, 0);

  SButtonGlyph1 = new SButtonGlyph(this);
  SButtonGlyph1->SetName(L"SButtonGlyph1");
  SButtonGlyph1->SetAlign(vcl::alLeft);
  SButtonGlyph1->SetBounds(0, 0, 21, 16);
  SButtonGlyph1->SetCursor(vcl::crHandPoint);
  SButtonGlyph1->SetTransparentColor(16711935);
  SButtonGlyph1->SetParent(Titre);

  SEdging1 = new SEdging(this);
  SEdging1->SetName(L"SEdging1");
  SEdging1->SetAlign(vcl::alLeft);
  SEdging1->SetWidth(31);
  SEdging1->SetAlignWithMargins(true);
  SEdging1->Margins()->SetBounds(1, 0, 0, 1);
  SEdging1->SetParent(this);

  CorpsDeFiche = zyl::ihm::construction::panneauBlanc(this, this, L"CorpsDeFiche", vcl::alClient, 0);
  CorpsDeFiche->SetAlignWithMargins(true);
  // Clear of the frame, as the title and the edge strip are: its left and
  // top edges show when a form hides them.
  CorpsDeFiche->Margins()->SetBounds(1, 1, 6, 1);
  PiedDeFiche = zyl::ihm::construction::panneauBlanc(this, CorpsDeFiche, L"PiedDeFiche", vcl::alBottom, 24);

  SetCaption(Titre->Caption());
}

TFicheZYL::~TFicheZYL() {
  // Observers are neither told nor freed: they are not ours.
  sujet_.resilie();
}

// Returns the title as shown, prefix included.
std::wstring TFicheZYL::GetCaption() const { return Titre->Caption(); }

void TFicheZYL::SetCaption(std::wstring const& texte) {
  Titre->SetCaption(zyl::bd::Bdd::Defaut() + L" - " + texte);
  // A form already shown keeps its window's title in step.
  if (Visible()) vcl::TForm::SetCaption(Titre->Caption());
}

void TFicheZYL::SetBordure(vcl::TColor couleur) {
  bordure_ = couleur;
  Invalidate();
}

void TFicheZYL::Paint() {
  CadreFiche::Paint();
  vcl::TCanvas* c = Canvas();
  c->Pen()->SetColor(bordure_);
  c->Pen()->SetWidth(1);
  // Last pixel on each axis: a form 200 wide draws its right edge at x = 199.
  const int l = Width() - 1;
  const int h = Height() - 1;
  c->MoveTo(0, 0);
  c->LineTo(l, 0);
  c->LineTo(l, h);
  c->LineTo(0, h);
  c->LineTo(0, 0);
}

void TFicheZYL::MakeRegion() {
  // The rounded rectangle's corner ellipse is 20 high, so its curve spans the top 10 rows; OR-ing
  // in a rectangle from y = 11 down squares off the bottom corners, leaving only the top ones
  // rounded.
  zylwin::HRGN arrondi = zylwin::CreateRoundRectRgn(0, 0, Width() + 1, Height(), 20, 20);
  zylwin::HRGN bas = zylwin::CreateRectRgn(0, 11, Width(), Height());
  zylwin::CombineRgn(arrondi, arrondi, bas, zylwin::RGN_OR);
  // SetWindowRgn needs a window handle, so one is created if the form has none yet.
  HandleNeeded();
  if (zylwin::SetWindowRgn(Handle(), arrondi, zylwin::TRUE) == 0) {
    // The error code is read before the DeleteObject calls, which could change it.
    const auto code = zylwin::GetLastError();
    zylwin::DeleteObject(bas);
    zylwin::DeleteObject(arrondi);
    throw zyl::except::ErreurWindows(code);
  }
  // On success Windows owns the region given to SetWindowRgn, so only the helper region is deleted
  // here.
  zylwin::DeleteObject(bas);
}
