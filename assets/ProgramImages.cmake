# The images compiled into the programs as resources (cursors, icons, bitmaps), generated at
# build time into ${CMAKE_BINARY_DIR}/assets/ by the generators beside this file. Included by
# the folder that compiles the resources, so that its resource step can depend on the files.
# Sets TW_PROGRAM_IMAGES to every generated file.
# The system interpreter when there is one: the build must not depend on a per-user setup.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(_twimg_src ${CMAKE_SOURCE_DIR}/assets)
set(_twimg_out ${CMAKE_BINARY_DIR}/assets)
set(_twimg_lib ${_twimg_src}/lib/twimage.py ${_twimg_src}/lib/landscape.py)

set(_cursor_ids 201 2025 2026 203 2024 2022 2006 2007 2031 2032 2033 2053
                2034 2035 2036 2037 2038 2039 2040 2041 2042 2043 2044 2045 2046 2047 2048 2049 2050 2051 2052)
set(_cursors)
foreach(id IN LISTS _cursor_ids)
  list(APPEND _cursors ${_twimg_out}/cursors/${id}.png)
endforeach()
add_custom_command(OUTPUT ${_cursors}
  COMMAND Python3::Interpreter ${_twimg_src}/cursors/make_cursors.py ${_twimg_out}/cursors
  DEPENDS ${_twimg_src}/cursors/make_cursors.py ${_twimg_lib}
  COMMENT "Generating cursors" VERBATIM)

set(_icons ${_twimg_out}/icons/206_32.png ${_twimg_out}/icons/206_16.png)
add_custom_command(OUTPUT ${_icons}
  COMMAND Python3::Interpreter ${_twimg_src}/icons/make_icons.py ${_twimg_out}/icons
  DEPENDS ${_twimg_src}/icons/make_icons.py ${_twimg_lib}
  COMMENT "Generating icons" VERBATIM)

set(_pictures ${_twimg_out}/bitmaps/2166.png ${_twimg_out}/bitmaps/2168.png)
add_custom_command(OUTPUT ${_pictures}
  COMMAND Python3::Interpreter ${_twimg_src}/bitmaps/make_pictures.py ${_twimg_out}/bitmaps
  DEPENDS ${_twimg_src}/bitmaps/make_pictures.py ${_twimg_lib}
  COMMENT "Generating loading and preview pictures" VERBATIM)

# The interface skin (wood, shade masks, button faces, slider, check and radio images), the
# settings dialog's background and the prompt icons; see make_skin.py for the ids.
set(_skin_ids 2071 2072 2073 2074 2075 2076 2077 2078 2079 2089 2090 2091 2092 2093 2094 2095 2096
              2027 2012 2080 2014 2085 2112 2134 2135 2136 2118 2160 2161 2162 2163
              2100 2101 2102 2103 2104 2105 2106 2107 2108 2109 2110 2111 2119 2120 2121
              2086 2087 2088 2097 2113 2114 2115 2116 2138 2167 2045 2046 32513 32514 32515 32516)
set(_skin)
foreach(id IN LISTS _skin_ids)
  list(APPEND _skin ${_twimg_out}/skin/${id}.png)
endforeach()
add_custom_command(OUTPUT ${_skin}
  COMMAND Python3::Interpreter ${_twimg_src}/skin/make_skin.py ${_twimg_out}/skin
  DEPENDS ${_twimg_src}/skin/make_skin.py ${_twimg_lib}
  COMMENT "Generating the interface skin" VERBATIM)

# The main frame's tab images and the round frames of its bar buttons with their alpha.
set(_bar_ids 2049 2050 2052 2053 2054 2055 2070 2129)
set(_bars)
foreach(id IN LISTS _bar_ids)
  list(APPEND _bars ${_twimg_out}/bars/${id}.png)
endforeach()
add_custom_command(OUTPUT ${_bars}
  COMMAND Python3::Interpreter ${_twimg_src}/bars/make_bars.py ${_twimg_out}/bars
  DEPENDS ${_twimg_src}/bars/make_bars.py ${_twimg_lib}
  COMMENT "Generating the frame's bars" VERBATIM)

# The tool icons of the bar buttons, the panels' class icons (the same pictograms, one per
# command-table icon index) and their one alpha.
set(_tool_icons ${_twimg_out}/bitmaps/2128.png ${_twimg_out}/bitmaps/2140.png ${_twimg_out}/bitmaps/2130.png)
add_custom_command(OUTPUT ${_tool_icons}
  COMMAND Python3::Interpreter ${_twimg_src}/bitmaps/make_tool_icons.py ${_twimg_out}/bitmaps
  DEPENDS ${_twimg_src}/bitmaps/make_tool_icons.py ${_twimg_lib}
  COMMENT "Generating the tool and class icons" VERBATIM)

# The welcome and about dialogs' pictures: drawn by a program of ours, for the text's FreeType
# glyphs (see dialog_pictures_main.cpp for the ids).
set(_dialog_picture_ids 2141 2148 2152 2146 2154 2156 2150 2158 2142 2143 2169)
set(_dialog_pictures)
foreach(id IN LISTS _dialog_picture_ids)
  list(APPEND _dialog_pictures ${_twimg_out}/dialogs/${id}.png)
endforeach()
add_executable(tw_gen_dialog_pictures ${_twimg_src}/dialogs/dialog_pictures_main.cpp)
target_link_libraries(tw_gen_dialog_pictures PRIVATE tw_options tw_platform)
set_target_properties(tw_gen_dialog_pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/assets/bin)
add_custom_command(OUTPUT ${_dialog_pictures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_twimg_out}/dialogs
  COMMAND tw_gen_dialog_pictures ${_twimg_out}/dialogs
  DEPENDS tw_gen_dialog_pictures
  COMMENT "Drawing the welcome and about pictures" VERBATIM)

# The scene wizards' side pictures and the lot plan's ground pattern.
set(_wizard_pictures ${_twimg_out}/bitmaps/2122.png ${_twimg_out}/bitmaps/2124.png ${_twimg_out}/bitmaps/2125.png
                     ${_twimg_out}/bitmaps/2126.png)
add_custom_command(OUTPUT ${_wizard_pictures}
  COMMAND Python3::Interpreter ${_twimg_src}/bitmaps/make_wizard_pictures.py ${_twimg_out}/bitmaps
  DEPENDS ${_twimg_src}/bitmaps/make_wizard_pictures.py ${_twimg_lib}
  COMMENT "Generating the wizards' pictures" VERBATIM)

set(TW_PROGRAM_IMAGES ${_cursors} ${_icons} ${_pictures} ${_skin} ${_bars} ${_tool_icons} ${_dialog_pictures}
    ${_wizard_pictures})
