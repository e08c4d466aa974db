#pragma once

// The page's files as the server hands them out: only what lies inside the
// page's folder once every symlink is resolved, each with the type a browser
// needs of it (a service worker must be JavaScript, a streamed wasm
// application/wasm). No directory listings.
#include <string>
#include <string_view>

namespace server {

// The real path of the regular file that the request target `target` (path
// and perhaps a query) names inside `root`, itself a real path; empty if
// there is none, however the target is written.
std::string FileFor(const std::string& root, std::string_view target);

std::string_view ContentType(std::string_view path);

}  // namespace server
