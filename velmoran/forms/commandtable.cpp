/*
 * Maps each menu command id to its handler in one static table. runMenuCommand deletes each
 * transfer file, then runs the matching handler. Handlers record the command through begin and
 * chain dialogs through runDialog, which calls the runner registered for that Dialog in
 * ctx.dialogs; only a result of 1 counts as OK, and any other result ends the chain. Steps hand
 * data to each other through VelmoranState, above all FileName, FileDir2, tdata and str. Commands
 * that start the worker leave a command string in str, then show the status dialog and, for some,
 * the viewer.
 */
#include "commandtable.h"

#include <cstring>
#include <iterator>
#include <filesystem>
#include <vector>

#include "copyfile.h"
#include "msgbox.h"
#include "resource.h"
#include "startup.h"
#include "strings_ids.h"
#include "tempint.h"
#include "templfile.h"
#include "texts.h"

namespace velm::forms {
namespace {

// The group numbers stored in menuNumber; modifyOrList tells Modify from List by comparing the
// command id with kMenuList, so it relies on Modify ids being below 5000 and List ids at or above
// it.
constexpr int16_t kMenuTemplates = 1000;
constexpr int16_t kMenuDelete = 3000;
constexpr int16_t kMenuModify = 4000;
constexpr int16_t kMenuList = 5000;

// Help contexts of the file dialogs the commands open.
constexpr int16_t kHelpTemplates = 300;
constexpr int16_t kHelpDeleteList = 505;
constexpr int16_t kHelpDeleteDirs = 506;
constexpr int16_t kHelpModifyOutput = 600;
constexpr int16_t kHelpModifyList = 608;
constexpr int16_t kHelpListOutput = 700;
constexpr int16_t kHelpListList = 707;
constexpr int16_t kHelpViewFile = 800;

// Message boxes of a program without any: every box gives its cautious answer.
class QuietBoxes : public MessageBoxes {
 public:
  // Ignores the title, text and icon and returns cautiousAnswer for the given buttons;
  // newTemplates uses it when the state has no message boxes.
  MbAnswer show(const std::string&, const std::string&, MbIcon, MbButtons buttons) override {
    return cautiousAnswer(buttons);
  }
};

// Errors are discarded, so a file that is not there is no failure.
void removeFile(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
}

// A menuNumber of 0 keeps the current group, so report views and the add commands leave the group
// of the last command that set one.
void begin(CommandContext& ctx, int16_t menuItem, int16_t menuNumber = 0) {
  ctx.main.state.menuItem = menuItem;
  if (menuNumber != 0) ctx.main.state.menuNumber = menuNumber;
}

// A missing runner returns 0 and so counts as a cancel.
bool ok(CommandContext& ctx, Dialog dialog) { return runDialog(ctx, dialog) == 1; }

// Resets `append` and sets the title, extension and help context before each file dialog. FileName
// is preset to `proposed` (empty for an open dialog), and callers read the chosen name back from
// FileName afterwards.
bool fileDialog(CommandContext& ctx, Dialog dialog, int titleId, const char* ext, int16_t help,
                const std::string& proposed) {
  FileDialogVars& io = ctx.main.io;
  io.append = 0;
  ctx.main.state.FileName = proposed;
  io.newtitle = loadText(titleId);
  io.DefExt = ext;
  io.helpNumber = help;
  return ok(ctx, dialog);
}

bool openDialog(CommandContext& ctx, int titleId, const char* ext, int16_t help) {
  return fileDialog(ctx, Dialog::FileOpen, titleId, ext, help, std::string());
}

bool saveDialog(CommandContext& ctx, int titleId, const char* ext, int16_t help,
                const std::string& proposed = std::string()) {
  return fileDialog(ctx, Dialog::FileSave, titleId, ext, help, proposed);
}

bool templatesLoaded(CommandContext& ctx) {
  // Any nonzero fTemplLoaded counts as loaded; otherwise a stop box and the command ends.
  if (ctx.main.state.tdata.fTemplLoaded != 0) return true;
  messageBox(ctx.main.state.messageBoxes, IDS_YOU_MUST_LOAD_CREATE_TEMPLATES, IDS_ERROR,
             MbIcon::Stop);
  return false;
}

// "Output file": a modify or list report the user wants in a file of his own.
bool outputFile(CommandContext& ctx, int16_t help) {
  // Only goutput 1 asks for a file; any other value goes on without a dialog.
  if (ctx.main.state.goutput != 1) return true;
  return saveDialog(ctx, IDS_SAVE_OUTPUT_FILE, ".txt", help);
}

// "Run": the command string into `str`, the progress dialog, then the report viewer when
// the report went to the screen (always for the delete commands).
void run(CommandContext& ctx, const char* code) {
  VelmoranState& state = ctx.main.state;
  // When no command string can be built, a box is shown and neither the status dialog nor the
  // viewer runs.
  const std::optional<std::string> command = buildMenuCommand(state, code);
  if (!command) {
    // A word the command string cannot carry (a blank in a path, an empty group).
    messageBox(state.messageBoxes, IDS_ERROR_CALLING_WINMASSMODE, IDS_ERROR,
               MbIcon::Information);
    return;
  }
  state.str = *command;
  runDialog(ctx, Dialog::Status);
  // The delete group always shows the viewer; the others only when goutput is 0.
  if (state.menuNumber == kMenuDelete || state.goutput == 0) runDialog(ctx, Dialog::Viewer);
}

// The template list dialog on `FileName`, and the save of its working copy.
void editTemplateFile(CommandContext& ctx, bool loading) {
  TEMPL_DATA& tdata = ctx.main.state.tdata;
  // Kept so the new and edit paths can put the loaded name back, whatever the list and save
  // dialogs left in TemplFilename.
  const std::string started = tdata.TemplFilename;
  if (runDialog(ctx, Dialog::TemplateList) == 1) {
    const std::string proposed = tdata.TemplFilename;
    if (saveDialog(ctx, IDS_SAVE_TEMPLATES_AS, ".tmp", kHelpTemplates, proposed)) {
      const std::string& target = ctx.main.state.FileName;
      // The target is deleted before the working copy is copied over it.
      removeFile(target);
      if (copyFile(tdata.ptfilename, target) != 1) {
        messageBox(ctx.main.state.messageBoxes, loadText(IDS_ERROR_WRITING_FILE) + target + ".",
                   IDS_ERROR, MbIcon::Information);
      } else if (loading) {
        std::strncpy(tdata.TemplFilename, target.c_str(), sizeof tdata.TemplFilename - 1);
        tdata.fOldTempl = 0;
      }
    } else if (loading && tdata.fOldTempl == 1) {
      tdata.fTemplLoaded = 0;
    }
  }
  // New and edit restore the starting name, so saving under another name leaves the loaded file
  // unchanged.
  if (!loading) {
    std::strncpy(tdata.TemplFilename, started.c_str(), sizeof tdata.TemplFilename - 1);
    tdata.TemplFilename[sizeof tdata.TemplFilename - 1] = '\0';
  }
  // On every path, a cancelled list dialog included, the working copy is deleted and its name
  // cleared.
  if (!tdata.ptfilename.empty()) removeFile(tdata.ptfilename);
  tdata.ptfilename.clear();
}

void loadTemplates(CommandContext& ctx) {
  begin(ctx, IDM_LOADTEMPL, kMenuTemplates);
  if (!openDialog(ctx, IDS_LOAD_TEMPLATES, ".tmp", kHelpTemplates)) return;
  editTemplateFile(ctx, true);
}

void newTemplates(CommandContext& ctx) {
  begin(ctx, IDM_NEWTEMPL, kMenuTemplates);
  VelmoranState& state = ctx.main.state;
  // The new file's name comes from the save dialog; a nonzero result from newTempl ends the
  // command before the list dialog.
  if (!saveDialog(ctx, IDS_SAVE_NEW_TEMPLATES_AS, ".tmp", kHelpTemplates)) return;
  // The new file becomes the loaded file and stays it, whatever is saved elsewhere.
  QuietBoxes quiet;
  // Without message boxes on the state, each of newTempl's questions gets its cautious answer.
  MessageBoxes& boxes = state.messageBoxes != nullptr ? *state.messageBoxes : quiet;
  if (newTempl(boxes, state.tdata, state.FileName) != 0) return;
  editTemplateFile(ctx, false);
}

void editTemplates(CommandContext& ctx) {
  begin(ctx, IDM_EDITTEMPL, kMenuTemplates);
  if (!templatesLoaded(ctx)) return;
  // Edit starts from the loaded file's name.
  ctx.main.state.FileName = ctx.main.state.tdata.TemplFilename;
  editTemplateFile(ctx, false);
}

void viewReport(CommandContext& ctx, int16_t id) {
  begin(ctx, id);
  runDialog(ctx, Dialog::Viewer);
}

void changeServer(CommandContext& ctx) {
  // Sets only the group, not menuItem; the caption is refreshed only after OK.
  ctx.main.state.menuNumber = kMenuTemplates;
  if (ok(ctx, Dialog::Server)) ctx.actions.setCaption(mainCaption(ctx.main.state));
}

void addUsers(CommandContext& ctx, int16_t id, Dialog dialog) {
  begin(ctx, id);
  if (!templatesLoaded(ctx)) return;
  // After OK the progress dialog runs, the add list file is deleted and the viewer shown, whatever
  // the run's outcome.
  if (!ok(ctx, dialog)) return;
  runDialog(ctx, Dialog::AddingProgress);
  removeFile(kAddListFile);
  runDialog(ctx, Dialog::Viewer);
}

void runBatchFiles(CommandContext& ctx) {
  begin(ctx, IDM_ADD_RUNBATCH);
  if (!templatesLoaded(ctx)) return;
  if (!ok(ctx, Dialog::Pellixor)) return;
  const VelmoranState& state = ctx.main.state;
  const BatchVars& b = ctx.main.batch;
  // Words joined by single blanks in this order: template file, created-accounts report, server,
  // drive letter, verbose word.
  ctx.actions.startProgram("PELLIXOR.EXE " + std::string(state.tdata.TemplFilename) + " " +
                           b.gcreatedFileName + " " + state.serverInUse + " " + b.gdriveLetter +
                           " " + b.verbose);
}

// The Delete group: the selection dialogs, the confirmation, the run.
void deleteUsers(CommandContext& ctx, int16_t id, std::initializer_list<Dialog> dialogs,
                 const char* code) {
  begin(ctx, id, kMenuDelete);
  // Only the list delete asks for a file first.
  if (id == IDM_DEL_LIST && !openDialog(ctx, IDS_DELETE_USERS_SELECT_FILE, ".txt", kHelpDeleteList))
    return;
  for (Dialog d : dialogs)
    if (!ok(ctx, d)) return;
  // The confirmation comes last, after every selection dialog.
  if (!ok(ctx, Dialog::Sure)) return;
  run(ctx, code);
}

void deleteDirectories(CommandContext& ctx) {
  begin(ctx, IDM_DEL_DIRECTORIES, kMenuDelete);
  if (!openDialog(ctx, IDS_DELETE_DIRECTORIES_SELECT_FILE, ".rpt", kHelpDeleteDirs)) return;
  VelmoranState& state = ctx.main.state;
  const std::string text = loadText(IDS_CHOOSE_OK_DELETE_ALL_TRUSTEE) + state.FileName + ".";
  // Only an Ok answer goes on; a missing message box or any other answer ends the command.
  if (messageBox(state.messageBoxes, text, IDS_WARNING, MbIcon::Exclamation,
                 MbButtons::OkCancel) != MbAnswer::Ok)
    return;
  run(ctx, "d5");
}

void selectUser(CommandContext& ctx, int16_t id, int16_t menuNumber) {
  begin(ctx, id, menuNumber);
  // Runs only the selection dialog; no command string is built here.
  runDialog(ctx, Dialog::SelectUser);
}

// The Modify and List groups: the selection dialogs, the restriction pages (Modify) or
// the restriction choice (List), the output file, the run.
void modifyOrList(CommandContext& ctx, int16_t id, std::initializer_list<Dialog> dialogs,
                  const char* code) {
  const bool modify = id < kMenuList;
  begin(ctx, id, modify ? kMenuModify : kMenuList);
  VelmoranState& state = ctx.main.state;
  const bool fromList = id == IDM_MOD_LIST || id == IDM_LIST_LIST;
  if (fromList && !openDialog(ctx, modify ? IDS_MODIFY_USERS_SELECT_FILE : IDS_LIST_USERS_SELECT_FILE,
                              ".txt", modify ? kHelpModifyList : kHelpListList))
    return;
  // Kept in FileDir2 because the output file's save dialog later overwrites FileName.
  if (fromList) state.FileDir2 = state.FileName;
  for (Dialog d : dialogs)
    if (!ok(ctx, d)) return;
  if (!ok(ctx, modify ? Dialog::Restrictions : Dialog::RestrictionChoice)) return;
  if (!outputFile(ctx, modify ? kHelpModifyOutput : kHelpListOutput)) return;
  run(ctx, code);
}

void viewFile(CommandContext& ctx) {
  begin(ctx, IDM_VIEW_FILE);
  if (!openDialog(ctx, IDS_SELECT_FILE, ".*", kHelpViewFile)) return;
  runDialog(ctx, Dialog::Viewer);
}

struct MenuCommand {
  int id;
  std::function<void(CommandContext&)> run;
};

// One line per command of DEMOMENU.
const std::vector<MenuCommand>& menuCommands() {
  using D = Dialog;
  // Built once on first use; lookup scans it in order, so a repeated id would run its first entry
  // only.
  static const std::vector<MenuCommand> table = {
      {IDM_LOADTEMPL, loadTemplates},
      {IDM_NEWTEMPL, newTemplates},
      {IDM_EDITTEMPL, editTemplates},
      {IDM_ERRORREPORT, [](CommandContext& c) { viewReport(c, IDM_ERRORREPORT); }},
      {IDM_CHANGESERVER, changeServer},
      {IDM_EXIT, [](CommandContext& c) { c.actions.closeWindow(); }},
      {IDM_ADD_LIST, [](CommandContext& c) { addUsers(c, IDM_ADD_LIST, D::AddUser); }},
      {IDM_ADD_INDIVIDUAL, [](CommandContext& c) { addUsers(c, IDM_ADD_INDIVIDUAL, D::AddUserIndividual); }},
      {IDM_ADD_RUNBATCH, runBatchFiles},
      {IDM_VIEW_BATCH, [](CommandContext& c) { viewReport(c, IDM_VIEW_BATCH); }},
      {IDM_VIEW_CREATED, [](CommandContext& c) { viewReport(c, IDM_VIEW_CREATED); }},
      {IDM_VIEW_NOTCREATED, [](CommandContext& c) { viewReport(c, IDM_VIEW_NOTCREATED); }},
      {IDM_VIEW_MODIFIED, [](CommandContext& c) { viewReport(c, IDM_VIEW_MODIFIED); }},
      {IDM_DEL_LIST, [](CommandContext& c) { deleteUsers(c, IDM_DEL_LIST, {}, "d1"); }},
      {IDM_DEL_GROUP, [](CommandContext& c) { deleteUsers(c, IDM_DEL_GROUP, {D::Group}, "d2"); }},
      {IDM_DEL_DISABLED, [](CommandContext& c) { deleteUsers(c, IDM_DEL_DISABLED, {}, "d3"); }},
      {IDM_DEL_EXPIRED, [](CommandContext& c) { deleteUsers(c, IDM_DEL_EXPIRED, {D::Today}, "d4"); }},
      {IDM_DEL_DIRECTORIES, deleteDirectories},
      {IDM_VIEW_DELETED, [](CommandContext& c) { viewReport(c, IDM_VIEW_DELETED); }},
      {IDM_VIEW_NOTDELETED, [](CommandContext& c) { viewReport(c, IDM_VIEW_NOTDELETED); }},
      {IDM_DEL_INDIVIDUAL, [](CommandContext& c) { selectUser(c, IDM_DEL_INDIVIDUAL, kMenuDelete); }},
      {IDM_VIEW_DELDIRS, [](CommandContext& c) { viewReport(c, IDM_VIEW_DELDIRS); }},
      {IDM_MOD_LIST, [](CommandContext& c) { modifyOrList(c, IDM_MOD_LIST, {}, "c5"); }},
      {IDM_MOD_ALL, [](CommandContext& c) { modifyOrList(c, IDM_MOD_ALL, {}, "c1"); }},
      {IDM_MOD_GROUP, [](CommandContext& c) { modifyOrList(c, IDM_MOD_GROUP, {D::Group}, "c2"); }},
      {IDM_MOD_EXPIRATION, [](CommandContext& c) { modifyOrList(c, IDM_MOD_EXPIRATION, {D::Expiration}, "c3"); }},
      {IDM_MOD_LOGIN, [](CommandContext& c) { modifyOrList(c, IDM_MOD_LOGIN, {D::Login}, "c4"); }},
      {IDM_MOD_DISABLED, [](CommandContext& c) { modifyOrList(c, IDM_MOD_DISABLED, {}, "c7"); }},
      {IDM_MOD_INDIVIDUAL, [](CommandContext& c) { selectUser(c, IDM_MOD_INDIVIDUAL, kMenuModify); }},
      {IDM_LIST_LIST, [](CommandContext& c) { modifyOrList(c, IDM_LIST_LIST, {}, "g5"); }},
      {IDM_LIST_ALL, [](CommandContext& c) { modifyOrList(c, IDM_LIST_ALL, {}, "g1"); }},
      {IDM_LIST_GROUP, [](CommandContext& c) { modifyOrList(c, IDM_LIST_GROUP, {D::Group}, "g2"); }},
      {IDM_LIST_EXPIRATION, [](CommandContext& c) { modifyOrList(c, IDM_LIST_EXPIRATION, {D::Expiration}, "g3"); }},
      {IDM_LIST_LOGIN, [](CommandContext& c) { modifyOrList(c, IDM_LIST_LOGIN, {D::Login}, "g4"); }},
      {IDM_LIST_DISABLED, [](CommandContext& c) { modifyOrList(c, IDM_LIST_DISABLED, {}, "g7"); }},
      {IDM_LIST_INDIVIDUAL, [](CommandContext& c) { selectUser(c, IDM_LIST_INDIVIDUAL, kMenuList); }},
      {IDM_VIEW_MODLIST, [](CommandContext& c) { viewReport(c, IDM_VIEW_MODLIST); }},
      {IDM_VIEW_FILE, viewFile},
      {IDM_HELP_CONTENTS, [](CommandContext& c) { c.actions.showHelp(kHelpContents); }},
      {IDM_HELP_ABOUT, [](CommandContext& c) { runDialog(c, D::About); }},
  };
  return table;
}

}  // namespace

// FileOpen and FileSave share DLG_MYIO; a dialog not in the list gives an empty name.
const char* dialogTemplateName(Dialog dialog) {
  struct Entry {
    Dialog dialog;
    const char* name;
  };
  static constexpr Entry kNames[] = {
      {Dialog::FileOpen, "DLG_MYIO"},          {Dialog::FileSave, "DLG_MYIO"},
      {Dialog::TemplateList, "DLG_TEMPL"},     {Dialog::Server, "DLG_SERVER"},
      {Dialog::AddUser, "DLG_ADDUSER"},        {Dialog::AddUserIndividual, "DLG_ADDUSERI"},
      {Dialog::AddingProgress, "DLG_USERIRPT"}, {Dialog::Pellixor, "DLG_PELLIXOR"},
      {Dialog::Sure, "DLG_GC_SURE"},           {Dialog::Group, "DLG_CR_GROUP"},
      {Dialog::Today, "DLG_CR_TODAY"},         {Dialog::Expiration, "DLG_CR_EXPIR"},
      {Dialog::Login, "DLG_CR_LOGIN"},         {Dialog::SelectUser, "DLG_SELUSER"},
      {Dialog::Restrictions, "DLG_IDDTEMPL"},  {Dialog::RestrictionChoice, "DLG_GC_RESTR"},
      {Dialog::Status, "DLG_STATUS"},          {Dialog::Viewer, "DLG_VIEWLIST"},
      {Dialog::About, "DLG_ABOUT"},            {Dialog::Groups, "DLG_EN_GROUP"},
      {Dialog::NewGroup, "DLG_NEWGROUP"},      {Dialog::Volumes, "DLG_EN_VOL"},
      {Dialog::HomeDirectory, "DLG_EN_HOME"},  {Dialog::LoginScript, "DLG_EN_PATH"},
      {Dialog::BatchFile, "DLG_EN_BATCH"},     {Dialog::ChangePassword, "DLG_CHANGEPWD"},
      {Dialog::UserAlgorithm, "DLG_USERALG"},  {Dialog::SelectTemplate, "DLG_SELTEMPL"},
  };
  // Checks only the count of entries, not that each Dialog appears exactly once.
  static_assert(std::size(kNames) == kDialogCount, "every dialog has its template name");
  for (const Entry& e : kNames)
    if (e.dialog == dialog) return e.name;
  return "";
}

int runDialog(CommandContext& ctx, Dialog dialog) {
  const DialogRunner& runner = ctx.dialogs[static_cast<std::size_t>(dialog)];
  // An empty runner shows a box naming the dialog's template and gives 0, which the handlers treat
  // as a cancel.
  if (!runner) {
    messageBox(ctx.main.state.messageBoxes,
               loadText(IDS_DIALOG_NOT_AVAILABLE) + dialogTemplateName(dialog), IDS_ERROR,
               MbIcon::Information);
    return 0;
  }
  return runner(ctx.main);
}

bool runMenuCommand(CommandContext& ctx, int id) {
  // The transfer files are deleted before every command, even for an id that has no handler.
  for (const char* name : kTransferFiles) removeFile(name);
  for (const MenuCommand& c : menuCommands()) {
    if (c.id == id) {
      c.run(ctx);
      return true;
    }
  }
  // False for an id with no handler; nothing but the deletions has happened.
  return false;
}

std::vector<int> menuCommandIds() {
  std::vector<int> ids;
  // In table order.
  for (const MenuCommand& c : menuCommands()) ids.push_back(c.id);
  return ids;
}

}  // namespace velm::forms
