/*
 * Provides a borderless, always-on-top panel that folds down to its title bar. Clicking the title
 * toggles between the collapsed height, which is the title's, and the unfolded height given at
 * construction. Unfolding also notifies the subscribers of sujet_. Each time the window gets a
 * handle or is resized, its window region is rebuilt so only the top corners are rounded.
 */
#include "zyl/ihm/FenPanneau.h"

#include "hurnet/panel.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/wingui/gdi.h"
#include "vcl/wingui/user.h"
#include "zyl/except.h"
#include "zylwin/kernel.h"

namespace {

constexpr vcl::TColor kBleuCiel = 15780518;
constexpr vcl::TColor kGris = 15658734;

}  // namespace

TPanneau::TPanneau(vcl::TComponent* owner, std::wstring const& nomModule, int hauteurDeroulee)
    : vcl::TForm(owner), nomModule_(nomModule) {
  SetName(L"Panneau");
  SetBorderStyle(vcl::bsNone);
  SetCaption(L"Panneau");
  SetColor(16510691);
  Font()->SetName(L"Tahoma");
  Font()->SetHeight(-11);
  SetFormStyle(vcl::fsStayOnTop);
  SetClientWidth(170);
  SetClientHeight(hauteurDeroulee);
  OnPaint = vcl::TNotifyEvent(this, &TPanneau::FormPaint);

  Titre = new SPanel(this);
  Titre->SetName(L"Titre");
  Titre->SetAlign(vcl::alTop);
  Titre->SetHeight(25);
  Titre->SetCursor(vcl::crHandPoint);
  Titre->SetCaption(L"Panneau");
  Titre->SetBorderColor(kBleuCiel);
  Titre->SetColor(kBleuCiel);
  Titre->SetParentFont(false);
  Titre->SetFontName(L"Tahoma");
  Titre->SetFontSize(8);
  Titre->SetParent(this);
  Titre->SetTopRoundCorner(true);
  Titre->OnMouseUp = vcl::TMouseEvent(this, &TPanneau::TitreMouseUp);

  Contenu = new SPanel(this);
  Contenu->SetName(L"Contenu");
  Contenu->SetAlign(vcl::alClient);
  Contenu->SetCaption(L"");
  Contenu->SetBorder(true);
  Contenu->SetBorderColor(kBleuCiel);
  Contenu->SetColor(kGris);
  Contenu->SetLeftColor(kGris);
  Contenu->SetRightColor(kGris);
  Contenu->SetRoundCorner(false);
  Contenu->SetParent(this);

  // Both heights are taken once, before collapsing, so the panel starts folded with its content
  // hidden.
  hauteurDeroulee_ = Height();
  hauteurEnroulee_ = Titre->Height();
  Contenu->Hide();
  SetHeight(hauteurEnroulee_);
}

TPanneau::~TPanneau() { sujet_.resilie(); }

void TPanneau::Deroule() {
  Contenu->Show();
  SetHeight(hauteurDeroulee_);
  sujet_.notifie(1);
}

void TPanneau::FaitEnrouler() {
  SetHeight(hauteurEnroulee_);
  Contenu->Hide();
  SetHeight(hauteurEnroulee_);
}

void TPanneau::TitreMouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
  if (Contenu->Visible()) {
    FaitEnrouler();
  } else {
    Deroule();
  }
}

void TPanneau::FormPaint(vcl::TObject*) {
  vcl::TCanvas* c = Canvas();
  c->MoveTo(0, 0);
  c->LineTo(Width(), 0);
  c->LineTo(Width(), Height());
  c->LineTo(0, Height());
  c->LineTo(0, 0);
}

void TPanneau::CreateWnd() {
  vcl::TForm::CreateWnd();
  regionne();
}

void TPanneau::Resize() {
  vcl::TForm::Resize();
  // Without a handle there is no window to shape yet; CreateWnd applies the region when one is
  // made.
  if (HandleAllocated()) regionne();
}

void TPanneau::regionne() {
  // A rounded rectangle joined with a plain rectangle from y = 8 down squares off the bottom
  // corners, leaving only the top ones rounded.
  zylwin::HRGN arrondi = zylwin::CreateRoundRectRgn(1, 1, Width() + 1, Height(), 15, 15);
  zylwin::HRGN bas = zylwin::CreateRectRgn(0, 8, Width(), Height());
  zylwin::CombineRgn(arrondi, arrondi, bas, zylwin::RGN_OR);
  zylwin::DeleteObject(bas);
  // After a successful SetWindowRgn the system owns the region, so it is deleted only on failure,
  // before the error is thrown.
  if (zylwin::SetWindowRgn(Handle(), arrondi, zylwin::TRUE) == 0) {
    const auto code = zylwin::GetLastError();
    zylwin::DeleteObject(arrondi);
    throw zyl::except::ErreurWindows(code);
  }
}
