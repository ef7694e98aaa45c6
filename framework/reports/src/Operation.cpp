/*
 * Text shapes that show a value computed from another shape of the band. Lier subscribes to the
 * named shape, and each message that shape sends passes its value to MakeOp. getString shows the
 * result and resets it to the zero of its kind. Accumulate sums the values when its
 * "TypeOperation" is 0.
 */
#include "zyl/etats/Operation.h"

#include <locale>
#include <sstream>
#include <stdexcept>

#include "zyl/etats/bande.h"
#include "zyl/etats/cles.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/params/param.h"

namespace zyl::etats {

namespace {

EnregistreForme<Accumulate> const enregistreAccumulate(L"Accumulate");

// A negative count of decimals keeps the stream's default formatting; the classic locale writes
// '.' as the decimal point.
std::wstring flottant(double valeur, int decimales) {
  std::wostringstream flux;
  flux.imbue(std::locale::classic());
  if (decimales >= 0) {
    flux.setf(std::ios_base::fixed, std::ios_base::floatfield);
    flux.precision(bornesDecimales(decimales));
  }
  flux << valeur;
  return flux.str();
}

// The zero of a value's own kind.
Variant zero(Variant::Type type) {
  switch (type) {
    case Variant::tChaine:
      return Variant(std::wstring());
    case Variant::tEntier:
      return Variant(0LL);
    case Variant::tFlottant:
      return Variant(0.0);
    case Variant::tDate:
      return Variant(datetime::DateNulle());
    case Variant::tBooleen:
      return Variant(false);
    case Variant::tMonnaie:
      return Variant(money());
    case Variant::tNul:
      break;
  }
  return Variant();
}

}  // namespace

Operation::~Operation() { delie(); }

void Operation::delie() {
  // The weak life token tells whether the linked shape still exists, so a destroyed shape is never
  // called back.
  if (!vieLien_.expired()) lien_->resilie(this);
  lien_ = nullptr;
  vieLien_.reset();
}

void Operation::Load(params::param& p) {
  Text::Load(p);
  nomForme_ = cles::texte(p, L"FormName");
  nbDecimales_ = cles::decimales(p, L"NbDecimales");
  // The stored kind sets what kind the value starts as; Accumulate otherwise takes the kind of the
  // first value it receives.
  valeur_.Convertit(static_cast<Variant::Type>(cles::entier(p, L"TypeValeur")));
  Lier(nomForme_);
}

void Operation::Save(params::param& p) const {
  Text::Save(p);
  cles::ecrisTexte(p, L"FormName", nomForme_);
  cles::ecrisEntier(p, L"NbDecimales", nbDecimales_);
}

std::wstring Operation::getString() const {
  Variant::Type const type = valeur_.TypeReel();
  std::wstring const texte =
      type == Variant::tFlottant ? flottant(valeur_.Flottant(), nbDecimales_) : valeur_.Chaine();
  // Showing the result starts a new total, so each display holds only the values received since
  // the previous one.
  valeur_ = zero(type);
  return texte;
}

void Operation::Message(MsgObs const& message) const { MakeOp(message.valeur); }

void Operation::Avancement(int) {}

void Operation::Annule() {}

void Operation::setFormName(std::wstring const& nom) {
  if (nom.empty())
    throw except::ZYLException(L"Forme operation", L"Le nom de la forme lié ne peut pas être vide.", L"");
  // The name is kept even when no shape of that name is found.
  nomForme_ = nom;
  Lier(nom);
}

void Operation::Lier(std::wstring const& nom) {
  forme* f = nullptr;
  try {
    if (getBande() != nullptr) f = getBande()->FormByName(nom);
  } catch (std::out_of_range const&) {
    // A master band outside the list: the shape is not found.
  }
  // A name not found, including a std::out_of_range from the band, is only logged and leaves any
  // current link as it was.
  if (f == nullptr) {
    log::error(L"La forme " + nom + L" n'a pas été trouvée.");
    return;
  }
  // Linking again to the same shape subscribes nothing twice.
  if (f != lien_) {
    delie();
    f->abonne(this);
    lien_ = f;
    vieLien_ = f->Vie();
  }
  log::debug(L"La forme " + getNom() + L" a été liée à " + nom);
}

std::vector<std::wstring> Operation::LiensPossibles() const {
  return getBande() != nullptr ? getBande()->LiensPossibles() : std::vector<std::wstring>();
}

std::wstring Accumulate::getTypeName() const { return L"Accumulate"; }

void Accumulate::Load(params::param& p) {
  Operation::Load(p);
  type_ = cles::entier(p, L"TypeOperation");
}

void Accumulate::Save(params::param& p) const {
  Operation::Save(p);
  cles::ecrisEntier(p, L"TypeOperation", type_);
}

void Accumulate::MakeOp(Variant const& valeur) const {
  if (valeur_.TypeReel() == Variant::tNul) valeur_.Convertit(valeur.TypeReel());
  // Any other operation type leaves the value unchanged.
  if (type_ == 0) valeur_ += valeur;
}

}  // namespace zyl::etats
