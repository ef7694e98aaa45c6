// What the address web service's operations (webapi.h) make of an answer's
// body, apart from the request: the features' "properties" objects in
// order, those lacking a member the reading uses skipped. A body that is
// not JSON throws except::ZYLException; JSON that is no feature collection
// gives nothing.
#pragma once

#include <string>

#include "zyl/webapi.h"

namespace zyl::reponseWebAPI {

// WebAPI::chargeListeCPVille's pairs.
WebAPI::Paires communes(std::string const& corps);
// WebAPI::chargeListeAdresse's pairs, the street number (may be empty) put
// in front of each.
WebAPI::Paires voies(std::string const& corps, std::wstring const& numero);
// WebAPI::chargeListe's pairs.
WebAPI::Paires liste(std::string const& corps, std::wstring const& departement, bool majuscules);
// WebAPI::chargeChamp's text.
std::wstring champ(std::string const& corps, std::string const& membre);
// The first feature with a text "name" and a numeric "score": its name
// replaces the text when the score is at least 0.6; true when there is such
// a feature.
bool nomFiable(std::string const& corps, std::wstring& texte);

}  // namespace zyl::reponseWebAPI
