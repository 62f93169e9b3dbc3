/*
 * Loads a template file named on the command line as Load Templates leaves it: the name made
 * absolute and, on Windows, upper-cased, the file opened and its layout checked, then the full
 * name stored in tdata with fTemplLoaded set.
 */
#include "templarg.h"

#include <cstring>
#include <filesystem>

#include "errmsg.h"
#include "fileio.h"
#include "rawfile.h"
#include "strings_ids.h"
#include "templfile.h"
#include "templfmt.h"
#include "texts.h"

namespace velm::forms {

std::string loadTemplateArgument(VelmoranState& state, const std::string& name) {
  std::error_code ec;
  std::string full = std::filesystem::absolute(name, ec).string();
  // When the path cannot be made absolute, the name as given is used.
  if (ec) full = name;
#ifdef _WIN32
  lowToUp(full);  // as the file dialogs give names
#endif
  RawFile file(full, RawFile::Mode::Read);
  if (!file.isOpen()) {
    std::string text;
    getMBError(text, kMbErrorOpeningFile, IDS_WHILE_LOADING_TEMPLATES, name);
    return text;
  }
  if (checkTemplVersion(file, kTemplVersion) != 1) return loadText(IDS_ERROR_READING_IN_TEMPLATE_FILE);
  TEMPL_DATA& tdata = state.tdata;
  // A name that would leave no room for the terminator is refused rather than cut; tdata is
  // untouched up to this point.
  if (full.size() >= sizeof tdata.TemplFilename) return loadText(IDS_ERROR_READING_IN_TEMPLATE_FILE);
  std::memset(tdata.TemplFilename, 0, sizeof tdata.TemplFilename);
  std::memcpy(tdata.TemplFilename, full.data(), full.size());
  tdata.fTemplLoaded = 1;
  // Only the current layout gets here, so nothing is marked as converted.
  tdata.fOldTempl = 0;
  return std::string();
}

}  // namespace velm::forms
