// The shell's file and folder choosers: open a file, save a file, or pick
// a folder, with a title, a proposed name, a starting folder, file types
// and a default extension, and the FOS_* options that matter on Linux.
// Show returns the chosen path (absolute) or nothing when cancelled.
//
// The chooser is a modal, non-native Qt file dialog, in French (the
// layer loads Qt's French catalogue at start). With no starting folder,
// or one that does not exist, it opens in the user's documents folder,
// else in the home folder, never in the program's working folder. As the
// shell's, the save dialog starts with FOS_OVERWRITEPROMPT: a file that
// exists is replaced only once the user has said "Oui" to "<name> existe
// déjà. Voulez-vous le remplacer ?"; "Non" goes back to the chooser. A
// pattern "*.*" matches every name, one without an extension included, as
// the shell's does. Tests answer the chooser through a runner (SetRunner)
// that receives the request; without a display and without a runner the
// chooser returns nothing at once, so unattended programs never block.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zylwin/types.h"

class QFileDialog;

namespace zylwin {

inline constexpr DWORD FOS_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD FOS_STRICTFILETYPES = 0x00000004;
inline constexpr DWORD FOS_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD FOS_PICKFOLDERS = 0x00000020;
inline constexpr DWORD FOS_FORCEFILESYSTEM = 0x00000040;
inline constexpr DWORD FOS_ALLNONSTORAGEITEMS = 0x00000080;
inline constexpr DWORD FOS_NOVALIDATE = 0x00000100;
inline constexpr DWORD FOS_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD FOS_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD FOS_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD FOS_CREATEPROMPT = 0x00002000;
inline constexpr DWORD FOS_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD FOS_NOTESTFILECREATE = 0x00010000;
inline constexpr DWORD FOS_DONTADDTORECENT = 0x02000000;
inline constexpr DWORD FOS_FORCESHOWHIDDEN = 0x10000000;

// A file type: its display name and its pattern(s) ("*.txt", "*.jpg;*.jpeg").
struct COMDLG_FILTERSPEC {
  std::wstring pszName;
  std::wstring pszSpec;
};

class FileDialog {
 public:
  enum class Kind { Open, Save };

  struct Request {
    Kind kind = Kind::Open;
    std::wstring title;
    std::wstring fileName;
    std::wstring folder;
    std::vector<COMDLG_FILTERSPEC> fileTypes;
    UINT fileTypeIndex = 1;  // 1-based, as the shell counts
    std::wstring defaultExtension;
    DWORD options = 0;
  };
  using Runner = std::function<std::optional<std::wstring>(const Request&)>;

  // The save dialog starts with FOS_OVERWRITEPROMPT, the open dialog
  // with no option.
  explicit FileDialog(Kind kind);

  void SetTitle(const std::wstring& title) { demande_.title = title; }
  void SetFileName(const std::wstring& name) { demande_.fileName = name; }
  // Ignored when the folder does not exist.
  void SetFolder(const std::wstring& folder) { demande_.folder = folder; }
  void SetFileTypes(const std::vector<COMDLG_FILTERSPEC>& types) { demande_.fileTypes = types; }
  void SetFileTypeIndex(UINT oneBased) { demande_.fileTypeIndex = oneBased; }
  // Without its dot ("txt"); added to a name typed without extension.
  void SetDefaultExtension(const std::wstring& extension) { demande_.defaultExtension = extension; }
  DWORD GetOptions() const { return demande_.options; }
  void SetOptions(DWORD options) { demande_.options = options; }
  const Request& GetRequest() const { return demande_; }

  // Shows the chooser (modal) and returns the chosen path.
  std::optional<std::wstring> Show();

  // Replaces how choosers are answered (an empty runner restores the
  // dialog); returns the previous runner.
  static Runner SetRunner(Runner runner);

  // The dialog Show runs for a request when no runner answers, set up and
  // not yet shown. Needs the Qt application.
  static std::unique_ptr<QFileDialog> QtDialog(const Request& request);
  // Shows that dialog (modal) and returns the chosen path, whatever the
  // display: Show runs it on a desktop, tests drive it offscreen.
  static std::optional<std::wstring> RunQtDialog(const Request& request);

 private:
  Request demande_;
};

}  // namespace zylwin
