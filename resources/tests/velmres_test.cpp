// VELMRES.DLL as the program uses it: loaded by file name at run time, asked for its
// dialogs, menu, accelerators, pictures and texts. The expectations are written out here
// independently of resource.h, so that a wrong id there shows up too.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "texts.h"

namespace {

// ---- the library ----------------------------------------------------------------------

std::string libraryPath() {
  // Builds the path from the running executable's directory, so the library is looked up beside
  // the test program and not on the search path. If the path has no slash, find_last_of gives
  // npos, npos + 1 wraps to 0, and the result is just "VELMRES.DLL".
  char exe[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string path(exe, n);
  return path.substr(0, path.find_last_of("\\/") + 1) + "VELMRES.DLL";
}

// Loads the library once for the whole suite and shares the handle through the static lib_. Every
// test reads resources from that one handle, and SetUp stops each test early when loading failed.
class Velmres : public ::testing::Test {
 protected:
  // LoadLibraryA returns nullptr on failure. lib_ keeps that value, and each test's SetUp then
  // reports it.
  static void SetUpTestSuite() { lib_ = LoadLibraryA(libraryPath().c_str()); }
  static void TearDownTestSuite() {
    // The guard skips FreeLibrary when loading failed. Resetting to nullptr afterwards means a
    // later run of the suite in the same process starts from an unloaded state.
    if (lib_ != nullptr) FreeLibrary(lib_);
    lib_ = nullptr;
  }
  // An ASSERT in SetUp ends the test before its body runs, so no test dereferences a null module.
  void SetUp() override { ASSERT_NE(lib_, nullptr) << "cannot load " << libraryPath(); }
  static HMODULE lib_;
};
HMODULE Velmres::lib_ = nullptr;

std::vector<std::string> exportedNames(HMODULE module) {
  // Reads the PE headers of the mapped image directly. e_lfanew in the DOS header is the offset of
  // the NT headers, and every address in the export directory is an offset (RVA) from the module
  // base.
  auto base = reinterpret_cast<const BYTE*>(module);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<std::string> names;
  // Without an export directory the list stays empty, and the caller's exact comparison then
  // fails.
  if (dir.VirtualAddress == 0) return names;
  auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  auto nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  // Each AddressOfNames slot is an RVA to a NUL-terminated ASCII name, which is copied into a
  // std::string.
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.emplace_back(reinterpret_cast<const char*>(base + nameRvas[i]));
  // NumberOfFunctions counts every export address slot. If it is larger than the number of names,
  // some entry can only be reached by ordinal, and the name list alone would not show it.
  EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "exports by ordinal only";
  return names;
}

TEST_F(Velmres, ExportsOnlyTheLibraryEntries) {
  // The names are sorted before an exact comparison, so any extra export fails the test, as does a
  // missing one, and their order in the table does not matter.
  std::vector<std::string> names = exportedNames(lib_);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"LIBMAIN", "WEP"}));
  using Entry = int(WINAPI*)(int);
  // GetProcAddress yields a generic function pointer, and this converts it to a WINAPI function
  // taking and returning int before calling it.
  auto wep = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(lib_, "WEP")));
  ASSERT_NE(wep, nullptr);
  // Calls WEP with 0 and requires it to return 1.
  EXPECT_EQ(wep(0), 1);
  EXPECT_NE(GetProcAddress(lib_, "LIBMAIN"), nullptr);
}

TEST_F(Velmres, DescribesItselfForTheProgram) {
  // Reads the version resource from the file on disk, not from the loaded module, using the same
  // path the fixture loaded.
  std::string path = libraryPath();
  DWORD ignored = 0;
  // A size of 0 means the file has no version resource. The second out-parameter is filled by the
  // API but not needed here.
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
  char* text = nullptr;
  UINT length = 0;
  // 040904E4 selects the string block for U.S. English with code page 1252. A template built under
  // another language block fails this query.
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904E4\\FileDescription",
                             reinterpret_cast<void**>(&text), &length));
  EXPECT_STREQ(text, "DLL file for Velmoran.exe");
}

// ---- dialogs ---------------------------------------------------------------------------

enum class Kind {
  // Each kind names a window class plus the style bits kindMismatch checks for it.
  Edit, Password, MultiLine, Static, Push, Check, Radio, Group, List,
  Simple, DropDown, DropList, OwnerDraw
};

// One control the dialog procedure addresses by id, with the kind its code relies on.
struct Control {
  int id;
  Kind kind;
  // Only a non-null text is compared with the created control's window text.
  const char* text;  // nullptr: the program sets it, or it is the layout's own
};

// The expected shape of one dialog resource: its name, caption, size in dialog units, font point
// size and face, the default button id reported by DM_GETDEFID, and every control that carries an
// id other than -1.
struct DialogSpec {
  const char* name;
  const char* caption;
  int cx, cy;
  int points;
  const char* face;
  int defaultId;
  std::vector<Control> controls;
};

// Short aliases that keep each control in the catalogue on one compact line.
constexpr Kind E = Kind::Edit, PW = Kind::Password, ML = Kind::MultiLine, S = Kind::Static,
               P = Kind::Push, C = Kind::Check, R = Kind::Radio, G = Kind::Group,
               L = Kind::List, CS = Kind::Simple, CD = Kind::DropDown, CL = Kind::DropList,
               OD = Kind::OwnerDraw;

// Ids 1 and 2 are IDOK and IDCANCEL, which the dialog manager also sends for Enter and Escape.
const Control kOk{1, P, "OK"};
const Control kCancel{2, P, "Cancel"};
// Help buttons use a different id in different dialogs, so the id is passed in.
Control help(int id) { return {id, P, "&Help"}; }

// The three date dialogs differ only in the prompt text of their static 104.
std::vector<Control> dateControls(const char* prompt) {
  return {{103, E, nullptr}, {104, S, prompt}, {110, E, nullptr}, {111, E, nullptr},
          help(112), kOk, kCancel};
}

// Controls common to both add-user dialogs. Each of those dialogs appends its own controls with
// concat.
std::vector<Control> addOptions() {
  return {{104, S, nullptr},
          {105, C, nullptr},
          {201, R, "&Username Supplied"},
          {202, R, "&Full Name"},
          {203, R, "&Same as Username"},
          {204, R, "&By Password Algorithm"},
          {206, P, "Username &Algorithm..."},
          {211, R, "Add &New Users"},
          {212, R, "Do a &Mock Run"},
          {214, R, "&Password Supplied"},
          {220, R, "&Don't Modify"},
          {221, R, "Appl&y Template"},
          {2011, S, nullptr},
          {2012, S, nullptr},
          kOk,
          kCancel,
          help(2001)};
}

