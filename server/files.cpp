/*
 * Turns a request's target into the path of a file to serve, and a path into its content type.
 * FileFor cuts off the query, undoes the percent escapes and only then normalizes and resolves the
 * path, so an escaped dot or slash is judged like a plain one. An empty result stands for every
 * failure.
 */
#include "server/files.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <utility>

namespace server {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must be there: %4 at the end fails, while %41 gives A.
    if (i + 2 >= s.size()) return std::nullopt;
    int value = 0;
    for (size_t k = 1; k <= 2; ++k) {
      const char c = s[i + k];
      value *= 16;
      if (c >= '0' && c <= '9')
        value += c - '0';
      else if (c >= 'a' && c <= 'f')
        value += c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        value += c - 'A' + 10;
      else
        return std::nullopt;
    }
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

}  // namespace

std::string FileFor(const std::string& root, std::string_view target) {
  const std::string_view path = target.substr(0, target.find_first_of("?#"));
  std::optional<std::string> plain = Unescape(path);
  // A zero byte would end the name early in the system calls, which would then look up a shorter
  // path than the one asked for.
  if (!plain || plain->find('\0') != std::string::npos) return {};
  if (plain->empty() || plain->back() == '/') *plain += "index.html";
  // Relative to the root whatever it says; the real path below is what decides.
  const fs::path inside = fs::path("/" + *plain).lexically_normal().relative_path();
  std::error_code error;
  const fs::path real = fs::canonical(fs::path(root) / inside, error);
  if (error || !fs::is_regular_file(real, error) || error) return {};
  const std::string found = real.string();
  // The match must end at a folder's edge: with root /srv/page, /srv/page2/a is refused because
  // the next character is 2, not a slash. The size test comes first to keep that index inside the
  // string.
  if (found.size() <= root.size() || found.compare(0, root.size(), root) != 0 ||
      (root.back() != '/' && found[root.size()] != '/'))
    return {};
  return found;
}

std::string_view ContentType(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> Types{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".css", "text/css; charset=utf-8"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  // Without a slash rfind gives npos, and npos + 1 is 0: the whole path is the name.
  const std::string_view name = path.substr(path.rfind('/') + 1);
  // Named by what it is rather than by its extension.
  if (name == "manifest.json") return "application/manifest+json";
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext(name.substr(dot));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [suffix, type] : Types)
      if (ext == suffix) return type;
  }
  return "application/octet-stream";
}

}  // namespace server
