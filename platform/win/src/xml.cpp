/*
 * Keeps an XML tree in memory, loads it from a file or from text, edits it and writes it back as
 * UTF-8. Document owns a pugixml tree, and Element is a handle on one node of that tree. Each load
 * parses into a new tree with the shared reading options, then runs the interne checks for what
 * the parser lets through but XML 1.0 forbids; the old tree is replaced only when both pass. Names
 * and values are checked before they enter the tree, and versUtf8 gives the bytes that sauve
 * writes.
 */
#include "zylwin/xml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <optional>

#include <pugixml.hpp>

#include "xmlinterne.h"
#include "zylwin/except.h"
#include "zylwin/files.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zylwin::xml {

using interne::Faute;
using interne::kOptionsLecture;

namespace {

// Written ahead of the tree by versUtf8, which asks the library for no declaration of its own.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A null pointer gives the library's empty node, whose getters return empty strings, so Element's
// readers work on a null Element without a check.
pugi::xml_node noeud(pugi::xml_node_struct* n) { return pugi::xml_node(n); }

std::string utf8(std::wstring_view t) { return wideVersUtf8(t); }
std::wstring wide(const char* t) { return utf8VersWide(t); }

void verifieNom(std::wstring_view nom) {
  if (!estNomXml(nom)) throw vcl::Exception(L"Nom XML invalide : \"" + std::wstring(nom) + L"\"");
}

// The characters XML 1.0 lets start a name, taken one code unit at a time: a letter, ':' or '_',
// or one of the listed ranges above ASCII; a digit, '-' or '.' is not among them.
bool debutDeNom(char32_t c) {
  return c == U':' || c == U'_' || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Example: '-', '.', digits and U+00B7 may follow the first character but not start a name, so
// versNomXml prefixes "_" to a name that begins with one.
bool suiteDeNom(char32_t c) {
  return debutDeNom(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Collects what the library writes into a string held by reference, so that string must outlive
// the writer.
class EcrivainChaine : public pugi::xml_writer {
 public:
  explicit EcrivainChaine(std::string& cible) : cible_(cible) {}
  void write(const void* donnees, size_t taille) override {
    cible_.append(static_cast<const char*>(donnees), taille);
  }

 private:
  std::string& cible_;
};

// The descriptor is closed on both paths: a read error closes it before the exception goes on.
std::string litFichier(std::wstring_view fichier) {
  const int fd = interne::ouvreFichier(fichier);
  std::string contenu;
  try {
    while (interne::litBloc(fd, fichier, contenu, 64 * 1024) != 0) {
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return contenu;
}

// The first character of a text that XML 1.0 cannot hold, if any.
std::optional<char32_t> premierInterdit(std::wstring_view texte) {
  for (const wchar_t c : texte) {
    const auto point = static_cast<char32_t>(c);
    // Example: U+0001 and U+FFFE give their code point, while tab, U+0020 and U+E000 pass.
    const bool permis = point == U'\t' || point == U'\n' || point == U'\r' || (point >= 0x20 && point <= 0xD7FF) ||
                        (point >= 0xE000 && point <= 0xFFFD) || (point >= 0x10000 && point <= 0x10FFFF);
    if (!permis) return point;
  }
  return std::nullopt;
}

std::wstring codeCaractere(char32_t point) {
  wchar_t code[16];
  // At least four hex digits: 0x1 gives "U+0001" and 0x1F600 gives "U+1F600", well within the 16
  // wide characters.
  std::swprintf(code, sizeof code / sizeof code[0], L"U+%04X", static_cast<unsigned>(point));
  return code;
}

// The parser lets through, in texts and attribute values, characters XML
// 1.0 forbids (controls, written as they are or as references), and beyond
// ASCII it takes any character into a name. Such a file is refused as
// malformed, as other XML tools refuse it, rather than loaded into a tree
// the writer would then refuse to save. Only a value holding a control byte
// or the lead byte of U+FFFE and U+FFFF is decoded to be looked at (bytes
// that are not UTF-8 read as U+FFFD, which XML allows).
std::optional<char32_t> premierInterdit(const char* valeur) {
  for (const char* p = valeur; *p != '\0'; ++p) {
    const auto octet = static_cast<unsigned char>(*p);
    // 0xEF leads every three-byte sequence from U+F000 to U+FFFF, so a value without it and
    // without a control byte is returned as clean without decoding. Example: "a\x01" stops on the
    // control byte and the decoded text gives U+0001.
    if ((octet < 0x20 && octet != '\t' && octet != '\n' && octet != '\r') || octet == 0xEF)
      return premierInterdit(wide(valeur));
  }
  return std::nullopt;
}

bool estNomLu(const char* nom) {
  const auto debut = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':'; };
  // An empty name fails here, because its first byte is the terminator. A first byte above ASCII
  // is left to the full check in the loop.
  if (!debut(nom[0]) && static_cast<unsigned char>(nom[0]) < 0x80) return false;
  for (const char* p = nom; *p != '\0'; ++p) {
    // Example: "a-b" stays in the ASCII loop and passes, while "é" is handed to estNomXml at its
    // first byte.
    if (static_cast<unsigned char>(*p) >= 0x80) return estNomXml(wide(nom));
    if (!debut(*p) && !std::isdigit(static_cast<unsigned char>(*p)) && *p != '-' && *p != '.') return false;
  }
  return true;
}

Faute fauteDeCaractere(std::wstring ou, char32_t c, std::ptrdiff_t position) {
  return Faute{std::move(ou) + L" contient le caractère " + codeCaractere(c) + L", interdit en XML", position};
}

}  // namespace

namespace interne {

int ouvreFichier(std::wstring_view fichier) {
  // Never waits for the writer of a FIFO nor reads a device without end.
  const int fd = ::open(nativePathUtf8(fichier).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // O_NONBLOCK keeps the open from waiting on a FIFO, and O_CLOEXEC keeps the descriptor out of
  // child processes.
  if (fd < 0) throw erreurSysteme(L"Impossible de lire le fichier XML", fichier, errno);
  struct stat infos {};
  if (::fstat(fd, &infos) != 0 || !S_ISREG(infos.st_mode)) {
    // infos starts zeroed, so when fstat fails S_ISDIR is false and the file is reported as not
    // ordinary. Only a directory gets its own system error, EISDIR.
    const int err = S_ISDIR(infos.st_mode) ? EISDIR : 0;
    ::close(fd);
    if (err != 0) throw erreurSysteme(L"Impossible de lire le fichier XML", fichier, err);
    throw vcl::Exception(L"Impossible de lire le fichier XML " + std::wstring(fichier) +
                         L" : ce n'est pas un fichier ordinaire");
  }
  return fd;
}

std::size_t litBloc(int fd, std::wstring_view fichier, std::string& cible, std::size_t taille) {
  const std::size_t avant = cible.size();
  // The string grows first, the read fills the new tail, and then the string is cut back to what
  // arrived. On an error it returns to its size before the call.
  cible.resize(avant + taille);
  for (;;) {
    const ssize_t n = ::read(fd, cible.data() + avant, taille);
    if (n >= 0) {
      cible.resize(avant + static_cast<std::size_t>(n));
      return static_cast<std::size_t>(n);
    }
    // A read interrupted by a signal is tried again; any other error throws with its errno.
    if (errno != EINTR) {
      const int err = errno;
      cible.resize(avant);
      throw erreurSysteme(L"Impossible de lire le fichier XML", fichier, err);
    }
  }
}

std::optional<Faute> fauteAuPremierNiveau(const pugi::xml_node& niveau, int racines) {
  for (const pugi::xml_node& n : niveau.children()) {
    // The count starts at `racines`: with 0 the first element is the root and a second one is a
    // fault, while with 1 (after the root) any element is a fault. Other node kinds at this level
    // pass.
    if (n.type() == pugi::node_element && ++racines > 1)
      return Faute{L"plusieurs éléments racine", n.offset_debug()};
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
      return Faute{L"texte hors de l'élément racine", n.offset_debug()};
  }
  return std::nullopt;
}

std::optional<Faute> fauteDansLArbre(pugi::xml_node& sommet) {
  struct Parcours : pugi::xml_tree_walker {
    std::optional<Faute> faute;
    // Returning false stops the library's walk. The walk does not visit `sommet` itself, which is
    // why fauteDeStructure passes the document and not its root.
    bool for_each(pugi::xml_node& n) override {
      if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
        if (const std::optional<char32_t> c = premierInterdit(n.value()))
          faute = fauteDeCaractere(L"le texte de " + wide(n.parent().name()), *c, n.offset_debug());
        return !faute;
      }
      // Any node that is not text is checked as an element.
      if (!estNomLu(n.name())) {
        faute = Faute{L"nom d'élément invalide : " + wide(n.name()), n.offset_debug()};
        return false;
      }
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        // Each pair of attributes is compared once, so the first repeated name in order is the one
        // reported. The position given is the element's, not the attribute's.
        for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
          if (std::strcmp(a.name(), b.name()) == 0) {
            faute = Faute{L"attribut en double : " + wide(a.name()), n.offset_debug()};
            return false;
          }
        if (!estNomLu(a.name()))
          faute = Faute{L"nom d'attribut invalide : " + wide(a.name()), n.offset_debug()};
        else if (const std::optional<char32_t> c = premierInterdit(a.value()))
          faute = fauteDeCaractere(L"l'attribut " + wide(a.name()), *c, n.offset_debug());
        if (faute) return false;
      }
      return true;
    }
  } parcours;
  sommet.traverse(parcours);
  return parcours.faute;
}

std::optional<Faute> fauteDeStructure(pugi::xml_document& doc, std::size_t taille) {
  if (!doc.document_element())
    return Faute{L"aucun élément racine", static_cast<std::ptrdiff_t>(taille)};
  if (std::optional<Faute> f = fauteAuPremierNiveau(doc, 0)) return f;
  return fauteDansLArbre(doc);
}

}  // namespace interne

std::wstring versNomXml(std::wstring_view texte) {
  std::wstring nom;
  // The one extra character is for the "_" that may be put in front.
  nom.reserve(texte.size() + 1);
  for (const wchar_t c : texte) nom += suiteDeNom(static_cast<char32_t>(c)) ? c : L'_';
  // Example: "2 pièces" becomes "2_pièces" and then "_2_pièces", because '2' cannot start a name.
  // An empty text gives "_".
  if (nom.empty() || !debutDeNom(static_cast<char32_t>(nom[0]))) nom.insert(nom.begin(), L'_');
  return nom;
}

void verifieValeur(std::wstring_view cle, std::wstring_view valeur) {
  // `cle` only names the value in the message.
  if (const std::optional<char32_t> c = premierInterdit(valeur))
    throw vcl::Exception(L"La valeur de " + std::wstring(cle) + L" contient le caractère " + codeCaractere(*c) +
                         L", qu'un fichier XML ne peut pas contenir");
}

bool estNomXml(std::wstring_view nom) {
  if (nom.empty() || !debutDeNom(static_cast<char32_t>(nom[0]))) return false;
  for (const wchar_t c : nom.substr(1))
    if (!suiteDeNom(static_cast<char32_t>(c))) return false;
  return true;
}

// --- Element ----------------------------------------------------------------

std::wstring Element::nom() const { return wide(noeud(noeud_).name()); }

// A missing element or text gives an empty string, the same as an empty text.
std::wstring Element::texte() const { return wide(noeud(noeud_).text().get()); }

void Element::definitTexte(std::wstring_view texte) {
  if (!noeud_) return;
  // The value is checked before the tree changes, so a refused text leaves the old one in place.
  // The element's name serves as the key in the message.
  verifieValeur(nom(), texte);
  noeud(noeud_).text().set(utf8(texte).c_str());
}

std::wstring Element::attribut(std::wstring_view nom) const {
  return wide(noeud(noeud_).attribute(utf8(nom).c_str()).value());
}

bool Element::possedeAttribut(std::wstring_view nom) const {
  // Tells an absent attribute from an empty one, which attribut cannot, since both read as "".
  return static_cast<bool>(noeud(noeud_).attribute(utf8(nom).c_str()));
}

void Element::definitAttribut(std::wstring_view nom, std::wstring_view valeur) {
  verifieNom(nom);
  verifieValeur(nom, valeur);
  const std::string n = utf8(nom);
  // An existing attribute is reused rather than appended, so the element never gets the name
  // twice, which fauteDansLArbre refuses on reading.
  pugi::xml_attribute a = noeud(noeud_).attribute(n.c_str());
  if (!a) a = noeud(noeud_).append_attribute(n.c_str());
  a.set_value(utf8(valeur).c_str());
}

void Element::retireAttribut(std::wstring_view nom) {
  noeud(noeud_).remove_attribute(utf8(nom).c_str());
}

std::vector<std::wstring> Element::nomsAttributs() const {
  std::vector<std::wstring> noms;
  for (const pugi::xml_attribute& a : noeud(noeud_).attributes()) noms.push_back(wide(a.name()));
  return noms;
}

std::vector<Element> Element::enfants() const {
  std::vector<Element> liste;
  for (const pugi::xml_node& n : noeud(noeud_).children())
    if (n.type() == pugi::node_element) liste.push_back(Element(n.internal_object()));
  return liste;
}

std::vector<std::wstring> Element::nomsEnfants() const {
  std::vector<std::wstring> noms;
  for (const pugi::xml_node& n : noeud(noeud_).children())
    if (n.type() == pugi::node_element) noms.push_back(wide(n.name()));
  return noms;
}

int Element::nombreEnfants() const {
  int n = 0;
  for (const pugi::xml_node& e : noeud(noeud_).children())
    if (e.type() == pugi::node_element) ++n;
  return n;
}

Element Element::premierEnfant(std::wstring_view nom) const {
  // Settings are read key after key: a short ASCII name, as they nearly all
  // are, is looked up by the library from a copy on the stack rather than
  // converted at each lookup. Only elements have names in the tree.
  char ascii[64];
  if (nom.size() < sizeof ascii &&
      std::all_of(nom.begin(), nom.end(), [](wchar_t c) { return c > 0 && c < 0x80; })) {
    std::transform(nom.begin(), nom.end(), ascii, [](wchar_t c) { return static_cast<char>(c); });
    ascii[nom.size()] = '\0';
    const pugi::xml_node e = noeud(noeud_).child(ascii);
    // The library's lookup by name matches any node kind. An empty name can match a text node,
    // which has no name, and in that case the search goes on below.
    if (!e || e.type() == pugi::node_element) return Element(e.internal_object());
  }
  const std::string n = utf8(nom);
  for (const pugi::xml_node& e : noeud(noeud_).children())
    if (e.type() == pugi::node_element && n == e.name()) return Element(e.internal_object());
  return {};
}

namespace {

// Blanks alone in an element that now gets a child were its indentation
// (an empty section written by hand), no longer a value.
pugi::xml_node sansIndentation(pugi::xml_node n) {
  // Only a lone text child made of space, tab, CR or LF is removed. Example: "<s>\n  </s>" loses
  // its text before a child is added, while "<s>x</s>" keeps its text.
  if (const pugi::xml_node seul = n.first_child(); seul && !seul.next_sibling() && seul.type() == pugi::node_pcdata &&
                                                   std::string_view(seul.value()).find_first_not_of(" \t\r\n") ==
                                                       std::string_view::npos)
    n.remove_child(seul);
  return n;
}

}  // namespace

Element Element::ajouteEnfant(std::wstring_view nom) {
  verifieNom(nom);
  // The name is checked before the tree is touched.
  return Element(sansIndentation(noeud(noeud_)).append_child(utf8(nom).c_str()).internal_object());
}

Element Element::ajouteCopie(Element source) {
  if (!noeud_ || !source) return {};
  // The copy is deep and may come from another document.
  return Element(sansIndentation(noeud(noeud_)).append_copy(noeud(source.noeud_)).internal_object());
}

bool Element::retireEnfant(Element enfant) {
  // An element that is not a direct child is left alone and gives false.
  if (!enfant || noeud(enfant.noeud_).parent() != noeud(noeud_)) return false;
  return noeud(noeud_).remove_child(noeud(enfant.noeud_));
}

Element Element::parent() const {
  const pugi::xml_node p = noeud(noeud_).parent();
  // The root's parent is the document node, so the root has no parent Element.
  return p.type() == pugi::node_element ? Element(p.internal_object()) : Element();
}

Element Element::premierEnfant() const {
  for (pugi::xml_node e = noeud(noeud_).first_child(); e; e = e.next_sibling())
    if (e.type() == pugi::node_element) return Element(e.internal_object());
  return {};
}

Element Element::suivant() const {
  if (!noeud_) return {};
  for (pugi::xml_node e = noeud(noeud_).next_sibling(); e; e = e.next_sibling())
    if (e.type() == pugi::node_element) return Element(e.internal_object());
  return {};
}

// These views point into the document's own storage, so they stay valid only while the node and
// its document are left unchanged.
std::string_view Element::nomUtf8() const { return noeud(noeud_).name(); }

std::string_view Element::texteUtf8() const { return noeud(noeud_).text().get(); }

// --- Document ---------------------------------------------------------------

struct Document::Impl {
  pugi::xml_document doc;
};

Document::Document() : impl_(std::make_unique<Impl>()) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

void Document::charge(std::wstring_view fichier) {
  // The file's bytes are given whole, and the library tells their encoding from a byte order mark
  // or the declaration.
  const std::string contenu = litFichier(fichier);
  auto nouveau = std::make_unique<Impl>();
  const pugi::xml_parse_result r =
      nouveau->doc.load_buffer(contenu.data(), contenu.size(), kOptionsLecture, pugi::encoding_auto);
  if (!r) throw vcl::EDOMParseError(wide(r.description()), r.offset, std::wstring(fichier));
  if (const std::optional<Faute> f = interne::fauteDeStructure(nouveau->doc, contenu.size()))
    throw vcl::EDOMParseError(f->raison, f->position, std::wstring(fichier));
  // The new tree replaces the current one only after parsing and every check succeed, so a failed
  // load leaves the document as it was.
  impl_ = std::move(nouveau);
}

void Document::chargeTexte(std::wstring_view xml) {
  const std::string contenu = utf8(xml);
  auto nouveau = std::make_unique<Impl>();
  const pugi::xml_parse_result r =
      nouveau->doc.load_buffer(contenu.data(), contenu.size(), kOptionsLecture, pugi::encoding_utf8);
  std::wstring raison;
  std::ptrdiff_t position = -1;
  if (!r) {
    raison = wide(r.description());
    position = r.offset;
  } else if (const std::optional<Faute> f = interne::fauteDeStructure(nouveau->doc, contenu.size())) {
    raison = f->raison;
    position = f->position;
  } else {
    impl_ = std::move(nouveau);
    return;
  }
  // The offset in characters of the text given, not in bytes.
  const auto octets = static_cast<std::size_t>(std::max<std::ptrdiff_t>(position, 0));
  const std::size_t caracteres = utf8VersWide(std::string_view(contenu).substr(0, octets)).size();
  throw vcl::EDOMParseError(raison, static_cast<std::int64_t>(caracteres));
}

std::string Document::versUtf8() const {
  std::string octets = kDeclaration;
  EcrivainChaine ecrivain(octets);
  // Raw format adds no indentation, so texts made of blanks are written back exactly as they are
  // kept on reading.
  impl_->doc.save(ecrivain, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  // An empty document gives the declaration alone.
  if (impl_->doc.document_element()) octets += '\n';
  return octets;
}

Document Document::copie() const {
  Document d;
  // The library's reset with a document copies that whole tree into the new one.
  d.impl_->doc.reset(impl_->doc);
  return d;
}

void Document::sauve(std::wstring_view fichier, unsigned modeNouveau) const {
  ecritAtomiquement(fichier, versUtf8(), modeNouveau);
}

Element Document::racine() const {
  return Element(impl_->doc.document_element().internal_object());
}

Element Document::creeRacine(std::wstring_view nom) {
  verifieNom(nom);
  // The name is checked first, so a refused name leaves the document unchanged; the reset then
  // drops the whole previous tree.
  impl_->doc.reset();
  return Element(impl_->doc.append_child(utf8(nom).c_str()).internal_object());
}

void Document::vide() { impl_->doc.reset(); }

}  // namespace zylwin::xml
