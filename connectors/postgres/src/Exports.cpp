// The two functions the framework looks up in a connector library.
#include <string>

#include "zyl/bd/SgbdPostgres.h"

// g++ tags a function returning std::wstring with the string ABI
// (_Z8TypeBaseB5cxx11v); the framework looks the plain name up.
std::wstring TypeBase() __asm__("_Z8TypeBasev");

zyl::bd::ConstruitSGBD* Createur() { return new zyl::bd::ConstruitPostgres; }

std::wstring TypeBase() { return L"Postgres"; }
