/*
 * Wraps Qt's application clipboard for plain text only, calling AssureGui before each access so
 * that a Qt application exists.
 */
#include "vcl/forms/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "vcl/graphics/Gui.h"

namespace vcl {

TClipboard::TClipboard() = default;
TClipboard::~TClipboard() = default;

std::wstring TClipboard::AsText() const {
  AssureGui();
  return QGuiApplication::clipboard()->text().toStdWString();
}

void TClipboard::SetAsText(const std::wstring& text) {
  AssureGui();
  QGuiApplication::clipboard()->setText(QString::fromStdWString(text));
}

bool TClipboard::HasFormat(zylwin::UINT format) const {
  // Only CF_TEXT and CF_UNICODETEXT can answer true, and only when the clipboard holds non-empty
  // text.
  if (format != zylwin::CF_TEXT && format != zylwin::CF_UNICODETEXT) return false;
  AssureGui();
  return !QGuiApplication::clipboard()->text().isEmpty();
}

void TClipboard::Clear() {
  AssureGui();
  QGuiApplication::clipboard()->clear();
}

TClipboard* Clipboard() {
  // Never freed: it may still be used while the last forms are freed.
  static auto* c = new TClipboard;
  return c;
}

}  // namespace vcl
