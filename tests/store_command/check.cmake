# One case of the `chronotap store` tests: cmake -DCHRONOTAP=... -DWORK=... -DCASE=... -P check.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(store ${WORK}/save/store.sqlite)

# Runs `chronotap store ARGS...` and checks its exit status and that standard output equals
# OUT (when given) and standard error matches ERR (a regular expression, when given).
function(run_store status)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUT;ERR" "ARGS")
  execute_process(COMMAND ${CHRONOTAP} store ${arg_ARGS}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL status)
    message(FATAL_ERROR "store ${arg_ARGS}: exit status ${rc}, expected ${status}\n${out}${err}")
  endif()
  if(DEFINED arg_OUT AND NOT out STREQUAL arg_OUT)
    message(FATAL_ERROR "store ${arg_ARGS}: output\n${out}\nexpected\n${arg_OUT}")
  endif()
  if(DEFINED arg_ERR AND NOT err MATCHES "${arg_ERR}")
    message(FATAL_ERROR "store ${arg_ARGS}: error output\n${err}\ndoes not match ${arg_ERR}")
  endif()
endfunction()

set(usage "usage: chronotap store dump\\|get KEY\\|set KEY TYPE VALUE\\|reset \\[--store PATH\\]")

if(CASE STREQUAL "round_trip")
  run_store(0 ARGS set FiveSwitch bool true --store ${store})
  run_store(0 ARGS set kKeyTurnNumber int -3 --store ${store})
  run_store(0 ARGS --store=${store} set volume float 0.7)
  run_store(0 ARGS set 2012StageSaveKey int 2 --store ${store})
  run_store(0 ARGS set "say \"hi\"" string "a\\b\tc" --store ${store})
  run_store(0 ARGS set kKeyTurnNumber int 4 --store ${store})
  run_store(0 ARGS get kKeyTurnNumber --store ${store} OUT "4\n")
  run_store(0 ARGS get volume --store ${store} OUT "0.7\n")
  run_store(0 ARGS get "say \"hi\"" --store ${store} OUT "a\\b\tc\n")
  run_store(1 ARGS get kIsFirstLoad --store ${store} ERR "kIsFirstLoad is not set")
  run_store(0 ARGS dump --store ${store} OUT [=[{
  "2012StageSaveKey": {"type": "int", "value": 2},
  "FiveSwitch": {"type": "bool", "value": true},
  "kKeyTurnNumber": {"type": "int", "value": 4},
  "say \"hi\"": {"type": "string", "value": "a\\b\tc"},
  "volume": {"type": "float", "value": 0.7}
}
]=])
  run_store(0 ARGS reset --store ${store})
  run_store(0 ARGS dump --store ${store} OUT "{}\n")
  # The default store follows XDG_DATA_HOME.
  set(ENV{XDG_DATA_HOME} ${WORK}/xdg)
  run_store(0 ARGS set FirstPlay bool yes)
  if(NOT EXISTS ${WORK}/xdg/chronotap/store.sqlite)
    message(FATAL_ERROR "no store at the default path")
  endif()
  run_store(0 ARGS get FirstPlay OUT "true\n")
elseif(CASE STREQUAL "bad_arguments")
  run_store(2 ERR "${usage}")
  run_store(2 ARGS frobnicate --store ${store} ERR "unknown command 'frobnicate'.*${usage}")
  run_store(2 ARGS dump extra --store ${store} ERR "${usage}")
  run_store(2 ARGS get --store ${store} ERR "${usage}")
  run_store(2 ARGS get a b --store ${store} ERR "${usage}")
  run_store(2 ARGS set key int --store ${store} ERR "${usage}")
  run_store(2 ARGS set key integer 3 --store ${store} ERR "unknown TYPE 'integer'.*${usage}")
  run_store(2 ARGS set key int 3.5 --store ${store} ERR "'3.5' is not a value of type int")
  run_store(2 ARGS set key int 99999999999 --store ${store} ERR "${usage}")
  run_store(2 ARGS set key bool maybe --store ${store} ERR "${usage}")
  run_store(2 ARGS set key float nan --store ${store} ERR "${usage}")
  run_store(2 ARGS dump --store ERR "--store needs a PATH")
  run_store(2 ARGS dump --store=  ERR "--store needs a PATH")
  run_store(2 ARGS dump --store a --store b ERR "twice")
  run_store(2 ARGS dump --stor ${store} ERR "unknown option --stor")
  run_store(0 ARGS --help OUT "usage: chronotap store dump|get KEY|set KEY TYPE VALUE|reset [--store PATH] (TYPE: bool, int, float or string)\n")
  # Nothing was written by any of them.
  if(EXISTS ${store})
    message(FATAL_ERROR "a bad command created ${store}")
  endif()
  # A value that looks like an option, after "--".
  run_store(0 ARGS set --store ${store} -- key string --store)
  run_store(0 ARGS get key --store ${store} OUT "--store\n")
