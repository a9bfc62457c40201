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

# Fails the configuration when the target, or anything it links, links Qt's Gui, Widgets,
# PrintSupport or Svg: the libraries that need no control stay free of them, whatever a later
# edit of a CMake file adds. Checked once every target is defined.
function(snippary_forbid_widgets target)
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL _snippary_check_no_widgets ${target})")
endfunction()

function(_snippary_check_no_widgets target)
    set(seen)
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current MATCHES "^Qt6::(Gui|Widgets|PrintSupport|Svg|OpenGL)$")
            message(FATAL_ERROR "${target} links ${current}; it must link no widget library")
        endif()
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(imported ${current} IMPORTED)
        set(links)
        if(NOT imported)
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            if(link MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
                list(APPEND queue ${CMAKE_MATCH_1})
            elseif(NOT link MATCHES "^\\$<")
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
endfunction()
