// File properties: the File Manager's "&Network..." button (WNETGETPROPERTYTEXT) and the
// portable work of the PROPERTY dialog: the File Manager's selection text split into
// names, the records of each name read in the extended style (one request per directory
// entry, 32-bit attributes) or the old style (file information, two attribute bytes),
// the attribute controls' states and what OK writes back. PROPERTYDLGPROC routes to this.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"

namespace bvdrv {

constexpr uint32_t kHelpProperty = 4090;

// The selection kinds of the File Manager.
constexpr uint16_t kSelectionFile = 0;
constexpr uint16_t kSelectionDirectory = 1;
constexpr uint16_t kSelectionSeveral = 2;

// The File Manager's type for files.
constexpr uint16_t kPropertyTypeFiles = 2;

// Names kept from one selection (each in a 256-byte slot); further names are ignored.
constexpr std::size_t kMaxSelectedNames = 64;
constexpr std::size_t kNameSlot = 256;

// One row of the attribute table: the 32-bit attribute and where the old-style record
// keeps it (byte 0 attributes, 1 extended attributes, -1 nowhere). The rows are in the
// order Sharable, Transactional, Purge immediate, Rename inhibit, Delete inhibit; the
// dialog keeps its controls in the same order, and states travel in it.
struct AttributeRow {
  uint32_t attribute;
  int oldByte;
  uint8_t oldMask;
};
constexpr std::size_t kAttributeRows = 5;
const std::array<AttributeRow, kAttributeRows>& attributeTable();

// The attributes the dialog may show as changeable.
uint32_t applicableAttributes(bool extended, bool anyDirectory);

// The table's attributes of an old-style record's two bytes, and the two bytes with the
// table's attributes of `attributes` put in (other bits kept).
uint32_t attributesFromOld(uint8_t attributes, uint8_t extended);
void attributesToOld(uint32_t attributes, uint8_t& attributesByte, uint8_t& extendedByte);

// Control states.
constexpr int kStateOff = 0;
constexpr int kStateOn = 1;
constexpr int kStateMixed = 2;

// The state a control shows for the attributes of the selected names.
int controlState(const std::vector<uint32_t>& attributes, uint32_t attribute);
// A click: one name toggles 0/1; several cycle 0 -> 1 -> 2 -> 0.
int nextState(int state, bool several);
// The attributes a name gets on OK: a control at 1 sets its attribute, at 0 clears it, at
// 2 leaves it; only `applicable` attributes are touched.
uint32_t newAttributes(uint32_t current, const std::array<int, kAttributeRows>& states,
                       uint32_t applicable);

// The File Manager's text: quotation marks dropped, a blank ends a name, "^" takes the
// next character as it is. At most kMaxSelectedNames names, each cut to the slot.
std::vector<std::string> splitSelectionText(const std::string& text);

// Where a selection lies on the server.
struct Selection {
  std::vector<std::string> names;  // as the File Manager gave them
  std::string server;              // the drive's server, empty for a drive not on one
  std::string volumePath;          // the drive's VOL:PATH
  std::string fullPath;            // server/volume path\name of the first name
  std::string directory;           // the directory part the temporary handle is made for
  std::string displayName;         // the first name's last component
};
// The pure part: the paths of the first name once the drive's server and volume path are
// known.
void placeSelection(const std::string& server, const std::string& volumePath, Selection& s);
// SplitSelection: the drive's connection (WNETGETCONNECTION, split into server and
// volume path; that server made preferred when it is attached), then the names. The
// count of names.
std::size_t splitSelection(Driver& d, const std::string& text, Selection& s);

// The last component of a path (after the last slash, backslash or drive colon).
std::string lastComponent(const std::string& path);

// Dates and times: packed DOS values as WIN.INI [intl] sDate / sTime have them shown.
std::string dateText(uint16_t dosDate, char separator);
std::string timeText(uint16_t dosTime, char separator);
std::string dateTimeText(uint16_t dosDate, uint16_t dosTime, char dateSep, char timeSep);
char dateSeparator(Driver& d);
char timeSeparator(Driver& d);

// One selected name as the server answered for it.
struct EntryRecord {
  std::string name;                // what the requests name (the last component)
  std::array<uint8_t, 132> extended{};  // ScanEntry's record (extended style)
  std::array<uint8_t, 92> old{};        // ScanFileInfo's record (old style)
  bool isDirectory = false;
  uint16_t rights = 0;  // GetEntryRights' word, or GetDirRights' byte

  uint32_t attributes(bool extendedStyle) const;
  void setAttributes(bool extendedStyle, uint32_t attributes);
};

// The texts of the detail controls for one name (empty: the control is left empty).
struct PropertyDetails {
  std::string owner, size, created, accessed, updated, archived;
};

// The work of one PROPERTY dialog: open reads the selection, save writes what changed.
class PropertySession {
 public:
  explicit PropertySession(Driver& d) : d_(d) {}
  ~PropertySession();
  PropertySession(const PropertySession&) = delete;
  PropertySession& operator=(const PropertySession&) = delete;

  // Splits the selection, makes the temporary directory handle and reads every name:
  // 0, or the string to show (1167) before the dialog closes.
  uint16_t open(const std::string& text);

  const Selection& selection() const { return selection_; }
  bool several() const { return selection_.names.size() > 1; }
  bool extendedStyle() const { return extended_; }
  const std::vector<EntryRecord>& records() const { return records_; }
  // Applicable attributes and whether the rights allow changes.
  uint32_t applicable() const;
  bool editable() const;
  // The state every attribute control starts with (in table order).
  std::array<int, kAttributeRows> initialStates() const;
  PropertyDetails details() const;  // of the first name; empty for several names

  // OK: writes the names whose attributes change; 0, or the string to show (1165).
  uint16_t save(const std::array<int, kAttributeRows>& states);

 private:
  uint16_t readExtended();
  uint16_t readOld();
  void closeHandle();

  Driver& d_;
  Selection selection_;
  std::vector<EntryRecord> records_;
  bool extended_ = false;
  bool haveHandle_ = false;
  uint8_t handle_ = 0;
};

// WNETGETPROPERTYTEXT: the button text for button `button` into `out` of `size` bytes.
uint16_t wnetGetPropertyText(Driver& d, uint16_t button, uint16_t kind, const char* name,
                             char* out, uint16_t size, uint16_t type);
// The checks of WNETPROPERTYDIALOG before the dialog: 0, or 5 when the name does not
// start with a drive letter and a colon or the type is not files.
uint16_t checkPropertyDialog(const char* name, uint16_t type);

}  // namespace bvdrv
