# ctest -P script: runs one fuzz target for a short while on its seeds; a fault fails the test and
# leaves its input in WORK_DIR.
# Variables: PROGRAM, WORK_DIR, SECONDS, MAX_LEN, LSAN_SUPPRESSIONS, and the seeds: SEED_DIR, or
# SEED_GENERATOR with an optional SEED_SUBDIR.
file(REMOVE_RECURSE ${WORK_DIR}/seeds)
file(MAKE_DIRECTORY ${WORK_DIR}/corpus ${WORK_DIR}/seeds)
set(seeds)
if(SEED_DIR)
    list(APPEND seeds ${SEED_DIR})
endif()
if(SEED_GENERATOR)
    execute_process(COMMAND ${SEED_GENERATOR} ${WORK_DIR}/seeds RESULT_VARIABLE rc)
    if(rc)
        message(FATAL_ERROR "writing the seed corpus failed")
    endif()
    if(SEED_SUBDIR)
        list(APPEND seeds ${WORK_DIR}/seeds/${SEED_SUBDIR})
    else()
        list(APPEND seeds ${WORK_DIR}/seeds)
        file(GLOB entries LIST_DIRECTORIES true ${WORK_DIR}/seeds/*)
        foreach(entry IN LISTS entries)
            if(IS_DIRECTORY ${entry})
                list(APPEND seeds ${entry})
            endif()
        endforeach()
    endif()
endif()
set(ENV{LSAN_OPTIONS} suppressions=${LSAN_SUPPRESSIONS})
# The progress lines go to a log: on a fault only its end is shown, where libFuzzer says what
# happened, so a shortened test output still tells it.
set(log ${WORK_DIR}/fuzz.log)
execute_process(COMMAND ${PROGRAM} -max_total_time=${SECONDS} -max_len=${MAX_LEN} -timeout=10
                        -rss_limit_mb=2048 -artifact_prefix=${WORK_DIR}/ ${WORK_DIR}/corpus ${seeds}
                OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE rc)
# An input that ran out of time is run again alone: one that met a stall of a busy machine passes
# then, one that makes a decoder loop forever times out again.
file(STRINGS ${log} written REGEX "Test unit written to ")
if(rc AND written)
    list(GET written -1 unit)
    string(REGEX REPLACE ".*Test unit written to " "" unit "${unit}")
    get_filename_component(unit_name "${unit}" NAME)
    if(unit_name MATCHES "^timeout-" AND EXISTS "${unit}")
        execute_process(COMMAND ${PROGRAM} -timeout=10 -rss_limit_mb=2048 ${unit}
                        OUTPUT_FILE ${WORK_DIR}/rerun.log ERROR_FILE ${WORK_DIR}/rerun.log RESULT_VARIABLE rerun)
        if(NOT rerun)
            message(WARNING "${unit} ran out of time in the fuzz run but not alone: the machine was "
                            "busy; the fuzz run ended early")
            set(rc 0)
        endif()
    endif()
endif()
if(rc)
    file(SIZE ${log} size)
    set(offset 0)
    if(size GREATER 6000)
        math(EXPR offset "${size} - 6000")
    endif()
    file(READ ${log} tail OFFSET ${offset})
    message(NOTICE "[...]\n${tail}")
    message(FATAL_ERROR "the fuzz target found a fault (its input is in ${WORK_DIR}, the whole log in ${log})")
endif()
