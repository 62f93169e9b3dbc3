/*
 * Parses the permanent entries of [Network] and decides, entry by entry, whether each needs
 * restoring. buildRestoreTable walks the key/value pairs in order: it classifies each key with
 * restoreKind, trims it, and asks restoreAction. restoreAction splits the value with
 * splitPermanentValue and compares it with the CurrentConnection the caller supplies. The rest
 * decodes an LPTn-OPTIONS value into PortOptions and writes it into a capture-flags block; the
 * banner name is built as a separate block.
 */
#include "restore_table.h"

#include <algorithm>
#include <cctype>

#include "shellcalls.h"

namespace bvdrv {

std::vector<std::string> keysInBlock(const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  std::size_t used = 1;  // the list ends with an empty name
  for (const std::string& k : keys) {
    // Each key costs its length plus a terminator: after F: and LPT1:, used is 1+3+6 = 10.
    if (used + k.size() + 1 > kRestoreKeyBlock) break;
    used += k.size() + 1;
    out.push_back(k);
  }
  return out;
}

uint16_t restoreKind(const std::string& key) {
  // Any letter followed by a colon, such as "f:", is a drive. A port needs exactly five characters
  // ending in a colon and naming LPT1..LPT3, in any case.
  if (key.size() == 2 && key[1] == ':' && std::isalpha(static_cast<unsigned char>(key[0]))) {
    return kRestoreDrive;
  }
  if (key.size() == 5 && key[4] == ':' && portNumber(key) != 0) return kRestorePort;
  return kRestoreEmpty;
}

void splitPermanentValue(const std::string& value, std::string& connection,
                         std::string& directory) {
  std::size_t restAt = std::string::npos;
  const std::size_t open = value.find('[');
  // A closing bracket counts only when it comes after the opening one.
  const std::size_t close = open == std::string::npos ? open : value.find(']', open + 1);
  if (open != std::string::npos && close != std::string::npos) {
    connection = value.substr(open + 1, close - open - 1);
    restAt = close + 1;
  } else if (const std::size_t colon = value.find(':'); colon != std::string::npos) {
    // "SRV/VOL:APPS" gives connection "SRV/VOL:" and directory "APPS". "[SRV/VOL:] \APPS" gives
    // the same, because blanks and backslashes before the directory are skipped.
    connection = value.substr(0, colon + 1);
    restAt = colon + 1;
  } else {
    connection = value;
  }
  directory.clear();
  if (restAt == std::string::npos) return;
  const std::size_t start = value.find_first_not_of(" \\", restAt);
  if (start != std::string::npos) directory = value.substr(start);
}

bool restoreAction(uint16_t kind, const std::string& local, const std::string& value,
                   const CurrentConnection& now, uint16_t& action) {
  std::string connection, directory;
  if (kind == kRestoreDrive) {
    splitPermanentValue(value, connection, directory);
  } else {
    // Port values are compared whole; only drives carry a directory.
    connection = value;
  }
  // Results 48 and 2 lead to a fresh connect. Any other result is judged by its remote name.
  if (now.result == 48 || now.result == 2) {
    action = kRestoreConnect;
    return true;
  }
  action = kRestoreConnectedElsewhere;
  // Unless the remote equals the listed connection exactly, the entry is a conflict; this includes
  // a result whose remote was never filled.
  if (now.remote != connection) return true;
  if (directory.empty()) return false;
  const std::string path = local.substr(0, 2) + "\\" + directory;
  // With no changeDirectory given, a listed directory counts as missing.
  if (now.changeDirectory && now.changeDirectory(path)) return false;
  action = kRestoreNoDirectory;
  return true;
}

std::vector<RestoreEntry> buildRestoreTable(
    const std::vector<std::pair<std::string, std::string>>& keys,
    const std::function<CurrentConnection(const std::string& local)>& current,
    std::vector<RestoreEntry>* alreadyRight) {
  std::vector<RestoreEntry> table;
  for (const auto& kv : keys) {
    // At most 36 entries are collected; later keys are not examined, so they are neither restored
    // nor marked.
    if (table.size() == kRestoreEntries) break;
    const uint16_t kind = restoreKind(kv.first);
    if (kind == kRestoreEmpty) continue;
    RestoreEntry e;
    e.kind = kind;
    e.local = kv.first.substr(0, kRestoreLocalSize - 1);
    e.remote = kv.second.substr(0, kRestoreRemoteSize);
    // Entries judged already right go to alreadyRight when the caller passed one; with a null
    // pointer they are dropped.
    if (restoreAction(kind, e.local, e.remote, current(e.local), e.action)) {
      table.push_back(e);
    } else if (alreadyRight) {
      alreadyRight->push_back(e);
    }
  }
  return table;
}

namespace {

// A decimal number as the options carry it: digits up to the comma (anything else ends
// it); empty text gives 0.
uint32_t number(const std::string& text) {
  uint32_t n = 0;
  // Leading blanks are skipped, and the value saturates at 0xFFFFFF, so "99999999" gives 16777215.
  std::size_t i = text.find_first_not_of(' ');
  for (; i != std::string::npos && i < text.size() &&
         std::isdigit(static_cast<unsigned char>(text[i]));
       ++i) {
    n = std::min<uint32_t>(n * 10 + static_cast<uint32_t>(text[i] - '0'), 0xFFFFFFu);
  }
  return n;
}

constexpr uint32_t kTicksPerSecond = 18;
constexpr std::size_t kBannerTextField = 13;
constexpr std::size_t kBannerNameSize = 12;

}  // namespace

PortOptions parsePortOptions(const std::string& value) {
  PortOptions o;
  std::vector<std::string> fields;
  std::size_t start = 0;
  // Five numbers and the banner text end at commas; the banner name is the rest.
  while (fields.size() < 6) {
    const std::size_t comma = value.find(',', start);
    if (comma == std::string::npos) break;
    fields.push_back(value.substr(start, comma - start));
    start = comma + 1;
  }
  // An empty value gives no fields, so fields stays 0 and nothing is written by applyPortOptions.
  if (!value.empty()) fields.push_back(value.substr(start));
  // Only the five numeric positions are counted, so "0,2" makes applyPortOptions set print flags
  // and copies only.
  o.fields = static_cast<int>(std::min<std::size_t>(fields.size(), 5));
  auto num = [&](std::size_t i) { return i < fields.size() ? number(fields[i]) : 0; };
  o.printFlags = static_cast<uint8_t>(num(0));
  o.copies = static_cast<uint8_t>(num(1));
  o.tabSize = static_cast<uint8_t>(num(2));
  o.timeoutSeconds = num(3);
  o.formNumber = static_cast<uint8_t>(num(4));
  o.hasBannerText = fields.size() > 5;
  if (o.hasBannerText) o.bannerText = fields[5];
  o.hasBannerName = fields.size() > 6;
  if (o.hasBannerName) o.bannerName = fields[6];
  return o;
}

void applyPortOptions(const PortOptions& o, uint8_t* flags) {
  if (o.fields > 0) flags[1] = o.printFlags;
  if (o.fields > 1) flags[4] = o.copies;
  if (o.fields > 2) flags[2] = o.tabSize;
  if (o.fields > 3) {
    // Seconds become 18 ticks each, capped at 0xFFFF. For example, 10 seconds gives 180 (0x00B4),
    // stored as 0x00 then 0xB4.
    const uint32_t ticks = std::min<uint32_t>(o.timeoutSeconds * kTicksPerSecond, 0xFFFF);
    flags[22] = static_cast<uint8_t>(ticks >> 8);
    flags[23] = static_cast<uint8_t>(ticks);
  }
  if (o.fields > 4) flags[5] = o.formNumber;
  if (o.hasBannerText) {
    const std::string text = o.bannerText.empty() ? "LST:" : o.bannerText;
    // All 13 bytes are zeroed before at most 12 characters are copied, so the text stays
    // zero-terminated.
    std::fill_n(flags + 7, kBannerTextField, uint8_t{0});
    std::copy_n(text.begin(), std::min(text.size(), kBannerTextField - 1), flags + 7);
  }
}

std::vector<uint8_t> bannerNameBlock(const std::string& name) {
  std::vector<uint8_t> block(kBannerNameSize, 0);
  // A name of 12 or more characters fills the block with no terminator; shorter names are
  // zero-padded.
  std::copy_n(name.begin(), std::min(name.size(), kBannerNameSize), block.begin());
  return block;
}

// The port index is zero-based: 0 gives "LPT1-OPTIONS".
std::string portOptionsKey(int port) { return "LPT" + std::to_string(port + 1) + "-OPTIONS"; }

}  // namespace bvdrv
