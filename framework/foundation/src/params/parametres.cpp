/*
 * Keeps at most one settings set open for the whole process, in a static holder. get reuses the
 * open set when the path names the same file; otherwise it saves and drops the old set, then loads
 * a new one whose type is picked from the file extension. save writes the set, release writes and
 * drops it, and the holder writes it back at program exit.
 */
#include "zyl/params/parametres.h"

#include <memory>

#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/params/fabrique.h"
#include "zyl/params/param.h"
#include "zylwin/paths.h"

namespace zyl::params {

namespace {

struct Ouvert {
  std::unique_ptr<param> jeu;
  std::wstring fichier;

  Ouvert() = default;
  Ouvert(Ouvert const&) = delete;
  Ouvert& operator=(Ouvert const&) = delete;

  // At the end of the program: the set goes back to its file. Nothing can
  // be reported any more, so a failure is dropped.
  ~Ouvert() {
    if (!jeu) return;
    try {
      jeu->Save(fichier);
    } catch (...) {
    }
  }
};

Ouvert& ouvert() {
  static Ouvert o;
  return o;
}

param& jeuOuvert() {
  Ouvert& o = ouvert();
  if (!o.jeu) throw except::ZYLException(L"Erreur", L"Aucun fichier de paramètres n'est ouvert", L"");
  return *o.jeu;
}

}  // namespace

param* Parametres::get(std::wstring const& fichier, observateur* obs) {
  Ouvert& o = ouvert();
  // Native paths are compared, so two spellings of one file share the set. If Load throws, the
  // previous set has already been released and the holder stays empty.
  if (!o.jeu || zylwin::nativePath(o.fichier) != zylwin::nativePath(fichier)) {
    release();
    std::unique_ptr<param> jeu(Fabrique::Cree(FileUtils::Extension(fichier)));
    jeu->Load(fichier);
    o.jeu = std::move(jeu);
    o.fichier = fichier;
  }
  if (obs != nullptr) o.jeu->abonne(obs);
  // Every caller starts at the root, whatever section an earlier caller left open.
  o.jeu->EndAllSections();
  return o.jeu.get();
}

void Parametres::release() {
  Ouvert& o = ouvert();
  if (!o.jeu) return;
  // Taken out of the holder before Save, so a Save that throws leaves the holder empty and the
  // exit-time save does not retry it.
  std::unique_ptr<param> const jeu = std::move(o.jeu);
  std::wstring const fichier = std::move(o.fichier);
  o.fichier.clear();
  jeu->Save(fichier);
}

void Parametres::save() { jeuOuvert().Save(ouvert().fichier); }

std::wstring Parametres::file() {
  jeuOuvert();
  return ouvert().fichier;
}

void Parametres::reinitialisePourTest() {
  ouvert().jeu.reset();
  ouvert().fichier.clear();
}

}  // namespace zyl::params
