// The fuzz targets of the tracking-file readers, shared by the libFuzzer
// programs (clang) and by the replay of the seed and regression inputs
// under CTest (g++).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zyl::fuzz {

enum class Cible { ZYLTraceV4, ZYLTraceV5, ZYLTraceReportV1, OPL };

// "zyltrace_v4", "zyltrace_v5", "zyltracereport_v1", "opl".
std::optional<Cible> cible(std::string_view nom);

// Writes the bytes to the target's temporary file (".xml" or ".txt"), then
// runs the format test and the reader on it, with a registered default
// connection that never connects and the log kept quiet. The system's own
// refusals (its exceptions, the XML parse error) are the expected answers
// to bad input; anything else escapes: another exception, a sanitizer
// report, or a broken promise of the readers (which aborts).
void essaie(Cible cible, std::uint8_t const* octets, std::size_t taille);

}  // namespace zyl::fuzz
