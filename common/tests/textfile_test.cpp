/*
 * Checks the text-file helpers. printTextString turns line feeds into CR LF and either writes or
 * appends by type. TextReader hands out characters without carriage returns up to a Ctrl-Z, and
 * gotoNextLine skips through it. copyFile and appendFile move bytes untranslated in chunks of
 * kCopyBufferSize. Each test runs in a ScratchDir so the relative names land in a fresh folder.
 */
#include "textfile.h"

#include <gtest/gtest.h>

#include "copyfile.h"
#include "files.h"
#include "scratch_dir.h"

namespace velm {
namespace {

using testing::readBytes;
using testing::writeBytes;

TEST(PrintTextString, WritesLineFeedsAsCrLf) {
  testing::ScratchDir dir;
  EXPECT_EQ(printTextString("A\tB\nC\n", "R.RPT", 1), 1);
  EXPECT_EQ(readBytes("R.RPT"), "A\tB\r\nC\r\n");
  EXPECT_EQ(printTextString("D", "R.RPT", 0), 1);  // any other type appends
  // The leading line feed closes the "D" line left open by the call before, giving "D\r\nE\r\n".
  EXPECT_EQ(printTextString("\nE\n", "R.RPT", 2), 1);
  EXPECT_EQ(readBytes("R.RPT"), "A\tB\r\nC\r\nD\r\nE\r\n");
  EXPECT_EQ(printTextString("new\n", "R.RPT", 1), 1);  // type 1 starts the file afresh
  EXPECT_EQ(readBytes("R.RPT"), "new\r\n");
  EXPECT_EQ(printTextString("x\n", "NEW.RPT", 0), 1);  // appending creates a missing file
  EXPECT_EQ(readBytes("NEW.RPT"), "x\r\n");
  // A folder that does not exist makes the write fail with 0.
  EXPECT_EQ(printTextString("x", "no-such-dir/R.RPT", 1), 0);
}

TEST(TextReader, DropsCarriageReturnsAndStopsAtCtrlZ) {
  testing::ScratchDir dir;
  writeBytes("T.TXT", std::string("a\r\nb\rc\n\x1A" "after", 12));
  FilePtr file = openFile("T.TXT", "rb");
  TextReader reader(file.get());
  std::string seen;
  for (int ch = reader.get(); ch != EOF; ch = reader.get()) seen += static_cast<char>(ch);
  // The lone CR inside "b\rc" is dropped too, and nothing after the Ctrl-Z is read. Later calls
  // keep giving EOF without failed() being set.
  EXPECT_EQ(seen, "a\nbc\n");
  EXPECT_EQ(reader.get(), EOF);
  EXPECT_FALSE(reader.failed());
}

TEST(GotoNextLine, SkipsWholeLines) {
  testing::ScratchDir dir;
  writeBytes("T.TXT", "first\r\nsecond\r\nthird");
  FilePtr file = openFile("T.TXT", "rb");
  TextReader reader(file.get());
  EXPECT_EQ(gotoNextLine(reader), 1);
  EXPECT_EQ(reader.get(), 's');
  EXPECT_EQ(gotoNextLine(reader), 1);
  // 1 means a line feed was passed; -1 means the data ended first.
  EXPECT_EQ(gotoNextLine(reader), -1);  // the last line has no line feed
}

TEST(CheckIfFileExists, OnlyReadableFiles) {
  testing::ScratchDir dir;
  EXPECT_EQ(checkIfFileExists("NONE.TXT"), 0);
  writeBytes("THERE.TXT", "");
  EXPECT_EQ(checkIfFileExists("THERE.TXT"), 1);
}

std::string binaryBytes(std::size_t size) {
  std::string bytes(size, '\0');
  // The i / 251 term shifts the pattern every 251 bytes, so a chunk copied to the wrong offset
  // would not match. The values include CR, LF and Ctrl-Z.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

TEST(CopyFile, CopiesEveryByteInChunks) {
  testing::ScratchDir dir;
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kCopyBufferSize - 1, kCopyBufferSize,
                           kCopyBufferSize + 1, 3 * kCopyBufferSize + 17}) {
    SCOPED_TRACE(size);
    std::string bytes = binaryBytes(size);  // CR, LF and Ctrl-Z bytes pass untranslated
    writeBytes("SRC.BIN", bytes);
    writeBytes("DST.BIN", "old contents that are longer than some sources");
    EXPECT_EQ(copyFile("SRC.BIN", "DST.BIN"), 1);
    EXPECT_EQ(readBytes("DST.BIN"), bytes);
  }
}

TEST(CopyFile, MissingSourceLeavesTheTargetAlone) {
  testing::ScratchDir dir;
  writeBytes("DST.BIN", "keep me");
  EXPECT_EQ(copyFile("NONE.BIN", "DST.BIN"), 0);
  EXPECT_EQ(readBytes("DST.BIN"), "keep me");
  writeBytes("SRC.BIN", "data");
  // A target in a missing folder fails with 0.
  EXPECT_EQ(copyFile("SRC.BIN", "no-such-dir/DST.BIN"), 0);
}

TEST(AppendFile, AppendsToAnExistingTargetOnly) {
  testing::ScratchDir dir;
  std::string bytes = binaryBytes(2 * kCopyBufferSize + 5);
  writeBytes("SRC.BIN", bytes);
  writeBytes("DST.BIN", "head\r\n");
  EXPECT_EQ(appendFile("SRC.BIN", "DST.BIN"), 1);
  EXPECT_EQ(readBytes("DST.BIN"), "head\r\n" + bytes);

  writeBytes("EMPTY.BIN", "");
  EXPECT_EQ(appendFile("EMPTY.BIN", "DST.BIN"), 1);
  EXPECT_EQ(readBytes("DST.BIN"), "head\r\n" + bytes);

  EXPECT_EQ(appendFile("SRC.BIN", "NONE.BIN"), 0);
  // With a missing target, appendFile returns 0 and creates nothing.
  EXPECT_FALSE(testing::fileExists("NONE.BIN"));
  EXPECT_EQ(appendFile("NONE2.BIN", "DST.BIN"), 0);
}

}  // namespace
}  // namespace velm
