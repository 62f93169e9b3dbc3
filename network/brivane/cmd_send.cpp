// brivane send SERVER (--user NAME | --connection N)... TEXT: leaves a broadcast message
// on SERVER for the connections of a user or for connection numbers. The workstation
// starts as a program's does (the servers and logins kept by brivane login); the sender
// must be logged in to SERVER. The network is the one BRIVANE_NET names.
#include <cstdio>
#include <cstdlib>
#include <set>

#include "commands.h"
#include "protocol.h"
#include "shell_codes.h"
#include "shell_paths.h"
#include "tool_common.h"
#include "workstation.h"

namespace brivane {
namespace tool {

namespace {

namespace msg = protocol::message;
namespace pr = protocol;

// The connection numbers where `user` is logged in, found with GetConnectionInfo.
std::vector<uint8_t> connectionsOf(ShellAccess& shell, uint8_t id, const std::string& user) {
  // The scan limit starts at 250. It is lowered to the server's reported maximum, taken big-endian
  // from reply bytes 50–51 when the reply is long enough; for example, 0x00 0x64 gives 100. A
  // reported 0, or 250 and above, keeps 250.
  uint16_t max = 250;
  Block reply;
  if (shell.request(id, pr::kFunctionBindery, pr::BlockWriter().u8(pr::bindery::kGetServerInfo).finish(),
                    reply) == kOk &&
      reply.size() >= 52) {
    const uint16_t m = static_cast<uint16_t>(reply[50] << 8 | reply[51]);
    if (m > 0 && m < max) max = m;
  }
  std::vector<uint8_t> found;
  // Each connection number is asked about one at a time. A failed request or a reply under 54
  // bytes is skipped, so empty slots do not end the scan.
  for (uint16_t n = 1; n <= max; ++n) {
    const Block block =
        pr::BlockWriter().u8(pr::bindery::kGetConnectionInfo).u8(static_cast<uint8_t>(n)).finish();
    if (shell.request(id, pr::kFunctionBindery, block, reply) != kOk || reply.size() < 54) continue;
    // The object type is big-endian at bytes 4–5. The name fills 48 bytes from byte 6 and is cut
    // at its first zero byte, or kept at 48.
    const uint16_t type = static_cast<uint16_t>(reply[4] << 8 | reply[5]);
    std::string name(reinterpret_cast<const char*>(reply.data() + 6), 48);
    name.resize(name.find('\0') == std::string::npos ? 48 : name.find('\0'));
    // Only user-type objects whose name equals `user` exactly are counted; the caller passes it
    // upper-cased.
    if (type == pr::kTypeUser && name == user) found.push_back(static_cast<uint8_t>(n));
  }
  return found;
}

const char* resultText(uint8_t result) {
  switch (result) {
    case msg::kKept: return "kept";
    case msg::kWaitingFull: return "not kept: the connection's messages are full";
    case msg::kNotConnected: return "not kept: no such connection";
    default: return "not kept";
  }
}

// Prints the usage line and gives exit code 2.
int usage() {
  std::fprintf(stderr, "usage: brivane send SERVER (--user NAME | --connection N)... TEXT\n");
  return 2;
}

}  // namespace

int runSend(const Args& args) {
  Options o = parseOptions(args, {"user", "connection"});
  // Exactly SERVER and TEXT are positional; the recipients come only from --user and --connection.
  if (!o.error.empty() || o.positional.size() != 2) return usage();
  const std::string serverName = upperCase(o.positional[0]);
  const std::string text = o.positional[1];
  if (text.empty() || text.size() > msg::kMaxText) {
    std::fprintf(stderr, "brivane: a message has 1 to %zu characters\n", msg::kMaxText);
    return 2;
  }
  // The set drops duplicates and keeps the numbers in order. A connection named both by number and
  // through its user gets the message once.
  std::set<uint8_t> numbers;
  for (const std::string& c : o.all("connection")) {
    char* end = nullptr;
    const long n = std::strtol(c.c_str(), &end, 10);
    // The end check refuses trailing text: "12x" and "" fail, and so do numbers outside 1 to 250.
    if (c.empty() || *end != '\0' || n < 1 || n > 250) {
      std::fprintf(stderr, "brivane: connection numbers are 1 to 250, not \"%s\"\n", c.c_str());
      return 2;
    }
    numbers.insert(static_cast<uint8_t>(n));
  }
  const std::vector<std::string> users = o.all("user");
  if (numbers.empty() && users.empty()) return usage();

  WorkstationSettings settings;
  std::string error;
  if (!loadWorkstationSettings(workstationSettingsPath(), settings, error)) {
    std::fprintf(stderr, "brivane: %s\n", error.c_str());
    return 1;
  }
  // The workstation starts with the kept settings, so a login kept by brivane login is in force.
  auto w = startWorkstation(netConfigFromEnvironment(), settings, error);
  if (!w) {
    std::fprintf(stderr, "brivane: %s\n", error.c_str());
    return 1;
  }
  ShellAccess& shell = w->access();
  const uint8_t id = shell.findServer(serverName);
  // An id of 0 means the server is not among the workstation's servers.
  if (id == 0 || shell.loggedInUser(id).empty()) {
    std::fprintf(stderr, "brivane: not logged in to %s (log in first with brivane login)\n",
                 serverName.c_str());
    return 1;
  }
  for (const std::string& u : users) {
    const std::vector<uint8_t> of = connectionsOf(shell, id, upperCase(u));
    // A user with no connections is only reported; the other recipients still get the message.
    if (of.empty()) std::fprintf(stderr, "brivane: %s is not logged in to %s\n", upperCase(u).c_str(), serverName.c_str());
    numbers.insert(of.begin(), of.end());
  }
  // With no connection left, the command ends with 1; the lines above say why.
  if (numbers.empty()) return 1;
  const std::vector<uint8_t> list(numbers.begin(), numbers.end());
  Block reply;
  // The request carries the subfunction, the count of connections, their numbers, and then the
  // text.
  const uint16_t code = shell.request(
      id, pr::kFunctionMessage,
      pr::BlockWriter().u8(msg::kSendBroadcast).u8(static_cast<uint8_t>(list.size())).bytes(list).name(text).finish(),
      reply);
  // The reply must hold one result byte per listed connection, in the same order as the list.
  if (code != kOk || reply.size() != list.size()) {
    std::fprintf(stderr, "brivane: %s refused the message (%s)\n", serverName.c_str(), hex(code, 4).c_str());
    return 1;
  }
  bool kept = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::printf("connection %u: %s\n", list[i], resultText(reply[i]));
    kept = kept || reply[i] == msg::kKept;
  }
  // The command succeeds when at least one connection kept the message.
  return kept ? 0 : 1;
}

}  // namespace tool
}  // namespace brivane
