target_sources(Q9R PRIVATE
    source/editor/Q9RAudioProcessorEditor.cpp
    source/editor/Q9RKnobLookAndFeel.cpp)
