// The network path forms the driver accepts and the routines that split them, and the
// text rules of WNETGETCONNECTION (the drive's root, the caller's buffer size).
//
// Forms: \\SERVER\VOL\DIR\SUB, SERVER/VOL:DIR/SUB (either slash), VOL:DIR (the default
// server), DIR (volume SYS on the default server), and for printer ports \\SERVER\QUEUE
// or SERVER/QUEUE. Remote names the driver gives back use forward slashes.
#pragma once

#include <cstdint>
#include <string>

#include "driver.h"

namespace bvdrv {

// The parts of a network path before the default server is asked.
struct NetworkPath {
  std::string server;  // empty when the path names none
  std::string volume;
  std::string rest;  // the directory path, slashes only
};
NetworkPath parseNetworkPath(const std::string& path);

// `server` and `volumePath` (VOLUME:REST) of a path; a path naming no server is on the
// default server, whose name is asked (GetServerInfo; empty when that fails). An empty
// path gives two empty texts.
void splitNetworkPath(Driver& d, const std::string& path, std::string& server,
                      std::string& volumePath);

// Splits VOLUME:DIR at the first colon. Without a colon nothing is split: the volume is
// empty and the directory is the whole text; the result is then false.
bool splitVolumePath(const std::string& volumePath, std::string& volume, std::string& directory);

// SERVER/QUEUE, \\SERVER\QUEUE: a leading double backslash is skipped and the text split
// at the first slash or backslash; without one the server is the whole text.
void splitQueueName(const std::string& name, std::string& server, std::string& rest);

// A drive's remote name from the path of its directory handle (VOL:DIR/SUB) and the
// shell's root depth (the root's depth below the volume, FFh none): the path down to the
// root, or VOL: for a drive without a root.
std::string cutToRoot(const std::string& path, uint8_t rootDepth);

// The size rule of the connection texts: `text` into `buffer` of `size` bytes; when it
// does not fit, the first size - 1 characters and 3 (more data). `size` becomes the full
// length + 1 either way.
uint16_t putConnectionText(const std::string& text, char* buffer, uint16_t& size);

}  // namespace bvdrv
