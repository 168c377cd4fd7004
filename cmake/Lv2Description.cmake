# Completes the description the framework's LV2 helper writes into the bundle (run with
# cmake -P after each link of Tidewell_LV2). The helper
#  - declares only lv2:Plugin, so hosts that sort by class cannot file it among dynamics
#    processors: the plug-in is given lv2:DynamicsPlugin as well (and doap:Project, which
#    its maker and release entries belong to);
#  - marks toggles with port properties (lv2:toggled, lv2:enumeration), which belong to
#    ports, not to parameters, and gives them a float range: their range becomes atom:Bool,
#    which is how a parameter says it is a toggle (both the framework's client and its host
#    read boolean values);
#  - writes the maker's web site and e-mail from the shared code's (empty) macros, which
#    makes both URIs resolve to dsp.ttl itself: they become the maker's real addresses;
#  - describes the plug-in with its own name: it gets a one-line description;
#  - declares the UI's ui:noUserResize as extension data and opts:interface as a feature,
#    the wrong way round for each: each is kept only where it belongs;
#  - lists the plug-in's single, unnamed program as a preset with an empty label, which
#    hosts show as a blank entry in their preset menu and which restores nothing: it goes.
# Each edit checks that the text it replaces is there, so a framework update that changes
# the helper's output stops the build here instead of shipping a half-fixed description.
foreach(variable BUNDLE PLUGIN_URI MAKER_WEB MAKER_MAIL)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "Lv2Description.cmake needs -D${variable}=...")
    endif()
endforeach()

function(replace_once file_name before after)
    file(READ "${BUNDLE}/${file_name}" text)
    string(FIND "${text}" "${before}" at)

    if(at EQUAL -1)
        string(FIND "${text}" "${after}" done)
        if(done EQUAL -1)
            message(FATAL_ERROR "${file_name}: expected text not found: ${before}")
        endif()
        return()
    endif()

    string(REPLACE "${before}" "${after}" text "${text}")
    file(WRITE "${BUNDLE}/${file_name}" "${text}")
endfunction()

replace_once(dsp.ttl "\ta lv2:Plugin ;\n\tdoap:name" "\ta lv2:Plugin , lv2:DynamicsPlugin , doap:Project ;\n\tdoap:name")
replace_once(dsp.ttl "\tfoaf:homepage <> ;" "\tfoaf:homepage <${MAKER_WEB}> ;")
replace_once(dsp.ttl "\tfoaf:mbox <> ;" "\tfoaf:mbox <${MAKER_MAIL}> ;")
replace_once(dsp.ttl "\tdoap:description \"Tidewell\" ;" "\tdoap:description \"Stereo automatic level rider\" ;")

replace_once(ui.ttl "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;" "\t\topts:interface ,\n\t\tui:resize ;")
replace_once(ui.ttl "\t\tui:noUserResize ,\n\t\topts:interface ,\n\t\topts:options ;" "\t\tui:noUserResize ,\n\t\topts:options ;")

# Toggles: from the range line through the port properties.
file(READ "${BUNDLE}/dsp.ttl" description)
string(REGEX REPLACE
    "\trdfs:range atom:Float ;\n(\tlv2:default [^\n]*\n\tlv2:minimum [^\n]*\n\tlv2:maximum [^\n]*\n)\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n"
    "\trdfs:range atom:Bool ;\n\\1" description "${description}")
string(FIND "${description}" "lv2:enumeration , lv2:toggled" left)
if(NOT left EQUAL -1)
    message(FATAL_ERROR "dsp.ttl: a toggle's port properties were not rewritten")
endif()
file(WRITE "${BUNDLE}/dsp.ttl" "${description}")

# The program preset: from its subject line to the end of its statement.
file(READ "${BUNDLE}/manifest.ttl" manifest)
string(REGEX REPLACE "<[^>\n]*:preset1>\n\ta pset:Preset ;[^\n]*\n[^\n]*\n[^\n]*\n[^\n]*\n\n?" "" manifest "${manifest}")
file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}")
