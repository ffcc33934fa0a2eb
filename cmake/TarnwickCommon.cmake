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
