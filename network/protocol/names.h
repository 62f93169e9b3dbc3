// The naming rules of the server: object, property and volume names, DOS file names,
// scan patterns. Names are stored upper case (ASCII letters only are folded). Shared
// with the clients that must judge a name as the server will (a mock adding run).
#pragma once

#include <string>

namespace brivane {
namespace server {

std::string upperCase(std::string s);

// Object names: 1..47 characters; property names: 1..15. No control characters and none
// of * ? / \ : , ; (wildcards belong to scan patterns only).
bool validObjectName(const std::string& name);
bool validPropertyName(const std::string& name);
// A scan pattern for object or property names: the same characters plus * and ?.
bool validNamePattern(const std::string& pattern, size_t maxLength);

// Volume names: 1..15 letters, digits, "_" or "-".
bool validVolumeName(const std::string& name);

// A DOS file or directory name: up to 8 characters, optionally a dot and up to 3 more,
// none of the characters DOS refuses, not a device name. The pattern form also takes
// * and ?.
bool validDosName(const std::string& name);
bool validDosPattern(const std::string& pattern);

// Wildcard match, both sides upper case: "*" any run of characters, "?" one character.
bool wildcardMatch(const std::string& pattern, const std::string& text);

// DOS match of a file name against a pattern: "*" and "*.*" take every name; otherwise
// the parts before and after the dot are matched separately.
bool dosMatch(const std::string& pattern, const std::string& name);

}  // namespace server
}  // namespace brivane
