// Every form of the suite (the framework's, the shipper module's, the
// host's, the import programs' and the cipher tool's) opened offscreen at
// its default size over the test database, first empty, then filled as a
// user fills it, and checked each time (Geometrie.h): no control outside
// its parent, no siblings over each other unless the entry says so, every
// text within its control, the frame whole. Each state is written as a PNG
// into the test's output folder (ZYL_PNG when set, else the temporary
// folder of the test).
//
// The forms are listed here by class; a form class of those folders that
// the list does not hold fails the check of the list, so that a new form
// is checked from its first day.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include <QGuiApplication>
#include <QImage>

#include <boost/make_shared.hpp>

#include "Banc.h"
#include "FenSplash.h"
#include "FenetrePintral.h"
#include "FenCrypte.h"
#include "Geometrie.h"
#include "hurnet/button.h"
#include "hurnet/checkbox.h"
#include "hurnet/clickablelabel.h"
#include "hurnet/combobox.h"
#include "hurnet/datepicker.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/listbox.h"
#include "hurnet/magiclist.h"
#include "hurnet/panel.h"
#include "hurnet/spinedit.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "vcl/testing/Doubles.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/chargeur/FenAdresse.h"
#include "zyl/chargeur/FenCarnet.h"
#include "zyl/chargeur/FenHistorique.h"
#include "zyl/chargeur/FenLVEnCours.h"
#include "zyl/chargeur/FenListeColis.h"
#include "zyl/chargeur/FenParametres.h"
#include "zyl/chargeur/FenProfil.h"
#include "zyl/chargeur/FenReferences.h"
#include "zyl/chargeur/FenReimpressions.h"
#include "zyl/chargeur/FenSaisieEnlevement.h"
#include "zyl/chargeur/FenSaisieLV.h"
#include "zyl/chargeur/FenTiers.h"
#include "zyl/chargeur/PanneauChargeur.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/ihm/Choix.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/DialoguesChoix.h"
#include "zyl/ihm/FenAttente.h"
#include "zyl/ihm/FenDlgImage.h"
#include "zyl/ihm/FenDlgPropositionsIHM.h"
#include "zyl/ihm/FenWebView.h"
#include "zyl/ihm/FicheApercu.h"
#include "zyl/ihm/FicheParamImpression.h"
#include "zyl/ihm/MagicListEtat.h"
#include "zyl/solmek/FSolmek.h"
#include "zyl/tarvik/FTarvik.h"
#include "zyl/test/Soutien.h"
#include "zyl/test/VueMemoire.h"
#include "zyltest/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using zyl::test::geometrie::Regles;

// The blue of the framework forms' frames.
constexpr vcl::TColor kBleu = 16711680;

// Declared ahead of its definition because Fiche's functions take a Geometrie&.
class Geometrie;

// One form of the suite: how a user opens it and fills it, what its frame
// is and which of its controls may overlap. A base that is never opened
// itself (its subclasses are) has no opener.
struct Fiche {
  // The class name, compared with the names found by classesDeFiches in the sources.
  std::string classe;
  // Null for a base that is never opened itself; such an entry becomes no test parameter (1192).
  std::function<vcl::TCustomForm*(Geometrie&)> ouvre;
  // Null when the form is checked only in its empty state.
  std::function<void(vcl::TCustomForm*, Geometrie&)> remplit;
  Regles regles;
};

std::vector<Fiche> const& fiches();

class Geometrie : public zyl::test::AvecFichesChargeur<Geometrie>, public ::testing::WithParamInterface<std::string> {
 public:
  using AvecFichesChargeur::execute;
  using AvecFichesChargeur::regle;
  using AvecFichesChargeur::valeur;
  using AvecFichesChargeur::connexion;

