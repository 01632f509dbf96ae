# The Java bridge inside a real JVM, and the Android Java side against the contract.
#
# bridge_jvm: java -Xcheck:jni runs tests/bridge/java (a recording JniBriage and the test's main)
# with the module as a shared library (the game, the engine, the JNI backend and the test's own
# natives). Any CheckJNI warning fails it.
# bridge_android_java: android/'s JniBriage.java compiles with javac (android.* stood in for by
# tests/bridge/android_stubs) and declares exactly the contract's methods; bridge_android_jvm
# runs it with the module: dialogs on the UI thread, natives through the engine's thread.

set(bridge_dir ${CMAKE_CURRENT_SOURCE_DIR}/bridge)
set(bridge_out ${CMAKE_CURRENT_BINARY_DIR}/bridge)

add_library(chronotap_bridge_test_module SHARED ${bridge_dir}/bridge_test_module.cpp)
target_link_libraries(chronotap_bridge_test_module PRIVATE
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,chronotap::game>" chronotap::jni_module_entry
  chronotap::backend_jni "$<LINK_LIBRARY:WHOLE_ARCHIVE,chronotap::backend_ttf>"
  chronotap_warnings)
set_target_properties(chronotap_bridge_test_module PROPERTIES
  OUTPUT_NAME chronotap_bridge_test LIBRARY_OUTPUT_DIRECTORY ${bridge_out}/lib)

set(contract_check_source ${bridge_dir}/check/chronotap/check/ContractCheck.java)
file(GLOB driver_java_sources CONFIGURE_DEPENDS ${bridge_dir}/driver/app/chronotap/*.java)
file(GLOB bridge_java_sources CONFIGURE_DEPENDS ${bridge_dir}/java/app/chronotap/*.java)
file(GLOB android_test_sources CONFIGURE_DEPENDS ${bridge_dir}/android_test/app/chronotap/*.java)
add_custom_command(OUTPUT ${bridge_out}/classes.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${bridge_out}/classes
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${bridge_out}/classes
    ${bridge_java_sources} ${driver_java_sources} ${contract_check_source}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${bridge_out}/check
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${bridge_out}/check
    ${contract_check_source}
  COMMAND ${CMAKE_COMMAND} -E touch ${bridge_out}/classes.stamp
  DEPENDS ${bridge_java_sources} ${driver_java_sources} ${contract_check_source} VERBATIM)

set(android_java_source ${PROJECT_SOURCE_DIR}/android/app/src/main/java/app/chronotap/JniBriage.java)
file(GLOB_RECURSE android_stub_sources CONFIGURE_DEPENDS ${bridge_dir}/android_stubs/*.java)
add_custom_command(OUTPUT ${bridge_out}/android.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${bridge_out}/android
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -implicit:class
    -sourcepath ${bridge_dir}/android_stubs -d ${bridge_out}/android ${android_java_source}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${bridge_out}/android_test
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -cp ${bridge_out}/android
    -d ${bridge_out}/android_test ${android_test_sources} ${driver_java_sources}
  COMMAND ${CMAKE_COMMAND} -E touch ${bridge_out}/android.stamp
  DEPENDS ${android_java_source} ${android_stub_sources} ${android_test_sources}
    ${driver_java_sources} VERBATIM)
add_custom_target(chronotap_bridge_java ALL
  DEPENDS ${bridge_out}/classes.stamp ${bridge_out}/android.stamp)

find_program(CHRONOTAP_JAVA java REQUIRED)
add_test(NAME bridge_jvm COMMAND ${CHRONOTAP_JAVA} -Xcheck:jni -Djava.awt.headless=true
  -Djava.library.path=${bridge_out}/lib -cp ${bridge_out}/classes app.chronotap.BridgeTest)
add_test(NAME bridge_android_jvm COMMAND ${CHRONOTAP_JAVA} -Xcheck:jni -Djava.awt.headless=true
  -Djava.library.path=${bridge_out}/lib -cp ${bridge_out}/android:${bridge_out}/android_test
  app.chronotap.AndroidBridgeTest)
set_tests_properties(bridge_jvm bridge_android_jvm PROPERTIES
  FAIL_REGULAR_EXPRESSION "WARNING|FATAL ERROR|Exception in thread")
if(CHRONOTAP_SANITIZE)
  # The JVM is not instrumented: the runtime is preloaded, and the JVM keeps its own SIGSEGV
  # handling (it uses faults for null checks). Its allocations are not ours to check for leaks.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  set_tests_properties(bridge_jvm bridge_android_jvm PROPERTIES ENVIRONMENT
    "LD_PRELOAD=${asan_runtime};ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1")
endif()
add_test(NAME bridge_android_java COMMAND ${CHRONOTAP_JAVA}
  -cp ${bridge_out}/android:${bridge_out}/check
  chronotap.check.ContractCheck app.chronotap.JniBriage)

# Unit tests of the JNI backend that need no JVM: its texts and its thread attachment.
file(GLOB bridge_test_sources CONFIGURE_DEPENDS ${bridge_dir}/test_*.cpp)
add_executable(bridge_tests ${bridge_test_sources})
target_include_directories(bridge_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bridge_tests PRIVATE chronotap::backend_jni GTest::gtest GTest::gtest_main
  chronotap_warnings)
gtest_discover_tests(bridge_tests DISCOVERY_TIMEOUT 60)
