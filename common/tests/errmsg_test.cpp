/*
 * Checks the message-text helpers. getMsg fills a string from the text table by id, or appends
 * with kMsgAppend. getMBError builds an error sentence from a class, an operation id, a file name
 * and a number. errorHandler shows a range or plain-text error through recorded message boxes.
 */
#include "errmsg.h"
#include "recording_boxes.h"
#include "strings_ids.h"

#include <gtest/gtest.h>

namespace velm {
namespace {

TEST(GetMsg, AppendsWithTypeTwoAndReplacesOtherwise) {
  std::string s = "Group: ";
  getMsg(s, IDS_SUCCESSFULLY_CREATED, kMsgAppend);
  EXPECT_EQ(s, "Group:  Successfully Created");
  getMsg(s, IDS_ERROR, 0);
  EXPECT_EQ(s, "Error");
  getMsg(s, 9, 1);  // unknown number: empty text
  EXPECT_EQ(s, "");
}

TEST(GetMBError, BuildsEachClass) {
  std::string s = "old";
  getMBError(s, kMbErrorOpeningFile, 2503, "STAFF.TMP");
  EXPECT_EQ(s, "Error opening file STAFF.TMP while writing template");
  // The int class keeps its number in 16 bits, so 70000 becomes 70000 - 65536 = 4464; the long
  // class below keeps -70000 whole.
  getMBError(s, kMbErrorWithInt, 2601, "", 70000);  // 16-bit value wraps
  EXPECT_EQ(s, "Error deleting template - Invalid template location (4464)");
  getMBError(s, kMbErrorWithLong, 2611, "", -70000);
  EXPECT_EQ(s, "Error reading template - Invalid file location (-70000)");
  getMBError(s, 2403, 2611, "");
  EXPECT_EQ(s, "");
}

TEST(ErrorHandler, RangeSentenceAndPlainTexts) {
  testing::RecordingMessageBoxes boxes;
  errorHandler(boxes, kErrValueRange, 1, 365);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Value must be between 1 and 365 inclusive.");
  EXPECT_EQ(boxes.shown[0].caption, "Error");
  EXPECT_EQ(errorHandlerText(kErrValueRange, -5, 2147483647),
            "Value must be between -5 and 2147483647 inclusive.");
  // An error number whose text holds no values gives that plain text and ignores both numbers.
  EXPECT_EQ(errorHandlerText(1000, 0, 0), "You can only enter numbers.");
}

}  // namespace
}  // namespace velm
