// The picture shapes: a picture file stretched over the shape's box by the
// output surface (TraceImageFileEnMM, which reads the file).
//   Image           a fixed file, key "FichierImage": an absolute path, or a
//                   name in the named folder "images"
//   ImageIfNotNull  the same, drawn only when the field "FieldName" of the
//                   current row holds a non-empty text or a true value
//   ImageIfNull     the same, drawn only when it does not
//   ObjImage        the PNG picture named by the field "Champ" of the current
//                   row: "<value>.png" in the folder "images"
// Names are looked up as a case-insensitive system would: the exact name,
// then the lower-case name, then the one entry equal to it ignoring case.
//
// A file that is missing or is not a readable regular file raises, for an
// Image, except::ZYLException "Accès fichier impossible" with the path; for
// an ObjImage the surface reports it when it reads the file. A field value
// that is not a plain file name (a path, "..") draws no picture and logs an
// ATTENTION line: data never chooses a file outside the pictures' folder.
#pragma once

#include <string>

#include "zyl/etats/fabrique.h"
#include "zyl/etats/forme.h"

namespace zyl::etats {

class Image : public forme {
 public:
  // The shape's defaults (white, transparent), no file.
  Image(bande* b, std::wstring const& nom);
  Image(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, double largeurMM, double hauteurMM);

  std::wstring getTypeName() const override;
  // The shape's attributes, then the file (into a picture shape).
  void CopieAttributs(forme* autre) const override;
  // The background (unless transparent), then the picture of nomFichier()
  // over the box; nothing at all when nomFichier() is empty.
  void Draw(ecran& e) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  // The path of the file to draw (header comment); empty for none.
  virtual std::wstring nomFichier() const;

  std::wstring const& getFichier() const { return fichier_; }
  void setFichier(std::wstring const& fichier) { fichier_ = fichier; }

 private:
  std::wstring fichier_;
};

class ImageIfNotNull : public Image {
 public:
  using Image::Image;

  std::wstring getTypeName() const override;
  // Draws as an Image when IsDrawable(); otherwise nothing, not even the
  // background.
  void Draw(ecran& e) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  // True in design mode (no view); otherwise, for a text, whether it is not
  // empty, and for any other value its truth.
  virtual bool IsDrawable() const;

  std::wstring const& getFieldName() const { return champ_; }
  void setFieldName(std::wstring const& champ) { champ_ = champ; }

 private:
  std::wstring champ_;
};

class ImageIfNull : public ImageIfNotNull {
 public:
  using ImageIfNotNull::ImageIfNotNull;
  // The text is not used.
  ImageIfNull(bande* b, std::wstring const& nom, std::wstring const& texte, double gaucheMM, double hautMM,
              double largeurMM, double hauteurMM);

  std::wstring getTypeName() const override;
  // The opposite of ImageIfNotNull's: never in design mode.
  bool IsDrawable() const override;
};

class ObjImage : public Image {
 public:
  using Image::Image;

  std::wstring getTypeName() const override;
  // The shape's attributes, then the field (not the file).
  void CopieAttributs(forme* autre) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  // "<value>.png" in the folder "images". An empty value throws
  // except::ZYLException "La forme ObjImage <nom> tente de récupérer le
  // chemin d'une image dans le champ <champ> mais il est vide." / "?"; a
  // value that is not a plain name gives the empty text (no picture) after
  // an ATTENTION line.
  std::wstring nomFichier() const override;

  std::wstring const& getChamp() const { return champ_; }
  void setChamp(std::wstring const& champ) { champ_ = champ; }

 private:
  std::wstring champ_;
};

using CreateImage = CreateurDe<Image>;
using CreateImageIfNotNull = CreateurDe<ImageIfNotNull>;
using CreateImageIfNull = CreateurDe<ImageIfNull>;
using CreateObjImage = CreateurDe<ObjImage>;

}  // namespace zyl::etats
