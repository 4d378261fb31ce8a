# quorv_export(<target>
#              SCENE <scene> OUTPUT <file>... [ASSET <file.json>] [OPTIONS <word>...]
#              [SCENE ...])
#
# Exports each SCENE as part of the build: the target <target> (built by default) stands for
# all of them. OUTPUT is the file `quorv export -o` is given (the first, when several): one ending in .vn3 is the mesh
# file, one ending in .vna the animation file, unless OPTIONS say --type. ASSET is the scene's
# per-asset file (`--asset`); without it, NAME.quorv.json beside the scene is taken when it
# exists. OPTIONS are further words for `quorv export` (--clip all, --keep-axes, ...) for that
# scene alone.
#
# Every file an export writes is a declared output, so a second build has nothing to do: the
# files are listed at configure time (`quorv export ... --list-outputs --json`), and the
# project is configured again when a scene or its asset file changes. A scene the build makes
# itself cannot be listed before it exists: name every file it writes in its OUTPUT instead
# (the first is the -o file), and nothing is listed.
#
# A file is made again when its scene, its asset file, a file the scene names (a .gltf's
# buffers, through the depfile), the quorv program or the exporter module changed. Relative
# SCENEs and ASSETs are taken from the current source folder, relative OUTPUTs from the
# current binary folder.
#
#   find_package(quorv REQUIRED)
#   quorv_export(hero_files
#     SCENE art/hero.glb  OUTPUT hero.vn3 OPTIONS --type both --clip all
#     SCENE art/crate.json OUTPUT crate.vn3)
#
# The older form, several scenes and outputs at the same positions with OPTIONS shared by all,
# still works where the OPTIONS apply to every scene:
#
#   quorv_export(hero_files SCENE art/hero.glb art/hero.glb OUTPUT hero.vn3 hero.vna)

# The files one scene's export writes, listed by quorv itself, into <prefix>_outputs (the
# depfile left out) and <prefix>_failure (quorv's message when it cannot list them).
function(_quorv_list_outputs prefix scene output asset)
  set(words export --quiet --module "${QUORV_MODULE}" ${ARGN})
  if(asset)
    list(APPEND words --asset "${asset}")
  endif()
  execute_process(
    COMMAND "${QUORV_PROGRAM}" ${words} -o "${output}" --list-outputs --json -- "${scene}"
    RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE said)
  set(files "")
  if(status EQUAL 0)
    string(JSON count LENGTH "${listing}" outputs)
    math(EXPR last "${count} - 1")
    foreach(k RANGE ${last})
      string(JSON type GET "${listing}" outputs ${k} type)
      string(JSON file GET "${listing}" outputs ${k} file)
      if(NOT type STREQUAL "depfile")
        list(APPEND files "${file}")
      endif()
    endforeach()
    set(said "")
  endif()
  string(STRIP "${said}" said)
  set(${prefix}_outputs "${files}" PARENT_SCOPE)
  set(${prefix}_failure "${said}" PARENT_SCOPE)
endfunction()

