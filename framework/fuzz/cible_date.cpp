// Dates, times and timestamps read from texts (typed, stored, SQL): each
// reader on the same text, and a date read written and read back.
#include <sstream>

#include "zyl/date.h"
#include "zyl/datetime.h"
#include "zyl/except.h"
#include "zyl/fuzz/cible.h"
#include "zyl/time.h"

ZYL_FUZZ_CIBLE(date) {
  std::wstring const texte = zyl::fuzz::texte(octets, taille);
  if (texte.empty()) return;  // today: not a reading
  try {
    zyl::date const d(texte);
    std::wostringstream ecrit;
    ecrit << d;
    zyl::fuzz::exige(zyl::date(ecrit.str()) == d, "une date écrite se relit");
  } catch (zyl::except::ZYLException const&) {
  }
  try {
    (void)zyl::time(texte);
  } catch (zyl::except::ZYLException const&) {
  }
  try {
    (void)zyl::datetime(texte);
  } catch (zyl::except::ZYLException const&) {
  }
  try {
    zyl::datetime d;
    d.FromSQL(texte);
  } catch (zyl::except::ZYLException const&) {
  }
}
