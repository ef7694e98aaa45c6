/*
 * Checks the tracking-file readers against fuzzer bytes. essaie writes the bytes to a reused
 * temporary file. For the XML formats, lit then compares a streamed walk of the root with a
 * whole-document load, and reads the events both as objects and as batches of flat records,
 * requiring them to agree field by field. For delivery files, the object count must equal the
 * record count, and each report must carry the fixed situation. Every promise goes through exige;
 * a broken one escapes the target.
 */
#include "lecteurs.h"

#include <optional>
#include <string>

#include "zyl/except.h"
#include "zyl/fuzz/cible.h"
#include "zyl/govane/fichierOPL.h"
#include "zyl/govane/fichierZYLTraceReportV1.h"
#include "zyl/govane/fichierZYLTraceV4.h"
#include "zyl/govane/fichierZYLTraceV5.h"
#include "zyl/test/SgbdMuet.h"
#include "zylwin/except.h"
#include "zylwin/xml.h"

namespace zyl::fuzz {

namespace {

// Runs its setup once per process, through the static's initialiser; later calls only read the
// flag.
void prepare() {
  static bool const fait = [] {
    logDiscret();
    test::SgbdMuet::enregistre();
    return true;
  }();
  (void)fait;
}

// The error of a reading of the document, or none.
template <class Lecture>
std::optional<std::pair<std::wstring, std::int64_t>> erreurDe(Lecture&& lecture) {
  // Only the XML parse error becomes a value; any other exception leaves through the caller.
  try {
    lecture();
    return std::nullopt;
  } catch (vcl::EDOMParseError const& e) {
    return std::make_pair(e.Reason, e.FilePos);
  }
}

template <class Lecteur>
void lit(std::wstring const& chemin, bool (*test)(std::wstring const&)) {
  // Taken before any reading, so that a later parse error is a broken promise only when the test
  // accepted the file.
  bool const duFormat = test(chemin);
  // The readers walk the document run by run: they accept and refuse what
  // its whole loading accepts and refuses, with the same error, and see
  // the same children.
  int enfants = 0;
  auto const parParcours = erreurDe([&] {
    zylwin::xml::parcourtRacine(chemin, [&](zylwin::xml::Element) { return ++enfants, true; }, 7);
  });
  int enfantsEntiers = 0;
  auto const parDocument = erreurDe([&] {
    zylwin::xml::Document document;
    document.charge(chemin);
    enfantsEntiers = document.racine().nombreEnfants();
  });
  exige(parParcours == parDocument, "le parcours du document donne l'erreur de son chargement entier");
  // When the loading fails, the walk may have seen only part of the children, so the counts are
  // compared only for a document that loads.
  exige(parDocument || enfants == enfantsEntiers, "le parcours du document voit les enfants de sa racine");
  try {
    // traces and lit each read the file anew; the index i below pairs the nth record with the nth
    // object, in reading order.
    metier::ListeObjets const liste = Lecteur(chemin).traces();
    for (auto const& evenement : liste) {
      exige(evenement->EstNouveau(), "un événement lu est nouveau");
      exige(evenement->get(L"situation").Chaine().size() == 3, "la situation a trois caractères");
      exige(evenement->get(L"justification").Chaine().size() <= 3, "la justification a au plus trois caractères");
    }
    // The flat records are the objects' fields.
    std::size_t i = 0;
    Lecteur(chemin).lit([&](std::span<govane::EvenementFichier const> paquet) {
      exige(!paquet.empty() && paquet.size() <= govane::taillePaquet, "un paquet a de un à taillePaquet événements");
      for (govane::EvenementFichier const& e : paquet) {
        exige(i < liste.size(), "autant d'enregistrements que d'objets");
        exige(liste[i]->get(L"reference").Chaine() == e.reference && liste[i]->get(L"date").Chaine() == e.date &&
                  liste[i]->get(L"situation").Chaine() == e.situation,
              "un enregistrement porte les champs de son objet");
        ++i;
      }
    });
    exige(i == liste.size(), "autant d'enregistrements que d'objets");
  } catch (except::ZYLException const&) {
  } catch (vcl::EDOMParseError const&) {
    // A ZYLException above is the reader's own refusal of the file and passes silently.
    exige(!duFormat, "un fichier du format est bien formé");
  }
}

}  // namespace

void essaie(Cible c, std::uint8_t const* octets, std::size_t taille) {
  prepare();
  // One file per extension for the whole process, overwritten by each run.
  static Fichier const xml(".xml");
  static Fichier const txt(".txt");
  switch (c) {
    case Cible::ZYLTraceV4:
      lit<fichierZYLTraceV4>(xml.ecrit(octets, taille), &fichierZYLTraceV4::EstUnFichierZYLTraceV4);
      break;
    case Cible::ZYLTraceV5:
      lit<fichierZYLTraceV5>(xml.ecrit(octets, taille), &fichierZYLTraceV5::EstUnFichierZYLTraceV5);
      break;
    case Cible::ZYLTraceReportV1:
      lit<fichierZYLTraceReportV1>(xml.ecrit(octets, taille),
                                   &fichierZYLTraceReportV1::EstUnFichierZYLTraceReportV1);
      break;
    case Cible::OPL: {
      std::wstring const& chemin = txt.ecrit(octets, taille);
      bool const duFormat = fichierOPL::EstUnFichierOPL(chemin);
      metier::ListeObjets const liste = fichierOPL(chemin).traces();
      // The receiver keeps nothing: only the counts in the bilan are checked.
      govane::BilanLecture const bilan = fichierOPL(chemin).lit([](std::span<govane::EvenementFichier const>) {});
      exige(bilan.evenements == liste.size(), "autant d'enregistrements que d'objets");
      // Lines without a note number are left out.
      exige(!duFormat || liste.size() + bilan.ecartes > 0, "un fichier de livraisons donne au moins une ligne");
      for (auto const& r : liste) {
        exige(r->get(L"situation").Chaine() == L"LIV", "situation LIV");
        exige(r->get(L"acteur").Chaine().size() <= 6, "un acteur tient en six caractères");
        exige(!r->get(L"reference").Chaine().empty(), "un compte rendu a un numéro de lettre de voiture");
      }
      break;
    }
  }
}

}  // namespace zyl::fuzz
