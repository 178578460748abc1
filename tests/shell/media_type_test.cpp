#include <gtest/gtest.h>

#include <string>

#include "bundle/media_type.hpp"

namespace crawlwatch {
namespace {

std::string type_of(const char* path, std::string bytes) {
  return std::string(media_type_for(path, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}));
}

TEST(MediaType, ExtensionSignatureAndFallback) {
  EXPECT_EQ(type_of("/a.svg", "\x89PNG\r\n\x1a\n"), "image/svg+xml");
  EXPECT_EQ(type_of("/a.svg", "<svg/>"), "image/svg+xml");
  EXPECT_EQ(type_of("/a.bin", "\x89PNG\r\n\x1a\nrest"), "image/png");
  EXPECT_EQ(type_of("/a.js", "GIF89a"), "image/gif");  // the signature decides over the extension
  EXPECT_EQ(type_of("/index.html", "<!doctype html>"), "text/html");
  EXPECT_EQ(type_of("/a.js", "export {}"), "text/javascript");
  EXPECT_EQ(type_of("/a.css", "body{}"), "text/css");
  EXPECT_EQ(type_of("/a.unknownext", "plain"), "text/html");
  EXPECT_EQ(type_of("/noextension", ""), "text/html");
  EXPECT_EQ(type_of("/dir.js/file", "x"), "text/html");  // a dot in a folder name is no extension
}

}  // namespace
}  // namespace crawlwatch
