# Fuzz targets: built only in the fuzzing tree (clang, -DVELM_FUZZ=ON, see scripts/fuzz.sh).
# Each target becomes a CTest test labelled "fuzz" that runs the fuzzer for a short fixed
# time over its seed corpus (if the target has a folder of seeds).
option(VELM_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
set(VELM_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz target runs in the test")
if(VELM_FUZZ)
  add_custom_target(fuzzers)
  # Everything the fuzzers link is instrumented, so coverage reaches into the libraries.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# velm_add_fuzzer(NAME SOURCES ... LIBS ... [INCLUDES dir ...] [CORPUS dir])
function(velm_add_fuzzer name)
  if(NOT VELM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${F_INCLUDES})
  add_dependencies(fuzzers ${name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  set(args -max_total_time=${VELM_FUZZ_SECONDS} -rss_limit_mb=2048 ${work})
  if(F_CORPUS)
    list(APPEND args ${F_CORPUS})
  endif()
  add_test(NAME ${name}
           COMMAND sh -c "mkdir -p '${work}' && exec \"$0\" \"$@\"" $<TARGET_FILE:${name}> ${args})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
