# ctest -P script: configures the fuzz tree (this project with clang and APRUMETA_FUZZING) and builds
# the fuzz targets, with what they link and nothing else.
# Variables: SOURCE_DIR, BUILD_DIR, CLANG, CLANGXX, TARGETS (comma-separated).
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja
                        -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX}
                        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAPRUMETA_FUZZING=ON -DAPRUMETA_WERROR=OFF
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
    message(FATAL_ERROR "configuring the fuzz tree in ${BUILD_DIR} failed")
endif()
string(REPLACE "," ";" targets "${TARGETS}")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j2 --target ${targets} RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "building the fuzz targets failed")
endif()
