/*
 * Lists the drive letters for the batch dialog's combo box and checks its OK, leaving the accepted
 * report name, drive letter and verbose word in main.batch for the batch runner's command line. A
 * refused OK changes nothing in main.batch.
 */
#include "batchdlg.h"

#include "fileio.h"
#include "strings_ids.h"
#include "texts.h"

namespace velm::forms {

std::vector<std::string> driveLetters() {
  std::vector<std::string> letters;
  for (char c = 'A'; c <= 'Z'; ++c) letters.emplace_back(1, c);
  return letters;
}

BatchAccept acceptBatchDialog(MainWindowState& main, const std::string& fileText,
                              const std::string& drive, bool verbose) {
  if (fileText.empty()) return {false, loadText(IDS_YOU_MUST_ENTER_FILE_SUCH), false};
  std::string name = fileText.substr(0, kBatchFileLimit);
  lowToUp(name);
  FileOpen r = openExisting(name);
  // A missing file is reported with the not-found text rather than the missing one.
  if (r == FileOpen::Missing) r = FileOpen::NotFound;
  if (r != FileOpen::Ok) return {false, fileOpenMessage(r, name, name), true};
  main.batch.gcreatedFileName = name;
  // An empty choice falls back to "S"; otherwise only the first character is kept.
  main.batch.gdriveLetter = drive.empty() ? std::string(kDefaultBatchDrive) : drive.substr(0, 1);
  // Unchecked gives a single blank, not an empty string.
  main.batch.verbose = verbose ? "ON" : " ";
  return {true, std::string(), false};
}

}  // namespace velm::forms
