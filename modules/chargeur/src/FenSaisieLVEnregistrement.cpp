// The note entry form's checks and saving: the note and its parcels stored,
// their labels printed, the list values remembered, the typed address kept.
#include "zyl/chargeur/FenSaisieLV.h"

#include <cstdint>
#include <cwctype>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "AdressesFigees.h"
#include "Garde.h"
#include "LectureReference.h"
#include "SaisieAdresse.h"
#include "hurnet/button.h"
#include "hurnet/checkbox.h"
#include "hurnet/combobox.h"
#include "hurnet/datepicker.h"
#include "hurnet/edit.h"
#include "hurnet/listview.h"
#include "hurnet/spinedit.h"
#include "vcl/system/DateTime.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chargeur/Etiquettes.h"
#include "zyl/chargeur/Poids.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/Listes.h"
#include "zyl/ihm/Statut.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/params/chargeur.h"

namespace ch = zyl::params::chargeur;
using zyl::Variant;
using zyl::bd::Bdd;

namespace {

// The object of the selected item; a combo without one names what is
// missing rather than handing on a null handle.
boost::shared_ptr<zyl::metier::Objet> objetChoisi(SComboBox const* combo, wchar_t const* quoi) {
  auto objet = zyl::ObjetDe(combo->GetItems(), combo->GetItemIndex());
  if (!objet) throw std::invalid_argument("aucun objet choisi : " + zyl::toUtf8(quoi));
  return objet;
}

// The delivery address as the fields give it back (the consignee's stored
// one where the clerk left them alone) into an address object, or into a
// note's fields of that prefix; its label and tag aside.
void copieAdresseTapee(zyl::chargeur::SaisieAdresse::Adresse const& tapee, zyl::metier::Objet& a,
                       std::wstring const& prefixe = {}) {
  for (auto const& [nom, valeur] : tapee.champs()) a.set(prefixe + nom, Variant(valeur));
}

// What the status line says of a saved note: its number, which its parcels
// carry.
std::wstring noteEnregistree(zyl::metier::ListeObjets const& conteneurs) {
  std::wstring const numero = conteneurs.empty() ? std::wstring() : conteneurs.front()->get(L"lv_numero").Chaine();
  return L"Lettre de voiture " + (numero.empty() ? std::wstring() : numero + L" ") + L"enregistrée.";
}

}  // namespace

// ==================================================================== saving

void TFSaisieLV::ValiderClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    verifie();
    if (VD->GetValue() > 0) {
      zyl::ihm::Dialogues::Question(
          this, L"Avertissement",
          L"La saisie d'une valeur déclarée peut entraîner une surfacturation. Voulez-vous continuer ?",
          vcl::TNotifyEvent(this, &TFSaisieLV::enregistre), vcl::TNotifyEvent(), L"oui", L"non");
    } else {
      enregistre(this);
    }
  });
}

void TFSaisieLV::verifie() {
  bool const operateurObligatoire = ch::operateurObligatoire();
  bool const referenceObligatoire = ch::referenceObligatoire();
  // Each refusal names its field: the message opens beside it.
  auto const refuse = [](vcl::TControl const* champ, std::wstring const& message) {
    throw zyl::chargeur::RefusChamp(champ, message);
  };
  if (operateurObligatoire && Operateur->Text().empty()) refuse(Operateur, L"L'opérateur est obligatoire.");
  if (referenceObligatoire && Reference->Text().empty() && References->GetItems()->Count() == 0) {
    refuse(Reference, L"Une référence est obligatoire.");
  }
  if (Destinataire->GetItemIndex() == -1) refuse(Destinataire, L"Un destinataire est obligatoire.");
  if (AdresseLigne1->Text().empty()) refuse(AdresseLigne1, L"La ligne d'adresse est obligatoire.");
  if (utiliseBAN && AdressePays->Text() == L"fr") {
    if (!zyl::utils::ListeVilles::EstUnCp(AdresseVille->Text().substr(0, 5))) {
      refuse(AdresseVille, L"Le code postal est obligatoire.");
    }
  } else if (!zyl::chargeur::SaisieAdresse::villeConnue(AdresseVille->Text())) {
    // A town of a country without a city file cannot be found: the clerk
    // is told which file is missing.
    std::wstring const sansFichier = saisie_->villeSansFichier();
    refuse(AdresseVille, sansFichier.empty() ? std::wstring(L"La ville est obligatoire.") : sansFichier);
  }
  // The note's frozen copy and the book take the postcode and the town
  // within their columns: with the service, "69002123456 LYON" passed as a
  // postcode, and the save failed with the server's raw text.
  if (std::wstring const tropLarge = zyl::chargeur::SaisieAdresse::refusLargeur(
          saisie_->lue(), {L"adressestatique", L"adresse"}, L"Le code postal est obligatoire.");
      !tropLarge.empty()) {
    refuse(AdresseVille, tropLarge);
  }
  if (AdressePays->Text().empty()) refuse(AdressePays, L"Le pays est obligatoire.");
  // Only a date chosen is sent, so only a date chosen is checked: a form
  // left open overnight still saves for a sender who cannot see the date.
  if (!DateCloturePrevue->Text().empty() && vcl::DateOf(DateCloturePrevue->GetDate()) < vcl::Date()) {
    refuse(DateCloturePrevue, L"La date de clôture prévue doit être supérieure ou égale à la date du jour.");
  }
}

