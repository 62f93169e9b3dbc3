// Whole-file reads and writes for tests that check files byte for byte.
#pragma once

#include <filesystem>
#include <string>

namespace velm::testing {

// The file's bytes, or an empty text when it cannot be read.
std::string readBytes(const std::filesystem::path& path);
// Replaces the file's content by `bytes` (creating it).
void writeBytes(const std::filesystem::path& path, const std::string& bytes);
bool fileExists(const std::filesystem::path& path);

}  // namespace velm::testing
