#include "hurnet/checkablelabel.h"

using namespace vcl;

SCheckableLabel::SCheckableLabel(TComponent* owner) : SCustomCheckableLabel(owner) { TControl::SetAutoSize(false); }

SCheckableLabel::~SCheckableLabel() = default;
