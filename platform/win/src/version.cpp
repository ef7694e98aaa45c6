/*
 * Serves a version-information API for ELF executables whose version data is stored as text in a
 * section named zyl_version. litSection finds and reads that section's bytes.
 * AnalyseEnregistrementVersion turns them into key/value pairs, and BlocVersion lays those out as
 * a binary block with a header, an entry table and data aligned on 8 bytes. cherche validates such
 * a block and looks a key up in it for VerQueryValueW and VerQueryValueA. No state is kept between
 * calls: GetFileVersionInfoSizeW and GetFileVersionInfoW each read the file and build the block
 * again, and failures are reported through SetLastError.
 */
#include "zylwin/version.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

#include "zylwin/kernel.h"
#include "zylwin/text.h"
#include "zylwin/paths.h"

namespace zylwin {

namespace {

constexpr std::string_view nomSection = "zyl_version";
constexpr std::string_view enteteEnregistrement = "ZYLVERSION 1";
constexpr std::wstring_view cheminTraduction = L"\\VarFileInfo\\Translation";
constexpr std::wstring_view cheminFixe = L"\\";
// A record is a few hundred bytes; anything far larger is not ours.
constexpr std::uint64_t tailleMaxSection = 1 << 20;

// ---- Reading the section from the file --------------------------------

class Fichier {
 public:
  // Without blocking: a FIFO or a device is refused below, never waited on.
  explicit Fichier(const std::string& chemin)
      : fd_(::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~Fichier() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fichier(const Fichier&) = delete;
  Fichier& operator=(const Fichier&) = delete;
  int fd() const { return fd_; }

  // Reads exactly n bytes at an offset inside a file of the given size.
  bool lit(std::uint64_t offset, void* destination, std::uint64_t n, std::uint64_t taille) const {
    // offset is checked against taille before n is compared with taille - offset, so huge values
    // from a corrupt header cannot overflow; taille 100, offset 90, n 20 is refused.
    if (offset > taille || n > taille - offset) return false;
    auto* octets = static_cast<char*>(destination);
    while (n > 0) {
      const ssize_t lus = ::pread(fd_, octets, n, static_cast<off_t>(offset));
      if (lus < 0 && errno == EINTR) continue;
      // A read of 0 bytes means the file ended before the range was filled, and that counts as
      // failure.
      if (lus <= 0) return false;
      octets += lus, offset += static_cast<std::uint64_t>(lus), n -= static_cast<std::uint64_t>(lus);
    }
    return true;
  }

 private:
  int fd_;
};

// The bytes of the named section of a 64-bit ELF file of this machine's byte
// order; the last error tells why there are none.
std::optional<std::string> litSection(const std::wstring& cheminLarge) {
  // An unopenable file sets errno as the last error. A file that is not a regular 64-bit ELF of
  // this byte order sets ERROR_BAD_EXE_FORMAT. A valid ELF without a usable section sets
  // ERROR_RESOURCE_TYPE_NOT_FOUND.
  const Fichier fichier(nativePathUtf8(cheminLarge));
  if (fichier.fd() < 0) {
    SetLastError(static_cast<DWORD>(errno));
    return std::nullopt;
  }
  auto pasElf = [] {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return std::nullopt;
  };
  auto sansEnregistrement = [] {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
  };

  struct stat infos {};
  // fstat works on the descriptor already opened without blocking, so FIFOs and devices are
  // refused before any read.
  if (::fstat(fichier.fd(), &infos) != 0 || !S_ISREG(infos.st_mode)) return pasElf();
  const auto taille = static_cast<std::uint64_t>(infos.st_size);

  Elf64_Ehdr entete{};
  // Only the host byte order is accepted, because the headers are read raw without byte swapping.
  constexpr unsigned char ordreOctets =
      __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
  if (!fichier.lit(0, &entete, sizeof entete, taille) ||
      std::memcmp(entete.e_ident, ELFMAG, SELFMAG) != 0 || entete.e_ident[EI_CLASS] != ELFCLASS64 ||
      entete.e_ident[EI_DATA] != ordreOctets)
    return pasElf();
  // No section table, or table entries of a size other than Elf64_Shdr, means no record rather
  // than a bad file.
  if (entete.e_shoff == 0 || entete.e_shentsize != sizeof(Elf64_Shdr)) return sansEnregistrement();

  // Files with very many sections keep the true counts in section 0.
  std::uint64_t nombre = entete.e_shnum;
  std::uint64_t indexNoms = entete.e_shstrndx;
  // If e_shnum is 0 or e_shstrndx equals SHN_XINDEX, the real values are taken from section 0's
  // sh_size and sh_link.
  if (nombre == 0 || indexNoms == SHN_XINDEX) {
    Elf64_Shdr premiere{};
    if (!fichier.lit(entete.e_shoff, &premiere, sizeof premiere, taille)) return pasElf();
    if (nombre == 0) nombre = premiere.sh_size;
    if (indexNoms == SHN_XINDEX) indexNoms = premiere.sh_link;
  }
  // The count is capped by how many headers could fit in the file, so a corrupt count cannot force
  // a huge allocation; the name-table index must also fall within the table.
  if (nombre == 0 || nombre > taille / sizeof(Elf64_Shdr) || indexNoms >= nombre)
    return sansEnregistrement();
  std::vector<Elf64_Shdr> sections(nombre);
  if (!fichier.lit(entete.e_shoff, sections.data(), nombre * sizeof(Elf64_Shdr), taille))
    return pasElf();

  const Elf64_Shdr& tableNoms = sections[indexNoms];
  // A SHT_NOBITS section has no bytes in the file to read.
  if (tableNoms.sh_type == SHT_NOBITS) return sansEnregistrement();
  if (tableNoms.sh_size > taille) return pasElf();
  std::string noms(tableNoms.sh_size, '\0');
  if (!fichier.lit(tableNoms.sh_offset, noms.data(), noms.size(), taille)) return pasElf();

  for (const Elf64_Shdr& section : sections) {
    // Names whose offset lies outside the table are skipped, and strnlen stops at the end of the
    // table when a name has no terminator.
    if (section.sh_name >= noms.size()) continue;
    const char* debut = noms.data() + section.sh_name;
    const std::string_view nom(debut, strnlen(debut, noms.size() - section.sh_name));
    if (nom != nomSection) continue;
    // Only the first section with this name is used, and its copy is bounded by the 1 MiB cap.
    if (section.sh_type == SHT_NOBITS || section.sh_size > tailleMaxSection) return sansEnregistrement();
    std::string octets(section.sh_size, '\0');
    if (!fichier.lit(section.sh_offset, octets.data(), octets.size(), taille)) return pasElf();
    return octets;
  }
  return sansEnregistrement();
}

// ---- Values ------------------------------------------------------------

bool memeChemin(std::wstring_view a, std::wstring_view b) {
  // Only ASCII letters are folded, and the four-iterator std::equal returns false when the lengths
  // differ.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    auto bas = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
    return bas(x) == bas(y);
  });
}

std::optional<unsigned long> nombre(std::wstring_view texte, int base, unsigned long maximum) {
  // At most eight digits keeps valeur within 32 bits before the maximum is checked. "1f" in base
  // 16 gives 1 * 16 + 15 = 31; signs, spaces and empty text are refused.
  if (texte.empty() || texte.size() > 8) return std::nullopt;
  unsigned long valeur = 0;
  for (wchar_t c : texte) {
    int chiffre = -1;
    if (c >= L'0' && c <= L'9') chiffre = c - L'0';
    else if (base == 16 && c >= L'a' && c <= L'f') chiffre = c - L'a' + 10;
    else if (base == 16 && c >= L'A' && c <= L'F') chiffre = c - L'A' + 10;
    if (chiffre < 0) return std::nullopt;
    valeur = valeur * static_cast<unsigned long>(base) + static_cast<unsigned long>(chiffre);
  }
  if (valeur > maximum) return std::nullopt;
  return valeur;
}

std::vector<std::wstring_view> decoupe(std::wstring_view texte, wchar_t separateur) {
  std::vector<std::wstring_view> morceaux;
  for (;;) {
    const auto p = texte.find(separateur);
    // The result always has at least one piece: "a,,b" gives "a", "", "b", and empty text gives
    // one empty piece.
    morceaux.push_back(texte.substr(0, p));
    if (p == std::wstring_view::npos) return morceaux;
    texte.remove_prefix(p + 1);
  }
}

// "0409:04e4,040c:04e4" as language/code-page pairs.
std::optional<std::vector<LANGANDCODEPAGE>> traductions(std::wstring_view texte) {
  std::vector<LANGANDCODEPAGE> paires;
  // One malformed pair rejects the whole list, and an empty value counts as one empty pair, so it
  // is rejected too.
  for (auto paire : decoupe(texte, L',')) {
    const auto deux = decoupe(paire, L':');
    if (deux.size() != 2) return std::nullopt;
    const auto langue = nombre(deux[0], 16, 0xFFFF);
    const auto page = nombre(deux[1], 16, 0xFFFF);
    if (!langue || !page) return std::nullopt;
    paires.push_back({static_cast<WORD>(*langue), static_cast<WORD>(*page)});
  }
  return paires;
}

// "3.0.0.77" as the fixed information.
std::optional<VS_FIXEDFILEINFO> infoFixe(std::wstring_view texte) {
  const auto parties = decoupe(texte, L'.');
  if (parties.size() != 4) return std::nullopt;
  DWORD n[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const auto v = nombre(parties[i], 10, 0xFFFF);
    if (!v) return std::nullopt;
    n[i] = static_cast<DWORD>(*v);
  }
  VS_FIXEDFILEINFO info{};
  info.dwSignature = VS_FFI_SIGNATURE;
  info.dwStrucVersion = 0x00010000;
  info.dwFileVersionMS = info.dwProductVersionMS = n[0] << 16 | n[1];
  info.dwFileVersionLS = info.dwProductVersionLS = n[2] << 16 | n[3];
  return info;
}

// ---- The block ---------------------------------------------------------
//
// A header, a table of entries, then the data each entry points to (offsets
// from the start of the block, every item aligned on 8 bytes):
//   key (wide and narrow, null-terminated), value (wide and narrow; one copy
//   for a binary value) and the lengths VerQueryValue reports.

constexpr char magieBloc[4] = {'Z', 'V', 'B', '1'};

// nombre is the entry count and taille the size of the whole block in bytes; cherche checks both
// before it reads any entry.
struct EnteteBloc {
  char magie[4];
  DWORD nombre;
  DWORD taille;
  DWORD reserve;
};

// Each entry holds offsets from the block start to its key and value in wide and narrow form, plus
// the lengths that the wide and narrow lookups report.
struct EntreeBloc {
  DWORD cleW, cleA;
  DWORD valeurW, valeurA;
  DWORD longueurW, longueurA;
};

class Redacteur {
 public:
  std::vector<BYTE> octets;

