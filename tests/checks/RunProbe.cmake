# Configures (the probe project: and builds) once per row and checks how it ends:
#   row name | project | cache settings | expected end | text the output must hold
# "probe" is the small project beside this file on the program's settings; "tree" the program
# itself, configured only. Run with -DROOT=<tree> -DWORK=<scratch> -DGENERATOR=... -DCOMPILER=...
set(rows
  "WarningsShownWithoutWerror|probe|-DTSR_WERROR=OFF|built|-Wshadow"
  "WarningFailsTheBuildWithWerror|probe|-DTSR_WERROR=ON|build failed|-Werror=shadow"
  "TargetWithoutSettingsStopsConfiguration|probe|-DPROBE_UNLINKED=ON|configure failed|probe_unlinked"
  "MissingQtStopsConfiguration|tree|-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON|configure failed|Qt6"
  "CoreAndCliNeedNeitherQtNorGoogleTest|tree|-DTSR_WINDOWS=OFF -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON|configured|Generating done")
set(failures 0)
foreach(row ${rows})
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 project)
  list(GET fields 2 settings)
  list(GET fields 3 expected)
  list(GET fields 4 text)
  separate_arguments(settings UNIX_COMMAND "${settings}")
  set(source "${ROOT}/tests/checks/probe")
  if(project STREQUAL "tree")
    set(source "${ROOT}")
  endif()
  set(build "${WORK}/${name}")
  file(REMOVE_RECURSE "${build}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${source}" -B "${build}"
                          -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${COMPILER}
                          -DTSR_ROOT=${ROOT} ${settings}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(ended "configure failed")
  if(status EQUAL 0 AND project STREQUAL "tree")
    set(ended "configured")
  elseif(status EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(ended "build failed")
    if(status EQUAL 0)
      set(ended "built")
    endif()
  endif()
  string(FIND "${output}" "${text}" at)
  if(NOT ended STREQUAL expected OR at EQUAL -1)
    message(SEND_ERROR "${name}: ${ended}, expected ${expected} with \"${text}\":\n${output}")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "${name}: ${ended} as expected")
  endif()
  file(REMOVE_RECURSE "${build}")
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the rows failed")
endif()
