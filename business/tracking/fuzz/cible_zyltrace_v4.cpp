// The fuzz target of one tracking-file reader.
#include "lecteurs.h"
#include "zyl/fuzz/cible.h"

ZYL_FUZZ_CIBLE(zyltrace_v4) { zyl::fuzz::essaie(zyl::fuzz::Cible::ZYLTraceV4, octets, taille); }
