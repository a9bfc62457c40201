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
# PrintSupport, Svg, OpenGL or Quick: the libraries that need no control stay free of them, whatever
# a later edit of a CMake file adds. Checked once every target is defined.
function(snippary_forbid_widgets target)
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL _snippary_check_no_widgets ${target})")
endfunction()

# A widget library by any name a link gives it: the imported target (Qt6::Widgets), the versionless
# one (Qt::Widgets), their parts (Qt6::GuiPrivate, Qt6::OpenGLWidgets), the raw library (Qt6Widgets,
# -lQt6Widgets, a path to libQt6Widgets.so), also inside a generator expression.
set(_SNIPPARY_WIDGET_LIBRARY "(^|[^A-Za-z0-9_]|-l|lib)Qt[0-9]*(::)?(Gui|Widgets|PrintSupport|Svg|OpenGL|Quick)"
    CACHE INTERNAL "")

function(_snippary_check_no_widgets target)
    set(seen)
    set(queue ${target})
    set(from ${target})
    while(NOT queue STREQUAL "")
        list(POP_FRONT queue current)
        list(POP_FRONT from via)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current MATCHES "${_SNIPPARY_WIDGET_LIBRARY}")
            set(through)
            if(NOT via STREQUAL target)
                set(through " (through ${via})")
            endif()
            message(FATAL_ERROR "${target} links ${current}${through}; it must link no widget library")
        endif()
        # A generator expression is not evaluated here: every target it names counts as linked,
        # whatever its condition.
        if(current MATCHES "[$<>]")
            string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${current}")
            foreach(name IN LISTS names)
                if(TARGET ${name})
                    list(APPEND queue "${name}")
                    list(APPEND from ${via})
                endif()
            endforeach()
            continue()
        endif()
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(imported ${current} IMPORTED)
        set(properties INTERFACE_LINK_LIBRARIES INTERFACE_LINK_LIBRARIES_DIRECT INTERFACE_LINK_OPTIONS)
        if(NOT imported)
            list(APPEND properties LINK_LIBRARIES LINK_OPTIONS)
        endif()
        foreach(property IN LISTS properties)
            get_target_property(links ${current} ${property})
            if(NOT links)
                continue()
            endif()
            foreach(link IN LISTS links)
                if(link STREQUAL "")
                    continue()
                endif()
                list(APPEND queue "${link}")
                list(APPEND from ${current})
            endforeach()
        endforeach()
    endwhile()
endfunction()
