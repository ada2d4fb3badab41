# The compiler settings of every target of ours, in one INTERFACE target. A library passes them
# on to whatever links it (PUBLIC), so a test or a program gets them through the core it links.
add_library(tsr_settings INTERFACE)

# -ffp-contract=off: the engine and the theory must give the same bits for a seed on every
# build, so no fused multiply-add may change a rounding.
target_compile_options(tsr_settings INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -ffp-contract=off
  $<$<BOOL:${TSR_WERROR}>:-Werror>)

# Qt code of ours: no implicit conversion between QString and const char* either way (a byte
# string has no one encoding here: our texts are UTF-8, the files CP932), none of a QString to a
# URL, no narrowing in a signal-slot connection, and Q_FOREACH (a copy per loop) is out.
# QStringBuilder makes `a + b + c` one allocation. Its result is a builder that refers to its
# parts, not a QString: spell the type where `auto` would keep it beyond the statement.
target_compile_definitions(tsr_settings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_FOREACH QT_USE_QSTRINGBUILDER)

# Any undefined behaviour ends the test that meets it, so a finding cannot scroll by unnoticed.
if(TSR_SANITIZE)
  target_compile_options(tsr_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(tsr_settings INTERFACE -fsanitize=address,undefined)
endif()

if(TSR_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Instrument the whole core so the fuzzers see its branches.
  target_compile_options(tsr_settings INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(tsr_settings INTERFACE -fsanitize=address,undefined)
endif()

# True in `out` when `target` links tsr_settings, directly or through a library of ours.
function(tsr_links_settings target out)
  set(visited ${ARGN})
  get_target_property(type ${target} TYPE)
  set(libraries "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND libraries ${direct})
    endif()
  endif()
  get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
  if(passed)
    list(APPEND libraries ${passed})
  endif()
  foreach(library ${libraries})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
    if(library STREQUAL "tsr_settings")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${library} AND NOT library IN_LIST visited)
      get_target_property(imported ${library} IMPORTED)
      if(NOT imported)
        list(APPEND visited ${library})
        tsr_links_settings(${library} found ${visited})
        if(found)
          set(${out} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Stops the configuration on any compiled target under `folder` that misses the settings: a
# target built without -ffp-contract=off would give other bits than the rest of the program.
function(tsr_check_settings_linked folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      tsr_links_settings(${target} found)
      if(NOT found)
        message(FATAL_ERROR "Target ${target} (${folder}) does not link tsr_settings; link it "
                            "or a core library, so it is built with the program's flags.")
      endif()
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    tsr_check_settings_linked(${subfolder})
  endforeach()
endfunction()

# GCC 12 at -O3 warns of overlapping copies in std::string's assign and insert (-Wrestrict),
# of a use after free in std::vector's destructor (-Wuse-after-free) and of a std::string
# member of a braced temporary "maybe used uninitialized" (-Wmaybe-uninitialized) where none of
# them can happen: known false positives of that compiler's inliner. They appear only at -O3,
# in sources that build strings from pieces, so only that compiler's Release build loses those
# three warnings; every other build keeps them as errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tsr_settings INTERFACE
    $<$<CONFIG:Release>:-Wno-restrict -Wno-use-after-free -Wno-maybe-uninitialized>)
endif()
