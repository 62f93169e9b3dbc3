// Account creation on the server: the user object with its standard properties and
// first LOGIN_CONTROL value, and the home directory, mail directory and login script a
// new account gets from its template (`gchange`). The adding run calls createUser,
// then writeUserSelection (wchangin.h), then writeAddingSelection, and deletes the
// account (deleteUserSelection, bindfunc.h) when a step fails.
#pragma once

#include <cstdint>
#include <string>

#include "state.h"

namespace velm {

// Fills `state.linfo` with the value a new account starts with: no expirations, enabled,
// 0xFF grace logins remaining and allowed, every half hour allowed, the rest zero.
void initLoginControl(VelmoranState& state);

// Creates user `username` with password `password` in nine steps: the object,
// LOGIN_CONTROL (created and written), GROUPS_I'M_IN, IDENTIFICATION (created and
// written with `current_data.fullname`), PASSWORD (created and set), SECURITY_EQUALS.
// The first failing step is reported (username + its message, then the code's text)
// and ends the function with the code; what was made before stays.
uint16_t createUser(VelmoranState& state, const std::string& username,
                    const std::string& password);

// The template's directories for a new account: the home directory when `fdirHome` is
// set, the mail directory always, the login script when `fdirLogin` is set. The first
// failure is reported (username + 251, 252 or 253 and the code's text) and returned.
uint16_t writeAddingSelection(VelmoranState& state, const std::string& username);

// The home directory path for `username` under the template base `basePath`: the base
// with a separator after its volume (or after the whole base when it names none) and at
// the end, then the first 8 characters of the username. "SYS:USERS" and JDOE give
// "SYS:\USERS\JDOE". An empty base gives an empty path (no home directory).
std::string homeDirectoryPath(const std::string& basePath, const std::string& username);

// Creates the home directory (an existing one is fine) and makes the user its trustee
// with rights 0xFB. Failures to find the user or to add the trustee are reported
// (286, 287) and returned. An empty base does nothing.
uint16_t writeHomeDirectory(VelmoranState& state, const std::string& username,
                            const std::string& basePath);

// Creates "SYS:\MAIL\<object number in hexadecimal>" and makes the user its trustee
// with rights 0xDB. A directory that cannot be created (it may exist already) is a
// failure: its code is returned and no trustee is added. Reports nothing.
uint16_t writeMailDirectory(VelmoranState& state, const std::string& username);

// Copies the workstation file `scriptFile` to the file LOGIN in the user's mail
// directory, reached through the workstation's file system. An existing LOGIN is never
// overwritten (0). 0x899C when the script file is missing or the copy fails. Reports
// nothing.
uint16_t writeLoginScript(VelmoranState& state, const std::string& username,
                          const std::string& scriptFile);

}  // namespace velm
