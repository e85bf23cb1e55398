# What `cmake --install` puts beside the programs (desktop entry, icons,
# metainfo, manuals, the READMEs with the gallery of figures, and the browser
# page with a desktop entry of its own when one is given). The Debian package
# is made of it by debian/rules, which adds the copyright file and the
# changelog. Included from the top-level CMakeLists.txt.

set(XYSCOPE_APP_ID io.github.xyscope.Xyscope)
set(XYSCOPE_DOC_DIR ${CMAKE_INSTALL_DOCDIR})

# The install folders are named in the manuals, the metainfo and the page's
# desktop entry as they are: a folder that would need quoting in any of
# them is refused rather than quoted. In roff a hyphen is \-.
foreach(dir IN ITEMS DATADIR DOCDIR)
  if(NOT CMAKE_INSTALL_FULL_${dir} MATCHES "^/[A-Za-z0-9/._+-]*$")
    message(FATAL_ERROR "CMAKE_INSTALL_FULL_${dir} holds more than letters, digits and / . _ + -; choose an "
      "install prefix and folders of those only, which the manuals and desktop entries can name as they are")
  endif()
  string(REPLACE "-" "\\-" XYSCOPE_${dir}_ROFF "${CMAKE_INSTALL_FULL_${dir}}")
endforeach()

# The files that name the project's addresses (cmake/ProjectAddress.cmake)
# are written from their templates into configured/. The four manuals
# carry one date, the last time any of them changed.
set(XYSCOPE_MANUAL_DATE 2027-01-03)
set(XYSCOPE_CONFIGURED_DIR ${PROJECT_BINARY_DIR}/configured)
foreach(file IN ITEMS data/${XYSCOPE_APP_ID}.metainfo.xml man/xyscope.1 man/xyscope-render.1 man/ru/xyscope.1
    man/ru/xyscope-render.1)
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

# Manuals go in compressed, as Debian policy asks; -n keeps the name and
# time out of the header so the package builds the same twice.
find_program(XYSCOPE_GZIP gzip REQUIRED)
set(compressed)
foreach(page IN ITEMS xyscope.1 xyscope-render.1 ru/xyscope.1 ru/xyscope-render.1)
  set(source ${configured}/man/${page})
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
# The READMEs and docs/ keep their places relative to each other, so that
# their links and pictures work where they are installed (the test
# package.every_link_of_the_installed_docs_resolves holds them to it).
install(FILES README.md README.ru.md DESTINATION ${XYSCOPE_DOC_DIR})
install(FILES docs/gallery.md docs/gallery.ru.md docs/web.md docs/windows.md docs/development.md
  docs/performance.md docs/fresh-machines.md docs/font.md
  docs/screenshot.png docs/web-screenshot.png docs/figure-3f.png docs/web-phone-portrait.png
  docs/web-phone-landscape.png
  DESTINATION ${XYSCOPE_DOC_DIR}/docs)
install(DIRECTORY docs/gallery/ DESTINATION ${XYSCOPE_DOC_DIR}/docs/gallery FILES_MATCHING PATTERN "m*-p*.png")

# The browser page is built by a separate emscripten build (scripts/web.sh,
# or debian/rules with the same addresses) and named here. Its desktop entry
# opens it in the user's browser.
set(XYSCOPE_INSTALL_PAGE "" CACHE FILEPATH "The browser page (xyscope.html) to install into share/xyscope")
set(XYSCOPE_PAGE_PATH ${CMAKE_INSTALL_FULL_DATADIR}/xyscope/xyscope.html)
configure_file(${PROJECT_SOURCE_DIR}/data/${XYSCOPE_APP_ID}.Browser.desktop.in
  ${configured}/data/${XYSCOPE_APP_ID}.Browser.desktop @ONLY)
if(XYSCOPE_INSTALL_PAGE)
  install(FILES ${XYSCOPE_INSTALL_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/xyscope RENAME xyscope.html)
  install(FILES ${configured}/data/${XYSCOPE_APP_ID}.Browser.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
