// A Code 128 symbol of the text "LV2024" (code set B), written out by hand
// for the printing tests: start B, the six characters, the check character
// and the stop, as bar/space module widths. Kept independent of any encoder
// in the suite, so that the test checks the printing, not an encoder.
#pragma once

namespace vcl::test {

inline constexpr const char* texteCode128 = "LV2024";

// Each group: bar, space, bar, space, bar, space (the stop has a final bar).
//   start B 211214 | L (44) 132131 | V (54) 311123 | 2 (18) 223211 |
//   0 (16) 123122 | 2 (18) 223211 | 4 (20) 221231 | check (69) 112214 |
//   stop 2331112
// The check value is (104 + 1*44 + 2*54 + 3*18 + 4*16 + 5*18 + 6*20) mod 103
// = 69.
inline constexpr const char* largeursCode128 =
    "211214"
    "132131"
    "311123"
    "223211"
    "123122"
    "223211"
    "221231"
    "112214"
    "2331112";

}  // namespace vcl::test
