# Writes a C++ source holding the text of every presets/*.preset file (at the top of the
# repository), so the tool carries its presets and needs no files beside it. Re-run when a
# preset file changes.
function(tidewell_embed_presets output)
    file(GLOB preset_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/presets/*.preset")
    list(SORT preset_files)

    set(arrays "")
    set(entries "")
    set(index 0)

    foreach(preset IN LISTS preset_files)
        get_filename_component(name "${preset}" NAME_WE)
        file(READ "${preset}" hex HEX)
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        string(APPEND arrays "const unsigned char preset${index}[] = { ${bytes} };\n")
        string(APPEND entries "    { \"${name}\", { reinterpret_cast<const char*> (preset${index}), sizeof (preset${index}) } },\n")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${preset}")
        math(EXPR index "${index} + 1")
    endforeach()

    if(index EQUAL 0)
        set(entries "    { nullptr, {} },\n")
    endif()

    file(CONFIGURE OUTPUT "${output}" CONTENT "// Generated from presets/*.preset by tidewell-render/EmbedPresets.cmake.
#include \"tidewell-render/PresetData.h\"

namespace tidewell::render
{
namespace
{
@arrays@}

const EmbeddedPreset embeddedPresets[] = {
@entries@};

const std::size_t embeddedPresetCount = ${index};
} // namespace tidewell::render
" @ONLY)
endfunction()
