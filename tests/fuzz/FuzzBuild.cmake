# The fuzz build (VEXO_FUZZ, included by the top-level CMakeLists.txt before the source folders): the
# program's own libraries compiled with clang, instrumented for libFuzzer with AddressSanitizer and UBSan,
# and the fuzz targets linked against them. A target names the library that holds the code it fuzzes and
# nothing else: the folders' own source lists and dependencies decide what is compiled and linked, so a
# source that moves or a new dependency changes this build as it changes the program's.
# tests/fuzz/fuzz.sh builds it; ctest's fuzz entries (tests/fuzz/CMakeLists.txt) replay the seed corpora.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz build needs clang with libFuzzer: CC=clang CXX=clang++ (Debian: clang libclang-rt-14-dev)")
endif()
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address,undefined")
set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer,address,undefined")
check_cxx_source_compiles("
#include <cstddef>
#include <cstdint>
extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }" VEXO_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT VEXO_HAVE_LIBFUZZER)
  message(FATAL_ERROR "clang cannot link a libFuzzer target: its runtime is missing (Debian: libclang-rt-14-dev)")
endif()

# Optimisation of the whole build: 0 for the quick replay of the seed corpora, 1 for fuzzing runs.
set(VEXO_FUZZ_OPT 1 CACHE STRING "Optimisation level of the fuzz build (0 or 1)")
# -Wno-unknown-warning-option: the unity batches' -Wno-subobject-linkage is a GCC option.
add_compile_options(-O${VEXO_FUZZ_OPT} -g1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
  -fno-sanitize-recover=undefined -fno-sanitize=vptr -Wno-unknown-warning-option)
add_link_options(-fsanitize=address,undefined)

set(_fuzz ${CMAKE_CURRENT_LIST_DIR})
# vexo_fuzz_target(<name> <source> <library>): the libFuzzer executable fuzz_<name>.
function(vexo_fuzz_target name source library)
  add_executable(fuzz_${name} ${_fuzz}/${source})
  target_link_libraries(fuzz_${name} PRIVATE ${library})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${name} PROPERTIES AUTOMOC OFF)
  add_dependencies(vexo_fuzz fuzz_${name})
endfunction()

add_custom_target(vexo_fuzz)
# Record lines: the capture's line cutter, then the fixed-position and the separator format's parse.
vexo_fuzz_target(capture capture/fuzz_capture.cpp vexo_capture)
# The hint markup: tokenizer, layout and drawing of the hint renderer.
vexo_fuzz_target(html html/fuzz_html.cpp vexo_ui)
# The exchanges' call-record files, one target per record layout.
foreach(layout cc08 tl9000)
  vexo_fuzz_target(pbx_${layout} pbxfiles/fuzz_pbxfiles.cpp vexo_capture)
  target_compile_definitions(fuzz_pbx_${layout} PRIVATE FUZZ_LAYOUT_${layout})
endforeach()
