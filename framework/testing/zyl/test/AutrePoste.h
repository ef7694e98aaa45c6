// Test support: another workstation, as a second program would be. The
// work runs in a child process of its own (fork), with its own memory: its
// settings, its log and its connection are its own, so the libraries need
// not be shared between threads. The child repeats its work until the test
// stops it, and ends with _exit, never returning into the test.
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

namespace zyl::test {

class AutrePoste {
 public:
  // `travail` runs in the child: it makes what it needs (a connection
  // first), then repeats its rounds while `continuer()` says so. Any
  // exception out of it is a failure of the child.
  using Travail = std::function<void(std::function<bool()> const& continuer)>;

  explicit AutrePoste(Travail const& travail) {
    int tube[2];
    if (pipe(tube) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      close(tube[1]);
      int code = 0;
      try {
        // Goes on until the parent closes its end of the pipe.
        travail([lecture = tube[0]] {
          pollfd attente{lecture, POLLIN, 0};
          return poll(&attente, 1, 0) == 0;
        });
      } catch (...) {
        code = 1;
      }
      _exit(code);
    }
    close(tube[0]);
    arret_ = tube[1];
  }

  // Stops the child and waits for it: true when its work ended without an
  // exception.
  bool arrete() {
    if (pid_ <= 0) return reussi_;
    close(arret_);
    int statut = 0;
    reussi_ = waitpid(pid_, &statut, 0) == pid_ && WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    pid_ = 0;
    return reussi_;
  }

  ~AutrePoste() { arrete(); }
  AutrePoste(AutrePoste const&) = delete;
  AutrePoste& operator=(AutrePoste const&) = delete;

 private:
  pid_t pid_ = 0;
  int arret_ = -1;
  bool reussi_ = false;
};

}  // namespace zyl::test
