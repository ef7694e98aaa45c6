// For the test suite's check of writes sent alone: when the environment
// variable ZYL_ECRITURES_SEULES names a folder, the connector writes there
// one line for each write it sent alone, outside a transaction of the
// program's, with the call stack that sent it, so that a check run after
// the suite can name the code that sent it. Without the variable nothing
// is written and nothing is captured.
//
// The file is <folder>/<process id>.jsonl; each line is a JSON object:
//   "sorte"        "reglee": run in a transaction of the connector's own,
//                  its COMMIT settled (never sent twice); "seule": sent as
//                  it stands, by no rule that a lost answer cannot store
//                  twice or leave unknown (a text carrying its own
//                  transaction control, one that cannot run in a block, a
//                  batch outside a transaction);
//   "programme"    the program's path;
//   "instruction"  the statement's first 200 characters, secrets masked,
//                  white space runs as one blank;
//   "pile"         the return addresses, innermost first, each as
//                  [object file, offset in it] (hexadecimal), for
//                  addr2line.
#pragma once

#include <string>

namespace zyl::bd {

enum class EcritureSeule : unsigned char { Reglee, Seule };

// Notes a write sent alone, when the folder is set.
void NoteEcritureSeule(EcritureSeule sorte, std::wstring const& sql);

// Whether writes sent alone are noted (the variable is set).
bool EcrituresSeulesNotees();

}  // namespace zyl::bd
