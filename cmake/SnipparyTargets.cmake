# Helpers shared by the programs' CMake files.

# Generates ui_<form>.h for each .ui file among the target's sources into a folder of its own
# binary dir, and exports that folder: the form classes' headers include these headers, so the
# target's users need them as well.
function(snippary_target_forms target)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_forms)
    file(MAKE_DIRECTORY ${dir})
    get_target_property(sources ${target} SOURCES)
    set(headers)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.ui$")
            get_filename_component(form ${source} ABSOLUTE)
            get_filename_component(name ${source} NAME_WE)
            set(header ${dir}/ui_${name}.h)
            add_custom_command(OUTPUT ${header}
                COMMAND Qt6::uic -o ${header} ${form}
                DEPENDS ${form} Qt6::uic
                VERBATIM)
            list(APPEND headers ${header})
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES AUTOUIC OFF)
    target_sources(${target} PRIVATE ${headers})
    target_include_directories(${target} PUBLIC ${dir})
endfunction()

# Compiles the pictures listed in a .qrc file and links them into every program that uses the
# target: a static library's resource objects would otherwise be dropped by the linker.
function(snippary_target_resources target qrc)
    set(resources ${target}_resources)
    add_library(${resources} OBJECT ${qrc})
    set_target_properties(${resources} PROPERTIES AUTORCC ON)
    target_link_libraries(${resources} PRIVATE Qt6::Core)
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${resources}>)
    add_dependencies(${target} ${resources})
endfunction()
