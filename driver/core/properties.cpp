/*
 * Gathers what the file properties dialog shows about the selected names on the server, and writes
 * back the attributes that change. splitSelection finds the drive's server and volume path and
 * splits the File Manager's text into names. PropertySession::open takes a temporary directory
 * handle for the first name's directory, and uses a probe request to choose between the extended
 * and old record styles. It then reads each name's record and rights in that style. initialStates,
 * details and editable feed the dialog from those records, save sends a modify request for each
 * name whose attributes change, and the destructor frees the handle. The attribute table
 * translates between the 32-bit attributes and the old style's two bytes.
 */
#include "properties.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "connections.h"
#include "driver_strings.h"
#include "errors.h"
#include "netpaths.h"
#include "profile.h"
#include "requests.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

constexpr uint8_t kDirectory = 0xE2;
constexpr uint8_t kBindery = 0xE3;
constexpr uint8_t kSearchFiles = 0xAF;        // every file, hidden and system ones too
constexpr uint8_t kSearchDirectories = 0xBF;  // the same with directories
constexpr uint8_t kSearchOldStyle = 0x07;
constexpr uint16_t kExtendedModifyRights = 0x0080 | 0x0100;  // Modify or Supervisor
constexpr uint8_t kOldModifyRight = 0x80;

// Applicable attributes of each style.
constexpr uint32_t kApplicableWithDirectories = 0x00070000;
// The files style covers all five table rows, while the style with a directory selected covers
// only the three inhibit and purge rows. Of the table's rows, the old style reaches only Sharable
// and Transactional.
constexpr uint32_t kApplicableFiles = 0x00071080;
constexpr uint32_t kApplicableOld = 0x00003080;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Old-style records keep their dates and times high byte first, so they are read with be16.
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Appends a length-prefixed name to a request, cut at 255 characters so the length fits its byte.
void name(Bytes& b, const std::string& s) {
  const std::size_t n = std::min<std::size_t>(s.size(), 255);
  b.push_back(static_cast<uint8_t>(n));
  b.insert(b.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string text(Driver& d, uint16_t id) {
  std::string t;
  d.platform.loadString(id, t, 256);
  return t;
}

char profileChar(Driver& d, const char* key, char fallback) {
  const std::string value =
      velm::readProfileString("intl", key, std::string(1, fallback), 2, winIniPath(d));
  return value.empty() ? fallback : value[0];
}

// The connection (1..8) of an attached server, 0 when none.
uint8_t serverConnection(Driver& d, const std::string& server) {
  // Compares server names without regard to case; an empty server name never matches any
  // connection.
  for (uint8_t id = 1; id <= 8; ++id) {
    if (upper(connectionServerName(d, id)) == upper(server) && !server.empty()) return id;
  }
  return 0;
}

}  // namespace

const std::array<AttributeRow, kAttributeRows>& attributeTable() {
  static const std::array<AttributeRow, kAttributeRows> table = {{
      {0x00000080, 0, 0x80},
      {0x00001000, 1, 0x10},
      {0x00010000, -1, 0},
      {0x00020000, -1, 0},
      {0x00040000, -1, 0},
  }};
  return table;
}

uint32_t applicableAttributes(bool extended, bool anyDirectory) {
  if (!extended) return kApplicableOld;
  return anyDirectory ? kApplicableWithDirectories : kApplicableFiles;
}

uint32_t attributesFromOld(uint8_t attributes, uint8_t extended) {
  uint32_t out = 0;
  for (const AttributeRow& row : attributeTable()) {
    if (row.oldByte < 0) continue;
    // Example: attribute byte 80h with extended byte 10h gives 00001080h, Sharable and
    // Transactional.
    const uint8_t byte = row.oldByte == 0 ? attributes : extended;
    if (byte & row.oldMask) out |= row.attribute;
  }
  return out;
}

void attributesToOld(uint32_t attributes, uint8_t& attributesByte, uint8_t& extendedByte) {
  for (const AttributeRow& row : attributeTable()) {
    if (row.oldByte < 0) continue;
    uint8_t& byte = row.oldByte == 0 ? attributesByte : extendedByte;
    if (attributes & row.attribute) {
      // Only the masks of the table rows are changed; every other bit of the two bytes is kept.
      byte = static_cast<uint8_t>(byte | row.oldMask);
    } else {
      byte = static_cast<uint8_t>(byte & ~row.oldMask);
    }
  }
}

int controlState(const std::vector<uint32_t>& attributes, uint32_t attribute) {
  // With no names, every control is off. Otherwise one name that differs from the first makes the
  // control mixed: for 0x80, the attribute sets {80h, 0} give mixed.
  if (attributes.empty()) return kStateOff;
  const bool first = (attributes.front() & attribute) != 0;
  for (uint32_t a : attributes) {
    if (((a & attribute) != 0) != first) return kStateMixed;
  }
  return first ? kStateOn : kStateOff;
}

int nextState(int state, bool several) {
  // With a single name, a mixed state goes to on, like off does.
  if (!several) return state == kStateOn ? kStateOff : kStateOn;
  return (state + 1) % 3;
}

uint32_t newAttributes(uint32_t current, const std::array<int, kAttributeRows>& states,
                       uint32_t applicable) {
  uint32_t out = current;
  for (std::size_t i = 0; i < kAttributeRows; ++i) {
    const uint32_t bit = attributeTable()[i].attribute;
    // Bits outside `applicable` and controls left mixed keep their current value.
    if (!(applicable & bit)) continue;
    if (states[i] == kStateOn) out |= bit;
    if (states[i] == kStateOff) out &= ~bit;
  }
  return out;
}

std::vector<std::string> splitSelectionText(const std::string& text) {
  std::vector<std::string> names;
  std::string current;
  bool inName = false;
  auto finish = [&] {
    if (inName && names.size() < kMaxSelectedNames) names.push_back(current);
    current.clear();
    inName = false;
  };
  // Repeated blanks finish no extra name, so empty names never appear; names past the 64th are
  // scanned but dropped. Example: A.TXT B^ C (with a blank after the caret) gives two names, A.TXT
  // and B C.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') continue;
    if (c == ' ') {
      finish();
      continue;
    }
    // A caret as the very last character has nothing after it, so it is kept as itself.
    if (c == '^' && i + 1 < text.size()) c = text[++i];
    inName = true;
    if (current.size() < kNameSlot - 1) current += c;
  }
  finish();
  return names;
}

