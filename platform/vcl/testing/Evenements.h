// Real input events for the layer's controls: mouse and keys go through
// Qt's window-system path (the window, then the widget under the pointer or
// the focus widget), as a user's would. Coordinates are in the control's
// client coordinates; graphic controls are reached through their parent.
#pragma once

#include <Qt>

#include <string>

namespace vcl {
class TControl;
}  // namespace vcl

namespace vcl::test {

void Clic(TControl* c, int x, int y, Qt::MouseButton bouton = Qt::LeftButton,
          Qt::KeyboardModifiers modificateurs = Qt::NoModifier);
void DoubleClic(TControl* c, int x, int y, Qt::MouseButton bouton = Qt::LeftButton);
void Enfonce(TControl* c, int x, int y, Qt::MouseButton bouton = Qt::LeftButton);
void Relache(TControl* c, int x, int y, Qt::MouseButton bouton = Qt::LeftButton);
void Deplace(TControl* c, int x, int y);
// Moves the pointer out of every window of the application.
void SortDesFenetres();
// A wheel turn over the control: delta 120 per notch, positive away from
// the user.
void Molette(TControl* c, int x, int y, int delta);
// A key (Qt::Key_...) pressed and released on the focus widget.
void Touche(int cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier);
void ToucheEnfoncee(int cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier);
void ToucheRelachee(int cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier);
// Types the text on the focus widget: ASCII characters as their keys, other
// characters of the basic plane as key events carrying them.
void Tape(const std::wstring& texte);

}  // namespace vcl::test
