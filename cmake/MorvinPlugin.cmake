# The plug-in: Standalone, VST3 and LV2, all built from morvin_core.

set(MORVIN_LV2_URI "https://halden.audio/plugins/morvin-sampler")

juce_add_plugin(MorvinSampler
    PRODUCT_NAME "Morvin Sampler"
    PLUGIN_NAME "Morvin Sampler"
    COMPANY_NAME "Halden"
    COMPANY_WEBSITE "https://halden.audio"
    # A URI: the LV2 description writes it as the maintainer's foaf:mbox.
    COMPANY_EMAIL "mailto:info@halden.audio"
    VERSION 1.0.0
    DESCRIPTION "Sampler that maps dropped samples onto the keyboard"
    PLUGIN_MANUFACTURER_CODE Hldn
    PLUGIN_CODE Mvsm
    FORMATS Standalone VST3 LV2
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Sampler
    LV2URI ${MORVIN_LV2_URI}
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(MorvinSampler PRIVATE ${PROJECT_SOURCE_DIR}/plugin/PluginEntry.cpp)

# Debian's JUCE drops the LV2URI argument and would write the bare name.
target_compile_definitions(MorvinSampler PUBLIC
    JucePlugin_LV2URI="${MORVIN_LV2_URI}"
    JUCE_VST3_CAN_REPLACE_VST2=0)

# The standalone app is our own small application class around the
# framework's standalone window, so that it quits cleanly on signals.
target_sources(MorvinSampler_Standalone PRIVATE
    ${PROJECT_SOURCE_DIR}/plugin/StandaloneApp.cpp
    ${PROJECT_SOURCE_DIR}/plugin/QuitSignals.cpp)
target_compile_definitions(MorvinSampler_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

target_link_libraries(MorvinSampler PRIVATE
    morvin_core
    juce::juce_recommended_config_flags)

# clang links its sanitizer runtimes into executables only, so the plug-in
# modules of a sanitizer build leave the runtime's symbols to the (equally
# built) program that loads them.
if(MORVIN_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    foreach(format VST3 LV2)
        if(TARGET MorvinSampler_${format})
            target_link_options(MorvinSampler_${format} PRIVATE "-Wl,-z,undefs")
        endif()
    endforeach()
endif()
