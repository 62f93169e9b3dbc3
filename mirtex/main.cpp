// MIRTEX, the text-file verifier: shows how a user list file splits into fields and
// optionally converts it to the TAB-separated form.
#include <string>
#include <vector>

#include "check.h"
#include "consoles.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto console = velm::screen::openConsole();
  velm::screen::Screen screen(*console);
  return velm::mirtex::runMirtex(arguments, screen);
}