  // The list layouts are copied from the source tree into the "listes" folder, overwriting what is
  // there. The city list is written next. The virtual printer "Bureau" comes from
  // ZYL_PDF_PRINTERS, and Refresh makes the printer list read that variable again. The lv table is
  // emptied so that each form starts from no rows.
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    // The module's list layouts, the city list, a virtual printer.
    fs::path const source(std::getenv("ZYL_SOURCE_DIR"));
    fs::path const listes(zyl::toUtf8(zyl::chemins::get(L"listes")));
    fs::create_directories(listes);
    for (auto const& e : fs::directory_iterator(source / "modules/chargeur/donnees/listes")) {
      fs::copy_file(e.path(), listes / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    zyl::test::ecritVilles({"75001 PARIS", "69002 LYON", "38100 GRENOBLE", "42300 ROANNE"});
    fs::create_directories(imprimante_.chemin());
    ::setenv("ZYL_PDF_PRINTERS", ("Bureau=" + imprimante_.chemin().string()).c_str(), 1);
    vcl::Printer()->Refresh();
    zyl::test::ecritConfiguration("tarvik.xml", "");
    zyl::test::ecritConfiguration("solmek.xml", "");
    execute("DELETE FROM lv");
  }
  // The progress window is freed before the base fixture tears down. The printer variable is unset
  // afterwards, and Refresh drops "Bureau" from the list.
  void TearDown() override {
    attente_.reset();
    AvecFichesChargeur::TearDown();
    ::unsetenv("ZYL_PDF_PRINTERS");
    vcl::Printer()->Refresh();
  }

  // A note of the demo sender, open or closed; its id.
  int note(std::string const& destinataire, bool cloturee) {
    // A note with one reference; setting dateCloture to "NOW()" makes it closed. creeNote returns
    // its id.
    zyl::test::NoteDeTest n;
    n.destinataireNom = destinataire;
    n.references = {"CMD-2024-0042"};
    if (cloturee) n.dateCloture = "NOW()";
    return zyl::test::creeNote(connexion(), n);
  }
  // A one-page report without data, as the previews show one.
  static boost::shared_ptr<zyl::etats::EtatVCL> rapport() {
    // A 148 × 210 mm report, titled, with no data.
    auto r = boost::make_shared<zyl::etats::EtatVCL>(L"", nullptr);
    r->setLargeurEnMM(148);
    r->setHauteurEnMM(210);
    r->setTitre(L"Journal");
    return r;
  }
  // The progress window belongs to its task.
  TFAttente* attente() {
    // attente_ owns the task and its window, so ferme ends it through finAttente and not with
    // delete.
    attente_ = std::make_unique<zyl::ihm::Attendre>(nullptr, 0, 100);
    attente_->Montre();
    return attente_->Fiche();
  }
  void finAttente() { attente_.reset(); }

  // A static forwarder, so that the list's entries and the test body reach the base fixture's png.
  static void png(vcl::TWinControl* f, std::string const& nom) { AvecFichesChargeur::png(f, nom); }
  boost::shared_ptr<zyl::bd::Sgbd> sgbd() const { return sgbd_; }

  zyl::test::DossierTemporaire imprimante_{"bureau"};
  vcl::test::ZoneFactice zone_;
  std::unique_ptr<zyl::ihm::Attendre> attente_;
};

// Throws instead of returning null. A list entry whose class does not match then fails the test at
// the cast, with no null dereference.
template <class T>
T* comme(vcl::TCustomForm* f) {
  auto* t = dynamic_cast<T*>(f);
  if (t == nullptr) throw std::logic_error("not the form expected");
  return t;
}

// A framework form as its callers show it: over nothing, not modal.
template <class T>
T* montre(T* f) {
  // Traite lets the show events run before any measurement.
  f->Show();
  vcl::test::Traite();
  return f;
}

// Rules that expect a frame in the given colour, blue by default.
Regles cadre(vcl::TColor couleur = kBleu) {
  Regles r;
  r.cadre = couleur;
  return r;
}

// The rules with the form's painted list, drawn by its layout.
template <class T>
Regles avecListe(Regles r) {
  // Requires T to have the members Liste and etatListe; TFCarnet (893) names them differently, so
  // its rules are written out.
  r.listes = [](vcl::TCustomForm* f) -> std::vector<zyl::test::geometrie::ListePeinte> {
    auto* t = comme<T>(f);
    return {{t->Liste, t->etatListe.get()}};
  };
  return r;
}

std::vector<Fiche> const& fiches() {
  // Built once, on the first call. The instantiation (1248), the list check and every test share
  // the same entries.
  static std::vector<Fiche> const liste = [] {
    std::vector<Fiche> v;
    // -------------------------------------------------------- framework
    v.push_back({"CadreFiche", nullptr, nullptr, {}});
    v.push_back({"TPanneau", nullptr, nullptr, {}});
    v.push_back({"TFicheZYL", [](Geometrie&) { return montre(new TFicheZYL(nullptr)); }, nullptr, cadre()});
    v.push_back({"TFZYLDialog", [](Geometrie&) { return montre(new TFZYLDialog(nullptr)); }, nullptr, cadre()});
    v.push_back({"TFZYLMessage",
                 [](Geometrie&) {
                   return montre(new TFZYLMessage(L"Erreur", L"La ville est obligatoire.", -1));
                 },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   // A server's error of twelve lines and a long word.
                   std::wstring texte = L"ERREUR:  la valeur est trop longue pour le type character varying(38)";
                   for (int i = 2; i <= 12; ++i) texte += L"\nCONTEXTE ligne " + std::to_wstring(i);
                   texte += L"\n" + std::wstring(120, L'X');
                   auto* m = comme<TFZYLMessage>(f);
                   m->LblMessage->SetCaption(texte);
                 },
                 [] {
                   // The form grows in height to show a longer text whole:
                   // the body, the text's box and the footer follow.
                   Regles r = cadre();
                   r.bougent = {L"FZYLMessage", L"CorpsDeFiche", L"Image", L"Defilement", L"LblMessage",
                                L"PiedDeFiche"};
                   return r;
                 }()});
    v.push_back({"TFQuestion",
                 [](Geometrie&) {
                   return montre(new TFQuestion(L"Ajout d'une adresse",
                                                L"Vous avez saisi une nouvelle adresse. Voulez-vous l'enregistrer ?",
                                                L"oui", L"non", {}, {}));
                 },
                 nullptr, cadre()});
    v.push_back({"TFSaisie",
                 [](Geometrie&) {
                   return montre(new TFSaisie(L"Nouvelle adresse", L"Veuillez saisir le libellé de la nouvelle adresse :",
                                              {}));
                 },
                 [](vcl::TCustomForm* f, Geometrie&) { comme<TFSaisie>(f)->Saisie->SetText(L"Entrepôt de Roanne"); },
                 cadre()});
    v.push_back({"TFAttente", [](Geometrie& t) -> vcl::TCustomForm* { return t.attente(); },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   comme<TFAttente>(f)->SetMessage(L"Chargement des objets métiers...");
                 },
                 cadre()});
    v.push_back({"TFPropositionsIHM",
                 [](Geometrie&) {
                   return montre(new TFPropositionsIHM({}, 50, L"Marchandises", L"marchandises.txt", {}));
                 },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   auto* p = comme<TFPropositionsIHM>(f);
                   // Each label goes in through the add button's handler, as a user would add it.
                   for (wchar_t const* l : {L"TEXTILE", L"PIECES DETACHEES", L"PALETTE EUROPE 80X120"}) {
                     p->libelle->SetText(l);
                     p->ajouterClick(p->ajouter);
                   }
                 },
                 cadre()});
    v.push_back({"TFApercu",
                 [](Geometrie&) { return montre(new TFApercu(Geometrie::rapport(), {})); }, nullptr, cadre()});
    v.push_back({"TFPI", [](Geometrie&) { return montre(new TFPI(Geometrie::rapport())); }, nullptr, cadre()});
    v.push_back({"TFDate", [](Geometrie&) { return montre(new TFDate(zyl::date(), {})); }, nullptr, cadre()});
    v.push_back({"TFPeriode", [](Geometrie&) { return montre(new TFPeriode(zyl::datetime(), zyl::datetime(), {})); },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   auto* p = comme<TFPeriode>(f);
                   // Moves the period back by one month.
                   p->MoisPrecedentClick(p->MoisPrecedent);
                 },
                 cadre()});
    v.push_back({"TFPlageHoraire", [](Geometrie&) { return montre(new TFPlageHoraire({}, L"[08:00:00,12:30:00)")); },
                 nullptr, cadre()});
    v.push_back({"TFDlgObjetMetier",
                 [](Geometrie&) { return montre(new TFDlgObjetMetier({}, {})); }, nullptr, cadre()});
    v.push_back({"TFSelChaines",
                 [](Geometrie&) {
                   return montre(new TFSelChaines({L"numero", L"destinataire_nom", L"destinataire_ville"},
                                                  {L"numero"}, {}, {}, L""));
                 },
                 nullptr, cadre()});
    v.push_back({"TFIdentification", [](Geometrie&) { return montre(new TFIdentification()); },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   auto* i = comme<TFIdentification>(f);
                   i->login->SetText(L"demo");
                   i->motDePasse->SetText(L"demo");
                 },
                 cadre()});
    v.push_back({"TFImage", [](Geometrie&) { return montre(new TFImage()); }, nullptr, cadre()});
    v.push_back({"TFWebView", [](Geometrie&) { return montre(new TFWebView(L"")); }, nullptr, [] {
                   // The page takes the whole body: the footer has no height.
                   Regles r = cadre();
                   r.sansTaille = {L"PiedDeFiche"};
                   return r;
                 }()});

    // ------------------------------------------------------ shipper module
    v.push_back({"TFListeLVChargeur", nullptr, nullptr, {}});
    v.push_back({"TFSaisieLV", [](Geometrie&) { return montre(new TFSaisieLV()); },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   auto* s = comme<TFSaisieLV>(f);
                   s->Destinataire->SetText(L"DEST001");
                   // Selects the item by its exact label; IndexOf gives -1 if it is missing.
                   s->Destinataire->SetItemIndex(s->Destinataire->GetItems()->IndexOf(L"DEST001 - M. DUPONT Jean"));
                   // Called directly, to load the addresses of the chosen recipient.
                   s->chargeAdresses();
                   s->NbColis->SetValue(3);
                   s->Poids->SetValue(125);
                   s->Marchandise->SetText(L"Pièces détachées");
                   s->Instructions->SetText(L"Livrer avant 12h");
                   s->Message->SetText(L"Fragile");
                 },
                 cadre()});
    v.push_back({"TFSaisieEnlevement", [](Geometrie&) { return montre(new TFSaisieEnlevement()); },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   auto* e = comme<TFSaisieEnlevement>(f);
                   e->Client->SetText(L"DEST001");
                   // Guarded, because the filtered list may be empty.
                   if (e->Client->GetItems()->Count() > 0) e->Client->SetItemIndex(0);
                   e->ClientChange(e->Client);
                   e->NbColis->SetValue(2);
                   e->Poids->SetValue(40);
                   e->Marchandise->SetText(L"Pièces détachées électroniques");
                   e->Message->SetText(L"Quai 2");
                 },
                 cadre()});
    v.push_back({"TFTiers",
                 [](Geometrie& t) {
                   // A new recipient object bound to the fixture's database connection.
                   return montre(new TFTiers(boost::make_shared<zyl::bavrin::destinataire>(t.sgbd(), true), L""));
                 },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   auto* d = comme<TFTiers>(f);
                   d->reference->SetText(L"DEST010");
                   d->raisonsociale->SetText(L"Transports Roannais");
                   d->telFixe->SetText(L"04 77 00 00 00");
                   d->email->SetText(L"contact@transports-roannais.fr");
                   d->ligne1->SetText(L"12 RUE DU GENERAL DE GAULLE");
                   d->ligne2->SetText(L"ZONE INDUSTRIELLE");
                   d->ville->SetText(L"42300 ROANNE");
                 },
                 cadre()});
    v.push_back({"TFAdresse",
                 [](Geometrie& t) {
                   return montre(new TFAdresse(boost::make_shared<zyl::bavrin::adresse>(t.sgbd(), true)));
                 },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   auto* a = comme<TFAdresse>(f);
                   a->Libelle->SetText(L"Entrepôt");
                   a->Nom->SetText(L"Transports Roannais");
                   a->Ligne1->SetText(L"12 RUE DU GENERAL DE GAULLE");
                   a->Ville->SetText(L"42300 ROANNE");
                 },
                 cadre()});
    v.push_back({"TFCarnet", [](Geometrie&) { return montre(new TFCarnet()); }, nullptr, [] {
                   Regles r = cadre();
                   r.listes = [](vcl::TCustomForm* f) -> std::vector<zyl::test::geometrie::ListePeinte> {
                     auto* c = comme<TFCarnet>(f);
                     return {{c->Carnet, c->listeEtat.get()}};
                   };
                   return r;
                 }()});
    v.push_back({"TFParametres", [](Geometrie&) { return montre(new TFParametres()); },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   auto* p = comme<TFParametres>(f);
                   p->MarchandiseDefaut->SetText(L"Pièces détachées");
                 },
                 cadre()});
    v.push_back({"TFProfil", [](Geometrie&) { return montre(new TFProfil()); }, nullptr, cadre()});
    v.push_back({"TFListeColis",
                 [](Geometrie& t) { return montre(new TFListeColis(t.note("JEAN DUPONT", false), true, true)); },
                 nullptr, avecListe<TFListeColis>(cadre())});
    v.push_back({"TFReferences",
                 [](Geometrie& t) { return montre(new TFReferences(t.note("JEAN DUPONT", false))); }, nullptr,
                 avecListe<TFReferences>(cadre())});
    v.push_back({"TFReimpressions", [](Geometrie&) { return montre(new TFReimpressions()); }, nullptr,
                 avecListe<TFReimpressions>(cadre())});
    v.push_back({"TFLVEnCours", [](Geometrie&) { return montre(new TFLVEnCours()); },
                 [](vcl::TCustomForm* f, Geometrie& t) {
                   // The notes are created after the form opened, so the empty state shows no
                   // rows. Rafraichir then loads both of them for the filled state.
                   t.note("JEAN DUPONT", false);
                   t.note("ETABLISSEMENTS MARTIN ET FILS SARL", false);
                   auto* l = comme<TFLVEnCours>(f);
                   l->RafraichirClick(l->Rafraichir);
                 },
                 avecListe<TFLVEnCours>(cadre())});
    v.push_back({"TFHistorique",
                 [](Geometrie& t) {
                   // Closed notes made before the form opens. The filled state is the one that
                   // Filtrer gives.
                   t.note("JEAN DUPONT", true);
                   t.note("ETABLISSEMENTS MARTIN ET FILS SARL", true);
                   return montre(new TFHistorique());
                 },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   auto* h = comme<TFHistorique>(f);
                   h->FiltrerClick(h->Filtrer);
                 },
                 avecListe<TFHistorique>(cadre())});
    v.push_back({"TPanneauChargeur",
                 [](Geometrie&) {
                   // The panel is shown and then unrolled before it is measured.
                   auto* p = new TPanneauChargeur();
                   p->Show();
                   p->Deroule();
                   vcl::test::Traite();
                   return static_cast<vcl::TCustomForm*>(p);
                 },
                 nullptr, {}});

    // --------------------------------------------------------------- host
    v.push_back({"TPintralMainForm",
                 [](Geometrie&) { return montre(static_cast<vcl::TCustomForm*>(new TPintralMainForm(nullptr))); },
                 nullptr, {}});
    v.push_back({"TFichePropos", [](Geometrie&) { return montre(new TFichePropos(nullptr)); }, nullptr, cadre()});
    v.push_back({"TFSplash", [](Geometrie&) { return montre(static_cast<vcl::TCustomForm*>(new TFSplash(nullptr))); },
                 nullptr, [] {
                   // The start-up messages' label is sized to its text: empty
                   // until the first message.
                   Regles r;
                   r.sansTaille = {L"Label"};
                   return r;
                 }()});

    // ----------------------------------------------------------- programs
    v.push_back({"FicheImport", nullptr, nullptr, {}});
    v.push_back({"TFTarvik", [](Geometrie&) { return montre(static_cast<vcl::TCustomForm*>(new TFTarvik(nullptr))); },
                 nullptr, {}});
    v.push_back({"TFSolmek", [](Geometrie&) { return montre(static_cast<vcl::TCustomForm*>(new TFSolmek(nullptr))); },
                 nullptr, {}});

    // -------------------------------------------------------- cipher tool
    v.push_back({"TDecrypteur",
                 [](Geometrie&) { return montre(static_cast<vcl::TCustomForm*>(new TDecrypteur(nullptr))); },
                 [](vcl::TCustomForm* f, Geometrie&) {
                   auto* d = comme<TDecrypteur>(f);
                   d->ChaineEnClair->SetText(L"motdepasse");
                 },
                 {}});
    return v;
  }();
  return liste;
}

