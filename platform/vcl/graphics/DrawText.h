// The flags of Windows' DrawText, which TCanvas::DrawText and the DrawTextW
// stand-in follow:
//  - DT_CENTER puts a line at (l + r - w) / 2 and DT_RIGHT at r - w;
//  - DT_VCENTER and DT_BOTTOM work only with DT_SINGLELINE;
//  - DT_WORDBREAK wraps at blanks (a word wider than the box stays whole,
//    unless DT_EDITCONTROL is set too: then it is broken after its last
//    character that fits, as a multi-line edit does);
//    without DT_SINGLELINE, LF, CR LF and CR start a new line;
//  - without DT_NOCLIP the text is clipped to the box;
//  - without DT_NOPREFIX, "&x" underlines x and "&&" gives "&";
//  - DT_CALCRECT only measures: a single line gives the text's width and
//    one line height; with DT_WORDBREAK the width is kept unless a word is
//    wider; alone, the widest line; the height is lines x line height
//    (ascent + descent); an empty text measures 0 wide and 0 high, one
//    line high with DT_SINGLELINE, and returns the line height;
//  - with a rotated font each line is laid out unrotated and turned about
//    its top-left point.
#pragma once

namespace vcl {

inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_TABSTOP = 0x80;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_EXTERNALLEADING = 0x200;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_INTERNAL = 0x1000;
inline constexpr unsigned DT_EDITCONTROL = 0x2000;
inline constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;
inline constexpr unsigned DT_MODIFYSTRING = 0x10000;
inline constexpr unsigned DT_RTLREADING = 0x20000;
inline constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;
inline constexpr unsigned DT_NOFULLWIDTHCHARBREAK = 0x80000;
inline constexpr unsigned DT_HIDEPREFIX = 0x100000;
inline constexpr unsigned DT_PREFIXONLY = 0x200000;

}  // namespace vcl
