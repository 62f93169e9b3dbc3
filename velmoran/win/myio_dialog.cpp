/*
 * Two modal dialogs on the DLG_MYIO template: the file open or save dialog, which lists the local
 * disk with DlgDirListA, and the server directory dialog, which lists what a HomeDirectoryForm
 * returns. Each run function keeps a params record on its stack, passes its address through
 * DialogBoxParamA, and WM_INITDIALOG stores it in DWLP_USER. The handlers read it back there and
 * do nothing when it is null. Listing changes the process's current directory, so the file dialog
 * makes state.HomeDir current again on OK, cancel and close. OK also stores the full name in
 * state.FileName. The main.io record supplies the title, default extension, path and help topic,
 * and keeps the last directory and pattern.
 */
#include "myio_dialog.h"

#include <algorithm>
#include <string>

#include "fileio.h"
#include "help_window.h"
#include "homedir.h"
#include "msgbox.h"
#include "progress_dialog.h"
#include "resource.h"
#include "strings_ids.h"
#include "texts.h"
#include "viewlist_dialog.h"

namespace velm::win {
namespace {

// Lives on runFileDialog's stack for as long as the dialog runs.
struct FileDialogParams {
  forms::MainWindowState& main;
  FileDialogKind kind;
  std::string pattern;  // the dialog's own pattern (`DefSpec` of the dialog)
};

FileDialogParams* paramsOf(HWND hDlg) {
  return reinterpret_cast<FileDialogParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

MessageBoxes* boxesOf(FileDialogParams& p) { return p.main.state.messageBoxes; }

std::string currentDirectory() {
  char dir[MAX_PATH] = "";
  const DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
  // A failed call gives 0, and a path too long for the buffer gives its required size, at least
  // MAX_PATH; both yield an empty string.
  return n > 0 && n < MAX_PATH ? std::string(dir, n) : std::string();
}

void restoreHome(FileDialogParams& p) {
  // With an empty HomeDir the directory the listing left current stays current.
  if (!p.main.state.HomeDir.empty()) SetCurrentDirectoryA(p.main.state.HomeDir.c_str());
}

std::string controlText(HWND hDlg, int id) {
  char buffer[MAX_PATH] = "";
  // Text longer than MAX_PATH - 1 characters is cut.
  GetDlgItemTextA(hDlg, id, buffer, sizeof buffer);
  return buffer;
}

// Lists `directory` (empty: the current one) with the dialog's pattern: files in 102,
// subdirectories and drives in 103. The system's listing makes the directory current.
// False when the directory cannot be listed.
bool list(HWND hDlg, FileDialogParams& p, const std::string& directory) {
  std::string listing = directory;
  // Example with pattern *.TXT: "C:" gives "C:*.TXT", "C:\DATA" gives "C:\DATA\*.TXT", and an
  // empty directory gives "*.TXT" in the current one.
  if (!listing.empty() && listing.back() != '\\' && listing.back() != ':') listing += '\\';
  listing += p.pattern;
  char buffer[MAX_PATH];
  // Copied into a writable buffer because DlgDirListA writes into the path it is given; a longer
  // listing is cut to fit.
  lstrcpynA(buffer, listing.c_str(), sizeof buffer);
  // A failure returns before the directories list or the path field is touched.
  if (!DlgDirListA(hDlg, buffer, IDC_IO_FILES, IDC_IO_LISTPATH, DDL_READWRITE)) return false;
  lstrcpynA(buffer, p.pattern.c_str(), sizeof buffer);
  // Uses the pattern alone, in the directory the first call made current; DDL_EXCLUSIVE keeps
  // files out of this list. Its result is not checked.
  DlgDirListA(hDlg, buffer, IDC_IO_DIRS, 0, DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE);
  std::string shown = currentDirectory();
  forms::lowToUp(shown);
  SetDlgItemTextA(hDlg, IDC_IO_PATH, forms::displayFilename(shown).c_str());
  return true;
}

INT_PTR openDialog(HWND hDlg, LPARAM lParam) {
  auto* p = reinterpret_cast<FileDialogParams*>(lParam);
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  forms::FileDialogVars& io = p->main.io;
  if (!io.newtitle.empty()) SetWindowTextA(hDlg, io.newtitle.c_str());
  // The pattern is derived from the default extension anew each time the dialog opens.
  p->pattern = forms::patternFor(io.DefExt);
  // An empty default path becomes "\", the root of the current drive.
  if (io.DefPath.empty() || (io.DefPath.back() != '\\' && io.DefPath.back() != ':'))
    io.DefPath += '\\';
  // When the default path cannot be listed, the current directory is listed instead.
  if (!list(hDlg, *p, io.DefPath)) list(hDlg, *p, std::string());
  std::string start = p->pattern;
  // The open dialog starts with the pattern in the name field; the save dialog starts with the
  // name part of the file in use, split off its path.
  if (p->kind == FileDialogKind::Save && !p->main.state.FileName.empty()) {
    std::string path;
    forms::SeparateFile(path, start, p->main.state.FileName);
  }
  SetDlgItemTextA(hDlg, IDC_IO_NAME, start.c_str());
  centreOnOwner(hDlg);
  return TRUE;
}

// Opens (or, for the save dialog, creates or empties) `full`; answers the questions.
// True when the dialog may close with the file chosen.
bool takeFile(HWND hDlg, FileDialogParams& p, const std::string& full, const std::string& typed,
              bool askCreate, bool existsKnown) {
  // Open tries the existing file and, when it is missing, may offer to create it. Save creates the
  // file unless it exists, and an existing file is emptied only after the user agrees. Any result
  // other than Ok ends in an error box and keeps the dialog open.
  forms::FileOpen r;
  if (p.kind == FileDialogKind::Open) {
    r = forms::openExisting(full);
    if (r == forms::FileOpen::Missing) {
      if (!askCreate) {
        // With no question asked, a missing file is reported as not found.
        r = forms::FileOpen::NotFound;
      } else {
        const std::string text = full + loadText(IDS_SUFFIX_FILE_DOES_NOT_EXIST) +
                                 loadText(IDS_CREATE_QUESTION);
        if (messageBox(boxesOf(p), text, IDS_FILE_DOES_NOT_EXIST, MbIcon::Information,
                       MbButtons::YesNo) != MbAnswer::Yes) {
          // On No the current directory is listed again and the dialog stays open.
          list(hDlg, p, std::string());
          return false;
        }
        r = forms::createExclusive(full);
      }
    }
  } else {
    // A file taken from the list is known to exist, so the overwrite question comes without a try
    // to create it.
    r = existsKnown ? forms::FileOpen::Exists : forms::createExclusive(full);
    if (r == forms::FileOpen::Exists) {
      if (messageBox(boxesOf(p), IDS_OVERWRITE_FILE, IDS_FILE_EXISTS, MbIcon::Information,
                     MbButtons::YesNo) != MbAnswer::Yes)
        return false;
      r = forms::truncateExisting(full);
    }
  }
  if (r != forms::FileOpen::Ok) {
    messageBox(boxesOf(p), forms::fileOpenMessage(r, full, typed), IDS_ERROR, MbIcon::Exclamation);
    return false;
  }
  return true;
}

// The home directory is made current again before the name is stored and the dialog ends with 1.
void finish(HWND hDlg, FileDialogParams& p, const std::string& full) {
  restoreHome(p);
  p.main.state.FileName = full;
  EndDialog(hDlg, 1);
}

// OK, or a double click on a file (`fromList`).
void choose(HWND hDlg, bool fromList) {
  FileDialogParams* p = paramsOf(hDlg);
  if (p == nullptr) return;
  forms::FileDialogVars& io = p->main.io;
  std::string typed = controlText(hDlg, IDC_IO_NAME);
  // A wildcard changes the pattern and lists again; the dialog stays open. Example:
  // "C:\DOCS\*.DOC" sets DefPath to the path part, takes the default extension from the pattern,
  // and lists that directory.
  if (forms::hasWildcard(typed)) {
    std::string path, pattern;
    forms::SeparateFile(path, pattern, typed);
    if (!path.empty()) io.DefPath = path;
    forms::ChangeDefExt(io.DefExt, pattern);
    p->pattern = pattern;
    if (!list(hDlg, *p, path)) {
      messageBox(boxesOf(*p), IDS_PATH_NOT_FOUND, IDS_ERROR, MbIcon::Exclamation);
      return;
    }
    SetDlgItemTextA(hDlg, IDC_IO_NAME, p->pattern.c_str());
    return;
  }
  if (typed.empty()) {
    messageBox(boxesOf(*p), IDS_NO_FILENAME_SPECIFIED, IDS_ERROR,
               p->kind == FileDialogKind::Open ? MbIcon::Question : MbIcon::Exclamation);
    return;
  }
  std::string name = typed;
  forms::AddExt(name, io.DefExt);
  std::string path, file;
  forms::SeparateFile(path, file, name);
  // Listing a typed path makes it current, so the full name below is built from the current
  // directory plus the name part, and relative paths resolve against the directory shown.
  if (!path.empty() && !list(hDlg, *p, path)) {
    messageBox(boxesOf(*p), IDS_PATH_NOT_FOUND, IDS_ERROR, MbIcon::Exclamation);
    return;
  }
  const std::string directory = currentDirectory();
  const std::string full = forms::fullFileName(directory, file);
  // The directory is kept as the default even when taking the file then fails.
  io.DefPath = directory;
  // A double click (fromList) asks no creation question and treats the file as existing.
  if (takeFile(hDlg, *p, full, typed, !fromList, fromList)) finish(hDlg, *p, full);
}

void filesNotice(HWND hDlg, WORD code) {
  char buffer[MAX_PATH] = "";
  if (code == LBN_SELCHANGE) {
    // DlgDirSelectExA returns FALSE for a file selection, so only a file's name reaches the name
    // field.
    if (DlgDirSelectExA(hDlg, buffer, sizeof buffer, IDC_IO_FILES) == FALSE)
      SetDlgItemTextA(hDlg, IDC_IO_NAME, buffer);
  } else if (code == LBN_DBLCLK) {
    if (DlgDirSelectExA(hDlg, buffer, sizeof buffer, IDC_IO_FILES) == FALSE) {
      SetDlgItemTextA(hDlg, IDC_IO_NAME, buffer);
      // A double click on a file acts as OK for that name.
      choose(hDlg, true);
    }
  }
}

void directoriesNotice(HWND hDlg, WORD code) {
  FileDialogParams* p = paramsOf(hDlg);
  // Any notice other than a selection change or a double click is ignored.
  if (p == nullptr || (code != LBN_SELCHANGE && code != LBN_DBLCLK)) return;
  char buffer[MAX_PATH] = "";
  DlgDirSelectExA(hDlg, buffer, sizeof buffer, IDC_IO_DIRS);
  if (code == LBN_SELCHANGE) {
    // A single click shows the directory followed by the pattern in the name field.
    SetDlgItemTextA(hDlg, IDC_IO_NAME, (std::string(buffer) + p->pattern).c_str());
  } else if (list(hDlg, *p, buffer)) {
    SetDlgItemTextA(hDlg, IDC_IO_NAME, p->pattern.c_str());
  }
}

// Both forms of the dialog: OK is offered only while the name field holds something.
void nameNotice(HWND hDlg, WORD notice) {
  if (notice == EN_CHANGE)
    EnableWindow(GetDlgItem(hDlg, IDOK), GetWindowTextLengthA(GetDlgItem(hDlg, IDC_IO_NAME)) > 0);
}

// Ends with 0; the home directory is made current again first.
void cancel(HWND hDlg) {
  if (FileDialogParams* p = paramsOf(hDlg)) restoreHome(*p);
  EndDialog(hDlg, 0);
}

// Shared by the open and save procedures; the kind in the params tells them apart. Unhandled
// messages return FALSE to the default dialog handling.
INT_PTR route(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return openDialog(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_IO_NAME: nameNotice(hDlg, HIWORD(wParam)); return TRUE;
        case IDC_IO_FILES: filesNotice(hDlg, HIWORD(wParam)); return TRUE;
        case IDC_IO_DIRS: directoriesNotice(hDlg, HIWORD(wParam)); return TRUE;
        case IDOK: choose(hDlg, false); return TRUE;
        case IDCANCEL: cancel(hDlg); return TRUE;
        case IDC_IO_HELP:
          if (FileDialogParams* p = paramsOf(hDlg)) showHelpTopic(hDlg, p->main.io.helpNumber);
          return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: cancel(hDlg); return TRUE;
    default: return FALSE;
  }
}

// ---- The directory dialog on the server in use.

struct HomeDialogParams {
  // The resource module, also used to open the error-log viewer from this dialog.
  HMODULE resources;
  forms::MainWindowState& main;
  // Does the listing and checking on the server; the dialog only shows its results.
  forms::HomeDirectoryForm form;
};

HomeDialogParams* homeOf(HWND hDlg) {
  return reinterpret_cast<HomeDialogParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

void fillList(HWND hDlg, int id, const std::vector<std::string>& items) {
  // The list is emptied before the items are added.
  SendDlgItemMessageA(hDlg, id, LB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendDlgItemMessageA(hDlg, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

// After a listing: the directories and the path; a failure asks whether to see the log.
void showListing(HWND hDlg, HomeDialogParams& p, uint16_t rc) {
  fillList(hDlg, IDC_IO_DIRS, p.form.directories());
  SetDlgItemTextA(hDlg, IDC_IO_PATH, p.form.shownPath().c_str());
  // A return code of 0 means the listing worked.
  if (rc == 0) return;
  if (messageBox(p.main.state.messageBoxes, forms::listingErrorQuestion(), IDS_ERROR,
                 MbIcon::Question, MbButtons::YesNo) == MbAnswer::Yes) {
    const int16_t menuItem = p.main.state.menuItem;
    p.main.state.menuItem = IDM_ERRORREPORT;  // the error log, for that time
    // The viewer is owned by this dialog and shows the error log because menuItem is switched for
    // the call and put back after.
    runViewListDialog(p.resources, hDlg, p.main);
    p.main.state.menuItem = menuItem;
  }
}

INT_PTR openHome(HWND hDlg, LPARAM lParam) {
  auto* p = reinterpret_cast<HomeDialogParams*>(lParam);
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  if (!p->main.io.newtitle.empty()) SetWindowTextA(hDlg, p->main.io.newtitle.c_str());
  // The file dialog's template is reused, so its labels are renamed: the files list holds volumes
  // here.
  SetDlgItemTextA(hDlg, IDC_IO_NAMELBL, loadText(IDS_BASE_DIR).c_str());
  SetDlgItemTextA(hDlg, IDC_IO_FILESLBL, loadText(IDS_VOLUMES).c_str());
  SetDlgItemTextA(hDlg, IDC_IO_DIRSLBL, loadText(IDS_DIRECTORIES).c_str());
  centreOnOwner(hDlg);
  const std::string start = p->main.state.FileName;
  const uint16_t rc = p->form.open(start);
  fillList(hDlg, IDC_IO_FILES, p->form.volumes());
  SetDlgItemTextA(hDlg, IDC_IO_NAME, start.c_str());
  // OK starts enabled only when there is a starting name, as nameNotice keeps it afterwards.
  EnableWindow(GetDlgItem(hDlg, IDOK), !start.empty());
  showListing(hDlg, *p, rc);
  return TRUE;
}

std::string selectedItem(HWND hDlg, int id) {
  const LRESULT k = SendDlgItemMessageA(hDlg, id, LB_GETCURSEL, 0, 0);
  // No selection gives an empty string, which the callers treat as nothing to do.
  if (k == LB_ERR) return std::string();
  char text[256] = "";
  SendDlgItemMessageA(hDlg, id, LB_GETTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(text));
  return text;
}

void volumesNotice(HWND hDlg, WORD code) {
  HomeDialogParams* p = homeOf(hDlg);
  const std::string name = selectedItem(hDlg, IDC_IO_FILES);
  if (p == nullptr || name.empty()) return;
  // The list sorts its entries: the volume is found by its name.
  const auto& volumes = p->form.volumes();
  const std::size_t index = static_cast<std::size_t>(
      std::find(volumes.begin(), volumes.end(), name) - volumes.begin());
  if (code == LBN_SELCHANGE) {
    SetDlgItemTextA(hDlg, IDC_IO_NAME, p->form.volumeField(index).c_str());
  } else if (code == LBN_DBLCLK) {
    showListing(hDlg, *p, p->form.openVolume(index));
  }
}

void homeDirectoriesNotice(HWND hDlg, WORD code) {
  HomeDialogParams* p = homeOf(hDlg);
  const std::string name = selectedItem(hDlg, IDC_IO_DIRS);
  if (p == nullptr || name.empty()) return;
  if (code == LBN_SELCHANGE) {
    SetDlgItemTextA(hDlg, IDC_IO_NAME, p->form.directoryField(name).c_str());
  } else if (code == LBN_DBLCLK) {
    showListing(hDlg, *p, p->form.openDirectory(name));
  }
}

void acceptHome(HWND hDlg) {
  HomeDialogParams* p = homeOf(hDlg);
  if (p == nullptr) return;
  std::string message;
  // When the form rejects the typed text, its message is shown and the dialog stays open; unlike
  // cancel, OK leaves the current directory as it is.
  if (!p->form.accept(controlText(hDlg, IDC_IO_NAME), message)) {
    messageBox(p->main.state.messageBoxes, message, IDS_ERROR, MbIcon::Question);
    return;
  }
  EndDialog(hDlg, 1);
}

void cancelHome(HWND hDlg) {
  HomeDialogParams* p = homeOf(hDlg);
  if (p != nullptr && !p->main.state.HomeDir.empty())
    SetCurrentDirectoryA(p->main.state.HomeDir.c_str());
  EndDialog(hDlg, 0);
}

}  // namespace

INT_PTR CALLBACK HOMEDIALOGMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return openHome(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_IO_NAME: nameNotice(hDlg, HIWORD(wParam)); return TRUE;
        case IDC_IO_FILES: volumesNotice(hDlg, HIWORD(wParam)); return TRUE;
        case IDC_IO_DIRS: homeDirectoriesNotice(hDlg, HIWORD(wParam)); return TRUE;
        case IDOK: acceptHome(hDlg); return TRUE;
        case IDCANCEL: cancelHome(hDlg); return TRUE;
        case IDC_IO_HELP:
          if (HomeDialogParams* p = homeOf(hDlg)) showHelpTopic(hDlg, p->main.io.helpNumber);
          return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: cancelHome(hDlg); return TRUE;
    default: return FALSE;
  }
}

int runHomeDirectoryDialog(HMODULE resources, HWND owner, forms::MainWindowState& main) {
  // A form made from the shared state for this run only.
  HomeDialogParams params{resources, main, forms::HomeDirectoryForm(main.state)};
  const INT_PTR r = DialogBoxParamA(resources, DLG_MYIO, owner, HOMEDIALOGMSGPROC,
                                    reinterpret_cast<LPARAM>(&params));
  // Only EndDialog with 1 counts as OK; cancel and a failed DialogBoxParamA (-1) give 0.
  return r == 1 ? 1 : 0;
}

INT_PTR CALLBACK OPENDIALOGMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return route(hDlg, message, wParam, lParam);
}

INT_PTR CALLBACK SAVEDIALOGMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return route(hDlg, message, wParam, lParam);
}

int runFileDialog(HMODULE resources, HWND owner, forms::MainWindowState& main,
                  FileDialogKind kind) {
  // The pattern stays empty until WM_INITDIALOG derives it.
  FileDialogParams params{main, kind, std::string()};
  const INT_PTR r = DialogBoxParamA(
      resources, DLG_MYIO, owner, kind == FileDialogKind::Open ? OPENDIALOGMSGPROC : SAVEDIALOGMSGPROC,
      reinterpret_cast<LPARAM>(&params));
  // Covers cancel and a dialog that failed to open: the home directory is made current again
  // either way.
  if (r != 1 && !main.state.HomeDir.empty()) SetCurrentDirectoryA(main.state.HomeDir.c_str());
  return r == 1 ? 1 : 0;
}

}  // namespace velm::win
