# ctest -P script: builds the fuzz project with clang and runs it for a short while on the seed
# corpus. Variables: SOURCE_DIR (the source tree), WORK_DIR, SEEDS (the seed generator), SECONDS.
set(build ${WORK_DIR}/build)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/platform/report/fuzz -B ${build} -G Ninja
                        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
                        -DAPRUMETA_SOURCE_DIR=${SOURCE_DIR}
                RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "configuring the fuzz target failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} -j2 RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "building the fuzz target failed")
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/corpus)
execute_process(COMMAND ${SEEDS} ${WORK_DIR}/corpus RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "writing the seed corpus failed")
endif()
# TARGET names the target to run: the reader (fuzz_reportfile) or the page drawing (fuzz_reportpages).
if(NOT TARGET)
    set(TARGET fuzz_reportfile)
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/corpus-${TARGET})
execute_process(COMMAND ${CMAKE_COMMAND} -E env
                        LSAN_OPTIONS=suppressions=${SOURCE_DIR}/tests/platform/report/fuzz/lsan.supp
                        ${build}/${TARGET} -max_total_time=${SECONDS} -max_len=16384 -timeout=10
                        -rss_limit_mb=2048 -artifact_prefix=${WORK_DIR}/${TARGET}- ${WORK_DIR}/corpus-${TARGET}
                        ${WORK_DIR}/corpus
                RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "the fuzz target found a fault (see the artifact in ${WORK_DIR})")
endif()
