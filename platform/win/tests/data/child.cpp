// zylenfant: a child for the process tests. Each argument is one step, run
// in order:
//   sortie=TEXTE     writes TEXTE on standard output
//   erreur=TEXTE     writes TEXTE on standard error
//   sortie-hex=HEX   writes the bytes given in hexadecimal on standard output
//   erreur-ko=N      writes N KiB of 'x' on standard error
//   arguments        writes every following argument on standard output, one a
//                    line, and ends with 0
//   lit-entree       reads standard input to its end
//   dort=MS          sleeps MS milliseconds
//   code=N           ends with exit code N
// Without a code step it ends with 0. An unknown step ends with 99.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

void ecrit(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n <= 0) std::exit(98);
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string depuisHex(std::string_view hex) {
  std::string octets;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    octets += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return octets;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view etape = argv[i];
    const auto egal = etape.find('=');
    const std::string_view nom = etape.substr(0, egal);
    const std::string valeur(egal == std::string_view::npos ? "" : etape.substr(egal + 1));
    if (nom == "sortie") {
      ecrit(STDOUT_FILENO, valeur);
    } else if (nom == "erreur") {
      ecrit(STDERR_FILENO, valeur);
    } else if (nom == "sortie-hex") {
      ecrit(STDOUT_FILENO, depuisHex(valeur));
    } else if (nom == "erreur-ko") {
      const std::string kio(1024, 'x');
      for (int k = std::stoi(valeur); k > 0; --k) ecrit(STDERR_FILENO, kio);
    } else if (nom == "arguments") {
      for (int j = i + 1; j < argc; ++j) ecrit(STDOUT_FILENO, std::string(argv[j]) + "\n");
      return 0;
    } else if (nom == "lit-entree") {
      char tampon[4096];
      while (::read(STDIN_FILENO, tampon, sizeof tampon) > 0) {
      }
    } else if (nom == "dort") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(valeur)));
    } else if (nom == "code") {
      return std::stoi(valeur);
    } else {
      return 99;
    }
  }
  return 0;
}
