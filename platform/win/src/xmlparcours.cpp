// The walk of a large file's root element child by child (parcourtRacine).
//
// The file is read block after block into a window. A small scanner finds
// the bounds of what the parser would read (tags, comments, processing
// instructions, CDATA sections, the document type declaration) as the
// parser itself does, and with them the root element and the end of each
// of its children. The children are then parsed by runs: each run is
// parsed on its own inside a copy of the root's start tag and its end tag,
// which puts the parser in the state it would be in within the whole
// document, so that it accepts and refuses exactly what it would there.
// The text before the root element and after it is parsed the same way.
//
// Order of the errors, as Document::charge gives them: the first parse
// error of the file wins; then the first fault beside the root element,
// then the first fault within the tree (pending until the end).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "xmlinterne.h"
#include "zylwin/except.h"
#include "zylwin/text.h"
#include "zylwin/xml.h"

namespace zylwin::xml {

namespace {

using interne::Faute;
using interne::kOptionsLecture;

constexpr std::size_t kPas = std::string::npos;
// What is read first to tell the encoding, as the parser tells it from the
// start of the buffer: a byte order mark, or the declaration (read on to
// the encoding it names when that lies further).
constexpr std::size_t kOctetsDetection = 64 * 1024;
constexpr std::size_t kBlocMax = 64 * 1024;
// The bytes the parser reads of a construct to tell what it is: "<!DOCTYPE"
// and "<![CDATA[" are the longest.
constexpr std::size_t kTeteConstruction = 9;

// The parser's classes of characters in names: any byte of a multi-byte
// character counts.
bool commenceNom(char c) {
  const auto o = static_cast<unsigned char>(c);
  return (o >= 'a' && o <= 'z') || (o >= 'A' && o <= 'Z') || o == '_' || o == ':' || o >= 0x80;
}
bool continueNom(char c) { return commenceNom(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool estBlanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the parser, reading the encoding a declaration at the start of
// `o` names, would look past the end of `o` before it knows it: "<?xml"
// and a blank, then neither a '?' (where it stops looking) nor "en" yet,
// or an "encoding = '...'" not yet whole. Given the whole file, it looks
// as far as that takes: blanks may put the encoding past any read.
bool declarationOuverte(std::string_view o) {
  if (o.size() < 6 || !o.starts_with("<?xml") || !estBlanc(o[5])) return false;
  std::size_t i = 6;
  while (i + 1 < o.size() && o[i] != '?' && !(o[i] == 'e' && o[i + 1] == 'n')) ++i;
  if (i + 1 >= o.size()) return true;
  if (o[i] == '?') return false;
  for (const char c : std::string_view("encoding")) {
    if (i == o.size()) return true;
    if (o[i++] != c) return false;
  }
  while (i < o.size() && estBlanc(o[i])) ++i;
  if (i == o.size()) return true;
  if (o[i++] != '=') return false;
  while (i < o.size() && estBlanc(o[i])) ++i;
  if (i == o.size()) return true;
  const char guillemet = o[i] == '"' ? '"' : '\'';
  if (o[i++] != guillemet) return false;
  while (i < o.size() && continueNom(o[i])) ++i;
  return i == o.size();
}

}  // namespace

// Outside the anonymous namespace: the walker, a friend of Element that
// holds one, has external linkage.
namespace interne {

// The file as the parser reads it: in UTF-8, converted from the encoding
// the parser finds (Latin-1 by its declaration, UTF-16 and UTF-32 by their
// byte order mark or their first characters), the way it converts it (a
// surrogate without its pair is dropped). A NUL ends the text for the
// parser: nothing after it is given.
class FluxUtf8 {
 public:
  FluxUtf8(std::wstring_view fichier, std::size_t bloc)
      : fd_(interne::ouvreFichier(fichier)), fichier_(fichier), bloc_(bloc) {
    struct stat infos {};
    if (::fstat(fd_, &infos) == 0) taille_ = static_cast<std::uint64_t>(infos.st_size);
  }
  ~FluxUtf8() { ::close(fd_); }
  FluxUtf8(const FluxUtf8&) = delete;
  FluxUtf8& operator=(const FluxUtf8&) = delete;

  // Appends the next bytes to `cible`; false once the text has ended.
  bool suite(std::string& cible) {
    if (fini_) return false;
    bool fin = false;
    if (premier_) {
      premier_ = false;
      // A declaration is read on to what it names, as much again each
      // time past the first read: a long one takes a few reads, and stays
      // in the window with the rest of what comes before the root.
      while (brut_.size() < kOctetsDetection || declarationOuverte(brut_)) {
        if (lit(brut_.size() < kOctetsDetection ? kOctetsDetection - brut_.size() : brut_.size()) == 0) {
          fin = true;
          break;
        }
      }
      pugi::xml_document essai;
      encodage_ = essai.load_buffer(brut_.data(), brut_.size(), kOptionsLecture, pugi::encoding_auto).encoding;
    } else {
      fin = lit(bloc_) == 0;
    }
    const std::size_t avant = cible.size();
    convertit(fin, cible);
    if (const void* nul = std::memchr(cible.data() + avant, '\0', cible.size() - avant)) {
      const auto position = static_cast<std::size_t>(static_cast<const char*>(nul) - cible.data());
      resteApresNul_ = position + 1 < cible.size() || octetsLus_ < taille_;
      cible.resize(position);
      fin = finiParNul_ = true;
    }
    if (fin) fini_ = true;
    return cible.size() > avant || !fin;
  }

  // The bytes of the file: read to its end, or its size when a NUL ended
  // the text first.
  std::uint64_t taille() const { return finiParNul_ ? std::max(taille_, octetsLus_) : octetsLus_; }
  // Whether the text has ended (suite gives nothing more).
  bool fini() const { return fini_; }
  // Whether a NUL ended the text, and whether the file went on after it.
  bool finiParNul() const { return finiParNul_; }
  bool resteApresNul() const { return resteApresNul_; }

 private:
  std::size_t lit(std::size_t taille) {
    const std::size_t n = interne::litBloc(fd_, fichier_, brut_, taille);
    octetsLus_ += n;
    return n;
  }

  // Converts what is whole in brut_ (everything at the end of the file).
  void convertit(bool fin, std::string& cible) {
    std::size_t i = 0;
    const auto octet = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(brut_[k])); };
    switch (encodage_) {
      case pugi::encoding_latin1:
        for (; i < brut_.size(); ++i) ajouteUtf8(cible, octet(i));
        break;
      case pugi::encoding_utf16_le:
      case pugi::encoding_utf16_be: {
        const bool le = encodage_ == pugi::encoding_utf16_le;
        const auto unite = [&](std::size_t k) {
          return le ? octet(k) | octet(k + 1) << 8 : octet(k) << 8 | octet(k + 1);
        };
        while (i + 2 <= brut_.size()) {
          const std::uint32_t tete = unite(i);
          if (tete < 0xD800 || tete >= 0xE000) {
            ajouteUtf8(cible, tete);
            i += 2;
          } else if (tete < 0xDC00 && i + 4 <= brut_.size()) {
            const std::uint32_t suite = unite(i + 2);
            if (suite >= 0xDC00 && suite < 0xE000) {
              ajouteUtf8(cible, 0x10000 + ((tete & 0x3FF) << 10) + (suite & 0x3FF));
              i += 4;
            } else {
              i += 2;
            }
          } else if (tete < 0xDC00 && !fin) {
            break;  // its pair may follow
          } else {
            i += 2;
          }
        }
        break;
      }
      case pugi::encoding_utf32_le:
      case pugi::encoding_utf32_be: {
        const bool le = encodage_ == pugi::encoding_utf32_le;
        for (; i + 4 <= brut_.size(); i += 4) {
          ajouteUtf8(cible, le ? octet(i) | octet(i + 1) << 8 | octet(i + 2) << 16 | octet(i + 3) << 24
                               : octet(i) << 24 | octet(i + 1) << 16 | octet(i + 2) << 8 | octet(i + 3));
        }
        break;
      }
      default:
        cible.append(brut_);
        i = brut_.size();
        break;
    }
    brut_.erase(0, fin ? brut_.size() : i);
  }

  int fd_;
  std::wstring fichier_;
  std::size_t bloc_;
  pugi::xml_encoding encodage_ = pugi::encoding_utf8;
  std::string brut_;
  std::uint64_t octetsLus_ = 0;
  bool premier_ = true;
  bool fini_ = false;
  bool finiParNul_ = false;
  bool resteApresNul_ = false;
  std::uint64_t taille_ = 0;
};

}  // namespace interne

namespace {

std::wstring description(pugi::xml_parse_status statut) {
  pugi::xml_parse_result r;
  r.status = statut;
  return utf8VersWide(r.description());
}

}  // namespace

class LecteurRacine {
 public:
  LecteurRacine(std::wstring_view fichier, const std::function<bool(Element)>& enfant, std::size_t morceau)
      : fichier_(fichier),
        enfant_(enfant),
        morceau_(std::max<std::size_t>(morceau, 1)),
        flux_(fichier, std::clamp<std::size_t>(morceau, 1, kBlocMax)) {}

