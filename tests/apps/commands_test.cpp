// The tool's commands end to end: outputs against the library called directly, the
// error cases (exit codes, messages, no partial files) and the demo's files.
#include <gtest/gtest.h>
#include <orucv.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <filesystem>
#include <random>

#include "cli.hpp"
#include "image_io.hpp"
#include "tool_support.hpp"

using namespace oruapp;
using orutest::runTool;
using orutest::TempDir;

namespace {

// A smooth picture with a few bright discs, so every operation has structure to find.
Image scene(int w, int h, int channels = 1, int depth = 8) {
  // Builds a smooth background with bright discs: one centred at (12,10) with radius under 6, one
  // at (30,20) with radius under 5. The fixed seed 7 makes every call with the same arguments give
  // identical pixels, so tests can rebuild the input they wrote.
  Image img(w, h, channels, depth);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        // The background stays between 60-30-20 = 10 and 60+30+20+8 = 118. For example, (0,0,c=0)
        // gives 80 to 88. Any threshold between 118 and 200 therefore isolates exactly the two
        // discs.
        double v = 60 + 30 * std::sin(x * 0.2 + c) + 20 * std::cos(y * 0.15) + (rng() % 9);
        if ((x - 12) * (x - 12) + (y - 10) * (y - 10) < 36) v = 220;
        if ((x - 30) * (x - 30) + (y - 20) * (y - 20) < 25) v = 200;
        const size_t i = (size_t(y) * w + x) * channels + c;
        // The 16-bit scale keeps the largest value, 220 * 250 = 55000, below 65535.
        if (depth == 16) img.ptr<uint16_t>()[i] = uint16_t(v * 250);
        else img.data[i] = uint8_t(v);
      }
  return img;
}

}  // namespace

// Each case writes the scene, runs the tool's gaussian command, then repeats the same kernel 7,
// sigma 1.5 and replicate border through the library directly. The byte-for-byte comparison holds
// only while both sides use these exact parameters. The cases cover single-channel 8-bit,
// three-channel 8-bit and single-channel 16-bit images.
TEST(ToolCommands, GaussianMatchesTheLibrary) {
  TempDir dir;
  for (auto [c, d] : {std::pair{1, 8}, std::pair{3, 8}, std::pair{1, 16}}) {
    const Image in = scene(41, 23, c, d);
    writeImage(dir / "in.png", in);
    ASSERT_EQ(runTool("gaussian " + dir / "in.png" + " " + dir / "out.png" + " --kernel 7 --sigma 1.5", dir).exitCode, 0);
    const Image out = readImage(dir / "out.png");

    const DataType type = d == 16 ? oruType16u : oruType8u;
    int32_t specSize = 0, bufSize = 0;
    // The size query fixes the spec and work buffer lengths that Init then fills and the filter
    // reads.
    ASSERT_EQ(oruiFilterGaussianGetBufferSize(RoiSize{41, 23}, 7, type, c, &specSize, &bufSize), 0);
    std::vector<uint8_t> spec(static_cast<size_t>(specSize)), buf(static_cast<size_t>(bufSize));
    auto* s = reinterpret_cast<FilterGaussianCombinedSpec*>(spec.data());
    ASSERT_EQ(oruiFilterGaussianInit(RoiSize{41, 23}, 7, 1.5f, oruBorderReplicate, type, c, s, buf.data()), 0);
    Image ref(41, 23, c, d);
    if (d == 16) {
      const Oru16u v = 0;
      ASSERT_EQ(oruiFilterGaussian_16u_C1R(in.ptr<Oru16u>(), in.step(), ref.ptr<Oru16u>(), ref.step(), RoiSize{41, 23},
                                           oruBorderReplicate, &v, s, buf.data()), 0);
    } else {
      const Oru8u v[3] = {0, 0, 0};
      // Picks the one- or three-channel entry point. Both take the same arguments, so a single
      // call expression serves both.
      ASSERT_EQ((c == 1 ? oruiFilterGaussian_8u_C1R : oruiFilterGaussian_8u_C3R)(
                    in.data.data(), in.step(), ref.data.data(), ref.step(), RoiSize{41, 23}, oruBorderReplicate, v, s,
                    buf.data()), 0);
    }
    EXPECT_EQ(out.data, ref.data) << c << " channels, " << d << " bits";
  }
}

