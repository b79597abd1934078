# Writes e2e_facts.sh into the tests' build folder, for the end-to-end scripts to source: the
# version, and the texts they look for on the screen (the window's caption, the titles of its
# boxes), read from where the programs take them (the project's version, src/window/texts.h) and
# named as there. The scripts then find the window by the caption the build gives it.
set(texts_header ${PROJECT_SOURCE_DIR}/src/window/texts.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${texts_header})
set(facts "# Written by CMake (tests/e2e/facts.cmake) from the project's version and ${texts_header}.\n")
string(APPEND facts "kVersion='${PROJECT_VERSION}'\n")
foreach(name kFormCaption kApplicationTitle kNothingToConvertTitle kCommandFailureTitle kAboutTitleStart kAboutTitleDate)
  # One string on one line, without escapes, as these titles are written.
  file(STRINGS ${texts_header} lines ENCODING UTF-8 REGEX " ${name} = u\"[^\"\\\\]*\";$")
  list(LENGTH lines count)
  if(NOT count EQUAL 1 OR NOT lines MATCHES "u\"([^\"]+)\"")
    message(FATAL_ERROR "${texts_header}: ${name} is not a string on one line of its own, without escapes, "
      "as tests/e2e/facts.cmake reads it for the end-to-end scripts")
  endif()
  string(REPLACE "'" "'\\''" quoted "${CMAKE_MATCH_1}")
  string(APPEND facts "${name}='${quoted}'\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/e2e_facts.sh CONTENT "${facts}" @ONLY)
