#include "zylwin/except.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <sstream>

#include <boost/core/demangle.hpp>
#include <boost/stacktrace.hpp>

#include "zylwin/text.h"

namespace vcl {
namespace {

// Frames of the caller, without this helper and the constructor.
[[gnu::noinline]] std::vector<const void*> pileCourante() {
  std::vector<const void*> pile;
  const boost::stacktrace::stacktrace st(2, 64);
  pile.reserve(st.size());
  for (const boost::stacktrace::frame& f : st) pile.push_back(f.address());
  return pile;
}

}  // namespace

Exception::Exception(std::wstring message) : Message(std::move(message)), pile_(pileCourante()) {}

Exception::Exception(const Exception&) = default;
Exception& Exception::operator=(const Exception&) = default;
Exception::~Exception() = default;

const char* Exception::what() const noexcept {
  try {
    what_ = zylwin::wideVersUtf8(Message);
  } catch (...) {
    return "vcl::Exception";
  }
  return what_.c_str();
}

std::wstring Exception::StackTrace() const {
  // Each frame as "function in module (+offset)": the offset in the module
  // lets addr2line find the line later, even for a program whose own
  // functions are not exported.
  std::ostringstream texte;
  int n = 0;
  for (const void* adresse : pile_) {
    texte << '#' << n++ << ' ';
    Dl_info info{};
    if (::dladdr(adresse, &info) != 0 && info.dli_fname) {
      texte << (info.dli_sname ? boost::core::demangle(info.dli_sname) : std::string("??")) << " in "
            << info.dli_fname << " (+0x" << std::hex
            << (reinterpret_cast<std::uintptr_t>(adresse) - reinterpret_cast<std::uintptr_t>(info.dli_fbase))
            << std::dec << ')';
    } else {
      texte << adresse;
    }
    texte << '\n';
  }
  return zylwin::oemVersWide(texte.str());
}

EDOMParseError::EDOMParseError(std::wstring reason, std::int64_t filePos, std::wstring url)
    : Exception(L"Document XML mal formé (" + (url.empty() ? std::wstring() : url + L", ") +
                L"position " + std::to_wstring(filePos) + L") : " + reason),
      Reason(std::move(reason)),
      FilePos(filePos),
      URL(std::move(url)) {}

EDOMParseError::~EDOMParseError() = default;

}  // namespace vcl

namespace zylwin {

std::wstring texteErreur(int err) {
  char tampon[256];
  // The GNU strerror_r returns the text, in the buffer or a static one.
  const char* texte = ::strerror_r(err, tampon, sizeof tampon);
  return oemVersWide(texte);
}

vcl::Exception erreurSysteme(std::wstring_view action, std::wstring_view chemin, int err) {
  std::wstring message(action);
  message += L' ';
  message += chemin;
  message += L" : ";
  message += texteErreur(err);
  return vcl::Exception(std::move(message));
}

}  // namespace zylwin
