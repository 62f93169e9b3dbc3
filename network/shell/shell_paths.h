// The network path forms the shell's redirector and the path resolver accept:
//   \\SERVER\VOL\DIR\SUB    SERVER/VOL:DIR\SUB (either slash)    VOL:DIR    DIR (on SYS)
// Splitting never touches the server: an absent server is left empty for the caller
// to fill with the preferred or default one.
#pragma once

#include <string>

namespace brivane {

struct NetworkPath {
  std::string server;  // empty: not named
  std::string volume;
  std::string directory;  // components separated by "\", no leading or trailing one
};

// Splits `text`; names are upper-cased. False for a text that names no volume where one
// is needed (an empty text, "\\SERVER" alone is SYS) or has an empty component.
bool splitNetworkPath(const std::string& text, NetworkPath& out);

// Joins the components of a path below a directory with "\", dropping "." and empty
// ones; false when a component is ".." (a network path never climbs).
bool normaliseRelative(const std::string& rest, std::string& out);

// "VOL:DIR\SUB" as the server requests take it.
std::string volumePath(const NetworkPath& p);

// Number of directory levels below the volume ("SYS:" 0, "SYS:A\B" 2).
int directoryDepth(const std::string& serverPath);

std::string upperCase(std::string s);

}  // namespace brivane
