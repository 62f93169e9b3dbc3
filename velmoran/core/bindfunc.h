// The server operations of the management program: the names, types, security bytes and
// codes of the client library calls it makes, and the small operations many modules
// share (the user's object number, LOGIN_CONTROL in and out of `linfo`, groups, the
// servers the workstation is attached to). Every call goes to the server of `gconn`.
#pragma once

#include <cstdint>
#include <string>

#include "state.h"
#include "userlookup.h"

namespace velm {

constexpr uint16_t kObjectTypeGroup = 0x0200;  // as passed to the library, high byte first

// Properties.
constexpr const char kLoginControl[] = "LOGIN_CONTROL";
constexpr const char kIdentification[] = "IDENTIFICATION";
constexpr const char kPassword[] = "PASSWORD";
constexpr const char kGroupsImIn[] = "GROUPS_I'M_IN";
constexpr const char kGroupMembers[] = "GROUP_MEMBERS";
constexpr const char kSecurityEquals[] = "SECURITY_EQUALS";
constexpr const char kAccountBalance[] = "ACCOUNT_BALANCE";
constexpr const char kOldPasswords[] = "OLD_PASSWORDS";

// Property kinds (BVCREATEPROPERTY flags) and object flags.
constexpr uint8_t kItemProperty = 0;
constexpr uint8_t kSetProperty = 2;
constexpr uint8_t kStaticObject = 0;

// Security bytes: high nibble write, low nibble read.
constexpr uint8_t kSecurityLoggedIn = 0x31;    // objects, LOGIN_CONTROL, IDENTIFICATION, sets
constexpr uint8_t kSecurityObject = 0x32;      // SECURITY_EQUALS, ACCOUNT_BALANCE
constexpr uint8_t kSecuritySupervisor = 0x33;  // OLD_PASSWORDS
constexpr uint8_t kSecurityServer = 0x44;      // PASSWORD

// Codes the program acts on.
constexpr uint16_t kNoSuchVolume = 0x8998;
constexpr uint16_t kBadPath = 0x899C;
constexpr uint16_t kNotMember = 0x89EA;
constexpr uint16_t kAlreadyMember = 0x89E9;
constexpr uint16_t kNoSuchSegment = 0x89EC;
constexpr uint16_t kPropertyExists = 0x89ED;

// Directories: the mask new directories get, the trustee rights of home and mail.
constexpr uint8_t kNewDirectoryMask = 0x20;
constexpr uint16_t kHomeTrusteeRights = 0xFB;
constexpr uint16_t kMailTrusteeRights = 0xDB;

constexpr std::size_t kServerNameSize = 48;
constexpr uint16_t kConnectionListSize = 50;

// The object number of user `username` as the library gives it (the server's four bytes
// copied, never converted).
uint16_t getUserObjectID(VelmoranState& state, const std::string& username, uint32_t& id);

// The object number written as the mail directory names it: upper-case hexadecimal
// without leading zeros, the first of the four bytes most significant.
std::string objectIdHex(uint32_t id);
// "SYS:\MAIL\" and the object number in hexadecimal.
std::string mailDirectoryPath(uint32_t id);

// Segment 1 of the user's LOGIN_CONTROL into `state.linfo`, and back.
uint16_t readLoginControl(VelmoranState& state, const std::string& username);
uint16_t writeLoginControl(VelmoranState& state, const std::string& username);

// Reports a failing step the way every run does: the object's name followed by
// catalogue text `message` (and `extra`, when given) to the error log, then the
// explanation of the server code on the next line.
void reportUserError(VelmoranState& state, const std::string& name, int message,
                     uint16_t code, const std::string& extra = std::string());

// Creates a group: the static group object and its empty GROUP_MEMBERS set. 0 or the
// first failing call's code; nothing is reported (the new-group dialog does that).
uint16_t createGroup(VelmoranState& state, const std::string& groupName);

// True for SUPERVISOR however the name is written: he is never modified or deleted.
bool isSupervisorName(const std::string& username);

// Deletes the user object (a half-made account, or a delete run's account).
uint16_t deleteUserSelection(VelmoranState& state, const std::string& username);

// The name of the server of `gconn` into a buffer of kServerNameSize bytes.
uint16_t getServerName(VelmoranState& state, char* name);

// The program's start on the network: initialises the client library (failure: text 201
// and the code to the error log, and the box with text 202), takes the primary connection
// as `gconn` (none: the box with text 200) and reads its server's name into
// `serverInUse` (failure: text 203, the connection number and "." and the code to the
// error log). Start-up goes on after every failure; returns 0 when the program has a
// server in use, else the first failing code. Boxes need `state.messageBoxes`.
uint16_t startClientLibrary(VelmoranState& state);

// The list or combo box a dialog fills with server names. The Windows side sends the
// box's own add and select messages.
class ServerNameList {
 public:
  virtual ~ServerNameList() = default;
  virtual void addString(const std::string& name) = 0;
  virtual void selectString(const std::string& name) = 0;
};

// Adds the name of every attached server (at most 50) to `list` and selects
// `serverInUse`. A server whose name cannot be read is reported and left out; `gconn`
// is the same afterwards. Returns 0, or the code of reading the connection list
// (reported, the list is left empty).
uint16_t getAllServerNames(VelmoranState& state, ServerNameList& list);

}  // namespace velm
