// The tracking-file readers under fuzzing, shared by their targets
// (fuzz/cible_<name>.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zyl::fuzz {

enum class Cible { ZYLTraceV4, ZYLTraceV5, ZYLTraceReportV1, OPL };

// Writes the bytes to the target's temporary file (".xml" or ".txt"), then
// runs the format test and the reader on it, with a registered default
// connection that never connects and the log kept quiet. The system's own
// refusals (its exceptions, the XML parse error) are the expected answers
// to bad input; anything else escapes: another exception, a sanitizer
// report, or a broken promise of the readers (which aborts).
void essaie(Cible cible, std::uint8_t const* octets, std::size_t taille);

}  // namespace zyl::fuzz
