// What the readers of tracking files share; not part of the library's
// contract.
#pragma once

#include <cstdint>
#include <string>

#include "zyl/govane/evenementfichier.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::govane::lecture {

// Whether the path is a regular file that can be read (never waiting on a
// FIFO or a device). A readable file larger than the limit throws
// except::ZYLException when `refuseTropGros`, and answers false otherwise.
bool lisible(std::wstring const& chemin, std::uintmax_t tailleMax, bool refuseTropGros);

// The file's scan lot: its name without folder and last extension.
std::wstring lot(std::wstring const& chemin);

// The format test of the XML files; never throws.
bool estDuFormat(std::wstring const& chemin, std::wstring const& nom, std::wstring const& version);

enum class Sorte { TraceV4, TraceV5, ReportV1 };

// The events of an XML tracking file, in batches; `journalise` false leaves
// the missing fields unlogged (a first look at the file).
BilanLecture litXml(std::wstring const& chemin, Sorte sorte, RecoitEvenements const& recoit, bool journalise = true);

// The same as new objects on the default connection.
metier::ListeObjets objetsXml(std::wstring const& chemin, Sorte sorte);

// Reads and stores an XML tracking file.
BilanLecture stockeXml(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& chemin, Sorte sorte);

}  // namespace zyl::govane::lecture