std::string lastComponent(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void placeSelection(const std::string& server, const std::string& volumePath, Selection& s) {
  s.server = server;
  s.volumePath = volumePath;
  std::string first = s.names.empty() ? std::string() : s.names.front();
  // The name without its drive.
  if (first.size() >= 2 && first[1] == ':') first.erase(0, 2);
  std::string onVolume = volumePath;
  if (first.empty() || !isSeparator(first[0])) onVolume += '\\';
  onVolume += first;
  s.fullPath = server + "/" + onVolume;
  const std::size_t cut = onVolume.find_last_of("/\\");
  s.directory = cut == std::string::npos ? onVolume : onVolume.substr(0, cut);
  // A directory that is the volume's root keeps its colon: "SYS:".
  s.displayName = lastComponent(first);
}

std::size_t splitSelection(Driver& d, const std::string& text, Selection& s) {
  s = Selection{};
  // The drive letter is the first character, or the one after a leading quotation mark.
  const std::size_t at = !text.empty() && text[0] == '"' ? 1 : 0;
  std::string server, volumePath;
  if (at < text.size()) {
    const std::string local = std::string(1, text[at]) + ":";
    char answer[260] = {};
    uint16_t size = sizeof answer;
    // When the drive is not connected, the server stays empty, which open reports as a local
    // drive.
    if (wnetGetConnection(d, local.c_str(), answer, size) == WNET_SUCCESS) {
      splitNetworkPath(d, answer, server, volumePath);
      if (const uint8_t id = serverConnection(d, server)) setPreferredConnection(d, id);
    }
  }
  s.names = splitSelectionText(text);
  placeSelection(server, volumePath, s);
  return s.names.size();
}

std::string dateText(uint16_t dosDate, char separator) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d%c%d%c%d", (dosDate >> 5) & 0x0F, separator,
                dosDate & 0x1F, separator, 1980 + (dosDate >> 9));
  return buffer;
}