TEST(ToolCommands, ErodeAndCannyMatchTheLibrary) {
  TempDir dir;
  const Image in = scene(40, 30);
  writeImage(dir / "in.pgm", in);
  const RoiSize roi{40, 30};

  ASSERT_EQ(runTool("erode " + dir / "in.pgm" + " " + dir / "e.pgm" + " --size 3x5", dir).exitCode, 0);
  int32_t specSize = 0, bufSize = 0;
  // The 15 ones in mask form a full 3-wide, 5-tall rectangle, matching the tool's --size 3x5.
  ASSERT_EQ(oruiMorphologyBorderGetSize_8u_C1R(roi, RoiSize{3, 5}, &specSize, &bufSize), 0);
  std::vector<uint8_t> spec(static_cast<size_t>(specSize)), buf(static_cast<size_t>(bufSize)), mask(15, 1);
  auto* s = reinterpret_cast<MorphBorderSpec*>(spec.data());
  ASSERT_EQ(oruiMorphologyBorderInit_8u_C1R(roi, mask.data(), RoiSize{3, 5}, s, buf.data()), 0);
  Image ref(40, 30, 1, 8);
  // The step is 40 because the image is 40 pixels wide, 8-bit, single channel, with no row
  // padding.
  ASSERT_EQ(oruiErodeBorder_8u_C1R(in.data.data(), 40, ref.data.data(), 40, roi, oruBorderReplicate, 0, s, buf.data()), 0);
  EXPECT_EQ(readImage(dir / "e.pgm").data, ref.data);

  ASSERT_EQ(runTool("canny " + dir / "in.pgm" + " " + dir / "c.png" + " --low 20 --high 60 --norm l1", dir).exitCode, 0);
  int32_t size = 0;
  ASSERT_EQ(oruiCannyBorderGetSize(roi, 2, oruMaskSize3x3, oruType8u, &size), 0);
  std::vector<uint8_t> cbuf(static_cast<size_t>(size));
  Image edges(40, 30, 1, 8);
  // Mirrors the tool's --low 20 --high 60 --norm l1 thresholds and norm.
  ASSERT_EQ(oruiCannyBorder_8u_C1R(in.data.data(), 40, edges.data.data(), 40, roi, 2, oruMaskSize3x3,
                                   oruBorderReplicate, 0, 20.f, 60.f, oruNormL1, cbuf.data()), 0);
  EXPECT_EQ(readImage(dir / "c.png").data, edges.data);
}

TEST(ToolCommands, LabelsIntegralAndStats) {
  TempDir dir;
  const Image in = scene(40, 30);
  writeImage(dir / "in.png", in);
  auto r = runTool("labels " + dir / "in.png" + " " + dir / "l.png" + " --threshold 150 --values", dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Threshold 150 lies above the background maximum of 118, so only the two discs remain as
  // components.
  EXPECT_NE(r.out.find("2 components"), std::string::npos) << r.out;
  const Image lab = readImage(dir / "l.png");
  EXPECT_EQ(lab.depth, 16);
  // Disc one's top row is y=5 and disc two's is y=16, so raster order reaches disc one first and
  // gives it label 1.
  EXPECT_EQ(lab.ptr<uint16_t>()[10 * 40 + 12], 1);  // first disc in raster order
  EXPECT_EQ(lab.ptr<uint16_t>()[20 * 40 + 30], 2);
  EXPECT_EQ(lab.ptr<uint16_t>()[0], 0);

  ASSERT_EQ(runTool("integral " + dir / "in.png" + " " + dir / "m.png" + " --window 3 --measure mean", dir).exitCode, 0);
  const Image m = readImage(dir / "m.png");
  // A 3x3 window leaves 40-3+1 = 38 columns and 30-3+1 = 28 rows.
  ASSERT_EQ(m.width, 38);
  ASSERT_EQ(m.height, 28);
  // Samples rows 0, 9, 18, 27 and every 7th column. For each sample it compares the output against
  // the window mean rounded by nearbyint; for example, a sum of 500 gives 55.56 and expects 56.
  for (int y = 0; y < 28; y += 9)
    for (int x = 0; x < 38; x += 7) {
      int sum = 0;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) sum += in.data[size_t(y + dy) * 40 + x + dx];
      EXPECT_EQ(m.data[size_t(y) * 38 + x], uint8_t(std::nearbyint(sum / 9.0))) << x << "," << y;
    }

  r = runTool("stats " + dir / "in.png" + " -", dir);
  ASSERT_EQ(r.exitCode, 0);
  double mean = 0, sd = 0;
  ASSERT_EQ(oruiMean_StdDev_8u_C1R(in.data.data(), 40, RoiSize{40, 30}, &mean, &sd), 0);
  char expect[64];
  // The expected text is formatted from the library's own mean and standard deviation to six
  // decimals. The tool must therefore print this exact layout.
  std::snprintf(expect, sizeof expect, "mean %.6f  stddev %.6f", mean, sd);
  EXPECT_NE(r.out.find(expect), std::string::npos) << r.out;
}

