# Writes PAGE_DIR/worker.js from TEMPLATE: the service worker with the list
# of the page's files and a cache name made of their contents.
# cmake -DPAGE_DIR=... -DTEMPLATE=... -P worker.cmake
set(files index.html load.js quorvane.js quorvane.wasm manifest.json icon-192.png icon-512.png)
set(sums "")
foreach(f IN LISTS files)
  file(SHA256 "${PAGE_DIR}/${f}" sum)
  string(APPEND sums "${f} ${sum}\n")
endforeach()
string(SHA256 hash "${sums}")
string(SUBSTRING "${hash}" 0 16 PAGE_HASH)
list(JOIN files "', '" PAGE_FILES)
set(PAGE_FILES "'${PAGE_FILES}'")
configure_file("${TEMPLATE}" "${PAGE_DIR}/worker.js" @ONLY)
