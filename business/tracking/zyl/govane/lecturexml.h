// The XML tracking files ("ZYLTrace" 4.0 and 5.0: parcel events,
// "ZYLTraceReport" 1.0: note reports):
//   <any root>
//     <format><nom>ZYLTrace</nom><version>5.0</version></format>
//     <Trace><acteur>..</acteur><reference>..</reference><type>LIVCFM</type>
//            <date>..</date><note>..</note><latitude>48.8566</latitude>
//            <longitude>2.3522</longitude></Trace>
//     ...
// Every child of the root whose name begins with a capital "T" is one
// event, taken by its position: two children of one name are two events.
// Within an event the first child of each key name gives its value; other
// children are ignored, and a missing key reads as empty text (with a
// warning in the log). Texts are kept as read.
//
// "type" holds the situation code in its first three characters and the
// justification code in the next three at most; a type shorter than three
// characters throws except::MauvaisFormat and the file gives nothing.
// Positions are decimal degrees ("." separator, reading stops at the first
// character that is not part of the number, none gives 0) stored as
// integers of millionths of a degree, truncated toward zero; a value
// outside the 32-bit range throws except::MauvaisFormat. Every event
// carries the file's lot: its name without folder and last extension.
//
// Files larger than tailleMaxFichierSuivi are refused
// (except::ZYLException), a malformed document raises the XML parse error;
// either way no event of the file is returned.
//
// The file is read as a stream (zylwin::xml::parcourtRacine): memory holds
// a window of the file and a batch of events, never the whole tree. A
// fault of an event is raised once the rest of the document has been
// read, so that a malformed document is reported as such first, whatever
// comes before its fault.
#pragma once

#include <cstdint>

namespace zyl::govane {

inline constexpr std::uintmax_t tailleMaxFichierSuivi = 256u * 1024u * 1024u;

}  // namespace zyl::govane
