// The fuzz target of one tracking-file reader.
#include "lecteurs.h"
#include "zyl/fuzz/cible.h"

ZYL_FUZZ_CIBLE(zyltracereport_v1) { zyl::fuzz::essaie(zyl::fuzz::Cible::ZYLTraceReportV1, octets, taille); }
