// The two whole-file copies: a login script into a mail directory, a user's trustee
// list onto the delete report. Both copy bytes as they are (no text translation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velm {

// The largest buffer a copy takes; bigger files are copied in chunks of this size.
constexpr std::size_t kCopyBufferSize = 30000;

// Copies `source` over `target` (created, or emptied when it exists). Returns 1 when
// every byte was copied, 0 when the source cannot be opened (the target is then left
// as it was), the target cannot be created, or a read or write fails.
int16_t copyFile(const std::string& source, const std::string& target);

// Appends the bytes of `source` to the end of `target`, which must exist. Returns 1 or
// 0 as copyFile.
int16_t appendFile(const std::string& source, const std::string& target);

}  // namespace velm
