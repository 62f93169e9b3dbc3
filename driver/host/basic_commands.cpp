// The calls of Windows itself: the user, capabilities, errors, directory types and
// notices, and the driver's attach and detach dialogs.
#include <cstdio>
#include <cstdlib>

#include "host_commands.h"
#include "host_driver.h"

namespace nethost {
namespace {

using WordOfWord = WORD(WINAPI*)(WORD);
using GetUser = WORD(WINAPI*)(LPSTR, WORD*);
using GetError = WORD(WINAPI*)(LPINT);
using GetErrorText = WORD(WINAPI*)(WORD, LPSTR, WORD*);
using DirectoryType = WORD(WINAPI*)(LPSTR, LPINT);
using DirectoryNotify = WORD(WINAPI*)(HWND, LPSTR, WORD);

using Args = std::vector<std::string>;

// Gives an empty string when there are no words, as for a menu choice, and atoi then turns it into
// 0.
std::string first(const Args& args) { return args.empty() ? std::string() : args[0]; }

std::string getUser(HWND, const Args&) {
  char text[256] = {};
  WORD size = sizeof text;
  // size goes in as the buffer's capacity, and the driver may change it. The buffer starts zeroed,
  // so a failed call still leaves a terminated string.
  const WORD r = entry<GetUser>(16)(text, &size);
  return "WNETGETUSER " + std::to_string(r) + " " + text;
}

std::string getCaps(HWND, const Args& args) {
  // A 16-bit value is at most four hex digits plus the terminator, so 8 bytes is enough.
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X",
                entry<WordOfWord>(13)(static_cast<WORD>(std::atoi(first(args).c_str()))));
  return std::string("WNETGETCAPS ") + hex;
}

std::string getError(HWND, const Args&) {
  int code = 0;
  const WORD r = entry<GetError>(19)(&code);
  return "WNETGETERROR " + std::to_string(r) + " " + std::to_string(code);
}

std::string getErrorText(HWND, const Args& args) {
  char text[256] = {};
  WORD size = sizeof text;
  const WORD r = entry<GetErrorText>(20)(static_cast<WORD>(std::atoi(first(args).c_str())), text, &size);
  // The text goes through escape so that any character in it cannot break the one-line answer.
  return "WNETGETERRORTEXT " + std::to_string(r) + " " + escape(text);
}

std::string directoryType(HWND, const Args& args) {
  int type = 0;
  std::string path = first(args);
  // The call takes a writable LPSTR, so a copy is passed. With no argument, &path[0] points at the
  // terminator of an empty string.
  const WORD r = entry<DirectoryType>(30)(&path[0], &type);
  return "WNETGETDIRECTORYTYPE " + std::to_string(r) + " " + std::to_string(type);
}

std::string directoryNotify(HWND owner, const Args& args) {
  // The directory is fixed, and the argument gives only the notice code passed as the third
  // parameter.
  std::string dir = "C:\\";
  return "WNETDIRECTORYNOTIFY " +
         std::to_string(entry<DirectoryNotify>(31)(owner, &dir[0],
                                                   static_cast<WORD>(std::atoi(first(args).c_str()))));
}

// The driver's own dialog by its template name and exported procedure.
std::string serverDialog(HWND owner, const char* name, int ordinal) {
  // The dialog runs modally over owner. A failure to create it gives -1, which is reported as is,
  // for example "ATTACH -1".
  const INT_PTR r = DialogBoxParamA(driverModule(), name, owner, entry<DLGPROC>(ordinal), 0);
  return std::string(name) + " " + std::to_string(r);
}

}  // namespace

// The four entries with a menu appear under &Network, and the null-menu entries can only be called
// by script. Attach and detach use ordinals 505 and 506 as their dialog procedures.
CommandTable basicCommands() {
  return {
      {"&Network", "&Attach...", "ATTACH", [](HWND o, const Args&) { return serverDialog(o, "ATTACH", 505); }},
      {"&Network", "&Detach...", "DETACH", [](HWND o, const Args&) { return serverDialog(o, "DETACH", 506); }},
      {"&Network", "&Who am I", "WNETGETUSER", getUser},
      {"&Network", "Network &error", "WNETGETERROR", getError},
      {nullptr, nullptr, "WNETGETCAPS", getCaps},
      {nullptr, nullptr, "WNETGETERRORTEXT", getErrorText},
      {nullptr, nullptr, "WNETGETDIRECTORYTYPE", directoryType},
      {nullptr, nullptr, "WNETDIRECTORYNOTIFY", directoryNotify},
  };
}

}  // namespace nethost
