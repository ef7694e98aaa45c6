// A band: one horizontal strip of a report, with its height, its kind, its
// grouping and repetition settings, and the shapes drawn in it, positioned
// from the band's top-left corner. A report holds four special bands (title,
// page header, summary, page footer) and a list of further bands.
//
// The band owns its shapes and keeps them sorted by ascending Z (a sort that
// is not stable): drawing and saving follow that order. It observes each of
// its shapes and passes their messages on to its own observers (its report).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zyl/non_copiable.h"
#include "zyl/observateur.h"
#include "zyl/variant.h"

namespace zyl::params {
class param;
}

namespace zyl::etats {

class ecran;
class etat;
class forme;

class bande : public non_copiable, public sujet, public observateur {
 public:
  enum type_bande : std::int32_t {
    Normale = 0,     // drawn once per row of the report's view
    EntetePage = 1,  // page header
    Titre = 2,
    Resume = 3,      // summary
    PiedPage = 4,    // page footer
  };

  bande(etat* rapport, std::wstring const& nom, type_bande type);
  virtual ~bande();

  // Passed on to the band's observers, in subscription order.
  void Message(MsgObs const& message) const override;
  void Avancement(int avancement) override;
  // Does nothing: a drawing cannot be cancelled.
  void Annule() override;
  // Called at the end of the reading of the band's settings; does nothing.
  virtual void ChargeParamsSpec(params::param* p);

  // Reads the band from the current section: every child in order, the
  // child "Params" as the settings and any other as a shape named after
  // the child, of the kind its "Type" names; two children of one name are
  // both read (the section's earlier twins are removed from the parameter
  // set as they are read). The band's shapes are replaced. A kind that no
  // shape registered throws except::MauvaisFormat.
  void Charge(params::param* p);
  // Writes "Params", then one subsection per shape, named after it.
  void Sauve(params::param* p) const;

  // Takes the shape, observes it and re-sorts; returns it.
  forme* AjouteForme(std::unique_ptr<forme> f);
  // Hands a shape of the band back to the caller, no longer observed; null
  // for a shape that is not the band's.
  std::unique_ptr<forme> SupprimeForme(forme* f);
  int NbrFormes() const { return static_cast<int>(formes_.size()); }
  // In drawing order; a position outside throws std::out_of_range.
  forme* Forme(int position) const { return formes_.at(static_cast<std::size_t>(position)).get(); }
  // The shape drawn last whose box holds the point (mm), edges included.
  forme* ChercheForme(double x, double y) const;
  // The first shape of exactly that name, or null.
  forme* ChercheForme(std::wstring const& nom) const;
  // ChercheForme by name, then in the master band's own shapes (none when
  // the band has no master, -1); a master position outside the report's
  // list throws std::out_of_range.
  forme* FormByName(std::wstring const& nom) const;
  // The names, in ascending order of character codes.
  std::vector<std::wstring> NomsFormes() const;
  // The shape's Up or Down, then a re-sort.
  void MonteForme(forme* f);
  void DescendForme(forme* f);
  void TrieFormes();
  // Moves every shape down (right) by that many millimetres.
  void DecaleOrdonneesFormes(double dy) const;
  void DecaleAbscissesFormes(double dx) const;

  std::wstring const& getNom() const { return nom_; }
  etat* getEtat() const { return rapport_; }
  void setEtat(etat* rapport) { rapport_ = rapport; }
  type_bande getType() const { return type_; }
  void setType(type_bande type) { type_ = type; }
  std::uint64_t getHauteurEnDixiemeDeMM() const { return hauteur_; }
  double getHauteurEnMM() const { return static_cast<double>(hauteur_) / 10.0; }
  void setHauteurEnMM(double hauteurMM);
  bool getSautPage() const { return sautPage_; }
  void setSautPage(bool saut) { sautPage_ = saut; }
  std::wstring const& getGroupKey() const { return groupKey_; }
  void setGroupKey(std::wstring const& colonne) { groupKey_ = colonne; }
  // Positions in the report's band list; -1 for none. The master band is
  // stored only on a band whose kind is not Normale, the group header and
  // footer only on a band of kind Normale.
  int getMasterBand() const { return masterBand_; }
  void setMasterBand(int position);
  int getGroupHeader() const { return groupHeader_; }
  void setGroupHeader(int position);
  int getGroupFooter() const { return groupFooter_; }
  void setGroupFooter(int position);
  // Extra passes of a row band for each row.
  int getRepetitions() const { return repetitions_; }
  void setRepetitions(int repetitions) { repetitions_ = repetitions; }
  // Rows drawn in the current group; the pass being drawn, from 1.
  int getCompteurPropre() const { return compteur_; }
  void setCompteur(int compteur) { compteur_ = compteur; }
  int getPasse() const { return passe_; }

  // Every shape drawn once at the band's place, without pagination. A shape
  // that throws is logged and skipped.
  void Dessine(ecran& e) const;
  // The band over the rows of the view, with its groups, repetitions and
  // page breaks.
  void Affiche(ecran& e) const;
  // The band for each of its passes, breaking the page when it does not fit.
  void AfficheRepetitions(ecran& e) const;

  // Services for the shapes, through the report.
  bool modeConception() const;
  // The column's value in the current row; its name in brackets without a
  // view.
  Variant getFromVue(std::wstring const& colonne) const;
  int getPageCourante() const;
  int getPagesTotales() const;
  // The row counter of the band reached by following master bands from this
  // one; a chain that comes back on itself stops at the first band met
  // twice.
  int getCompteur() const;
  // The names of the data-bound texts of the master band (of this band
  // without one), in drawing order: what an operation may be linked to.
  std::vector<std::wstring> LiensPossibles() const;

 private:
  // The page count saves and restores the counters and passes it moves.
  friend class etat;

  void chargeParametres(params::param& p);
  bande const* maitre() const;

  std::wstring nom_;
  std::uint64_t hauteur_ = 0;
  bool sautPage_ = false;
  type_bande type_;
  std::wstring groupKey_;
  int masterBand_ = -1;
  int groupHeader_ = -1;
  int groupFooter_ = -1;
  // Changed while the band is drawn.
  mutable int compteur_ = 0;
  int repetitions_ = 0;
  mutable int passe_ = 0;
  std::vector<std::unique_ptr<forme>> formes_;
  etat* rapport_;
};

}  // namespace zyl::etats
