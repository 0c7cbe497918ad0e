# One static library holds JUCE, the model, the engine, the processor and the
# editor. JUCE's modules are interface libraries that carry their sources, so
# they are linked PRIVATE here (JUCE compiles once) and their include folders
# and definitions are re-exported to everything that links morvin_core.

set(MORVIN_JUCE_MODULES
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_audio_formats
    juce::juce_audio_devices
    juce::juce_audio_basics
    juce::juce_gui_extra
    juce::juce_gui_basics
    juce::juce_graphics
    juce::juce_data_structures
    juce::juce_events
    juce::juce_core)

# Settings every translation unit must agree on (the plug-in wrappers too).
add_library(morvin_juce_config INTERFACE)
target_compile_definitions(morvin_juce_config INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    # JACK is loaded at run time, so the app also starts where it is missing.
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="Morvin Sampler"
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

file(GLOB_RECURSE MORVIN_CORE_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/model/*.cpp
    ${PROJECT_SOURCE_DIR}/engine/*.cpp
    ${PROJECT_SOURCE_DIR}/processor/*.cpp
    ${PROJECT_SOURCE_DIR}/editor/*.cpp)

# FFTW in double precision for the pitch detector's correlations. Its threads
# library, from the same package, serialises every planner call in the
# process, so a host that plans transforms of its own cannot race ours.
pkg_check_modules(MORVIN_FFTW REQUIRED IMPORTED_TARGET fftw3)
find_library(MORVIN_FFTW_THREADS fftw3_threads HINTS ${MORVIN_FFTW_LIBRARY_DIRS} REQUIRED)

add_library(morvin_core STATIC ${MORVIN_CORE_SOURCES})
target_include_directories(morvin_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvin_core
    PRIVATE
        ${MORVIN_JUCE_MODULES}
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        ${MORVIN_FFTW_THREADS}
        PkgConfig::MORVIN_FFTW
    PUBLIC
        morvin_juce_config
        PkgConfig::MORVIN_CODECS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

foreach(module IN LISTS MORVIN_JUCE_MODULES)
    target_include_directories(morvin_core SYSTEM PUBLIC
        $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(morvin_core PUBLIC
        $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

# The framework's FLAC reader shifts negative samples left, which both
# compilers define (as C++20 does); the sanitizer build lets that one check go
# for the framework's audio formats alone.
if(MORVIN_SANITIZE STREQUAL "address")
    get_target_property(MORVIN_JUCE_MODULE_PATH juce::juce_audio_formats INTERFACE_JUCE_MODULE_PATH)
    set_source_files_properties(${MORVIN_JUCE_MODULE_PATH}/juce_audio_formats/juce_audio_formats.cpp
        PROPERTIES COMPILE_OPTIONS -fno-sanitize=shift-base)
endif()
