# Links `consumer` with a static library that compiled JUCE's modules privately,
# and gives it that library's include directories and definitions, so the
# consumer can use JUCE's headers without compiling JUCE a second time.
function(q9r_use_juce_library consumer provider)
    target_link_libraries(${consumer} PRIVATE ${provider})
    target_include_directories(${consumer} PRIVATE
        "$<TARGET_PROPERTY:${provider},INCLUDE_DIRECTORIES>")
    target_compile_definitions(${consumer} PRIVATE
        "$<TARGET_PROPERTY:${provider},COMPILE_DEFINITIONS>")
    # Our own libraries behind the provider (the engine, whose inline model its
    # headers pull in) bring their usage requirements, strict float flags among them.
    get_target_property(own_libraries ${provider} Q9R_OWN_LIBRARIES)
    if(own_libraries)
        target_link_libraries(${consumer} PRIVATE ${own_libraries})
    endif()
endfunction()
