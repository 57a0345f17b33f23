#!/usr/bin/env bash
# Each folder of source/ includes only from the folders below it: the engine
# from nothing of ours, the processor from the engine, the editor from all of
# them; the app takes the processor and editor through JUCE's plug-in entry
# point, and includes only the palette. The one exception is the processor's createEditor, which makes the
# editor for the host.
# Usage: source-layers.sh SOURCE-DIR
set -uo pipefail
source_dir="$1"

declare -A allowed=(
    [engine]="engine"
    [processor]="processor engine"
    [palette]="palette"
    [hostwindow]="hostwindow"
    [meter]="meter palette engine"
    [editor]="editor meter palette hostwindow processor engine"
    [standalone]="standalone palette"
)
exception="processor/Q9RAudioProcessor.cpp:editor/Q9RAudioProcessorEditor.h"
source "$(dirname "$0")/../support/cli-checks.sh"

for folder in "$source_dir"/*/; do
    layer=$(basename "$folder")
    if [[ -z "${allowed[$layer]+set}" ]]; then
        fail "source/$layer is a folder the layers do not name"
        continue
    fi
    # "folder/File.h" includes; a bare "File.h" is the folder's own.
    wrong=()
    while IFS=: read -r file _ target; do
        target_layer=${target%%/*}
        relative=${file#"$source_dir"/}
        if [[ " ${allowed[$layer]} " != *" $target_layer "* && "$relative:$target" != "$exception" ]]; then
            wrong+=("$relative includes $target")
        fi
    done < <(grep -rHno '^#include "[a-z]*/[^"]*"' "$folder" | sed 's/#include "\(.*\)"/\1/')
    if ((${#wrong[@]} > 0)); then
        fail "source/$layer: $(printf '%s; ' "${wrong[@]}")"
    else
        pass "source/$layer"
    fi
done

finish_checks
