// The tool's image codec round trips and its error handling.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "image_io.hpp"
#include "tool_support.hpp"

using namespace oruapp;
using orutest::TempDir;

namespace {
// Sets each element of data to the low 8 bits of one draw from a Mersenne Twister seeded with
// seed, so a given seed yields the same pixels on every run.
Image randomImage(int w, int h, int c, int d, unsigned seed) {
  Image img(w, h, c, d);
  std::mt19937 rng(seed);
  for (auto& b : img.data) b = uint8_t(rng());
  return img;
}
}  // namespace

// Each case writes an image, reads it back, and requires the header fields to match and the pixel
// bytes to be identical.
TEST(ImageIo, RoundTripsEveryFormat) {
  TempDir dir;
  struct { int c, d; const char* ext; } cases[] = {
      {1, 8, "png"}, {3, 8, "png"}, {1, 16, "png"}, {1, 8, "pgm"}, {3, 8, "ppm"}, {1, 16, "pgm"}};
  for (auto k : cases) {
    SCOPED_TRACE(std::string(k.ext) + " " + std::to_string(k.c) + "x" + std::to_string(k.d));
    // The seed is c * 100 + d, so 3 channels at 8 bits gives 308; the two 1-channel 8-bit cases,
    // png and pgm, get the same pixels.
    const Image img = randomImage(37, 11, k.c, k.d, unsigned(k.c * 100 + k.d));
    const std::string path = dir / (std::string("img.") + k.ext);
    writeImage(path, img);
    const Image back = readImage(path);
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 11);
    EXPECT_EQ(back.channels, k.c);
    EXPECT_EQ(back.depth, k.d);
    EXPECT_EQ(back.data, img.data);
  }
  // only the final name remains: the temporary is renamed
  size_t files = 0;
  // The six cases write only img.png, img.pgm and img.ppm, because later cases reuse a name; any
  // leftover temporary file would raise the count above 3.
  for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
  EXPECT_EQ(files, 3u);
}

// A missing file, a text file and a PNG cut in half must all raise IoError whose message contains
// the file's own name.
TEST(ImageIo, ReportsUnreadableInputsByName) {
  TempDir dir;
  const std::string bad = dir / "bad.png";
  { std::ofstream(bad) << "not an image"; }
  auto message = [](const std::string& p) {
    try {
      readImage(p);
    } catch (const IoError& e) {
      return std::string(e.what());
    }
    // If readImage returns normally, this text does not contain the file name, so the expectation
    // fails.
    return std::string("no error");
  };
  EXPECT_NE(message(dir / "missing.png").find("missing.png"), std::string::npos);
  EXPECT_NE(message(bad).find("bad.png"), std::string::npos);
  // a truncated PNG
  writeImage(dir / "ok.png", randomImage(64, 64, 1, 8, 1));
  // The cut file keeps only the first half of the bytes of a PNG that was just written
  // successfully.
  std::string bytes = orutest::slurp(dir / "ok.png");
  { std::ofstream(dir / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2); }
  EXPECT_NE(message(dir / "cut.png").find("cut.png"), std::string::npos);
  // a colour image cannot be written as PGM, and nothing is left behind
  EXPECT_THROW(writeImage(dir / "x.pgm", randomImage(4, 4, 3, 8, 2)), IoError);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.pgm"));
}

TEST(Tool, UsageAndVersion) {
  TempDir dir;
  // runTool sends standard output and standard error to files in dir and returns their contents
  // with the exit status, or -1 if the tool did not exit normally.
  auto r = orutest::runTool("--version", dir);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("2022.0.0 (r0x131e93b0)"), std::string::npos);
  r = orutest::runTool("--help", dir);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("demo"), std::string::npos);
  // An unknown subcommand and an unknown option both give exit code 2 and name the offending word
  // on standard error.
  r = orutest::runTool("frobnicate a b", dir);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("frobnicate"), std::string::npos);
  r = orutest::runTool("demo --bogus", dir);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--bogus"), std::string::npos);
}