  // Pads to the next multiple of 8 before appending and returns where the item starts: with 13
  // bytes so far, (13 + 7) & ~7 = 16.
  DWORD ajoute(const void* donnees, std::size_t n) {
    octets.resize((octets.size() + 7) & ~std::size_t{7});
    const auto position = static_cast<DWORD>(octets.size());
    const auto* debut = static_cast<const BYTE*>(donnees);
    octets.insert(octets.end(), debut, debut + n);
    return position;
  }
  DWORD ajouteTexte(std::wstring_view texte) {
    // The copy supplies the terminating null that a string_view need not carry, and that null is
    // stored with the text.
    std::wstring t(texte);
    return ajoute(t.c_str(), (t.size() + 1) * sizeof(wchar_t));
  }
  DWORD ajouteTexte(std::string_view texte) {
    std::string t(texte);
    return ajoute(t.c_str(), t.size() + 1);
  }
};

struct Trouve {
  const BYTE* valeur;
  UINT longueur;
};

// Finds a key in a block; nullopt for an unknown key or a block that is not
// one of ours.
template <typename Car>
std::optional<Trouve> cherche(const void* bloc, std::basic_string_view<Car> cle) {
  if (bloc == nullptr) return std::nullopt;
  const auto* octets = static_cast<const BYTE*>(bloc);
  EnteteBloc entete;
  // The header is copied out with memcpy because the caller's buffer need not be aligned for its
  // fields.
  std::memcpy(&entete, octets, sizeof entete);
  // The magic must match, and both the header and the whole entry table must fit within taille
  // before any entry is read.
  if (std::memcmp(entete.magie, magieBloc, sizeof magieBloc) != 0 || entete.taille < sizeof entete ||
      entete.nombre > (entete.taille - sizeof entete) / sizeof(EntreeBloc))
    return std::nullopt;
  const std::wstring cleLarge = [&] {
    // Narrow keys are widened with oemVersWide, so bytes that are not UTF-8 become the code point
    // of the same value.
    if constexpr (std::is_same_v<Car, char>) return oemVersWide(cle);
    else return std::wstring(cle);
  }();
  for (DWORD i = 0; i < entete.nombre; ++i) {
    EntreeBloc entree;
    std::memcpy(&entree, octets + sizeof entete + i * sizeof entree, sizeof entree);
    // Each entry's wide-key and value offsets must lie within taille. The first key that matches,
    // ignoring ASCII case, wins.
    if (entree.cleW >= entete.taille || entree.valeurW > entete.taille ||
        entree.valeurA > entete.taille)
      return std::nullopt;
    const auto* nom = reinterpret_cast<const wchar_t*>(octets + entree.cleW);
    if (!memeChemin(nom, cleLarge)) continue;
    // The narrow lookup gets the narrow copy and its byte length; the wide lookup gets the wide
    // copy and its length in characters.
    if constexpr (std::is_same_v<Car, char>) return Trouve{octets + entree.valeurA, entree.longueurA};
    else return Trouve{octets + entree.valeurW, entree.longueurW};
  }
  return std::nullopt;
}

template <typename Car>
BOOL verQueryValue(const void* bloc, const Car* sousBloc, void** valeur, UINT* longueur) {
  std::optional<Trouve> trouve;
  // A null sub-block is treated as not found, but the outputs are still written, so callers see
  // null and 0.
  if (sousBloc != nullptr) trouve = cherche<Car>(bloc, sousBloc);
  if (valeur != nullptr) *valeur = trouve ? const_cast<BYTE*>(trouve->valeur) : nullptr;
  if (longueur != nullptr) *longueur = trouve ? trouve->longueur : 0;
  if (!trouve) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return trouve ? TRUE : FALSE;
}

}  // namespace

