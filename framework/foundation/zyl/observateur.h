// The observer pattern of the suite: subjects (databases, parameter files,
// list loaders, reports, child processes) send messages, progress values and
// cancellations to the observers subscribed to them, in subscription order.
#pragma once

#include <string>
#include <vector>

#include "zyl/gere_flux.h"
#include "zyl/variant.h"

namespace zyl {

// A message travelling from a subject to its observers.
class MsgObs : public gere_flux {
 public:
  explicit MsgObs(std::wstring const& texte, Variant const& valeur = Variant());
  MsgObs(MsgObs const&) = default;
  MsgObs& operator=(MsgObs const&) = default;
  virtual ~MsgObs();

  // Writes the text alone, with no line end.
  std::wostream& ToStream(std::wostream& flux) const override;
  // Reads one line (up to the next line feed, which is consumed) into the
  // text.
  std::wistream& FromStream(std::wistream& flux) override;

  std::wstring texte;
  // An optional value that goes with the text; null unless the sender gives one.
  Variant valeur;
};

// What a subject talks to. Observers are never owned nor destroyed through
// this interface; one still subscribed must be removed (sujet::resilie)
// before it dies.
class observateur {
 public:
  virtual void Message(MsgObs const& message) const = 0;
  // A progress value, a percentage (0 to 100) by the convention of all
  // senders.
  virtual void Avancement(int avancement) = 0;
  virtual void Annule() = 0;

 protected:
  observateur() = default;
  observateur(observateur const&) = default;
  observateur& operator=(observateur const&) = default;
  ~observateur() = default;
};

// An observable: the ordered list of its observers, which it does not own.
class sujet {
 public:
  // Appends the observer unless that very pointer is already subscribed.
  void abonne(observateur* obs);
  // Removes the observer; one that is not subscribed is ignored.
  void resilie(observateur* obs);
  // Removes every observer.
  void resilie();

  // Calls Message, or Avancement, on every observer in subscription order,
  // once each. Observers may subscribe and unsubscribe during the call: one
  // that leaves never makes another miss the message, one that is removed
  // before its turn is not called, one that joins is called in its turn.
  void notifie(MsgObs const& message) const;
  void notifie(int avancement) const;

 private:
  template <class Appel>
  void diffuse(Appel&& appel) const;

  std::vector<observateur*> abonnes;
};

}  // namespace zyl
