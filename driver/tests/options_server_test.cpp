// The options dialogs' work against a real server: the server's version text and the
// form list read from SYS:PUBLIC\NET$PRN.DAT through the temporary drive "^".
#include <gtest/gtest.h>

#include <fstream>

#include "form_file_fixture.h"
#include "form_list.h"
#include "network_options.h"
#include "server_fixture.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

using test::formFile;
using test::ServerWorkstation;

TEST(OptionsOnAServer, TheServersVersion) {
  ServerWorkstation w(Mode::enhanced);
  std::string text;
  ASSERT_TRUE(serverVersionText(*w.driver, text));
  EXPECT_EQ(text, "Ostrel Brivane OS Version 3.11a");
}

TEST(OptionsOnAServer, TheFormListIsReadThroughTheTemporaryDrive) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    ServerWorkstation w(mode);
    Driver& d = *w.driver;
    ASSERT_TRUE(loadDriver(d, 1));  // standard mode: the translation handler
    std::vector<uint8_t> file;
    EXPECT_EQ(readFormFile(d, file), FormRead::noFile) << "no print definitions yet";
    EXPECT_TRUE(file.empty());

    // Longer than one read of the driver, so that the file is read in pieces.
    std::vector<std::pair<std::string, uint8_t>> forms{{"PLAIN", 0}, {"LETTERHEAD", 3}};
    for (int i = 0; i < 400; ++i) forms.push_back({"FORM" + std::to_string(i), static_cast<uint8_t>(i)});
    const std::vector<uint8_t> bytes = formFile(forms);
    ASSERT_GT(bytes.size(), 4096u);
    std::ofstream(w.sys() / "PUBLIC" / "NET$PRN.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(readFormFile(d, file), FormRead::read);
    EXPECT_EQ(file, bytes);
    std::vector<FormEntry> list;
    ASSERT_EQ(parseFormList(file, list), FormFile::listed);
    ASSERT_EQ(list.size(), forms.size());
    EXPECT_EQ(list[1].name, "LETTERHEAD");
    EXPECT_EQ(list[1].number, 3);
    // The temporary drive ends with its handle.
    EXPECT_EQ(getDriveConnectionTable(d)['^' - 'A'], 0);
  }
}

TEST(OptionsOnAServer, NoTemporaryDriveWithoutAServer) {
  ServerWorkstation w(Mode::real);
  ASSERT_EQ(w.shell->detach(w.fs1), 0);
  std::vector<uint8_t> file;
  EXPECT_EQ(readFormFile(*w.driver, file), FormRead::noTempDrive);
}

}  // namespace
}  // namespace bvdrv
