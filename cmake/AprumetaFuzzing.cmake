# Fuzz targets: libFuzzer programs over the readers of outside bytes, linked with the project's own
# library targets. They are built in a second build tree of this project, configured with clang and
# APRUMETA_FUZZING=ON, where every target is compiled with coverage, AddressSanitizer and UBSan. The
# main build registers `fuzz_build`, which configures and builds that tree, and one short run per
# target (label fuzz). Where clang cannot link a fuzzer, there are no fuzz tests.

option(APRUMETA_FUZZING "Configure this tree for the fuzz targets only (clang, libFuzzer, ASan, UBSan)" OFF)
set(APRUMETA_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz test runs")

if(APRUMETA_FUZZING)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(BUILD_TESTING AND NOT APRUMETA_SANITIZE)
    # Whether this machine's clang links a fuzzer: one tiny program, built at configure time.
    find_program(APRUMETA_CLANGXX clang++)
    find_program(APRUMETA_CLANG clang)
    if(APRUMETA_CLANGXX AND APRUMETA_CLANG AND NOT DEFINED CACHE{APRUMETA_FUZZ_AVAILABLE})
        set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/fuzz-probe)
        file(WRITE ${probe}.cpp
             "#include <cstddef>\n#include <cstdint>\n"
             "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
        execute_process(COMMAND ${APRUMETA_CLANGXX} -fsanitize=fuzzer,address,undefined ${probe}.cpp -o ${probe}
                        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
        if(rc EQUAL 0)
            set(available ON)
        else()
            set(available OFF)
            message(STATUS "clang cannot link a libFuzzer program here: no fuzz tests")
        endif()
        set(APRUMETA_FUZZ_AVAILABLE ${available} CACHE BOOL "clang links libFuzzer programs" FORCE)
    endif()
endif()

# aprumeta_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...> [DEFINITIONS <defs...>]
#     [SEED_GENERATOR <target>] [SEED_DIR <dir>] [SEED_SUBDIR <folder>] [MAX_LEN <bytes>])
# A libFuzzer program and its short run. Seeds come from SEED_DIR, or from SEED_GENERATOR (a program
# of the main build that writes them into the folder it is given): its SEED_SUBDIR only, or all of
# its folders.
function(aprumeta_add_fuzz_target name)
    cmake_parse_arguments(ARG "" "SEED_GENERATOR;SEED_DIR;SEED_SUBDIR;MAX_LEN" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
    if(APRUMETA_FUZZING)
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
        target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        return()
    endif()
    if(NOT APRUMETA_FUZZ_AVAILABLE)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY APRUMETA_FUZZ_TARGETS ${name})
    if(NOT ARG_MAX_LEN)
        set(ARG_MAX_LEN 65536)
    endif()
    set(args -DPROGRAM=${CMAKE_BINARY_DIR}/fuzz/bin/${name} -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz/runs/${name}
             -DSECONDS=${APRUMETA_FUZZ_SECONDS} -DMAX_LEN=${ARG_MAX_LEN}
             -DLSAN_SUPPRESSIONS=${CMAKE_SOURCE_DIR}/tests/lsan.supp)
    if(ARG_SEED_GENERATOR)
        list(APPEND args -DSEED_GENERATOR=$<TARGET_FILE:${ARG_SEED_GENERATOR}> -DSEED_SUBDIR=${ARG_SEED_SUBDIR})
    endif()
    if(ARG_SEED_DIR)
        list(APPEND args -DSEED_DIR=${ARG_SEED_DIR})
    endif()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${args} -P ${CMAKE_SOURCE_DIR}/cmake/RunFuzzTarget.cmake)
    aprumeta_headless_tests(${name})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 900 FIXTURES_REQUIRED fuzz_build)
endfunction()

# After every fuzz target is declared: the test that builds them all in the fuzz tree.
function(aprumeta_add_fuzz_build)
    get_property(targets GLOBAL PROPERTY APRUMETA_FUZZ_TARGETS)
    if(APRUMETA_FUZZING OR NOT targets)
        return()
    endif()
    string(REPLACE ";" "," target_list "${targets}")
    add_test(NAME fuzz_build
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBUILD_DIR=${CMAKE_BINARY_DIR}/fuzz
                -DCLANG=${APRUMETA_CLANG} -DCLANGXX=${APRUMETA_CLANGXX} -DTARGETS=${target_list}
                -P ${CMAKE_SOURCE_DIR}/cmake/BuildFuzzTargets.cmake)
    set_tests_properties(fuzz_build PROPERTIES LABELS fuzz TIMEOUT 1800 FIXTURES_SETUP fuzz_build)
endfunction()
