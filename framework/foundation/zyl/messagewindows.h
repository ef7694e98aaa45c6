// The window message that the suite's programs use to ask for the
// cancellation of a long task, registered under the name "PintralAnnule".
#pragma once

#include <cstdint>

namespace zyl::utils {

class MessageWindows {
 public:
  // The one instance of the process, created (and the message registered)
  // at the first call.
  static MessageWindows* get();

  // Registers "PintralAnnule" again and keeps its identifier.
  void EnregistreMessages();
  // The identifier of "PintralAnnule".
  std::uint32_t MessageAnnule() const { return annule; }

  MessageWindows(MessageWindows const&) = delete;
  MessageWindows& operator=(MessageWindows const&) = delete;

 private:
  MessageWindows();

  std::uint32_t annule = 0;
};

}  // namespace zyl::utils
