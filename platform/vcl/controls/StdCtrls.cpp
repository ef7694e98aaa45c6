/*
 * Implements the standard controls: a push button, a label, a panel, an image and a scroll box
 * with its two scroll bars. Button, label and panel paint themselves through their canvas and
 * repaint or re-measure whenever a property, caption or font changes. The button tracks a pressed
 * state from the left mouse button and the space key, and answers Return and Escape for its form.
 * The scroll box owns two Qt scroll bars. Their range comes from how far the children reach, and
 * scrolling moves every child by the change in position. placeBarres decides which bars show and
 * keeps each Qt bar in step with its TControlScrollBar.
 */
#include "vcl/controls/StdCtrls.h"

#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include "vcl/controls/QtBridge.h"
#include "vcl/forms/Form.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/graphics/Fonts.h"
#include "vcl/graphics/Picture.h"

namespace vcl {

namespace {

// A two-colour edge: top and left in `haut`, bottom and right in `bas`.
void bord(TCanvas* c, const TRect& r, TColor haut, TColor bas) {
  // Bottom and right lines sit at Right-1 and Bottom-1 because a TRect's right and bottom edges
  // lie outside it. The path runs up the left side and along the top in `haut`, then down the
  // right side and back along the bottom in `bas`.
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(haut);
  c->MoveTo(r.Left, r.Bottom - 1);
  c->LineTo(r.Left, r.Top);
  c->LineTo(r.Right - 1, r.Top);
  c->Pen()->SetColor(bas);
  c->LineTo(r.Right - 1, r.Bottom - 1);
  c->LineTo(r.Left - 1, r.Bottom - 1);
}

// Shrinks by n on each side. A large n can leave Right below Left; nothing here checks for that.
TRect retrait(const TRect& r, int n) { return {r.Left + n, r.Top + n, r.Right - n, r.Bottom - n}; }

}  // namespace

// ---------------------------------------------------------------- button

TButton::TButton(TComponent* owner) : TCustomControl(owner) {
  // Tab stop on, and a 75×25 default size that keeps the current position.
  SetTabStop(true);
  SetBounds(Left(), Top(), 75, 25);
}

TButton::~TButton() = default;

void TButton::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  Invalidate();
}

void TButton::Click() {
  // Setting the form's modal result may free this button. The link turns null in that case, so the
  // inherited Click runs only while the button still exists.
  const detail::Lien<> vivant(this);
  if (modalResult_ != 0) {
    if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
  }
  if (vivant) TCustomControl::Click();
}

