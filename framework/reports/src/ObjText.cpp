/*
 * Text shapes whose content is a line of pieces, each either a literal between '#' signs or a
 * column of the band's data view, stored in "NomChamp" joined by ';'. getString reads the columns
 * and joins the pieces. A single column is formatted by its kind, and its value is sent to the
 * observers. TextIfNotNull and TextIfNull show a fixed text depending on that line's value.
 */
#include "zyl/etats/ObjText.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include "zyl/etats/bande.h"
#include "zyl/etats/cles.h"
#include "zyl/params/param.h"
#include "zyl/textes.h"
#include "zyl/valeurphysique.h"

namespace zyl::etats {

namespace {

EnregistreForme<ObjText> const enregistreObjText(L"ObjText");
EnregistreForme<TextIfNotNull> const enregistreTextIfNotNull(L"TextIfNotNull");
EnregistreForme<TextIfNull> const enregistreTextIfNull(L"TextIfNull");

// Fixed notation with '.' as decimal point whatever the user's locale.
std::wstring avecDecimales(double valeur, int decimales) {
  std::wostringstream flux;
  flux.imbue(std::locale::classic());
  flux << std::fixed << std::setprecision(bornesDecimales(decimales)) << valeur;
  return flux.str();
}

// A number as a quantity of the unit, as the user reads it (see getString).
std::wstring enUnite(Variant const& v, std::wstring const& unite, int decimales) {
  // Infinities and NaN skip the unit and show as the value's own text.
  if (v.TypeReel() == Variant::tFlottant && !std::isfinite(v.Flottant())) return v.Chaine();
  if (decimales < 0) decimales = v.TypeReel() == Variant::tFlottant ? ValeurPhysique::DecimalesMax : 0;
  ValeurPhysique const quantite = v.Valeur(unite, std::min(decimales, ValeurPhysique::DecimalesMax));
  long long const valeur = quantite.Valeur();
  // Unsigned negation takes the absolute value without overflowing, even for the lowest long long.
  unsigned long long const absolue =
      valeur < 0 ? 0ULL - static_cast<unsigned long long>(valeur) : static_cast<unsigned long long>(valeur);
  unsigned long long diviseur = 1;
  for (int i = 0; i < quantite.Decimales(); ++i) diviseur *= 10;
  std::wstring texte = (valeur < 0 ? L"-" : L"") + std::to_wstring(absolue / diviseur);
  // Adding the divisor pads the fraction with leading zeros. Value -1250 at 3 decimals gives
  // divisor 1000 and whole part 1; "1250" cut to "250" loses its trailing zeros to "25", giving
  // "-1,25" then the unit. At 0 decimals the fraction is empty and no comma is written.
  std::wstring fraction = std::to_wstring(absolue % diviseur + diviseur).substr(1);
  while (!fraction.empty() && fraction.back() == L'0') fraction.pop_back();
  if (!fraction.empty()) texte += L"," + fraction;
  return texte + L" " + unite;
}

}  // namespace

// A piece "#Total#" is the literal "Total"; the last character is dropped whatever it is, a lone
// "#" is an empty literal, and anything else names a column.
ObjText::Morceau ObjText::morceau(std::wstring const& forme) {
  if (!forme.empty() && forme.front() == L'#')
    return {forme.size() < 2 ? std::wstring() : forme.substr(1, forme.size() - 2), true};
  return {forme, false};
}

std::wstring ObjText::getTypeName() const { return L"ObjText"; }

void ObjText::CopieAttributs(forme* autre) const {
  Text::CopieAttributs(autre);
  if (auto* const o = dynamic_cast<ObjText*>(autre)) o->ligne_ = ligne_;
}

void ObjText::Load(params::param& p) {
  Text::Load(p);
  ReadLine(cles::texte(p, L"NomChamp"));
  // Decimals and unit are read only when their keys exist, so a layout without them keeps the
  // current values.
  if (p.SectionExists(L"NbDecimales")) nbDecimales_ = cles::decimales(p, L"NbDecimales");
  if (p.SectionExists(L"Unite")) unite_ = cles::texte(p, L"Unite");
}

void ObjText::Save(params::param& p) const {
  Text::Save(p);
  cles::ecrisTexte(p, L"NomChamp", BuildLine());
  cles::ecrisEntier(p, L"NbDecimales", nbDecimales_);
  if (!unite_.empty()) cles::ecrisTexte(p, L"Unite", unite_);
}

std::wstring ObjText::getString() const {
  bande const* const b = getBande();
  auto const valeur = [b](std::wstring const& colonne) {
    return b != nullptr ? b->getFromVue(colonne) : Variant(L"[" + colonne + L"]");
  };
  if (ligne_.size() == 1) {
    Morceau const& seul = ligne_.front();
    if (seul.litteral) return seul.texte;
    Variant const v = valeur(seul.texte);
    // The raw value goes to the observers, so a linked Operation receives numbers; a line of
    // several pieces sends the joined text with a null value instead.
    notifie(MsgObs(L"", v));
    bool const nombre = v.TypeReel() == Variant::tEntier || v.TypeReel() == Variant::tFlottant;
    if (nombre && !unite_.empty()) return enUnite(v, unite_, nbDecimales_);
    if (v.TypeReel() == Variant::tFlottant && nbDecimales_ >= 0) return avecDecimales(v.Flottant(), nbDecimales_);
    if (v.TypeReel() == Variant::tDate && v.DateTime().EstNulle()) return L"";
    return v.Chaine();
  }
  std::wstring texte;
  for (Morceau const& m : ligne_) texte += m.litteral ? m.texte : valeur(m.texte).Chaine();
  notifie(MsgObs(texte, Variant()));
  return texte;
}

void ObjText::ReadLine(std::wstring const& texte) {
  ligne_.clear();
  std::wistringstream flux(texte);
  for (std::wstring item; std::getline(flux, item, L';');) {
    // Reading stops at the first empty piece: "a;;b" keeps only "a".
    if (item.empty()) break;
    ligne_.push_back(morceau(item));
  }
}

std::wstring ObjText::BuildLine() const {
  std::wstring texte;
  for (std::size_t i = 0; i < ligne_.size(); ++i) {
    if (i != 0) texte += L';';
    texte += getField(static_cast<int>(i));
  }
  return texte;
}

std::wstring ObjText::getField(int i) const {
  Morceau const& m = ligne_.at(static_cast<std::size_t>(i));
  return m.litteral ? L"#" + m.texte + L"#" : m.texte;
}

void ObjText::setField(int i, std::wstring const& valeur) { ligne_.at(static_cast<std::size_t>(i)) = morceau(valeur); }

// A negative count empties the line; getField and setField throw std::out_of_range for an index
// past its end.
void ObjText::setFields(int n) { ligne_.resize(n > 0 ? static_cast<std::size_t>(n) : 0); }

std::wstring TextIfNotNull::getTypeName() const { return L"TextIfNotNull"; }

void TextIfNotNull::CopieAttributs(forme* autre) const {
  ObjText::CopieAttributs(autre);
  if (auto* const t = dynamic_cast<TextIfNotNull*>(autre)) t->texte_ = texte_;
}

void TextIfNotNull::Draw(ecran& e) const {
  forme::Draw(e);
  if (Affichable()) DrawText(e);
}

void TextIfNotNull::Load(params::param& p) {
  ObjText::Load(p);
  texte_ = cles::texte(p, L"Texte");
}

void TextIfNotNull::Save(params::param& p) const {
  ObjText::Save(p);
  cles::ecrisTexte(p, L"Texte", texte_);
}

std::wstring TextIfNotNull::getString() const { return texte_; }

bool TextIfNotNull::Affichable() const {
  std::wstring const texte = ObjText::getString();
  // The fixed text shows only when the field line reads non-empty and converts to a nonzero
  // integer, as "1" does; reading the line also notifies the observers.
  return !texte.empty() && from_wstring<int>(texte) != 0;
}

std::wstring TextIfNull::getTypeName() const { return L"TextIfNull"; }

bool TextIfNull::Affichable() const { return !TextIfNotNull::Affichable(); }

}  // namespace zyl::etats