  // A byte order mark at the start of the file stays in the window: the
  // parser, given the text from there, passes over it as the whole load
  // does, and over that one only.
  void lit() {
    std::size_t i = prologue();
    if (!racineVide_) i = contenu(i);
    epilogue(i);
    leveFautes();
  }

 private:
  enum class Partie { Prologue, Racine, Epilogue };

  // --- The window ------------------------------------------------------

  bool encore() { return flux_.suite(t_); }

  // The byte at i, reading as needed; '\0' past the end of the text (which
  // holds no NUL).
  char octet(std::size_t i) {
    while (i >= t_.size())
      if (!encore()) return '\0';
    return t_[i];
  }

  bool commencePar(std::size_t i, std::string_view motif) {
    for (std::size_t k = 0; k < motif.size(); ++k)
      if (octet(i + k) != motif[k]) return false;
    return true;
  }

  std::size_t cherche(char c, std::size_t depuis) {
    for (;;) {
      if (depuis < t_.size()) {
        if (const void* p = std::memchr(t_.data() + depuis, c, t_.size() - depuis))
          return static_cast<std::size_t>(static_cast<const char*>(p) - t_.data());
        depuis = t_.size();
      }
      if (!encore()) return kPas;
    }
  }

  std::size_t cherche(std::string_view motif, std::size_t depuis) {
    for (;;) {
      const std::size_t k = std::string_view(t_).find(motif, depuis);
      if (k != kPas) return k;
      if (t_.size() >= motif.size()) depuis = std::max(depuis, t_.size() - motif.size() + 1);
      if (!encore()) return kPas;
    }
  }

