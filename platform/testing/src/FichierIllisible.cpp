#include "zyltest/FichierIllisible.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace zyl::test {

namespace {

namespace fs = std::filesystem;

// The calling thread's capability sets (capget and capset act on the
// thread that calls them).
struct Capacites {
  __user_cap_header_struct entete{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct donnees[2] = {};
};

Capacites lit() {
  Capacites c;
  if (::syscall(SYS_capget, &c.entete, c.donnees) != 0)
    throw std::system_error(errno, std::generic_category(), "capget");
  return c;
}

void ecrit(Capacites& c) {
  if (::syscall(SYS_capset, &c.entete, c.donnees) != 0)
    throw std::system_error(errno, std::generic_category(), "capset");
}

}  // namespace

FichierIllisible::FichierIllisible(fs::path fichier)
    : fichier_(std::move(fichier)), droits_(fs::status(fichier_).permissions()) {
  Capacites c = lit();
  effectives_[0] = c.donnees[0].effective;
  effectives_[1] = c.donnees[1].effective;
  constexpr unsigned lectureLibre = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  c.donnees[0].effective &= ~lectureLibre;
  ecrit(c);
  fs::permissions(fichier_, fs::perms::none);
  // What the test relies on: nobody here reads the file now.
  const int fd = ::open(fichier_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    throw std::logic_error("le fichier " + fichier_.string() + " reste lisible");
  }
}

FichierIllisible::~FichierIllisible() {
  std::error_code ignore;
  fs::permissions(fichier_, droits_, ignore);
  try {
    Capacites c = lit();
    c.donnees[0].effective = effectives_[0];
    c.donnees[1].effective = effectives_[1];
    ecrit(c);
  } catch (const std::system_error&) {
    // Never thrown out of a destructor; the next test would see it.
  }
}

}  // namespace zyl::test
