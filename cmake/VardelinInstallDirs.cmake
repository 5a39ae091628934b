# Where an installed Vardelin puts its files, below the install prefix
# (GNUInstallDirs' names, so a distribution's layout is kept). The programs
# find their helper and samples relative to their own directory; src/platform
# compiles in the way from the programs' directory to each.
include(GNUInstallDirs)
set(VARDELIN_INSTALL_HELPERDIR ${CMAKE_INSTALL_LIBEXECDIR}/vardelin)
set(VARDELIN_INSTALL_SAMPLESDIR ${CMAKE_INSTALL_DATADIR}/vardelin/samples)

# The relative path from the installed programs' directory to `dir` (a
# directory below the prefix, or an absolute one).
function(vardelin_path_from_bindir out dir)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} NORMALIZE OUTPUT_VARIABLE to)
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} NORMALIZE
             OUTPUT_VARIABLE from)
  file(RELATIVE_PATH relative ${from} ${to})
  set(${out} ${relative} PARENT_SCOPE)
endfunction()
