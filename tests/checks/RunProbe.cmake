# Configures and builds the probe project once per row and checks how it ends:
#   row name | cache settings | expected end | text the output must hold
# Run with -DROOT=<tree> -DWORK=<scratch folder> -DGENERATOR=... -DCOMPILER=...
set(rows
  "WarningsShownWithoutWerror|-DTSR_WERROR=OFF|built|-Wshadow"
  "WarningFailsTheBuildWithWerror|-DTSR_WERROR=ON|build failed|-Werror=shadow"
  "TargetWithoutSettingsStopsConfiguration|-DPROBE_UNLINKED=ON|configure failed|probe_unlinked")
set(failures 0)
foreach(row ${rows})
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 setting)
  list(GET fields 2 expected)
  list(GET fields 3 text)
  set(build "${WORK}/${name}")
  file(REMOVE_RECURSE "${build}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${ROOT}/tests/checks/probe" -B "${build}"
                          -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${COMPILER}
                          -DTSR_ROOT=${ROOT} ${setting}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(ended "configure failed")
  if(status EQUAL 0)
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
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the probe rows failed")
endif()
