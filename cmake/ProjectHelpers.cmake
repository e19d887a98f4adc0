# project_warnings(target): strict warnings, as errors, on this project's own targets only.
# It also lists the target among this project's own, which share the precompiled Qt headers.
set(PROJECT_WARNING_OPTIONS -Wall -Wextra -Wpedantic -Werror)
function(project_warnings target)
    target_compile_options(${target} PRIVATE ${PROJECT_WARNING_OPTIONS})
    set_property(GLOBAL APPEND PROPERTY PROJECT_OWN_TARGETS ${target})
endfunction()

# Sanitizer build of the whole tree: -DPROJECT_SANITIZE=ON (AddressSanitizer + UBSan).
option(PROJECT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(PROJECT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer build (scripts/tsan.sh): -DPROJECT_THREAD_SANITIZE=ON.
option(PROJECT_THREAD_SANITIZE "Build with ThreadSanitizer" OFF)
if(PROJECT_THREAD_SANITIZE)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Line tables (-g1) in place of full debug information (-g): a finding's stack and a crash's
# backtrace need function names, files and lines, which line tables give; the types and
# variables of -g serve only a debugger session and cost a fifth of the compile time and
# much of the link time. This is for the default build type, RelWithDebInfo, of every build
# folder; -DPROJECT_FULL_DEBUG_INFO=ON or a Debug build keeps -g.
option(PROJECT_FULL_DEBUG_INFO "Full debug information (-g) instead of line tables (-g1)" OFF)
if(NOT PROJECT_FULL_DEBUG_INFO AND CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    add_compile_options(-g1)
endif()

# lld links a window test in a quarter of the CPU time of the default linker (0.15 against
# 0.63 s); without it (package lld) the default linker does.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld PROJECT_HAVE_LLD)
if(PROJECT_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# add_qt_test(name LIBS lib... [SOURCES extra.cpp...] [TIMEOUT s]): one Qt Test executable
# built from <name>.cpp, registered with ctest, run on the offscreen platform.
function(add_qt_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;SOURCES" ${ARGN})
    add_executable(${name} ${name}.cpp ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    project_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    # Sanitized code runs several times slower, and its tests run while the fuzz build
    # compiles beside them: the limit is for a hang, not for a slow machine.
    if(PROJECT_SANITIZE OR PROJECT_THREAD_SANITIZE)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
    endif()
    # Settings a window reads, and the cache of documents' text, live in folders of the
    # test's own, never the user's.
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-config;XDG_CACHE_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-cache"
        TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Precompiled Qt headers, shared. Parsing Qt's headers is most of the compile time of a
# source here (a window test: about two thirds), so each build folder parses them once into
# two precompiled headers: Qt Core's, for the targets that link Qt Core alone, and Qt
# Widgets' (Gui and Core with it), for those that link Widgets. A target that links Qt Core
# alone never sees a class of Widgets, so a slip that would need Widgets still fails to
# compile. Qt Test is left out: its headers read a per-folder definition that would make
# one shared header unusable in every other folder. -DPROJECT_PCH=OFF compiles without.
option(PROJECT_PCH "Precompile the Qt headers once per build folder" ON)

# _project_qt_level(target out): the most of Qt that target links, directly or through this
# project's libraries: WIDGETS (Qt Widgets or Qt Gui), CORE (Qt Core alone) or NONE.
function(_project_qt_level target out)
    set(level NONE)
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(interface_libs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs interface_libs)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(lib MATCHES "^Qt6::(Widgets|Gui)$")
            set(${out} WIDGETS PARENT_SCOPE)
            return()
        endif()
        if(lib MATCHES "^Qt6::")
            set(level CORE)
        elseif(TARGET ${lib})
            _project_qt_level(${lib} found)
            if(found STREQUAL "WIDGETS")
                set(${out} WIDGETS PARENT_SCOPE)
                return()
            elseif(found STREQUAL "CORE")
                set(level CORE)
            endif()
        endif()
    endforeach()
    set(${out} ${level} PARENT_SCOPE)
endfunction()

# project_precompiled_headers(): after every target is declared, gives each of this
# project's own targets the shared precompiled header that fits it.
function(project_precompiled_headers)
    if(NOT PROJECT_PCH)
        return()
    endif()
    set(std_headers <algorithm> <array> <cstring> <functional> <memory> <optional> <string>
                    <utility> <vector>)
    add_library(qt_headers_core OBJECT ${PROJECT_SOURCE_DIR}/cmake/qt_headers.cpp)
    target_link_libraries(qt_headers_core PRIVATE Qt6::Core)
    target_precompile_headers(qt_headers_core PRIVATE <QtCore/QtCore> ${std_headers})
    add_library(qt_headers_widgets OBJECT ${PROJECT_SOURCE_DIR}/cmake/qt_headers.cpp)
    target_link_libraries(qt_headers_widgets PRIVATE Qt6::Widgets)
    target_precompile_headers(qt_headers_widgets PRIVATE <QtWidgets/QtWidgets> ${std_headers})
    # The same options as the targets that use them: -Wpedantic, for one, changes what the
    # compiler predefines, and a header precompiled without it would not be used.
    foreach(headers qt_headers_core qt_headers_widgets)
        target_compile_options(${headers} PRIVATE ${PROJECT_WARNING_OPTIONS})
        set_target_properties(${headers} PROPERTIES AUTOMOC OFF)
    endforeach()

    get_property(targets GLOBAL PROPERTY PROJECT_OWN_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
        if(disabled)
            continue()
        endif()
        # A target without Qt (a plain helper such as the benchmarks' process timer) has
        # neither Qt's include folders nor its position-independent code, so neither
        # header fits it: it compiles without one.
        _project_qt_level(${target} level)
        if(level STREQUAL "WIDGETS")
            target_precompile_headers(${target} REUSE_FROM qt_headers_widgets)
        elseif(level STREQUAL "CORE")
            target_precompile_headers(${target} REUSE_FROM qt_headers_core)
        else()
            continue()
        endif()
        # The file automoc compiles is empty for most targets (their sources include their
        # own moc output), and loading a precompiled header costs g++ more than parsing
        # the few Qt headers the other ones need.
        get_target_property(binary_dir ${target} BINARY_DIR)
        set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
            TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
endfunction()

# project_unity_libraries(): compiles each of this project's libraries as a few unity
# sources (up to 8 of its files each) instead of one compile per file: the files of a
# library share most of their headers, and each compile pays to load the precompiled ones.
# Its tests and programs stay one compile per file. -DPROJECT_UNITY=OFF compiles every
# file on its own.
option(PROJECT_UNITY "Compile the project's libraries as unity sources" ON)
function(project_unity_libraries)
    if(NOT PROJECT_UNITY)
        return()
    endif()
    get_property(targets GLOBAL PROPERTY PROJECT_OWN_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY")
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        endif()
    endforeach()
endfunction()
