// The adding run ("a1"): one account per line of a user list, each with the
// restrictions of the template its department field names, and the reports CREATED.RPT,
// NOTCREAT.RPT, MODIFIED.RPT (and MASTER.RPT). A real run changes the server; a mock
// run makes the same decisions, reading the server only, and writes the same reports.
#pragma once

#include <cstdint>
#include <string>

#include "rawfile.h"
#include "state.h"
#include "templrec.h"
#include "userlookup.h"

namespace velm {

// The three look-ups of the duplicate checks, made through the client library on the
// server of `gconn`.
class ClientUserLookup : public UserLookup {
 public:
  // `linkLost`, when given, is set when a look-up finds the server unreachable.
  explicit ClientUserLookup(uint16_t conn, bool* linkLost = nullptr)
      : conn_(conn), linkLost_(linkLost) {}
  uint16_t scanObject(const std::string& pattern, uint16_t type, uint32_t& objectID,
                      std::string& name) override;
  uint16_t readPropertyValue(const std::string& name, uint16_t type,
                             const std::string& property, uint8_t segment,
                             uint8_t (&value)[kSegmentSize], uint8_t& moreSegments) override;
  uint16_t getObjectID(const std::string& name, uint16_t type, uint32_t& objectID) override;

 private:
  uint16_t noted(uint16_t code);
  uint16_t conn_;
  bool* linkLost_;
};

// The template file an adding run holds open, and its index.
struct AddingTemplates {
  RawFile handle;
  TemplIndex index{};
  int16_t total = 0;
};

// Runs the adding command: `caccounts` 1 usernames supplied, 0 generated;
// `cpassword` 0 algorithm, 1 same as username, 2 supplied; `crun` 1 mock, 0 real;
// `templatename` the template file; `userAlgorithm` the seven-digit code;
// `delimeterFlag` the list's delimiter code; `cmodifyIfDup` 1 apply the template to
// existing accounts. Returns 0 when the list was processed, 1 when the run stopped
// early (Cancel, a missing file, a template file that cannot be opened, another real run
// holding the server, the server lost, a report or the journal that cannot be written),
// or the failure of building the name files. A real run holds the server's adding-run
// lock, makes each account in one unit of work and keeps a journal (addjournal.h); it
// first lists in CREATED.RPT what a real run that did not end left on the server. `server` answers the duplicate checks (the client
// library when null).
int32_t runAddUsers(VelmoranState& state, const std::string& filename, int16_t caccounts,
                    int16_t cpassword, int16_t crun, const std::string& templatename,
                    const std::string& userAlgorithm, int16_t delimeterFlag,
                    int16_t cmodifyIfDup, UserLookup* server = nullptr);

// The record processor: one line of the list, read up to field `case_no`. 1 when the
// person went on to a create or modify step (or its mock), 0 otherwise.
int16_t runProcess(VelmoranState& state, AddingTemplates& templates, UserLookup& server,
                   int16_t case_no);

// The steps a person is handed to. do_it creates the account (real run) and deletes a
// half-made one when a step fails: 1, or 0 when it failed. modify_it merges the template
// into the existing account; the mock steps only write the reports. 1 each.
int16_t do_it(VelmoranState& state, UserLookup& server);
int16_t do_it_mock(VelmoranState& state);
int16_t modify_it(VelmoranState& state);
int16_t modify_it_mock(VelmoranState& state);

}  // namespace velm
