/*
 * Reads picture files into QImage and writes encoded bytes back, turning each failure into the
 * layer's exceptions. A read opens the path without blocking, refuses anything but a regular file,
 * reads at most 256 MiB into memory and closes the file before decoding. complet then checks from
 * the bytes' structure that a PNG, JPEG or BMP is whole, and only after that does QImageReader
 * decode it in the stated format. Encoding goes through QImageWriter into memory, and ecritFichier
 * hands the bytes to zylwin's writer.
 */
#include "vcl/graphics/Fichiers.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "vcl/graphics/Gui.h"
#include "vcl/system/SysUtils.h"
#include "zylwin/except.h"
#include "zylwin/files.h"
#include "zylwin/paths.h"

namespace vcl::detail {

QString cheminQt(const std::wstring& chemin) { return QString::fromStdWString(zylwin::nativePath(chemin)); }

namespace {

// A picture file of the suite (a logo, a signature) is far smaller.
constexpr std::size_t kTailleMaxImage = 256u << 20;

// Owns one descriptor and closes it when it leaves scope, also when an exception is thrown; copies
// are forbidden so it is closed once, and a negative value from a failed open is never closed.
class Descripteur {
 public:
  explicit Descripteur(int fd) : fd_(fd) {}
  ~Descripteur() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void nonOuvert(const std::wstring& chemin, const std::wstring& raison) {
  throw EFOpenError(L"Impossible d'ouvrir le fichier \"" + chemin + L"\". " + raison);
}

// Opens without waiting on a FIFO or a device, which are refused.
void ouvreFichierOrdinaire(const std::wstring& chemin, Descripteur& fd, struct stat& infos) {
  // The descriptor comes straight from ouvreSansAttendre, so errno still holds the reason the open
  // failed.
  if (fd.get() < 0) nonOuvert(chemin, zylwin::texteErreur(errno));
  if (::fstat(fd.get(), &infos) != 0) nonOuvert(chemin, zylwin::texteErreur(errno));
  // A directory is reported with the system's EISDIR text; any other file that is not regular gets
  // a fixed message.
  if (S_ISDIR(infos.st_mode)) nonOuvert(chemin, zylwin::texteErreur(EISDIR));
  if (!S_ISREG(infos.st_mode)) nonOuvert(chemin, L"Ce n'est pas un fichier ordinaire.");
}

int ouvreSansAttendre(const std::wstring& chemin) {
  // O_NONBLOCK keeps open from waiting for a writer on a FIFO; O_CLOEXEC keeps the descriptor out
  // of child processes.
  return ::open(zylwin::nativePathUtf8(chemin).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// grand32 reads the most significant byte first, petit32 and petit16 read it last: bytes 00 00 00
// 0D give 13 through grand32.
std::uint32_t grand32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t petit32(const unsigned char* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}
std::uint16_t petit16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Whether the file holds all that its structure announces: the decoders
// draw a truncated picture in grey rather than fail. PNG: every chunk
// whole up to IEND. JPEG: the end-of-image marker. BMP: the pixels the
// header announces (uncompressed) or the size it gives.
bool complet(const QByteArray& octets, std::string_view format) {
  const auto* d = reinterpret_cast<const unsigned char*>(octets.constData());
  const auto n = static_cast<std::size_t>(octets.size());
  if (format == "PNG") {
    static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n < 8 || !std::equal(std::begin(signature), std::end(signature), d)) return false;
    // A chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, 12 bytes plus its
    // length. The loop runs only while a whole header and CRC remain; an IHDR of length 13 moves i
    // from 8 to 33.
    for (std::size_t i = 8; n - i >= 12;) {
      const std::uint64_t longueur = grand32(d + i);
      // The length is compared with what is left instead of being added to i, so no sum past the
      // data is formed.
      if (longueur > n - i - 12) return false;
      if (std::string_view(reinterpret_cast<const char*>(d + i + 4), 4) == "IEND") return true;
      i += 12 + static_cast<std::size_t>(longueur);
    }
    return false;
  }
  if (format == "JPEG") {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    // Some writers pad after the marker: it is looked for near the end.
    const std::size_t debut = n > 4096 ? n - 4096 : 2;
    // i - 1 never goes below debut, so the FF D8 at the start of the file is never taken for the
    // end marker.
    for (std::size_t i = n - 1; i > debut; --i)
      if (d[i - 1] == 0xFF && d[i] == 0xD9) return true;
    return false;
  }
  if (format == "BMP") {
    if (n < 30 || d[0] != 'B' || d[1] != 'M') return false;
    // The pixel offset is in the 14-byte file header at 10; the info header starts at 14 with its
    // size, then width, height, bits per pixel and compression.
    const std::uint64_t debutPixels = petit32(d + 10);
    const std::uint32_t entete = petit32(d + 14);
    if (debutPixels > n) return false;
    if (entete < 40 || n < 54) return n >= debutPixels;  // the old OS/2 header: the offset alone
    const auto largeur = static_cast<std::int32_t>(petit32(d + 18));
    const auto hauteur = static_cast<std::int32_t>(petit32(d + 22));
    const std::uint16_t bits = petit16(d + 28);
    // Compression 0 is plain pixels and 3 is bit fields, both stored as whole padded rows.
    const std::uint32_t compression = petit32(d + 30);
    if (compression != 0 && compression != 3) return true;  // run-length: the decoder checks its runs
    // Rows are padded to 4 bytes, so width 3 at 24 bits gives (72 + 31) / 32 x 4 = 12 bytes; a
    // negative height only marks a top-down picture.
    const std::uint64_t ligne = ((std::uint64_t(largeur < 0 ? -std::int64_t(largeur) : largeur) * bits + 31) / 32) * 4;
    const std::uint64_t lignes = hauteur < 0 ? std::uint64_t(-std::int64_t(hauteur)) : std::uint64_t(hauteur);
    // Dividing the bytes after the offset by the row count avoids multiplying rows by row size; a
    // zero height needs no pixels.
    return lignes == 0 || ligne <= (n - debutPixels) / lignes;
  }
  return true;
}

}  // namespace

// Opens and checks the file, which is closed again when fd leaves scope.
void verifieLecture(const std::wstring& chemin) {
  struct stat infos {};
  Descripteur fd(ouvreSansAttendre(chemin));
  ouvreFichierOrdinaire(chemin, fd, infos);
}

QImage litImage(const std::wstring& chemin, const char* format, const wchar_t* quoi) {
  struct stat infos {};
  QByteArray octets;
  {
    // The inner scope closes the file before the bytes are checked and decoded.
    Descripteur fd(ouvreSansAttendre(chemin));
    ouvreFichierOrdinaire(chemin, fd, infos);
    // The size is checked before the buffer is allocated.
    if (static_cast<std::uint64_t>(infos.st_size) > kTailleMaxImage)
      throw EInvalidGraphic(std::wstring(quoi) + L" trop grande : " + chemin);
    octets.resize(static_cast<qsizetype>(infos.st_size));
    qsizetype lus = 0;
    while (lus < octets.size()) {
      const ssize_t r = ::read(fd.get(), octets.data() + lus, static_cast<std::size_t>(octets.size() - lus));
      // A read interrupted by a signal is retried.
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) nonOuvert(chemin, zylwin::texteErreur(errno));
      // A file that shrank after fstat ends the loop early; only the bytes read are kept, and
      // complet then judges them.
      if (r == 0) break;
      lus += r;
    }
    octets.truncate(lus);
  }
  if (!complet(octets, format)) throw EInvalidGraphic(std::wstring(quoi) + L" incorrecte : " + chemin);
  AssureGui();  // image plug-ins (JPEG) are found through the application
  QBuffer tampon(&octets);
  tampon.open(QIODevice::ReadOnly);
  QImageReader lecteur(&tampon, format);
  // The bytes are decoded only as the stated format, never by what their content looks like, and
  // no EXIF orientation is applied.
  lecteur.setDecideFormatFromContent(false);
  lecteur.setAutoTransform(false);
  QImage image;
  if (!lecteur.read(&image) || image.isNull())
    throw EInvalidGraphic(std::wstring(quoi) + L" incorrecte : " + chemin);
  return image;
}

void ecritFichier(const std::wstring& chemin, const QByteArray& octets) {
  try {
    // Any Exception from the writer becomes EFCreateError, with its message after the path.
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
  // A negative quality leaves the encoder's default.
  if (qualite >= 0) ecrivain.setQuality(qualite);
  if (!ecrivain.write(image)) {
    throw EInvalidGraphic(L"Impossible d'encoder l'image : " + ecrivain.errorString().toStdWString());
  }
  return octets;
}

}  // namespace vcl::detail
