// The compiled-in images and the committed icon files they come from. The
// icon files are decoded here with gdk-pixbuf, independently of the libpng
// decoder the generator uses.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/generated_images.hpp"
#include "support/files.hpp"
#include "ico_directory.hpp"

namespace {

const std::filesystem::path kIcons = KOVA_ICONS_DIR;

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  return kova_test::read_bytes(path);
}

struct PixbufUnref {
  void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

struct Decoded {
  int width = 0;
  int height = 0;
  bool rgba8 = false;  // 8 bits a channel with alpha
  std::vector<std::uint8_t> rgba;  // rows packed, no padding
};

Decoded decode_with_pixbuf(const std::vector<std::uint8_t>& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) &&
            gdk_pixbuf_loader_close(loader, &error);
  Decoded out;
  if (!ok) {
    ADD_FAILURE() << "gdk-pixbuf: " << (error ? error->message : "unknown error");
    if (error) g_error_free(error);
    g_object_unref(loader);
    return out;
  }
  Pixbuf pixbuf(GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader))));
  g_object_unref(loader);
  out.width = gdk_pixbuf_get_width(pixbuf.get());
  out.height = gdk_pixbuf_get_height(pixbuf.get());
  const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  out.rgba8 = gdk_pixbuf_get_has_alpha(pixbuf.get()) && gdk_pixbuf_get_bits_per_sample(pixbuf.get()) == 8 &&
              channels == 4;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      out.rgba.insert(out.rgba.end(), {p[0], p[1], p[2], channels == 4 ? p[3] : guchar{255}});
    }
  }
  return out;
}

// Index of the first pixel whose alpha is not 255, or -1.
long first_translucent(const std::uint8_t* rgba, std::size_t bytes) {
  for (std::size_t i = 3; i < bytes; i += 4) {
    if (rgba[i] != 255) return static_cast<long>(i / 4);
  }
  return -1;
}

TEST(CompiledImages, HaveTheirSizesAndAreOpaque) {
  struct Case {
    const char* name;
    fw::Image image;
    std::uint32_t side;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"window icon", kova_config::window_icon(), 32, 4096},
      {"tray image", kova_config::tray_image(), 512, 1048576},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.image.rgba, nullptr);
    EXPECT_EQ(c.image.width, c.side);
    EXPECT_EQ(c.image.height, c.side);
    ASSERT_EQ(c.image.byte_count(), c.bytes);
    EXPECT_EQ(first_translucent(c.image.rgba, c.image.byte_count()), -1);
  }
}

TEST(CompiledImages, MatchTheirSourceFilesPixelForPixel) {
  const auto ico = read_file(kIcons / "icon.ico");
  ASSERT_GE(ico.size(), 22u);
  // The first directory entry, read by hand: size at byte 14, offset at 18.
  const auto le32 = [&](std::size_t at) {
    return std::uint32_t{ico[at]} | std::uint32_t{ico[at + 1]} << 8 | std::uint32_t{ico[at + 2]} << 16 |
           std::uint32_t{ico[at + 3]} << 24;
  };
  const std::uint32_t size = le32(14);
  const std::uint32_t offset = le32(18);
  ASSERT_LE(std::uint64_t{offset} + size, ico.size());
  const std::vector<std::uint8_t> first_image(ico.begin() + offset, ico.begin() + offset + size);

  struct Case {
    const char* name;
    fw::Image compiled;
    Decoded source;
  };
  const Case cases[] = {
      {"window icon from the first image of icon.ico", kova_config::window_icon(), decode_with_pixbuf(first_image)},
      {"tray image from icon.png", kova_config::tray_image(), decode_with_pixbuf(read_file(kIcons / "icon.png"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(static_cast<std::uint32_t>(c.source.width), c.compiled.width);
    ASSERT_EQ(static_cast<std::uint32_t>(c.source.height), c.compiled.height);
    ASSERT_EQ(c.source.rgba.size(), c.compiled.byte_count());
    EXPECT_EQ(std::memcmp(c.source.rgba.data(), c.compiled.rgba, c.source.rgba.size()), 0);
  }
}

TEST(IconFile, HoldsSixPngImagesInTheResourceOrder) {
  const auto ico = read_file(kIcons / "icon.ico");
  auto entries = kova_images::read_ico_directory(ico);
  ASSERT_TRUE(entries) << entries.error().message;
  const std::uint32_t expected_sides[] = {32, 16, 24, 48, 64, 256};
  ASSERT_EQ(entries->size(), std::size(expected_sides));
  for (std::size_t i = 0; i < entries->size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    const auto& e = (*entries)[i];
    EXPECT_EQ(e.width, expected_sides[i]);
    EXPECT_EQ(e.height, expected_sides[i]);
    EXPECT_EQ(e.bit_count, 32);
    const auto bytes = kova_images::ico_image_bytes(ico, e);
    const std::vector<std::uint8_t> png(bytes.begin(), bytes.end());
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0) << "not stored as PNG";
    const Decoded d = decode_with_pixbuf(png);
    EXPECT_EQ(d.width, static_cast<int>(expected_sides[i]));
    EXPECT_EQ(d.height, static_cast<int>(expected_sides[i]));
    EXPECT_TRUE(d.rgba8) << "not 32 bits a pixel";
    EXPECT_EQ(first_translucent(d.rgba.data(), d.rgba.size()), -1);
  }
}

TEST(IconFile, PackagingPngsHaveTheirSizesAndAreOpaque) {
  struct Case {
    const char* file;
    int side;
  };
  const Case cases[] = {{"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}, {"icon.png", 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded d = decode_with_pixbuf(read_file(kIcons / c.file));
    EXPECT_EQ(d.width, c.side);
    EXPECT_EQ(d.height, c.side);
    EXPECT_TRUE(d.rgba8);
    EXPECT_EQ(first_translucent(d.rgba.data(), d.rgba.size()), -1);
  }
}

}  // namespace
