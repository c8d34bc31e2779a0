# Which of the project's libraries each library and program may build on.
# Dependencies point one way: the core at the bottom, the object model above
# the engine, and the programs on the object model's interface headers only.
# tarnel_check_layers() refuses, at configure time, a link to a project
# library that is not listed here (directly or through a listed one), and a source or header that includes a
# header of such a library. Libraries from outside the project are not
# checked. A new library gets a row (its folder and what it may use).
#
# Rows: target | folder (relative to the source tree) | allowed project libraries, space-separated
set(TARNEL_LAYER_ROWS
  "tarnel_platform|platform|"
  "tarnel_core|engine/core|"
  "tarnel_flow|engine/flow|"
  "tarnel_as2|engine/as2|tarnel_flow tarnel_core"
  "tarnel_as2_compile|engine/as2/compile|tarnel_as2"
  "tarnel_as3|engine/as3|tarnel_as2 tarnel_flow"
  "tarnel_timeline|engine/SWF/timeline|tarnel_core"
  "tarnel_images|engine/images|tarnel_core tarnel_platform"
  "tarnel_export|engine/export|tarnel_core tarnel_images tarnel_render tarnel_platform tarnel_as2 tarnel_as2_compile tarnel_as3"
  "tarnel_render|engine/render|tarnel_core tarnel_images"
  "tarnel_flarebuild|engine/flarebuild|tarnel_timeline tarnel_export tarnel_as2 tarnel_as3 tarnel_core"
  "tarnel_com|engine/com|tarnel_core tarnel_platform tarnel_images tarnel_export tarnel_as2 tarnel_as3 tarnel_render tarnel_flarebuild"
  "Tarnel|engine/com|tarnel_com"
  "tarnel_client|cli|tarnel_platform"
  "tarnel|cli|tarnel_platform tarnel_client tarnel_index_db tarnel_index_reader"
  "tarnel_index_rows|index|"
  "tarnel_index_db|index|tarnel_index_rows"
  "tarnel_index_reader|index|tarnel_index_rows tarnel_client"
  "tarnel_python|python|tarnel_index_reader tarnel_index_rows"
  "pelgrave_ui|frontend|tarnel_platform"
  "tarnel_projector_stub|projector|tarnel_core")

# The object model's interface headers: what the programs may include of the engine.
set(TARNEL_INTERFACE_HEADER_REGEX "^engine/com/[a-z0-9_]*interfaces\\.h$")

function(_tarnel_layer_row target out_folder out_allowed)
  foreach(row ${TARNEL_LAYER_ROWS})
    string(REGEX REPLACE "[| ]+" ";" cells "${row}")
    list(GET cells 0 name)
    if(name STREQUAL target)
      list(GET cells 1 folder)
      list(LENGTH cells n)
      set(allowed "")
      if(n GREATER 2)
        list(SUBLIST cells 2 -1 allowed)
      endif()
      set(${out_folder} "${folder}" PARENT_SCOPE)
      set(${out_allowed} "${allowed}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_folder} "" PARENT_SCOPE)
  set(${out_allowed} "" PARENT_SCOPE)
endfunction()

# Everything a target may reach: its allowed libraries and theirs.
function(_tarnel_layer_reach target out)
  set(reach "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    _tarnel_layer_row(${t} folder allowed)
    foreach(a ${allowed})
      if(NOT a IN_LIST reach)
        list(APPEND reach ${a})
        list(APPEND todo ${a})
      endif()
    endforeach()
  endwhile()
  set(${out} "${reach}" PARENT_SCOPE)
endfunction()

# Whether a header of the project may be included by a target that may
# reach the libraries in `reach`: its folder belongs to one of them (or to the
# target), or to no library of the project at all.
function(_tarnel_layer_header_allowed target reach header out)
  get_filename_component(dir "${header}" DIRECTORY)
  set(owned FALSE)
  foreach(row ${TARNEL_LAYER_ROWS})
    string(REGEX REPLACE "[| ]+" ";" cells "${row}")
    list(GET cells 0 name)
    list(GET cells 1 folder)
    if(dir STREQUAL folder)
      set(owned TRUE)
      if(name STREQUAL target OR name IN_LIST reach)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  if(owned)
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

function(tarnel_check_layers)
  set(project_libs "")
  foreach(row ${TARNEL_LAYER_ROWS})
    string(REGEX REPLACE "[| ]+" ";" cells "${row}")
    list(GET cells 0 name)
    list(APPEND project_libs ${name})
  endforeach()
  set(problems "")
  foreach(row ${TARNEL_LAYER_ROWS})
    string(REGEX REPLACE "[| ]+" ";" cells "${row}")
    list(GET cells 0 target)
    if(NOT TARGET ${target})
      continue()
    endif()
    _tarnel_layer_reach(${target} reach)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links)
      foreach(lib ${links})
        if(lib IN_LIST project_libs AND NOT lib IN_LIST reach)
          list(APPEND problems "${target} links ${lib}")
        endif()
      endforeach()
    endif()
    # The target's sources, and the header beside each.
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(files "")
    foreach(src ${sources})
      if(src MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(src "${src}" ABSOLUTE BASE_DIR "${source_dir}")
      list(APPEND files "${src}")
      string(REGEX REPLACE "\\.cpp$" ".h" header "${src}")
      if(NOT header STREQUAL src AND EXISTS "${header}")
        list(APPEND files "${header}")
      endif()
    endforeach()
    # Headers with no source beside them count for the folder's first library.
    _tarnel_layer_row(${target} folder allowed_unused)
    set(first "")
    foreach(other ${TARNEL_LAYER_ROWS})
      string(REGEX REPLACE "[| ]+" ";" other_cells "${other}")
      list(GET other_cells 1 other_folder)
      if(other_folder STREQUAL folder)
        list(GET other_cells 0 first)
        break()
      endif()
    endforeach()
    if(first STREQUAL target)
      file(GLOB lone_headers ${CMAKE_SOURCE_DIR}/${folder}/*.h)
      foreach(header ${lone_headers})
        string(REGEX REPLACE "\\.h$" ".cpp" beside "${header}")
        if(NOT EXISTS "${beside}")
          list(APPEND files "${header}")
        endif()
      endforeach()
    endif()
    list(REMOVE_DUPLICATES files)
    foreach(file ${files})
      if(NOT EXISTS "${file}")
        continue()
      endif()
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
      foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
        if(header MATCHES "${TARNEL_INTERFACE_HEADER_REGEX}")
          continue()
        endif()
        _tarnel_layer_header_allowed(${target} "${reach}" "${header}" allowed)
        if(NOT allowed)
          file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${file})
          list(APPEND problems "${rel} (${target}) includes ${header}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "dependencies against the layer rules (cmake/LayerRules.cmake):\n  ${text}")
  endif()
endfunction()
