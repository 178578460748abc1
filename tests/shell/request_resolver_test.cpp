/*
 * Checks how a request path becomes a response from the bundle compiled into the program. A table
 * of paths runs through serve_request and compares status, media type and the key of the entry
 * chosen; normalise_request_path, the text clean-up, is also tested alone. Further tests compare a
 * served body with its source file, feed in a hand-built table whose data cannot be decoded, and
 * check the form of the script hash.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bundle/bundle.hpp"
#include "bundle/request_resolver.hpp"

namespace crawlwatch {
namespace {

struct PathCase {
  const char* request;
  int status;
  const char* media_type;
  const char* entry;
};

// GoogleTest finds this overload through the argument's namespace and names a failing case by its
// request instead of dumping the struct's bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.request << '"'; }

class RequestResolution : public testing::TestWithParam<PathCase> {};

TEST_P(RequestResolution, ServesTheRightEntry) {
  const PathCase& c = GetParam();
  ServedResponse r = serve_request(embedded_bundle(), c.request);
  EXPECT_EQ(r.status, c.status) << c.request;
  EXPECT_EQ(r.media_type, c.media_type) << c.request;
  EXPECT_EQ(r.entry_key, c.entry) << c.request;
}

// Each row gives request, status, media type and entry key. The status is 200 even for unknown
// paths, so the key is what tells a real match from the fallback to /index.html.
INSTANTIATE_TEST_SUITE_P(
    Paths, RequestResolution,
    testing::Values(
        PathCase{"/", 200, "text/html", "/index.html"},
        PathCase{"", 200, "text/html", "/index.html"},
        PathCase{"/index.html", 200, "text/html", "/index.html"},
        // one trailing slash is dropped before the lookup
        PathCase{"/index.html/", 200, "text/html", "/index.html"},
        PathCase{"/assets/app.js", 200, "text/javascript", "/assets/app.js"},
        PathCase{"/assets/app.css?v=2#top", 200, "text/css", "/assets/app.css"},
        PathCase{"/settings", 200, "text/html", "/settings.html"},
        PathCase{"/docs", 200, "text/html", "/docs/index.html"},
        PathCase{"/docs/", 200, "text/html", "/docs/index.html"},
        // unknown paths fall back to the document rather than failing
        PathCase{"/dashboard/compare", 200, "text/html", "/index.html"},
        PathCase{"/assets/missing.js", 200, "text/html", "/index.html"},
        PathCase{"/assets/app%2Ejs", 200, "text/javascript", "/assets/app.js"},
        PathCase{"/with%20space.css", 200, "text/css", "/with space.css"},
        // an invalid escape is kept as it stands, invalid UTF-8 becomes U+FFFD: neither matches
        PathCase{"/assets/app%zz.js", 200, "text/html", "/index.html"},
        PathCase{"/with%C3space.css", 200, "text/html", "/index.html"},
        PathCase{"/icon.svg", 200, "image/svg+xml", "/icon.svg"},
        // ".svg" wins over a PNG signature in the bytes
        PathCase{"/fake.svg", 200, "image/svg+xml", "/fake.svg"},
        PathCase{"/icon.svg.png", 200, "image/png", "/icon.svg.png"},
        PathCase{"/notes.txt", 200, "text/plain", "/notes.txt"}));

TEST(RequestPath, Normalisation) {
  EXPECT_EQ(normalise_request_path("/a/b/"), "a/b");
  EXPECT_EQ(normalise_request_path("/a//"), "a/");  // only one trailing slash goes
  EXPECT_EQ(normalise_request_path("/caf%C3%A9"), "caf\xC3\xA9");
  // 0xFF can never occur in UTF-8, so it turns into EF BF BD, the encoding of U+FFFD.
  EXPECT_EQ(normalise_request_path("/%FF"), "\xEF\xBF\xBD");
  EXPECT_EQ(normalise_request_path("/%e2%82"), "\xEF\xBF\xBD");  // truncated sequence: one replacement
  EXPECT_EQ(normalise_request_path("/%"), "%");
  // The query is cut off first; the bare "/" that remains then stands for the document. Results
  // carry no leading slash, unlike the entry keys.
  EXPECT_EQ(normalise_request_path("/?q=1"), "index.html");
}

TEST(RequestResolution, DocumentArrivesByteForByte) {
  std::ifstream in(std::string(FIXTURE_DIST) + "/index.html", std::ios::binary);
  std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ServedResponse r = serve_request(embedded_bundle(), "/");
  EXPECT_EQ(std::string(r.body.begin(), r.body.end()), expected);
}

TEST(RequestResolution, MissingDocumentAndCorruptEntryGive500) {
  static const unsigned char garbage[] = {0xff, 0x00, 0x13};
  static const BundleEntry entries[] = {{"/index.html", garbage, sizeof garbage, 10}};
  // Slots built by hand: every slot points at the one entry.
  static const int16_t slots[] = {0, 0};
  BundleTable corrupt{entries, 0, slots, {}};
  // No entry has this name, so the lookup falls back to /index.html, whose three bytes cannot be
  // unpacked. The failure must surface as a plain-text 500 with a message, not as an empty page.
  ServedResponse r = serve_request(corrupt, "/anything");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.media_type, "text/plain");
  EXPECT_FALSE(r.body.empty());
}

TEST(Bundle, ScriptHashSourceIsSha256Base64) {
  const BundleTable& table = embedded_bundle();
  // Stops the test here if the list is empty, before element 0 is used.
  ASSERT_EQ(table.global_hashes.size(), 1u);
  // sha256 of 'console.log("app");\n'
  std::string_view source = table.global_hashes[0];
  // A SHA-256 digest has 32 bytes, which Base64 turns into 44 characters ending in one "=". With
  // "sha256-" (7) and two quotes that makes 53.
  EXPECT_EQ(source.size(), 53u);
  EXPECT_TRUE(source.starts_with("'sha256-"));
  EXPECT_TRUE(source.ends_with("='"));
}

}  // namespace
}  // namespace crawlwatch
