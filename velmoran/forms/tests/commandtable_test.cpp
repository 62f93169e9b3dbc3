// The main window's command table without the window: for every menu id the dialogs in
// their order, the command string run, the viewer afterwards, the refusals.
#include "commandtable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "recording_boxes.h"
#include "resource.h"
#include "scratch_dir.h"

namespace velm::forms {
namespace {

// Records each window action as a string, in order, so a test can compare the whole sequence at
// once.
class RecordingActions : public MainWindowActions {
 public:
  std::vector<std::string> done;
  void closeWindow() override { done.push_back("close"); }
  void setCaption(const std::string& caption) override { done.push_back("caption " + caption); }
  void startProgram(const std::string& line) override { done.push_back("start " + line); }
  void showHelp(int context) override { done.push_back("help " + std::to_string(context)); }
};

// Every dialog answers OK and leaves what its real counterpart leaves; the list records
// the dialogs by name, the progress dialog with the command string it ran.
struct Harness {
  testing::ScratchDir dir;
  VelmoranState state;
  MainWindowState main{state};
  testing::RecordingMessageBoxes boxes;
  RecordingActions actions;
  DialogTable dialogs;
  std::vector<std::string> opened;
  int16_t goutput = 0;

  // Fills every slot of the dialog table with a stub that answers 1 and leaves in the state what
  // the real dialog would leave. A test can replace a single slot afterwards, as the Sure dialog
  // is replaced later.
  Harness() {
    state.messageBoxes = &boxes;
    for (int d = 0; d < kDialogCount; ++d) {
      const Dialog dialog = static_cast<Dialog>(d);
      // dialog is captured by value so each stub keeps its own slot's dialog; this points into the
      // harness, so the Harness must outlive any run.
      dialogs[static_cast<std::size_t>(d)] = [this, dialog](MainWindowState& m) {
        std::string name = dialogTemplateName(dialog);
        switch (dialog) {
          // io.newtitle is the title the command set before opening the file dialog, so the
          // recorded name shows which prompt each command used.
          case Dialog::FileOpen: m.state.FileName = "LIST.TXT"; name += " open " + m.io.newtitle; break;
          case Dialog::FileSave: m.state.FileName = "OUT.TXT"; name += " save " + m.io.newtitle; break;
          case Dialog::Group: m.state.ggroup = "STAFF"; break;
          case Dialog::Today:
          case Dialog::Expiration:
          case Dialog::Login: m.state.gdates = {12, 31, 99}; break;
          case Dialog::Sure: m.state.grun = 1; break;
          case Dialog::Restrictions:
          // Both restriction dialogs set goutput from the harness: 0 sends the output to the
          // viewer, and 1 sends it to a file chosen through a save dialog.
          case Dialog::RestrictionChoice: m.state.goutput = goutput; break;
          case Dialog::Status: name += " " + m.state.str; break;
          case Dialog::Viewer: name += " " + std::to_string(m.state.menuItem); break;
          // TemplateList writes a working copy holding "13~", which the load-templates command
          // later saves and deletes.
          case Dialog::TemplateList:  // as the real one: the file loaded, a working copy
            std::snprintf(m.state.tdata.TemplFilename, sizeof m.state.tdata.TemplFilename, "%s",
                          m.state.FileName.c_str());
            m.state.tdata.ptfilename = "WORKCOPY.TMP";
            testing::writeBytes(m.state.tdata.ptfilename, "13~");
            break;
          case Dialog::Pellixor:
            m.batch = {"CREATED.RPT", "H", "ON"};
            break;
          default: break;
        }
        opened.push_back(name);
        return 1;
      };
    }
  }
  // Builds a fresh CommandContext on each call; the result is false for an id the table does not
  // know, as 9999 shows.
  bool run(int id) {
    CommandContext ctx{main, dialogs, actions};
    return runMenuCommand(ctx, id);
  }
};

TEST(CommandTable, EveryMenuCommandOpensItsDialogsAndRunsItsCommand) {
  struct Case {
    int id;
    int16_t goutput;
    std::vector<std::string> opened;
    // Each run starts with menuNumber 0, so an expected 0 means the command leaves it alone.
    int16_t menuNumber;  // 0: not set by the command
  };
  const std::string v = "DLG_VIEWLIST ";
  const std::string st = "DLG_STATUS ";
  const Case cases[] = {
      {IDM_ERRORREPORT, 0, {v + "1200"}, 0},
      {IDM_ADD_LIST, 0, {"DLG_ADDUSER", "DLG_USERIRPT", v + "2050"}, 0},
      {IDM_ADD_INDIVIDUAL, 0, {"DLG_ADDUSERI", "DLG_USERIRPT", v + "2060"}, 0},
      {IDM_ADD_RUNBATCH, 0, {"DLG_PELLIXOR"}, 0},
      {IDM_VIEW_BATCH, 0, {v + "2080"}, 0},
      {IDM_VIEW_CREATED, 0, {v + "2150"}, 0},
      {IDM_VIEW_NOTCREATED, 0, {v + "2200"}, 0},
      {IDM_VIEW_MODIFIED, 0, {v + "2250"}, 0},
      {IDM_DEL_LIST, 0,
       {"DLG_MYIO open Delete Users:  Select a File", "DLG_GC_SURE",
        st + "d1 0 LIST.TXT 0 0 0 1 0 0", v + "3050"}, 3000},
      {IDM_DEL_GROUP, 0, {"DLG_CR_GROUP", "DLG_GC_SURE", st + "d2 STAFF 0 0 0 0 1 0 0", v + "3100"}, 3000},
      {IDM_DEL_DISABLED, 0, {"DLG_GC_SURE", st + "d3 0 0 0 0 0 1 0 0", v + "3150"}, 3000},
      {IDM_DEL_EXPIRED, 0, {"DLG_CR_TODAY", "DLG_GC_SURE", st + "d4 0 0 12 31 99 1 0 0", v + "3200"}, 3000},
      {IDM_DEL_DIRECTORIES, 0,
       {"DLG_MYIO open Delete Directories:  Select a File", st + "d5 0 LIST.TXT 0 0 0 0 0 0", v + "3250"},
       3000},
      {IDM_VIEW_DELETED, 0, {v + "3297"}, 0},
      {IDM_VIEW_NOTDELETED, 0, {v + "3298"}, 0},
      {IDM_DEL_INDIVIDUAL, 0, {"DLG_SELUSER"}, 3000},
      {IDM_VIEW_DELDIRS, 0, {v + "3350"}, 0},
      {IDM_MOD_LIST, 0,
       {"DLG_MYIO open Modify Users:  Select a File", "DLG_IDDTEMPL", st + "c5 0 0 1 LIST.TXT 0 0 0 0",
        v + "4049"}, 4000},
      {IDM_MOD_ALL, 0, {"DLG_IDDTEMPL", st + "c1 0 0 1 0 0 0 0 0", v + "4050"}, 4000},
      {IDM_MOD_GROUP, 0, {"DLG_CR_GROUP", "DLG_IDDTEMPL", st + "c2 STAFF 0 1 0 0 0 0 0", v + "4100"}, 4000},
      {IDM_MOD_EXPIRATION, 0,
       {"DLG_CR_EXPIR", "DLG_IDDTEMPL", st + "c3 0 0 1 12 31 99 0 0", v + "4150"}, 4000},
      {IDM_MOD_LOGIN, 0, {"DLG_CR_LOGIN", "DLG_IDDTEMPL", st + "c4 0 0 1 12 31 99 0 0", v + "4200"}, 4000},
      {IDM_MOD_DISABLED, 0, {"DLG_IDDTEMPL", st + "c7 0 0 1 0 0 0 0 0", v + "4201"}, 4000},
      {IDM_MOD_DISABLED, 1,  // output to a file: no viewer
       {"DLG_IDDTEMPL", "DLG_MYIO save Save Output To File", st + "c7 0 OUT.TXT 0 0 0 0 0 0"}, 4000},
      {IDM_MOD_INDIVIDUAL, 0, {"DLG_SELUSER"}, 4000},
      {IDM_LIST_LIST, 0,
       {"DLG_MYIO open List Users:  Select a File", "DLG_GC_RESTR", st + "g5 0 0 1 LIST.TXT 0 0 0 0",
        v + "5049"}, 5000},
      {IDM_LIST_LIST, 1,
       {"DLG_MYIO open List Users:  Select a File", "DLG_GC_RESTR",
        "DLG_MYIO save Save Output To File", st + "g5 0 OUT.TXT 0 LIST.TXT 0 0 0 0"}, 5000},
      {IDM_LIST_ALL, 0, {"DLG_GC_RESTR", st + "g1 0 0 1 0 0 0 0 0", v + "5050"}, 5000},
      {IDM_LIST_GROUP, 0, {"DLG_CR_GROUP", "DLG_GC_RESTR", st + "g2 STAFF 0 1 0 0 0 0 0", v + "5100"}, 5000},
      {IDM_LIST_EXPIRATION, 0,
       {"DLG_CR_EXPIR", "DLG_GC_RESTR", st + "g3 0 0 1 12 31 99 0 0", v + "5150"}, 5000},
      {IDM_LIST_LOGIN, 0, {"DLG_CR_LOGIN", "DLG_GC_RESTR", st + "g4 0 0 1 12 31 99 0 0", v + "5200"}, 5000},
      {IDM_LIST_DISABLED, 0, {"DLG_GC_RESTR", st + "g7 0 0 1 0 0 0 0 0", v + "5201"}, 5000},
      {IDM_LIST_INDIVIDUAL, 0, {"DLG_SELUSER"}, 5000},
      {IDM_VIEW_MODLIST, 0, {v + "5300"}, 0},
      {IDM_VIEW_FILE, 0, {"DLG_MYIO open Select File", v + "5301"}, 0},
      {IDM_HELP_ABOUT, 0, {"DLG_ABOUT"}, 0},
      {IDM_CHANGESERVER, 0, {"DLG_SERVER"}, 1000},
      {IDM_LOADTEMPL, 0, {"DLG_MYIO open Load Templates", "DLG_TEMPL", "DLG_MYIO save Save Templates As"}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "command " << c.id << " goutput " << c.goutput);
    Harness h;
    h.goutput = c.goutput;
    // Marks templates as loaded so the commands that require them open their dialogs.
    h.state.tdata.fTemplLoaded = 1;
    h.state.menuNumber = 0;
    ASSERT_TRUE(h.run(c.id));
    EXPECT_EQ(h.opened, c.opened);
    EXPECT_EQ(h.state.menuNumber, c.menuNumber);
    // Only the directory deletion shows a box, its warning, which the recording boxes answer so
    // that the command goes on.
    EXPECT_TRUE(h.boxes.shown.size() == (c.id == IDM_DEL_DIRECTORIES ? 1u : 0u));
  }
}

// The batch runner's line is built from the template file, then the created file, server, drive
// and verbose text that the Pellixor stub left. Changing the server sets the caption "title -
// server".
TEST(CommandTable, WindowCommandsAndTheBatchRunnersLine) {
  Harness h;
  h.state.tdata.fTemplLoaded = 1;
  std::snprintf(h.state.tdata.TemplFilename, sizeof h.state.tdata.TemplFilename, "STAFF.TMP");
  h.state.serverInUse = "FS1";
  h.state.programTitle = "Velmoran v1.3";
  h.run(IDM_ADD_RUNBATCH);
  h.run(IDM_CHANGESERVER);
  h.run(IDM_HELP_CONTENTS);
  h.run(IDM_EXIT);
  EXPECT_EQ(h.actions.done,
            (std::vector<std::string>{"start PELLIXOR.EXE STAFF.TMP CREATED.RPT FS1 H ON",
                                      "caption Velmoran v1.3 - FS1", "help 0", "close"}));
  EXPECT_FALSE(h.run(9999));
}

// After the save dialog gives OUT.TXT, the working copy's bytes end up in OUT.TXT, TemplFilename
// becomes OUT.TXT, the working copy is deleted and no box is shown.
TEST(CommandTable, LoadTemplatesSavesTheWorkingCopyAndDeletesIt) {
  Harness h;
  h.run(IDM_LOADTEMPL);
  EXPECT_EQ(std::string(h.state.tdata.TemplFilename), "OUT.TXT");  // the file saved to
  EXPECT_EQ(testing::readBytes("OUT.TXT"), "13~");
  EXPECT_FALSE(testing::fileExists("WORKCOPY.TMP"));
  EXPECT_TRUE(h.boxes.shown.empty());
}

// Without fTemplLoaded these four commands open no dialog and show one Stop box. runMenuCommand
// still returns true because the id is known.
TEST(CommandTable, TemplatesMustBeLoadedFirst) {
  for (int id : {IDM_EDITTEMPL, IDM_ADD_LIST, IDM_ADD_INDIVIDUAL, IDM_ADD_RUNBATCH}) {
    SCOPED_TRACE(id);
    Harness h;
    ASSERT_TRUE(h.run(id));
    EXPECT_TRUE(h.opened.empty());
    ASSERT_EQ(h.boxes.shown.size(), 1u);
    EXPECT_EQ(h.boxes.shown[0].text, "You must load or create templates first.");
    EXPECT_EQ(h.boxes.shown[0].caption, "Error");
    EXPECT_EQ(h.boxes.shown[0].icon, MbIcon::Stop);
  }
}

// A Sure dialog that answers 0 ends the command before the status dialog and the viewer.
TEST(CommandTable, CancelEndsTheCommandAndDirectoriesAskFirst) {
  Harness h;
  h.dialogs[static_cast<int>(Dialog::Sure)] = [](MainWindowState&) { return 0; };
  h.run(IDM_DEL_GROUP);
  EXPECT_EQ(h.opened, (std::vector<std::string>{"DLG_CR_GROUP"}));

  h.opened.clear();
  // Cancel on the directory warning ends the command right after the file dialog. The warning
  // names the file that dialog chose.
  h.boxes.answers = {MbAnswer::Cancel};
  h.run(IDM_DEL_DIRECTORIES);
  EXPECT_EQ(h.opened, (std::vector<std::string>{"DLG_MYIO open Delete Directories:  Select a File"}));
  ASSERT_EQ(h.boxes.shown.size(), 1u);
  EXPECT_EQ(h.boxes.shown[0].text,
            "Choose OK to delete ALL Trustee Directories (including the directory's files and "
            "subdirectories) located in the file LIST.TXT.");
  EXPECT_EQ(h.boxes.shown[0].caption, "Warning");
  EXPECT_EQ(h.boxes.shown[0].buttons, MbButtons::OkCancel);
}

// An empty slot does not fail quietly: it shows a message naming the dialog's template.
TEST(CommandTable, ADialogNotYetThereSaysSo) {
  Harness h;
  h.dialogs = DialogTable{};
  h.run(IDM_HELP_ABOUT);
  ASSERT_EQ(h.boxes.shown.size(), 1u);
  EXPECT_EQ(h.boxes.shown[0].text, "This version has no dialog for this command yet: DLG_ABOUT");
}

// Before every command PASSIT.DAT and PASSIT.TMP are deleted while PASSIT.ADD is kept. The adding
// command then removes PASSIT.ADD after it runs.
TEST(CommandTable, TransferFilesAreDeletedBeforeEveryCommand) {
  Harness h;
  for (const char* name : {"PASSIT.DAT", "PASSIT.TMP", "PASSIT.ADD"}) testing::writeBytes(name, "x");
  h.run(IDM_VIEW_CREATED);
  EXPECT_FALSE(testing::fileExists("PASSIT.DAT"));
  EXPECT_FALSE(testing::fileExists("PASSIT.TMP"));
  EXPECT_TRUE(testing::fileExists("PASSIT.ADD"));
  h.state.tdata.fTemplLoaded = 1;
  h.run(IDM_ADD_LIST);  // the adding command removes its one-line list afterwards
  EXPECT_FALSE(testing::fileExists("PASSIT.ADD"));
}

// Each modify id from 4000 to 4999 except IDM_MOD_INDIVIDUAL has a list command at id + 1000. The
// table holds 40 ids in all.
TEST(CommandTable, ModifyAndListDifferByAThousand) {
  const std::vector<int> ids = menuCommandIds();
  for (int id : ids) {
    if (id >= 4000 && id < 5000 && id != IDM_MOD_INDIVIDUAL) {
      SCOPED_TRACE(id);
      EXPECT_NE(std::find(ids.begin(), ids.end(), id + 1000), ids.end());
    }
  }
  EXPECT_EQ(ids.size(), 40u);
}

}  // namespace
}  // namespace velm::forms
