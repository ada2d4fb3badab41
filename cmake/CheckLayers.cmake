# Fails when a source includes a header of a folder that is not below its own. The layers,
# lowest first: platform, model, conditions; then library beside simulation, sheets and journal
# (the classic library and the engine know nothing of each other); app on all of them; the
# two front ends (cli, ui) on app and everything below it, never on each other; the benchmarks
# and fuzzers may use everything. A test folder tests/NAME follows the rule of NAME.
#   cmake -DROOT=<tree> -P CheckLayers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: ROOT is not set")
endif()

set(allowed_platform "")
set(allowed_model platform)
set(allowed_conditions platform model)
set(allowed_library platform model conditions)
set(allowed_simulation platform model conditions)
set(allowed_sheets platform model conditions simulation)
set(allowed_journal platform model conditions simulation sheets)
set(allowed_app platform model conditions library simulation sheets journal)
set(allowed_cli ${allowed_app} app)
set(allowed_ui ${allowed_app} app)
set(layers platform model conditions library simulation sheets journal app cli ui)

set(faults "")
foreach(layer ${layers})
  foreach(folder ${layer} tests/${layer})
    file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(source ${sources})
      file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/")
      foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z_]+)/.*" "\\1" used "${line}")
        list(FIND layers ${used} known)
        list(FIND allowed_${layer} ${used} below)
        if(known GREATER_EQUAL 0 AND below LESS 0 AND NOT used STREQUAL layer)
          file(RELATIVE_PATH shown ${ROOT} ${source})
          string(APPEND faults "\n  ${shown}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that run upward (a layer may use only the layers below it):${faults}")
endif()
