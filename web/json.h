#pragma once

#include <string>

// A C string as a JSON string, for what the game hands the page as JSON.
inline std::string Quoted(const char* s) {
  std::string out = "\"";
  for (; *s; ++s) {
    if (*s == '"' || *s == '\\') out += '\\';
    out += *s;
  }
  return out + '"';
}
