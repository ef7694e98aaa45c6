// Internal to the framework's forms: the controls their layouts repeat,
// built in code as the stored layouts would give them.
#pragma once

#include <string>

#include "vcl/controls/AlignLayout.h"

namespace vcl {
class TComponent;
class TWinControl;
}  // namespace vcl

class SButton;
class SButtonGlyph;
class SPanel;

namespace zyl::ihm::construction {

// A footer button: bold Tahoma, hand cursor, 75 wide.
SButton* bouton(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                std::wstring const& libelle, vcl::TAlign align, bool arretTab = true);
// A plain white panel without caption; `hauteur` 0 keeps its own.
SPanel* panneauBlanc(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, vcl::TAlign align,
                     int hauteur);

// The maximise glyph button of a title strip, left of its close glyph.
SButtonGlyph* boutonMaximiser(vcl::TComponent* owner, SPanel* titre, SButtonGlyph* fermeture);

}  // namespace zyl::ihm::construction
