// The platform's exception base and the XML parser's error.
//
// vcl::Exception is the root of every platform exception (the GUI layer adds
// its own kinds on it). It is an std::exception whose what() is the message
// in UTF-8, and it records the call stack where it was built.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class Exception : public std::exception {
 public:
  explicit Exception(std::wstring message);
  Exception(const Exception&);
  Exception& operator=(const Exception&);
  ~Exception() override;

  // The message in UTF-8 (follows later changes of Message).
  const char* what() const noexcept override;

  // The call stack where the exception was built, one frame a line,
  // symbolised on demand (function and module names).
  std::wstring StackTrace() const;

  // The text shown to the user; code may rewrite it before rethrowing.
  std::wstring Message;

 private:
  std::vector<const void*> pile_;
  mutable std::string what_;
};

// A document that is not well-formed XML. Message reads
// "Document XML mal formé (<file>, position <n>) : <reason>", without the
// file when the document came from a text.
class EDOMParseError : public Exception {
 public:
  EDOMParseError(std::wstring reason, std::int64_t filePos, std::wstring url = {});
  ~EDOMParseError() override;

  std::wstring Reason;     // the parser's description of the fault
  std::int64_t FilePos;    // offset of the fault in the document, from 0
  std::wstring URL;        // the file that was read, empty for a text
};

}  // namespace vcl

namespace zylwin {

// The system's text for an errno value ("No such file or directory").
std::wstring texteErreur(int err);

// An exception saying that `action` failed on `chemin`, and why:
// "<action> <chemin> : <system text>".
vcl::Exception erreurSysteme(std::wstring_view action, std::wstring_view chemin, int err);

}  // namespace zylwin
