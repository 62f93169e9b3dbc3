/*
 * Gets an adding run ready in a fixed order: the full name shown for an individual user,
 * PASSIT.ADD deleted, the template file copied to PASSIT.TMP, PASSIT.ADD rewritten for an
 * individual user, then the command built. Each failing step reports through runProcessError and
 * stops the rest, with nothing returned. countsText formats the running totals for the progress
 * dialog.
 */
#include "addprogress.h"

#include <filesystem>
#include <system_error>

#include "adddlg.h"
#include "copyfile.h"
#include "strings_ids.h"
#include "tempint.h"
#include "texts.h"
#include "wadapted.h"

namespace velm::forms {
namespace {

constexpr int kFullNameControl = 205;

// Any error from the removal is discarded.
void removeFile(const char* name) {
  std::error_code ignored;  // a file that is not there is already deleted
  std::filesystem::remove(name, ignored);
}

}  // namespace

std::optional<std::string> prepareAddingRun(VelmoranState& state, bool individual) {
  if (individual) {
    const USERINFO& u = state.current_user;
    // Without a progress window the name is not shown. An empty middle name leaves two blanks
    // between first and last name.
    if (state.ghWnd != nullptr)
      state.ghWnd->setItemText(kFullNameControl, std::string(u.first_name) + " " +
                                                     u.middle_name + " " + u.last_name);
  }
  // Deleted for both kinds of run, so a list run never finds an earlier person's file; an
  // individual run writes it anew below.
  removeFile(kIndividualListFile);
  // copyFile reports success with 1; any other result stops the run.
  if (copyFile(state.tdata.TemplFilename, kTemplateCopyFile) != 1) {
    runProcessError(state, loadText(IDS_ERROR_OPENING_FILE_606) + state.tdata.TemplFilename);
    return std::nullopt;
  }
  if (individual && !writeAddFile(kIndividualListFile, state.current_user, state.current_data,
                                  state.gaccounts, state.gpassword)) {
    runProcessError(state, loadText(IDS_ERROR_WRITING_FILE) + kIndividualListFile);
    return std::nullopt;
  }
  // The number of spaces comes from the settings record, where the list dialog's OK stored it.
  std::optional<std::string> command =
      buildAddCommand(state, individual, state.iniStruct.number_spaces);
  if (!command) runProcessError(state, loadText(IDS_ERROR_CALLING_WINMASSMODE));
  return command;
}

// The labels come from the text resources, so their spacing decides the layout of the line.
std::string countsText(const AddingCounts& c) {
  return loadText(IDS_COUNTS_READ) + std::to_string(c.read) + loadText(IDS_COUNTS_CREATED) +
         std::to_string(c.created) + loadText(IDS_COUNTS_NOT_CREATED) +
         std::to_string(c.notCreated) + loadText(IDS_COUNTS_MODIFIED) +
         std::to_string(c.modified);
}

}  // namespace velm::forms
