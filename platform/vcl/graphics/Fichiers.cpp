#include "vcl/graphics/Fichiers.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "vcl/graphics/Gui.h"
#include "vcl/system/SysUtils.h"
#include "zylwin/except.h"
#include "zylwin/files.h"
#include "zylwin/paths.h"

namespace vcl::detail {

QString cheminQt(const std::wstring& chemin) { return QString::fromStdWString(zylwin::nativePath(chemin)); }

void verifieLecture(const std::wstring& chemin) {
  const std::string natif = zylwin::nativePathUtf8(chemin);
  const int fd = ::open(natif.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw EFOpenError(L"Impossible d'ouvrir le fichier \"" + chemin + L"\". " + zylwin::texteErreur(errno));
  }
  ::close(fd);
}

QImage litImage(const std::wstring& chemin, const char* format, const wchar_t* quoi) {
  verifieLecture(chemin);
  AssureGui();  // image plug-ins (JPEG) are found through the application
  QImageReader lecteur(cheminQt(chemin), format);
  lecteur.setDecideFormatFromContent(false);
  lecteur.setAutoTransform(false);
  QImage image;
  if (!lecteur.read(&image)) throw EInvalidGraphic(std::wstring(quoi) + L" incorrecte : " + chemin);
  return image;
}

void ecritFichier(const std::wstring& chemin, const QByteArray& octets) {
  try {
    zylwin::ecritAtomiquement(chemin, std::string_view(octets.constData(), static_cast<std::size_t>(octets.size())));
  } catch (const Exception& e) {
    throw EFCreateError(L"Impossible de créer le fichier \"" + chemin + L"\". " + e.Message);
  }
}

QByteArray encode(const QImage& image, const char* format, int qualite) {
  AssureGui();
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  QImageWriter ecrivain(&tampon, format);
  if (qualite >= 0) ecrivain.setQuality(qualite);
  if (!ecrivain.write(image)) {
    throw EInvalidGraphic(L"Impossible d'encoder l'image : " + ecrivain.errorString().toStdWString());
  }
  return octets;
}

}  // namespace vcl::detail
