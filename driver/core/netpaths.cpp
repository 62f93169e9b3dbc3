/*
 * Parses the network path forms into server, volume and directory, fills in the server from a
 * GetServerInfo request when none is named, splits VOLUME:DIR and queue names, cuts a handle's
 * path to its root, and copies connection text under the caller's size rule. parseNetworkPath is
 * the pure first step and splitNetworkPath builds on it. splitNetworkPath is the only routine here
 * that sends a request to the shell; the others work on their text arguments alone.
 */
#include "netpaths.h"

#include <algorithm>
#include <cstring>

#include "requests.h"
#include "shellcalls.h"

namespace bvdrv {

namespace {

bool isSlash(char c) { return c == '/' || c == '\\'; }

std::string slashesForward(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::size_t findSlash(const std::string& s, std::size_t from = 0) {
  return s.find_first_of("/\\", from);
}

constexpr const char* kDefaultVolume = "SYS";

}  // namespace

NetworkPath parseNetworkPath(const std::string& path) {
  NetworkPath p;
  if (path.empty()) return p;
  // For \\SRV\VOL\DIR, the server runs to the first slash after the two backslashes and the volume
  // runs to the next slash, backslash or colon; e.g. \\SRV\DATA\A\B gives SRV, DATA and A/B.
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    const std::string tail = path.substr(2);
    const std::size_t slash = findSlash(tail);
    // With no separator after the server (\\SRV), the whole tail is the server and the volume is
    // SYS.
    if (slash == std::string::npos) {
      p.server = tail;
      p.volume = kDefaultVolume;
      return p;
    }
    p.server = tail.substr(0, slash);
    const std::size_t end = tail.find_first_of("/\\:", slash + 1);
    p.volume =
        tail.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
    if (end != std::string::npos) p.rest = slashesForward(tail.substr(end + 1));
  } else if (const std::size_t colon = path.find(':'); colon != std::string::npos) {
    const std::string before = path.substr(0, colon);
    const std::size_t slash = findSlash(before);
    if (slash == std::string::npos) {
      p.volume = before;
    } else {
      p.server = before.substr(0, slash);
      p.volume = before.substr(slash + 1);
    }
    p.rest = slashesForward(path.substr(colon + 1));
  } else {
    p.volume = kDefaultVolume;
    p.rest = slashesForward(path);
  }
  // A path that names no volume ("\\SRV\", ":DIR") is on SYS as a bare path is.
  if (p.volume.empty()) p.volume = kDefaultVolume;
  return p;
}

void splitNetworkPath(Driver& d, const std::string& path, std::string& server,
                      std::string& volumePath) {
  server.clear();
  volumePath.clear();
  if (path.empty()) return;
  const NetworkPath p = parseNetworkPath(path);
  server = p.server;
  // When no server is named, the name field at the start of the GetServerInfo reply is used,
  // capped at kNameSize; if the request fails or the reply is empty, server stays empty.
  if (server.empty()) {
    Bytes reply;
    if (shellRequest(d, 0xE3, request::getServerInfo(), 128, reply) == 0 && !reply.empty()) {
      server = fieldName(reply.data(), std::min<std::size_t>(reply.size(), kNameSize));
    }
  }
  // For a non-empty path the volume is never empty here, so the result always has a colon and
  // splitVolumePath returns true on it.
  volumePath = p.volume + ":" + p.rest;
}

bool splitVolumePath(const std::string& volumePath, std::string& volume, std::string& directory) {
  const std::size_t colon = volumePath.find(':');
  if (colon == std::string::npos) {
    volume.clear();
    directory = volumePath;
    return false;
  }
  volume = volumePath.substr(0, colon);
  directory = volumePath.substr(colon + 1);
  return true;
}

void splitQueueName(const std::string& name, std::string& server, std::string& rest) {
  std::string text = name;
  if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') text.erase(0, 2);
  // Only the first separator splits, so SRV/Q/X gives SRV and Q/X.
  const std::size_t slash = findSlash(text);
  if (slash == std::string::npos) {
    server = text;
    rest.clear();
    return;
  }
  server = text.substr(0, slash);
  rest = text.substr(slash + 1);
}

std::string cutToRoot(const std::string& path, uint8_t rootDepth) {
  // The volume's colon is the first separator; a root `depth` levels below the volume
  // ends at separator depth + 1. A colon stays, a slash goes.
  int left = rootDepth == 0xFF ? 1 : rootDepth + 1;
  // e.g. DATA:A/B/C at depth 1: left starts at 2, the colon takes it to 1, the slash after A to 0,
  // giving DATA:A. At FFh the colon alone gives DATA:.
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c != ':' && !isSlash(c)) continue;
    if (--left == 0) return path.substr(0, c == ':' ? i + 1 : i);
  }
  // If the path has fewer separators than the depth needs, the whole path is returned.
  return path;
}

uint16_t putConnectionText(const std::string& text, char* buffer, uint16_t& size) {
  const std::size_t room = size;
  // The reported size counts the terminator and is capped at 0xFFFF; e.g. ABCDE into size 4 writes
  // ABC plus a terminator, returns 3 and sets size to 6, and size 0 writes nothing but still
  // reports 6.
  size = static_cast<uint16_t>(std::min<std::size_t>(text.size() + 1, 0xFFFF));
  if (room >= text.size() + 1) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
  }
  if (room > 0) {
    std::memcpy(buffer, text.data(), room - 1);
    buffer[room - 1] = '\0';
  }
  return 3;
}

}  // namespace bvdrv
