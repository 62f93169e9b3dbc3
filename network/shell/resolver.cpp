/*
 * Turns a workstation path into a host path by asking the server that owns it. A drive-letter form
 * is tried first through the shell's drive tables; any other text is split into server, volume and
 * path and goes to the named connection, or to the effective one when no server is given. Both
 * routes end in one service request that carries a directory handle and a path and returns the
 * host path as length-prefixed bytes.
 */
#include "resolver.h"

#include "protocol.h"
#include "shell_codes.h"
#include "shell_paths.h"

namespace brivane {
namespace {

namespace pr = protocol;

bool isSep(char c) { return c == '\\' || c == '/'; }

// The request is the get-host-path subfunction, the handle and the path as a name. The reply is a
// 16-bit length followed by that many bytes.
uint16_t askHostPath(ShellAccess& shell, uint8_t id, uint8_t handle, const std::string& path,
                     std::string& hostPath) {
  pr::BlockWriter w;
  w.u8(pr::service::kGetHostPath).u8(handle).name(path);
  Block reply;
  const uint16_t code = shell.request(id, pr::kFunctionService, w.finish(), reply);
  if (code != kOk) return code;
  pr::BlockReader r(reply);
  const uint16_t n = r.u16();
  const auto bytes = r.bytes(n);
  // A reply shorter than its own length word fails r.ok(), so the caller gets a server failure
  // instead of a truncated path.
  if (!r.ok()) return pr::code::kServerFailure;
  hostPath.assign(bytes.begin(), bytes.end());
  return kOk;
}

}  // namespace

uint16_t resolveNetworkPath(ShellAccess& shell, const std::string& text, std::string& hostPath) {
  hostPath.clear();
  if (text.size() > 255) return pr::code::kInvalidPath;
  // "X:" followed by nothing or a separator is a drive letter when that drive is mapped
  // (A..Z, and the six temporary drives after Z such as "^").
  if (text.size() >= 2 && text[1] == ':' && (text.size() == 2 || isSep(text[2]))) {
    // "a:" and "A:" pick the same drive. A letter that is out of range or unmapped falls through
    // to the network-path parse below.
    const char letter = upperCase(text.substr(0, 1))[0];
    if (letter >= 'A' && letter < 'A' + kDrives) {
      const auto drive = static_cast<uint8_t>(letter - 'A');
      const uint8_t id = shell.driveConnectionTable()[drive];
      if (id != 0) {
        std::string rest;
        if (!normaliseRelative(text.substr(2), rest)) return pr::code::kInvalidPath;
        // The rest is relative to the drive's directory handle, so the server resolves it from
        // where the drive was mapped.
        return askHostPath(shell, id, shell.driveHandleTable()[drive], upperCase(rest), hostPath);
      }
    }
  }
  NetworkPath p;
  if (!splitNetworkPath(text, p)) return pr::code::kInvalidPath;
  // An unknown server name or an empty connection slot ends as kInvalidConnection through the
  // inUse check.
  const uint8_t id = p.server.empty() ? shell.effectiveConnection() : shell.findServer(p.server);
  if (!shell.inUse(id)) return kInvalidConnection;
  // Handle 0 with the whole "VOL:PATH" text lets the server resolve from the volume root.
  return askHostPath(shell, id, 0, volumePath(p), hostPath);
}

}  // namespace brivane
