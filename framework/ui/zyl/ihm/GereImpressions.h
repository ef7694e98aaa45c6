// Printing a report from a form: the printer is tried by name; a printer
// the machine does not know opens the print settings over the parent so
// that the user can choose one (the print is not retried); any other
// failure of the framework is shown in a message over the parent. Other
// exceptions pass.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

namespace vcl {
class TWinControl;
}

namespace zyl::etats {
class etat;
}

namespace zyl::ihm::GereImpressions {

void Imprime(vcl::TWinControl* parent, boost::shared_ptr<etats::etat> etat, std::wstring const& imprimante);

}  // namespace zyl::ihm::GereImpressions