std::string timeText(uint16_t dosTime, char separator) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%02d", dosTime >> 11, separator,
                (dosTime >> 5) & 0x3F, separator, (dosTime & 0x1F) * 2);
  return buffer;
}

std::string dateTimeText(uint16_t dosDate, uint16_t dosTime, char dateSep, char timeSep) {
  return dateText(dosDate, dateSep) + "  " + timeText(dosTime, timeSep);
}

char dateSeparator(Driver& d) { return profileChar(d, "sDate", '/'); }
char timeSeparator(Driver& d) { return profileChar(d, "sTime", ':'); }

uint32_t EntryRecord::attributes(bool extendedStyle) const {
  // The extended record keeps the attributes as a little-endian doubleword at byte 8; the old
  // record keeps them in its bytes 14 and 15.
  return extendedStyle ? le32(extended.data() + 8) : attributesFromOld(old[14], old[15]);
}

void EntryRecord::setAttributes(bool extendedStyle, uint32_t attributes) {
  if (extendedStyle) {
    putLe32(extended.data() + 8, attributes);
  } else {
    attributesToOld(attributes, old[14], old[15]);
  }
}

// ---------------------------------------------------------------------- the session

PropertySession::~PropertySession() { closeHandle(); }

void PropertySession::closeHandle() {
  // Clearing haveHandle_ keeps the destructor from freeing the handle a second time; the free
  // request's answer is not checked.
  if (!haveHandle_) return;
  Bytes reply;
  shellRequest(d_, kDirectory, request::freeDirHandle(handle_), 0, reply);
  haveHandle_ = false;
}

uint16_t PropertySession::open(const std::string& text) {
  records_.clear();
  // No names, or a drive without a server, ends here before any handle is made.
  if (splitSelection(d_, text, selection_) == 0 || selection_.server.empty()) {
    return IDS_PROPERTY_LOCAL_DRIVE;
  }
  Bytes reply;
  if (shellRequest(d_, kDirectory, request::allocTempDirHandle('^', selection_.directory), 2,
                   reply) != 0 ||
      reply.empty()) {
    return IDS_PROPERTY_LOCAL_DRIVE;
  }
  handle_ = reply[0];
  haveHandle_ = true;
  for (const std::string& n : selection_.names) {
    EntryRecord r;
    // Requests name each entry by its upper-cased last component relative to the handle's
    // directory.
    r.name = upper(lastComponent(n));
    records_.push_back(r);
  }
  const Bytes probe = {0x20, 0x00};
  // A successful answer to this probe selects the extended style for every later read and write of
  // the session.
  extended_ = shellRequest(d_, kDirectory, probe, 128, reply) == 0;
  return extended_ ? readExtended() : readOld();
}

uint16_t PropertySession::readExtended() {
  for (EntryRecord& r : records_) {
    auto scan = [&](uint8_t search, Bytes& reply) {
      Bytes b = {0x1E, handle_, search, 0xFF, 0xFF, 0xFF, 0xFF};
      name(b, r.name);
      return shellRequest(d_, kDirectory, b, 134, reply) == 0 && reply.size() >= 132;
    };
    Bytes reply;
    // A name is first looked for as a file and then as a directory. A name found as neither fails
    // the whole open, and the records already read are kept.
    if (!scan(kSearchFiles, reply)) {
      if (!scan(kSearchDirectories, reply)) return IDS_PROPERTY_LOCAL_DRIVE;
      r.isDirectory = true;
    }
    std::copy(reply.begin(), reply.begin() + 132, r.extended.begin());
    Bytes rights = {0x2A, handle_};
    name(rights, r.name);
    if (shellRequest(d_, kDirectory, rights, 2, reply) != 0 || reply.size() < 2) {
      return IDS_PROPERTY_LOCAL_DRIVE;
    }
    r.rights = le16(reply.data());
  }
  return 0;
}