std::vector<Control> summaryControls(bool withPaths) {
  // Both summary dialogs share these controls. The group box 149 and radio 128 have no text check.
  std::vector<Control> c = {help(101), {128, R, nullptr}, {129, R, "&Screen"},
                            {149, G, nullptr}, {150, P, nullptr}};
  // Fourteen statics on the odd ids from 503 to 529.
  for (int id : {503, 505, 507, 509, 511, 513, 515, 517, 519, 521, 523, 525, 527, 529})
    c.push_back({id, S, nullptr});
  c.insert(c.end(), {{530, L, nullptr}, {531, L, nullptr}, {532, P, nullptr},
                     {533, P, nullptr}, {534, P, nullptr}, {544, P, "&Use Template"},
                     {1501, P, nullptr}, kOk, kCancel});
  // The _2 variant adds three push buttons (535 to 537) and three statics (541 to 543) on top of
  // the shared set.
  if (withPaths) {
    for (int id : {535, 536, 537}) c.push_back({id, P, nullptr});
    for (int id : {541, 542, 543}) c.push_back({id, S, nullptr});
  }
  return c;
}

// a is taken by value so it can be extended and returned without changing the caller's vector.
std::vector<Control> concat(std::vector<Control> a, const std::vector<Control>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The caption is compared as stored in the template, with both %s markers left in the text.
const char* const kSummaryCaption = "Current Settings - User : %s (or Template : %s)";

const std::vector<DialogSpec>& dialogSpecs() {
  // A function-local static, built on the first call and then returned by reference to every test.
  // The tests check each entry on its own, so the order of entries does not matter.
  static const std::vector<DialogSpec> specs = {
      {"DLG_ABOUT", "About", 189, 96, 8, "Helv", 1, {kOk}},
      {"DLG_ADDUSER", "Add Multiple Users", 274, 234, 8, "Helv", 1,
       concat(addOptions(), {{205, E, nullptr},
                             {215, P, "&Edit..."},
                             {216, P, "&Browse..."},
                             {2006, R, "&Tabs"},
                             {2007, R, "C&ommas"},
                             {2008, R, "Spa&ces"},
                             {2009, S, "No&. Spaces"},
                             {2010, E, nullptr}})},
      {"DLG_ADDUSERI", "Add Individual User", 264, 239, 8, "Helv", 1,
       concat(addOptions(), {{100, CL, nullptr},
                             {2003, E, nullptr},
                             {2022, E, nullptr},
                             {2024, E, nullptr},
                             {2025, E, nullptr},
                             {2026, S, nullptr},
                             {2027, E, nullptr},
                             {2028, S, nullptr}})},
      {"DLG_CHANGEPWD", "Change Password", 164, 75, 8, "Helv", 1,
       {{100, PW, nullptr}, {101, PW, nullptr}, kOk, kCancel, help(9999)}},
      {"DLG_CR_EXPIR", "Older Than...", 167, 60, 8, "Helv", 1,
       dateControls("Enter Expiration Date  (ie. 12-31-92)")},
      {"DLG_CR_GROUP", "Which Group?", 180, 74, 8, "Helv", 1,
       {{201, CD, nullptr}, help(202), kOk, kCancel}},
      {"DLG_CR_LOGIN", "Older Than...", 167, 60, 8, "Helv", 1,
       dateControls("Enter Login Date  (ie. 12-31-92)")},
      {"DLG_CR_TODAY", "Delete Accounts", 167, 60, 8, "Helv", 1,
       dateControls("Enter Today's Date  (ie. 12-31-92)")},
      {"DLG_DUPTEMPL", "Duplicate Template", 172, 61, 8, "MS Sans Serif", 1,
       {{100, E, nullptr}, kOk, kCancel, help(9999)}},
      {"DLG_EN_BATCH", "Enter Path to Batch File", 193, 83, 8, "Helv", 1,
       {{201, E, nullptr}, help(203), {204, P, "&Edit..."}, {205, P, "Browse..."}, kOk,
        kCancel}},
      {"DLG_EN_GROUP", "Identify Currently Existing Groups", 256, 134, 8, "Helv", 1,
       {{103, P, "Create Group"},
        {104, C, "Remove Other Groups Belonged To"},
        {106, P, "<<< &Insert"},
        {107, P, "&Delete"},
        help(109),
        {110, L, nullptr},
        {201, L, nullptr},
        kOk,
        kCancel}},
      {"DLG_EN_HOME", "Enter the Home Directory Base", 211, 89, 8, "Helv", 1,
       {{201, E, nullptr}, help(202), {203, P, "Browse..."}, kOk, kCancel}},
      {"DLG_EN_PATH", "Enter Path to Login Script File", 187, 85, 8, "Helv", 1,
       {{201, E, nullptr}, help(203), {204, P, "&Edit..."}, {205, P, "Browse..."}, kOk,
        kCancel}},
      {"DLG_EN_VOL", "Volumes Restrictions", 164, 125, 8, "Helv", 103,
       {{103, P, "&Edit"},
        {104, C, "&Remove Other Volume Restrictions"},
        help(109),
        {110, L, nullptr},
        kOk,
        kCancel}},
      {"DLG_GC_RESTR", "Choose Restrictions", 316, 215, 8, "Helv", 1,
       {{104, C, "Full &Name"},
        {103, C, "Account E&xpiration Date"},
        {106, C, "Account &Disabled/Enabled"},
        {121, C, "Account &Balance-Low Limit"},
        {150, C, "Password &Required"},
        {107, C, "&Password Expiration Date"},
        {111, C, "Minimum Password &Length"},
        {112, C, "Days B&etween Password Change"},
        {151, C, "&Unique Passwords Required"},
        {110, C, "Maximum &Connections"},
        {108, C, "Grace Log&ins Allowed"},
        {109, C, "Grace L&ogins Remaining"},
        {120, C, "&Volume Restrictions/Space in Use"},
        {122, C, "&Groups Belonged to"},
        {114, R, "&Screen"},
        {115, R, "&File"},
        {152, P, "Selec&t All Restrictions"},
        {153, P, "Cle&ar All Restrictions"},
        help(5201),
        kOk,
        kCancel}},
      {"DLG_GC_SURE", "Are you sure?", 196, 122, 8, "Helv", 1,
       {help(101),
        {102, S, nullptr},
        {103, S, nullptr},
        {104, G, nullptr},
        {105, R, "&Delete Selected Users"},
        {106, R, "&Mock Run"},
        kOk,
        kCancel}},
      {"DLG_GOTOPAGE", "Goto Page", 106, 50, 8, "MS Sans Serif", 1,
       {{100, E, nullptr}, kOk, kCancel}},
      {"DLG_IDDACT", "Account Restrictions", 251, 158, 8, "MS Sans Serif", 1,
       {{101, S, nullptr},
        {102, S, nullptr},
        {103, E, nullptr},
        {104, S, nullptr},
        {105, E, nullptr},
        {106, S, nullptr},
        {107, E, nullptr},
        {108, C, "N&o Expiration"},
        {109, S, "Da&ys Before Account Expires"},
        {110, E, nullptr},
        {125, R, "&Enabled"},
        {126, R, "&Disabled"},
        {127, R, "&Remain Same"},
        {141, E, nullptr},
        {142, S, nullptr},
        {143, E, nullptr},
        {144, C, "Credit &Unlimited"},
        {147, E, nullptr},
        kOk,
        kCancel,
        help(9999)}},
      {"DLG_IDDCONN", "Connection Restrictions", 269, 133, 8, "MS Sans Serif", 1,
       {{16, S, nullptr},
        {114, C, "U&nlimited Grace Logins"},
        {115, S, nullptr},
        {116, E, nullptr},
        {117, S, nullptr},
        {118, E, nullptr},
        {119, S, nullptr},
        {120, E, nullptr},
        {121, C, "&Unlimited Connections"},
        kOk,
        kCancel,
        help(9999)}},
      {"DLG_IDDPWD", "Password Restrictions", 192, 128, 8, "MS Sans Serif", 1,
       {{108, S, nullptr},
        {109, S, nullptr},
        {110, E, nullptr},
        {111, S, nullptr},
        {112, E, nullptr},
        {113, S, nullptr},
        {114, E, nullptr},
        {121, S, nullptr},
        {122, E, nullptr},
        {123, S, nullptr},
        {124, E, nullptr},
        {125, P, "&Change Password..."},
        {702, C, "Require &Password"},
        {705, C, "&Require Periodic Change"},
        {706, C, "&Unique Passwords Required"},
        kOk,
        kCancel,
        help(9999)}},
      {"DLG_IDDTEMPL", kSummaryCaption, 347, 241, 8, "MS Sans Serif", 1,
       summaryControls(false)},
      {"DLG_IDDTEMPL_2", kSummaryCaption, 347, 241, 8, "MS Sans Serif", 1,
       summaryControls(true)},
      {"DLG_MYIO", "Open", 214, 116, 8, "Helv", 1,
       {{101, E, nullptr},
        {102, L, nullptr},
        {103, L, nullptr},
        {104, S, nullptr},
        {105, S, nullptr},
        {201, S, "File &Name:"},
        {202, S, "&Files:"},
        {203, S, "&Directories:"},
        kOk,
        kCancel,
        help(9999)}},
      {"DLG_NEWGROUP", "Create Group", 180, 59, 8, "Helv", 1,
       {{201, E, nullptr}, help(202), kOk, kCancel}},
      {"DLG_PELLIXOR", "Run Batch Files", 219, 93, 8, "Helv", 1,
       {{201, E, nullptr},
        help(202),
        {203, P, "Browse..."},
        {204, CL, nullptr},
        {205, C, "&View all status messages"},
        kOk,
        kCancel}},
      {"DLG_SELTEMPL", "Select a Template", 180, 83, 8, "Helv", 1,
       {{100, CL, nullptr}, {104, S, nullptr}, kOk, kCancel, help(9999)}},
      {"DLG_SELUSER", "Select User", 180, 99, 8, "MS Sans Serif", 1,
       {{1, P, nullptr},
        {2, P, "&Close"},
        {100, P, "&Stop"},
        {101, L, nullptr},
        {102, E, nullptr},
        help(9999)}},
      {"DLG_SERVER", "Server to Use", 180, 74, 8, "Helv", 1,
       {{201, CD, nullptr}, help(202), kOk, kCancel}},
      {"DLG_STATUS", "Status", 298, 117, 8, "Helv", 2,
       {{201, S, nullptr}, {202, S, nullptr}, {203, S, nullptr}, {204, S, nullptr}, kCancel}},
      {"DLG_TEMPL", "List of Templates", 172, 137, 8, "MS Sans Serif", 1,
       {{100, CS, nullptr},
        {104, S, nullptr},
        {1, P, "Close"},
        {101, P, "&Edit..."},
        {102, P, "&Delete"},
        {103, P, "D&uplicate..."},
        help(9999)}},
      {"DLG_USERALG", "Username Algorithm", 208, 212, 8, "Helv", 1,
       {{107, E, nullptr},
        {108, E, nullptr},
        {109, E, nullptr},
        {110, E, nullptr},
        {111, E, nullptr},
        {112, E, nullptr},
        {1071, OD, nullptr},
        {1072, OD, nullptr},
        {1081, OD, nullptr},
        {1082, OD, nullptr},
        {1091, OD, nullptr},
        {1092, OD, nullptr},
        {1101, OD, nullptr},
        {1102, OD, nullptr},
        {1111, OD, nullptr},
        {1112, OD, nullptr},
        {1121, OD, nullptr},
        {1122, OD, nullptr},
        {113, R, "First"},
        {114, R, "Middle"},
        {115, R, "Last"},
        {127, S, "Ferrant Odric Quenneval"},
        {128, S, "John Doe"},
        {129, S, nullptr},
        {130, S, nullptr},
        {131, P, "Next Username"},
        {132, P, "Standard Algorithm"},
        kOk,
        kCancel,
        help(2001)}},
      // 23 units taller than 282 x 173 for the counts line (207).
      {"DLG_USERIRPT", "Add Users", 282, 196, 8, "Helv", 1,
       {{201, S, nullptr},
        {202, S, nullptr},
        {203, S, nullptr},
        {204, S, nullptr},
        {205, S, nullptr},
        {206, S, nullptr},
        {207, S, nullptr},
        {1, P, "Cancel"}}},
      {"DLG_VIEWLIST", "View Lists", 291, 210, 10, "Courier", 1,
       {{103, ML, nullptr},
        kOk,
        {5601, P, "&Prev"},
        {5602, P, "&Next"},
        {5603, P, "&Beg"},
        {5604, P, "&End"},
        {5605, G, nullptr},
        {5606, S, "1000/1000"},
        {5610, P, "&Goto"}}},
      {"DLG_VRESTR", "Volume Restrictions", 206, 65, 8, "Helv", 1,
       {help(101),
        {103, C, "&Limit Volume Space?"},
        {104, S, "&Volume Space Limit"},
        {105, E, nullptr},
        {106, S, "k"},
        kOk,
        kCancel}},
  };
  // Holds 34 entries, and the catalogue test counts them.
  return specs;
}

// The header of a DIALOG template, as the resource compiler lays it out.
struct TemplateHeader {
  // Holds the values readTemplate reads from the template: the style, the size in dialog units,
  // the caption and the font. points and face stay 0 and empty when the template has no
  // DS_SETFONT, and the comparison with the catalogue then fails.
  DWORD style = 0;
  int cx = 0, cy = 0;
  std::string caption;
  int points = 0;
  std::string face;
};

std::string readWide(const WORD*& p) {
  // Reads a NUL-terminated UTF-16 string by narrowing each unit to char, which keeps ASCII text
  // intact. It leaves p just past the terminator, so reading "OK" advances it three WORDs.
  std::string s;
  for (; *p != 0; ++p) s += static_cast<char>(*p);
  ++p;
  return s;
}

void skipNameOrOrdinal(const WORD*& p) {
  // 0xFFFF followed by an ordinal WORD takes two units. Otherwise the field is a string, and a
  // lone 0 (no menu or no class) is an empty string that readWide skips in one unit.
  if (*p == 0xFFFF) {
    p += 2;
  } else {
    readWide(p);
  }
}

bool readTemplate(HMODULE lib, const char* name, TemplateHeader* out) {
  // Resource type 5 is RT_DIALOG. The header is parsed as a classic DLGTEMPLATE, so the menu,
  // class and caption fields follow the fixed part in that order.
  HRSRC res = FindResourceA(lib, name, MAKEINTRESOURCEA(5));  // RT_DIALOG
  if (res == nullptr) return false;
  auto dlg = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(lib, res)));
  if (dlg == nullptr) return false;
  out->style = dlg->style;
  out->cx = dlg->cx;
  out->cy = dlg->cy;
  // dlg + 1 steps over the fixed DLGTEMPLATE fields to the first variable-length field.
  auto p = reinterpret_cast<const WORD*>(dlg + 1);
  skipNameOrOrdinal(p);  // menu
  skipNameOrOrdinal(p);  // class
  out->caption = readWide(p);
  if (dlg->style & DS_SETFONT) {
    // With DS_SETFONT, a point-size WORD comes before the face name.
    out->points = *p++;
    out->face = readWide(p);
  }
  return true;
}

