// Test support: several workstations that start one piece of work at the
// same moment. Each runs in a child process of its own (fork), as a second
// program would, with its own memory, settings, log and connection. A
// child prepares (its connection, its list), then waits at the barrier;
// once every child waits, the test releases them all at once and waits for
// them to end. A child ends with _exit, never returning into the test.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "zyl/except.h"
#include "zyl/textes.h"

namespace zyl::test {

class PostesEnsemble {
 public:
  // `travail` runs in child number `rang` (0 to n - 1); it calls `depart()`
  // once ready, which returns when the test releases every child. Any
  // exception out of it fails that child, its text on the standard error.
  using Travail = std::function<void(int rang, std::function<void()> const& depart)>;

  PostesEnsemble(int n, Travail const& travail) {
    int prets[2];
    int depart[2];
    if (pipe(prets) != 0 || pipe(depart) != 0) throw std::runtime_error("pipe");
    for (int rang = 0; rang < n; ++rang) {
      pid_t const pid = fork();
      if (pid < 0) throw std::runtime_error("fork");
      if (pid == 0) {
        close(prets[0]);
        close(depart[1]);
        int code = 0;
        try {
          travail(rang, [&] {
            char const pret = 'p';
            if (write(prets[1], &pret, 1) != 1) throw std::runtime_error("barrier");
            char lu = 0;
            // The test closes its end: every child reads the end at once.
            if (read(depart[0], &lu, 1) != 0) throw std::runtime_error("barrier");
          });
        } catch (except::BDException const& e) {
          std::cerr << "workstation " << rang << ": " << toUtf8(e.getMessage()) << " "
                    << toUtf8(e.getMessageServeur()) << std::endl;
          code = 1;
        } catch (except::ZYLException const& e) {
          std::cerr << "workstation " << rang << ": " << toUtf8(e.getTitre()) << " : " << toUtf8(e.getMessage())
                    << std::endl;
          code = 1;
        } catch (std::exception const& e) {
          std::cerr << "workstation " << rang << ": " << e.what() << std::endl;
          code = 1;
        } catch (...) {
          code = 1;
        }
        _exit(code);
      }
      enfants_.push_back(pid);
    }
    close(prets[1]);
    close(depart[0]);
    prets_ = prets[0];
    depart_ = depart[1];
  }

  // Waits until every child is ready (or gone), then releases them
  // together.
  void lache() {
    if (prets_ < 0) return;
    char lu = 0;
    for (std::size_t i = 0; i < enfants_.size(); ++i) {
      if (read(prets_, &lu, 1) != 1) break;
    }
    close(std::exchange(prets_, -1));
    close(std::exchange(depart_, -1));
  }

  // Releases them if need be, then waits for each: how many failed.
  int attend() {
    lache();
    int echecs = 0;
    for (pid_t const pid : enfants_) {
      int statut = 0;
      if (waitpid(pid, &statut, 0) != pid || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0) ++echecs;
    }
    enfants_.clear();
    return echecs;
  }

  ~PostesEnsemble() { attend(); }
  PostesEnsemble(PostesEnsemble const&) = delete;
  PostesEnsemble& operator=(PostesEnsemble const&) = delete;

 private:
  std::vector<pid_t> enfants_;
  int prets_ = -1;
  int depart_ = -1;
};

}  // namespace zyl::test
