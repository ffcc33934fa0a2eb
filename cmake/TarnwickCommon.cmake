# Shared build settings: warnings, sanitizers, and the rule that gathers a folder's sources.

# Warnings are errors in our own code; third-party headers come in as SYSTEM includes.
add_library(tw_warnings INTERFACE)
target_compile_options(tw_warnings INTERFACE
  -Wall -Wextra -Werror -Wno-unused-parameter -Wno-missing-field-initializers)

add_library(tw_options INTERFACE)
target_link_libraries(tw_options INTERFACE tw_warnings)
if(TW_SANITIZE)
  target_compile_options(tw_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tw_options INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(tw_options INTERFACE TW_SANITIZE=1)
endif()
# Debug sections are compressed: the several build trees of a full check must fit a small disk.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-gz TW_HAVE_GZ)
if(TW_HAVE_GZ)
  target_compile_options(tw_options INTERFACE -gz)
  target_link_options(tw_options INTERFACE -gz)
endif()
target_compile_definitions(tw_options INTERFACE TW_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_include_directories(tw_options INTERFACE ${CMAKE_SOURCE_DIR})

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# tw_collect_sources(<out-var> <dir>...): every .cpp below the folders, except program entry
# points (files named *_main.cpp), which belong to their executable alone.
function(tw_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND result ${found})
  endforeach()
  list(FILTER result EXCLUDE REGEX "_main\\.cpp$")
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# tw_add_library(<name> <sources>...): one of our own libraries. Static by default (the shipped
# programs are single files); with TW_SHARED_LIBS each is a shared object that must resolve every
# symbol from what it links, so a library that reaches past its declared links fails to link.
function(tw_add_library name)
  if(TW_SHARED_LIBS)
    add_library(${name} SHARED ${ARGN})
    # The static archives inside (the resource tables) stay private, so that each program
    # links its own copy and carries the icons in its file.
    target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  else()
    add_library(${name} STATIC ${ARGN})
  endif()
endfunction()

# tw_add_folder_library(<name> <folder> LINKS <libraries>...): a folder's own library of every
# .cpp below it (subfolders with a CMakeLists.txt of their own excepted), linking PUBLIC only the
# libraries of the folders it includes, all of them lower.
function(tw_add_folder_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 L "" "" "LINKS")
  tw_collect_sources(sources ${folder})
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*/CMakeLists.txt")
  foreach(list IN LISTS own_lists)
    get_filename_component(sub "${list}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${sub}/")
  endforeach()
  if(NOT sources)
    # A folder whose first sources are still to come is a library of its links alone, so that
    # the layers above link it already and its first file needs no change here.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LINKS} tw_options)
    return()
  endif()
  tw_add_library(${name} ${sources})
  target_link_libraries(${name} PUBLIC ${L_LINKS} tw_options)
endfunction()