const std::wstring* EnregistrementVersion::valeur(std::wstring_view chemin) const {
  for (const auto& [cle, v] : valeurs)
    if (memeChemin(cle, chemin)) return &v;
  return nullptr;
}

std::optional<EnregistrementVersion> AnalyseEnregistrementVersion(std::string_view octets) {
  // Anything after the first NUL is ignored, so zero padding after the text does no harm.
  octets = octets.substr(0, octets.find('\0'));
  std::vector<std::string_view> lignes;
  for (;;) {
    const auto p = octets.find('\n');
    std::string_view ligne = octets.substr(0, p);
    // Lines may end in LF or in CRLF.
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    lignes.push_back(ligne);
    if (p == std::string_view::npos) break;
    octets.remove_prefix(p + 1);
  }
  // front() is safe because the split always yields at least one line; the header line must match
  // exactly.
  if (lignes.front() != enteteEnregistrement) return std::nullopt;
  EnregistrementVersion enregistrement;
  for (std::size_t i = 1; i < lignes.size(); ++i) {
    const std::wstring ligne = oemVersWide(lignes[i]);
    const auto egal = ligne.find(L'=');
    // Lines without a leading backslash or without '=' are skipped. The key ends at the first '=',
    // so values may contain more of them.
    if (ligne.empty() || ligne.front() != L'\\' || egal == std::wstring::npos) continue;
    std::wstring cle = ligne.substr(0, egal);
    std::wstring valeur = ligne.substr(egal + 1);
    // A key seen again, ignoring ASCII case, replaces the earlier value but keeps the first
    // spelling and position.
    auto existante = std::find_if(enregistrement.valeurs.begin(), enregistrement.valeurs.end(),
                                  [&](const auto& p) { return memeChemin(p.first, cle); });
    if (existante != enregistrement.valeurs.end())
      existante->second = std::move(valeur);
    else
      enregistrement.valeurs.emplace_back(std::move(cle), std::move(valeur));
  }
  return enregistrement;
}

