/*
 * Holds the name that zylwin::creeFichierTemporaire gives for a suffix, and deletes that file when
 * destroyed.
 */
#include "zyl/fichiertemporaire.h"

#include "zylwin/files.h"

namespace zyl {

RAIIFichierTemporaire::RAIIFichierTemporaire(std::wstring const& suffixe)
    : nom(zylwin::creeFichierTemporaire(suffixe)) {}

RAIIFichierTemporaire::~RAIIFichierTemporaire() { zylwin::DeleteFileW(nom); }

}  // namespace zyl