// The form classes of the folders' sources: the classes that derive, one
// class after another, from the layer's form.
std::set<std::string> classesDeFiches() {
  // The regex captures a class name and the last component of its first public base. Namespace
  // qualifiers are dropped and "final" is allowed. Files under /tests/ are skipped, so the forms
  // built inside tests do not count. A later declaration of the same name overwrites the earlier
  // one in `bases`.
  fs::path const source(std::getenv("ZYL_SOURCE_DIR"));
  std::regex const declaration(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:[\w]+::)*(\w+))");
  std::map<std::string, std::string> bases;
  for (char const* dossier : {"framework/ui", "modules/chargeur", "host", "programs", "tools/cipher"}) {
    for (auto const& e : fs::recursive_directory_iterator(source / dossier)) {
      if (!e.is_regular_file()) continue;
      std::string const ext = e.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      if (e.path().string().find("/tests/") != std::string::npos) continue;
      std::ifstream f(e.path());
      std::stringstream texte;
      texte << f.rdbuf();
      std::string const s = texte.str();
      for (std::sregex_iterator i(s.begin(), s.end(), declaration), fin; i != fin; ++i) {
        bases[(*i)[1]] = (*i)[2];
      }
    }
  }
  std::set<std::string> fiches;
  // Walks up each class's chain of bases. Example: X : Y and Y : vcl::TForm give X → Y → TForm, so
  // X is found at the second step. A base missing from the map empties `b` and ends the walk. The
  // 20 steps bound the walk if the map loops.
  for (auto const& [classe, base] : bases) {
    std::string b = base;
    for (int tours = 0; tours < 20 && !b.empty(); ++tours) {
      if (b == "TForm" || b == "TCustomForm") {
        fiches.insert(classe);
        break;
      }
      auto const suivante = bases.find(b);
      b = suivante == bases.end() ? std::string() : suivante->second;
    }
  }
  return fiches;
}

