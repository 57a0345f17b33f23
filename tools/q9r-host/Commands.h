#pragma once

#include "CommandLine.h"

// The q9r-host commands, each defined in a file of its own; main.cpp lists
// them in the order --help shows them.
extern const Command describeCommand;
extern const Command renderCommand;
extern const Command saveStateCommand;
extern const Command loadStateCommand;
extern const Command savePresetCommand;
extern const Command snapshotCommand;
