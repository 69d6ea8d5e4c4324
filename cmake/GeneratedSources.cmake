# A generated source is committed, and its first line holds the SHA-256 of the
# file it was generated from. Configuring stops when the two have drifted
# apart, so that an edited source never builds through a stale generated
# file. The check reads the two files and nothing else: no generator is needed
# to configure or to build.
function(ivdb_check_generated source generated tool)
  set(source_path ${CMAKE_SOURCE_DIR}/${source})
  set(generated_path ${CMAKE_SOURCE_DIR}/${generated})
  file(SHA256 ${source_path} actual)
  file(STRINGS ${generated_path} first_line LIMIT_COUNT 1)
  string(REGEX MATCH "[0-9a-f]+$" recorded "${first_line}")
  if(NOT recorded STREQUAL actual)
    message(FATAL_ERROR "${source} changed: run ${tool}")
  endif()
  # An edit of either file re-runs the check.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${source_path} ${generated_path})
endfunction()
