// Contacts notified of a sender's deliveries in progress (telephone
// numbers or e-mail addresses). Each contact text is stored once, in table
// "contactprevenirencours" (id, contact, unique), and linked to senders
// through "contactprevenirencoursexpediteur" (idexpediteur,
// idcontactprevenirencours, unique pair). An object is one link, as the
// view "vuecontactprevenirencours" gives it: idexpediteur and
// contactprevenirencours_contact.
//
// A valid contact is a text that is not empty and is, as it stands, a
// French telephone number (numeroTelephone::isNumeroValide: no blanks nor
// dots) or an e-mail address (StringUtils::isEmail). The operations that
// test it send nothing and raise nothing for an invalid one.
//
// Statements run on the object's connection or on the one given, in the
// caller's transaction if any; texts are escaped, ids written as whole
// numbers. Lists of senders are business objects whose field "id" is the
// sender's id; an empty list gives "IN ()", which the database refuses:
// the error reaches the caller. No operation deletes a contact row, and
// none changes the object's fields.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class prevenirencours : public metier::Objet {
 public:
  using Liste = std::vector<boost::shared_ptr<prevenirencours>>;

  prevenirencours(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~prevenirencours() override;

  // Whether the text is a valid contact (above).
  static bool estContactValide(std::wstring const& contact);

  // Every distinct contact text of the links, the empty text excepted.
  static std::set<std::wstring> ListeContacts(boost::shared_ptr<bd::Sgbd> const& base);
  // The links of one sender.
  static Liste ListeContactsExpediteur(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur);
  // One object per distinct non-empty contact of these senders, holding
  // only contactprevenirencours_contact.
  static Liste ListeContactsExpediteurs(boost::shared_ptr<bd::Sgbd> const& base,
                                        metier::ListeObjets const& expediteurs);

  // The id of the contact row of that text, created when missing; the
  // text is not tested. The insertion gives way to a row another
  // connection creates meanwhile (ON CONFLICT (contact) DO NOTHING), then
  // the row is read; none throws except::ZYLException ("Erreur", "Contact
  // introuvable après insertion").
  static int insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& contact);
  // Links a valid contact (created when missing) to every sender of the
  // list that exists; existing links stay.
  static void ajouteContactPrevenirEnCoursExpediteurs(boost::shared_ptr<bd::Sgbd> const& base,
                                                      metier::ListeObjets const& expediteurs,
                                                      std::wstring const& contact);
  // Removes the contact's links to these senders; the text is not tested.
  static void supprimeContactPrevenirEnCoursExpediteurs(boost::shared_ptr<bd::Sgbd> const& base,
                                                        metier::ListeObjets const& expediteurs,
                                                        std::wstring const& contact);

  // Stores the object's contact when it is valid (ON CONFLICT (contact) DO
  // NOTHING); 0 in every case.
  int insert() override;
  // Links the object's valid contact, created when missing, to the
  // object's sender.
  void insertContactPrevenirEnCoursExpediteur();
  // Moves the object's sender from its contact to a valid new one (created
  // when missing), in two statements; the old contact row stays. Moving to
  // a contact the sender already has breaks the unique pair.
  void updateContact(std::wstring const& nouveau);
  // Removes the object's link (never the contact row).
  void erase() override;

  // Field "contactprevenirencours_contact".
  std::wstring Label() const override;
  // "contactprevenirencours".
  std::wstring NomType() const override;

 private:
  std::wstring contact() const;
};

}  // namespace zyl::dossan