elseif(CASE STREQUAL "missing_store")
  # A script must tell a missing save from an empty one.
  run_store(1 ARGS dump --store ${store} OUT "" ERR "${store}: no store there")
  run_store(1 ARGS get FiveSwitch --store ${store} ERR "no store there")
  run_store(0 ARGS reset --store ${store})
  if(EXISTS ${WORK}/save)
    message(FATAL_ERROR "looking at a missing store created it")
  endif()
elseif(CASE STREQUAL "damaged_store")
  file(MAKE_DIRECTORY ${WORK}/save)
  set(notes "not a database, but someone's notes\n")
  # Looking at a damaged save, or setting one key in it, changes nothing: no file moved aside,
  # created or repaired (a `set` would otherwise leave a fresh save holding that key alone; an
  # empty file holds nothing to lose and becomes the store).
  foreach(bytes IN ITEMS "${notes}" "")
    file(WRITE ${store} "${bytes}")
    run_store(1 ARGS dump --store ${store} OUT "" ERR "${store}: not a usable store")
    run_store(1 ARGS get k --store ${store} OUT "" ERR "not a usable store")
    if(bytes)
      run_store(1 ARGS set k int 1 --store ${store} OUT ""
        ERR "${store}: not a usable store.*nothing was changed.*store reset")
    endif()
    file(GLOB left ${WORK}/save/*)
    list(REMOVE_ITEM left ${store}.lock)
    if(NOT left STREQUAL "${store}")
      message(FATAL_ERROR "looking at a damaged store left: ${left}")
    endif()
    file(READ ${store} kept)
    if(NOT kept STREQUAL "${bytes}")
      message(FATAL_ERROR "looking changed the damaged file: ${kept}")
    endif()
  endforeach()
  # `reset` is the command that sets a damaged save aside.
  file(WRITE ${store} "${notes}")
  run_store(0 ARGS reset --store ${store} ERR "not a usable store.*moved aside")
  file(GLOB aside ${store}.broken-*)
  list(LENGTH aside count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one file moved aside, found: ${aside}")
  endif()
  file(READ ${aside} kept)
  if(NOT kept STREQUAL "${notes}")
    message(FATAL_ERROR "the moved file changed: ${kept}")
  endif()
  run_store(0 ARGS dump --store ${store} OUT "{}\n")
  run_store(0 ARGS set k int 1 --store ${store})
  run_store(0 ARGS get k --store ${store} OUT "1\n")
elseif(CASE STREQUAL "locked_store")
  run_store(0 ARGS set k int 1 --store ${store})
  # flock holds the store's lock file while the second command runs; it starts only once the
  # lock is taken ("held" arrives on its input).
  foreach(command "set k int 2" "dump" "get k")
    execute_process(
      COMMAND flock ${store}.lock -c "echo held; sleep 2"
      COMMAND sh -c "read line && exec \"$0\" store ${command} --store \"$1\"" ${CHRONOTAP} ${store}
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 1 OR NOT err MATCHES "held by another chronotap")
      message(FATAL_ERROR "${command} on a locked store: exit status ${rc}\n${err}")
    endif()
  endforeach()
  run_store(0 ARGS get k --store ${store} OUT "1\n")
  # Another program's SQLite connection in the middle of a transaction is not a chronotap.
  find_program(SQLITE3 sqlite3)
  if(NOT SQLITE3)
    message(FATAL_ERROR "the sqlite3 shell is needed (apt-get install sqlite3)")
  endif()
  foreach(command "set k int 2" "dump" "get k" "reset")
    execute_process(
      COMMAND sh -c "printf 'BEGIN IMMEDIATE;\\nSELECT 1;\\n'; sleep 2"
      COMMAND ${SQLITE3} ${store}
      COMMAND sh -c "read line && exec \"$0\" store ${command} --store \"$1\"" ${CHRONOTAP} ${store}
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    list(GET rc -1 last)
    if(NOT last EQUAL 1 OR NOT err MATCHES "held by another program"
       OR err MATCHES "another chronotap")
      message(FATAL_ERROR "${command} on a store held by sqlite3: exit status ${rc}\n${err}")
    endif()
  endforeach()
  run_store(0 ARGS get k --store ${store} OUT "1\n")
  file(GLOB aside ${store}.broken-*)
  if(aside)
    message(FATAL_ERROR "a held store was moved aside: ${aside}")
  endif()
elseif(CASE STREQUAL "game_refuses_save")
  # The game on a save it cannot write stops before the first frame with one line naming the
  # file and why, rather than playing a turn that would be lost.
  function(check_refused args why)
    execute_process(COMMAND ${ARGN} ${CHRONOTAP} --headless --quit-after 1 --res ${RES}
        --store ${args}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REPLACE ";" "," flat "${err}")  # a list's separator
    string(REGEX MATCHALL "(^|\n)chronotap: [^\n]*" lines "${flat}")
    list(LENGTH lines count)
    if(NOT rc EQUAL 1 OR NOT count EQUAL 1 OR out MATCHES "frames"
       OR NOT err MATCHES "chronotap: The store '${args}' could not be opened: ${why}")
      message(FATAL_ERROR "the game on ${args}: exit status ${rc}, expected 1 and one line "
        "saying '${why}'\n${out}${err}")
    endif()
  endfunction()
  file(MAKE_DIRECTORY ${WORK}/save/a-folder)
  check_refused(${WORK}/save/a-folder "not a file \\(a directory\\)")
  run_store(0 ARGS set k int 1 --store ${store})
  # Another chronotap holds it (flock holds its lock file until the game has tried).
  execute_process(
    COMMAND flock ${store}.lock -c "echo held; sleep 2"
    COMMAND sh -c "read line && exec \"$0\" --headless --quit-after 1 --res \"$1\" --store \"$2\""
      ${CHRONOTAP} ${RES} ${store}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  list(GET rc -1 last)
  if(NOT last EQUAL 1 OR NOT err MATCHES "could not be opened: held by another chronotap")
    message(FATAL_ERROR "the game on a held save: exit status ${rc}\n${out}${err}")
  endif()
  # A save the player may only read (as root, the game runs as nobody: root writes any file).
  file(CHMOD ${WORK} ${WORK}/save PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(CHMOD ${store} PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
  file(CHMOD ${store}.lock PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE
    WORLD_READ WORLD_WRITE)
  set(as_player)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    set(as_player setpriv --reuid=65534 --regid=65534 --clear-groups)
    # nobody may not reach into the build (a checkout in a folder only root enters): the game,
    # the save and a content folder (the save is refused before any content is read) go where
    # anyone may look, for this one run.
    string(RANDOM LENGTH 8 tag)
    set(open_dir /tmp/chronotap-store-check-${tag})
    file(REMOVE_RECURSE ${open_dir})
    file(MAKE_DIRECTORY ${open_dir}/res)
    file(COPY ${CHRONOTAP} ${store} ${store}.lock DESTINATION ${open_dir})
    # What the runner looks for before it takes a folder for the game's content.
    file(COPY ${RES}/levelConfigration.plist ${RES}/personalityConfigration.plist
      ${RES}/girlconfig.plist ${RES}/FrontLayer.csb DESTINATION ${open_dir}/res)
    get_filename_component(exe_name ${CHRONOTAP} NAME)
    file(CHMOD ${open_dir} ${open_dir}/res PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(CHMOD ${open_dir}/store.sqlite PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
    file(CHMOD ${open_dir}/store.sqlite.lock PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
      GROUP_WRITE WORLD_READ WORLD_WRITE)
    set(saved_chronotap ${CHRONOTAP})
    set(saved_res ${RES})
    set(CHRONOTAP ${open_dir}/${exe_name})
    set(RES ${open_dir}/res)
    check_refused(${open_dir}/store.sqlite "read-only \\(permission denied\\)" ${as_player})
    set(CHRONOTAP ${saved_chronotap})
    set(RES ${saved_res})
    file(REMOVE_RECURSE ${open_dir})
  else()
    check_refused(${store} "read-only \\(permission denied\\)")
  endif()
  file(CHMOD ${store} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  run_store(0 ARGS get k --store ${store} OUT "1\n")
  # Unsaved play is asked for by name.
  execute_process(COMMAND ${CHRONOTAP} --headless --quit-after 1 --res ${RES} --store :memory:
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "ran 60 frames")
    message(FATAL_ERROR "the game on :memory:: exit status ${rc}\n${out}${err}")
  endif()
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()
