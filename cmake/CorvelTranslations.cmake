# Qt's translation tools (Debian: qt6-l10n-tools), which Debian installs without CMake files.
find_program(CORVEL_LUPDATE NAMES lupdate-qt6 lupdate REQUIRED
             HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" /usr/lib/qt6/bin)
find_program(CORVEL_LRELEASE NAMES lrelease-qt6 lrelease REQUIRED
             HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" /usr/lib/qt6/bin)

# The translation template: every translatable text of the production folders with its id and
# English default (see core/texts.h), written anew so that texts removed from the code leave it.
set(CORVEL_TRANSLATION_TEMPLATE ${CMAKE_BINARY_DIR}/translations/corvel.ts)
set(corvel_text_folders)
set(corvel_text_sources)
foreach(layer IN LISTS CORVEL_LAYERS)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${layer}/CMakeLists.txt)
    list(APPEND corvel_text_folders ${CMAKE_SOURCE_DIR}/${layer})
    file(GLOB layer_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.cpp
         ${CMAKE_SOURCE_DIR}/${layer}/*.h)
    list(APPEND corvel_text_sources ${layer_sources})
  endif()
endforeach()
add_custom_command(
  OUTPUT ${CORVEL_TRANSLATION_TEMPLATE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${CORVEL_TRANSLATION_TEMPLATE}
  COMMAND ${CORVEL_LUPDATE} -silent -extensions cpp,h -locations absolute
          ${corvel_text_folders} -ts ${CORVEL_TRANSLATION_TEMPLATE}
  DEPENDS ${corvel_text_sources}
  COMMENT "Extracting the translatable texts into translations/corvel.ts"
  VERBATIM)
add_custom_target(corvel_translations DEPENDS ${CORVEL_TRANSLATION_TEMPLATE})

# corvel_add_translation(<target> <ts file> <qm file>)
# Compiles an id-based translation (lrelease -idbased) before <target> is built.
function(corvel_add_translation target ts qm)
  add_custom_command(
    OUTPUT ${qm}
    COMMAND ${CORVEL_LRELEASE} -silent -idbased ${ts} -qm ${qm}
    DEPENDS ${ts}
    VERBATIM)
  add_custom_target(${target}_translation DEPENDS ${qm})
  add_dependencies(${target} ${target}_translation)
endfunction()
