// A time of day, also used as a duration: hours, minutes and seconds.
//
// Normalisation carries seconds into minutes and minutes into hours with
// divisions that truncate toward zero, so negative components keep their
// sign (10:00:00 - 11:30:00 is -1:-30:0) and hours are never reduced modulo
// 24 (23:30:00 + 01:45:30 is 25:15:30).
//
// The null time -1:-1:-1 marks an absent time of day; 00:00:00 is midnight.
#pragma once

#include <iosfwd>
#include <string>

#include "zyl/gere_flux.h"

namespace zyl {

class time : public virtual gere_flux {
 public:
  // Inserted into a wide output stream, sets the separator of the times
  // written next; ToStream puts it back to ':' after writing.
  struct separe {
    explicit separe(wchar_t c) : caractere(c) {}
    wchar_t caractere;
  };

  // The current local time of day.
  time();
  time(int heures, int minutes, int secondes);
  // Reads the text as FromStream does, then normalises; empty text gives
  // 00:00:00.
  explicit time(std::wstring const& texte);
  time(time const&) = default;
  time& operator=(time const&) = default;
  virtual ~time() = default;

  int getHeure() const { return heure; }
  int getMinute() const { return minute; }
  int getSeconde() const { return seconde; }

  void Normalise();
  int SecondesDepuisMinuit() const;
  // True only for -1:-1:-1.
  bool EstNul() const;
  static time HoraireNul();

  bool operator==(time const& autre) const;
  bool operator!=(time const& autre) const { return !(*this == autre); }
  bool operator<(time const& autre) const;
  bool operator<=(time const& autre) const { return !(autre < *this); }
  bool operator>(time const& autre) const { return autre < *this; }
  bool operator>=(time const& autre) const { return !(*this < autre); }

  time& operator+=(time const& autre);
  time& operator-=(time const& autre);
  time operator+(time const& autre) const;
  time operator-(time const& autre) const;
  time operator*(int facteur) const;
  // Integer division of the total seconds; a divisor of 0 throws
  // except::ZYLException.
  time operator/(int diviseur) const;

  // HH:MM:SS with the current separator (widths are minimums: 27 hours give
  // 27, -1 gives -1); the stream's fill character is left at '0'.
  std::wostream& ToStream(std::wostream& flux) const override;
  // HH:MM with the current separator, which it does not put back.
  std::wostream& ToStreamShort(std::wostream& flux) const;
  // Three integers, each of the first two followed by one separator
  // character of any kind; what cannot be read stays 0 (10:30 gives
  // 10:30:00, 8h15m00 gives 8:15:00). Does not normalise and never throws.
  std::wistream& FromStream(std::wistream& flux) override;
  std::wstring ToString() const;
  std::wstring ToStringShort() const;
  // null for the null time, else 'HH:MM:SS'::TIME (current separator).
  std::wstring PourSQL() const;

 protected:
  int heure;
  int minute;
  int seconde;
};

// Sets the separator of the times written next; writes nothing.
std::wostream& operator<<(std::wostream& flux, time::separe const& separateur);

}  // namespace zyl
