/*
 * Picks a printer for a report and prints the report on it. The printer name comes from the
 * argument if there is one, otherwise from the report itself, and finally from the
 * General/Imprimante parameter. An empty result, or a name absent from the printer list, raises
 * BadPrinter. Imprime selects the printer and builds an EcranPrinter, which starts the document.
 * It then draws the report through Affiche, records the send step and ends the document. A failure
 * while drawing aborts the job and leaves as a ZYLException.
 */
#include "zyl/etats/EtatVCL.h"

#include <csignal>
#include <exception>

#include "vcl/graphics/Printer.h"
#include "zyl/chemins.h"
#include "zyl/etats/EcranPrinter.h"
#include "zyl/except.h"
#include "zylwin/except.h"
#include "zyl/log.h"
#include "zyl/observateur.h"
#include "zyl/pannes.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zylwin/text.h"

namespace zyl::etats {

std::wstring imprimanteParDefaut() {
  // The file is fetched for this one reading and no pointer to it is kept.
  params::param* const p = params::Parametres::get(chemins::fichierParams());
  p->StartSection(L"General");
  // An absent key yields whatever ReadValue returns for it, and nomImprimante rejects an empty
  // name.
  std::wstring nom = p->ReadValue(L"Imprimante");
  p->EndSection();
  return nom;
}

std::wstring EtatVCL::imprimanteDeLEtat(etat const& e) {
  std::wstring const nom = e.getImprimante();
  return nom.empty() ? imprimanteParDefaut() : nom;
}

EtatVCL::EtatVCL(std::wstring const& fichier, observateur* obs) : etat(fichier, obs) {}

EtatVCL::~EtatVCL() = default;

std::wstring EtatVCL::nomImprimante(std::wstring const& imprimante) const {
  std::wstring const nom = imprimante.empty() ? imprimanteDeLEtat(*this) : imprimante;
  // Reached only when the argument, the report's printer and the parameter are all empty.
  if (nom.empty()) throw except::BadPrinter(nom);
  return nom;
}

void EtatVCL::VerifieImprimante(std::wstring const& imprimante) const {
  std::wstring const nom = nomImprimante(imprimante);
  if (vcl::Printer()->IndexOf(nom) < 0) throw except::BadPrinter(nom);
}

int EtatVCL::ChoisisImprimante(std::wstring const& imprimante) const {
  std::wstring const nom = nomImprimante(imprimante);
  // Tells the observer which printer is being chosen before the lookup, so the message appears
  // even when the lookup then fails.
  Message(MsgObs(L"Choix de " + nom));
  vcl::TPrinter* const printer = vcl::Printer();
  int const index = printer->IndexOf(nom);
  if (index < 0) throw except::BadPrinter(nom);
  printer->SetPrinterIndex(index);
  // The report's own copy count is written into the device mode later, by EcranPrinter from
  // getNbCopies.
  printer->SetCopies(1);
  printer->SetTitle(getTitre());
  return index;
}

void EtatVCL::Imprime(std::wstring const& imprimante) const {
  int const index = ChoisisImprimante(imprimante);
  vcl::TPrinter* const printer = vcl::Printer();
  try {
    // Building the device calls BeginDoc, so from here on every failure has to Abort the job.
    EcranPrinter device(index, getLargeurEnMM(), getHauteurEnMM(), getFormatPapier(), getNbCopies());
    log::info(L"Impression de " + getFichier() + L" sur l'imprimante " + device.nomImprimante());
    // Test builds: the system asks the program to stop while the document
    // is being drawn, or freezes it there (once: it goes on at SIGCONT).
    if (panne("arret-impression")) std::raise(SIGTERM);
    // The flag is static, so the freeze can happen at most once per process, however many reports
    // are printed.
    static bool gele = false;
    if (!gele && panne("gel-impression")) {
      gele = true;
      std::raise(SIGSTOP);
    }
    Affiche(device);
    suit(EtapeImpression::Envoi);
  } catch (except::ZYLException const&) {
    printer->Abort();
    throw;
  } catch (std::exception const& e) {
    printer->Abort();
    log::error(L"Impression de " + getFichier() + L" interrompue : " + zylwin::utf8VersWide(e.what()));
    throw except::ZYLException(L"Erreur lors de l'impression de l'état", L"erreur inconnue", L"");
  } catch (...) {
    printer->Abort();
    throw except::ZYLException(L"Erreur lors de l'impression de l'état", L"erreur inconnue", L"");
  }
  // EndDoc runs after the device has been destroyed and outside the first try, so a failure here
  // is not followed by Abort. It carries the VCL message and the report's file.
  try {
    printer->EndDoc();
  } catch (vcl::Exception const& e) {
    throw except::ZYLException(L"Erreur lors de l'impression de l'état", e.Message, getFichier());
  }
}

}  // namespace zyl::etats
