// TImageList: pictures of one size (Width x Height) kept by index, drawn
// with their transparent parts left out.
#pragma once

#include <memory>
#include <vector>

#include "vcl/graphics/Color.h"
#include "vcl/system/Classes.h"

class QImage;

namespace vcl {

class TBitmap;
class TCanvas;

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* owner);
  ~TImageList() override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Changing the size empties the list.
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  void SetSize(int width, int height);

  int Count() const { return static_cast<int>(images_.size()); }

  // Adds the image (a wider one is cut into several, left to right); where
  // the mask is white, or without mask nowhere, the image is transparent.
  // Returns the index of the first image added.
  int Add(TBitmap* image, TBitmap* mask);
  // Adds the image with one colour made transparent.
  int AddMasked(TBitmap* image, TColor maskColor);
  void Replace(int index, TBitmap* image, TBitmap* mask);
  void Delete(int index);
  void Clear();

  // Sizes the bitmap to the list's size and draws the image on it. Throws
  // EInvalidOperation for a bad index.
  void GetBitmap(int index, TBitmap* image) const;
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;

  TNotifyEvent OnChange;

 private:
  const QImage& image(int index) const;
  std::vector<QImage> decoupe(TBitmap* image, TBitmap* mask, const TColor* cle) const;

  int width_ = 16;
  int height_ = 16;
  std::vector<std::unique_ptr<QImage>> images_;
};

}  // namespace vcl

namespace Vcl {
namespace Controls {
using TImageList = vcl::TImageList;
}  // namespace Controls
}  // namespace Vcl
