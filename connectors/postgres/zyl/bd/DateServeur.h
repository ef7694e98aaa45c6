// Dates and timestamps as the server writes them in a result.
#pragma once

#include "zyl/datetime.h"

namespace zyl::bd {

// The date-time of a date, timestamp or timestamptz cell's text, exactly as
// datetime::FromSQL reads that text from the null date-time: fractional
// seconds and the zone are ignored, a date alone is at 00:00:00, the empty
// text (a NULL) is the null date-time. The ISO forms the server writes
// ("2024-06-01", "2024-06-01 10:00:00.25+02:00") are read straight from the
// bytes; any other text goes through FromSQL, which reads the other date
// styles and throws except::MauvaisFormatDate for what is not a date
// ("infinity", a year beyond 9999). A date before Christ (" BC" at the end)
// is refused the same way: the calendar has no such year, and the text
// would otherwise read as the same year after Christ.
datetime LitDateServeur(char const* octets, int longueur);

}  // namespace zyl::bd
