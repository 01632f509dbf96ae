# The game reaches the engine through its umbrella headers only (ct/scene.h, ...): never a
# subsystem's own header, a private one or anything under engine/ by path. The include folders
# keep backends and private headers out of its reach already; this catches the rest.
# Also run as a script (cmake -P): with GAME_DIR, checks that folder; with SELF_TEST, checks a
# table of include lines in a scratch folder and fails when a verdict is wrong.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
endif()
set(game_include_umbrellas base scene actions events ui layout storage audio platform)

# The include lines of the files in `dir` the game may not have, one "file:line: text" each.
function(game_include_faults dir out)
  file(GLOB_RECURSE sources ${dir}/*.h ${dir}/*.hpp ${dir}/*.cpp ${dir}/*.cc ${dir}/*.mm)
  set(faults)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        continue()
      endif()
      set(path ${CMAKE_MATCH_1})
      set(bad FALSE)
      if(path MATCHES "^engine/" OR path MATCHES "^ct/.*/")
        set(bad TRUE)
      elseif(path MATCHES "^ct/([^/]+)\\.h$" AND NOT CMAKE_MATCH_1 IN_LIST game_include_umbrellas)
        set(bad TRUE)
      endif()
      if(bad)
        file(RELATIVE_PATH name ${dir} ${source})
        string(STRIP "${line}" line)
        list(APPEND faults "${name}:${number}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(SELF_TEST)
    # Each case: verdict|include line.
    set(cases
      "bad|#include \"ct/scene/node.h\""
      "bad|#include <ct/ui/button.h>"
      "bad|  #  include \"engine/scene/detail/node_access.h\""
      "bad|#include \"engine/base.h\""
      "bad|#include \"ct/sdl/sdl_renderer.h\""
      "bad|#include \"ct/headless.h\""
      "good|#include \"ct/scene.h\""
      "good|#include \"ct/platform.h\""
      "good|#include \"ZuWorld.h\""
      "good|#include <vector>"
      "good|// #include \"ct/scene/node.h\" is what the game never writes")
    set(scratch ${SELF_TEST})
    set(wrong)
    set(index 0)
    foreach(case IN LISTS cases)
      math(EXPR index "${index} + 1")
      string(FIND "${case}" "|" bar)
      string(SUBSTRING "${case}" 0 ${bar} verdict)
      math(EXPR start "${bar} + 1")
      string(SUBSTRING "${case}" ${start} -1 line)
      file(REMOVE_RECURSE ${scratch}/${index})
      file(WRITE ${scratch}/${index}/Game.cpp "#include \"Game.h\"\n\n${line}\n")
      game_include_faults(${scratch}/${index} faults)
      if(faults AND verdict STREQUAL "good")
        list(APPEND wrong "flagged: ${line}")
      elseif(NOT faults AND verdict STREQUAL "bad")
        list(APPEND wrong "missed: ${line}")
      endif()
    endforeach()
    if(wrong)
      list(JOIN wrong "\n" wrong)
      message(FATAL_ERROR "the game include check is wrong:\n${wrong}")
    endif()
    message(STATUS "the game include check judged ${index} include lines right")
    return()
  endif()
  game_include_faults(${GAME_DIR} faults)
  if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "the game includes engine headers other than the umbrellas "
      "(ct/<subsystem>.h):\n${faults}")
  endif()
  return()
endif()

add_test(NAME game_includes_only_umbrella_headers
  COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${PROJECT_SOURCE_DIR}/Classes -P ${CMAKE_CURRENT_LIST_FILE})
add_test(NAME game_include_check_catches_faults
  COMMAND ${CMAKE_COMMAND} -DSELF_TEST=${CMAKE_CURRENT_BINARY_DIR}/game_include_check
    -P ${CMAKE_CURRENT_LIST_FILE})