INT_PTR CALLBACK trivialProc(HWND, UINT message, WPARAM, LPARAM) {
  // Returning TRUE for WM_INITDIALOG lets the dialog manager give focus to the first tab stop.
  // FALSE for every other message leaves all handling to the default dialog processing, so the
  // controls stay as the template made them.
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Destroys the created dialog when it leaves scope, including when an ASSERT returns from a loop
// early. Copying is deleted so one window is never destroyed twice.
struct DialogWindow {
  HWND hwnd;
  explicit DialogWindow(HWND h) : hwnd(h) {}
  ~DialogWindow() {
    if (hwnd != nullptr) DestroyWindow(hwnd);
  }
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;
};

std::string windowText(HWND hwnd) {
  // Text longer than 511 characters is cut short. A failed call returns 0 and gives an empty
  // string.
  char buf[512];
  int n = GetWindowTextA(hwnd, buf, sizeof buf);
  return std::string(buf, static_cast<size_t>(std::max(n, 0)));
}

std::string className(HWND hwnd) {
  char buf[64];
  int n = GetClassNameA(hwnd, buf, sizeof buf);
  std::string s(buf, static_cast<size_t>(std::max(n, 0)));
  // Upper-cases the class name so it compares against "EDIT", "BUTTON" and the rest whatever case
  // the class was registered with.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](char c) { return static_cast<char>(toupper(static_cast<unsigned char>(c))); });
  return s;
}

LONG styleOf(HWND hwnd) { return GetWindowLongA(hwnd, GWL_STYLE); }

// Whether a control is of the kind the dialog's procedure expects.
std::string kindMismatch(HWND control, Kind kind) {
  // Returns an empty string when the control matches the kind. Otherwise it returns a description
  // of its class and style, which shows up in the failing expectation.
  std::string cls = className(control);
  LONG style = styleOf(control);
  // The low bits of a button style hold its type, such as push, check, radio, group box or
  // owner-draw.
  LONG button = style & BS_TYPEMASK;
  switch (kind) {
    case Kind::Edit:
      // A plain edit must have neither the multi-line nor the password style, so the three edit
      // kinds cannot stand in for each other.
      if (cls == "EDIT" && !(style & (ES_MULTILINE | ES_PASSWORD))) return "";
      break;
    case Kind::Password:
      if (cls == "EDIT" && (style & ES_PASSWORD)) return "";
      break;
    case Kind::MultiLine:
      if (cls == "EDIT" && (style & ES_MULTILINE)) return "";
      break;
    case Kind::Static:
      if (cls == "STATIC") return "";
      break;
    case Kind::Push:
      // A default push button counts as a push button too, since the template decides which one is
      // the default.
      if (cls == "BUTTON" && (button == BS_PUSHBUTTON || button == BS_DEFPUSHBUTTON)) return "";
      break;
    case Kind::Check:
      // Both automatic and manually checked boxes are accepted, and the same goes for radio
      // buttons below.
      if (cls == "BUTTON" && (button == BS_AUTOCHECKBOX || button == BS_CHECKBOX)) return "";
      break;
    case Kind::Radio:
      if (cls == "BUTTON" && (button == BS_AUTORADIOBUTTON || button == BS_RADIOBUTTON))
        return "";
      break;
    case Kind::Group:
      if (cls == "BUTTON" && button == BS_GROUPBOX) return "";
      break;
    case Kind::OwnerDraw:
      if (cls == "BUTTON" && button == BS_OWNERDRAW) return "";
      break;
    case Kind::List:
      if (cls == "LISTBOX") return "";
      break;
    case Kind::Simple:
      // The two low bits of a combo box style choose its type: 1 is simple, 2 is drop-down, 3 is
      // drop-down list. A style whose low bits are 3 matches only DropList.
      if (cls == "COMBOBOX" && (style & 3) == CBS_SIMPLE) return "";
      break;
    case Kind::DropDown:
      if (cls == "COMBOBOX" && (style & 3) == CBS_DROPDOWN) return "";
      break;
    case Kind::DropList:
      if (cls == "COMBOBOX" && (style & 3) == CBS_DROPDOWNLIST) return "";
      break;
  }
  // Reached only when no case above returned, and it formats the class name and the full style in
  // hex.
  char buf[96];
  wsprintfA(buf, "class %s, style 0x%08lX", cls.c_str(), static_cast<unsigned long>(style));
  return buf;
}

std::vector<HWND> children(HWND dialog) {
  std::vector<HWND> all;
  // Collects only direct children, in z-order: the first child, then each next sibling.
  for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
    all.push_back(c);
  return all;
}

std::string describe(HWND control) {
  char buf[160];
  // Dialog templates store the id as a 16-bit word, so an id of -1 reads back as 65535. The
  // int16_t cast turns it back into -1.
  wsprintfA(buf, "control %d (%s \"%s\")", static_cast<int16_t>(GetDlgCtrlID(control)),
            className(control).c_str(), windowText(control).c_str());
  return buf;
}

TEST_F(Velmres, HoldsExactlyTheDialogsOfTheCatalogue) {
  std::set<std::string> found;
  // Lists every dialog resource with a string name. Numeric ids are skipped, so a dialog stored
  // only under a number counts as absent.
  EnumResourceNamesA(
      lib_, MAKEINTRESOURCEA(5),
      [](HMODULE, LPCSTR, LPSTR name, LONG_PTR param) -> BOOL {
        if (!IS_INTRESOURCE(name)) reinterpret_cast<std::set<std::string>*>(param)->insert(name);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&found));
  std::set<std::string> expected;
  for (const DialogSpec& d : dialogSpecs()) expected.insert(d.name);
  // A duplicated name in the catalogue would collapse in the set and fail this count.
  EXPECT_EQ(expected.size(), 34u);
  EXPECT_EQ(found, expected);
}

TEST_F(Velmres, EveryDialogTemplateHasItsCaptionSizeFontAndStyle) {
  // Checks every template's caption, size, font and style against the catalogue.
  for (const DialogSpec& d : dialogSpecs()) {
    SCOPED_TRACE(d.name);
    TemplateHeader t;
    ASSERT_TRUE(readTemplate(lib_, d.name, &t));
    EXPECT_EQ(t.caption, d.caption);
    EXPECT_EQ(t.cx, d.cx);
    EXPECT_EQ(t.cy, d.cy);
    EXPECT_EQ(t.points, d.points);
    EXPECT_EQ(t.face, d.face);
    const DWORD modalPopup = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Only the four modal-popup bits must be present. Other style bits are allowed.
    EXPECT_EQ(t.style & modalPopup, modalPopup);
  }
}

TEST_F(Velmres, EveryDialogCreatesWithTheControlsItsProcedureAddresses) {
  // Creates each dialog as a modeless window from the library, with no owner and the do-nothing
  // procedure, then compares what exists against the catalogue.
  for (const DialogSpec& d : dialogSpecs()) {
    SCOPED_TRACE(d.name);
    DialogWindow dlg(CreateDialogParamA(lib_, d.name, nullptr, trivialProc, 0));
    ASSERT_NE(dlg.hwnd, nullptr);
    // Reads the caption again, this time from the live window.
    EXPECT_EQ(windowText(dlg.hwnd), d.caption);

    std::set<int> expectedIds;
    for (const Control& c : d.controls) {
      SCOPED_TRACE(c.id);
      expectedIds.insert(c.id);
      // A missing control stops checking this dialog, because the kind and text checks need the
      // handle.
      HWND control = GetDlgItem(dlg.hwnd, c.id);
      ASSERT_NE(control, nullptr) << "missing";
      EXPECT_EQ(kindMismatch(control, c.kind), "");
      if (c.text != nullptr) {
        EXPECT_EQ(windowText(control), c.text);
      }
    }
    // Every other control carries -1: the program addresses no control it does not know.
    std::set<int> ids;
    for (HWND control : children(dlg.hwnd)) {
      // The -1 id is the one shared by controls the program never looks up, so only other ids take
      // part in the duplicate and set checks.
      int id = static_cast<int16_t>(GetDlgCtrlID(control));
      if (id != -1) {
        // insert reports false when the id is already in the set, which means two controls share
        // it.
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " twice";
      }
    }
    // Set equality fails on a listed control that is missing and on an unlisted control with an
    // id.
    EXPECT_EQ(ids, expectedIds);

    // The high word is DC_HASDEFID when the dialog has a default push button, and the low word is
    // its id. For example, DLG_STATUS expects 2 (Cancel) and DLG_EN_VOL expects 103.
    LRESULT def = SendMessageA(dlg.hwnd, DM_GETDEFID, 0, 0);
    EXPECT_EQ(HIWORD(def), DC_HASDEFID);
    EXPECT_EQ(LOWORD(def), d.defaultId);
  }
}

// The viewer lines up the TAB-separated columns of the reports only in a fixed-pitch font,
// and shows a whole page (19 lines, or a 2-line heading and 17 lines) without scrolling.
TEST_F(Velmres, ViewerShowsAWholePageInAFixedPitchFont) {
  DialogWindow dlg(CreateDialogParamA(lib_, "DLG_VIEWLIST", nullptr, trivialProc, 0));
  ASSERT_NE(dlg.hwnd, nullptr);
  HWND text = GetDlgItem(dlg.hwnd, 103);
  ASSERT_NE(text, nullptr);
  HDC dc = GetDC(text);
  // Measures with the edit's own font. The previous font is put back before the DC is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(text, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  char face[LF_FACESIZE] = "";
  GetTextFaceA(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << face;  // the bit means variable
  // A prefix test: any face whose name starts with "Courier" passes.
  EXPECT_EQ(std::string(face).rfind("Courier", 0), 0u) << face;
  RECT shown;
  SendMessageA(text, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
  // EM_GETRECT gives the formatting rectangle, and integer division gives whole lines. For
  // example, 320 px over a 16 px line is 20 lines and passes, while 300 px gives 18 and fails.
  EXPECT_GE((shown.bottom - shown.top) / tm.tmHeight, 19) << face;
}

// The template dialogs map list positions to records through the order in which the sorted
// list places each title, so their lists must sort.
TEST_F(Velmres, TemplateListsSortTheirTitles) {
  // DLG_TEMPL and DLG_SELTEMPL are the two dialogs whose control 100 lists template titles.
  for (const char* name : {"DLG_TEMPL", "DLG_SELTEMPL"}) {
    SCOPED_TRACE(name);
    DialogWindow dlg(CreateDialogParamA(lib_, name, nullptr, trivialProc, 0));
    ASSERT_NE(dlg.hwnd, nullptr);
    HWND titles = GetDlgItem(dlg.hwnd, 100);
    ASSERT_NE(titles, nullptr);
    EXPECT_TRUE(styleOf(titles) & CBS_SORT);
    // The titles go in out of order, so only a sorted list puts ADMIN at index 0.
    for (const char* title : {"STAFF", "FACULTY", "ADMIN"})
      SendMessageA(titles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
    char first[16] = "";
    // The 16-byte buffer holds any of the three titles and its terminator.
    SendMessageA(titles, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, "ADMIN");
  }
}

// ---- layout ----------------------------------------------------------------------------

bool inside(const RECT& inner, const RECT& outer) {
  // The edges are inclusive, so a rectangle equal to the outer one counts as inside.
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool overlap(const RECT& a, const RECT& b) {
  // IntersectRect treats right and bottom as exclusive, so controls that only share an edge do not
  // overlap.
  RECT r;
  return IntersectRect(&r, &a, &b) != 0;
}

bool isGroupBox(HWND control) {
  return className(control) == "BUTTON" && (styleOf(control) & BS_TYPEMASK) == BS_GROUPBOX;
}

RECT clientRectOnScreen(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  // Maps both corners to screen coordinates, to match the GetWindowRect rectangles of the
  // controls.
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string withoutMnemonics(const std::string& text) {
  std::string out;
  // An & is dropped and the character after it is kept. So "Sa&ve" becomes "Save", "&&" becomes
  // "&", and a trailing & stays.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The room a control's text needs, in pixels, drawn in the control's font.
SIZE textNeeds(HWND control, const std::string& text, int wrapWidth) {
  // Measures with DrawText in calculate-only mode. With a wrap width it breaks words to that width
  // and reports the height needed. Without one it measures a single line. A control with no font
  // of its own is measured in the system font.
  HDC dc = GetDC(control);
  auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  // 10000 px serves as an unbounded width for single-line text.
  RECT r{0, 0, wrapWidth > 0 ? wrapWidth : 10000, 0};
  // DT_NOPREFIX is used because the mnemonic markers have already been removed, so any remaining &
  // is measured as a literal character.
  UINT flags = DT_CALCRECT | DT_NOPREFIX | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  std::string shown = withoutMnemonics(text);
  DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &r, flags);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return {r.right - r.left, r.bottom - r.top};
}

// Which part of a control its text must fit in; empty when the text does not matter.
std::string clippedText(HWND control) {
  // Gets the control's client box, subtracts what the control draws beside its text, and measures
  // the text in that room. Empty text, hidden controls and classes that do not show their text as
  // a label return "" without a check.
  std::string text = windowText(control);
  LONG style = styleOf(control);
  std::string cls = className(control);
  if (text.empty() || !(style & WS_VISIBLE)) return "";
  RECT box;
  GetClientRect(control, &box);
  int width = box.right, height = box.bottom;
  // The size of "X" serves as the unit for one line and one character.
  SIZE line = textNeeds(control, "X", 0);
  // A box at least two lines tall is treated as wrapping. With 13 px lines, a 26 px static wraps
  // its text.
  bool multiLine = height >= 2 * line.cy;
  if (cls == "STATIC") {
    LONG kind = style & SS_TYPEMASK;
    // Only left, centred and right text statics are checked. Icons, frames and other static types
    // are skipped.
    if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT) return "";
  } else if (cls == "BUTTON") {
    LONG kind = style & BS_TYPEMASK;
    if (kind == BS_OWNERDRAW) return "";
    if (kind == BS_GROUPBOX) {
      // A group box shows its title on one line inside the frame, with about a character of room
      // taken at each side.
      width -= 2 * line.cx;
      multiLine = false;
    } else if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
      // Push buttons lose 4 px to their border and never wrap.
      width -= 4;
      multiLine = false;
    } else {
      // Check boxes and radio buttons wrap only with BS_MULTILINE.
      width -= GetSystemMetrics(SM_CXMENUCHECK) + 4;  // the box or the dot beside the text
      multiLine = (style & BS_MULTILINE) != 0;
    }
  } else {
    // Edits, lists and combo boxes are not checked, since they show content rather than a fixed
    // label.
    return "";
  }
  SIZE need = textNeeds(control, text, multiLine ? width : 0);
  // Fails if either the width or the height is short, and reports both sizes.
  if (need.cx > width || need.cy > height) {
    char buf[128];
    wsprintfA(buf, "needs %ldx%ld, has %dx%d", static_cast<long>(need.cx),
              static_cast<long>(need.cy), width, height);
    return buf;
  }
  return "";
}

TEST_F(Velmres, EveryDialogIsLaidOutTidily) {
  for (const DialogSpec& d : dialogSpecs()) {
    SCOPED_TRACE(d.name);
    // Checks each dialog's visible controls: each lies inside the client area, its text fits, and
    // no two overlap unless a group box wholly holds the other.
    DialogWindow dlg(CreateDialogParamA(lib_, d.name, nullptr, trivialProc, 0));
    ASSERT_NE(dlg.hwnd, nullptr);
    RECT client = clientRectOnScreen(dlg.hwnd);

    std::vector<HWND> shown;
    for (HWND c : children(dlg.hwnd))
      if (styleOf(c) & WS_VISIBLE) shown.push_back(c);
    std::map<HWND, RECT> rects;
    // rects[c] creates the entry, and GetWindowRect fills it in screen coordinates.
    for (HWND c : shown) GetWindowRect(c, &rects[c]);

    for (HWND c : shown) {
      SCOPED_TRACE(describe(c));
      EXPECT_TRUE(inside(rects[c], client)) << "outside the dialog";
      EXPECT_EQ(clippedText(c), "") << "text does not fit";
    }
    // Controls do not overlap; a group box holds a control wholly or not at all.
    for (size_t i = 0; i < shown.size(); ++i) {
      // Compares each pair once, so n controls make n(n-1)/2 checks.
      for (size_t j = i + 1; j < shown.size(); ++j) {
        HWND a = shown[i], b = shown[j];
        const RECT &ra = rects[a], &rb = rects[b];
        if (!overlap(ra, rb)) continue;
        bool aGroup = isGroupBox(a), bGroup = isGroupBox(b);
        // Exactly one of the pair must be a group box, and it must wholly contain the other. Two
        // group boxes that overlap fail even when one is nested in the other.
        bool fine = (aGroup && !bGroup && inside(rb, ra)) || (bGroup && !aGroup && inside(ra, rb));
        EXPECT_TRUE(fine) << describe(a) << " overlaps " << describe(b);
      }
    }
  }
}

// The keyboard reaches every control: each input control is a tab stop, and each group
// of radio buttons is one tab stop (its first button).
TEST_F(Velmres, EveryInputControlIsReachedByTheKeyboard) {
  // Checks the tab-stop rules on every child of every dialog. Statics are not checked.
  for (const DialogSpec& d : dialogSpecs()) {
    SCOPED_TRACE(d.name);
    DialogWindow dlg(CreateDialogParamA(lib_, d.name, nullptr, trivialProc, 0));
    ASSERT_NE(dlg.hwnd, nullptr);
    for (HWND c : children(dlg.hwnd)) {
      SCOPED_TRACE(describe(c));
      LONG style = styleOf(c);
      std::string cls = className(c);
      bool tabStop = (style & WS_TABSTOP) != 0;
      if (cls == "EDIT" || cls == "LISTBOX" || cls == "COMBOBOX") {
        // Hidden edits, lists and combo boxes are excused, since they cannot take focus.
        EXPECT_TRUE(tabStop || !(style & WS_VISIBLE));
      } else if (cls == "BUTTON") {
        LONG kind = style & BS_TYPEMASK;
        if (kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON) {
          // A radio button is a tab stop exactly when it starts a group, so each group is entered
          // at its first button.
          EXPECT_EQ(tabStop, (style & WS_GROUP) != 0);
        } else if (kind != BS_GROUPBOX && kind != BS_OWNERDRAW) {
          // Push buttons and check boxes must be tab stops even when hidden.
          EXPECT_TRUE(tabStop);
        }
      }
    }
  }
}

// ---- menu and accelerators -------------------------------------------------------------

struct MenuItem {
  // The text of a separator is never compared.
  int id;  // 0: a separator
  const char* text;
};

struct Popup {
  // The popup's title as the menu bar shows it, with its mnemonic marker.
  const char* title;
  std::vector<MenuItem> items;
};

// The id 0 marks this entry as a separator.
const MenuItem kSeparator{0, ""};

const std::vector<Popup>& menuSpec() {
  // Positions matter: entries are compared by index. The text after a tab must be the accelerator
  // text built by shortcutText.
  static const std::vector<Popup> menu = {
      {"&File",
       {{1100, "&New Templates..."},
        {1050, "&Load Templates...\tCtrl+F12"},
        {1150, "&Edit Templates..."},
        kSeparator,
        {1250, "&Change Server..."},
        kSeparator,
        {1300, "E&xit\tAlt+F4"}}},
      {"&Add",
       {{2060, "&Individual User..."},
        {2050, "&From a List...\tF5"},
        kSeparator,
        {2070, "&Run Batch Files..."}}},
      {"&Delete",
       {{3300, "&Individual User..."},
        {3100, "&Members of a Group..."},
        kSeparator,
        {3200, "&Expired Accounts..."},
        {3150, "&Disabled Accounts..."},
        kSeparator,
        {3050, "&From a List..."},
        kSeparator,
        {3250, "Directories..."}}},
      {"&Modify",
       {{4250, "&Individual User..."},
        {4050, "&All Users..."},
        {4100, "&Members of a Group..."},
        kSeparator,
        {4150, "By &Expiration Date..."},
        {4200, "By &Last Login Date..."},
        {4201, "&Disabled Accounts..."},
        kSeparator,
        {4049, "&From a List..."}}},
      {"&List",
       {{5250, "&Individual User..."},
        {5050, "&All Users..."},
        {5100, "&Members of a Group..."},
        kSeparator,
        {5150, "By &Expiration Date..."},
        {5200, "By &Last Login Date..."},
        {5201, "&Disabled Accounts..."},
        kSeparator,
        {5049, "&From a List..."}}},
      {"&View",
       {{2150, "Users &Created..."},
        {2200, "Users &Not Created..."},
        {2250, "&Users Modified during Add..."},
        {2080, "&Batch File Report..."},
        kSeparator,
        {3297, "Users &Deleted..."},
        {3298, "Users N&ot Deleted..."},
        {3350, "Deleted D&irectories..."},
        kSeparator,
        {5300, "Modify/&List Report..."},
        {1200, "&Error Report..."},
        kSeparator,
        {5301, "&A File..."}}},
      {"&Help", {{6050, "&Contents\tF1"}, kSeparator, {6150, "&About..."}}},
  };
  return menu;
}

std::string menuText(HMENU menu, int position) {
  char buf[128];
  // Reads the item by position, which gives a popup its title as well.
  int n = GetMenuStringA(menu, static_cast<UINT>(position), buf, sizeof buf, MF_BYPOSITION);
  return std::string(buf, static_cast<size_t>(std::max(n, 0)));
}

TEST_F(Velmres, MenuHoldsEveryCommandInItsPlace) {
  // Compares the menu bar and every popup item by item against menuSpec.
  HMENU menu = LoadMenuA(lib_, "DEMOMENU");
  ASSERT_NE(menu, nullptr);
  const std::vector<Popup>& menuTable = menuSpec();
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(menuTable.size()));
  for (size_t p = 0; p < menuTable.size(); ++p) {
    SCOPED_TRACE(menuTable[p].title);
    int pos = static_cast<int>(p);
    EXPECT_EQ(menuText(menu, pos), menuTable[p].title);
    HMENU popup = GetSubMenu(menu, pos);
    ASSERT_NE(popup, nullptr);
    // The counts are asserted first, so every position read below exists.
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(menuTable[p].items.size()));
    for (size_t i = 0; i < menuTable[p].items.size(); ++i) {
      const MenuItem& item = menuTable[p].items[i];
      int at = static_cast<int>(i);
      SCOPED_TRACE(item.text);
      UINT state = GetMenuState(popup, static_cast<UINT>(at), MF_BYPOSITION);
      if (item.id == 0) {
        EXPECT_TRUE(state & MF_SEPARATOR);
        continue;
      }
      // Each command item must be a plain, enabled command, not a popup or a separator.
      EXPECT_FALSE(state & (MF_SEPARATOR | MF_POPUP | MF_GRAYED | MF_DISABLED));
      EXPECT_EQ(static_cast<int>(GetMenuItemID(popup, at)), item.id);
      // The shortcut text after the tab is part of the compared text.
      EXPECT_EQ(menuText(popup, at), item.text);
    }
  }
  DestroyMenu(menu);
}

TEST_F(Velmres, ListCommandsAreTheModifyCommandsPlusOneThousand) {
  HMENU menu = LoadMenuA(lib_, "DEMOMENU");
  ASSERT_NE(menu, nullptr);
  // Positions 3 and 4 are the Modify and List popups, in menuSpec order.
  HMENU modify = GetSubMenu(menu, 3), list = GetSubMenu(menu, 4);
  ASSERT_EQ(GetMenuItemCount(modify), GetMenuItemCount(list));
  for (int i = 0; i < GetMenuItemCount(modify); ++i) {
    SCOPED_TRACE(i);
    // Separator positions are taken from Modify. The earlier count check keeps List the same
    // length.
    if (GetMenuState(modify, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
    // For example, 4250 on Modify must be 5250 on List, and 4049 must be 5049.
    EXPECT_EQ(GetMenuItemID(list, i), GetMenuItemID(modify, i) + 1000);
    EXPECT_EQ(menuText(list, i), menuText(modify, i));
  }
  DestroyMenu(menu);
}

std::string shortcutText(const ACCEL& a) {
  std::string s;
  // Modifiers are always written in the order Ctrl, Shift, Alt, matching the menu texts.
  if (a.fVirt & FCONTROL) s += "Ctrl+";
  if (a.fVirt & FSHIFT) s += "Shift+";
  if (a.fVirt & FALT) s += "Alt+";
  // VK_F1 to VK_F24 are consecutive, so the key is written as a function key number: VK_F12 with
  // FCONTROL becomes "Ctrl+F12".
  return s + "F" + std::to_string(a.key - VK_F1 + 1);
}

TEST_F(Velmres, AcceleratorsMapTheirKeysToCommandsOfTheMenu) {
  HACCEL accel = LoadAcceleratorsA(lib_, "VELMORAN");
  ASSERT_NE(accel, nullptr);
  // With a null buffer the call returns the number of entries, which sizes the table for the
  // second call.
  std::vector<ACCEL> table(static_cast<size_t>(CopyAcceleratorTableA(accel, nullptr, 0)));
  CopyAcceleratorTableA(accel, table.data(), static_cast<int>(table.size()));
  std::map<std::string, int> found;
  for (const ACCEL& a : table) {
    EXPECT_TRUE(a.fVirt & FVIRTKEY);
    // Two accelerators that format to the same text fail here.
    EXPECT_TRUE(found.emplace(shortcutText(a), a.cmd).second) << shortcutText(a) << " twice";
  }
  const std::map<std::string, int> expected = {
      {"Ctrl+F12", 1050}, {"Alt+F4", 1300},   {"F5", 2050},       {"F3", 2150},
      {"F4", 2200},       {"Shift+F3", 3297}, {"Shift+F4", 3298}, {"F1", 6050}};
  EXPECT_EQ(found, expected);

  // Every shortcut the menu shows is an accelerator of the same command, and every
  // accelerator's command is on the menu.
  std::set<int> menuIds;
  for (const Popup& p : menuSpec()) {
    for (const MenuItem& item : p.items) {
      menuIds.insert(item.id);
      // The text after the tab is the shortcut. "&Load Templates...\tCtrl+F12" looks up "Ctrl+F12"
      // and must find command 1050.
      const char* tab = std::strchr(item.text, '\t');
      if (tab == nullptr) continue;
      auto it = found.find(tab + 1);
      ASSERT_NE(it, found.end()) << item.text;
      EXPECT_EQ(it->second, item.id) << item.text;
    }
  }
  // The reverse direction: an accelerator whose command is on no menu item fails.
  for (const auto& [key, cmd] : found) EXPECT_TRUE(menuIds.count(cmd)) << key;
}

// ---- pictures --------------------------------------------------------------------------

TEST_F(Velmres, BitmapsHaveTheirSizesAndDepths) {
  struct Case {
    const char* name;
    int width, height, bits;
  } cases[] = {
      {"DEMOBACK", 359, 180, 4}, {"UPARROW", 17, 12, 4},     {"UPARROW_H", 17, 12, 8},
      {"DOWNARROW", 17, 12, 8},  {"DOWNARROW_H", 17, 12, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Type 2 is RT_BITMAP. A bitmap resource begins directly with its BITMAPINFOHEADER, with no
    // file header in front.
    HRSRC res = FindResourceA(lib_, c.name, MAKEINTRESOURCEA(2));  // RT_BITMAP
    ASSERT_NE(res, nullptr);
    auto info = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(lib_, res)));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->biWidth, c.width);
    EXPECT_EQ(info->biHeight, c.height);
    EXPECT_EQ(info->biBitCount, c.bits);
    // BI_RGB means the pixels are stored uncompressed.
    EXPECT_EQ(info->biCompression, static_cast<DWORD>(BI_RGB));

    // LoadBitmap builds a bitmap for the display, so only its dimensions are compared, not its
    // depth.
    HBITMAP bitmap = LoadBitmapA(lib_, c.name);
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObjectA(bitmap, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, c.width);
    EXPECT_EQ(bm.bmHeight, c.height);
    DeleteObject(bitmap);
  }
}

#pragma pack(push, 2)
// Packed to 2 so the structs match the group-icon directory as stored: a 6-byte header, then
// 14-byte entries that end in the WORD id of the icon resource.
struct IconGroupHeader {
  WORD reserved, type, count;
};
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(Velmres, IconsHoldAStandardSizedImage) {
  for (const char* name : {"VELMICON", "DEMOICON"}) {
    SCOPED_TRACE(name);
    // Type 14 is RT_GROUP_ICON, the directory that lists the icon's images.
    HRSRC res = FindResourceA(lib_, name, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(res, nullptr);
    auto group = static_cast<const IconGroupHeader*>(LockResource(LoadResource(lib_, res)));
    ASSERT_NE(group, nullptr);
    // The entry is read only after at least one is known to exist. Only the first entry is
    // checked.
    ASSERT_GE(group->count, 1);
    auto entry = reinterpret_cast<const IconGroupEntry*>(group + 1);
    EXPECT_EQ(entry->width, 32);
    EXPECT_EQ(entry->height, 32);
    // A bit count of 4 means 16 colours.
    EXPECT_EQ(entry->bitCount, 4);

    HICON icon = LoadIconA(lib_, name);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    // GetIconInfo creates new bitmaps that the caller must delete. hbmColor is null for a
    // monochrome icon, which keeps its image in the mask.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP mask{};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
}

// ---- string table ----------------------------------------------------------------------

TEST_F(Velmres, StringTableEqualsTheCompiledTable) {
  std::set<int> ids;
  // Each entry from texts.h carries an id and a text, and each must load as exactly that text.
  for (auto* e = velm::compiledStringsBegin(); e != velm::compiledStringsEnd(); ++e) {
    SCOPED_TRACE(e->id);
    ids.insert(e->id);
    char buf[256];
    // LoadStringA returns the number of characters copied, without the terminator, and 0 when the
    // id is absent. A text longer than 255 characters would be cut short and fail the comparison.
    int n = LoadStringA(lib_, static_cast<UINT>(e->id), buf, sizeof buf);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(std::max(n, 0))), e->text);
  }
  // No text beyond the table: any other number loads nothing.
  for (int id = 0; id <= 3000; ++id) {
    // Only ids not in the compiled table are probed, and each must load nothing.
    if (ids.count(id)) continue;
    char buf[16] = "x";
    // Only the return value is checked. A 16-byte buffer is enough, because any text it loads
    // makes the result non-zero.
    EXPECT_EQ(LoadStringA(lib_, static_cast<UINT>(id), buf, sizeof buf), 0) << id;
  }
}

}  // namespace
