# The LV2 bundle, Tidewell.lv2, built from the same shared code as the VST3.
#
# The framework's LV2 client reads the plug-in URI from JucePlugin_LV2URI. Its CMake helper
# writes that only into a header for the LV2 wrapper, while Debian's framework package also
# needs it in the shared code (without it the code falls back to the product name and stops at
# its own check that the URI has a scheme). One URI, made in cmake/PluginIdentity.cmake, serves both.
target_compile_definitions(Tidewell PUBLIC JucePlugin_LV2URI="${TIDEWELL_LV2_URI}")

# The VST3 factory reports no web address or e-mail, so the shared code's maker macros stay
# empty; the LV2 description gets the maker's real addresses, the ones the editor's settings
# panel shows. The framework's helper writes manifest.ttl and dsp.ttl after the link; this
# step, added after it, completes what the helper leaves out (see cmake/Lv2Description.cmake).
add_custom_command(TARGET Tidewell_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
        "-DBUNDLE=$<TARGET_FILE_DIR:Tidewell_LV2>"
        "-DPLUGIN_URI=${TIDEWELL_LV2_URI}"
        "-DMAKER_WEB=https://${TIDEWELL_MAKER_WEB_ADDRESS}/"
        "-DMAKER_MAIL=mailto:${TIDEWELL_SUPPORT_EMAIL}"
        -P "${CMAKE_SOURCE_DIR}/cmake/Lv2Description.cmake"
    VERBATIM)

# The bundle's entry points are ours (plugin/lv2/Lv2Entry.cpp): they wrap the framework's, whose
# own are renamed; they check state text before the framework's reader sees it, complete the
# host's positions, announce the parameter values and pass on activation. The processor the
# framework makes is caught for them (plugin/lv2/ProcessorAccess.h, built with the shared code).
# The entry point compiles apart from the wrapper target, whose framework definitions clash
# under our strict warnings.
tidewell_add_sources(Tidewell plugin/lv2/FrameworkStateText.cpp plugin/lv2/ProcessorCatch.cpp plugin/lv2/ProcessorOffer.cpp)
add_library(tidewell_lv2_entry OBJECT)
tidewell_add_sources(tidewell_lv2_entry plugin/lv2/Lv2Entry.cpp plugin/lv2/ParameterAnnouncement.cpp plugin/lv2/PositionCompletion.cpp)
target_include_directories(tidewell_lv2_entry PRIVATE "${CMAKE_SOURCE_DIR}")
target_link_libraries(Tidewell_LV2 PRIVATE tidewell_lv2_entry)
set_property(SOURCE "${TIDEWELL_JUCE_DIR}/modules/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
    APPEND PROPERTY COMPILE_DEFINITIONS lv2_descriptor=tidewellFrameworkLv2Descriptor lv2ui_descriptor=tidewellFrameworkLv2UiDescriptor)

# Each wrapper compiles the framework's glue of its own format only. The shared code's
# definitions reach the wrappers after their own (cmake/SharedCode.cmake passes them on), and
# with two formats they would switch the other format's glue on in each; compile options come
# after definitions on the command line, so these have the last word.
target_compile_options(Tidewell_VST3 PRIVATE -UJucePlugin_Build_LV2 -DJucePlugin_Build_LV2=0)
target_compile_options(Tidewell_LV2 PRIVATE -UJucePlugin_Build_VST3 -DJucePlugin_Build_VST3=0)
