// An event as a tracking file gives it, its fields in a fixed layout: what
// the readers hand over in batches to be stored, without a business object
// per event (see the readers' lit and stocke).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace zyl::govane {

// Texts are kept as read; the date too, for the server to read. A parcel
// event ("ZYLTrace" 4.0 and 5.0) fills every field but nbanomalies; a note
// report ("ZYLTraceReport" 1.0) every field but the position; a delivery
// line acteur, situation LIV, justification CFM, reference (the note's
// number) and date. The file's lot belongs to the reading, not to each
// event.
struct EvenementFichier {
  std::wstring acteur;
  std::wstring situation;
  std::wstring justification;
  std::wstring reference;  // the number of the parcel or note, as read
  std::wstring date;
  std::wstring note;
  std::int32_t latitude = 0;  // millionths of a degree
  std::int32_t longitude = 0;
  std::int32_t nbanomalies = 0;
};

// Receives a batch of events in file order, valid during the call only.
using RecoitEvenements = std::function<void(std::span<EvenementFichier const>)>;

// The most events a reader hands over at once.
inline constexpr std::size_t taillePaquet = 2000;

// What a reading gave.
struct BilanLecture {
  std::size_t evenements = 0;  // handed over, or stored
  std::size_t ecartes = 0;     // delivery lines left out for want of a note number
};

}  // namespace zyl::govane