std::optional<EnregistrementVersion> LitEnregistrementVersion(const std::wstring& chemin) {
  const auto section = litSection(chemin);
  if (!section) return std::nullopt;
  auto enregistrement = AnalyseEnregistrementVersion(*section);
  // A section without the expected header line is reported as no record.
  if (!enregistrement) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return enregistrement;
}

std::vector<BYTE> BlocVersion(const EnregistrementVersion& enregistrement) {
  struct Prepare {
    std::wstring cle;
    bool estBinaire = false;
    std::vector<BYTE> binaire;
    std::wstring texte;
  };
  std::vector<Prepare> entrees;
  for (const auto& [cle, valeur] : enregistrement.valeurs) {
    Prepare p{cle, false, {}, {}};
    auto binaire = [&](const void* donnees, std::size_t n) {
      const auto* d = static_cast<const BYTE*>(donnees);
      p.estBinaire = true;
      p.binaire.assign(d, d + n);
    };
    // The translation list and the root "\" are stored as binary data, and a value that fails to
    // parse drops its entry from the block.
    if (memeChemin(cle, cheminTraduction)) {
      const auto paires = traductions(valeur);
      if (!paires) continue;
      binaire(paires->data(), paires->size() * sizeof(LANGANDCODEPAGE));
    } else if (memeChemin(cle, cheminFixe)) {
      const auto info = infoFixe(valeur);
      if (!info) continue;
      binaire(&*info, sizeof *info);
    } else {
      p.texte = valeur;
    }
    entrees.push_back(std::move(p));
  }

  Redacteur r;
  // Room for the header and the full table is reserved first so that data offsets fall after them;
  // both are filled in at the end, once every offset is known.
  r.octets.resize(sizeof(EnteteBloc) + entrees.size() * sizeof(EntreeBloc));
  std::vector<EntreeBloc> table;
  for (const auto& e : entrees) {
    EntreeBloc t{};
    t.cleW = r.ajouteTexte(std::wstring_view(e.cle));
    // Narrow copies go through wideVersNomSysteme, so escaped bytes return to their raw form and
    // other characters that cannot be encoded become U+FFFD.
    t.cleA = r.ajouteTexte(std::string_view(wideVersNomSysteme(e.cle)));
    if (e.estBinaire) {
      t.valeurW = t.valeurA = r.ajoute(e.binaire.data(), e.binaire.size());
      t.longueurW = t.longueurA = static_cast<DWORD>(e.binaire.size());
    } else {
      const std::string narrow = wideVersNomSysteme(e.texte);
      t.valeurW = r.ajouteTexte(std::wstring_view(e.texte));
      // The wide length counts characters and the narrow length counts bytes, both including the
      // null: "abc" gives 4 and 4, and "é" gives 2 and 3.
      t.longueurW = static_cast<DWORD>(e.texte.size() + 1);
      t.valeurA = r.ajouteTexte(std::string_view(narrow));
      t.longueurA = static_cast<DWORD>(narrow.size() + 1);
    }
    table.push_back(t);
  }
  // The total is rounded up to a multiple of 8, and that rounded size is what the header records
  // in taille.
  r.octets.resize((r.octets.size() + 7) & ~std::size_t{7});
  const EnteteBloc entete{{magieBloc[0], magieBloc[1], magieBloc[2], magieBloc[3]},
                          static_cast<DWORD>(table.size()),
                          static_cast<DWORD>(r.octets.size()),
                          0};
  std::memcpy(r.octets.data(), &entete, sizeof entete);
  if (!table.empty())
    std::memcpy(r.octets.data() + sizeof entete, table.data(), table.size() * sizeof(EntreeBloc));
  return r.octets;
}

