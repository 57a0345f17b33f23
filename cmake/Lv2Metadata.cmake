# Corrects the Turtle files JUCE's LV2 helper wrote into the bundle, run by the
# build right after the helper:
#   cmake -DBUNDLE_DIR=... -DPLUGIN_URI=... -DDESCRIPTION=... -DLICENSE_URI=... -P Lv2Metadata.cmake
#
# - The plug-in is filed as a compressor (lv2:CompressorPlugin), in the
#   manifest too, so hosts that read only manifests see the class.
# - The maker has no website or e-mail address: JUCE writes them as empty URIs,
#   which resolve to the Turtle file itself, so they are left out.
# - The plug-in describes itself and names its licence; it is a doap:Project,
#   the domain of the doap properties JUCE uses.
# - The processor publishes one unnamed program because VST3 hosts need one;
#   JUCE turns it into an LV2 preset with an empty label, which is left out.
# - Each parameter gets its ID as its symbol: without one, hosts derive a
#   symbol from the parameter's URI, which gives "tolvenmark_q9r_ratio".
# - Port properties are for ports: JUCE also writes them on the parameters,
#   where the LV2 schema does not allow them. The scale points stay.
# - The key the plug-in keeps its state under in an LV2 state or preset (the
#   plug-in URI and ":StateString", JUCE's name) is described, as LV2 expects
#   of every property a file uses, so that presets holding it pass the schema.
# - The editor's description lists ui:noUserResize (a feature) as extension
#   data and opts:interface (extension data) as a feature; each stays where it
#   belongs.
#
# Every edit expects the text JUCE 8 writes and stops the build when it is not
# there, so a JUCE that writes something else is noticed here rather than by
# hosts. Each file is written beside itself, read back and then renamed over
# the original, so no half-written file is left.

foreach(required BUNDLE_DIR PLUGIN_URI DESCRIPTION LICENSE_URI)
    if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
        message(FATAL_ERROR "Lv2Metadata.cmake needs -D${required}=...")
    endif()
endforeach()

# Replaces the one occurrence of `needle` in the variable `text_var`; stops if
# there is none or more than one.
function(q9r_replace_once text_var needle replacement file)
    string(FIND "${${text_var}}" "${needle}" first)
    string(FIND "${${text_var}}" "${needle}" last REVERSE)
    if(first EQUAL -1)
        message(FATAL_ERROR "${file}: JUCE's helper does not write the expected text:\n${needle}")
    endif()
    if(NOT first EQUAL last)
        message(FATAL_ERROR "${file}: expected this text once, found it more often:\n${needle}")
    endif()
    string(REPLACE "${needle}" "${replacement}" result "${${text_var}}")
    set(${text_var} "${result}" PARENT_SCOPE)
endfunction()

function(q9r_expect_absent text needle file)
    string(FIND "${text}" "${needle}" found)
    if(NOT found EQUAL -1)
        message(FATAL_ERROR "${file}: still contains '${needle}' after the corrections")
    endif()
endfunction()

# How often `needle` occurs in `text` (the file's semicolons rule out lists).
function(q9r_count text needle out_var)
    string(LENGTH "${text}" full)
    string(REPLACE "${needle}" "" without "${text}")
    string(LENGTH "${without}" shorter)
    string(LENGTH "${needle}" each)
    math(EXPR count "(${full} - ${shorter}) / ${each}")
    set(${out_var} ${count} PARENT_SCOPE)
endfunction()

