// Every help context number the program's dialogs pass has a topic of its own.
#include "help.h"

#include <gtest/gtest.h>

#include <string>

namespace velm::forms {
namespace {

TEST(Help, EveryContextOfTheDialogsHasItsTopic) {
  const int contexts[] = {300, 301, 302, 400, 407, 408, 501, 502, 504, 505, 506, 507, 600,
                          601, 602, 604, 605, 606, 608, 700, 701, 702, 704, 705, 707, 800};
  for (int c : contexts) {
    SCOPED_TRACE(c);
    const HelpTopic& t = helpTopic(c);
    EXPECT_EQ(t.context, c);
    EXPECT_NE(std::string(t.text), "");
  }
  EXPECT_EQ(helpTopics().front().context, 0);
  EXPECT_EQ(helpTopic(12345).context, 0);  // an unknown number shows the contents
  EXPECT_EQ(std::string(helpTopic(0).title), "Contents");
}

}  // namespace
}  // namespace velm::forms
