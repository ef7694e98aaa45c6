// Internal to the layer: reading and writing picture files with the
// layer's errors.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <string>

namespace vcl::detail {

// The path as Qt opens it (separators made native).
QString cheminQt(const std::wstring& chemin);

// Throws EFOpenError ("Impossible d'ouvrir le fichier "x". <raison>") when
// the file cannot be opened for reading.
void verifieLecture(const std::wstring& chemin);

// Throws EFOpenError too for anything but a regular file (a FIFO or a
// device is never waited on).
// Reads a picture file in the given Qt format ("BMP", "JPEG", "PNG");
// EFOpenError when the file cannot be opened, EInvalidGraphic ("<quoi>
// incorrecte : x") when it is not such a picture, or a damaged or
// truncated one (or larger than 256 MiB).
QImage litImage(const std::wstring& chemin, const char* format, const wchar_t* quoi);

// Replaces the file with the bytes; EFCreateError ("Impossible de créer le
// fichier "x". <raison>") on failure.
void ecritFichier(const std::wstring& chemin, const QByteArray& octets);

// Encodes an image in a Qt format (quality -1 for the default);
// EInvalidGraphic when the encoder fails.
QByteArray encode(const QImage& image, const char* format, int qualite = -1);

}  // namespace vcl::detail
