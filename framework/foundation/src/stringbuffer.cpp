/*
 * Writes each message as one line on its stream; progress and cancel do nothing.
 */
#include "zyl/stringbuffer.h"

namespace zyl {

void StringBuffer::Message(MsgObs const& message) const { flux << message.texte << L'\n'; }

void StringBuffer::Avancement(int) {}

void StringBuffer::Annule() {}

}  // namespace zyl
