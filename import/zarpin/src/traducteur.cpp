/*
 * Loads one conversion plug-in, makes sure the "converti" it finds belongs to that library itself,
 * and calls it with the plug-in's path and file version as extra arguments. The constructor either
 * leaves a loaded library with its function set or throws, and only then is converti usable.
 * version reads the file's fixed version record; when a step fails it returns a text naming that
 * step instead, so the plug-in always receives some version string.
 */
#include "traducteur.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "zylwin/text.h"
#include "zylwin/version.h"

namespace zarpin {

// Members initialise in declaration order, and bibliotheque_ comes before chemin_, so the library
// loads from chemin before chemin_ moves it away.
traducteur::traducteur(std::wstring chemin) : bibliotheque_(chemin), chemin_(std::move(chemin)) {
  if (!bibliotheque_.chargee())
    throw std::runtime_error("La librairie " + zylwin::wideVersUtf8(chemin_) + " n'a pas pu être chargée");
  auto* const fonction = reinterpret_cast<zarpin_filtre>(bibliotheque_.symbole("converti"));
  // A lookup through a library also sees the libraries it depends on: a
  // plug-in without the export must not lend us another one's (ours among
  // them).
  if (fonction == nullptr ||
      zylwin::CheminModuleContenant(reinterpret_cast<void const*>(fonction)) !=
          zylwin::GetModuleFileNameW(bibliotheque_.module())) {
    bibliotheque_.libere();
    throw std::runtime_error("La fonction converti n'a pas été trouvée dans " + zylwin::wideVersUtf8(chemin_));
  }
  fonction_ = fonction;
}

bool traducteur::converti(wchar_t const* source, wchar_t const* destination, wchar_t const* dossier,
                          zarpin_trace trace) const {
  std::string const chemin = zylwin::wideVersNomSysteme(chemin_);
  std::string const versionFiltre = version();
  // Only a return of 0 counts as converted; the test plug-in's 1 to 5, and any other value, are
  // declines.
  return fonction_(source, destination, dossier, chemin.c_str(), versionFiltre.c_str(), trace) == 0;
}

std::string traducteur::version() const {
  try {
    // A size of 0 means the file has no version record; the test plug-in c_sans_version receives
    // this text.
    zylwin::DWORD const taille = zylwin::GetFileVersionInfoSizeW(chemin_.c_str());
    if (taille == 0) return "GetFileVersionInfoSize a échoué.";
    std::vector<unsigned char> bloc(taille);
    if (!zylwin::GetFileVersionInfoW(chemin_.c_str(), 0, taille, bloc.data())) return "GetFileVersionInfo a échoué.";
    void* valeur = nullptr;
    zylwin::UINT longueur = 0;
    if (!zylwin::VerQueryValueA(bloc.data(), "\\", &valeur, &longueur) || valeur == nullptr ||
        longueur < sizeof(zylwin::VS_FIXEDFILEINFO))
      return "VerQueryValue a échoué.";
    auto const* infos = static_cast<zylwin::VS_FIXEDFILEINFO const*>(valeur);
    return std::to_string(infos->dwFileVersionMS >> 16) + "." + std::to_string(infos->dwFileVersionMS & 0xFFFF) + "." +
           std::to_string(infos->dwFileVersionLS >> 16) + "." + std::to_string(infos->dwFileVersionLS & 0xFFFF);
  } catch (...) {
    // Any exception, such as a failed allocation of bloc, becomes this text, so version never
    // throws.
    return "traducteur::version a échoué.";
  }
}

}  // namespace zarpin
