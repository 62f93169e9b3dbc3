// "&Edit..." of the dialogs that name a text file (the user list of the add dialog, the
// login script, the batch file): the file the editor opens, the question when it does
// not exist, and the editor's command line. One rule for every such button.
#pragma once

#include <string>

#include "notice.h"

namespace velm::forms {

// The field's text, "." appended when it has none, and what happens before the editor
// starts: Start, ask to create it (the notice is the question), or a refusal (the notice
// says why).
enum class EditStep { Start, AskCreate, Refused };
struct EditResult {
  EditStep step;
  std::string file;
  Notice notice;
};
EditResult prepareEdit(const std::string& field);

// Yes to "... file does not exist.  Create?": the file is made empty (never over a file
// made meanwhile).
EditResult createForEdit(const std::string& file);

// The command line that starts the text editor on `file`; the name is quoted, so a path
// with blanks stays one file.
std::string editorCommandLine(const std::string& file);

}  // namespace velm::forms
