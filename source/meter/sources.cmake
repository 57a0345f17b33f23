# The gain-reduction meter component.
target_sources(Q9R PRIVATE
    source/meter/AnalogGrMeter.cpp)
