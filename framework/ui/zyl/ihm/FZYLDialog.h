// TFZYLDialog: the lighter borderless dialog: a title strip with its close
// glyph over a white client framed in blue. The frame is one pixel wide and
// the form keeps it free (BorderWidth 1): aligned rows lie inside it. Its title keeps the stored
// "Titre" until SetCaption names the default base and the given text.
#pragma once

#include <string>

#include "zyl/ihm/CadreFiche.h"

class TFZYLDialog : public zyl::ihm::CadreFiche {
 public:
  explicit TFZYLDialog(vcl::TComponent* owner);
  ~TFZYLDialog() override;

  void SetCaption(std::wstring const& texte);

 protected:
  TFZYLDialog(vcl::TComponent* owner, std::wstring const& nom);
  void Paint() override;
};