TEST(GeometrieListe, ChaqueFicheDesSourcesEstListee) {
  std::set<std::string> listees;
  for (Fiche const& f : fiches()) listees.insert(f.classe);
  std::set<std::string> const trouvees = classesDeFiches();
  // A scan that found nothing would let the first loop below pass; this guard makes such a scan
  // fail first.
  ASSERT_GT(trouvees.size(), 30u) << "the scan found the forms";
  // Both directions are checked: every form in the sources is listed, and every listed name is a
  // form in the sources.
  for (std::string const& c : trouvees) EXPECT_EQ(listees.count(c), 1u) << c << ": a form to add to the list";
  for (std::string const& c : listees) EXPECT_EQ(trouvees.count(c), 1u) << c << ": listed, but no such form";
}

// ------------------------------------------------------ the check itself

// The check on a small form of its own: what it must find and what it
// must let pass.
class GeometrieControle : public vcl::test::TestVcl {
 protected:
  void SetUp() override {
    // A borderless 400 × 300 form, so the captures at 1136-1137 match its size exactly.
    fiche_ = std::make_unique<vcl::TForm>(nullptr);
    fiche_->SetBorderStyle(vcl::bsNone);
    fiche_->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override {
    fiche_.reset();
    vcl::test::Traite();
    vcl::test::TestVcl::TearDown();
  }
  template <class T>
  T* place(T* c, std::wstring const& nom, int x, int y, int w, int h) {
    // An empty name leaves the control unnamed; faults then name it by path, as "(SPanel)#2".
    if (!nom.empty()) c->SetName(nom);
    c->SetBounds(x, y, w, h);
    c->SetParent(fiche_.get());
    return c;
  }
  void montre() {
    fiche_->Show();
    vcl::test::Traite();
  }
  // The faults, one text, and whether one of them holds `attendu`.
  static std::string tout(std::vector<std::string> const& fautes) {
    std::string t;
    for (std::string const& f : fautes) t += f + "\n";
    return t;
  }
  static bool trouve(std::vector<std::string> const& fautes, std::string const& attendu) {
    return std::any_of(fautes.begin(), fautes.end(),
                       [&](std::string const& f) { return f.find(attendu) != std::string::npos; });
  }

  std::unique_ptr<vcl::TForm> fiche_;
};

// A control that moves, changes size, hides or shows when the data arrives
// fails, unless the rules name it, by name or by path.
TEST_F(GeometrieControle, UnControleQuiBougeEntreLesDeuxEtatsEstSignale) {
  auto* ville = place(new SEdit(fiche_.get()), L"Ville", 10, 10, 150, 21);
  auto* code = place(new SEdit(fiche_.get()), L"CodePostal", 10, 40, 80, 21);
  auto* anonyme = place(new SPanel(fiche_.get()), L"", 200, 10, 100, 40);
  montre();
  struct Cas {
    char const* quoi;
    std::function<void()> change;
    std::set<std::wstring> bougent;
    std::string attendu;  // empty: no fault
  };
  Cas const cas[] = {
      {"nothing moves", [] {}, {}, ""},
      {"a field moved by the data", [&] { code->SetLeft(20); }, {}, "CodePostal bouge"},
      {"a field narrowed", [&] { ville->SetWidth(100); }, {}, "Ville bouge"},
      {"a field hidden", [&] { code->Hide(); }, {}, "CodePostal disparaît"},
      {"an unnamed control moved", [&] { anonyme->SetTop(12); }, {}, "(SPanel)#2 bouge"},
      {"a control that appears", [&] { place(new SLabel(fiche_.get()), L"Nouveau", 10, 80, 50, 14); }, {},
       "Nouveau apparaît"},
      {"the form grows", [&] { fiche_->SetHeight(320); }, {}, "la fiche bouge"},
      {"a move the rules name", [&] { code->SetLeft(20); }, {L"CodePostal"}, ""},
      {"an unnamed move the rules name by path", [&] { anonyme->SetTop(12); }, {L"(SPanel)#2"}, ""},
  };
  // Each case takes its own reading before its change. Afterwards every control is put back and
  // "Nouveau" is deleted, so the cases do not affect one another.
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.quoi);
    Regles regles;
    regles.bougent = c.bougent;
    zyl::test::geometrie::Releve const avant = zyl::test::geometrie::Places(fiche_.get());
    c.change();
    vcl::test::Traite();
    std::vector<std::string> const fautes =
        zyl::test::geometrie::Compare(avant, zyl::test::geometrie::Places(fiche_.get()), regles);
    // An empty `attendu` means that no fault at all is allowed.
    if (c.attendu.empty()) {
      EXPECT_TRUE(fautes.empty()) << tout(fautes);
    } else {
      EXPECT_TRUE(trouve(fautes, c.attendu)) << tout(fautes);
    }
    // Back as it was.
    code->SetBounds(10, 40, 80, 21);
    code->Show();
    ville->SetBounds(10, 10, 150, 21);
    anonyme->SetBounds(200, 10, 100, 40);
    fiche_->SetHeight(300);
    if (auto* n = dynamic_cast<vcl::TControl*>(fiche_->FindComponent(L"Nouveau"))) delete n;
  }
}