void TButton::WndProc(TMessage& message) {
  using namespace zylwin;
  switch (message.Msg) {
    case WM_GETDLGCODE:
      // Tells the dialog code this is a button, and whether it is the default one.
      message.Result = DLGC_BUTTON | (default_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return;
    case CM_DIALOGKEY: {
      const WORD vk = static_cast<WORD>(message.WParam);
      // A dialog key with any modifier held, or arriving while the button cannot take focus or is
      // not showing, goes on to the inherited handling.
      if (!KeyDataToShiftState(message.LParam).Empty() || !CanFocus() || !Showing()) break;
      if (vk == VK_RETURN) {
        TCustomForm* f = GetParentForm(this);
        TWinControl* actif = f != nullptr ? f->ActiveControl() : nullptr;
        const bool actifEstBouton = dynamic_cast<TButton*>(actif) != nullptr;
        // Return clicks the focused button. It also clicks the default button, but only when the
        // form's active control is not some other TButton, which takes Return itself. Result 1
        // marks the key as used.
        if (Focused() || (default_ && !actifEstBouton)) {
          message.Result = 1;
          Click();
          return;
        }
      } else if (vk == VK_ESCAPE && cancel_) {
        message.Result = 1;
        Click();
        return;
      }
      break;
    }
    case CM_TEXTCHANGED: Invalidate(); break;
    default: break;
  }
  TCustomControl::WndProc(message);
}

// Worked sizes for a default 75×25 button: the dark frame covers 0,0,75,25 and r becomes
// 1,1,74,24. The outer bevel is drawn on r and the inner one on 2,2,73,23. The dotted focus box is
// 4,4,71,21. When pressed, both bevel edges are drawn in shadow and the caption shifts by 1,1.
void TButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(r);
  if (default_ || Focused()) {
    c->Brush()->SetColor(cl3DDkShadow);
    c->FrameRect(r);
    r = retrait(r, 1);
  }
  if (enfonce_) {
    bord(c, r, clBtnShadow, clBtnShadow);
  } else {
    bord(c, r, clBtnHighlight, cl3DDkShadow);
    bord(c, retrait(r, 1), clBtnFace, clBtnShadow);
  }
  c->SetFont(Font());
  c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  c->Brush()->SetStyle(bsClear);
  TRect texte = r;
  if (enfonce_) texte.Offset(1, 1);
  c->DrawText(Caption(), texte, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (Focused()) {
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetStyle(psDot);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(retrait(r, 3));
    c->Pen()->SetStyle(psSolid);
  }
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    // The button takes focus before showing as pressed, so the DoEnter repaint and the pressed
    // look land together.
    if (CanFocus() && !Focused()) SetFocus();
    enfonce_ = true;
    Invalidate();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Only clears the pressed look; this override never calls Click itself.
  if (button == mbLeft && enfonce_) {
    enfonce_ = false;
    Invalidate();
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TButton::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // Space is checked after the inherited KeyDown, which receives the key by reference.
  if (key == zylwin::VK_SPACE) {
    enfonce_ = true;
    Invalidate();
  }
}

void TButton::KeyUp(WORD& key, TShiftState shift) {
  TCustomControl::KeyUp(key, shift);
  // A space release clicks only if the button was pressed. If focus left in between, DoExit has
  // already cleared enfonce_.
  if (key == zylwin::VK_SPACE && enfonce_) {
    enfonce_ = false;
    Invalidate();
    Click();
  }
}

void TButton::DoEnter() {
  Invalidate();
  TCustomControl::DoEnter();
}

void TButton::DoExit() {
  // Leaving the button drops the pressed state, so a pending space release no longer clicks it.
  enfonce_ = false;
  Invalidate();
  TCustomControl::DoExit();
}

// ----------------------------------------------------------------- label

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  // Autosize is on, so CanAutoSize replaces the 65×17 default with the measured text size.
  SetParentColor(true);
  SetBounds(Left(), Top(), 65, 17);
  SetAutoSize(true);
}

TLabel::~TLabel() = default;

void TLabel::SetAlignment(TAlignment a) {
  alignment_ = a;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout l) {
  layout_ = l;
  Invalidate();
}

void TLabel::SetWordWrap(bool v) {
  wordWrap_ = v;
  // Wrapping changes how CanAutoSize measures, so the size is recomputed.
  AdjustSize();
  Invalidate();
}

void TLabel::SetTransparent(bool v) {
  transparent_ = v;
  Invalidate();
}

// Example: taCenter with tlCenter and no wrap gives
// DT_EXPANDTABS|DT_CENTER|DT_SINGLELINE|DT_VCENTER. Wrapped text never gets DT_SINGLELINE, so its
// vertical layout is applied in Paint. With tlTop and no wrap, line breaks in the caption are
// kept.
unsigned TLabel::format() const {
  unsigned f = DT_EXPANDTABS;
  f |= alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
  if (wordWrap_) {
    f |= DT_WORDBREAK;
  } else if (layout_ != tlTop) {
    f |= DT_SINGLELINE | (layout_ == tlCenter ? DT_VCENTER : DT_BOTTOM);
  }
  return f;
}

void TLabel::WndProc(TMessage& message) {
  if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_FONTCHANGED) {
    // Text and font both affect the measured size as well as the look.
    AdjustSize();
    Invalidate();
  }
  TGraphicControl::WndProc(message);
}

