// PELLIXOR, the batch runner: runs a template's batch file for every account of a
// created-accounts report, on a drive mapped to the account's home directory.
#include <string>
#include <vector>

#include "consoles.h"
#include "drives.h"
#include "newmain.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto console = velm::screen::openConsole();
  velm::screen::Screen screen(*console);
  velm::pellixor::BvcallsDrives client;
  velm::pellixor::Pellixor program(velm::pellixor::defaultPlatform(screen, client));
  return program.run(arguments);
}
