// Full names, passwords and duplicate checks of the adding run. For every line of the
// user list the run builds the full name, finds out whether the person already has an
// account (by full name through the name files fullname.inf and username.inf, or by the
// supplied username on the server), finds a free username when usernames are
// generated, sets the password, and then hands the person to its create, modify or mock
// step, or writes the person to the not-created report.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "crand.h"
#include "nameindex.h"
#include "textfile.h"
#include "username.h"
#include "userlist.h"
#include "userlookup.h"

namespace velm {

constexpr const char* kFullnameFile = "fullname.inf";
constexpr const char* kUsernameFile = "username.inf";
constexpr const char* kCreatedReport = "CREATED.RPT";

// The password rule of the line's template (from `gchange`).
struct TemplatePassword {
  std::string title;
  int16_t fminPwLength = 0;  // non-zero: a minimum length is set
  uint8_t minPwLength = 0;
};

// The step a processed person is handed to.
enum class HandOver { Create, Modify, MockCreate, MockModify };

// What the adding run supplies to these steps: its progress and error channels, its
// not-created report and its create and modify steps.
class AddingRunSteps {
 public:
  virtual ~AddingRunSteps() = default;
  virtual void printStatus(const std::string& text) = 0;
  // Shows the text as the last error and appends it to the error log.
  virtual void runProcessError(const std::string& text) = 0;
  // Reports the explanation of a server code.
  virtual void errorCodes(uint16_t code) = 0;
  // Shows the record in the progress window (showData).
  virtual void showData() = 0;
  // Writes the record's line to NOTCREAT.RPT.
  virtual void writeNotCreated() = 0;
  // do_it, modify_it, do_it_mock or modify_it_mock.
  virtual int16_t handOver(HandOver step) = 0;
};

// State of these steps that lives for one adding run.
struct AddonState {
  int16_t acctExists = 0;  // the person's account already exists on the server
  CRand random;            // seeded at the start of every adding run
  TextLookups lookups;     // indexes of the name files and of CREATED.RPT
  // The usernames (upper case) this run created, or in a mock run would have created.
  std::unordered_set<std::string> createdNames;
};

// Makes the state ready for a new adding run: drops the indexes of the working files,
// which the run deletes and writes anew, and seeds the generator from the system's
// random source. False when that source cannot be read (passwords would be guessable).
bool startAddonRun(AddonState& state);

// Everything the steps for one person work on.
struct AddonContext {
  USERINFO& current_user;
  USERDATA& current_data;
  const RUNINFO& runinfo;
  USERNAME_CREATION_NAMES& uname;
  const TemplatePassword& templ;
  AddonState& state;
  UserLookup& server;
  AddingRunSteps& run;
};

// Builds `fullname`: the first word of each non-empty name field (first, middle, last),
// separated by single blanks.
void make_fullname(const USERINFO& user, USERDATA& data);

// Verification by full name (usernames generated) and by supplied username:
// 1 when the person went on to a create, modify or mock step, 0 when written to the
// not-created report. `passwd_option`: 0 algorithm, 1 same as username, 2 supplied;
// `mock`: 1 mock run.
int16_t processFullname(AddonContext& ctx, int16_t passwd_option, int16_t mock);
int16_t processUsername(AddonContext& ctx, int16_t passwd_option, int16_t mock);

// A random digit: the first character of the decimal form of r * 100 / 32768.
char randomDigit(CRand& random);
// The first four characters of the username and four random digits, extended with
// random digits to the template's minimum length.
void passwordAlgorithm(USERDATA& data, const TemplatePassword& templ, CRand& random);
// The username, extended with random digits (and a note in the error log) when it is
// shorter than the template's minimum length.
void passwordSameAsUsername(AddonContext& ctx);

// Writes fullname.inf and username.inf (the names given) from the server's users.
// 0 on success, 1 on failure (already reported; the run stops).
int16_t createBinderyInfoFiles(UserLookup& server, AddingRunSteps& run, AddonState& state,
                               const std::string& fullFile, const std::string& userFile);
// Appends one account to fullname.inf and username.inf: a line feed, then the name;
// through `kept` when the run keeps the files open. 1 when both were written, 0 when a
// file could not be written (reported).
int16_t updateBinderyInfoFiles(AddingRunSteps& run, const std::string& fullname,
                               const std::string& username, AppendedFiles* kept = nullptr);

// 1-based number of the first line of `file` equal to `fullname` (ASCII case ignored),
// 0 when none, when the file is missing, or when the full name is empty.
int32_t checkFullnameInFile(AddonState& state, const std::string& file,
                            const std::string& fullname);
// Reads line `line` of username.inf, upper-cased, at most 48 characters, into
// `username` (49 bytes): 1 when it is not empty, else 0 with `username` empty.
int16_t getUsernameFromFile(AddonState& state, int32_t line, char* username);
// 1 when the server has a user of that name, else 0.
int16_t checkIfUsernameExists(UserLookup& server, AddingRunSteps& run,
                              const std::string& username);
// 1 when a line of `file` begins with the username followed by a TAB, a blank, a comma
// or the line's end (ASCII case ignored), else 0.
int16_t checkUsernameInFile(AddonState& state, const std::string& file,
                            const std::string& username);

}  // namespace velm
