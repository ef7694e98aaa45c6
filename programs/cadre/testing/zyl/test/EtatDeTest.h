// Test support of the programs that print: a report definition of one
// 100 x 150 mm page per row, on a named printer, holding a field of the
// row as text and, when asked, as a Code 128 bar code.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "zyl/etats/BarCode.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/bande.h"
#include "zyl/etats/police.h"
#include "zylwin/text.h"

namespace zyl::test {

inline void ecritEtatParLigne(std::filesystem::path const& fichier, std::wstring const& imprimante,
                              std::wstring const& champ, bool codeBarres) {
  etats::EtatVCL e(L"", nullptr);
  e.setLargeurEnMM(100);
  e.setHauteurEnMM(150);
  e.setImprimante(imprimante);
  e.setTitre(L"Document");
  etats::bande& b = e.AjouteBandeNormale(L"Bande0");
  b.setHauteurEnMM(148);
  auto texte = std::make_unique<etats::ObjText>(&b, L"texte");
  texte->setPositionEnMM(5, 5);
  texte->setTailleEnMM(90, 10);
  texte->setFont(etats::police(L"Arial", 12, 0));
  texte->ReadLine(champ);
  b.AjouteForme(std::move(texte));
  if (codeBarres) {
    auto code = std::make_unique<etats::BarCode>(&b, L"code");
    code->setPositionEnMM(5, 30);
    code->setTailleEnMM(80, 25);
    code->setTypeCB(L"128");
    code->ReadLine(champ);
    b.AjouteForme(std::move(code));
  }
  e.Sauve(zylwin::utf8VersWide(fichier.string()));
}

}  // namespace zyl::test
