// Internal to the module's forms: the pieces their layouts repeat, built in
// code as a stored layout would give them.
#pragma once

#include <string>

#include "vcl/controls/AlignLayout.h"

namespace vcl {
class TComponent;
class TWinControl;
}  // namespace vcl

class SButton;
class SButtonGlyph;
class SComboBox;
class SCustomEdit;
class SEdit;
class SLabel;
class SLightClickableLabel;
class SPanel;
class SSmartControl;

namespace zyl::chargeur::construction {

// Left and right margins of an entry row: its caption stands in the left
// one.
inline constexpr int kMargeLegende = 100;
inline constexpr int kMargeDroite = 16;

// A plain white panel without caption; `hauteur` 0 keeps its own.
SPanel* panneauBlanc(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, vcl::TAlign align,
                     int hauteur);
// A footer button: bold Tahoma, hand cursor, 75 wide, kept a few pixels
// from its neighbours.
SButton* bouton(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                std::wstring const& libelle, vcl::TAlign align);
// A sort-direction button of a list bar: a dark triangle pointing up
// (ascending) or down on the transparent colour, 27 pixels square, aligned
// to the right.
SButtonGlyph* flecheTri(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, bool haut);
// A filter of a list bar in Tahoma 8 with its grey hint, `largeur` wide,
// aligned to the left with margins of 4 and 3 pixels.
SComboBox* filtre(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                  std::wstring const& filigrane, int largeur);
SEdit* filtreTexte(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                   std::wstring const& filigrane, int largeur);
// A caption in Tahoma 8 on the left of a control, following it.
SLabel* legende(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, std::wstring const& texte,
                SSmartControl* champ);
// A clickable link in Tahoma 8 with the hand cursor, aligned with margins
// of 8 pixels on each side.
SLightClickableLabel* lien(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                           std::wstring const& texte, vcl::TAlign align);
// Entry rows: aligned to the top of the parent with the margins above, in
// Tahoma 8, the caption on their left as buddy (named "Lbl" + name).
SEdit* edition(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
               std::wstring const& legende);
SComboBox* liste(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                 std::wstring const& legende);
// A section title (bold) aligned to the top.
SLabel* titreSection(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                     std::wstring const& texte);
// The red "*" on the right of a mandatory field.
SLabel* etoile(vcl::TComponent* owner, vcl::TWinControl* parent, SSmartControl* champ);
// The footer line "Les champs marqués d'une * sont obligatoires." in a
// panel of its own at the bottom of the parent.
SPanel* noteObligatoire(vcl::TComponent* owner, vcl::TWinControl* parent);

// The edit's maximum length: the width of the column on the default
// connection; a width of 0 or less (no limit known) keeps the edit's own.
void limite(SCustomEdit* champ, std::wstring const& table, std::wstring const& colonne);
// The height the visible children of an auto-sized parent take, aligned
// to the top or the bottom, margins and the parent's border width included.
int hauteurContenu(vcl::TWinControl const* parent);

}  // namespace zyl::chargeur::construction
