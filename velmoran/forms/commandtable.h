// The main window's commands without the window: what each menu command does, in which
// order it opens which dialogs, which command string it runs, and which report the
// viewer shows afterwards. The Win32 window procedure hands every WM_COMMAND to
// runMenuCommand; the dialogs are reached through one table (DialogTable) that the
// program fills as the dialogs exist. A command whose dialog is not in the table says
// so in a message box; it never does nothing silently.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "state.h"

namespace velm::forms {

// Every dialog a menu command opens.
enum class Dialog : int {
  FileOpen,           // DLG_MYIO as the open dialog: 1 and `FileName` set, 0 Cancel
  FileSave,           // DLG_MYIO as the save dialog
  TemplateList,       // DLG_TEMPL on `FileName`: 1 when the working copy is to be saved
  Server,             // DLG_SERVER: 1 when the server in use changed
  AddUser,            // DLG_ADDUSER
  AddUserIndividual,  // DLG_ADDUSERI
  AddingProgress,     // DLG_USERIRPT: builds and runs "a1"
  Pellixor,           // DLG_PELLIXOR: sets the batch runner's words
  Sure,               // DLG_GC_SURE: sets `grun`
  Group,              // DLG_CR_GROUP: sets `ggroup`
  Today,              // DLG_CR_TODAY: sets `gdates`
  Expiration,         // DLG_CR_EXPIR
  Login,              // DLG_CR_LOGIN
  SelectUser,         // DLG_SELUSER
  Restrictions,       // DLG_IDDTEMPL (the restriction pages)
  RestrictionChoice,  // DLG_GC_RESTR: sets `goutput`
  Status,             // DLG_STATUS: runs `str`
  Viewer,             // DLG_VIEWLIST: the report of `menuItem`
  About,              // DLG_ABOUT
  // Opened from other dialogs (the restriction pages, the adding and groups dialogs):
  // each works on `gchange` or the adding options and writes them only on OK.
  Groups,             // DLG_EN_GROUP
  NewGroup,           // DLG_NEWGROUP
  Volumes,            // DLG_EN_VOL (with its limit dialog DLG_VRESTR)
  HomeDirectory,      // DLG_EN_HOME
  LoginScript,        // DLG_EN_PATH
  BatchFile,          // DLG_EN_BATCH
  ChangePassword,     // DLG_CHANGEPWD
  UserAlgorithm,      // DLG_USERALG: sets `userAlgorithm`
  SelectTemplate,     // DLG_SELTEMPL: the template of the loaded file to use
};
constexpr int kDialogCount = static_cast<int>(Dialog::SelectTemplate) + 1;

// The dialog template's name ("DLG_MYIO", ...).
const char* dialogTemplateName(Dialog dialog);

// The file dialogs' shared variables (the caller sets the inputs before opening one).
struct FileDialogVars {
  std::string newtitle;           // the caption; empty keeps the template's "Open"
  std::string DefExt;             // the default extension with its dot, "." for none
  std::string DefPath = ".\\";   // the directory listed first
  std::string DefSpec = "*.*";    // the caller's pattern
  int16_t helpNumber = 0;         // the Help button's context
  int16_t append = 0;
};

// What the batch dialog leaves for the batch runner's command line.
struct BatchVars {
  std::string gcreatedFileName;
  std::string gdriveLetter;
  std::string verbose;
};

// The main window's records beside the program's own.
struct MainWindowState {
  explicit MainWindowState(VelmoranState& s) : state(s) {}
  VelmoranState& state;
  FileDialogVars io;
  BatchVars batch;
};

// A dialog as the commands run it: its result (1 OK, 0 Cancel or failure).
using DialogRunner = std::function<int(MainWindowState&)>;
using DialogTable = std::array<DialogRunner, kDialogCount>;

// What only the window can do.
class MainWindowActions {
 public:
  virtual ~MainWindowActions() = default;
  virtual void closeWindow() = 0;
  virtual void setCaption(const std::string& caption) = 0;
  // Starts another program by command line, shown normally, without waiting.
  virtual void startProgram(const std::string& commandLine) = 0;
  // Shows the help topic of `context` (0: the contents).
  virtual void showHelp(int context) = 0;
};

struct CommandContext {
  MainWindowState& main;
  const DialogTable& dialogs;
  MainWindowActions& actions;
};

// The files every command deletes before it starts.
constexpr const char* kTransferFiles[] = {"PASSIT.DAT", "PASSIT.TMP"};
constexpr const char kAddListFile[] = "PASSIT.ADD";

// Deletes the transfer files, then runs the command `id` of the menu. False for an id
// that is no command (nothing else happens then).
bool runMenuCommand(CommandContext& ctx, int id);

// The command ids of the table, in menu order.
std::vector<int> menuCommandIds();

// Opens `dialog` through the table; a dialog that is not there yet is reported in a
// message box and counts as Cancel.
int runDialog(CommandContext& ctx, Dialog dialog);

// The help context of the contents page.
constexpr int kHelpContents = 0;

}  // namespace velm::forms
