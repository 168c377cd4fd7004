# The framework's VST3 hosting, compiled once for the two programs that load the built bundle
# as a DAW does (tests/host and tidewell-render). Neither links any of the plug-in's
# code, so everything they see crosses the VST3 interfaces. The pattern is the framework's
# own for sharing modules between targets: the modules are private to this library, and its
# definitions and include paths (the modules' own among them) are passed on to its users.
# The same library hosts the LV2 bundle too (JUCE_PLUGINHOST_LV2), so both formats' hosting
# compiles once.
add_library(tidewell_vst3_hosting STATIC)

target_link_libraries(tidewell_vst3_hosting
    PRIVATE juce::juce_audio_processors
    PUBLIC juce::juce_recommended_config_flags)

target_compile_definitions(tidewell_vst3_hosting
    PUBLIC
        JUCE_STANDALONE_APPLICATION=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
    INTERFACE $<TARGET_PROPERTY:tidewell_vst3_hosting,COMPILE_DEFINITIONS>)

target_include_directories(tidewell_vst3_hosting
    INTERFACE $<TARGET_PROPERTY:tidewell_vst3_hosting,INCLUDE_DIRECTORIES>)