DWORD GetFileVersionInfoSizeW(const wchar_t* chemin, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  if (chemin == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  const auto enregistrement = LitEnregistrementVersion(chemin);
  if (!enregistrement) return 0;
  // The block is built only to learn its size, and handle is set to 0 on every path.
  return static_cast<DWORD>(BlocVersion(*enregistrement).size());
}

BOOL GetFileVersionInfoW(const wchar_t* chemin, DWORD, DWORD taille, void* bloc) {
  if (chemin == nullptr || bloc == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const auto enregistrement = LitEnregistrementVersion(chemin);
  if (!enregistrement) return FALSE;
  // The block is built again from the file, and its size is checked against the taille passed in.
  const std::vector<BYTE> octets = BlocVersion(*enregistrement);
  if (octets.size() > taille) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(bloc, octets.data(), octets.size());
  return TRUE;
}

BOOL VerQueryValueW(const void* bloc, const wchar_t* sousBloc, void** valeur, UINT* longueur) {
  return verQueryValue(bloc, sousBloc, valeur, longueur);
}

BOOL VerQueryValueA(const void* bloc, const char* sousBloc, void** valeur, UINT* longueur) {
  return verQueryValue(bloc, sousBloc, valeur, longueur);
}

std::wstring VersionNoyau() {
  utsname u{};
  if (::uname(&u) != 0) return {};
  // Returns the kernel release string from uname, or an empty string if uname fails.
  return oemVersWide(u.release);
}

std::wstring TypeMachine() {
  utsname u{};
  if (::uname(&u) != 0) return {};
  return oemVersWide(u.machine);
}

}  // namespace zylwin
