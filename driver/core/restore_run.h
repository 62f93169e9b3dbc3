// The second half of WNETRESTORECONNECTION, the work of the RESTORE dialog: each entry of
// the restore table restored through the connection calls, the questions and errors told
// to the user, a server not attached offered through ATTACHME; and the PERMANENT dialog's
// list of the permanent connections and its deletions from WIN.INI [Network].
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver.h"
#include "restore.h"
#include "restore_table.h"

namespace bvdrv {

// Message texts with %s and %X filled in order (%X takes its argument as it is given).
std::string fillText(const std::string& format, const std::vector<std::string>& args);

// The ATTACHME dialog for a server: false on Cancel; on OK the user name and password
// typed (each at most 47 characters).
using AttachMe = std::function<bool(const std::string& server, std::string& user, std::string& password)>;

// Restores one entry: questions (Yes/No, system-modal, "BRIVANE MESSAGE") and errors
// ("BRIVANE ERROR") go to the platform's message box owned by `owner`.
void restoreEntry(Driver& d, const RestoreEntry& e, const RestoreSettings& settings, Window owner,
                  const AttachMe& attachMe);

// WNETRESTORECONNECTION with the RESTORE dialog's part given as `runDialog` (it calls
// restoreEntry for each entry); 0, or 11 when the permanent list cannot be read.
uint16_t wnetRestoreConnection(Driver& d,
                               const std::function<void(const std::vector<RestoreEntry>&,
                                                        const RestoreSettings&)>& runDialog);

// PERMANENT: "key" TAB "value" for every drive and port key of WIN.INI [Network].
std::vector<std::string> permanentList(Driver& d);
// The question before deleting a list item: 1189 (drive) or 1190 (port).
uint16_t permanentDeleteQuestion(const std::string& item);
// Deletes a list item's key (a port's options key with it) and clears its permanent mark.
void deletePermanent(Driver& d, const std::string& item);

}  // namespace bvdrv
