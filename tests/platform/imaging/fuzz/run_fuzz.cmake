# ctest -P script. Without FORMAT it builds every picture fuzz target with clang and writes the seed
# corpus (once, before the runs, which share them); with FORMAT it runs that target for a short
# while on its seeds. Variables: SOURCE_DIR, WORK_DIR, SEEDS (the seed generator), FORMAT, SECONDS.
set(build ${WORK_DIR}/build)
if(FORMAT)
    file(MAKE_DIRECTORY ${WORK_DIR}/corpus-${FORMAT})
    set(ENV{LSAN_OPTIONS} suppressions=${SOURCE_DIR}/tests/platform/imaging/fuzz/lsan.supp)
    # readPicture starts from every format's seeds.
    if(FORMAT STREQUAL "all")
        file(GLOB seeds LIST_DIRECTORIES true ${WORK_DIR}/seeds/*)
    else()
        set(seeds ${WORK_DIR}/seeds/${FORMAT})
    endif()
    execute_process(COMMAND ${build}/fuzz_${FORMAT} -max_total_time=${SECONDS} -max_len=65536 -timeout=10
                            -rss_limit_mb=2048 -artifact_prefix=${WORK_DIR}/${FORMAT}-
                            ${WORK_DIR}/corpus-${FORMAT} ${seeds}
                    RESULT_VARIABLE rc)
    if(rc)
        message(FATAL_ERROR "the fuzz target found a fault (see the artifact in ${WORK_DIR})")
    endif()
    return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/platform/imaging/fuzz -B ${build} -G Ninja
                        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
                        -DAPRUMETA_SOURCE_DIR=${SOURCE_DIR}
                RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "configuring the fuzz targets failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} -j2 RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "building the fuzz targets failed")
endif()
execute_process(COMMAND ${SEEDS} ${WORK_DIR}/seeds RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "writing the seed corpus failed")
endif()
