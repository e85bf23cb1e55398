# What `cmake --install` puts beside the programs (desktop entry, icons,
# metainfo, manuals, licence, changelog, the READMEs with the gallery of
# figures, and the browser page when one is given), and the Debian package
# that `cpack -G DEB` makes of it. Included from the top-level CMakeLists.txt.

set(XYSCOPE_APP_ID io.github.xyscope.Xyscope)
set(XYSCOPE_DOC_DIR ${CMAKE_INSTALL_DOCDIR})

# The files that name the project's addresses (cmake/ProjectAddress.cmake)
# are written from their templates into configured/.
set(XYSCOPE_CONFIGURED_DIR ${PROJECT_BINARY_DIR}/configured)
foreach(file IN ITEMS data/${XYSCOPE_APP_ID}.metainfo.xml man/xyscope.1 man/xyscope-render.1 man/ru/xyscope.1
    man/ru/xyscope-render.1 packaging/debian/changelog packaging/debian/copyright)
  configure_file(${PROJECT_SOURCE_DIR}/${file}.in ${XYSCOPE_CONFIGURED_DIR}/${file} @ONLY)
endforeach()
set(configured ${XYSCOPE_CONFIGURED_DIR})

install(FILES data/${XYSCOPE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${configured}/data/${XYSCOPE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/${XYSCOPE_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 256)
  install(FILES data/icons/${size}x${size}/${XYSCOPE_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manuals and the changelog go in compressed, as Debian policy asks; -n keeps
# the name and time out of the header so the package builds the same twice.
find_program(XYSCOPE_GZIP gzip REQUIRED)
set(compressed)
foreach(page IN ITEMS xyscope.1 xyscope-render.1 ru/xyscope.1 ru/xyscope-render.1 changelog)
  if(page STREQUAL "changelog")
    set(source ${configured}/packaging/debian/changelog)
  else()
    set(source ${configured}/man/${page})
  endif()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/compressed/${page}.gz)
  get_filename_component(output_dir ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${XYSCOPE_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(xyscope_compressed_docs ALL DEPENDS ${compressed})
set(gz ${CMAKE_CURRENT_BINARY_DIR}/compressed)
install(FILES ${gz}/xyscope.1.gz ${gz}/xyscope-render.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${gz}/ru/xyscope.1.gz ${gz}/ru/xyscope-render.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
install(FILES ${gz}/changelog.gz DESTINATION ${XYSCOPE_DOC_DIR})
install(FILES ${configured}/packaging/debian/copyright DESTINATION ${XYSCOPE_DOC_DIR})
# The READMEs and the gallery keep their places relative to each other, so
# that their links and pictures work where they are installed.
install(FILES README.md README.ru.md DESTINATION ${XYSCOPE_DOC_DIR})
install(FILES docs/gallery.md docs/gallery.ru.md docs/screenshot.png docs/web-screenshot.png docs/figure-3f.png
  DESTINATION ${XYSCOPE_DOC_DIR}/docs)
install(DIRECTORY docs/gallery/ DESTINATION ${XYSCOPE_DOC_DIR}/docs/gallery FILES_MATCHING PATTERN "m*-p*.png")

# The browser page is built by a separate emscripten build (scripts/web.sh);
# scripts/package.sh builds it with the same addresses and names it here.
set(XYSCOPE_INSTALL_PAGE "" CACHE FILEPATH "The browser page (xyscope.html) to install into share/xyscope")
if(XYSCOPE_INSTALL_PAGE)
  install(FILES ${XYSCOPE_INSTALL_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/xyscope RENAME xyscope.html)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME xyscope)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "xyscope authors")
set(CPACK_PACKAGE_CONTACT "${XYSCOPE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "oscilloscope in X-Y mode for the physics classroom")
# The long description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "xyscope (Осциллограф X-Y, the XY oscilloscope) is a teaching program. A fixed
sine drives the horizontal input X, the signal under study drives the
vertical input Y, and a 640x480, 16-colour screen shows the Lissajous figure
the two trace together as 629 dots, with the formula of each signal written
under it in Russian. Six keys change the amplitude, frequency and phase of
the Y signal, and every key press redraws the figure at once.
.
The package also holds xyscope-render, which draws the same frames into PNG
files without a screen, for handouts; the same program as one web page,
/usr/share/xyscope/xyscope.html, that runs offline in a browser; and a
gallery of sixteen figures with the keys that reach them.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${XYSCOPE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL draws the window's title bar under Wayland through this plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY xyscope)
include(CPack)
