# The Debian package (scripts/package, or cpack -G DEB in the build folder): the installed
# tree under /usr, stripped, its Depends read from the shared libraries by dpkg-shlibdeps.
include(GNUInstallDirs)
find_program(TSR_GZIP gzip REQUIRED)

# Debian's hardening, as its own packages have it: string and memory functions checked where
# their sizes are known, and the relocations made read-only at the start. The sanitizers bring
# checks of their own.
if(NOT TSR_SANITIZE AND NOT TSR_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  target_compile_definitions(tsr_settings INTERFACE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
target_link_options(tsr_settings INTERFACE -Wl,-z,relro -Wl,-z,now)

# tsr_strip_notes(TARGET): a stripped install (the package's) drops the compiler's notes as
# well, which strip keeps, as Debian's own packages do.
function(tsr_strip_notes target)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
  endif()")
endfunction()

# tsr_install_gzipped(SOURCE DESTINATION NAME TARGET): installs SOURCE compressed as
# DESTINATION/NAME.gz (manual pages and changelogs are read compressed), made by TARGET.
function(tsr_install_gzipped source destination name target)
  set(gz ${PROJECT_BINARY_DIR}/generated/gz/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/gz
    COMMAND ${TSR_GZIP} -9n -c ${source} > ${gz}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  add_custom_target(${target} ALL DEPENDS ${gz})
  install(FILES ${gz} DESTINATION ${destination})
endfunction()

# The licence as Debian reads it, and the release notes.
set(docDir ${CMAKE_INSTALL_DATADIR}/doc/tessaryn)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright DESTINATION ${docDir})
tsr_install_gzipped(${PROJECT_SOURCE_DIR}/resources/debian/changelog ${docDir} changelog
                    changelog_gz)

# The program's version as its title writes it: "3.00".
set(TSR_MINOR ${PROJECT_VERSION_MINOR})
if(TSR_MINOR LESS 10)
  set(TSR_MINOR 0${TSR_MINOR})
endif()
set(TSR_VERSION_TEXT ${PROJECT_VERSION_MAJOR}.${TSR_MINOR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaryn)
set(CPACK_PACKAGE_VERSION ${TSR_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR "The Tessaryn developers")
set(CPACK_PACKAGE_CONTACT "The Tessaryn developers <maintainers@tessaryn.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tessaryn.org/)
# The window font and Qt's texts in Japanese, which the program loads when they are there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, qt6-translations-l10n")
# CPack indents the lines and writes the empty one as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "pachinko machines judged by their hourly wage
Tessaryn keeps a library of pachinko machine specifications and condition
sets for a hall, and computes for the selected machine its theoretical
hourly wage, its borders and the expected value of a session. It simulates
many play days and draws them, keeps sheets of today's machines with their
bonus chains and ceilings, a play journal of the sessions played, and
writes a pocket page for the phone.

The package holds the window program, tessaryn-cli (the same calculations
on the command line, with completions for bash, zsh and fish), the manual
pages and a sample library.")
# The tags that stay, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tessaryn)
include(CPack)
