// File properties without a server: the attribute table both ways, the control states,
// the File Manager's selection text, dates and the button text.
#include <cstring>
#include <fstream>

#include "driver_fixture.h"
#include "errors.h"
#include "properties.h"

namespace bvdrv {
namespace {

TEST(Properties, AttributeTableBothWays) {
  struct Case {
    // attributes and extended are the two old-style attribute bytes; bits is the dialog's 32-bit
    // value.
    uint8_t attributes, extended;
    uint32_t bits;
  } cases[] = {
      {0x00, 0x00, 0},
      {0x80, 0x00, 0x00000080},
      {0x00, 0x10, 0x00001000},
      {0x80, 0x10, 0x00001080},
      {0x21, 0x00, 0},           // read-only and archive are not the dialog's
      {0xA1, 0x12, 0x00001080},  // neither are the other extended bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.attributes) << " " << int(c.extended));
    // Only 0x80 of the first byte and 0x10 of the second are kept. For example, 0xA1 with 0x12
    // gives 0x80 | 0x1000 = 0x1080.
    EXPECT_EQ(attributesFromOld(c.attributes, c.extended), c.bits);
  }
  // Written back, the table's bits follow the 32-bit value and every other bit stays.
  struct Back {
    uint32_t bits;
    uint8_t attributesIn, extendedIn, attributesOut, extendedOut;
  } backs[] = {
      {0x00000080, 0x01, 0x02, 0x81, 0x02},
      {0x00001000, 0x81, 0x00, 0x01, 0x10},
      {0x00070000, 0xA0, 0x13, 0x20, 0x03},  // purge, rename, delete have no old-style place
      {0x00001080, 0x00, 0x00, 0x80, 0x10},
  };
  for (const Back& b : backs) {
    SCOPED_TRACE(testing::Message() << std::hex << b.bits);
    uint8_t a = b.attributesIn, e = b.extendedIn;
    // Rewrites a and e in place. For example, 0x1000 with inputs 0x81 and 0x00 clears 0x80 to give
    // 0x01 and sets 0x10 to give 0x10.
    attributesToOld(b.bits, a, e);
    EXPECT_EQ(a, b.attributesOut);
    EXPECT_EQ(e, b.extendedOut);
  }
  // The rows in the dialog's order, and the applicable sets of each style.
  const uint32_t order[] = {0x80, 0x1000, 0x10000, 0x20000, 0x40000};
  // Row i of the dialog holds the i-th bit of order; other tests index states by this order.
  for (std::size_t i = 0; i < kAttributeRows; ++i) EXPECT_EQ(attributeTable()[i].attribute, order[i]);
  // The three sets used elsewhere: only the high rows, all five rows, and Sharable, Transactional
  // and 0x2000.
  EXPECT_EQ(applicableAttributes(true, true), 0x00070000u);
  EXPECT_EQ(applicableAttributes(true, false), 0x00071080u);
  EXPECT_EQ(applicableAttributes(false, false), 0x00003080u);
}

TEST(Properties, ControlStatesAndWhatOkWrites) {
  struct Case {
    std::vector<uint32_t> names;
    int state;  // of Sharable
  } cases[] = {
      {{0x80}, kStateOn},
      {{0x00}, kStateOff},
      {{0x80, 0x80}, kStateOn},
      {{0x00, 0x00}, kStateOff},
      {{0x80, 0x00}, kStateMixed},
      {{0x00, 0x00, 0x80}, kStateMixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.size());
    // The bit set in every name gives on, in none gives off, and in some gives mixed, for any
    // count of names.
    EXPECT_EQ(controlState(c.names, 0x80), c.state);
  }
  // Clicks: one name toggles, several cycle through the mixed state.
  EXPECT_EQ(nextState(kStateOff, false), kStateOn);
  EXPECT_EQ(nextState(kStateOn, false), kStateOff);
  EXPECT_EQ(nextState(kStateOff, true), kStateOn);
  EXPECT_EQ(nextState(kStateOn, true), kStateMixed);
  EXPECT_EQ(nextState(kStateMixed, true), kStateOff);

  // OK: 1 sets, 0 clears, 2 leaves; attributes outside the applicable set are untouched.
  const std::array<int, kAttributeRows> sharableMixedOthersOff = {kStateMixed, 0, 0, 0, 0};
  // 0x00040080 with Sharable mixed keeps 0x80 and clears delete inhibit 0x40000, leaving 0x80.
  EXPECT_EQ(newAttributes(0x00040080, sharableMixedOthersOff, 0x00071080), 0x00000080u);
  EXPECT_EQ(newAttributes(0x00040000, sharableMixedOthersOff, 0x00071080), 0x00000000u);
  const std::array<int, kAttributeRows> allOn = {1, 1, 1, 1, 1};
  // The bits 0x21 lie outside the applicable set and survive. 0x21 | 0x80 | 0x1000 | 0x70000 =
  // 0x000710A1.
  EXPECT_EQ(newAttributes(0x21, allOn, 0x00071080), 0x000710A1u);
  // With the old-style set, rows 2 to 4 are outside it, so they are not written even though they
  // are on.
  EXPECT_EQ(newAttributes(0x21, allOn, 0x00003080), 0x000010A1u);
  // Sharable and Transactional lie outside 0x00070000, so 0x1080 stays although their states are
  // 0.
  EXPECT_EQ(newAttributes(0x00001080, {0, 0, 0, 0, 0}, 0x00070000), 0x00001080u);
}

TEST(Properties, SplitSelectionText) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"F:\\DATA\\REPORT.TXT", {"F:\\DATA\\REPORT.TXT"}},
      {"\"F:\\DATA\\REPORT.TXT\"", {"F:\\DATA\\REPORT.TXT"}},
      {"F:\\A.TXT F:\\B.TXT", {"F:\\A.TXT", "F:\\B.TXT"}},
      {"F:\\A.TXT   F:\\B.TXT ", {"F:\\A.TXT", "F:\\B.TXT"}},
      {"F:\\MY^ FILE.TXT", {"F:\\MY FILE.TXT"}},
      {"F:\\A^^B F:\\C^\"D", {"F:\\A^B", "F:\\C\"D"}},
      {"\"F:\\A.TXT\" \"F:\\B.TXT\"", {"F:\\A.TXT", "F:\\B.TXT"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Blanks split names and runs of blanks or trailing blanks add nothing. Quotes enclose a name.
    // A caret takes the next character literally (^ blank, ^^, ^"). Empty text gives no names.
    EXPECT_EQ(splitSelectionText(c.text), c.names);
  }
  // More names than the table holds: the rest are ignored; a long name is cut to its slot.
  std::string many;
  // kMaxSelectedNames + 5 short names, each followed by a blank.
  for (std::size_t i = 0; i < kMaxSelectedNames + 5; ++i) many += "F:\\N" + std::to_string(i) + " ";
  EXPECT_EQ(splitSelectionText(many).size(), kMaxSelectedNames);
  // "F:\\" plus 400 characters is cut to kNameSlot - 1 characters.
  EXPECT_EQ(splitSelectionText("F:\\" + std::string(400, 'X')).front().size(), kNameSlot - 1);
}

TEST(Properties, PlaceSelection) {
  struct Case {
    const char* name;
    const char* volumePath;
    const char* fullPath;
    const char* directory;
    const char* display;
  } cases[] = {
      {"F:\\REPORT.TXT", "SYS:SHARED", "FS1/SYS:SHARED\\REPORT.TXT", "SYS:SHARED", "REPORT.TXT"},
      {"F:\\DATA\\A.TXT", "SYS:", "FS1/SYS:\\DATA\\A.TXT", "SYS:\\DATA", "A.TXT"},
      {"F:A.TXT", "VOL1:HOME/JDOE", "FS1/VOL1:HOME/JDOE\\A.TXT", "VOL1:HOME/JDOE", "A.TXT"},
      {"F:/X/Y.TXT", "SYS:", "FS1/SYS:/X/Y.TXT", "SYS:/X", "Y.TXT"},
      {"F:\\TOP.TXT", "SYS:", "FS1/SYS:\\TOP.TXT", "SYS:", "TOP.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s;
    s.names = {c.name};
    // The full path is the server, "/", the volume path, then the name without its drive. A name
    // with no separator after "F:" gets a backslash inserted, so "F:A.TXT" becomes
    // "FS1/VOL1:HOME/JDOE\\A.TXT".
    placeSelection("FS1", c.volumePath, s);
    EXPECT_EQ(s.fullPath, c.fullPath);
    // The directory is the volume path plus the name's part before its last "\\" or "/". A name at
    // the root, such as "F:\\TOP.TXT", gives the volume path alone ("SYS:").
    EXPECT_EQ(s.directory, c.directory);
    EXPECT_EQ(s.displayName, c.display);
  }
}

TEST(Properties, DatesAndTimes) {
  // Packed DOS date: year minus 1980 in bits 9 to 15, month in bits 5 to 8, day in bits 0 to 4.
  // Here that is 7 April 1993.
  const uint16_t date = static_cast<uint16_t>(((1993 - 1980) << 9) | (4 << 5) | 7);
  // Packed DOS time: hours in bits 11 to 15, minutes in bits 5 to 10, two-second units in bits 0
  // to 4, so 3 prints as 06 seconds.
  const uint16_t time = static_cast<uint16_t>((9 << 11) | (5 << 5) | 3);
  // The date prints month, day, year without zero padding; the time prints two digits per field.
  EXPECT_EQ(dateText(date, '/'), "4/7/1993");
  EXPECT_EQ(dateText(date, '.'), "4.7.1993");
  EXPECT_EQ(timeText(time, ':'), "09:05:06");
  EXPECT_EQ(dateTimeText(date, time, '-', '.'), "4-7-1993  09.05.06");
  EXPECT_EQ(dateText(0, '/'), "0/0/1980");  // no date: its text starts with "0"

  test::Workstation w(Mode::real);
  // Without an [intl] section the separators default to '/' and ':'.
  EXPECT_EQ(dateSeparator(*w.driver), '/');
  EXPECT_EQ(timeSeparator(*w.driver), ':');
  // Written after the workstation was built, yet the next calls see it, so the separators are read
  // at each call.
  std::ofstream(w.ini("WIN.INI")) << "[intl]\r\nsDate=.\r\nsTime=-\r\n";
  EXPECT_EQ(dateSeparator(*w.driver), '.');
  EXPECT_EQ(timeSeparator(*w.driver), '-');
}

TEST(Properties, ButtonText) {
  test::Workstation w(Mode::real);
  Driver& d = *w.driver;
  const std::string label = "&Network...";
  struct Case {
    uint16_t button, kind, type, size;
    uint16_t result;
    const char* text;  // null: not looked at
  } cases[] = {
      {0, kSelectionFile, kPropertyTypeFiles, 64, WNET_SUCCESS, "&Network..."},
      {0, kSelectionDirectory, kPropertyTypeFiles, 64, WNET_SUCCESS, ""},
      {0, kSelectionSeveral, kPropertyTypeFiles, 64, WNET_SUCCESS, ""},
      {1, kSelectionFile, kPropertyTypeFiles, 64, WNET_SUCCESS, ""},
      {0, kSelectionFile, 1, 64, WNET_NOT_SUPPORTED, nullptr},
      {0, kSelectionFile, kPropertyTypeFiles, static_cast<uint16_t>(label.size()), WNET_MORE_DATA,
       nullptr},
      {0, kSelectionFile, kPropertyTypeFiles, static_cast<uint16_t>(label.size() + 1),
       WNET_SUCCESS, "&Network..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " " << c.kind << " " << c.type << " " << c.size);
    char out[64];
    // Prefilled with 'x' and terminated, so output the call never writes would fail the string
    // check.
    std::memset(out, 'x', sizeof out);
    out[63] = '\0';
    // Only button 0 with a single file gets the label. A directory, several names or button 1 get
    // an empty string. Any type but kPropertyTypeFiles is not supported.
    EXPECT_EQ(wnetGetPropertyText(d, c.button, c.kind, "F:\\A.TXT", out, c.size, c.type), c.result);
    // The label has 11 characters: a size of 11 gives WNET_MORE_DATA and 12 succeeds, so the size
    // must include the terminator.
    if (c.text) {
      EXPECT_STREQ(out, c.text);
    }
  }
  struct Check {
    const char* name;
    uint16_t type, result;
  } checks[] = {
      {"F:\\A.TXT", kPropertyTypeFiles, WNET_SUCCESS}, {"f:\\A.TXT", kPropertyTypeFiles, WNET_SUCCESS},
      {"\\\\FS1\\SYS", kPropertyTypeFiles, WNET_BAD_VALUE}, {"F:\\A.TXT", 1, WNET_BAD_VALUE},
      {"1:\\A.TXT", kPropertyTypeFiles, WNET_BAD_VALUE},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.name);
    // A drive letter of either case is accepted; a UNC name, another type, or a drive "1:" give
    // WNET_BAD_VALUE.
    EXPECT_EQ(checkPropertyDialog(c.name, c.type), c.result);
  }
}

}  // namespace
}  // namespace bvdrv
