// GetDeviceCaps indexes and the values the layer's devices report. They
// are fixed per kind of device, so what a report logs about its device
// never depends on the machine:
//
//   device    LOGPIXELS  PHYSICALOFFSET  PHYSICALWIDTH/HEIGHT  HORZRES/VERTRES  TECHNOLOGY
//   bitmap    96         0               0                     the bitmap       DT_RASDISPLAY
//   printer   600        0               the paper             the paper        DT_RASPRINTER
//   metafile  96         0               0                     the page         DT_METAFILE
//
// SHADEBLENDCAPS is 0 and RASTERCAPS 10889 (RC_BITBLT | RC_BITMAP64 |
// RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB) everywhere.
#pragma once

namespace vcl {

inline constexpr int DRIVERVERSION = 0;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int ASPECTX = 40;
inline constexpr int ASPECTY = 42;
inline constexpr int ASPECTXY = 44;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int SHADEBLENDCAPS = 120;

inline constexpr int DT_PLOTTER = 0;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;
inline constexpr int DT_RASCAMERA = 3;
inline constexpr int DT_CHARSTREAM = 4;
inline constexpr int DT_METAFILE = 5;
inline constexpr int DT_DISPFILE = 6;

inline constexpr int RC_BITBLT = 1;
inline constexpr int RC_BANDING = 2;
inline constexpr int RC_SCALING = 4;
inline constexpr int RC_BITMAP64 = 8;
inline constexpr int RC_DI_BITMAP = 128;
inline constexpr int RC_PALETTE = 256;
inline constexpr int RC_DIBTODEV = 512;
inline constexpr int RC_STRETCHBLT = 2048;
inline constexpr int RC_FLOODFILL = 4096;
inline constexpr int RC_STRETCHDIB = 8192;

inline constexpr int SB_NONE = 0;

// What every device of the layer reports for RASTERCAPS.
inline constexpr int RasterCapsOfDevices =
    RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;

}  // namespace vcl