void TFSaisieLV::enregistre(vcl::TObject*) {
  if (lignesColis.empty()) AjouterClick(Ajouter);
  auto const base = Bdd::BD();
  try {
    // The label report is looked up before the parcels are stamped: one
    // that cannot be found leaves them unprinted, for a later print, and
    // its error is shown once the note is stored (its parcels, read
    // unstamped, then only give the note's number to the status line).
    zyl::chargeur::ModeleEtiquettes const etiquettes;
    base->BeginTransaction();
    // A note another session holds (an import of the sender's file, a
    // workstation cut off) is waited for a bounded time, then the clerk is
    // told why, with nothing stored and the form as it was.
    zyl::metier::ListeObjets const conteneurs = zyl::bavrin::attente::borne(base, L"rien n'a été enregistré", [&] {
      int const id = creeLv();
      return etiquettes.trouve() ? zyl::bavrin::conteneur::nonImprimes(base, id)
                                 : zyl::bavrin::conteneur::Liste(base, id);
    });
    base->Commit();
    // Stored from here: the clerk is told before the labels print.
    zyl::ihm::statut::annonce(noteEnregistree(conteneurs));
    imprimeEtiquettes(etiquettes, conteneurs);
    memoriseValeurs();
    proposeEnregistrementAdresse();
  } catch (zyl::except::ZYLException const& e) {
    zyl::ihm::Dialogues::Message(this, e.getTitre(), e.getMessage(), vcl::TNotifyEvent());
    base->Rollback();
  } catch (...) {
    zyl::log::error(L"Enregistrement de la lettre de voiture : erreur inconnue");
    zyl::ihm::Dialogues::Message(this, L"Erreur", L"Une erreur inconnue est survenue.", vcl::TNotifyEvent());
    base->Rollback();
  }
}

std::set<std::wstring> TFSaisieLV::options() const {
  std::set<std::wstring> codes;
  if (LivSamedi->Checked()) codes.insert(L"LSA");
  if (LivHayon->Checked()) codes.insert(L"HAY");
  if (LivSurChantier->Checked()) codes.insert(L"CHA");
  return codes;
}