// A visible control that lost its width or its height fails, unless the
// rules name it; a hidden one does not.
TEST_F(GeometrieControle, UnControleVisibleSansTailleEstSignale) {
  // Height 0 first, then width 0 at 1121. Both fail until the control is hidden or named in
  // sansTaille.
  auto* plat = place(new SEdit(fiche_.get()), L"Plat", 10, 10, 150, 0);
  montre();
  EXPECT_TRUE(trouve(zyl::test::geometrie::Verifie(fiche_.get(), {}), "Plat (SEdit) est visible sans taille"));
  Regles permis;
  permis.sansTaille = {L"Plat"};
  EXPECT_FALSE(trouve(zyl::test::geometrie::Verifie(fiche_.get(), permis), "sans taille"));
  plat->SetBounds(10, 10, 0, 21);
  EXPECT_TRUE(trouve(zyl::test::geometrie::Verifie(fiche_.get(), {}), "Plat (SEdit) est visible sans taille"));
  plat->Hide();
  EXPECT_FALSE(trouve(zyl::test::geometrie::Verifie(fiche_.get(), {}), "sans taille"));
}

// The program's second run shows its windows at scale 1.5 (it says so in
// ZYL_GEOMETRIE_ECHELLE): each capture holds the form's pixels times the
// scale, so that its checks and its PNGs are those of that scale.
TEST_F(GeometrieControle, LesFichesSontRenduesALEchelleDuProgramme) {
  char const* echelle = std::getenv("ZYL_GEOMETRIE_ECHELLE");
  // Without ZYL_GEOMETRIE_ECHELLE the scale is 1.0. At 1.5 the capture of the 400 × 300 form is
  // 600 × 450.
  double const attendue = echelle != nullptr ? std::stod(echelle) : 1.0;
  EXPECT_DOUBLE_EQ(qGuiApp->devicePixelRatio(), attendue);
  montre();
  QImage const image = vcl::test::Capture(fiche_.get());
  EXPECT_EQ(image.width(), std::lround(400 * attendue));
  EXPECT_EQ(image.height(), std::lround(300 * attendue));
}

