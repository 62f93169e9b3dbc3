/*
 * Backs the Edit button of dialogs that name a text file. prepareEdit opens the named file to
 * decide between starting the editor, asking to create it, or refusing with a warning;
 * createForEdit makes it only when absent; editorCommandLine builds the editor's launch text.
 */
#include "editfile.h"

#include "fileio.h"
#include "texts.h"

namespace velm::forms {

EditResult prepareEdit(const std::string& field) {
  std::string file = field;
  // A name without a dot gets a trailing one, e.g. "USERS" becomes "USERS.".
  if (file.find('.') == std::string::npos) file += '.';
  const FileOpen r = openExisting(file);
  if (r == FileOpen::Ok) return {EditStep::Start, file, {}};
  if (r == FileOpen::Missing)
    return {EditStep::AskCreate, file,
            {file + loadText(IDS_SUFFIX_FILE_DOES_NOT_EXIST) + loadText(IDS_CREATE_QUESTION),
             MbIcon::Question, IDS_CREATE, MbButtons::YesNo}};
  return {EditStep::Refused, file, {fileOpenMessage(r, file, file), MbIcon::Exclamation}};
}

EditResult createForEdit(const std::string& file) {
  if (createExclusive(file) != FileOpen::Ok)
    return {EditStep::Refused, file, {loadText(IDS_ERROR_CREATING_FILE), MbIcon::Exclamation}};
  return {EditStep::Start, file, {}};
}

std::string editorCommandLine(const std::string& file) { return "NOTEPAD.EXE \"" + file + "\""; }

}  // namespace velm::forms