TEST(ToolCommands, EveryOtherCommandRuns) {
  TempDir dir;
  writeImage(dir / "g.png", scene(40, 30));
  writeImage(dir / "c.png", scene(40, 30, 3));
  const char* lines[] = {
      "dilate g.png o.png --shape cross --size 5", "open c.png o.png --shape ellipse --border neutral",
      "close g.png o.png --border constant --border-value 9", "tophat g.png o.png", "gradient c.png o.png",
      "sobel g.png o.png --dx 0 --dy 1 --ksize 5", "harris g.png o.png --window 3",
      "floodfill c.png o.png --seed 12,10 --mode range --low 5 --high 5 --value 0 --connectivity 8"};
  for (const char* l : lines) {
    std::string args;
    // The loop runs once, binding w as a std::string copy of the line.
    for (std::string w : {std::string(l)}) {
      size_t p = 0;
      while (p < w.size()) {
        size_t q = w.find(' ', p);
        if (q == std::string::npos) q = w.size();
        std::string tok = w.substr(p, q - p);
        // Tokens longer than four characters that contain ".png" are file names and get the
        // temporary directory prefixed; options and numbers pass through unchanged.
        if (tok.size() > 4 && tok.find(".png") != std::string::npos) tok = dir / tok;
        args += tok + " ";
        p = q + 1;
      }
    }
    // Removing o.png first means the existence check proves this command wrote it, rather than an
    // earlier one.
    std::filesystem::remove(dir / "o.png");
    const auto r = runTool(args, dir);
    EXPECT_EQ(r.exitCode, 0) << l << ": " << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "o.png")) << l;
  }
}

TEST(ToolCommands, ErrorsNameTheCauseAndLeaveNoFiles) {
  TempDir dir;
  writeImage(dir / "g.png", scene(20, 10));
  struct Case {
    std::string args;
    int exitCode;
    std::string mentions;
  } cases[] = {
      {"gaussian " + dir / "missing.png" + " " + dir / "o.png", 1, "missing.png"},
      {"gaussian " + dir / "g.png" + " " + dir / "o.png" + " --kernel 4", 2, "--kernel"},
      {"gaussian " + dir / "g.png" + " " + dir / "o.png" + " --sigma abc", 2, "--sigma"},
      {"erode " + dir / "g.png" + " " + dir / "o.png" + " --size 0", 2, "--size"},
      {"floodfill " + dir / "g.png" + " " + dir / "o.png" + " --seed 20,3", 2, "--seed"},
      {"canny " + dir / "g.png" + " " + dir / "o.png" + " --low 9 --high 3", 2, "--high"},
      {"gaussian " + dir / "g.png", 2, "INPUT OUTPUT"},
      {"gaussian " + dir / "g.png" + " " + dir / "no-such-folder/o.png", 1, "o.png"},
  };
  for (const auto& c : cases) {
    const auto r = runTool(c.args, dir);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << " said: " << r.err;
    // Exactly one newline: every error is reported as a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one sentence: " << r.err;
  }
  // a 16-bit colour image is refused with a message naming the file
  { std::ofstream(dir / "deep.ppm", std::ios::binary) << "P6\n1 1\n65535\n" << std::string(6, '\0'); }
  const auto r = runTool("gaussian " + dir / "deep.ppm" + " " + dir / "o.png", dir);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("deep.ppm"), std::string::npos);
  // nothing but the input and the hand-made file was left behind
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
  // Only g.png and deep.ppm may exist. Any o.png left by a failing case would raise the count.
  EXPECT_EQ(files, 2u);
  // library statuses are reported by name
  try {
    // checkStatus must throw ProcessingError for a failing status, with the status's name in the
    // message. Reaching FAIL means it did not throw.
    checkStatus(oruStatusBadArgument, "the filter");
    FAIL();
  } catch (const ProcessingError& e) {
    EXPECT_NE(std::string(e.what()).find("oruStatusBadArgument"), std::string::npos);
  }
}

TEST(ToolCommands, DemoWritesEveryStageFromTheBuiltInPicture) {
  TempDir dir;
  // The demo needs no input; it uses its built-in picture and writes every stage into the out
  // folder.
  const auto r = runTool("demo --output " + dir / "out", dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* f : {"01-input.png", "02-gaussian.png", "03-canny.png", "04-gradient.png", "05-opened.png",
                        "06-labels.png", "07-corners.png", "contact-sheet.png"})
    EXPECT_TRUE(std::filesystem::exists(dir / (std::string("out/") + f))) << f;
  // The built-in picture is checked to be 512 pixels wide.
  EXPECT_EQ(readImage(dir / "out/01-input.png").width, 512);
  EXPECT_NE(r.out.find("Canny edges"), std::string::npos);
  EXPECT_NE(r.out.find("orucv ms"), std::string::npos);
}
