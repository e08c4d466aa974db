// The page's files over HTTP: only what lies inside the page's folder, with
// the type a browser needs, and a table made by a request.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "server/entropy.h"
#include "tests/server/harness.h"
#include "tests/server/raw.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

// A page folder beside a secret, with symlinks in and out.
class Page : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorvane-page-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array, and
    // Dir is taken from it afterwards.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    Dir = pattern;
    fs::create_directories(Dir / "page" / "sub");
    Write(Dir / "secret.txt", "secret");
    Write(Dir / "page" / "index.html", "<p>page</p>");
    Write(Dir / "page" / "app.wasm", "\0asm");
    Write(Dir / "page" / "app.js", "1;");
    Write(Dir / "page" / "manifest.json", "{}");
    Write(Dir / "page" / "sub" / "index.html", "sub");
    Write(Dir / "page" / "data.bin", "x");
    // Three kinds of link: a file link leaving the page folder, a file link staying inside it, and
    // a folder link to the parent, through which both the outside file and the page itself can be
    // reached.
    fs::create_symlink(Dir / "secret.txt", Dir / "page" / "out");
    fs::create_symlink(Dir / "page" / "app.js", Dir / "page" / "in.js");
    fs::create_directory_symlink(Dir, Dir / "page" / "up");
  }
  // remove_all deletes symlinks themselves and does not follow them, so the link to the parent
  // causes no loop.
  void TearDown() override { fs::remove_all(Dir); }
  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

  fs::path Dir;
};

// Cuts out the value between the 14 characters of the header name and the end of its line. When
// the header is the last one, Head holds no further line end, and substr simply runs to the end. A
// missing header gives an empty string.
std::string TypeOf(const THttpReply& reply) {
  const size_t at = reply.Head.find("Content-Type: ");
  if (at == std::string::npos) return {};
  return reply.Head.substr(at + 14, reply.Head.find("\r\n", at) - at - 14);
}

TEST_F(Page, ServesOnlyTheFolderWithItsTypes) {
  TRunning server({}, (Dir / "page").string());
  struct TCase {
    const char* Target;
    int Status;
    const char* Type;
    const char* Body;
  };
  // A null Type or Body means that part is not checked. The rows show that the final location
  // decides: /a%70p.js decodes to /app.js and is served, and /up/page/index.html leaves through a
  // link but comes back inside, so it is served while /up/secret.txt is not.
  const TCase cases[] = {
      {"/", 200, "text/html; charset=utf-8", "<p>page</p>"},
      {"/index.html?x=1", 200, "text/html; charset=utf-8", "<p>page</p>"},
      {"/app.wasm", 200, "application/wasm", nullptr},
      {"/app.js", 200, "text/javascript; charset=utf-8", "1;"},
      {"/in.js", 200, "text/javascript; charset=utf-8", "1;"},
      {"/manifest.json", 200, "application/manifest+json", "{}"},
      {"/data.bin", 200, "application/octet-stream", "x"},
      {"/sub/", 200, "text/html; charset=utf-8", "sub"},
      {"/a%70p.js", 200, "text/javascript; charset=utf-8", "1;"},
      {"/sub", 404, nullptr, nullptr},  // a folder, never listed
      {"/../secret.txt", 404, nullptr, nullptr},
      {"/%2e%2e/secret.txt", 404, nullptr, nullptr},
      {"/sub/../../secret.txt", 404, nullptr, nullptr},
      {"/out", 404, nullptr, nullptr},
      {"/up/secret.txt", 404, nullptr, nullptr},
      {"/up/page/index.html", 200, "text/html; charset=utf-8", "<p>page</p>"},
      {"/app.js%00.html", 404, nullptr, nullptr},
      {"/%zz", 404, nullptr, nullptr},
      {"/missing", 404, nullptr, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    const THttpReply reply = Get(server.Port(), c.Target);
    EXPECT_EQ(reply.Status, c.Status);
    if (c.Type != nullptr) {
      EXPECT_EQ(TypeOf(reply), c.Type);
    }
    if (c.Body != nullptr) {
      EXPECT_EQ(reply.Body, c.Body);
    }
    // Checked for refusals too: several targets contain this word, so an error body that echoed
    // the path would also fail here.
    EXPECT_EQ(reply.Body.find("secret"), std::string::npos);
  }
}

TEST_F(Page, HeadAndRevalidation) {
  TRunning server({}, (Dir / "page").string());
  // Get can only send GET, so the HEAD request is written out by hand. It asks for the connection
  // to close because Http reads until the end.
  const THttpReply head =
      Http(server.Port(), "HEAD /app.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(head.Status, 200);
  // The file holds the two bytes "1;", and HEAD must announce that length while sending no body.
  EXPECT_NE(head.Head.find("Content-Length: 2"), std::string::npos);
  EXPECT_TRUE(head.Body.empty());
  const THttpReply full = Get(server.Port(), "/app.js");
  const size_t at = full.Head.find("Last-Modified: ");
  ASSERT_NE(at, std::string::npos);
  // Sends the server's own date back unchanged, so the test depends neither on the clock nor on
  // how the date is formatted. 15 is the length of the header name with its colon and space.
  const std::string modified = full.Head.substr(at + 15, full.Head.find("\r\n", at) - at - 15);
  EXPECT_EQ(Get(server.Port(), "/app.js", "If-Modified-Since: " + modified + "\r\n").Status, 304);
  // The file was written moments ago, so it is newer than this date and must be sent in full.
  EXPECT_EQ(
      Get(server.Port(), "/app.js", "If-Modified-Since: Thu, 01 Jan 1970 00:00:00 GMT\r\n").Status,
      200);
}

TEST(Tables, MadeByARequestAndOpenedByItsCode) {
  TRunning server;
  int status = 0;
  const std::string code = CreateTable(server.Port(), &status);
  EXPECT_EQ(status, 201);
  EXPECT_TRUE(server::ValidCode(code)) << code;
  EXPECT_EQ(Get(server.Port(), "/tables").Status, 405);
  // The page asks whether tables are served here; never from its cache.
  const THttpReply here = Get(server.Port(), "/online");
  EXPECT_EQ(here.Status, 204);
  EXPECT_NE(here.Head.find("Cache-Control: no-store"), std::string::npos);
  // A socket opens only at a table that exists.
  const auto upgrade = [&](const std::string& target) {
    return Get(server.Port(), target,
               "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n");
  };
  std::string other = code;
  // Changes the first character whatever it was: a code starting with a gets b, and any other gets
  // a. The result keeps its length but names no table, as only one was made.
  other[0] = other[0] == 'a' ? 'b' : 'a';
  EXPECT_EQ(upgrade("/table?code=" + other).Status, 404);
  EXPECT_EQ(upgrade("/table?code=../" + code).Status, 404);
  EXPECT_EQ(upgrade("/other?code=" + code).Status, 404);
  // The accepted upgrade goes through a raw socket, reading just to the blank line that ends the
  // reply's head.
  TRaw raw(server.Port());
  raw.Send("GET /table?code=" + code +
           " HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
  EXPECT_TRUE(raw.ReadUntil("\r\n\r\n"));
  EXPECT_EQ(raw.Got().rfind("HTTP/1.1 101", 0), 0u) << raw.Got();
}

}  // namespace
}  // namespace servertest
