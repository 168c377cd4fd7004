# Configuration and modules of the plug-in's shared-code target.
target_compile_definitions(Tidewell
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_LAME_AUDIO_FORMAT=0
        JUCE_USE_WINDOWS_MEDIA_FORMAT=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

target_include_directories(Tidewell PUBLIC "${CMAKE_SOURCE_DIR}")

target_link_libraries(Tidewell
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        z png jpeg)

# Tests and tools link the shared-code library directly. Its JUCE modules are linked
# privately so that their sources compile once; consumers get the include paths and
# definitions they need to use the same headers.
target_include_directories(Tidewell INTERFACE $<TARGET_PROPERTY:Tidewell,INCLUDE_DIRECTORIES>)
target_compile_definitions(Tidewell INTERFACE $<TARGET_PROPERTY:Tidewell,COMPILE_DEFINITIONS>)
