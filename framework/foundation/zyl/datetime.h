// The timestamp of the suite: a date and a time of day.
//
// Text forms, fixed by the places that read them back:
//   SQL          'YYYY-MM-DD HH:MM:SS'
//   file suffix  YYYYMMDDHHMMSS
//   display      DD/MM/YYYY HH:MM:SS
// The null date-time, 1 January 1970 at 00:00:00, marks an absent
// timestamp: its SQL and file-suffix forms are null and its ToString is
// empty.
#pragma once

#include <iosfwd>
#include <string>

#include "zyl/date.h"
#include "zyl/time.h"

namespace zyl {

class datetime : public date, public time {
 public:
  // Today's date and the current time, from one reading of the clock.
  datetime();
  datetime(date const& d, time const& t);
  // Empty text gives the null date-time; any other text is read by
  // FromStream, starting from the current date and time (throws
  // except::MauvaisFormatDate when the date part is not a date).
  explicit datetime(std::wstring const& texte);
  datetime(datetime const&) = default;
  datetime& operator=(datetime const&) = default;

  static datetime const& DateNulle();
  bool EstNulle() const;

  bool operator==(datetime const& autre) const;
  bool operator!=(datetime const& autre) const { return !(*this == autre); }
  bool operator<(datetime const& autre) const;

  std::wstring PourSQL() const;
  // This local date-time as a timestamp with its zone, the offset of the
  // process's time zone at that moment: TIMESTAMP WITH TIME ZONE
  // '2024-06-01 10:00:00+02:00'. A server whose session runs in another
  // zone still stores the moment meant. "null" as PourSQL.
  std::wstring PourSQLAvecZone() const;
  std::wstring PourSuffixeFichier() const;
  // A database text: the date (YYYY-MM-DD or DD/MM/YYYY), then the time on
  // the same text; a date alone gives 00:00:00, fractional seconds and a
  // time-zone suffix are ignored, empty text gives the null date-time.
  void FromSQL(std::wstring const& texte);

  // DD/MM/YYYY HH:MM:SS.
  std::wostream& ToStream(std::wostream& flux) const override;
  // The date part, then the time part from the same stream.
  std::wistream& FromStream(std::wistream& flux) override;
  // Empty for the null date-time, else the ToStream text.
  std::wstring ToString() const;
  // "vendredi 5 janvier 2024, 14:05:09".
  std::wstring LongDateTime() const;
  // "vendredi 5 janvier 2024, 14:05".
  std::wstring LongDateShortTime() const;
  // DD/MM/YYYY.
  std::wstring DateOnly() const;
};

}  // namespace zyl