# One scene's command: its files declared, its inputs the command's dependencies.
function(_quorv_export_scene target scene outputs asset options shared_with)
  list(GET outputs 0 output)
  list(LENGTH outputs listed)
  get_filename_component(scene "${scene}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(output "${output}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  if(asset)
    get_filename_component(asset "${asset}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  else()
    get_filename_component(folder "${scene}" DIRECTORY)
    get_filename_component(stem "${scene}" NAME_WE)
    if(EXISTS "${folder}/${stem}.quorv.json")
      set(asset "${folder}/${stem}.quorv.json")
    endif()
  endif()
  if(options MATCHES "(^|;)(-o|--output|-d|--output-dir|--asset|--depfile)(=|;|$)")
    message(FATAL_ERROR "quorv_export(${target}): OUTPUT names the file and ASSET the asset file; "
                        "give no -o, -d, --asset or --depfile in OPTIONS")
  endif()

  set(files "")
  if(listed GREATER 1)
    foreach(file IN LISTS outputs)
      get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
      list(APPEND files "${file}")
    endforeach()
  elseif(NOT EXISTS "${scene}")
    message(FATAL_ERROR "quorv_export(${target}): SCENE ${scene} does not exist at configure time, so "
                        "quorv cannot list the files its export writes; if the build makes it, list them "
                        "all in its OUTPUT, the -o file first (SCENE ${scene} OUTPUT hero.vn3 hero.vna "
                        "hero_Walk.vna ...)")
  else()
    _quorv_list_outputs(scene "${scene}" "${output}" "${asset}" ${options})
    if(scene_failure)
      if(shared_with)
        message(FATAL_ERROR "quorv_export(${target}): the OPTIONS shared by every SCENE do not apply to "
                            "${scene}:\n  ${scene_failure}\nGive each scene its own OPTIONS:\n"
                            "  quorv_export(${target}\n${shared_with}")
      endif()
      message(FATAL_ERROR "quorv_export(${target}): cannot list the outputs of ${scene}:\n  ${scene_failure}")
    endif()
    set(files "${scene_outputs}")
    # A changed scene or asset file may change which files there are.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${scene}")
    if(asset)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${asset}")
    endif()
  endif()

  set(folders "")
  foreach(file IN LISTS files)
    get_filename_component(folder "${file}" DIRECTORY)
    list(APPEND folders "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(asset_words "")
  set(depends "${scene}" "${QUORV_PROGRAM}" "${QUORV_MODULE}")
  if(asset)
    set(asset_words --asset "${asset}")
    list(APPEND depends "${asset}")
  endif()
  get_filename_component(name "${output}" NAME)
  add_custom_command(
    OUTPUT ${files}
    COMMAND "${CMAKE_COMMAND}" -E make_directory ${folders}
    COMMAND "${QUORV_PROGRAM}" export --quiet --module "${QUORV_MODULE}" ${options} ${asset_words}
            -o "${output}" --depfile "${output}.d" -- "${scene}"
    DEPENDS ${depends}
    # The files the scene names (a .gltf's buffers) are dependencies too.
    DEPFILE "${output}.d"
    COMMENT "quorv: exporting ${scene} to ${name}"
    VERBATIM)
  set(_quorv_files ${_quorv_files} ${files} PARENT_SCOPE)
endfunction()

function(quorv_export target)
  if(CMAKE_VERSION VERSION_LESS 3.19)
    message(FATAL_ERROR "quorv_export(${target}): needs CMake 3.19 or later (it reads quorv's list of outputs as JSON)")
  endif()
  # SCENE starts a scene's group; OUTPUT, ASSET and OPTIONS belong to the last SCENE.
  set(groups 0)
  set(keyword "")
  foreach(word IN LISTS ARGN)
    if(word MATCHES "^(SCENE|OUTPUT|ASSET|OPTIONS)$")
      set(keyword "${word}")
      if(word STREQUAL "SCENE")
        math(EXPR groups "${groups} + 1")
        set(g${groups}_SCENE "")
        set(g${groups}_OUTPUT "")
        set(g${groups}_ASSET "")
        set(g${groups}_OPTIONS "")
      elseif(groups EQUAL 0)
        message(FATAL_ERROR "quorv_export(${target}): ${word} before the first SCENE")
      endif()
      continue()
    endif()
    if(keyword STREQUAL "")
      message(FATAL_ERROR "quorv_export(${target}): unknown arguments ${word}")
    endif()
    list(APPEND g${groups}_${keyword} "${word}")
  endforeach()
  if(groups EQUAL 0)
    message(FATAL_ERROR "quorv_export(${target}): no SCENE given")
  endif()

  set(_quorv_files "")
  list(LENGTH g1_SCENE first_scenes)
  if(groups EQUAL 1 AND NOT first_scenes EQUAL 1)
    # The older form: SCENE a b ... OUTPUT x y ... [OPTIONS shared].
    list(LENGTH g1_SCENE scenes)
    list(LENGTH g1_OUTPUT outputs)
    if(scenes EQUAL 0 OR NOT scenes EQUAL outputs)
      message(FATAL_ERROR "quorv_export(${target}): give one OUTPUT per SCENE (${scenes} scenes, ${outputs} outputs)")
    endif()
    if(g1_ASSET)
      message(FATAL_ERROR "quorv_export(${target}): ASSET belongs to one SCENE; give each scene its "
                          "own: SCENE a.glb OUTPUT a.vn3 ASSET a.json SCENE b.glb OUTPUT b.vn3")
    endif()
    # What the call would be with each scene's own OPTIONS, for the message that asks for it.
    set(spelled "")
    math(EXPR last "${scenes} - 1")
    foreach(i RANGE ${last})
      list(GET g1_SCENE ${i} scene)
      list(GET g1_OUTPUT ${i} output)
      string(REPLACE ";" " " words "${g1_OPTIONS}")
      string(APPEND spelled "    SCENE ${scene} OUTPUT ${output} OPTIONS ${words}\n")
    endforeach()
    string(APPEND spelled "  )\nand drop from each scene the OPTIONS that do not apply to it")
    foreach(i RANGE ${last})
      list(GET g1_SCENE ${i} scene)
      list(GET g1_OUTPUT ${i} output)
      _quorv_export_scene(${target} "${scene}" "${output}" "" "${g1_OPTIONS}" "${spelled}")
    endforeach()
  else()
    foreach(g RANGE 1 ${groups})
      list(LENGTH g${g}_SCENE scenes)
      list(LENGTH g${g}_OUTPUT outputs)
      if(NOT scenes EQUAL 1 OR outputs EQUAL 0)
        message(FATAL_ERROR "quorv_export(${target}): with several SCENE groups, each has one scene and "
                            "its OUTPUT (${g${g}_SCENE}: ${outputs} outputs)")
      endif()
      _quorv_export_scene(${target} "${g${g}_SCENE}" "${g${g}_OUTPUT}" "${g${g}_ASSET}" "${g${g}_OPTIONS}" "")
    endforeach()
  endif()
  add_custom_target(${target} ALL DEPENDS ${_quorv_files})
endfunction()
