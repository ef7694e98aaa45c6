/*
 * Turns the printer model into Qt and process calls. The printer list is built on first use and
 * kept until Refresh; each entry carries its own device-mode record. At BeginDoc, the record is
 * turned into a zero-margin QPageLayout and a page size in pixels. A job copies the current entry,
 * paints with a QPainter into a QPdfWriter on a temporary file, and gives the canvas a vector
 * surface over that painter. EndDoc detaches the canvas, closes the file, then runs lp or moves
 * the file into the entry's folder. Calls that change the printer or its orientation throw while a
 * job is open.
 */
#include "vcl/graphics/Printer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>

#include "vcl/graphics/DeviceCaps.h"
#include "vcl/graphics/Fichiers.h"
#include "vcl/graphics/Gui.h"
#include "vcl/graphics/Surface.h"
#include "vcl/system/Strings.h"
#include "zylwin/clock.h"
#include "zylwin/files.h"
#include "zylwin/kernel.h"
#include "zylwin/paths.h"
#include "zylwin/process.h"
#include "zylwin/text.h"

namespace vcl {

EPrinter::~EPrinter() = default;

namespace {

// Pixels per inch shared by the PDF writer, the font density and the page size in pixels, so a
// 600-pixel line on the canvas is one inch on paper.
constexpr int resolution = 600;

// The paper codes whose sheet is their base size fed the other way.
const std::map<int, int> transverses = {{54, 1}, {55, 9}, {56, 50}, {61, 11}, {62, 13}, {67, 8}, {68, 63}};
// The paper codes that are their base size turned.
const std::map<int, int> tournes = {
    {75, 1},  {76, 8},   {77, 9},   {78, 11},  {79, 12},  {80, 13},  {81, 43},  {82, 69},  {83, 70},
    {84, 71}, {85, 72},  {86, 73},  {87, 74},  {89, 88},  {92, 91},  {106, 93}, {107, 94}, {108, 95},
    {109, 96}, {110, 97}, {111, 98}, {112, 99}, {113, 100}, {114, 101}, {115, 102}, {116, 103}, {117, 104},
    {118, 105}};

// The size Qt knows for a paper code; for a code it does not know, the
// paper width and length of the device mode when it holds them, else A4.
QPageSize tailleDuCode(int code, const DEVMODEW& mode) {
  // Qt maps the paper code to its page size id; an id of Custom means Qt has no size for that
  // code.
  const QPageSize::PageSizeId id = QPageSize::id(code);
  if (id != QPageSize::Custom) return QPageSize(id);
  if (mode.dmPaperWidth > 0 && mode.dmPaperLength > 0) {
    // Tenths of a millimetre become millimetres: a record of 2100 by 2970 gives a 210 x 297 mm
    // page.
    return QPageSize(QSizeF(mode.dmPaperWidth / 10.0, mode.dmPaperLength / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
  }
  return QPageSize(QPageSize::A4);
}

// The page a device mode asks for.
QPageLayout miseEnPage(const DEVMODEW& mode) {
  QPageSize taille(QPageSize::A4);
  // A custom size needs both flags in the mask and both values positive; one alone falls through
  // to the paper code.
  const bool longueur = (mode.dmFields & DM_PAPERLENGTH) != 0 && mode.dmPaperLength > 0;
  const bool largeur = (mode.dmFields & DM_PAPERWIDTH) != 0 && mode.dmPaperWidth > 0;
  if (longueur && largeur) {
    taille = QPageSize(QSizeF(mode.dmPaperWidth / 10.0, mode.dmPaperLength / 10.0), QPageSize::Millimeter,
                       QString(), QPageSize::ExactMatch);
  } else if (mode.dmFields & DM_PAPERSIZE) {
    const int code = mode.dmPaperSize;
    if (const auto t = transverses.find(code); t != transverses.end()) {
      // DMPAPER_A4_TRANSVERSE (55) maps to DMPAPER_A4 (9), so the sheet stays 210 x 297 mm. Only
      // the orientation below turns it.
      taille = tailleDuCode(t->second, mode);
    } else if (const auto r = tournes.find(code); r != tournes.end()) {
      // The base size with width and height swapped: DMPAPER_A4_ROTATED (77) takes A4's 210 x 297
      // mm and gives 297 x 210.
      const QSizeF base = tailleDuCode(r->second, mode).size(QPageSize::Millimeter);
      taille = QPageSize(QSizeF(base.height(), base.width()), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    } else {
      taille = tailleDuCode(code, mode);
    }
  }
  const bool paysage = (mode.dmFields & DM_ORIENTATION) != 0 && mode.dmOrientation == DMORIENT_LANDSCAPE;
  // Zero margins make the full rect the whole sheet, which pagePixels measures.
  return QPageLayout(taille, paysage ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

// The page in pixels of the device's resolution, from its size in
// millimetres, each side rounded to the nearest pixel (A4: 4961 x 7016);
// Qt's own count goes through whole points.
QSize pagePixels(const QPageLayout& mise) {
  const QSizeF mm = mise.fullRect(QPageLayout::Millimeter).size();
  return QSize(static_cast<int>(std::lround(mm.width() * resolution / 25.4)),
               static_cast<int>(std::lround(mm.height() * resolution / 25.4)));
}

DEVMODEW modeParDefaut(const std::wstring& nom) {
  // The member initialisers give portrait, A4, 1 copy and a zeroed name. At most 31 characters are
  // copied, so the 32nd stays the terminating zero. wstring::copy writes none itself.
  DEVMODEW m;
  nom.copy(m.dmDeviceName, std::min<std::size_t>(nom.size(), 31));
  m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  return m;
}

void copieNom(wchar_t* cible, const std::wstring& texte) {
  // A null buffer is skipped, so callers may ask for only some of the names.
  if (cible == nullptr) return;
  // At most 255 characters plus the terminator, which fits a 256-character buffer.
  const std::size_t n = std::min<std::size_t>(texte.size(), 255);
  texte.copy(cible, n);
  cible[n] = L'\0';
}

// The bytes a name may hold in a folder (255 on the usual file systems).
std::size_t longueurMaxNom(const std::wstring& dossier) {
  errno = 0;
  const long n = ::pathconf(zylwin::nativePathUtf8(dossier.empty() ? std::wstring(L".") : dossier).c_str(), _PC_NAME_MAX);
  // A result of -1 or 0 falls back to 255; any larger limit is capped at 4096 bytes.
  return n > 0 ? static_cast<std::size_t>(std::min<long>(n, 4096)) : 255;
}

// A title as a file name: what a file system or a shell would choke on
// becomes '_', and it is cut (between two characters) to at most `octets`
// bytes of UTF-8, so that a long title from data never makes the file
// name too long.
std::wstring nomDeFichier(const std::wstring& titre, std::size_t octets) {
  std::wstring r;
  std::size_t utilises = 0;
  for (wchar_t c : titre) {
    if (c < 0x20 || c == L'/' || c == L'\\' || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' ||
        c == L'>' || c == L'|')
      c = L'_';
    const auto point = static_cast<std::uint32_t>(c);
    // Bytes of the character in UTF-8, from its code point. For example, "Été" counts 2 + 1 + 2 =
    // 5 bytes, so a limit of 4 keeps "Ét".
    const std::size_t taille = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    if (utilises + taille > octets) break;
    utilises += taille;
    r += c;
  }
  // An empty result, or one that would name the folder itself or its parent, becomes "Document".
  // This also covers a limit too small for the first character.
  if (r.empty() || r == L"." || r == L"..") r = L"Document";
  return r;
}

std::wstring horodatage() {
  zylwin::SYSTEMTIME st{};
  zylwin::GetLocalTime(&st);
  wchar_t t[32];
  // Fourteen digits, year through second, with no separators, so names sort by time.
  std::swprintf(t, 32, L"%04u%02u%02u%02u%02u%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
  return t;
}

}  // namespace

// Members are destroyed in reverse order, so the painter goes before the writer it paints on.
// cible is a copy, so device-mode changes made after BeginDoc do not reach the job.
struct TPrinter::Travail {
  std::wstring fichier;
  std::unique_ptr<QPdfWriter> pdf;
  QPainter peintre;
  Imprimante cible;
  std::wstring titre;
};

TPrinter::TPrinter() : noms_(std::make_unique<TStringList>()), canvas_(std::make_unique<TCanvas>()) {
  // The canvas's font is the printer's from the start: a size in points set
  // before BeginDoc prints at that size.
  TFont* const police = canvas_->Font();
  // The point size is read before the density changes and then set again, so it stays the same
  // number of points at 600 pixels per inch.
  const int taille = police->Size();
  police->SetPixelsPerInch(resolution);
  police->SetSize(taille);
}

TPrinter::~TPrinter() {
  try {
    // Drops any open job, so its temporary file does not outlive the printer.
    Abort();
  } catch (...) {
    // Nothing can be reported from here; the spool file is gone or stays in
    // the temporary folder.
  }
}

void TPrinter::assureListe() {
  // The list is built once; only Refresh clears listee_ to force a rebuild.
  if (listee_) return;
  AssureGui();
  imprimantes_.clear();
  defaut_ = 0;
  const QString defautCups = QPrinterInfo::defaultPrinterName();
  for (const QString& nom : QPrinterInfo::availablePrinterNames()) {
    Imprimante i;
    i.nom = nom.toStdWString();
    i.cups = true;
    i.mode = modeParDefaut(i.nom);
    // The default is the position of CUPS's default queue. If that name is not listed, defaut_
    // stays 0.
    if (nom == defautCups) defaut_ = static_cast<int>(imprimantes_.size());
    imprimantes_.push_back(i);
  }
  const std::size_t premierVirtuel = imprimantes_.size();
  if (const auto liste = zylwin::GetEnv(L"ZYL_PDF_PRINTERS")) {
    std::size_t debut = 0;
    // The <= lets the text after the last ';' count as an entry. Entries with no '=', an empty
    // name or an empty folder are skipped, so "A=/x;;B=/y" lists A and B.
    while (debut <= liste->size()) {
      std::size_t fin = liste->find(L';', debut);
      if (fin == std::wstring::npos) fin = liste->size();
      const std::wstring entree = liste->substr(debut, fin - debut);
      const auto egal = entree.find(L'=');
      if (egal != std::wstring::npos && egal > 0 && egal + 1 < entree.size()) {
        Imprimante i;
        i.nom = entree.substr(0, egal);
        i.dossier = zylwin::nativePath(entree.substr(egal + 1));
        i.mode = modeParDefaut(i.nom);
        imprimantes_.push_back(i);
      }
      debut = fin + 1;
    }
  }
  if (imprimantes_.empty()) {
    Imprimante i;
    i.nom = L"PDF";
    const auto dossier = zylwin::GetEnv(L"ZYL_PDF_DIR");
    // An empty ZYL_PDF_DIR counts as unset; without HOME the folder is /tmp/PDF.
    i.dossier = dossier && !dossier->empty() ? zylwin::nativePath(*dossier)
                                             : zylwin::joinPath(zylwin::GetEnv(L"HOME").value_or(L"/tmp"), L"PDF");
    i.mode = modeParDefaut(i.nom);
    imprimantes_.push_back(i);
  }
  // Only when CUPS has no default and at least one virtual printer exists.
  if (defautCups.isEmpty() && premierVirtuel < imprimantes_.size()) defaut_ = static_cast<int>(premierVirtuel);
  // The names are refilled inside one update, so observers see a single change.
  noms_->BeginUpdate();
  noms_->Clear();
  for (const Imprimante& i : imprimantes_) noms_->Add(i.nom);
  noms_->EndUpdate();
  listee_ = true;
}

TStrings* TPrinter::Printers() {
  assureListe();
  return noms_.get();
}

int TPrinter::IndexOf(const std::wstring& name) {
  assureListe();
  for (std::size_t i = 0; i < imprimantes_.size(); ++i) {
    if (SameText(imprimantes_[i].nom, name)) return static_cast<int>(i);
  }
  return -1;
}

void TPrinter::Refresh() {
  verifieHorsTravail(L"changer la liste des imprimantes");
  // The name is taken before the rebuild, since the same index may then point to another printer.
  // A name no longer listed gives -1, which selects the default.
  const std::wstring actuelle = index_ >= 0 && listee_ ? imprimantes_[static_cast<std::size_t>(index_)].nom : L"";
  listee_ = false;
  assureListe();
  index_ = actuelle.empty() ? -1 : IndexOf(actuelle);
}

int TPrinter::PrinterIndex() {
  assureListe();
  // -1 stands for the default printer.
  return index_ >= 0 ? index_ : defaut_;
}

void TPrinter::SetPrinterIndex(int index) {
  verifieHorsTravail(L"changer d'imprimante");
  assureListe();
  // -1 is accepted and selects the default.
  if (index < -1 || index >= static_cast<int>(imprimantes_.size())) {
    throw EPrinter(L"Index d'imprimante incorrect (" + std::to_wstring(index) + L")");
  }
  index_ = index;
  Imprimante& i = courante();
  // The record is reset even when the same printer is chosen again.
  i.mode = modeParDefaut(i.nom);
}

TPrinter::Imprimante& TPrinter::courante() {
  assureListe();
  // The list always holds at least the fallback PDF entry, and index_ is -1 or a listed position,
  // so this indexing stays in range.
  return imprimantes_[static_cast<std::size_t>(PrinterIndex())];
}

void TPrinter::verifieHorsTravail(const wchar_t* quoi) const {
  if (job_) throw EPrinter(std::wstring(L"Impossible de ") + quoi + L" pendant une impression");
}

int TPrinter::Copies() const {
  // const_cast because courante may have to build the list first.
  return const_cast<TPrinter*>(this)->courante().mode.dmCopies;
}

void TPrinter::SetCopies(int copies) {
  DEVMODEW& m = courante().mode;
  // Values below 1 become 1.
  m.dmCopies = static_cast<short>(std::max(1, copies));
  m.dmFields |= DM_COPIES;
}

TPrinterOrientation TPrinter::Orientation() const {
  const DEVMODEW& m = const_cast<TPrinter*>(this)->courante().mode;
  return (m.dmFields & DM_ORIENTATION) && m.dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation orientation) {
  verifieHorsTravail(L"changer l'orientation");
  DEVMODEW& m = courante().mode;
  m.dmOrientation = orientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  m.dmFields |= DM_ORIENTATION;
}

// The record lives in the list; Refresh rebuilds the list and replaces it.
DEVMODEW* TPrinter::DeviceMode() { return &courante().mode; }

void TPrinter::GetPrinter(wchar_t* device, wchar_t* driver, wchar_t* port, THandle& deviceMode) {
  Imprimante& i = courante();
  copieNom(device, i.nom);
  copieNom(driver, i.cups ? L"CUPS" : L"PDF");
  // For a CUPS printer the port is the queue name; for a virtual one it is its folder.
  copieNom(port, i.cups ? i.nom : i.dossier);
  deviceMode = &i.mode;
}

void TPrinter::SetPrinter(const wchar_t* device, const wchar_t*, const wchar_t*, THandle deviceMode) {
  verifieHorsTravail(L"changer d'imprimante");
  const int index = IndexOf(device != nullptr ? device : L"");
  if (index < 0) throw EPrinter(L"Imprimante inconnue : " + std::wstring(device != nullptr ? device : L""));
  index_ = index;
  Imprimante& i = courante();
  // A handle that is already this record, as given by GetPrinter, is not copied onto itself. Any
  // other record replaces the whole mode, its device name included.
  if (deviceMode != nullptr && deviceMode != &i.mode) i.mode = *static_cast<const DEVMODEW*>(deviceMode);
}

int TPrinter::PageWidth() {
  // During a job the size comes from the surface set up in BeginDoc; otherwise it is recomputed
  // from the current record.
  return job_ ? canvas_->DeviceCaps(HORZRES) : pagePixels(miseEnPage(courante().mode)).width();
}

int TPrinter::PageHeight() {
  return job_ ? canvas_->DeviceCaps(VERTRES) : pagePixels(miseEnPage(courante().mode)).height();
}

void TPrinter::BeginDoc() {
  verifieHorsTravail(L"commencer une impression");
  assureListe();
  auto travail = std::make_unique<Travail>();
  // A copy, so SetCopies during the job does not change what EndDoc passes to lp.
  travail->cible = courante();
  travail->titre = title_;
  const QPageLayout mise = miseEnPage(travail->cible.mode);
  travail->fichier = zylwin::creeFichierTemporaire(L".pdf");
  travail->pdf = std::make_unique<QPdfWriter>(detail::cheminQt(travail->fichier));
  travail->pdf->setResolution(resolution);
  travail->pdf->setPageLayout(mise);
  travail->pdf->setTitle(QString::fromStdWString(title_));
  travail->pdf->setCreator(QStringLiteral("ZYL"));
  // On failure the writer is closed before its file is deleted. job_ is still empty, so Printing()
  // stays false.
  if (!travail->peintre.begin(travail->pdf.get())) {
    travail->pdf.reset();
    zylwin::DeleteFileW(travail->fichier);
    throw EPrinter(L"Impossible de commencer l'impression sur " + travail->cible.nom);
  }
  // These values are what the canvas reports through DeviceCaps, including HORZRES and VERTRES for
  // PageWidth and PageHeight.
  detail::Caracteristiques c;
  c.technologie = DT_RASPRINTER;
  c.dpiX = c.dpiY = resolution;
  const QSize page = pagePixels(mise);
  c.largeurPhysique = c.largeur = page.width();
  c.hauteurPhysique = c.hauteur = page.height();
  detail::CanvasInterne::fixeSurface(*canvas_, std::make_unique<detail::SurfaceVecteur>(&travail->peintre, c));
  // The font keeps its size in points at the page's density: its height in
  // pixels alone would make an 8-point font one of about 1 point.
  TFont& police = *canvas_->Font();
  const int points = police.Size();
  police.SetPixelsPerInch(resolution);
  if (police.Height() != 0) police.SetSize(points);
  // job_ is set last, so any earlier throw leaves no job open.
  job_ = std::move(travail);
  aborted_ = false;
  pageNumber_ = 1;
}

void TPrinter::NewPage() {
  if (!job_) throw EPrinter(L"L'impression n'est pas en cours");
  job_->pdf->newPage();
  ++pageNumber_;
}

void TPrinter::EndDoc() {
  if (!job_) throw EPrinter(L"L'impression n'est pas en cours");
  // job_ is taken first, so Printing() is false even if delivery throws.
  std::unique_ptr<Travail> travail = std::move(job_);
  // The canvas drops its surface before the painter ends, so no drawing reaches a closed painter.
  detail::CanvasInterne::fixeSurface(*canvas_, nullptr);
  travail->peintre.end();
  // Resetting the writer finishes the file before lp reads it or it is moved.
  travail->pdf.reset();
  pageNumber_ = 0;
  try {
    livre(*travail);
  } catch (...) {
    // A failed delivery deletes the spool file and passes the error on.
    zylwin::DeleteFileW(travail->fichier);
    throw;
  }
}

void TPrinter::livre(Travail& travail) {
  const Imprimante& cible = travail.cible;
  if (cible.cups) {
    // An argument vector, so the title reaches lp as one argument however it is written.
    const std::vector<std::wstring> arguments = {L"lp", L"-d", cible.nom, L"-n",
                                                 std::to_wstring(std::max<int>(1, cible.mode.dmCopies)), L"-t",
                                                 travail.titre.empty() ? L"Document" : travail.titre, travail.fichier};
    zylwin::Processus lp(arguments);
    if (!lp.demarre()) {
      throw EPrinter(L"Impossible de lancer lp pour " + cible.nom + L" : " + zylwin::texteErreur(static_cast<int>(lp.erreur())));
    }
    const zylwin::Attente fin = lp.attends(std::chrono::minutes(2));
    const std::wstring erreurs = zylwin::oemVersWide(lp.litErreurs());
    // A wait past two minutes, a missing exit code or a non-zero one all count as failure,
    // reported with lp's error output.
    if (fin != zylwin::Attente::Terminee || lp.codeSortie().value_or(-1) != 0) {
      throw EPrinter(L"L'impression sur " + cible.nom + L" a échoué : " + erreurs);
    }
    zylwin::DeleteFileW(travail.fichier);
    // Queue jobs leave no output file.
    lastOutputFile_.clear();
    return;
  }
  std::error_code erreur;
  // The error is ignored here; a missing folder shows up as a failed move below.
  std::filesystem::create_directories(std::filesystem::path(zylwin::nativePathUtf8(cible.dossier)), erreur);
  // "_" + the time stamp + "_" + a number of up to 10 digits + ".pdf".
  const std::wstring suffixe = L"_" + horodatage() + L"_";
  // The suffix is "_" + 14 digits + "_", which is 16 characters, so the reserve is 30. A 255-byte
  // limit leaves 225 bytes for the title; a limit at or under 30 leaves 1.
  const std::size_t reserve = suffixe.size() + 10 + 4;
  const std::size_t place = longueurMaxNom(cible.dossier);
  const std::wstring base =
      zylwin::joinPath(cible.dossier, nomDeFichier(travail.titre, place > reserve ? place - reserve : 1) + suffixe);
  for (int n = 1;; ++n) {
    const std::wstring destination = base + std::to_wstring(n) + L".pdf";
    // Names already taken are skipped by counting n upward.
    if (zylwin::GetFileAttributesW(destination) != zylwin::INVALID_FILE_ATTRIBUTES) continue;
    if (!zylwin::MoveFileW(travail.fichier, destination)) {
      const int code = errno;
      // A file created between the check and the move gives EEXIST; the next n is tried.
      if (code == EEXIST) continue;
      throw EPrinter(L"Impossible d'écrire " + destination + L" : " + zylwin::texteErreur(code));
    }
    lastOutputFile_ = destination;
    return;
  }
}

void TPrinter::Abort() {
  if (!job_) return;
  std::unique_ptr<Travail> travail = std::move(job_);
  detail::CanvasInterne::fixeSurface(*canvas_, nullptr);
  travail->peintre.end();
  travail->pdf.reset();
  zylwin::DeleteFileW(travail->fichier);
  // Set only when a job was actually dropped.
  aborted_ = true;
  pageNumber_ = 0;
}

TPrinter* Printer() {
  // Never freed: it lives as long as the process, like the original's.
  static TPrinter* const imprimante = new TPrinter;
  return imprimante;
}

}  // namespace vcl
