# Sanitizer builds, for every target of the project (the framework included):
#   MORVIN_SANITIZE=address  AddressSanitizer with UndefinedBehaviorSanitizer
#   MORVIN_SANITIZE=thread   ThreadSanitizer
# Either stops at its first report. Code that the sanitizers cannot cope with
# (function multi-versioning) takes its plain path when MORVIN_SANITIZE is
# defined.

set(MORVIN_SANITIZE "" CACHE STRING "Sanitizer build: address (with undefined) or thread; empty for none")
set_property(CACHE MORVIN_SANITIZE PROPERTY STRINGS "" address thread)

if(MORVIN_SANITIZE STREQUAL "address")
    set(MORVIN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(MORVIN_SANITIZE STREQUAL "thread")
    set(MORVIN_SANITIZER_FLAGS -fsanitize=thread)
elseif(NOT MORVIN_SANITIZE STREQUAL "")
    message(FATAL_ERROR "MORVIN_SANITIZE is '${MORVIN_SANITIZE}': use address, thread or leave it empty")
endif()

if(MORVIN_SANITIZER_FLAGS)
    # Line tables only: readable reports without the cost of full debug information.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(MORVIN_SANITIZER_DEBUG -gline-tables-only)
    else()
        set(MORVIN_SANITIZER_DEBUG -g1)
    endif()

    add_compile_options(${MORVIN_SANITIZER_FLAGS} -fno-omit-frame-pointer ${MORVIN_SANITIZER_DEBUG})

    # Framework code left unchecked, with the reasons, in the list.
    if(MORVIN_SANITIZE STREQUAL "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options(-fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitizer-ignorelist.txt)
    endif()
    add_link_options(${MORVIN_SANITIZER_FLAGS})
    add_compile_definitions(MORVIN_SANITIZE=1)
endif()

