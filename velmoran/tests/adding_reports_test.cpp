// The adding run's report lines and headers, byte for byte, without a server.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "adding_reports.h"
#include "addon.h"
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

const char kHeader[] =
    "USERNAME       \tLAST NAME      \tFIRST          \tMIDDLE         \tDEPARTMENT     "
    "\tPASSWORD            \tSERVER NAME    \tEXTRA\r\n"
    "---------------\t---------------\t---------------\t---------------\t---------------"
    "\t--------------------\t---------------\t-----\r\n";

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
      {"long fields are cut", "ABCDEFGHIJKLMNOPQR", "Vanderbiltwesterhausen", "ENGINEERING-DEPT",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "A-VERY-LONG-SERVER-NAME", "",
       "ABCDEFGHIJKLMNO\tVanderbiltweste\tJohn           \tQ              \tENGINEERING-DEP"
       "\tABCDEFGHIJKLMNOPQRST\tA-VERY-LONG-SER\t\r\n"},
      {"trailing blanks go before the line is built", "DOEJ   ", "Doe   ", "STAFF", "PW  ",
       "FS1", "note   ",
       "DOEJ           \tDoe            \tJohn           \tQ              \tSTAFF          "
       "\tPW                  \tFS1            \tnote\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir work;
    VelmoranState state;
    state.serverInUse = c.server;
    fill(state, c.username, c.last, "John", "Q", c.department, c.password, c.extra);
    ASSERT_TRUE(printInfoToFile(state, "CREATED.RPT"));
    EXPECT_EQ(readBytes("CREATED.RPT"), c.expected);
  }
}

TEST(AddingReports, HeadersStartNewReportsAndMasterOnlyOnce) {
  ScratchDir work;
  VelmoranState state;
  writeBytes("CREATED.RPT", "a line of the run before\r\n");
  writeBytes("MASTER.RPT", std::string(kHeader) + "an account of the run before\r\n");
  ASSERT_TRUE(makeAddHeaders(state));
  for (const char* report : {"CREATED.RPT", "NOTCREAT.RPT", "MODIFIED.RPT"})
    EXPECT_EQ(readBytes(report), kHeader) << report;
  EXPECT_EQ(readBytes("MASTER.RPT"), std::string(kHeader) + "an account of the run before\r\n");

  std::filesystem::remove("MASTER.RPT");
  copyText(state.iniStruct.append, sizeof state.iniStruct.append, "NO");
  ASSERT_TRUE(makeAddHeaders(state));
  EXPECT_FALSE(std::filesystem::exists("MASTER.RPT"));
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
  EXPECT_EQ(readBytes(kErrorLogFile), "Error opening file NOTCREAT.RPT\r\n");
  EXPECT_FALSE(printInfoToFile(state, "NOTCREAT.RPT"));
  EXPECT_EQ(window.items[kCtlError], "Error opening file NOTCREAT.RPT");
}

}  // namespace
}  // namespace velm