uint16_t PropertySession::readOld() {
  for (EntryRecord& r : records_) {
    Bytes b = {0x0F, 0xFF, 0xFF, handle_, kSearchOldStyle};
    name(b, r.name);
    Bytes reply;
    if (shellRequest(d_, kBindery, b, 94, reply) != 0 || reply.size() < 94) {
      return IDS_PROPERTY_LOCAL_DRIVE;
    }
    // The first two reply bytes are skipped, leaving the 92-byte record.
    std::copy(reply.begin() + 2, reply.begin() + 94, r.old.begin());
    // This request names only the handle, so every name gets the rights byte of the handle's
    // directory.
    const Bytes rights = {0x03, handle_, 0x00};
    if (shellRequest(d_, kDirectory, rights, 1, reply) != 0 || reply.empty()) {
      return IDS_PROPERTY_LOCAL_DRIVE;
    }
    r.rights = reply[0];
  }
  return 0;
}

uint32_t PropertySession::applicable() const {
  const bool anyDirectory = std::any_of(records_.begin(), records_.end(),
                                        [](const EntryRecord& r) { return r.isDirectory; });
  return applicableAttributes(extended_, anyDirectory);
}

bool PropertySession::editable() const {
  // An empty selection is never editable. Every name must carry the Modify or Supervisor right
  // (80h in the old style), so a single name without it blocks all changes.
  return !records_.empty() &&
         std::all_of(records_.begin(), records_.end(), [this](const EntryRecord& r) {
           return extended_ ? (r.rights & kExtendedModifyRights) != 0
                            : (r.rights & kOldModifyRight) != 0;
         });
}

std::array<int, kAttributeRows> PropertySession::initialStates() const {
  std::vector<uint32_t> attributes;
  for (const EntryRecord& r : records_) attributes.push_back(r.attributes(extended_));
  std::array<int, kAttributeRows> states{};
  for (std::size_t i = 0; i < kAttributeRows; ++i) {
    states[i] = controlState(attributes, attributeTable()[i].attribute);
  }
  return states;
}

PropertyDetails PropertySession::details() const {
  PropertyDetails out;
  // With several names, or none, every detail text stays empty.
  if (records_.size() != 1) return out;
  const EntryRecord& r = records_.front();
  const char ds = dateSeparator(d_), ts = timeSeparator(d_);
  std::array<uint8_t, 4> owner{};
  const uint8_t* ownerAt = extended_ ? r.extended.data() + 32 : r.old.data() + 28;
  std::copy(ownerAt, ownerAt + 4, owner.begin());
  std::string ownerName;
  // The owner stays empty when the owner's ID cannot be turned into a name.
  if (getObjectName(d_, owner, ownerName) == 0) out.owner = upper(ownerName);
  char size[32];
  if (extended_) {
    const uint8_t* e = r.extended.data();
    out.created = dateTimeText(le16(e + 30), le16(e + 28), ds, ts);
    out.accessed = dateText(le16(e + 102), ds);
    // A directory shows only its owner, creation and access dates.
    if (!r.isDirectory) {
      std::snprintf(size, sizeof size, "%ld  Bytes", static_cast<long>(le32(e + 52)));
      out.size = size;
      out.updated = dateTimeText(le16(e + 46), le16(e + 44), ds, ts);
      out.archived = dateTimeText(le16(e + 38), le16(e + 36), ds, ts);
      // An archive date of 0 gives month 0, as in 0/0/1980, so a leading 0 marks a name that was
      // never archived.
      if (out.archived[0] == '0') out.archived = text(d_, IDS_PROPERTY_NOT_ARCHIVED_EXTENDED);
    }
  } else {
    const uint8_t* o = r.old.data();
    std::snprintf(size, sizeof size, "%ld",
                  static_cast<long>(fromHighFirst(o + 16)));
    out.size = size;
    out.created = dateText(be16(o + 20), ds);
    out.accessed = dateText(be16(o + 22), ds);
    out.updated = dateTimeText(be16(o + 24), be16(o + 26), ds, ts);
    out.archived = dateTimeText(be16(o + 32), be16(o + 34), ds, ts);
    if (out.archived[0] == '0') out.archived = text(d_, IDS_PROPERTY_NOT_ARCHIVED);
  }
  return out;
}

