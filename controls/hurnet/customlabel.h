// SCustomLabel: the windowless text label of every form.
//
// The caption is drawn with the Windows DrawText rules (so "&x" underlines
// x) on one line (MonoLigne) or word-wrapped, aligned left, right or
// centred, on BgColor unless Transparent; grey when disabled. A wrapped
// label with CoupeMots breaks a word wider than itself after its last
// character that fits, instead of letting its end fall outside. With AutoSize
// (the label's own, not the layer's) the label takes the size of its text
// after each change of text, font or wrapping; a word-wrapped label keeps
// its width and grows in height. OnChange follows every change of text or
// font.
//
// Buddy: the windowed control the label is attached to (not owned). The
// label sits on its BuddyPos side, BuddySpacing pixels away (beside it,
// centred vertically; above or below it, left edges together), follows it
// when it moves or is resized, and takes its visibility. Either of the two
// may be destroyed first: the other forgets it.
//
// Other units read and set the caption with GetChaine and SetChaine.
#pragma once

#include <string>

#include "hurnet/smartlightcontrol.h"

class SSmartControl;

enum SAlignment { aLeft, aRight, aCenter };
enum SBuddyPos { bpLeft, bpRight, bpAbove, bpBelow };

class SCustomLabel : public SSmartLightControl {
 public:
  explicit SCustomLabel(vcl::TComponent* owner);
  ~SCustomLabel() override;

  vcl::TColor BgColor() const { return bgColor_; }
  bool Transparent() const { return transparent_; }
  bool AutoSize() const { return autoSize_; }
  bool MonoLigne() const { return monoLigne_; }
  bool CoupeMots() const { return coupeMots_; }
  SAlignment Alignment() const { return alignment_; }
  int BuddySpacing() const { return buddySpacing_; }
  SBuddyPos BuddyPos() const { return buddyPos_; }
  SSmartControl* Buddy() const { return buddy_; }

  // When the value differs: store, repaint.
  virtual void SetBgColor(vcl::TColor color);
  // Store, repaint.
  virtual void SetTransparent(bool value);
  // Leaves the old buddy, joins the new one and takes its place beside it.
  virtual void SetBuddy(SSmartControl* buddy);
  // When the value differs: store, AutoPos().
  virtual void SetBuddySpacing(int spacing);
  virtual void SetBuddyPos(SBuddyPos pos);
  // When the value differs: store, repaint.
  virtual void SetAlignment(SAlignment alignment);
  // When the value differs: store; AutoBounder() with AutoSize; repaint.
  virtual void SetMonoLigne(bool value);
  // When the value differs: store; AutoBounder() with AutoSize; repaint.
  virtual void SetCoupeMots(bool value);
  // AutoPos().
  virtual void BuddyMoved(vcl::TObject* sender);
  // Takes the size of the text (measured within the current width when
  // word-wrapped), then AutoPos().
  virtual void AutoBounder();
  // Takes its place beside the buddy; nothing without one.
  virtual void AutoPos();
  // Store; when true, AutoBounder().
  void SetAutoSize(bool value) override;

  void followBuddy() override;
  void leaveBuddy(SSmartControl* buddy) override;

  // DT_SINGLELINE or DT_WORDBREAK (with DT_EDITCONTROL for CoupeMots),
  // with DT_CENTER or DT_RIGHT.
  unsigned getFormat() const;
  std::wstring GetChaine() const;
  void SetChaine(const std::wstring& text);
  void Clear();

  vcl::TNotifyEvent OnChange;

 protected:
  void Paint() override;
  void FontChanged() override;
  void TextChanged(vcl::TMessage& message) override;

 private:
  vcl::TColor bgColor_ = 0;
  bool transparent_ = false;
  bool autoSize_ = false;
  bool monoLigne_ = true;
  bool coupeMots_ = false;
  SAlignment alignment_ = aLeft;
  int buddySpacing_ = 0;
  SBuddyPos buddyPos_ = bpLeft;
  SSmartControl* buddy_ = nullptr;
};
