// SCustomColorListBox: a list box of the 19 named colours ("Noir" …
// "Gris medium"), each row with a swatch of its colour. Selected reads the
// current item's colour (0 without one); writing it makes current the
// first item of that colour.
#pragma once

#include <memory>
#include <vector>

#include "hurnet/customlistbox.h"

// The colour an item of the colour list carries.
class TObjectColor : public vcl::TObject {
 public:
  explicit TObjectColor(vcl::TColor color) : Color(color) {}
  vcl::TColor Color;
};

class SCustomColorListBox : public SCustomListBox {
 public:
  explicit SCustomColorListBox(vcl::TComponent* owner);
  ~SCustomColorListBox() override;

  vcl::TColor Selected() const;
  void SetSelected(vcl::TColor color);

 protected:
  void PaintItem(vcl::TBitmap* bitmap, int index, SOwnerDrawState& state) override;

 private:
  std::vector<std::unique_ptr<TObjectColor>> couleurs_;
};
