# Links `consumer` with a static library that compiled JUCE's modules privately,
# and gives it that library's include directories and definitions, so the
# consumer can use JUCE's headers without compiling JUCE a second time.
function(q9r_use_juce_library consumer provider)
    target_link_libraries(${consumer} PRIVATE ${provider})
    target_include_directories(${consumer} PRIVATE
        "$<TARGET_PROPERTY:${provider},INCLUDE_DIRECTORIES>")
    target_compile_definitions(${consumer} PRIVATE
        "$<TARGET_PROPERTY:${provider},COMPILE_DEFINITIONS>")
endfunction()
