// The adding run's report lines and headers, byte for byte, without a server.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#include <io.h>
#include <sddl.h>
#endif

#include "adding_reports.h"
#include "addon.h"
#include "owner_only_file.h"
#include "recorders.h"
#include "wadapted.h"
#include "wgeneral.h"
#include "files.h"
#include "scratch_dir.h"

namespace velm {
namespace {

using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

// The header every report starts with: eight tab-separated titles, each padded to its column width
// (15 characters, 20 for PASSWORD, EXTRA unpadded), then a rule of dashes of the same widths, both
// lines ending in CR LF. The tests compare whole files against it byte for byte.
const char kHeader[] =
    "USERNAME       \tLAST NAME      \tFIRST          \tMIDDLE         \tDEPARTMENT     "
    "\tPASSWORD            \tSERVER NAME    \tEXTRA\r\n"
    "---------------\t---------------\t---------------\t---------------\t---------------"
    "\t--------------------\t---------------\t-----\r\n";

// Puts one person's fields where the report writer reads them: username and password into
// current_data, the names, department and extra into current_user. Each copyText is given the
// destination's size.
void fill(VelmoranState& state, const char* username, const char* last, const char* first,
          const char* middle, const char* department, const char* password,
          const char* extra) {
  copyText(state.current_data.username, sizeof state.current_data.username, username);
  copyText(state.current_user.last_name, sizeof state.current_user.last_name, last);
  copyText(state.current_user.first_name, sizeof state.current_user.first_name, first);
  copyText(state.current_user.middle_name, sizeof state.current_user.middle_name, middle);
  copyText(state.current_user.department, sizeof state.current_user.department, department);
  copyText(state.current_data.password, sizeof state.current_data.password, password);
  copyText(state.current_user.extra, sizeof state.current_user.extra, extra);
}

// The expected lines show the rules: names, department and server are padded to 15 or cut to 15,
// the password column is padded to 20, and username and password are never cut. Department and
// password are upper-cased while the last name keeps its case, trailing blanks go, and the extra
// field is written whole, tabs and blanks included. For example, "ENGINEERING-DEPT" (16) becomes
// "ENGINEERING-DEP".
TEST(AddingReports, LinesHaveFixedWidthColumnsAndTheWholeExtra) {
  struct Case {
    const char* name;
    const char* username;
    const char* last;
    const char* department;
    const char* password;
    const char* server;
    const char* extra;
    const char* expected;
  } cases[] = {
      {"short fields are padded", "DOEJ", "Doe", "staff ", "doej1234", "FS1", "a\tb c",
       "DOEJ           \tDoe            \tJohn           \tQ              \tSTAFF          "
       "\tDOEJ1234            \tFS1            \ta\tb c\r\n"},
      {"long names are cut, a long username and password widen their line",
       "ABCDEFGHIJKLMNOPQR", "Vanderbiltwesterhausen", "ENGINEERING-DEPT",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "A-VERY-LONG-SERVER-NAME", "",
       "ABCDEFGHIJKLMNOPQR\tVanderbiltweste\tJohn           \tQ              \tENGINEERING-DEP"
       "\tABCDEFGHIJKLMNOPQRSTUVWXYZ\tA-VERY-LONG-SER\t\r\n"},
      {"trailing blanks go before the line is built", "DOEJ   ", "Doe   ", "STAFF", "PW  ",
       "FS1", "note   ",
       "DOEJ           \tDoe            \tJohn           \tQ              \tSTAFF          "
       "\tPW                  \tFS1            \tnote\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so each case gets its own ScratchDir; the expected text is a single
    // line, so a report holding an earlier case's line would fail the comparison.
    ScratchDir work;
    VelmoranState state;
    // The SERVER NAME column comes from serverInUse, not from fill.
    state.serverInUse = c.server;
    fill(state, c.username, c.last, "John", "Q", c.department, c.password, c.extra);
    // ASSERT ends the case when the write fails, so no comparison is made against a report that
    // was never written.
    ASSERT_TRUE(printInfoToFile(state, "CREATED.RPT"));
    EXPECT_EQ(readBytes("CREATED.RPT"), c.expected);
  }
}

TEST(AddingReports, HeadersStartNewReportsAndMasterOnlyOnce) {
  ScratchDir work;
  VelmoranState state;
  // A CREATED.RPT left by an earlier run must end up holding only the header, so makeAddHeaders
  // replaces the report rather than appending to it.
  writeBytes("CREATED.RPT", "a line of the run before\r\n");
  writeBytes("MASTER.RPT", std::string(kHeader) + "an account of the run before\r\n");
  ASSERT_TRUE(makeAddHeaders(state));
  for (const char* report : {"CREATED.RPT", "NOTCREAT.RPT", "MODIFIED.RPT"})
    EXPECT_EQ(readBytes(report), kHeader) << report;
  // A MASTER.RPT that already exists is left as it was, so its header is not written a second
  // time.
  EXPECT_EQ(readBytes("MASTER.RPT"), std::string(kHeader) + "an account of the run before\r\n");

  std::filesystem::remove("MASTER.RPT");
  // With append set to NO, no master report is made at all.
  copyText(state.iniStruct.append, sizeof state.iniStruct.append, "NO");
  ASSERT_TRUE(makeAddHeaders(state));
  EXPECT_FALSE(std::filesystem::exists("MASTER.RPT"));
  // The lower-case "yes" turns the master report on as "YES" does, and a missing MASTER.RPT is
  // started with the header.
  copyText(state.iniStruct.append, sizeof state.iniStruct.append, "yes");
  ASSERT_TRUE(makeAddHeaders(state));
  EXPECT_EQ(readBytes("MASTER.RPT"), kHeader);
}

TEST(AddingReports, AReportThatCannotBeWrittenIsReported) {
  ScratchDir work;
  VelmoranState state;
  testing::RecordingProgressWindow window;
  state.ghWnd = &window;
  std::filesystem::create_directory("NOTCREAT.RPT");  // a folder where the report goes
  EXPECT_FALSE(makeAddHeaders(state));
  // Read before printInfoToFile runs, so the log holds only the message from makeAddHeaders, with
  // its CR LF. The window below gets the same text without the line end.
  EXPECT_EQ(readBytes(kErrorLogFile), "Error opening file NOTCREAT.RPT\r\n");
  EXPECT_FALSE(printInfoToFile(state, "NOTCREAT.RPT"));
  EXPECT_EQ(window.items[kCtlError], "Error opening file NOTCREAT.RPT");
}

#ifndef _WIN32
// A link planted at CREATED.RPT would send the passwords to another file: it is refused.
TEST(AddingReports, APlantedLinkIsNeverWrittenThrough) {
  ScratchDir work;
  VelmoranState state;
  testing::RecordingProgressWindow window;
  state.ghWnd = &window;
  writeBytes("ELSEWHERE", "theirs");
  // kCreatedReport becomes a link to ELSEWHERE, which holds text the test later checks.
  std::filesystem::create_symlink("ELSEWHERE", kCreatedReport);
  EXPECT_FALSE(appendOwnerOnly(kCreatedReport, "JDOE secret\n"));
  EXPECT_FALSE(makeAddHeaders(state));
  // Neither appendOwnerOnly nor makeAddHeaders changed the link's target.
  EXPECT_EQ(readBytes("ELSEWHERE"), "theirs");
  // The link itself is neither removed nor replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(kCreatedReport));
}
#endif

// Who may do what with `path` besides its owner, empty when nobody may: natively the
// group and other bits; on Windows every entry of the file's DACL other than one granting
// the user running the test full access, and a DACL that takes entries from the folder.
std::string othersAccess(const std::string& path) {
#ifdef _WIN32
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  // On success sd is allocated for the caller and dacl points into it, so the LocalFree(sd) at the
  // end releases both. A failure returns non-empty text, so the calling check fails.
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return "no security descriptor";
  std::string found;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(sd, &control, &revision);
  if (dacl == nullptr) found += "no DACL (everyone has access); ";
  if (!(control & SE_DACL_PROTECTED)) found += "the DACL inherits from the folder; ";
  // Fetches the SID of the user running the process; TOKEN_USER and its SID are read from a
  // 256-byte buffer.
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  std::vector<unsigned char> user(256);
  DWORD size = static_cast<DWORD>(user.size());
  GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  PSID me = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  // Only allow entries are listed, because other entry types are skipped. Any allow entry for the
  // running user is skipped, whatever its mask.
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    GetAce(dacl, i, &ace);
    auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    PSID sid = &allowed->SidStart;
    if (EqualSid(sid, me)) continue;
    char* text = nullptr;
    // The SID is listed in its string form, or "?" when conversion fails; the string is freed with
    // LocalFree.
    ConvertSidToStringSidA(sid, &text);
    found += std::string("access for ") + (text ? text : "?") + "; ";
    LocalFree(text);
  }
  LocalFree(sd);
  return found;
#else
  namespace fs = std::filesystem;
  // Natively, only the group and other permission bits are looked at; any one set makes the result
  // non-empty.
  const auto others = fs::status(path).permissions() &
                      (fs::perms::group_all | fs::perms::others_all);
  return others == fs::perms::none ? std::string() : "group or other bits set";
#endif
}

#ifdef _WIN32
// Whether the file system keeps a file's security descriptor: Wine 8 does not (it turns
// the DACL into Unix mode bits and reads back one made from them).
bool keepsFileSecurity() {
  const std::string probe = "PROBE.TMP";
  // If the probe cannot be created, othersAccess finds no security descriptor and returns
  // non-empty text, so the answer is false.
  const int fd = createOwnerOnlyFile(probe, true);
  if (fd >= 0) _close(fd);
  const bool kept = othersAccess(probe).empty();
  std::filesystem::remove(probe);
  return kept;
}
#endif

TEST(AddingReports, ReportsWithPasswordsAreTheOwnersOnly) {
  ScratchDir work;
  VelmoranState state;
  // Append is on, so MASTER.RPT is written too and checked with the other three reports.
  copyText(state.iniStruct.append, sizeof state.iniStruct.append, "YES");
  // A report an older program left open to others is closed to them when written.
  writeBytes("CREATED.RPT", "a line of the run before\r\n");
  // CREATED.RPT starts open to everyone; the empty othersAccess below shows that writing the
  // header also takes that access away.
  std::filesystem::permissions("CREATED.RPT", std::filesystem::perms::all);
  ASSERT_TRUE(makeAddHeaders(state));
  fill(state, "JDOE", "DOE", "JOHN", "", "STAFF", "SECRET1", "");
  ASSERT_TRUE(printInfoToFile(state, kMasterReport));
#ifdef _WIN32
  // The DACL the reports are given: one entry, all file access for the user alone.
  std::vector<unsigned char> acl;
  // ownerOnlyAcl fills the buffer with the DACL the reports are given, which is inspected directly
  // here.
  ASSERT_TRUE(ownerOnlyAcl(acl));
  auto* p = reinterpret_cast<PACL>(acl.data());
  ASSERT_EQ(p->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(GetAce(p, 0, &ace));
  auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_EQ(allowed->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  std::vector<unsigned char> user(256);
  DWORD size = static_cast<DWORD>(user.size());
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), size, &size));
  CloseHandle(token);
  EXPECT_TRUE(EqualSid(&allowed->SidStart, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid));
  // Read back from the files where the file system keeps descriptors (Windows).
  const bool readBack = keepsFileSecurity();
#else
  // Natively the permission bits are always read back.
  const bool readBack = true;
#endif
  for (const char* report : {"CREATED.RPT", "NOTCREAT.RPT", "MODIFIED.RPT", "MASTER.RPT"}) {
    SCOPED_TRACE(report);
    if (readBack) {
      EXPECT_EQ(othersAccess(report), "");
    }
  }
  EXPECT_EQ(readBytes("CREATED.RPT"), kHeader);
  // The password is written into MASTER.RPT as given, which is why every report must be readable
  // by its owner only.
  EXPECT_NE(readBytes("MASTER.RPT").find("SECRET1"), std::string::npos);
}

}  // namespace
}  // namespace velm
