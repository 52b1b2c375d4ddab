# Every test and every program a test starts runs headless and in one locale, whatever the
# caller's terminal has (a newcomer's shell may have DISPLAY set, or no platform at all).
set(APRUMETA_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")

# aprumeta_headless_tests(<tests...> [ENVIRONMENT <more...>])
# Gives tests added with a plain add_test() the same environment as aprumeta_add_test's.
function(aprumeta_headless_tests)
    cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
    set_tests_properties(${ARG_UNPARSED_ARGUMENTS} PROPERTIES
        ENVIRONMENT "${APRUMETA_TEST_ENVIRONMENT};${ARG_ENVIRONMENT}")
endfunction()

# aprumeta_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One Qt Test executable, registered with CTest, run headless. The label `soak` keeps a long kill
# run out of `make test`; it reads its number of rounds from APRUMETA_SOAK_ROUNDS (`make soak`).
function(aprumeta_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    aprumeta_uses_image_module(${name})
    add_test(NAME ${name} COMMAND ${name})
    aprumeta_headless_tests(${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# aprumeta_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark program; CTest runs it once, briefly, so that it keeps working.
function(aprumeta_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    aprumeta_uses_image_module(${name})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    if(BUILD_TESTING)
        add_test(NAME smoke_${name} COMMAND ${name} --benchmark_min_time=0.001)
        aprumeta_headless_tests(smoke_${name} ENVIRONMENT APRUMETA_BENCH_SMOKE=1)
        set_tests_properties(smoke_${name} PROPERTIES LABELS bench TIMEOUT 600)
    endif()
endfunction()
