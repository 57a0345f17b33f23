target_sources(Q9R PRIVATE
    source/editor/Q9RAudioProcessorEditor.cpp
    source/editor/Palette.h
    source/editor/DisplaySyncedTimer.cpp
    source/editor/Q9RKnobLookAndFeel.cpp
    source/editor/HostKeyboardFocus.cpp
    source/editor/X11FocusConnection.cpp)