bool TLabel::CanAutoSize(int& newWidth, int& newHeight) {
  // A 1×1 bitmap gives a canvas for measuring the font; nothing is drawn on it.
  TBitmap mesure;
  mesure.SetSize(1, 1);
  TCanvas* c = mesure.Canvas();
  c->SetFont(Font());
  std::wstring texte = Caption();
  // An empty caption is measured as one space, so the label keeps one line's height.
  if (texte.empty()) texte = L" ";
  // With wrapping, the width passed in stays and only the height is measured. Without wrapping,
  // the rectangle starts at zero width and the text's own width is used. Vertical placement flags
  // are removed since only the extent matters.
  TRect r(0, 0, wordWrap_ ? newWidth : 0, 0);
  c->DrawText(texte, r, (format() & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
  if (!wordWrap_) newWidth = r.Width();
  newHeight = r.Height();
  return true;
}

void TLabel::Paint() {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  if (!transparent_) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(client);
  }
  c->SetFont(Font());
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  c->Brush()->SetStyle(bsClear);
  TRect r = client;
  // Wrapped text cannot use DT_VCENTER or DT_BOTTOM, so the offset is computed here. Example: a
  // client 40 high with text 26 high gives ecart 14, so the top moves down 7 for tlCenter or 14
  // for tlBottom.
  if (wordWrap_ && layout_ != tlTop) {
    TRect mesure = client;
    c->DrawText(Caption(), mesure, format() | DT_CALCRECT);
    const int ecart = client.Height() - mesure.Height();
    r.Top += layout_ == tlCenter ? ecart / 2 : ecart;
  }
  c->DrawText(Caption(), r, format());
}

// ----------------------------------------------------------------- panel

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  // A panel may hold child controls; default size 185×41.
  SetControlStyle(ControlStyle() << csAcceptsControls);
  SetBounds(Left(), Top(), 185, 41);
}

TPanel::~TPanel() = default;

void TPanel::SetBevelOuter(TBevelCut b) {
  bevelOuter_ = b;
  Invalidate();
}

void TPanel::SetAlignment(TAlignment a) {
  alignment_ = a;
  Invalidate();
}

void TPanel::WndProc(TMessage& message) {
  if (message.Msg == CM_TEXTCHANGED) Invalidate();
  TCustomControl::WndProc(message);
}

void TPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  // Raised and lowered use the same two colours swapped; any other bevel draws no edge.
  if (bevelOuter_ == bvRaised) bord(c, r, clBtnHighlight, clBtnShadow);
  if (bevelOuter_ == bvLowered) bord(c, r, clBtnShadow, clBtnHighlight);
  if (Caption().empty()) return;
  c->SetFont(Font());
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  c->Brush()->SetStyle(bsClear);
  // The caption is inset 2 pixels from the edge and drawn as one line, centred vertically.
  r = retrait(r, 2);
  const unsigned f = alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
  c->DrawText(Caption(), r, f | DT_VCENTER | DT_SINGLELINE);
}

// ----------------------------------------------------------------- image

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
  // Every change to the picture re-applies transparency to its graphic, resizes and repaints.
  picture_->OnChange = TNotifyEvent(this, &TImage::pictureChange);
  SetBounds(Left(), Top(), 105, 105);
}

TImage::~TImage() = default;

// The image keeps its own TPicture and copies the argument into it. The copy reaches the image
// through OnChange.
void TImage::SetPicture(TPicture* picture) { picture_->Assign(picture); }

void TImage::pictureChange(TObject*) {
  if (TGraphic* g = picture_->Graphic()) g->SetTransparent(transparent_);
  AdjustSize();
  Invalidate();
}

void TImage::SetStretch(bool v) {
  stretch_ = v;
  Invalidate();
}

void TImage::SetProportional(bool v) {
  proportional_ = v;
  Invalidate();
}

void TImage::SetCenter(bool v) {
  center_ = v;
  Invalidate();
}

void TImage::SetTransparent(bool v) {
  transparent_ = v;
  if (TGraphic* g = picture_->Graphic()) g->SetTransparent(v);
  Invalidate();
}