  // Drops the first n bytes of the window.
  void oublie(std::size_t n) {
    t_.erase(0, n);
    debut_ += n;
  }

  std::int64_t position(std::size_t i) const { return static_cast<std::int64_t>(debut_ + i); }

  // --- The bounds of what the parser reads ------------------------------

  // The index after a tag that starts at i ('<' and a name), or kPas when
  // the text ends first. Within quotes a '>' does not end it.
  std::size_t finBalise(std::size_t i) {
    char guillemet = 0;
    for (std::size_t s = i + 1;; ++s) {
      const char c = octet(s);
      if (c == '\0') return kPas;
      if (guillemet != 0) {
        if (c == guillemet) guillemet = 0;
      } else if (c == '>') {
        return s + 1;
      } else if (c == '"' || c == '\'') {
        guillemet = c;
      }
    }
  }

  static std::size_t apres(std::size_t k, std::size_t longueur) { return k == kPas ? kPas : k + longueur; }

  // The index after a processing instruction, a comment, a CDATA section
  // or (at the level of the document) a document type declaration starting
  // at i; kPas for anything else, or when the text ends first.
  std::size_t finDeConstruction(std::size_t i, bool niveauDocument) {
    const char c = octet(i + 1);
    if (c == '?') return apres(cherche("?>", i + 2), 2);
    if (c != '!') return kPas;
    if (commencePar(i + 2, "--")) return apres(cherche("-->", i + 4), 3);
    if (commencePar(i + 2, "[CDATA[")) return apres(cherche("]]>", i + 9), 3);
    if (niveauDocument && commencePar(i + 2, "DOCTYPE")) return finDeDoctype(i);
    return kPas;
  }

  // The document type declaration: groups, quoted texts, comments,
  // instructions and ignored sections, as the parser skips them.
  std::size_t finDeDoctype(std::size_t i) {
    std::size_t profondeur = 0;
    std::size_t s = i + 2;
    for (;;) {
      const char c = octet(s);
      if (c == '\0') return kPas;
      if (c == '<' && octet(s + 1) == '!' && octet(s + 2) != '-') {
        if (octet(s + 2) == '[') {
          s = finDeSectionIgnoree(s);
        } else {
          s += 2;
          ++profondeur;
        }
      } else if (c == '"' || c == '\'') {
        s = apres(cherche(c, s + 1), 1);
      } else if (c == '<') {
        if (octet(s + 1) == '?') {
          s = apres(cherche("?>", s + 2), 2);
        } else if (commencePar(s + 1, "!--")) {
          s = apres(cherche("-->", s + 4), 3);
        } else {
          return kPas;
        }
      } else if (c == '>') {
        if (profondeur == 0) return s + 1;
        --profondeur;
        ++s;
      } else {
        ++s;
      }
      if (s == kPas) return kPas;
    }
  }

