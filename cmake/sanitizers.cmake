# AddressSanitizer and UndefinedBehaviorSanitizer for every target (the `asan` preset).
add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)

# Executables that open a window link this, so that leak reports stay about our code (see the
# source for why).
add_library(chronotap_keep_libraries_loaded OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/sanitizers/keep_libraries_loaded.c)
