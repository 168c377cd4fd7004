# The framework's plug-in hosting, VST3 and LV2, compiled once for the programs that load the
# built bundles as a DAW does (tests/host, tests/lv2's editor tests and tidewell-render).
# None of them links any of the plug-in's code, so everything they see crosses the plug-in
# interfaces. The pattern is the framework's own for sharing modules between targets: the
# modules are private to this library, and its definitions and include paths (the modules'
# own among them) are passed on to its users.
add_library(tidewell_plugin_hosting STATIC)

target_link_libraries(tidewell_plugin_hosting
    PRIVATE juce::juce_audio_processors
    PUBLIC juce::juce_recommended_config_flags)

target_compile_definitions(tidewell_plugin_hosting
    PUBLIC
        JUCE_STANDALONE_APPLICATION=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
    INTERFACE $<TARGET_PROPERTY:tidewell_plugin_hosting,COMPILE_DEFINITIONS>)

target_include_directories(tidewell_plugin_hosting
    INTERFACE $<TARGET_PROPERTY:tidewell_plugin_hosting,INCLUDE_DIRECTORIES>)
