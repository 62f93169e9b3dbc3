# One set of warning flags for every target of both builds.
add_library(velm_warnings INTERFACE)
target_compile_options(velm_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wno-unused-parameter)
if(VELM_WINDOWS)
  # Windows programs carry their run-time with them: no mingw DLLs next to them.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
