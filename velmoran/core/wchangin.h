// Applying the change record `gchange` to an account and reading an account into it:
// writeUserSelection overwrites each restriction the record flags (new accounts, modify
// runs, the single-user modify "c6"); modifyAddingSelection merges the record into an
// existing account met by an adding run, moving each restriction only as its rule says;
// readUserRestrictions loads an account's restrictions into the record ("g6").
#pragma once

#include <cstdint>
#include <string>

#include "state.h"

namespace velm {

// The fifteen steps, each when its flag says so: account expiration, disabled, balance,
// low limit, added balance, password required, password expiration, minimum length
// (only when a password may be required), days between changes, unique passwords,
// maximum connections, grace logins allowed and remaining, volumes, groups. The first
// failure is reported (username + the step's message 237..250, then the code's text)
// and returned; the steps before it stay applied.
uint16_t writeUserSelection(VelmoranState& state, const std::string& username);

// The single-user modify ("c6"): writeUserSelection, except that SUPERVISOR is refused
// (name + " cannot be modified"; 1) and nothing is written to him.
uint16_t modifySingleUser(VelmoranState& state, const std::string& username);

// Reads the account's restrictions into `gchange` and sets each flag from what was
// read. `all` 1 reads every restriction; 0 only those the record uses now (the flags
// that choose the list report's columns). The first failure is reported (username +
// 255..267 and the code's text) and returned.
uint16_t readUserRestrictions(VelmoranState& state, const std::string& username, int16_t all);

// The adding run's merge into an existing account: the full name of `current_data`,
// then each flagged restriction by its rule, then the home directory and login script.
// The mail directory is not touched. At the first failure: username + the step's
// message, the code's text and " User has been partially modified."; the code is
// returned and no later step is done.
uint16_t modifyAddingSelection(VelmoranState& state, const std::string& username);

}  // namespace velm
