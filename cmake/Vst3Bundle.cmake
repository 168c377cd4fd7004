# The VST3 bundle's entry point is ours (plugin/vst3/Vst3Entry.cpp): it wraps the framework's
# factory, whose own entry point is renamed, and holds on to the host's Linux run loop until the
# host has finished the pass of its loop that unloaded the plug-in (plugin/vst3/HostRunLoopRelease.h),
# and hands out edit controllers that ask the host's restart after a component state, not from
# inside it (plugin/vst3/RestartAfterComponentState.h; the message-thread call it uses is built
# with the framework, in the shared code), and an audio component that checks a project's
# state and hands the processor the host's project time as it named it
# (plugin/vst3/CheckedComponent.h; the processor's side is in the shared code).
# The entry point compiles apart from the wrapper target, whose framework definitions clash
# under our strict warnings; it sees the VST3 interfaces as the framework ships them.
add_library(tidewell_vst3_entry OBJECT)
tidewell_add_sources(tidewell_vst3_entry plugin/vst3/Vst3Entry.cpp plugin/vst3/CheckedComponent.cpp plugin/vst3/HostRunLoopRelease.cpp
    plugin/vst3/RestartAfterComponentState.cpp)
tidewell_add_sources(Tidewell plugin/vst3/MessageThreadCall.cpp plugin/vst3/BlockProjectTimeOffer.cpp)
target_include_directories(tidewell_vst3_entry PRIVATE "${CMAKE_SOURCE_DIR}")
# COM-style interfaces are released through release(), never deleted through a base pointer:
# their destructors are non-virtual by design.
set_property(SOURCE "${CMAKE_SOURCE_DIR}/plugin/vst3/Vst3Entry.cpp" "${CMAKE_SOURCE_DIR}/plugin/vst3/CheckedComponent.cpp" "${CMAKE_SOURCE_DIR}/plugin/vst3/HostRunLoopRelease.cpp"
    "${CMAKE_SOURCE_DIR}/plugin/vst3/RestartAfterComponentState.cpp"
    APPEND PROPERTY COMPILE_OPTIONS -Wno-non-virtual-dtor)
target_include_directories(tidewell_vst3_entry SYSTEM PRIVATE
    "${TIDEWELL_JUCE_DIR}/modules/juce_audio_processors/format_types/VST3_SDK")
target_link_libraries(Tidewell_VST3 PRIVATE tidewell_vst3_entry)
# Plain C++, in the shared code so that the plug-in's tests check it directly.
tidewell_add_sources(Tidewell plugin/vst3/FrameworkPrivateData.cpp)
set_property(SOURCE "${TIDEWELL_JUCE_DIR}/modules/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
    APPEND PROPERTY COMPILE_DEFINITIONS GetPluginFactory=tidewellFrameworkGetPluginFactory)

# The host may still call the run-loop handlers above after it has closed the module, so the
# module stays mapped once loaded. (Built with GCC, the C++ library's unique symbols already
# keep it mapped; this says so, for every toolchain.)
target_link_options(Tidewell_VST3 PRIVATE -Wl,-z,nodelete)
