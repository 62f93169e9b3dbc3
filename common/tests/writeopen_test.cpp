// Files opened for writing never follow a link planted at their name.
#include "writeopen.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <functional>

#include "rawfile.h"
#include "files.h"
#include "scratch_dir.h"
#include "textfile.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velm {
namespace {

using testing::readBytes;
using testing::writeBytes;
namespace fs = std::filesystem;

void closeFd(int fd) {
#ifdef _WIN32
  ::_close(fd);
#else
  ::close(fd);
#endif
}

TEST(OpenForWriting, NewFilesAreMadeAndExistingOnesOpened) {
  testing::ScratchDir dir;
  int fd = openForWriting("NEW.RPT", O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(fd, 0);
  closeFd(fd);
  writeBytes("OLD.RPT", "kept");
  fd = openForWriting("OLD.RPT", O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(fd, 0);
  closeFd(fd);
  EXPECT_EQ(readBytes("OLD.RPT"), "kept");
  EXPECT_EQ(openForWriting("OLD.RPT", O_WRONLY | O_CREAT | O_EXCL, 0600), -1);
  EXPECT_EQ(openForWriting("MISSING", O_RDWR, 0600), -1);
  fs::create_directory("SUB");
  EXPECT_EQ(openForWriting("SUB", O_RDWR, 0600), -1);
}

#ifndef _WIN32
// A link at a report's or a template's name (to another file, or to a name that does not
// exist yet) makes the write fail; the file it points to is neither changed nor made.
TEST(OpenForWriting, PlantedLinksAreNeverFollowed) {
  testing::ScratchDir dir;
  writeBytes("VICTIM", "precious");
  using Write = std::function<bool(const std::string&)>;
  struct Case {
    const char* what;
    Write write;
  } cases[] = {
      {"report made afresh", [](const std::string& n) { return printTextString("x\n", n, 1) == 1; }},
      {"report appended to", [](const std::string& n) { return printTextString("x\n", n, 2) == 1; }},
      {"stdio wb", [](const std::string& n) { return openFile(n, "wb") != nullptr; }},
      {"stdio ab", [](const std::string& n) { return openFile(n, "ab") != nullptr; }},
      {"stdio r+b", [](const std::string& n) { return openFile(n, "r+b") != nullptr; }},
      {"raw truncate", [](const std::string& n) { return RawFile(n, RawFile::Mode::Truncate).isOpen(); }},
      {"raw open or create",
       [](const std::string& n) { return RawFile(n, RawFile::Mode::OpenOrCreate).isOpen(); }},
      {"raw read-write", [](const std::string& n) { return RawFile(n, RawFile::Mode::ReadWrite).isOpen(); }},
      {"raw new", [](const std::string& n) { return RawFile(n, RawFile::Mode::CreateNew).isOpen(); }},
  };
  for (const Case& k : cases) {
    for (const char* target : {"VICTIM", "GONE"}) {
      SCOPED_TRACE(std::string(k.what) + " through a link to " + target);
      fs::remove("R.RPT");
      fs::create_symlink(target, "R.RPT");
      EXPECT_FALSE(k.write("R.RPT"));
      EXPECT_EQ(readBytes("VICTIM"), "precious");
      EXPECT_FALSE(fs::exists("GONE"));
      EXPECT_TRUE(fs::is_symlink("R.RPT"));
    }
  }
  // Reading through a link is not changed.
  fs::remove("R.RPT");
  fs::create_symlink("VICTIM", "R.RPT");
  EXPECT_NE(openFile("R.RPT", "rb"), nullptr);
}
#endif

}  // namespace
}  // namespace velm
