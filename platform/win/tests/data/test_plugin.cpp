// A connector as the loader sees one: the global Createur() and TypeBase()
// exported as _Z8Createurv and _Z8TypeBasev.
#include <string>

// A function returning std::wstring gets the C++11 string ABI tag in its
// g++ name (_Z8TypeBaseB5cxx11v); the loader asks for the plain name, so the
// symbol is given explicitly.
std::wstring TypeBase() __asm__("_Z8TypeBasev");

namespace {
int connexion = 42;
}

void* Createur() { return &connexion; }

std::wstring TypeBase() { return L"Test"; }
