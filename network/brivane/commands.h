// The subcommands of brivane. Each lives in a file of its own; main.cpp lists them in one
// table. A command gets its arguments after the command word and returns the exit status.
#pragma once

#include <string>
#include <vector>

namespace brivane {
namespace tool {

using Args = std::vector<std::string>;

int runInit(const Args& args);
int runShow(const Args& args);
int runUsers(const Args& args);
int runGroups(const Args& args);
int runVolumes(const Args& args);
int runQueues(const Args& args);
int runJobs(const Args& args);
int runFiles(const Args& args);
int runPasswd(const Args& args);
int runServe(const Args& args);
int runPrint(const Args& args);
int runLogin(const Args& args);
int runLogout(const Args& args);
int runIntruder(const Args& args);
int runUnlock(const Args& args);
int runForms(const Args& args);
int runSend(const Args& args);

}  // namespace tool
}  // namespace brivane
