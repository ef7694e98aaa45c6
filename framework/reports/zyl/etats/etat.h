// A report: the in-memory form of one report definition file (page size,
// margins, printer settings, four special bands and a list of further bands
// holding positioned shapes), given a data view whose rows feed its bands,
// counted in pages and drawn page by page on an output surface.
//
// The file is an XML parameter file, version "5":
//   "Parametres"     the settings, then the subclass's keys
//   "BandeTitre", "BandeEntete", "BandeResume", "BandePiedPage"
//   "Bande0", "Bande1"...   the list, numbered in order with no gap
// each band section holding "Params" (its settings) and one subsection per
// shape (bande.h, forme.h and the kinds' headers give their keys).
//
// The class is abstract: the printable report and the list-row renderer
// implement Imprime.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/etats/bande.h"
#include "zyl/non_copiable.h"
#include "zyl/observateur.h"

namespace zyl::bd {
class Vue;
}

namespace zyl::etats {

class ecran;

// The steps of a printing its follower is told of (etat::setSuivi): a page
// about to be drawn, then the job about to go to the printer.
enum class EtapeImpression { Page, Envoi };
using SuiviImpression = std::function<void(EtapeImpression)>;

class etat : public non_copiable, public sujet, public observateur {
 public:
  // Subscribes the observer (when not null), then loads the file when the
  // name is not empty; a failure of Charge leaves the constructor.
  etat(std::wstring const& fichier, observateur* obs);
  virtual ~etat();

  // Passed on to the report's observers, in subscription order.
  void Message(MsgObs const& message) const override;
  void Avancement(int avancement) override;
  // Does nothing: a drawing cannot be cancelled.
  void Annule() override;
  // Prints the report on the named printer (empty: the default one).
  virtual void Imprime(std::wstring const& imprimante) const = 0;
  // The follower of the drawing: told before each page it draws (a label
  // of a label template), never while the pages are counted, and, by a
  // report that prints, once every page is drawn, before the job goes to
  // the printer. What it throws stops the drawing; the printing report
  // then aborts its job. For a caller whose printing holds what others
  // wait for (a transaction under an idle bound). None by default.
  void setSuivi(SuiviImpression suivi) { suivi_ = std::move(suivi); }
  // Tells the follower, if any, of the step.
  void suit(EtapeImpression etape) const {
    if (suivi_) suivi_(etape);
  }
  // The subclass's own keys, with the parameter file positioned in
  // "Parametres" after the report's; they do nothing here.
  virtual void ChargeParamsSpec(params::param* p);
  virtual void SauveParamsSpec(params::param* p) const;

  // Reads a definition file into this report. A regular file that is
  // there but cannot be opened throws except::EtatIllisible with the
  // system's reason; no regular file (nothing, a folder, a FIFO) throws
  // except::EtatInexistant; a malformed file, or a "Version" other than
  // exactly "5", throws except::ZYLException "Erreur au chargement d'un
  // état" (with the parser's text as debug text) before anything changes;
  // an extension that names no parameter back-end throws
  // except::MauvaisFormat. Sections "Bande<i>" are read into the bands
  // already at those positions, a new empty band being appended for each,
  // then the four special bands. The report's file name is not changed.
  void Charge(std::wstring const& fichier);
  // Writes the definition to a new file beside the target, then renames it
  // over the target (through a symbolic link, over the file it leads to)
  // under the lock the parameter files take (zylwin::VerrouFichier): a save
  // that fails throws except::ZYLException and leaves the file that was
  // there. The whole definition is written, as the report holds it.
  // Afterwards getFichier() gives the name.
  void Sauve(std::wstring const& fichier) const;
  void Sauve() const;

  std::wstring const& getFichier() const { return fichier_; }
  double getLargeurEnMM() const { return largeur_; }
  void setLargeurEnMM(double largeurMM) { largeur_ = largeurMM; }
  double getHauteurEnMM() const { return hauteur_; }
  void setHauteurEnMM(double hauteurMM) { hauteur_ = hauteurMM; }
  std::wstring const& getFormatPapier() const { return formatPapier_; }
  void setFormatPapier(std::wstring const& format) { formatPapier_ = format; }
  // Stored as given; a file's "NbCopies" is brought within 1 to 99.
  int getNbCopies() const { return nbCopies_; }
  void setNbCopies(int copies) { nbCopies_ = copies; }
  std::wstring const& getImprimante() const { return imprimante_; }
  void setImprimante(std::wstring const& imprimante) { imprimante_ = imprimante; }
  std::wstring const& getTitre() const { return titre_; }
  void setTitre(std::wstring const& titre) { titre_ = titre; }
  double getMargeGaucheEnMM() const { return margeGauche_; }
  double getMargeDroiteEnMM() const { return margeDroite_; }
  double getMargeHauteEnMM() const { return margeHaut_; }
  double getMargeBasseEnMM() const { return margeBas_; }
  void SetMargesEnMM(double haut, double bas, double gauche, double droite);