  std::size_t finDeSectionIgnoree(std::size_t s) {
    std::size_t profondeur = 0;
    for (s += 3;;) {
      const char c = octet(s);
      if (c == '\0') return kPas;
      if (c == '<' && commencePar(s + 1, "![")) {
        s += 3;
        ++profondeur;
      } else if (c == ']' && commencePar(s + 1, "]>")) {
        s += 3;
        if (profondeur == 0) return s;
        --profondeur;
      } else {
        ++s;
      }
    }
  }

  // --- Parsing ----------------------------------------------------------

  [[noreturn]] void erreur(const std::wstring& raison, std::int64_t position) const {
    throw vcl::EDOMParseError(raison, position, fichier_);
  }

  // Keeps the first fault of its kind, at its offset in the text.
  void retiens(std::optional<Faute>& place, const std::optional<Faute>& faute, std::int64_t decalage) {
    if (!faute || place) return;
    place = Faute{faute->raison, faute->position < 0 ? -1 : faute->position + decalage};
  }

  // Parses the window from `de` to `a`: inside the root element (its start
  // tag before, and its end tag after when `fermee`) or at the level of the
  // document. Raises a parse error at once. The node whose children are
  // those of the window.
  pugi::xml_node analyse(std::size_t de, std::size_t a, Partie partie, bool fermee) {
    const bool dansLaRacine = partie == Partie::Racine;
    tampon_.clear();
    if (dansLaRacine) tampon_.append(baliseRacine_);
    // The parser passes over a byte order mark at the start of what it is
    // given; one further on in the file is text. An empty comment before
    // it, which the parser keeps nothing of, keeps it.
    if (!dansLaRacine && a - de >= 3 && t_.compare(de, 3, "\xEF\xBB\xBF") == 0) tampon_.append("<!---->");
    const std::size_t entete = tampon_.size();
    tampon_.append(t_, de, a - de);
    if (dansLaRacine && fermee) tampon_.append("</").append(nomRacine_).append(">");
    // The parser takes the last byte it is given as the end of the text:
    // a NUL there, as where it copies the text itself, loses nothing.
    const std::size_t avantFin = tampon_.size();
    const bool finDuTexte = a == t_.size() && flux_.fini();
    if (finDuTexte) ajouteFin(tampon_);
    // What stands beyond the window at the end of the text (the NUL that
    // ended it, and a byte of what followed) is where the whole document's
    // parser may place an error too; and one byte further, since the
    // parser steps over the NUL where it stops (its own after the text)
    // before it reports a name cut short there.
    const auto audela = finDuTexte ? static_cast<std::int64_t>(tampon_.size() - avantFin) + 1 : 0;
    tampon_.push_back('\0');
    const pugi::xml_parse_result r =
        doc_.load_buffer_inplace(tampon_.data(), tampon_.size(), kOptionsLecture, pugi::encoding_utf8);
    decalage_ = position(de) - static_cast<std::int64_t>(entete);
    // The parser may place an error at the end of the text one byte back;
    // never beyond the window given and what stands beyond its end.
    if (!r) {
      erreur(utf8VersWide(r.description()),
             std::clamp<std::int64_t>(decalage_ + r.offset, 0, position(a) + audela));
    }
    return dansLaRacine ? doc_.document_element() : static_cast<pugi::xml_node>(doc_);
  }

  // At the end of the text, what the parser would be given beyond it: the
  // NUL that ended it and what followed (its bytes unread), which decide
  // where the parser places an error at that end.
  void ajouteFin(std::string& texte) const {
    if (flux_.finiParNul()) texte.push_back('\0');
    if (flux_.resteApresNul()) texte.push_back('\0');
  }

