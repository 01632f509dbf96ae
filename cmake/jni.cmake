# JNI headers and the JVM library. Debian has no default-java link, so JAVA_HOME is derived
# from javac's real path when it is not set; find_package(JNI) fails without it.
if(NOT DEFINED ENV{JAVA_HOME})
  find_program(CHRONOTAP_JAVAC javac)
  if(CHRONOTAP_JAVAC)
    file(REAL_PATH ${CHRONOTAP_JAVAC} javac_real)
    get_filename_component(java_bin ${javac_real} DIRECTORY)
    get_filename_component(java_home ${java_bin} DIRECTORY)
    set(ENV{JAVA_HOME} ${java_home})
  endif()
endif()
find_package(JNI REQUIRED)
find_package(Java REQUIRED COMPONENTS Development)

# Headers only: the game and the bridge compile against jni.h without linking the JVM.
add_library(chronotap_jni_headers INTERFACE)
target_include_directories(chronotap_jni_headers INTERFACE ${JNI_INCLUDE_DIRS})
