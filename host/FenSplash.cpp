/*
 * Builds the start-up splash window in code and keeps at most one of it, remembered through a
 * function-local static pointer. cree frees any remembered splash before making and showing a new
 * one. libere clears the pointer before deleting. The destructor clears the pointer only while it
 * still names this window, so a splash deleted directly also leaves get returning null. Message
 * and Avancement change the label or the progress bar, then run pending window messages so that
 * the change paints while start-up keeps the thread busy.
 */
#include "FenSplash.h"

#include "Images.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/progressbar.h"
#include "vcl/controls/AlignLayout.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Application.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Fonts.h"
#include "vcl/graphics/Picture.h"
#include "zyl/fileutils.h"
#include "zyl/version.h"

namespace {

SLabel* etiquetteSplash(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, vcl::TAlign align,
                        std::wstring const& texte) {
  auto* l = new SLabel(owner);
  l->SetName(nom);
  l->SetParentFont(false);
  l->SetFontName(L"Tahoma");
  l->SetFontSize(8);
  l->SetAutoSize(true);
  l->SetAlign(align);
  l->SetCaption(texte);
  l->SetParent(parent);
  return l;
}

// A function-local static is set up on its first call, so cree, get and libere can run during
// static initialisation without depending on its order.
TFSplash*& memorise() {
  static TFSplash* splash = nullptr;
  return splash;
}

}  // namespace

TFSplash::TFSplash(vcl::TComponent* owner) : vcl::TForm(owner) {
  SetName(L"FSplash");
  SetBorderIcons({});
  SetBorderStyle(vcl::bsNone);
  SetBorderWidth(1);
  SetColor(vcl::clWhite);
  Font()->SetName(L"Tahoma");
  Font()->SetHeight(-11);
  SetPosition(vcl::poScreenCenter);
  SetClientWidth(648);
  SetClientHeight(332);

  // The whole client area is one white panel with a black border; the footer, the version label
  // and the logo all sit inside it.
  bordure = new SPanel(this);
  bordure->SetName(L"bordure");
  bordure->SetAlign(vcl::alClient);
  bordure->SetCaption(L"");
  bordure->SetBorder(true);
  bordure->SetBorderColor(vcl::clBlack);
  bordure->SetColor(vcl::clWhite);
  bordure->SetLeftColor(vcl::clWhite);
  bordure->SetRightColor(vcl::clWhite);
  bordure->SetParent(this);

  // A 27-pixel footer strip: the 200-pixel progress bar on its right, the message label on its
  // left.
  SPanel1 = new SPanel(this);
  SPanel1->SetName(L"SPanel1");
  SPanel1->SetAlign(vcl::alBottom);
  SPanel1->SetHeight(27);
  SPanel1->SetCaption(L"");
  SPanel1->SetColor(vcl::clWhite);
  SPanel1->SetLeftColor(vcl::clWhite);
  SPanel1->SetRightColor(vcl::clWhite);
  SPanel1->SetParent(bordure);

  ProgressBar1 = new SProgressBar(this);
  ProgressBar1->SetName(L"ProgressBar1");
  ProgressBar1->SetAlign(vcl::alRight);
  ProgressBar1->SetAlignWithMargins(true);
  ProgressBar1->SetWidth(200);
  ProgressBar1->SetHeight(21);
  ProgressBar1->SetParent(SPanel1);

  // Starts empty; each Message call replaces its text.
  Label = etiquetteSplash(this, SPanel1, L"Label", vcl::alLeft, L"");
  Label->SetAlignWithMargins(true);
  Label->Margins()->SetBounds(4, 4, 4, 4);

  Version = etiquetteSplash(this, bordure, L"Version", vcl::alTop, L"Version");
  Version->SetAlignment(aRight);
  Version->SetAlignWithMargins(true);

  // Client-aligned, the logo takes the room left between the version label at the top and the
  // footer at the bottom, centred inside it.
  logo = new vcl::TImage(this);
  logo->SetName(L"logo");
  logo->SetAlign(vcl::alClient);
  logo->SetAlignWithMargins(true);
  logo->Margins()->SetBounds(1, 1, 1, 0);
  logo->SetCenter(true);
  logo->Picture()->Assign(pintral::images::produit(640, 270).get());
  logo->SetParent(bordure);

  // The placeholder "Version" is replaced here by the file version of the program file that
  // getFileName names for a null argument.
  const std::wstring programme = zyl::version::getFileName(nullptr);
  Version->SetCaption(zyl::version(programme).fileVersion());
}

TFSplash::~TFSplash() {
  // If an older splash were deleted after a newer one had been remembered, this check keeps it
  // from forgetting the newer one.
  if (memorise() == this) memorise() = nullptr;
}

void TFSplash::Message(zyl::MsgObs const& message) const {
  Label->SetCaption(message.texte);
  // ProcessMessages runs every pending message, not only the repaint, so other handlers may run
  // inside this call.
  vcl::Application->ProcessMessages();
}

void TFSplash::Avancement(int avancement) {
  ProgressBar1->SetPosition(avancement);
  vcl::Application->ProcessMessages();
}

namespace pintral::splash {

TFSplash* cree() {
  // Without this, a second cree would overwrite the pointer and the earlier splash would never be
  // freed.
  libere();
  memorise() = new TFSplash(nullptr);
  memorise()->Show();
  return memorise();
}

TFSplash* get() { return memorise(); }

void libere() {
  TFSplash* splash = memorise();
  // Cleared first, so the destructor's check finds nothing to clear. With nothing remembered this
  // deletes null, which does nothing.
  memorise() = nullptr;
  delete splash;
}

}  // namespace pintral::splash