uint16_t PropertySession::save(const std::array<int, kAttributeRows>& states) {
  // When not editable, the mask is 0 and no attributes change, so nothing is sent.
  const uint32_t mask = editable() ? applicable() : 0;
  for (EntryRecord& r : records_) {
    const uint32_t before = r.attributes(extended_);
    const uint32_t after = newAttributes(before, states, mask);
    if (after == before) continue;
    // The record is updated before the request, so it holds the new attributes even when the
    // request fails.
    r.setAttributes(extended_, after);
    Bytes b;
    uint8_t function = kDirectory;
    if (extended_) {
      b = {0x25, handle_, r.isDirectory ? kSearchDirectories : kSearchFiles};
      b.insert(b.end(), r.extended.begin(), r.extended.begin() + 4);  // the entry number
      b.push_back(0x02);  // change mask 0002h: the attributes only
      b.push_back(0x00);
      // The request carries the entry number, change mask 0002h as a little-endian word, the rest
      // of the 132-byte record, and four zero bytes.
      b.insert(b.end(), r.extended.begin() + 4, r.extended.end());
      b.insert(b.end(), 4, 0);
    } else {
      function = kBindery;
      b = {0x10};
      // Starts at record byte 14, with the attribute bytes first, and then names the entry through
      // the handle.
      b.insert(b.end(), r.old.begin() + 14, r.old.end());
      b.push_back(handle_);
      b.push_back(kSearchFiles);
      name(b, r.name);
      b.push_back(0);
    }
    Bytes reply;
    // The first failure stops the loop; names already written keep their new attributes.
    if (shellRequest(d_, function, b, 0, reply) != 0) return IDS_PROPERTY_NOT_SAVED;
  }
  return 0;
}

// ---------------------------------------------------------------------- entry points

uint16_t wnetGetPropertyText(Driver& d, uint16_t button, uint16_t kind, const char* /*name*/,
                             char* out, uint16_t size, uint16_t type) {
  if (type != kPropertyTypeFiles) return WNET_NOT_SUPPORTED;
  if (!out) return WNET_BAD_POINTER;
  // Only button 0 has text; any other button gets an empty string and success.
  if (button != 0) {
    if (size > 0) out[0] = '\0';
    return WNET_SUCCESS;
  }
  std::string label;
  if (!d.platform.loadString(IDS_PROPERTY_BUTTON, label, 256) || label.empty()) {
    return WNET_OUT_OF_MEMORY;
  }
  // The room must exceed the label's length so the terminator fits: a label of n characters needs
  // n+1 bytes.
  if (size <= label.size()) return WNET_MORE_DATA;
  std::memcpy(out, label.c_str(), label.size() + 1);
  // No button for a directory or several files.
  if (kind == kSelectionDirectory || kind == kSelectionSeveral) out[0] = '\0';
  return WNET_SUCCESS;
}

uint16_t checkPropertyDialog(const char* name, uint16_t type) {
  if (type != kPropertyTypeFiles || !name) return WNET_BAD_VALUE;
  // Only the first two characters are checked, a letter followed by a colon; the rest of the name
  // is not looked at here.
  if (!std::isalpha(static_cast<unsigned char>(name[0])) || name[1] != ':') return WNET_BAD_VALUE;
  return WNET_SUCCESS;
}

}  // namespace bvdrv
