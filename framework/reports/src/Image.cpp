/*
 * Picture shapes of a report band, each registered under its type name. Image draws the file of
 * its "FichierImage" key, taken as is when absolute and otherwise looked up in the pictures'
 * folder. ImageIfNotNull and ImageIfNull draw it or not according to a field of the band's data
 * view. ObjImage takes the picture's name from a field and adds ".png".
 */
#include "zyl/etats/Image.h"

#include "zyl/chemins.h"
#include "zyl/etats/bande.h"
#include "zyl/etats/cles.h"
#include "zyl/etats/ecran.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/log.h"
#include "zyl/params/param.h"
#include "zylwin/paths.h"
#include "couleurs.h"

namespace zyl::etats {

namespace {

EnregistreForme<Image> const enregistreImage(L"Image");
EnregistreForme<ImageIfNotNull> const enregistreImageIfNotNull(L"ImageIfNotNull");
EnregistreForme<ImageIfNull> const enregistreImageIfNull(L"ImageIfNull");
EnregistreForme<ObjImage> const enregistreObjImage(L"ObjImage");

using detail::kBlanc;

// A name of the pictures' folder, found as a case-insensitive system would;
// the plain join when nothing (or more than one entry) matches, so that the
// reader names the path it was given.
std::wstring dansImages(std::wstring const& nom) {
  std::wstring const dossier = chemins::get(L"images");
  if (zylwin::estNomSimple(nom)) {
    if (auto trouve = zylwin::trouveFichier(dossier, nom)) return *trouve;
  }
  return zylwin::joinPath(dossier, nom);
}

// Value of a column of the band's data view; a shape with no band gets the bracketed column name,
// such as "[logo]", as a placeholder.
Variant valeurDuChamp(forme const& f, std::wstring const& champ) {
  bande const* const b = f.getBande();
  return b != nullptr ? b->getFromVue(champ) : Variant(L"[" + champ + L"]");
}

}  // namespace

Image::Image(bande* b, std::wstring const& nom) : forme(b, nom) {}

Image::Image(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, double largeurMM,
             double hauteurMM)
    : forme(b, nom, gaucheMM, hautMM, largeurMM, hauteurMM, kBlanc, true) {}

std::wstring Image::getTypeName() const { return L"Image"; }

void Image::CopieAttributs(forme* autre) const {
  forme::CopieAttributs(autre);
  if (auto* const i = dynamic_cast<Image*>(autre)) i->fichier_ = fichier_;
}

void Image::Draw(ecran& e) const {
  std::wstring const fichier = nomFichier();
  // An empty name, which ObjImage gives for a field that is not a plain name, draws nothing at
  // all, not even the frame forme::Draw paints.
  if (fichier.empty()) return;
  forme::Draw(e);
  e.TraceImageFileEnMM(getGaucheEnMM(), getHautEnMM(), getLargeurEnMM(), getHauteurEnMM(), fichier);
}

void Image::Load(params::param& p) {
  forme::Load(p);
  fichier_ = cles::texte(p, L"FichierImage");
}

void Image::Save(params::param& p) const {
  forme::Save(p);
  cles::ecrisTexte(p, L"FichierImage", fichier_);
}

std::wstring Image::nomFichier() const {
  std::wstring const chemin = FileUtils::EstCheminAbsolu(fichier_) ? fichier_ : dansImages(fichier_);
  // A missing or unreadable picture throws out of Draw, the exception carrying the path that was
  // tried.
  if (!FileUtils::EstFichierLisible(chemin)) throw except::ZYLException(L"Accès fichier impossible", chemin, L"");
  return chemin;
}

std::wstring ImageIfNotNull::getTypeName() const { return L"ImageIfNotNull"; }

void ImageIfNotNull::Draw(ecran& e) const {
  if (IsDrawable()) Image::Draw(e);
}

void ImageIfNotNull::Load(params::param& p) {
  Image::Load(p);
  champ_ = cles::texte(p, L"FieldName");
}

void ImageIfNotNull::Save(params::param& p) const {
  Image::Save(p);
  cles::ecrisTexte(p, L"FieldName", champ_);
}

bool ImageIfNotNull::IsDrawable() const {
  bande const* const b = getBande();
  // Without a band, or in design mode, the picture is always drawn.
  if (b == nullptr || b->modeConception()) return true;
  Variant const valeur = b->getFromVue(champ_);
  // A string value shows the picture whenever it is non-empty, even "0"; any other kind goes by
  // its boolean conversion.
  if (valeur.TypeReel() == Variant::tChaine) return !valeur.Chaine().empty();
  return valeur.Booleen();
}

ImageIfNull::ImageIfNull(bande* b, std::wstring const& nom, std::wstring const&, double gaucheMM, double hautMM,
                         double largeurMM, double hauteurMM)
    : ImageIfNotNull(b, nom, gaucheMM, hautMM, largeurMM, hauteurMM) {}

std::wstring ImageIfNull::getTypeName() const { return L"ImageIfNull"; }

// The exact opposite of ImageIfNotNull, design mode included: the picture shows when the field is
// empty or false.
bool ImageIfNull::IsDrawable() const { return !ImageIfNotNull::IsDrawable(); }

std::wstring ObjImage::getTypeName() const { return L"ObjImage"; }

void ObjImage::CopieAttributs(forme* autre) const {
  forme::CopieAttributs(autre);
  if (auto* const o = dynamic_cast<ObjImage*>(autre)) o->champ_ = champ_;
}

void ObjImage::Load(params::param& p) {
  forme::Load(p);
  champ_ = cles::texte(p, L"Champ");
}

void ObjImage::Save(params::param& p) const {
  forme::Save(p);
  cles::ecrisTexte(p, L"Champ", champ_);
}

std::wstring ObjImage::nomFichier() const {
  std::wstring const nom = valeurDuChamp(*this, champ_).Chaine();
  // An empty field is an error rather than an absent picture, and the message names both the shape
  // and the field.
  if (nom.empty())
    throw except::ZYLException(L"La forme ObjImage " + getNom() +
                                   L" tente de récupérer le chemin d'une image dans le champ " + champ_ +
                                   L" mais il est vide.",
                               L"?", L"");
  // A value that is not a plain name is refused with a warning and gives an empty name, so the
  // picture is not drawn.
  if (!zylwin::estNomSimple(nom)) {
    log::warning(L"La forme ObjImage " + getNom() + L" n'affiche pas l'image \"" + nom + L"\" du champ " + champ_ +
                 L" : le nom d'une image ne peut désigner ni un chemin ni un autre dossier.");
    return L"";
  }
  // Field value "logo" gives logo.png of the pictures' folder, or the entry found there under
  // another case.
  return dansImages(nom + L".png");
}

}  // namespace zyl::etats