  bande& getBandeTitre() { return titreBande_; }
  bande const& getBandeTitre() const { return titreBande_; }
  bande& getBandeEntete() { return enteteBande_; }
  bande const& getBandeEntete() const { return enteteBande_; }
  bande& getBandeResume() { return resumeBande_; }
  bande const& getBandeResume() const { return resumeBande_; }
  bande& getBandePiedPage() { return piedBande_; }
  bande const& getBandePiedPage() const { return piedBande_; }
  int NbrBandes() const { return static_cast<int>(bandes_.size()); }
  // A position outside the list throws std::out_of_range.
  bande& Bande(int position);
  bande const& Bande(int position) const;
  // Appends a band of kind Normale; the report does not observe it.
  bande& AjouteBandeNormale(std::wstring const& nom);
  // Whether the band is the last of the list.
  bool DerniereBande(bande const* b) const;
  std::uint64_t TailleEnteteEnDixiemeDeMM() const;
  std::uint64_t TaillePiedPageEnDixiemeDeMM() const;

  // The rows that feed the row bands; without a view the report is drawn
  // once as a model (design mode).
  void SetVue(boost::shared_ptr<bd::Vue> vue);
  boost::shared_ptr<bd::Vue> getVue() const { return vue_; }
  bool modeConception() const { return !vue_; }
  // The column's value in the current row; "[" + name + "]" without a view.
  Variant getFromVue(std::wstring const& colonne) const;
  // The view's moves; without a view they do nothing, vueFinie is true and
  // vueNombreLignes 0.
  void vuePremier() const;
  void vueAvance() const;
  void vueRecule() const;
  bool vueFinie() const;
  int vueNombreLignes() const;

  // Counts the pages, then draws the whole report: page header, title, the
  // row bands of the list over the rows with their groups, the summary and
  // the page footer, breaking pages when a band does not fit above the
  // footer. The count's failures leave before anything is drawn.
  void Affiche(ecran& e) const;
  // Sets the page count, following the drawing without drawing. Throws
  // except::ZYLException "Impossible d'imprimer" when the page cannot hold
  // the header and the footer, the first page the title, or an empty page
  // some band.
  void CalculePages(ecran& e) const;
  // The page header at the current origin; the page footer at the bottom of
  // the printable area (once per page).
  void AfficheEntete(ecran& e) const;
  void AffichePiedPage(ecran& e) const;
  int getPageCourante() const { return pageCourante_; }
  int getPagesTotales() const { return pagesTotales_; }
  void PageEnPlus() const { ++pageCourante_; }

 private:
  friend class bande;

  // Steps of the drawing after the count, shared by the count itself.
  void dessinePages(ecran& e) const;
  // Ends the page (its footer), starts the next and draws its header.
  void changePage(ecran& e) const;
  // Whether shapes are drawn: false while the pages are counted.
  bool dessine() const { return !comptage_; }

  boost::shared_ptr<bd::Vue> vue_;
  double largeur_ = 0;
  double hauteur_ = 0;
  std::wstring formatPapier_;
  int nbCopies_ = 1;
  std::wstring imprimante_;
  std::wstring titre_;
  double margeGauche_ = 0;
  double margeDroite_ = 0;
  double margeHaut_ = 0;
  double margeBas_ = 0;
  bande titreBande_;
  bande resumeBande_;
  bande enteteBande_;
  bande piedBande_;
  mutable std::wstring fichier_;
  mutable int pageCourante_ = 0;
  mutable int pagesTotales_ = 0;
  std::vector<std::unique_ptr<bande>> bandes_;
  mutable bool comptage_ = false;
  mutable bool changementDePage_ = false;
  // The page whose footer is drawn, so that no page gets it twice.
  mutable int pagePied_ = 0;
  SuiviImpression suivi_;
};

}  // namespace zyl::etats
