// SCustomListView: short texts flowing from left to right in reading
// order, wrapping onto a new line when the next one would pass the right
// edge of ContentRect. Items are HorzSpace apart on a line and lines are
// VertSpace apart; every item is as wide as its text and one line high
// (the height of "pP" in the control's font). An item wider than the
// content stays alone on its line, cut at the edge.
//
// Item rectangles (RectIndex) have client x and content y: the first line
// has top 0. IndexAt gives -1 between items.
//
// The current item shows the pale blue fade in a border. Its own keys
// replace the list control's: Home and End go to the first and last item
// and scroll to the top and the bottom; Right or Down and Left or Up go to
// the next and the previous item, scrolling it into view; other keys do
// nothing.
#pragma once

#include <vector>

#include "hurnet/listctrl.h"

class SCustomListView : public SListControl {
 public:
  explicit SCustomListView(vcl::TComponent* owner);
  ~SCustomListView() override;

  int VertSpace() const { return vertSpace_; }
  int HorzSpace() const { return horzSpace_; }
  // The height of one line, as last measured.
  int LineHeight() const { return lineHeight_; }
  // When changed: stored, the items laid out again, repaint.
  virtual void SetVertSpace(int value);
  virtual void SetHorzSpace(int value);

  void CalcListHeight() override;
  void RectIndex(int index, vcl::TRect& rect) const override;
  int IndexAt(int x, int y) const override;

 protected:
  virtual void PaintItems();
  void Paint() override;
  void KeyDown(vcl::WORD& key, vcl::TShiftState shift) override;

 private:
  void metEnPlace();

  int vertSpace_ = 0;
  int horzSpace_ = 0;
  int lineHeight_ = 0;
  // Each item's rectangle, from the last layout.
  std::vector<vcl::TRect> places_;
};
