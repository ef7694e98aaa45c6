// SListView: the list view as forms place it: pale blue selection, items
// 7 pixels apart on lines 3 pixels apart.
#pragma once

#include "hurnet/customlistview.h"

class SListView : public SCustomListView {
 public:
  explicit SListView(vcl::TComponent* owner);
  ~SListView() override;
};

namespace Listview {
// Offers SListView on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Listview