function(q9r_read_ttl name out_var)
    set(path "${BUNDLE_DIR}/${name}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "${path} does not exist: did JUCE's LV2 helper run?")
    endif()
    file(READ "${path}" text)
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(q9r_write_ttl name text)
    set(path "${BUNDLE_DIR}/${name}")
    set(temporary "${path}.tmp")
    file(WRITE "${temporary}" "${text}")
    file(READ "${temporary}" written)
    if(NOT written STREQUAL text)
        file(REMOVE "${temporary}")
        message(FATAL_ERROR "${temporary}: the file read back differs from what was written")
    endif()
    file(RENAME "${temporary}" "${path}" RESULT renamed)
    if(NOT renamed EQUAL 0)
        file(REMOVE "${temporary}")
        message(FATAL_ERROR "could not replace ${path}: ${renamed}")
    endif()
endfunction()

set(plugin_class "\ta lv2:Plugin ;\n")
set(compressor_class "\ta lv2:Plugin , lv2:CompressorPlugin ;\n")

# manifest.ttl
q9r_read_ttl(manifest.ttl manifest)
q9r_replace_once(manifest "${plugin_class}" "${compressor_class}" manifest.ttl)
q9r_replace_once(manifest
    "<${PLUGIN_URI}:preset1>\n\ta pset:Preset ;\n\tlv2:appliesTo <${PLUGIN_URI}> ;\n\trdfs:label \"\" ;\n\tstate:state [ <${PLUGIN_URI}:Program> \"0\"^^xsd:int ; ] .\n\n"
    ""
    manifest.ttl)
q9r_expect_absent("${manifest}" "rdfs:label \"\"" manifest.ttl)

# dsp.ttl
q9r_read_ttl(dsp.ttl dsp)
q9r_replace_once(dsp "${plugin_class}" "\ta lv2:Plugin , lv2:CompressorPlugin , doap:Project ;\n" dsp.ttl)
string(REGEX MATCH "\tdoap:description \"[^\"\n]*\" ;\n" juce_description "${dsp}")
if(NOT juce_description)
    message(FATAL_ERROR "dsp.ttl: JUCE's helper does not write a doap:description")
endif()
q9r_replace_once(dsp "${juce_description}"
    "\tdoap:description \"${DESCRIPTION}\" ;\n\tdoap:license <${LICENSE_URI}> ;\n" dsp.ttl)
q9r_replace_once(dsp "\t\tfoaf:homepage <> ;\n" "" dsp.ttl)
q9r_replace_once(dsp "\t\tfoaf:mbox <> ;\n" "" dsp.ttl)
q9r_count("${dsp}" "\n\ta lv2:Parameter ;\n" parameter_count)
string(REGEX REPLACE "\nplug:([A-Za-z_][A-Za-z0-9_]*)\n\ta lv2:Parameter ;\n"
    "\nplug:\\1\n\ta lv2:Parameter ;\n\tlv2:symbol \"\\1\" ;\n" dsp "${dsp}")
q9r_count("${dsp}" "\n\ta lv2:Parameter ;\n\tlv2:symbol \"" symbol_count)
if(parameter_count EQUAL 0 OR NOT parameter_count EQUAL symbol_count)
    message(FATAL_ERROR "dsp.ttl: ${symbol_count} of ${parameter_count} parameters have an ID that can be a symbol")
endif()
# Parameter blocks indent their properties by one tab, port blocks by two.
string(REGEX REPLACE "\n\tlv2:portProperty [^\n]*;\n" "\n" dsp "${dsp}")
q9r_expect_absent("${dsp}" "<>" dsp.ttl)
q9r_expect_absent("${dsp}" "StateString" dsp.ttl)
string(APPEND dsp "\n<${PLUGIN_URI}:StateString>\n\ta rdf:Property ;\n\trdfs:label \"plug-in state\" ;\n"
    "\trdfs:comment \"The settings the plug-in saves, as text.\" .\n")

# ui.ttl
q9r_read_ttl(ui.ttl ui)
q9r_replace_once(ui "\t\tui:noUserResize ,\n\t\tui:resize ;\n" "\t\tui:resize ;\n" ui.ttl)
q9r_replace_once(ui "\t\topts:interface ,\n\t\topts:options ;\n" "\t\topts:options ;\n" ui.ttl)

# Written only once every correction has been found.
q9r_write_ttl(manifest.ttl "${manifest}")
q9r_write_ttl(dsp.ttl "${dsp}")
q9r_write_ttl(ui.ttl "${ui}")
