# What `cmake --install` puts where, below the prefix (directories from
# GNUInstallDirs and cmake/VardelinInstallDirs.cmake):
#
#   bin/                                   vardelin, vardelin-batch, fmtoobj, bvh2spz
#   libexec/vardelin/                      vardelin-directx-reader (the programs run it)
#   share/vardelin/samples/                humanoid.obj, default.spz, mocap.spz
#   share/applications/                    vardelin.desktop
#   share/icons/hicolor/*/apps/            vardelin.svg, 48x48 and 256x256 vardelin.png
#   share/doc/vardelin/                    copyright, manual.md and its images/
#   share/man/man1/                        the programs' manual pages (docs/man/CMakeLists.txt,
#                                          beside the rules that make them)

install(TARGETS vardelin vardelin-batch fmtoobj bvh2spz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vardelin-directx-reader RUNTIME DESTINATION ${VARDELIN_INSTALL_HELPERDIR})

install(FILES
    ${PROJECT_SOURCE_DIR}/samples/humanoid.obj
    ${PROJECT_SOURCE_DIR}/samples/default.spz
    ${PROJECT_SOURCE_DIR}/samples/mocap.spz
  DESTINATION ${VARDELIN_INSTALL_SAMPLESDIR})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/vardelin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_SOURCE_DIR}/docs/manual.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vardelin)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vardelin)

# The icon: the SVG as drawn, and the PNG sizes desktops ask for rendered
# from it at build time.
set(icon_source ${PROJECT_SOURCE_DIR}/packaging/vardelin.svg)
set(icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${icon_source} DESTINATION ${icon_theme}/scalable/apps)
find_program(VARDELIN_RSVG_CONVERT rsvg-convert)
if(NOT VARDELIN_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the icon's PNG sizes: install librsvg2-bin (scripts/setup does)")
endif()
set(icon_pngs)
foreach(size 48 256)
  set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/vardelin.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${VARDELIN_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon_source}
    DEPENDS ${icon_source}
    COMMENT "Rendering the ${size}x${size} icon")
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${icon_theme}/${size}x${size}/apps)
endforeach()
add_custom_target(vardelin-icons ALL DEPENDS ${icon_pngs})
