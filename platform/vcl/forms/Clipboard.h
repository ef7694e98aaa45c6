// The clipboard, text only.
#pragma once

#include <string>

#include "vcl/system/Classes.h"
#include "zylwin/types.h"

namespace zylwin {
inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_UNICODETEXT = 13;
}  // namespace zylwin

namespace vcl {

class TClipboard : public TPersistent {
 public:
  TClipboard();
  ~TClipboard() override;

  std::wstring AsText() const;
  void SetAsText(const std::wstring& text);
  // Only text formats are known.
  bool HasFormat(zylwin::UINT format) const;
  void Clear();
};

// The process's clipboard object.
TClipboard* Clipboard();

}  // namespace vcl

namespace Vcl {
namespace Clipbrd {
using TClipboard = vcl::TClipboard;
}  // namespace Clipbrd
}  // namespace Vcl
