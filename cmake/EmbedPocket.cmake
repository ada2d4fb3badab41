# Writes the pocket page's source files (resources/pocket/) into a header as byte arrays, so the
# writer carries them in the program and the page stays real .html, .css and .js files to edit.
# Run with -DSOURCE_DIR=... -DOUT=...
set(text "// Generated from resources/pocket/ by cmake/EmbedPocket.cmake; edit those files.\n#pragma once\nnamespace PocketResources\n{\n")
foreach(pair "Html;pocket.html" "Css;pocket.css" "Js;pocket.js")
  list(GET pair 0 name)
  list(GET pair 1 file)
  file(READ ${SOURCE_DIR}/${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND text "inline constexpr char ${name}[] = {${bytes}'\\0'};\n")
endforeach()
string(APPEND text "} // namespace PocketResources\n")
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
