# quorv_export(<target> SCENE <scene>... OUTPUT <file>... [OPTIONS <word>...])
#
# Exports each SCENE to the OUTPUT at the same position, as part of the build: the target
# <target> (built by default) stands for all of them. An OUTPUT ending in .vn3 is the mesh file,
# one ending in .vna the animation file (the type follows the name). OPTIONS are further words
# for `quorv export` (--clip Walk, --keep-axes, ...), the same for every scene.
#
# A file is made again only when its scene, the quorv program or the exporter module changed:
# all three are the command's dependencies. Relative SCENEs are taken from the current source
# folder, relative OUTPUTs from the current binary folder.
#
#   find_package(quorv REQUIRED)
#   quorv_export(hero_files SCENE art/hero.glb art/hero.glb OUTPUT hero.vn3 hero.vna)
function(quorv_export target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SCENE;OUTPUT;OPTIONS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorv_export(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  list(LENGTH arg_SCENE scenes)
  list(LENGTH arg_OUTPUT outputs)
  if(scenes EQUAL 0 OR NOT scenes EQUAL outputs)
    message(FATAL_ERROR "quorv_export(${target}): give one OUTPUT per SCENE (${scenes} scenes, ${outputs} outputs)")
  endif()
  # The file written must be the OUTPUT named, or the build would never be up to date.
  if("--type" IN_LIST arg_OPTIONS OR arg_OPTIONS MATCHES "(^|;)(-o|--output|-d|--output-dir|--type=)")
    message(FATAL_ERROR "quorv_export(${target}): the OUTPUT's name says the file and its type; "
                        "give no --type, -o or -d in OPTIONS")
  endif()

  set(files "")
  math(EXPR last "${scenes} - 1")
  foreach(i RANGE ${last})
    list(GET arg_SCENE ${i} scene)
    list(GET arg_OUTPUT ${i} output)
    get_filename_component(scene "${scene}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(output "${output}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    get_filename_component(folder "${output}" DIRECTORY)
    get_filename_component(name "${output}" NAME)
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
      COMMAND "${QUORV_PROGRAM}" export --quiet --module "${QUORV_MODULE}" ${arg_OPTIONS} -o "${output}"
              --depfile "${output}.d" -- "${scene}"
      DEPENDS "${scene}" "${QUORV_PROGRAM}" "${QUORV_MODULE}"
      # The files the scene names (a .gltf's buffers) are dependencies too.
      DEPFILE "${output}.d"
      COMMENT "quorv: exporting ${scene} to ${name}"
      VERBATIM)
    list(APPEND files "${output}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${files})
endfunction()