  // Something at i that the scan refuses, or a text that ends before what
  // it began: the parser's own error, from the run not yet parsed on.
  [[noreturn]] void refuse(std::size_t de, std::size_t i, Partie partie) {
    // What the scan refuses before the end of the text, the parser refuses
    // from the first bytes of the construct at i, the nine of "<!DOCTYPE"
    // at most (a document type inside an element, an end tag beside the
    // root, an unknown construct), or within a document type from the bytes
    // the scan looked at. The window holds those and one byte more, which
    // the parser would take for the end of the text: its error is then the
    // whole load's wherever a read stopped. No more: what follows may be
    // huge.
    octet(i + kTeteConstruction);
    if (partie == Partie::Prologue) sansRacine();
    const pugi::xml_node niveau = analyse(de, t_.size(), partie, false);
    // After a text, the parser takes a '<' that ends the text as the end of
    // that text: beside the root element, the text is then the fault.
    if (partie == Partie::Epilogue) {
      retiens(fauteRacine_, interne::fauteAuPremierNiveau(niveau, 1), decalage_);
      leveFautes();
    }
    // The parser took whole what the scan did not.
    erreur(description(pugi::status_unrecognized_tag), position(i));
  }

  // The faults kept, in the order the whole load gives them: beside the
  // root element first, then within the tree.
  void leveFautes() const {
    if (fauteRacine_) erreur(fauteRacine_->raison, fauteRacine_->position);
    if (fauteArbre_) erreur(fauteArbre_->raison, fauteArbre_->position);
  }

  // The text before any root element, parsed as the whole document: its
  // parse error, or why it is not one.
  [[noreturn]] void sansRacine() {
    pugi::xml_document doc;
    std::string texte = t_;
    ajouteFin(texte);
    const pugi::xml_parse_result r = doc.load_buffer(texte.data(), texte.size(), kOptionsLecture, pugi::encoding_utf8);
    if (!r) erreur(utf8VersWide(r.description()), position(static_cast<std::size_t>(r.offset)));
    if (!doc.document_element()) erreur(L"aucun élément racine", static_cast<std::int64_t>(flux_.taille()));
    std::optional<Faute> faute = interne::fauteAuPremierNiveau(doc, 0);
    if (!faute) faute = interne::fauteDansLArbre(doc);
    if (!faute) faute = Faute{description(pugi::status_unrecognized_tag), 0};
    erreur(faute->raison, position(static_cast<std::size_t>(std::max<std::ptrdiff_t>(faute->position, 0))));
  }

  // --- The three parts of the document ------------------------------------

  // Up to the root element's start tag, checked with it; the index after
  // that tag.
  std::size_t prologue() {
    std::size_t i = 0;
    for (;;) {
      i = cherche('<', i);
      if (i == kPas) sansRacine();
      if (commenceNom(octet(i + 1))) break;
      const std::size_t fin = finDeConstruction(i, true);
      if (fin == kPas) refuse(0, i, Partie::Prologue);
      i = fin;
    }
    const std::size_t fin = finBalise(i);
    if (fin == kPas) refuse(0, i, Partie::Prologue);
    std::size_t n = i + 1;
    while (continueNom(t_[n])) ++n;
    nomRacine_.assign(t_, i + 1, n - i - 1);
    baliseRacine_.assign(t_, i, fin - i);
    racineVide_ = t_[fin - 2] == '/';

    // What comes before the root, and its start tag, as a document (a NUL
    // after it keeps the parser from taking its end for the text's).
    pugi::xml_document doc;
    std::string texte = t_.substr(0, fin);
    texte += racineVide_ ? std::string(1, '\0') : "</" + nomRacine_ + ">";
    const pugi::xml_parse_result r = doc.load_buffer(texte.data(), texte.size(), kOptionsLecture, pugi::encoding_utf8);
    if (!r) {
      auto ou = std::min(static_cast<std::size_t>(r.offset), fin);
      // An error placed on the end of the file the parser moves one byte
      // back; not on a NUL that ended the text.
      if (ou == fin && octet(fin) == '\0' && !flux_.finiParNul()) --ou;
      erreur(utf8VersWide(r.description()), position(ou));
    }
    retiens(fauteRacine_, interne::fauteAuPremierNiveau(doc, 0), position(0));
    retiens(fauteArbre_, interne::fauteDansLArbre(doc), position(0));
    return fin;
  }