int TFSaisieLV::creeLv() {
  auto const expedition = objetChoisi(AdresseExpedition, L"adresse d'expédition");
  auto const destinataire = objetChoisi(Destinataire, L"destinataire");
  auto const flux = objetChoisi(Flux, L"flux");
  zyl::chargeur::poidsTotal(lignesColis);

  zyl::bavrin::lv note(Bdd::BD(), true);
  note.colis = lignesColis;
  for (auto const* champ : {L"libelle", L"reference", L"nomcomplet", L"ligne1", L"ligne2", L"ligne3", L"ligne4",
                            L"codepostal", L"ville", L"pays", L"telephone"}) {
    std::wstring const nom = std::wstring(champ) == L"nomcomplet" ? L"nom" : champ;
    note.set(L"expediteur_" + nom, expedition->get(champ));
  }
  note.set(L"destinataire_reference", destinataire->get(L"reference"));
  note.set(L"destinataire_nom", destinataire->get(L"nomcomplet"));
  note.set(L"destinataire_telephone", destinataire->get(L"telfixe"));
  note.set(L"destinataire_libelle", Variant(Adresse->Text()));
  copieAdresseTapee(saisie_->lue(), note, L"destinataire_");
  note.set(L"destinataire_tag", Variant(AdresseTag->Text()));
  note.set(L"message", Variant(Message->Text()));
  note.set(L"instructions", Variant(Instructions->Text()));
  note.set(L"contreremboursement", Variant(CR->GetValue()), Variant::tMonnaie);
  note.set(L"valeurdeclaree", Variant(VD->GetValue()), Variant::tMonnaie);
  note.set(L"portdu", Variant(PortDu->Checked()), Variant::tBooleen);
  note.set(L"flux_libelle", flux->get(L"libelle"));
  note.set(L"flux_impression", flux->get(L"impression"));
  if (!DateCloturePrevue->Text().empty()) note.set(L"dateclotureprevue", Variant(DateCloturePrevue->Text()));

  // Each read as a reference typed in its field: a parcel's tag "CMD 123",
  // or one with a non-breaking hyphen, went in as it came, where the field
  // gives "CMD123" and the hyphen: one order stored as two references.
  std::set<std::wstring> references;
  auto const ajoute = [&references](std::wstring const& texte) {
    std::wstring reference = zyl::chargeur::litReference(texte);
    if (!reference.empty()) references.insert(std::move(reference));
  };
  ajoute(Reference->Text());
  for (int i = 0; i < References->GetItems()->Count(); ++i) ajoute(References->GetItems()->Strings(i));
  if (ch::tag2Ref()) {
    for (auto const& g : lignesColis) ajoute(g.tag);
  }
  note.setReferences(references);
  note.setOptions(options());
  return zyl::chargeur::insereNote(note);
}

void TFSaisieLV::imprimeEtiquettes(zyl::chargeur::ModeleEtiquettes const& etiquettes,
                                   std::vector<boost::shared_ptr<zyl::metier::Objet>> const& conteneurs) {
  try {
    etiquettes.imprime(conteneurs);
  } catch (...) {
    reinitialise();
    throw;
  }
}

void TFSaisieLV::memoriseValeurs() {
  zyl::chargeur::garde(this, [this] {
    auto const moi = zyl::bavrin::expediteur::Moi(Bdd::BD());
    zyl::bavrin::attente::borne(Bdd::BD(), L"les listes de l'expéditeur sont restées telles quelles", [&] {
      moi->ajouteMarchandise(Marchandise->Text());
      moi->ajouteOperateur(Operateur->Text());
      moi->ajouteInstruction(Instructions->Text());
    });
  });
}

// ===================================================== keeping the address

void TFSaisieLV::proposeEnregistrementAdresse() {
  auto const choisie = zyl::ObjetDe(Adresse->GetItems(), Adresse->GetItemIndex());
  if (!choisie) {
    zyl::ihm::Dialogues::Question(this, L"Ajout d'une adresse",
                                  L"Vous avez saisi une nouvelle adresse. Voulez-vous l'enregistrer ?",
                                  vcl::TNotifyEvent(this, &TFSaisieLV::demandeLibelleAdresse),
                                  vcl::TNotifyEvent(this, &TFSaisieLV::refuseEnregistrementAdresse), L"oui", L"non");
    return;
  }
  // Compared as texts, in this order; the label and the tag are not. The
  // fields left alone give the stored values back: only what the clerk
  // changed differs.
  zyl::chargeur::SaisieAdresse::Adresse const tapee = saisie_->lue();
  zyl::metier::Objet const& a = *choisie;
  bool const identique = a.get(L"ligne1") == Variant(tapee.ligne1) && a.get(L"ligne2") == Variant(tapee.ligne2) &&
                         a.get(L"ligne3") == Variant(tapee.ligne3) && a.get(L"ligne4") == Variant(tapee.ligne4) &&
                         Variant(a.get(L"codepostal").Chaine() + L" " + a.get(L"ville").Chaine()) ==
                             Variant(tapee.texteVille) &&
                         a.get(L"pays") == Variant(tapee.pays);
  if (identique) {
    reinitialise();
    return;
  }
  zyl::ihm::Dialogues::Question(this, L"Modification de l'adresse",
                                L"Vous avez modifié l'adresse. Voulez-vous enregistrer les modifications ?",
                                vcl::TNotifyEvent(this, &TFSaisieLV::enregistreModificationAdresse),
                                vcl::TNotifyEvent(this, &TFSaisieLV::refuseEnregistrementAdresse), L"oui", L"non");
}

