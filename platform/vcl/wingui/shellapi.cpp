/*
 * Forwards Shell_NotifyIconW to a replaceable NotificationArea and keeps its own table of the
 * icons shown, keyed by window and id. Each call copies only the NOTIFYICONDATAW fields its uFlags
 * select into an Icon, and the table changes only once the area has accepted the icon. The default
 * area, ZoneBureau, makes one QSystemTrayIcon per key and turns Qt's activation reasons into mouse
 * messages posted to the icon's window. SetNotificationArea swaps the area and empties the table,
 * so icons from the previous area are no longer known.
 */
#include "vcl/wingui/shellapi.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cwchar>
#include <map>
#include <utility>

#include "vcl/controls/QtBridge.h"
#include "vcl/forms/Application.h"
#include "vcl/graphics/Gui.h"
#include "vcl/wingui/user.h"

namespace zylwin {

NotificationArea::~NotificationArea() = default;

// The icon id goes in WParam and the mouse message in LParam. The result of PostMessageW is not
// passed on, so a window that is no longer known loses the event without any report.
void PostIconMouseMessage(const NotificationArea::Icon& icon, UINT mouseMessage) {
  PostMessageW(icon.window, icon.callbackMessage, icon.id, static_cast<LPARAM>(mouseMessage));
}

namespace {

// Longest tooltip kept, in wide characters. Shell_NotifyIconW cuts the tip to this length before
// any area sees it.
constexpr std::size_t kBulleMax = 127;

// The desktop's notification area, through Qt.
class ZoneBureau : public NotificationArea {
 public:
  bool Add(const Icon& icon) override {
    vcl::AssureGui();
    // Returning false here makes Shell_NotifyIconW leave the icon out of its table, so a later
    // NIM_MODIFY or NIM_DELETE for it also fails.
    if (vcl::IsHeadless() || !QSystemTrayIcon::isSystemTrayAvailable()) return false;
    auto t = std::make_unique<QSystemTrayIcon>();
    applique(*t, icon);
    // The handler captures a copy holding the window, id and callback message as they were at Add
    // time, and posts with those values.
    const Icon copie = icon;
    QObject::connect(t.get(), &QSystemTrayIcon::activated, [copie](QSystemTrayIcon::ActivationReason r) {
      vcl::detail::Garde([&] {
        switch (r) {
          // A click is posted as a down and up pair. For example, a right click posts
          // WM_RBUTTONDOWN and then WM_RBUTTONUP, each with the icon id in WParam.
          case QSystemTrayIcon::Context:
            PostIconMouseMessage(copie, WM_RBUTTONDOWN);
            PostIconMouseMessage(copie, WM_RBUTTONUP);
            break;
          case QSystemTrayIcon::Trigger:
            PostIconMouseMessage(copie, WM_LBUTTONDOWN);
            PostIconMouseMessage(copie, WM_LBUTTONUP);
            break;
          // A double click and a middle click post a single message each, with no matching up
          // message.
          case QSystemTrayIcon::DoubleClick: PostIconMouseMessage(copie, WM_LBUTTONDBLCLK); break;
          case QSystemTrayIcon::MiddleClick: PostIconMouseMessage(copie, WM_MBUTTONDOWN); break;
          default: break;
        }
      });
    });
    t->show();
    // When the key is already present, the assignment destroys the previous QSystemTrayIcon.
    icones_[{icon.window, icon.id}] = std::move(t);
    return true;
  }

  // Only a key that Add stored can be changed; any other key gives false.
  bool Modify(const Icon& icon) override {
    const auto it = icones_.find({icon.window, icon.id});
    if (it == icones_.end()) return false;
    applique(*it->second, icon);
    return true;
  }

  // Erasing the entry destroys its QSystemTrayIcon. An unknown key does nothing.
  void Delete(const Icon& icon) override { icones_.erase({icon.window, icon.id}); }

 private:
  // A null or empty icon keeps the picture already set. The tooltip is always replaced, so an
  // empty tip clears it.
  static void applique(QSystemTrayIcon& t, const Icon& icon) {
    if (icon.icon != nullptr && !icon.icon->Empty()) t.setIcon(QIcon(QPixmap::fromImage(icon.icon->Image())));
    t.setToolTip(QString::fromStdWString(icon.tip));
  }
  std::map<std::pair<HWND, UINT>, std::unique_ptr<QSystemTrayIcon>> icones_;
};

struct Etat {
  // The desktop's area until SetNotificationArea installs another.
  std::unique_ptr<NotificationArea> zone = std::make_unique<ZoneBureau>();
  // The icons accepted by the current area. Shell_NotifyIconW checks this table to refuse
  // duplicates and unknown icons.
  std::map<std::pair<HWND, UINT>, NotificationArea::Icon> montrees;
};

Etat& etat() {
  // Never freed: the forms still open at the end are freed after the
  // static objects, and use it.
  static auto* e = new Etat();
  return *e;
}

}  // namespace

// The table is cleared before the swap. The area returned still owns whatever it was showing, and
// destroying a ZoneBureau also destroys its tray icons.
std::unique_ptr<NotificationArea> SetNotificationArea(std::unique_ptr<NotificationArea> area) {
  if (!area) area = std::make_unique<ZoneBureau>();
  etat().montrees.clear();
  std::swap(etat().zone, area);
  return area;
}

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data) {
  if (data == nullptr) return FALSE;
  const std::pair<HWND, UINT> cle{data->hWnd, data->uID};
  auto& montrees = etat().montrees;
  const auto it = montrees.find(cle);
  // The window and id are always written; the callback message, icon and tip are written only when
  // their NIF_ flag is set.
  auto remplit = [data](NotificationArea::Icon& icone) {
    icone.window = data->hWnd;
    icone.id = data->uID;
    if ((data->uFlags & NIF_MESSAGE) != 0) icone.callbackMessage = data->uCallbackMessage;
    if ((data->uFlags & NIF_ICON) != 0) icone.icon = data->hIcon;
    if ((data->uFlags & NIF_TIP) != 0) {
      // wcsnlen is bounded by the array size, so a szTip without a terminating zero is not read
      // past its end. For example, 128 non-zero characters give n = 128, and 127 of them are kept.
      const std::size_t n = wcsnlen(data->szTip, sizeof data->szTip / sizeof data->szTip[0]);
      icone.tip.assign(data->szTip, std::min(n, kBulleMax));
    }
  };
  switch (message) {
    case NIM_ADD: {
      // An icon whose key is already shown is refused.
      if (it != montrees.end()) return FALSE;
      NotificationArea::Icon icone;
      remplit(icone);
      if (!etat().zone->Add(icone)) return FALSE;
      montrees[cle] = icone;
      return TRUE;
    }
    case NIM_MODIFY: {
      if (it == montrees.end()) return FALSE;
      // The edit starts from the stored icon, so fields whose flags are not set keep their earlier
      // values.
      NotificationArea::Icon icone = it->second;
      remplit(icone);
      // When the area refuses, the stored icon stays as it was.
      if (!etat().zone->Modify(icone)) return FALSE;
      it->second = icone;
      return TRUE;
    }
    case NIM_DELETE: {
      // Only an icon that was shown is removed.
      if (it == montrees.end()) return FALSE;
      etat().zone->Delete(it->second);
      montrees.erase(it);
      return TRUE;
    }
    // NIM_SETFOCUS, NIM_SETVERSION and any other message are refused.
    default: return FALSE;
  }
}

}  // namespace zylwin
