// Every help context number the driver's dialogs pass has a topic in its own help.
#include "driver_help.h"

#include <gtest/gtest.h>

#include <string>

#include "attach_dialogs.h"

namespace bvdrv {
namespace {

TEST(DriverHelp, EveryContextOfTheDialogsHasItsTopic) {
  const int contexts[] = {static_cast<int>(kHelpAttach), static_cast<int>(kHelpDetach),
                          4010, 4020, 4030, 4050, 4060, 4090, 40320};
  for (int c : contexts) {
    SCOPED_TRACE(c);
    const velm::HelpTopic& t = velm::findHelpTopic(driverHelpTopics(), c);
    EXPECT_EQ(t.context, c);
    EXPECT_NE(std::string(t.text), "");
  }
  EXPECT_EQ(driverHelpTopics().front().context, 0);
  EXPECT_EQ(velm::findHelpTopic(driverHelpTopics(), 4071).context, 0);
  EXPECT_EQ(std::string(velm::findHelpTopic(driverHelpTopics(), 4070).title),
            "Attaching to a file server");
}

}  // namespace
}  // namespace bvdrv
