/*
 * Decodes PNG bytes with libpng's simplified memory API into an RgbaImage after first checking the
 * 8-byte PNG signature, a check the icon loader also calls on its own.
 */
#include "png_decode.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace kova_images {
namespace {

// The deleter only releases libpng's read state; the png_image itself lives on the stack.
struct PngImageFree {
  void operator()(png_image* image) const { png_image_free(image); }
};

}  // namespace

bool has_png_signature(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return bytes.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

fw::Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) {
  if (!has_png_signature(bytes)) {
    return fw::make_error("not a PNG image");
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Frees libpng's read state on every path, also after an error.
  std::unique_ptr<png_image, PngImageFree> guard(&image);
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return fw::make_error(std::string("cannot read PNG: ") + image.message);
  }
  // Set after the header is read so finish_read converts any colour type to 8-bit RGBA.
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = image.width;
  out.height = image.height;
  // Sized from width, height and the RGBA format; the row stride of 0 passed to finish_read means
  // rows packed without padding.
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    return fw::make_error(std::string("cannot decode PNG: ") + image.message);
  }
  return out;
}

}  // namespace kova_images