void TFSaisieLV::demandeLibelleAdresse(vcl::TObject*) {
  std::wstring const initial = Adresse->GetItemIndex() == -1 ? Adresse->Text() : std::wstring();
  // At most the label's column: a longer one was refused by the server
  // with its raw text, and the saved note stayed on the form. Cancelled,
  // the prompt empties the form as "non" does: the note is stored.
  int const largeur = Bdd::BD()->largeurMax(L"adresse", L"libelle");
  zyl::ihm::Dialogues::Saisie(this, L"Nouvelle adresse", L"Veuillez saisir le libellé de la nouvelle adresse :",
                              zyl::ihm::RappelTexte(this, &TFSaisieLV::enregistreNouvelleAdresse), initial,
                              largeur > 0 ? static_cast<std::uint64_t>(largeur) : 65536,
                              vcl::TNotifyEvent(this, &TFSaisieLV::refuseEnregistrementAdresse));
}

// The note is saved: a form left filled was saved again by the next
// "Valider", its parcels grouped onto the same note with a second label.
void TFSaisieLV::refuseEnregistrementAdresse(vcl::TObject*) { reinitialise(); }

void TFSaisieLV::enregistreNouvelleAdresse(std::wstring const& libelle) {
  gardeAdresse(L"La lettre de voiture est enregistrée, mais l'adresse n'a pas été ajoutée au carnet", [&] {
    auto const destinataire = objetChoisi(Destinataire, L"destinataire");
    zyl::bavrin::adresse adresse(Bdd::BD(), true);
    copieAdresseTapee(saisie_->lue(), adresse);
    adresse.set(L"idtiers", destinataire->get(L"id"));
    adresse.set(L"libelle", Variant(libelle));
    adresse.insert();
  });
}

void TFSaisieLV::enregistreModificationAdresse(vcl::TObject*) {
  gardeAdresse(L"La lettre de voiture est enregistrée, mais l'adresse du carnet n'a pas été modifiée", [&] {
    auto const adresse = objetChoisi(Adresse, L"adresse");
    copieAdresseTapee(saisie_->lue(), *adresse);
    adresse->set(L"libelle", Variant(Adresse->Text()));
    adresse->update();
  });
}

void TFSaisieLV::gardeAdresse(std::wstring const& echec, std::function<void()> const& enregistrement) {
  std::wstring raison;
  try {
    // An address another session holds is waited for a bounded time.
    zyl::bavrin::attente::borne(Bdd::BD(), L"le carnet est resté tel quel", enregistrement);
  } catch (zyl::except::BDException const& e) {
    // The server's own text ("value too long for type character
    // varying(50)") is for the log, where the error wrote it.
    raison = e.getEtatSQL() == L"22001" ? L"un de ses champs est trop long pour le carnet."
                                         : L"la base de données l'a refusée ou n'a pas répondu (voir le journal).";
  } catch (zyl::except::ZYLException const& e) {
    raison = e.getMessage();
    // Who held the address, as the rest of the sentence.
    if (std::wstring(e.getTitre()) == L"Attente dépassée" && !raison.empty()) raison[0] = std::towlower(raison[0]);
  }
  // Recorded or not, the note is stored: the form is emptied as after a
  // recording, else the next "Valider" stored its parcels a second time.
  zyl::chargeur::garde(this, [this] { reinitialise(); });
  if (!raison.empty()) {
    zyl::ihm::Dialogues::Message(this, L"Erreur", echec + L" : " + raison, vcl::TNotifyEvent());
  }
}
