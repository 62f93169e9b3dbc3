// velmoran: the management program without windows, for scripts and servers.
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return velm::cli::velmoranMain(args, std::cout, std::cerr);
}