// The lines of a plain list and the cells of a painted list, measured
// against their columns: a text cut fails; a painted list whose layout
// the rules do not give fails.
TEST_F(GeometrieControle, UnTexteCoupeDansUneListeEstSignale) {
  auto* simple = place(new SListBox(fiche_.get()), L"Simple", 10, 10, 120, 80);
  simple->GetItems()->Add(L"42300 ROANNE");
  montre();
  // "42300 ROANNE" fits in 120 pixels, so no fault mentions the list; the long line added next
  // does not fit.
  EXPECT_FALSE(trouve(zyl::test::geometrie::Verifie(fiche_.get(), {}), "Simple"));
  simple->GetItems()->Add(L"38100 GRENOBLE - ZONE INDUSTRIELLE DES ETROITS");
  EXPECT_TRUE(trouve(zyl::test::geometrie::Verifie(fiche_.get(), {}),
                     "Simple (SListBox) : \"38100 GRENOBLE - ZONE INDUSTRIELLE DES ETROITS\" demande"));
  // Hidden before the painted list takes the same place.
  simple->Hide();

  // The module's layout of references, its column and header narrowed to 40 pixels.
  zyl::test::DossierTemporaire dossier("gabarit");
  fs::path const source = fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/listes/MagicReference.xml";
  std::ifstream lu(source, std::ios::binary);
  std::stringstream contenu;
  contenu << lu.rdbuf();
  std::string xml = contenu.str();
  // The copy in the temporary folder gets the narrowed width; the source layout is left as it is.
  // Every occurrence of that width is replaced.
  xml = std::regex_replace(xml, std::regex("<Width>540.000000</Width>"), "<Width>40.000000</Width>");
  fs::path const fichier = dossier.chemin() / "MagicReference.xml";
  std::ofstream(fichier, std::ios::binary) << xml;
  zyl::ihm::MagicListEtat gabarit(zyl::toUtf16(fichier.string()), 0);
  auto* liste = place(new SMagicList(fiche_.get()), L"Peinte", 10, 10, 300, 200);
  liste->SetLineHeight(static_cast<int>(gabarit.getHauteurEnMM()));
  liste->SetLineHeightDropDowned(static_cast<int>(gabarit.getHauteurDerouleEnMM()));
  liste->SetHeaderHeight(static_cast<int>(gabarit.getHauteurEnteteEnPx()));
  // Each row is painted through the layout, in the selected and unrolled states that the list
  // gives.
  liste->OnDrawItem = SMLOnDrawItem::Of([&](vcl::TObject*, vcl::TBitmap* b, int i, SMLIOwnerDrawState& e) {
    gabarit.Dessine(b, i, e.Contains(mlSelected), e.Contains(mlDropDowned));
  });
  std::vector<zyl::test::VueMemoire::Ligne> lignes;
  for (wchar_t const* r : {L"A12", L"CMD-2024-0042-ROANNE"}) {
    liste->GetItems()->Add(r);
    lignes.push_back({zyl::Variant(std::wstring(r))});
  }
  // The layout's view holds the same two references as the list's items, in one column
  // "reference".
  gabarit.SetVue(boost::make_shared<zyl::test::VueMemoire>(std::vector<std::wstring>{L"reference"}, lignes));
  vcl::test::Traite();
  // With no `listes` in the rules, the painted list is reported as unchecked.
  EXPECT_TRUE(trouve(zyl::test::geometrie::Verifie(fiche_.get(), {}),
                     "Peinte (SMagicList) : liste peinte sans gabarit dans les règles de la fiche"));
  Regles regles;
  regles.listes = [&](vcl::TCustomForm*) {
    return std::vector<zyl::test::geometrie::ListePeinte>{{liste, &gabarit}};
  };
  std::vector<std::string> const fautes = zyl::test::geometrie::Verifie(fiche_.get(), regles);
  // Row 2 is the long reference; "A12" must fit in 40 pixels (1189).
  EXPECT_TRUE(trouve(fautes, "Peinte (SMagicList), ligne 2 : \"CMD-2024-0042-ROANNE\" demande")) << tout(fautes);
  EXPECT_TRUE(trouve(fautes, "Peinte (SMagicList), ligne 2 déroulée : \"CMD-2024-0042-ROANNE\" demande"))
      << tout(fautes);
  EXPECT_TRUE(trouve(fautes, "Peinte (SMagicList), en-tête : \"Référence\" demande")) << tout(fautes);
  EXPECT_FALSE(trouve(fautes, "\"A12\"")) << tout(fautes);
}

