// The layer's exception kinds, the process-wide format settings (French
// decimal comma) and the number conversions that use them.
//
// The conversions are our own code: the C locale of the process is never
// changed, so the rest of the suite keeps '.' in its numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vcl/system/System.h"
#include "zylwin/except.h"

namespace vcl {

// A bad index or a refused operation on a string list.
class EStringListError : public Exception {
 public:
  using Exception::Exception;
  ~EStringListError() override;
};

// A text that is not a number or a date, or a value that has no date.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  ~EConvertError() override;
};

// A file that cannot be opened.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
  ~EFOpenError() override;
};

// A file that cannot be created or written.
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
  ~EFCreateError() override;
};

// An operation the object cannot do in its current state (drawing on a
// canvas without device, a printer call outside a job...).
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
  ~EInvalidOperation() override;
};

// A picture file or picture data that cannot be read, or an unknown format.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
  ~EInvalidGraphic() override;
};

// A picture the memory cannot hold.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
  ~EOutOfResources() override;
};

// A component name that is not an identifier or is already taken.
class EComponentError : public Exception {
 public:
  using Exception::Exception;
  ~EComponentError() override;
};

// The separators and formats used to write and read numbers and dates.
struct TFormatSettings {
  wchar_t DecimalSeparator = L',';
  wchar_t ThousandSeparator = L'\u00A0';
  wchar_t DateSeparator = L'/';
  wchar_t TimeSeparator = L':';
  std::wstring ShortDateFormat = L"dd/mm/yyyy";
  std::wstring LongTimeFormat = L"hh:nn:ss";
};

// The process-wide settings (French conventions).
extern TFormatSettings FormatSettings;

// The general format with 15 significant digits and no trailing zeros:
// 1,5; 0,1; 123456789012345; 1E15; 1,5E-7; "NAN", "INF", "-INF".
std::wstring FloatToStr(double value);
std::wstring FloatToStr(double value, const TFormatSettings& settings);

// Reads a number written with the decimal separator of the settings: an
// optional sign, digits with at most one separator, an optional exponent
// ("E", "e", optional sign, digits); blanks around it are allowed, nothing
// else. Throws EConvertError ("'x' n'est pas une valeur à virgule flottante
// correcte") otherwise.
double StrToFloat(std::wstring_view text);
double StrToFloat(std::wstring_view text, const TFormatSettings& settings);
bool TryStrToFloat(std::wstring_view text, double& value);
bool TryStrToFloat(std::wstring_view text, double& value, const TFormatSettings& settings);
double StrToFloatDef(std::wstring_view text, double defaut);

std::wstring IntToStr(std::int64_t value);
// A decimal integer with an optional sign (or "$"/"0x" hexadecimal), blanks
// before it allowed; EConvertError ("'x' n'est pas une valeur entière
// correcte") otherwise, and for a value outside the 32-bit range.
int StrToInt(std::wstring_view text);
bool TryStrToInt(std::wstring_view text, int& value);
int StrToIntDef(std::wstring_view text, int defaut);
std::int64_t StrToInt64(std::wstring_view text);

// Case-insensitive comparison of two texts (character by character, upper
// case): < 0, 0 or > 0.
int CompareText(std::wstring_view a, std::wstring_view b);
bool SameText(std::wstring_view a, std::wstring_view b);

}  // namespace vcl
