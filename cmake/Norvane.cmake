# norvane_add_library(<target> SOURCES <files...> [PUBLIC_LIBS <libs...>] [PRIVATE_LIBS <libs...>])
# A shared library of the product; its headers are reached from the source root
# ("tools/CLogger.h"), so every library exports that root as include directory.
function(norvane_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${target} SHARED ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARG_PUBLIC_LIBS)
        target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS})
    endif()
    if(ARG_PRIVATE_LIBS)
        target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_LIBS})
    endif()
endfunction()

# norvane_add_test(<target> SOURCES <files...> LIBS <libs...>)
# A GoogleTest executable; each test case becomes its own CTest test so that
# `ctest -j` spreads them over the cores.
function(norvane_add_test target)
    if(NOT NORVANE_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 300)
endfunction()

# norvane_add_fuzzer(<target> LIBS <libs...>)
# A libFuzzer target from <target>.cpp; only made in a clang build with
# NORVANE_FUZZ=ON. The library holding the parsers needs
# -fsanitize=fuzzer-no-link of its own for coverage feedback.
function(norvane_add_fuzzer target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${target} ${target}.cpp)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