  // Scans from i the root's content or what follows the root, and parses
  // it by runs as they close at the top level (`debut`: where the run not
  // yet parsed starts). The index of an end tag met at the top level; kPas
  // at the end of the text.
  std::size_t balaie(std::size_t& debut, std::size_t i, Partie partie) {
    int profondeur = 0;
    for (;;) {
      i = cherche('<', i);
      if (i == kPas) {
        if (profondeur != 0 || partie == Partie::Racine) refuse(debut, t_.size(), partie);
        return kPas;
      }
      const char c = octet(i + 1);
      if (commenceNom(c)) {
        const std::size_t fin = finBalise(i);
        if (fin == kPas) refuse(debut, i, partie);
        if (t_[fin - 2] != '/') ++profondeur;
        i = fin;
      } else if (c == '/') {
        if (profondeur == 0) return i;
        const std::size_t fin = cherche('>', i + 2);
        if (fin == kPas) refuse(debut, i, partie);
        --profondeur;
        i = fin + 1;
      } else {
        const std::size_t fin = finDeConstruction(i, partie == Partie::Epilogue && profondeur == 0);
        if (fin == kPas) refuse(debut, i, partie);
        i = fin;
      }
      if (profondeur == 0 && i - debut >= morceau_) {
        if (partie == Partie::Racine) {
          remetEnfants(debut, i);
        } else {
          verifieEpilogue(debut, i);
        }
        debut = i = 0;
      }
    }
  }

  // The children of the root element, from i, handed over by runs; the
  // index after the root's end tag.
  std::size_t contenu(std::size_t i) {
    std::size_t debut = i;
    i = balaie(debut, i, Partie::Racine);
    const std::size_t fin = cherche('>', i + 2);
    if (fin == kPas) refuse(debut, i, Partie::Racine);
    remetEnfants(debut, i);  // the end tag is now at 0
    finDeRacine(fin - i);
    return fin - i + 1;
  }

  // Parses the run of the root's content from `de` to `a`, keeps its first
  // fault and hands its children over; then forgets the window up to `a`.
  void remetEnfants(std::size_t de, std::size_t a) {
    pugi::xml_node racine = analyse(de, a, Partie::Racine, true);
    if (!fauteRacine_ && !fauteArbre_) retiens(fauteArbre_, interne::fauteDansLArbre(racine), decalage_);
    if (!fauteRacine_ && !fauteArbre_) {
      for (pugi::xml_node n = racine.first_child(); n && continuer_; n = n.next_sibling())
        if (n.type() == pugi::node_element) continuer_ = enfant_(Element(n.internal_object()));
    }
    doc_.reset();
    oublie(a);
  }

  // The root's end tag, at 0 up to its '>' at `fin`: the root's name (the
  // parser places a mismatch at the name's start), then blanks only.
  void finDeRacine(std::size_t fin) {
    std::size_t s = 2;
    while (s < fin && continueNom(t_[s])) ++s;
    if (std::string_view(t_).substr(2, s - 2) != nomRacine_)
      erreur(description(pugi::status_end_element_mismatch), position(2));
    while (s < fin && estBlanc(t_[s])) ++s;
    if (s != fin) erreur(description(pugi::status_bad_end_element), position(s));
  }

  // After the root element: comments, instructions, a document type and
  // blanks only (anything else is kept as a fault); an end tag there
  // closes nothing.
  void epilogue(std::size_t i) {
    std::size_t debut = i;
    i = balaie(debut, i, Partie::Epilogue);
    if (i != kPas) refuse(debut, i, Partie::Epilogue);
    verifieEpilogue(debut, t_.size());
  }

  void verifieEpilogue(std::size_t de, std::size_t a) {
    const pugi::xml_node niveau = analyse(de, a, Partie::Epilogue, false);
    retiens(fauteRacine_, interne::fauteAuPremierNiveau(niveau, 1), decalage_);
    doc_.reset();
    oublie(a);
  }

  std::wstring fichier_;
  const std::function<bool(Element)>& enfant_;
  std::size_t morceau_;
  interne::FluxUtf8 flux_;
  std::string t_;  // the window: the text from offset debut_
  std::uint64_t debut_ = 0;
  std::string nomRacine_;
  std::string baliseRacine_;  // the root's start tag, as written
  bool racineVide_ = false;
  std::string tampon_;  // the run being parsed, in place
  pugi::xml_document doc_;
  std::int64_t decalage_ = 0;  // from tampon_ to the text's offsets
  bool continuer_ = true;
  std::optional<Faute> fauteRacine_;
  std::optional<Faute> fauteArbre_;
};

void parcourtRacine(std::wstring_view fichier, const std::function<bool(Element)>& enfant, std::size_t morceau) {
  LecteurRacine(fichier, enfant, morceau).lit();
}

}  // namespace zylwin::xml
