# AddressSanitizer and UndefinedBehaviorSanitizer for every target (the `asan` preset). Every
# report ends the program: a report that lets it go on is one nobody reads. GCC's undefined
# leaves out float-to-int overflow, which clang's includes.
add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
  -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined,float-cast-overflow)

# Executables that open a window link this, so that leak reports stay about our code (see the
# source for why).
add_library(chronotap_keep_libraries_loaded OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/sanitizers/keep_libraries_loaded.c)
