# Writes OUT: the page's files that wait for the first paint, in their order,
# inside one function that start.js calls once the table is on the canvas.
# cmake -DOUT=... "-DFILES=a.js;b.js" -P later.cmake
file(WRITE "${OUT}" "// Written at build time from web/page/: run by start.js once the table shows.\n"
                    "Module.page.later = function () {\n")
foreach(f IN LISTS FILES)
  file(READ "${f}" text)
  file(APPEND "${OUT}" "${text}")
endforeach()
file(APPEND "${OUT}" "};\n")
