/*
 * Stream operators for any gere_flux, forwarding to its ToStream and FromStream and returning
 * their stream.
 */
#include "zyl/gere_flux.h"

#include <istream>
#include <ostream>

namespace zyl {

std::wostream& operator<<(std::wostream& flux, gere_flux const& valeur) { return valeur.ToStream(flux); }

std::wistream& operator>>(std::wistream& flux, gere_flux& valeur) { return valeur.FromStream(flux); }

}  // namespace zyl
