# Fails when a key of the settings file is spelled outside its one place. The names are the
# word-like string literals of the settings schema (app/SettingsSchema.h) and of the names the
# layers below it read and write (conditions/ConditionKeys.h, which the schema re-exports).
# Everywhere else in the programs' sources, comments aside:
#  - no call of the settings file (TIniFile's ReadString, WriteString, WriteInteger,
#    ValueExists, ReadSection, DeleteKey, EraseSection) takes a literal section or key;
#  - no literal is a name with a capital letter or a digit in it ("FontSize", "LibNo"), nor
#    such a name with a number after it ("FileLib0"). The plain lower-case names ("size",
#    "hall", "file") are words of the JSON and CSV texts too, so the first rule guards them.
#   cmake -DROOT=<tree> -P CheckSettingsKeys.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "CheckSettingsKeys: ROOT is not set")
endif()

get_filename_component(ROOT "${ROOT}" ABSOLUTE)
set(homes app/SettingsSchema.h conditions/ConditionKeys.h)
set(folders platform model conditions library simulation sheets journal app cli ui)
set(word "\"[A-Za-z][A-Za-z0-9]*\"")

# The source's text without its // comments.
function(read_code path out)
  file(READ ${path} text)
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(distinct "")
foreach(home ${homes})
  if(NOT EXISTS ${ROOT}/${home})
    message(FATAL_ERROR "CheckSettingsKeys: ${home} is missing")
  endif()
  read_code(${ROOT}/${home} text)
  string(REGEX MATCHALL "${word}" found "${text}")
  foreach(literal ${found})
    if(literal MATCHES "[A-Z0-9]")
      list(APPEND distinct ${literal})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES distinct)

set(call "(ReadString|WriteString|WriteInteger|ValueExists|ReadSection|DeleteKey|EraseSection)")
set(faults "")
foreach(folder ${folders})
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source ${sources})
    file(RELATIVE_PATH shown ${ROOT} ${source})
    list(FIND homes ${shown} home)
    if(home GREATER_EQUAL 0)
      continue()
    endif()
    read_code(${source} text)
    string(REGEX MATCHALL "${call}[ \t\n]*\\([ \t\n]*([^,()\"]*,[ \t\n]*)?\"[^\"]*\"" calls "${text}")
    foreach(found ${calls})
      string(APPEND faults "\n  ${shown}: ${found}")
    endforeach()
    string(REGEX MATCHALL "${word}" literals "${text}")
    foreach(literal ${literals})
      string(REGEX REPLACE "([A-Za-z])[0-9]+\"$" "\\1\"" base "${literal}")
      if(literal IN_LIST distinct OR base IN_LIST distinct)
        string(APPEND faults "\n  ${shown}: ${literal}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Settings keys spelled outside the settings schema (app/SettingsSchema.h) "
                      "and conditions/ConditionKeys.h; name them from there:${faults}")
endif()