// Without stretch, only a proportional image larger than the control is scaled; smaller ones keep
// their natural size. Example: a 200×100 graphic in a 100×100 control with proportional set gives
// aspect 2, so w=100 and h=50. Centring then offsets it by 0,25. A 50×200 graphic gives h=100 and
// w=25. A graphic with a zero side simply fills the control.
TRect TImage::DestRect() const {
  const TGraphic* g = picture_->Graphic();
  int w = g != nullptr ? g->Width() : 0;
  int h = g != nullptr ? g->Height() : 0;
  const int cw = Width(), ch = Height();
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    if (proportional_ && w > 0 && h > 0) {
      const double aspect = static_cast<double>(w) / h;
      if (w > h) {
        w = cw;
        h = static_cast<int>(cw / aspect);
        if (h > ch) {
          h = ch;
          w = static_cast<int>(ch * aspect);
        }
      } else {
        h = ch;
        w = static_cast<int>(ch * aspect);
        if (w > cw) {
          w = cw;
          h = static_cast<int>(cw / aspect);
        }
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r(0, 0, w, h);
  if (center_) r.Offset((cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint() {
  TGraphic* g = picture_->Graphic();
  if (g == nullptr || g->Empty()) return;
  const TRect r = DestRect();
  // Drawing is unscaled only when the target size equals the graphic's own size.
  if (r.Width() == g->Width() && r.Height() == g->Height()) {
    Canvas()->Draw(r.Left, r.Top, g);
  } else {
    Canvas()->StretchDraw(r, g);
  }
}

bool TImage::CanAutoSize(int& newWidth, int& newHeight) {
  const TGraphic* g = picture_->Graphic();
  // With no graphic, the proposed size is left as it is.
  if (g == nullptr || g->Empty()) return true;
  newWidth = g->Width();
  newHeight = g->Height();
  return true;
}

// ------------------------------------------------------------ scroll box

TControlScrollBar::TControlScrollBar(TScrollBox* box, bool horizontal) : box_(box), horizontal_(horizontal) {
  // The bar is a Qt child of the box's widget and stays hidden until placeBarres shows it.
  barre_ = new QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical,
                          detail::ControleInterne::widget(box));
  barre_->hide();
  // The lambda holds the box's liveness cell, so value changes after the box is freed are ignored.
  // A user's drag arrives from the event loop and therefore runs inside the guard.
  QObject::connect(barre_, &QScrollBar::valueChanged, [this, jeton = detail::ControleInterne::jeton(box)](int v) {
    if (*jeton == nullptr || v == position_) return;
    detail::Garde([this, v] { SetPosition(v); });
  });
}

TControlScrollBar::~TControlScrollBar() = default;

int TControlScrollBar::Size() const {
  // The bar's thickness comes from the current Qt style.
  return barre_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, barre_);
}

bool TControlScrollBar::IsScrollBarVisible() const { return !barre_->isHidden(); }

void TControlScrollBar::SetVisible(bool v) {
  visible_ = v;
  box_->placeBarres();
}

void TControlScrollBar::SetRange(int range) {
  // A set range is marked fixed, so calculePlage no longer replaces it with the children's extent.
  // Negative ranges become 0.
  range_ = std::max(range, 0);
  rangeFixe_ = true;
  box_->placeBarres();
}

void TControlScrollBar::SetPosition(int position) {
  const TRect client = box_->ClientRect();
  const int visible = horizontal_ ? client.Width() : client.Height();
  // Example: range 300 and a client 100 high give a limit of 200, so a request for 250 becomes
  // 200. Moving from 50 gives delta -150, which moves the children up by 150.
  position = std::clamp(position, 0, std::max(range_ - visible, 0));
  if (position == position_) return;
  const int delta = position_ - position;
  position_ = position;
  {
    // Blocking the signal stops setValue from coming back through valueChanged.
    const QSignalBlocker bloque(barre_);
    barre_->setValue(position);
  }
  if (horizontal_) {
    box_->ScrollBy(delta, 0);
  } else {
    box_->ScrollBy(0, delta);
  }
}

TScrollBox::TScrollBox(TComponent* owner)
    : TWinControl(owner),
      horz_(new TControlScrollBar(this, true)),
      vert_(new TControlScrollBar(this, false)) {
  SetControlStyle(ControlStyle() << csAcceptsControls);
  SetBounds(Left(), Top(), 185, 41);
}

TScrollBox::~TScrollBox() = default;

void TScrollBox::SetAutoScroll(bool v) {
  autoScroll_ = v;
  Realign();
}

void TScrollBox::SetBorderStyle(TBorderStyle s) {
  borderStyle_ = s;
  Invalidate();
}

TRect TScrollBox::ClientRect() const {
  TRect r = TWinControl::ClientRect();
  // The bars are checked for null because ClientRect may run before both exist.
  if (vert_ && vert_->IsScrollBarVisible()) r.Right -= vert_->Size();
  if (horz_ && horz_->IsScrollBarVisible()) r.Bottom -= horz_->Size();
  // Bars larger than the box leave an empty area rather than an inverted one.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TScrollBox::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Every child moves by the same delta. Example: vertical position 0→40 gives dy -40, so each
    // child's Top drops by 40.
    detail::ControleInterne::placePourParent(c, {c->Left() + dx, c->Top() + dy, c->Left() + dx + c->Width(),
                                                 c->Top() + dy + c->Height()});
  }
  Invalidate();
}

void TScrollBox::ScrollInView(TControl* control) {
  // Only direct children are brought into view.
  if (control == nullptr || control->Parent() != this) return;
  const TRect client = ClientRect();
  // Example: a client 100 high and a child at Top 90 with Height 30 overshoot by 20. The position
  // grows by 20 and the child ends at Top 70. A child at Top -15 lowers the position by 15.
  if (control->Top() < 0) {
    vert_->SetPosition(vert_->Position() + control->Top());
  } else if (control->Top() + control->Height() > client.Height()) {
    vert_->SetPosition(vert_->Position() + control->Top() + control->Height() - client.Height());
  }
  if (control->Left() < 0) {
    horz_->SetPosition(horz_->Position() + control->Left());
  } else if (control->Left() + control->Width() > client.Width()) {
    horz_->SetPosition(horz_->Position() + control->Left() + control->Width() - client.Width());
  }
}

void TScrollBox::AlignControls(TControl* control, TRect& rect) {
  TWinControl::AlignControls(control, rect);
  // calcul_ blocks recursion: calculePlage reaches placeBarres, which may Realign and come back
  // here.
  if (!calcul_) calculePlage();
}

void TScrollBox::calculePlage() {
  calcul_ = true;
  if (autoScroll_) {
    int droite = 0, bas = 0;
    for (int i = 0; i < ControlCount(); ++i) {
      const TControl* c = Controls(i);
      // Hidden and client-aligned children do not count toward the scrollable extent.
      if (!c->Visible() || c->Align() == alClient) continue;
      // Adding the position back measures unscrolled reach. Example: a child at Top -40, Height
      // 200, with position 40 gives bas 200.
      droite = std::max(droite, c->Left() + c->Width() + horz_->position_);
      bas = std::max(bas, c->Top() + c->Height() + vert_->position_);
    }
    if (!horz_->rangeFixe_) horz_->range_ = droite;
    if (!vert_->rangeFixe_) vert_->range_ = bas;
  }
  placeBarres();
  calcul_ = false;
}

void TScrollBox::placeBarres() {
  const int sv = vert_->Size(), sh = horz_->Size();
  bool v = false, h = false;
  // Two rounds: one bar may take the room that makes the other necessary.
  for (int tour = 0; tour < 2; ++tour) {
    const int largeur = Width() - (v ? sv : 0), hauteur = Height() - (h ? sh : 0);
    v = vert_->visible_ && vert_->range_ > hauteur;
    h = horz_->visible_ && horz_->range_ > largeur;
  }
  // A change in which bars show changes ClientRect, so the children are realigned at the end.
  const bool changement = v != vert_->IsScrollBarVisible() || h != horz_->IsScrollBarVisible();
  vert_->barre_->setVisible(v);
  horz_->barre_->setVisible(h);
  // The vertical bar runs down the right edge and is shortened when the horizontal bar shows.
  vert_->barre_->setGeometry(Width() - sv, 0, sv, Height() - (h ? sh : 0));
  horz_->barre_->setGeometry(0, Height() - sh, Width() - (v ? sv : 0), sh);
  const TRect client = ClientRect();
  for (auto* b : {horz_.get(), vert_.get()}) {
    const int page = b->horizontal_ ? client.Width() : client.Height();
    const QSignalBlocker bloque(b->barre_);
    // Qt's maximum is the range minus one page, so the Qt value equals position_ directly. The
    // blocker keeps these setters from reaching SetPosition.
    b->barre_->setRange(0, std::max(b->range_ - page, 0));
    b->barre_->setPageStep(std::max(page, 1));
    b->barre_->setSingleStep(std::max(b->increment_, 1));
    b->barre_->setValue(b->position_);
  }
  // The visible area may now hold more than the scrolled distance leaves.
  vert_->SetPosition(vert_->position_);
  horz_->SetPosition(horz_->position_);
  if (changement) Realign();
}

void TScrollBox::PaintWindow() {
  // Only bsSingle draws a frame, in shadow colour around the area left beside the bars.
  if (borderStyle_ != bsSingle) return;
  TCanvas* c = ControlCanvas();
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect(ClientRect());
}

}  // namespace vcl
