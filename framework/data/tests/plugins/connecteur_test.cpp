// A connector as the framework loads one, over the recording connection.
// ZYL_TYPE_BASE is its type name and ZYL_MARQUE the one table its
// connections list, so that a test can tell two builds apart.
#include <string>

#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/bd/FabriqueSGBD.h"

#define ZYL_TEXTE_(x) #x
#define ZYL_TEXTE(x) ZYL_TEXTE_(x)

// g++ tags a function returning std::wstring with the string ABI; the
// framework looks the plain name up.
std::wstring TypeBase() __asm__("_Z8TypeBasev");

namespace {

class Fabrique : public zyl::bd::ConstruitSGBD {
 public:
  zyl::bd::Sgbd* Cree(std::wstring const& nom, std::wstring const& fichier, std::wstring const& serveur,
                      std::uint16_t port, std::wstring const& login, std::wstring const& password,
                      std::wstring const& cartographieBaseurl, std::wstring const& suiviBaseurl) override {
    auto* base = new zyl::test::SgbdEnregistreur(nom, TypeBase(), fichier, serveur, static_cast<std::int16_t>(port),
                                                 cartographieBaseurl, suiviBaseurl);
    base->ChangeParams(serveur, port, fichier, login, password);
    base->tables({L"" ZYL_TEXTE(ZYL_MARQUE)});
    return base;
  }
};

}  // namespace

zyl::bd::ConstruitSGBD* Createur() { return new Fabrique; }

std::wstring TypeBase() { return L"" ZYL_TEXTE(ZYL_TYPE_BASE); }
