// The spooler's run of one document against recorded job calls: the pieces it writes,
// the abort when the job file refuses a piece, the answers it passes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spool_core.h"

namespace nethost {
namespace {

// Records each call the spooler makes as text, plus the size and bytes of every accepted write, so
// the tests can check both the order of calls and the content.
struct RecordingCalls : JobCalls {
  uint16_t openResult = 0;
  uint16_t closeResult = 0;
  // The index is compared with the number of writes accepted so far; with 1, the first write
  // succeeds and the second is refused.
  int refuseWrite = -1;  // the index of the write refused, -1 none
  std::vector<std::string> calls;
  std::vector<std::size_t> pieces;
  std::string written;

  uint16_t openJob(const std::string& queue, const std::string& title, uint16_t copies,
                   uint16_t& handle) override {
    calls.push_back("open " + queue + " " + title + " " + std::to_string(copies));
    // 0x0123 is 291 in decimal, which is why the expected call strings read "write 291" and "close
    // 291".
    handle = 0x0123;
    return openResult;
  }
  bool write(uint16_t handle, const uint8_t* data, std::size_t size, uint16_t& dosError) override {
    calls.push_back("write " + std::to_string(handle));
    if (static_cast<int>(pieces.size()) == refuseWrite) {
      // The spooler is expected to quote this DOS error in its failure text.
      dosError = 6;
      return false;
    }
    pieces.push_back(size);
    written.append(reinterpret_cast<const char*>(data), size);
    return true;
  }
  uint16_t closeJob(uint16_t handle, uint16_t& job, std::string& queueName) override {
    calls.push_back("close " + std::to_string(handle));
    job = 77;
    queueName = "LASER";
    return closeResult;
  }
  uint16_t abortJob(uint16_t handle, const std::string& queue) override {
    calls.push_back("abort " + std::to_string(handle) + " " + queue);
    return 0;
  }
};

std::vector<uint8_t> bytes(std::size_t n) {
  std::vector<uint8_t> v(n);
  // The bytes follow i * 7 + 3 truncated to 8 bits, so a lost or reordered piece changes the
  // written string.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

TEST(Spooler, WritesTheDocumentInPiecesAndClosesTheJob) {
  struct Case {
    std::size_t size, piece;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {0, 4096, {}},  // an empty document is still a job
      {1, 4096, {1}},
      {4096, 4096, {4096}},
      {10000, 4096, {4096, 4096, 1808}},
      {5, 2, {2, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes in pieces of " + std::to_string(c.piece));
    RecordingCalls calls;
    const auto document = bytes(c.size);
    // The copy count of 2 must come through unchanged into the open call's text.
    const SpoolResult r = spoolDocument(calls, "LPT1", "REPORT.TXT", 2, document, c.piece);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.job, 77);
    EXPECT_EQ(r.queueName, "LASER");
    EXPECT_TRUE(r.failure.empty());
    EXPECT_EQ(calls.pieces, c.pieces);
    EXPECT_EQ(calls.written, std::string(document.begin(), document.end()));
    EXPECT_EQ(calls.calls.front(), "open LPT1 REPORT.TXT 2");
    EXPECT_EQ(calls.calls.back(), "close 291");
  }
}

TEST(Spooler, AFailedStepEndsTheRunAndAPartWrittenJobIsAborted) {
  {
    SCOPED_TRACE("open refused: nothing written, nothing to close");
    RecordingCalls calls;
    calls.openResult = 67;
    // No piece size is passed here, so the spooler's default applies; the open is refused before
    // any piece is written.
    const SpoolResult r = spoolDocument(calls, "FS1/NOSUCH", "T", 1, bytes(100));
    EXPECT_EQ(r.result, 67);
    EXPECT_EQ(calls.calls, std::vector<std::string>{"open FS1/NOSUCH T 1"});
    EXPECT_FALSE(r.failure.empty());
  }
  {
    SCOPED_TRACE("the second piece refused: the job is aborted, never closed");
    RecordingCalls calls;
    calls.refuseWrite = 1;
    // With pieces of 4 bytes, bytes 0 to 3 are accepted and the refused piece starts at byte 4,
    // which the failure text must name.
    const SpoolResult r = spoolDocument(calls, "FS1/LASER", "T", 1, bytes(10), 4);
    EXPECT_EQ(r.result, kSpoolWriteFailed);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"open FS1/LASER T 1", "write 291",
                                                     "write 291", "abort 291 FS1/LASER"}));
    EXPECT_NE(r.failure.find("byte 4 (DOS error 6)"), std::string::npos) << r.failure;
  }
  {
    SCOPED_TRACE("close refused: its code is the answer");
    RecordingCalls calls;
    calls.closeResult = 68;
    // The close's own code becomes the run's result, with nothing rewritten.
    EXPECT_EQ(spoolDocument(calls, "LPT2", "T", 1, bytes(3)).result, 68);
  }
}

TEST(Spooler, TheTitleOfAFileIsItsName) {
  // Each title is the part after the last backslash, slash or drive colon; a bare name is kept as
  // it is.
  const std::pair<const char*, const char*> cases[] = {
      {"Z:\\tmp\\work\\REPORT.TXT", "REPORT.TXT"}, {"C:LETTER.DOC", "LETTER.DOC"},
      {"/tmp/a/b.prn", "b.prn"}, {"PLAIN", "PLAIN"}};
  for (const auto& [path, title] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(titleOfFile(path), title);
  }
}

}  // namespace
}  // namespace nethost
