// The File Manager's calls: connect a drive or port to a network path (its own small
// dialog: path, password, drive -> WNETADDCONNECTION), disconnect (WNETCANCELCONNECTION),
// show what each drive and port is connected to (WNETGETCONNECTION) and restore the
// permanent connections (WNETRESTORECONNECTION), as Windows does when it starts.
//   CONNECT PATH DRIVE [PASSWORD], DISCONNECT NAME [FORCE], CONNECTION NAME, CONNECTIONS,
//   RESTORE
#include <string>

#include "host_commands.h"
#include "host_dialog.h"
#include "host_driver.h"

namespace nethost {
namespace {

using Args = std::vector<std::string>;
using AddConnection = WORD(WINAPI*)(LPSTR, LPSTR, LPSTR);
using CancelConnection = WORD(WINAPI*)(LPSTR, BOOL);
using GetConnection = WORD(WINAPI*)(LPSTR, LPSTR, WORD*);
using Restore = WORD(WINAPI*)(HWND, LPSTR);

constexpr char kCaption[] = "File Manager";

std::string answer(const char* name, WORD r) {
  std::string out = std::string(name) + " " + std::to_string(r);
  if (r != 0) out += " " + escape(wnetErrorText(r));
  return out;
}

// Shown in a box for a menu choice; the answer line for a scripted call.
std::string told(HWND owner, const std::string& line, WORD r, const std::string& done) {
  if (owner) {
    if (r == 0) {
      MessageBoxA(owner, done.c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
    } else {
      MessageBoxA(owner, wnetErrorText(r).c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
    }
  }
  return line;
}

WORD addConnection(std::string path, std::string password, std::string local) {
  return entry<AddConnection>(17)(&path[0], &password[0], &local[0]);
}

std::string connect(HWND owner, const Args& args) {
  std::vector<DialogField> fields = {{"&Network path:", 101, "", false, true},
                                     {"&Password:", 102, "", true, false},
                                     {"&Drive:", 103, "F:", false, true}};
  if (owner) {
    if (!runFieldsDialog(owner, "Connect Network Drive", fields)) return "WNETADDCONNECTION cancelled";
  } else if (args.size() < 2) {
    return "WNETADDCONNECTION 5 usage: CONNECT PATH DRIVE [PASSWORD]";
  } else {
    fields[0].value = args[0];
    fields[2].value = args[1];
    fields[1].value = args.size() > 2 ? args[2] : "";
  }
  const WORD r = addConnection(fields[0].value, fields[1].value, fields[2].value);
  return told(owner, answer("WNETADDCONNECTION", r), r,
              fields[2].value + " is connected to " + fields[0].value + ".");
}

std::string disconnect(HWND owner, const Args& args) {
  std::vector<DialogField> fields = {{"&Drive or port:", 101, "F:", false, true}};
  bool force = args.size() > 1 && (args[1] == "FORCE" || args[1] == "1");
  if (owner) {
    if (!runFieldsDialog(owner, "Disconnect Network Drive", fields)) return "WNETCANCELCONNECTION cancelled";
  } else if (args.empty()) {
    return "WNETCANCELCONNECTION 5 usage: DISCONNECT NAME [FORCE]";
  } else {
    fields[0].value = args[0];
  }
  std::string name = fields[0].value;
  const WORD r = entry<CancelConnection>(18)(&name[0], force ? TRUE : FALSE);
  return told(owner, answer("WNETCANCELCONNECTION", r), r, fields[0].value + " is disconnected.");
}

// The remote name of a drive or port; the WNet code in `r`.
std::string remoteOf(const std::string& local, WORD& r) {
  std::string name = local;
  char remote[260] = {};
  WORD size = sizeof remote;
  r = entry<GetConnection>(12)(&name[0], remote, &size);
  return r == 0 ? remote : "";
}

std::string connection(HWND, const Args& args) {
  if (args.empty()) return "WNETGETCONNECTION 5 usage: CONNECTION NAME";
  WORD r = 0;
  const std::string remote = remoteOf(args[0], r);
  return r == 0 ? "WNETGETCONNECTION 0 " + remote : answer("WNETGETCONNECTION", r);
}

// Every drive and port with a connection, one "NAME REMOTE" a line.
std::string connections(HWND owner, const Args&) {
  std::vector<std::string> locals;
  for (char c = 'A'; c <= 'Z'; ++c) locals.push_back(std::string(1, c) + ":");
  for (const char* port : {"LPT1", "LPT2", "LPT3"}) locals.push_back(port);
  std::string list;
  int count = 0;
  for (const std::string& local : locals) {
    WORD r = 0;
    const std::string remote = remoteOf(local, r);
    if (r != 0) continue;
    list += (owner ? "\r\n" : "\n") + local + (owner ? "\t" : " ") + remote;
    ++count;
  }
  if (owner) {
    const std::string text = count ? "Network connections:" + list : "No network connections.";
    MessageBoxA(owner, text.c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
  }
  return "CONNECTIONS " + std::to_string(count) + list;
}

std::string restore(HWND owner, const Args&) {
  return "WNETRESTORECONNECTION " + std::to_string(entry<Restore>(23)(owner, nullptr));
}

}  // namespace

CommandTable fileManagerCommands() {
  return {
      {"&Disk", "&Connect Network Drive...", "CONNECT", connect, false},
      {"&Disk", "&Disconnect Network Drive...", "DISCONNECT", disconnect, false},
      {"&Disk", "&Show Connections", "CONNECTIONS", connections, false},
      {"&Disk", "&Restore Connections", "RESTORE", restore},
      {nullptr, nullptr, "CONNECTION", connection},
  };
}

void restoreAtStart(HWND window) { entry<Restore>(23)(window, nullptr); }

}  // namespace nethost
