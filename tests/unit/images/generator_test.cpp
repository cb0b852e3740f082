// The generator refuses icon files that would compile in a wrong image: a
// wrong size, a translucent pixel, a first icon image that is not a PNG, or a
// damaged icon directory. Fixtures are made here, each with a single fault.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiled_images.hpp"
#include "support/files.hpp"
#include "support/temp_folder.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One pixel whose alpha differs from the default 255.
struct Translucent {
  std::uint32_t x, y;
  std::uint8_t alpha;
};

// Encodes a width × height RGBA PNG in memory, every pixel one opaque colour except the listed
// ones.
Bytes encode_png(std::uint32_t width, std::uint32_t height, std::vector<Translucent> translucent = {}) {
  std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 30;
    rgba[i + 1] = 27;
    rgba[i + 2] = 75;
    rgba[i + 3] = 255;
  }
  // Each RGBA pixel takes four bytes and alpha is the last: pixel (5, 7) in a 32-wide image sets
  // byte (7 × 32 + 5) × 4 + 3 = 919.
  for (const auto& t : translucent) rgba[(std::size_t{t.y} * width + t.x) * 4 + 3] = t.alpha;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Called first without a buffer to learn the size, then again to write into a buffer of that
  // size.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

struct IcoImage {
  std::uint8_t side;  // as the directory states it; 0 means 256
  Bytes data;
};

// Builds an icon file from a 6-byte header (reserved, type, count), 16-byte directory entries, and
// the image data laid out after them in order.
Bytes make_ico(const std::vector<IcoImage>& images, std::uint16_t type = 1) {
  // Every number is written little-endian.
  auto put16 = [](Bytes& b, unsigned v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
  auto put32 = [&](Bytes& b, std::uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
  };
  Bytes out;
  put16(out, 0);
  put16(out, type);
  put16(out, static_cast<unsigned>(images.size()));
  // The first image starts right after the directory: two images put it at 6 + 2 × 16 = 38.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const auto& image : images) {
    // Width and height both come from side, followed by two zero bytes.
    out.insert(out.end(), {image.side, image.side, 0, 0});
    // Planes 1 and 32 bits per pixel, then the data size and offset.
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<std::uint32_t>(image.data.size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(image.data.size());
  }
  for (const auto& image : images) out.insert(out.end(), image.data.begin(), image.data.end());
  return out;
}

// Copies the bytes with one of them changed, to damage a fixture at a single place.
Bytes with_byte(Bytes b, std::size_t at, std::uint8_t value) {
  b[at] = value;
  return b;
}

struct Case {
  const char* name;
  Bytes file;
  const char* error;  // part of the expected message; nullptr when accepted
};

// Runs every case through the loader; a null error means it must load, otherwise the message must
// contain that text.
void check_cases(const std::vector<Case>& cases,
                 fw::Result<kova_images::RgbaImage> (*load)(std::span<const std::uint8_t>)) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = load(c.file);
    if (c.error == nullptr) {
      EXPECT_TRUE(result) << result.error().message;
    } else {
      ASSERT_FALSE(result);
      EXPECT_NE(result.error().message.find(c.error), std::string::npos) << result.error().message;
    }
  }
}

TEST(ImageGenerator, WindowIconMustBeAnOpaque32PixelPngFirstInTheIconFile) {
  const Bytes good = make_ico({{32, encode_png(32, 32)}, {16, encode_png(16, 16)}});
  // Sixteen bytes that do not start with the PNG signature.
  const Bytes bmp_header = {40, 0, 0, 0, 32, 0, 0, 0, 64, 0, 0, 0, 1, 0, 32, 0};
  check_cases(
      {
          {"opaque 32 first", good, nullptr},
          {"one translucent pixel", make_ico({{32, encode_png(32, 32, {{5, 7, 254}})}}), "pixel (5, 7) is not opaque"},
          {"a 16 pixel image first", make_ico({{16, encode_png(16, 16)}, {32, encode_png(32, 32)}}),
           "image is 16x16, expected 32x32"},
          {"first image stored as BMP", make_ico({{32, bmp_header}}), "not stored as PNG"},
          {"directory size disagrees", make_ico({{48, encode_png(32, 32)}}), "directory says 48x48"},
          {"damaged PNG", make_ico({{32, with_byte(encode_png(32, 32), 12, 'X')}}), "cannot read PNG"},
          {"a cursor file", make_ico({{32, encode_png(32, 32)}}, 2), "bad header"},
          {"no images", make_ico({}), "holds no image"},
          {"image past the end", with_byte(good, 18, 0xff), "outside the file"},
          {"shorter than the header", Bytes{0, 0, 1}, "shorter than its header"},
      },
      kova_images::load_window_icon);
}

TEST(ImageGenerator, TrayImageMustBeAnOpaque512PixelPng) {
  check_cases(
      {
          {"opaque 512", encode_png(512, 512), nullptr},
          {"last pixel translucent", encode_png(512, 512, {{511, 511, 0}}), "pixel (511, 511) is not opaque"},
          {"one column short", encode_png(511, 512), "image is 511x512, expected 512x512"},
          {"not a PNG", make_ico({{0, encode_png(256, 256)}}), "not a PNG image"},
      },
      kova_images::load_tray_image);
}

// The generator as the build runs it: a bad input fails the step and leaves
// no generated source behind, not even an earlier one.
TEST(ImageGenerator, ExecutableFailsTheBuildStepOnABadImage) {
  // The generator binary's path comes from KOVA_IMAGE_GEN at compile time.
  const kova_test::TempFolder folder("kova-image-gen-test");
  const std::filesystem::path& dir = folder.path();
  auto write = [&](const char* name, const Bytes& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return (dir / name).string();
  };
  const std::string ico = write("icon.ico", make_ico({{32, encode_png(32, 32)}}));
  const std::string good_png = write("good.png", encode_png(512, 512));
  const std::string bad_png = write("bad.png", encode_png(512, 512, {{100, 200, 128}}));
  const std::string out = (dir / "images.cpp").string();
  auto run = [&](const std::string& tray) {
    // Every path is single-quoted for the shell, and the generator's error output is discarded.
    const std::string command = std::string("'") + KOVA_IMAGE_GEN + "' --window-icon '" + ico + "' --tray-image '" +
                                tray + "' --output '" + out + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // A run ended by a signal counts as -1, not as success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  ASSERT_EQ(run(good_png), 0);
  const std::string source = kova_test::read_file(out);
  // 1048576 is 512 × 512 × 4, the RGBA bytes of the tray image.
  EXPECT_NE(source.find("static_assert(sizeof(kTrayImagePixels) == 1048576 + 1);"), std::string::npos);

  // The earlier good run left images.cpp behind; the failed run must remove it.
  EXPECT_NE(run(bad_png), 0);
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
