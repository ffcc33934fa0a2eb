# cmake -DPROGRAM=<file> -DSTAMP=<file> -P CodeStamp.cmake
# Writes the hash of the program's code (its debug sections and build id left out) into STAMP, and leaves
# STAMP untouched when the hash is the same: a relink that changes nothing the program runs
# does not make its outputs out of date.
find_program(OBJCOPY objcopy REQUIRED)
set(stripped "${STAMP}.code")
# The build id is a hash that covers the debug sections too.
execute_process(COMMAND ${OBJCOPY} --strip-debug --remove-section=.note.gnu.build-id "${PROGRAM}" "${stripped}"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objcopy could not read ${PROGRAM}")
endif()
file(SHA256 "${stripped}" hash)
file(REMOVE "${stripped}")
set(old "")
if(EXISTS "${STAMP}")
  file(READ "${STAMP}" old)
endif()
if(NOT old STREQUAL hash)
  file(WRITE "${STAMP}" "${hash}")
endif()
