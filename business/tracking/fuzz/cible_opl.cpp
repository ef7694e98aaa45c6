// The fuzz target of one tracking-file reader.
#include "lecteurs.h"
#include "zyl/fuzz/cible.h"

ZYL_FUZZ_CIBLE(opl) { zyl::fuzz::essaie(zyl::fuzz::Cible::OPL, octets, taille); }
