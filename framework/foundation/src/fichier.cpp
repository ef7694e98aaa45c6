/*
 * Describes one file system entry by its path, with attributes, a size and a date read from the
 * platform's directory entry. Path pieces are cut from the path text at its last separator and its
 * last dot. Supprime and copy act on the disk through boost::filesystem, after the path is turned
 * into the platform's native form.
 */
#include "zyl/fichier.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include "zylwin/files.h"
#include "zylwin/paths.h"

namespace zyl::utils {

namespace {

bool estSeparateur(wchar_t c) { return c == L'\\' || c == L'/'; }

boost::filesystem::path cheminSysteme(std::wstring const& chemin) {
  return boost::filesystem::path(zylwin::nativePathUtf8(chemin));
}

}  // namespace

Fichier::Fichier(std::wstring const& chemin) : chemin(chemin) {
  // When no entry information is found, Init is skipped and the members keep the values the class
  // declaration gives them.
  if (auto entree = zylwin::infosEntree(chemin)) Init(*entree);
}

Fichier::Fichier(std::wstring const& dossier, zylwin::EntreeDossier const& entree, std::wstring const&)
    : chemin(dossier.empty() || estSeparateur(dossier.back()) ? dossier + entree.nom : dossier + L'/' + entree.nom) {
  Init(entree);
}

Fichier::~Fichier() = default;

void Fichier::Init(zylwin::EntreeDossier const& entree) {
  struct Bit {
    zylwin::DWORD masque;
    Attribut attribut;
  };
  static constexpr Bit bits[] = {
      {zylwin::FILE_ATTRIBUTE_READONLY, LectureSeule}, {zylwin::FILE_ATTRIBUTE_HIDDEN, Cache},
      {zylwin::FILE_ATTRIBUTE_SYSTEM, Systeme},        {zylwin::FILE_ATTRIBUTE_DIRECTORY, Repertoire},
      {zylwin::FILE_ATTRIBUTE_ARCHIVE, Archive},       {zylwin::FILE_ATTRIBUTE_REPARSE_POINT, Lien},
  };
  for (auto const& b : bits)
    if (entree.attributs & b.masque) attributs.insert(b.attribut);

  // The size is held on 32 bits: a larger file reads as the largest size
  // rather than as its size modulo 4 GiB.
  taille = entree.taille > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(entree.taille);

  // The date and time come in the packed FAT layout. The date holds the day in bits 0-4, the month
  // in 5-8 and the years since 1980 in 9-15. The time holds hours in bits 11-15, minutes in 5-10
  // and halved seconds in 0-4, so heureFat 0x7A2F reads as 15:17:30 and odd seconds never occur.
  int const jour = entree.dateFat & 0x1F;
  int const mois = (entree.dateFat >> 5) & 0x0F;
  int const annee = 1980 + (entree.dateFat >> 9);
  int const heures = entree.heureFat >> 11;
  int const minutes = (entree.heureFat >> 5) & 0x3F;
  int const secondes = 2 * (entree.heureFat & 0x1F);
  date = datetime(zyl::date(jour, static_cast<zyl::date::TypeMois>(mois), annee), zyl::time(heures, minutes, secondes));
}

std::wstring Fichier::nomFichier() const {
  int const slash = dernierSlash();
  return slash < 0 ? chemin : chemin.substr(static_cast<std::size_t>(slash) + 1);
}

std::wstring Fichier::nomDossier() const {
  int const slash = dernierSlash();
  return slash < 0 ? chemin : chemin.substr(0, static_cast<std::size_t>(slash));
}

std::wstring Fichier::nomSimple() const {
  std::size_t const debut = static_cast<std::size_t>(dernierSlash() + 1);
  int const point = debutExtension();
  // A dot before the last separator belongs to a folder, not to the name: for a.b/c the result is
  // c, and for dir/rapport.txt it is rapport.
  if (point < 0 || static_cast<std::size_t>(point) < debut) return chemin.substr(debut);
  return chemin.substr(debut, static_cast<std::size_t>(point) - debut);
}

std::wstring Fichier::extension() const {
  int const point = debutExtension();
  // Without any dot, the whole path is returned, not an empty text.
  return point < 0 ? chemin : chemin.substr(static_cast<std::size_t>(point) + 1);
}

int Fichier::debutExtension() const {
  auto const p = chemin.rfind(L'.');
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int Fichier::dernierSlash() const {
  auto const p = chemin.find_last_of(L"\\/");
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

void Fichier::Supprime() {
  boost::filesystem::remove(cheminSysteme(chemin));
  // The path is cleared after removal, so later path methods on this object see an empty path.
  chemin.clear();
  attributs.clear();
  taille = 0;
}

void Fichier::copy(std::wstring const& source, std::wstring const& dossier) {
  boost::filesystem::path const depart = cheminSysteme(source);
  boost::filesystem::path const cible = cheminSysteme(dossier) / depart.filename();
  boost::filesystem::file_status const etatCible = boost::filesystem::symlink_status(cible);
  // symlink_status does not follow a link, so even a dangling link at the target counts as
  // existing and is removed.
  if (boost::filesystem::exists(etatCible)) {
    // Replacing the source by itself would delete it first. A link at the
    // target is replaced, whatever it points to.
    if (!boost::filesystem::is_symlink(etatCible) && boost::filesystem::equivalent(depart, cible))
      throw boost::filesystem::filesystem_error("Fichier::copy", depart, cible,
                                                boost::system::errc::make_error_code(boost::system::errc::file_exists));
    boost::filesystem::remove(cible);
  }
  boost::filesystem::copy_file(depart, cible);
}

}  // namespace zyl::utils