// Only entries with an opener become test parameters.
std::vector<std::string> ouvrables() {
  std::vector<std::string> noms;
  for (Fiche const& f : fiches()) {
    if (f.ouvre) noms.push_back(f.classe);
  }
  return noms;
}

// The progress window is ended through its task, framework forms through cancel, and any other
// form with delete. Traite then drains the events of the closing.
void ferme(vcl::TCustomForm* f, Geometrie& t) {
  if (auto* a = dynamic_cast<TFAttente*>(f)) {
    (void)a;
    t.finAttente();
  } else if (auto* c = dynamic_cast<zyl::ihm::CadreFiche*>(f)) {
    c->cancel();
  } else {
    delete f;
  }
  vcl::test::Traite();
}

// The scale the program shows its windows at: 1, or the device pixel
// ratio a desktop at 144 dpi gives (1.5, the second run of this program).
std::string echelle() {
  // The suffix for the PNG names: none at scale 1, "_x1.5" at 1.5, so the two runs do not
  // overwrite each other's files.
  double const r = qGuiApp->devicePixelRatio();
  if (r == 1.0) return "";
  std::ostringstream s;
  s << "_x" << r;
  return s.str();
}

TEST_P(Geometrie, VideEtRemplie) {
  Fiche const* fiche = nullptr;
  for (Fiche const& f : fiches()) {
    if (f.classe == GetParam()) fiche = &f;
  }
  ASSERT_NE(fiche, nullptr);
  vcl::TCustomForm* f = fiche->ouvre(*this);
  ASSERT_NE(f, nullptr);
  // Faults go through ADD_FAILURE, so every fault is listed and the test goes on to the filled
  // state.
  for (std::string const& faute : zyl::test::geometrie::Verifie(f, fiche->regles)) ADD_FAILURE() << "vide : " << faute;
  png(f, "geometrie_" + fiche->classe + echelle() + ".png");
  if (fiche->remplit) {
    // The reading of the empty form, taken before filling, lets Compare report any control that
    // the data moved, resized, hid or showed, except those the rules name.
    zyl::test::geometrie::Releve const vide = zyl::test::geometrie::Places(f);
    fiche->remplit(f, *this);
    vcl::test::Traite();
    for (std::string const& faute : zyl::test::geometrie::Verifie(f, fiche->regles)) {
      ADD_FAILURE() << "remplie : " << faute;
    }
    for (std::string const& faute :
         zyl::test::geometrie::Compare(vide, zyl::test::geometrie::Places(f), fiche->regles)) {
      ADD_FAILURE() << faute;
    }
    png(f, "geometrie_" + fiche->classe + echelle() + "_remplie.png");
  }
  ferme(f, *this);
}

// Each test is named after its form class.
INSTANTIATE_TEST_SUITE_P(Fiches, Geometrie, ::testing::ValuesIn(ouvrables()),
                         [](::testing::TestParamInfo<std::string> const& i) { return i.param; });

}  // namespace
