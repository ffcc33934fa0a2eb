// JPEG (libjpeg-turbo) and PNG (libpng) decoding and encoding.
//
// Both libraries report fatal errors through longjmp. Everything the error path must clean up
// is created before setjmp, and no object with a destructor is created between setjmp and a
// library call that may jump.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include "platform/image/Image_local.h"

namespace img {

using namespace detail;

// ---------------------------------------------------------------------------------------------
// JPEG

namespace {

struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Corrupt-data warnings are many and harmless; the picture is shown as far as it decodes.
void JpegQuiet(j_common_ptr, int) {}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    out = Image{};
    if (!data || size < 4) return Fail(error, "JPEG data is cut short");
    jpeg_decompress_struct info{};
    JpegError err{};
    Image image;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegFail;
    err.base.emit_message = JpegQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        if (error) *error = err.message;
        out = Image{};
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Even a flat picture costs a few bits per 8 x 8 block; a file far smaller than that for
    // its size is damaged, and no memory is taken for it.
    const bool plausible = static_cast<std::uint64_t>(info.image_width) * info.image_height <= static_cast<std::uint64_t>(size) * 1024;
    if (!SizeAllowed(info.image_width, info.image_height) || !plausible || info.jpeg_color_space == JCS_CMYK ||
        info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return Fail(error, "JPEG size or colour space not supported");
    }
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.texels.assign(static_cast<std::size_t>(image.width) * image.height, 0xFF000000u);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&image.At(0, static_cast<int>(info.output_scanline)));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // BGRA bytes in memory are 0xAARRGGBB texels on this little-endian machine; the extra
    // byte libjpeg writes is 0xFF.
    out = std::move(image);
    return true;
}

std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality) {
    std::vector<std::uint8_t> result;
    if (image.Empty()) return result;
    jpeg_compress_struct info{};
    JpegError err{};
    unsigned char* buffer = nullptr;
    unsigned long bytes = 0;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegFail;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &bytes);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(image.texels.data() + static_cast<std::size_t>(info.next_scanline) * image.width));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    result.assign(buffer, buffer + bytes);
    std::free(buffer);
    return result;
}

// ---------------------------------------------------------------------------------------------
// PNG

namespace {

struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > src->size - src->at) png_error(png, "PNG data is cut short");
    std::memcpy(out, src->data + src->at, count);
    src->at += count;
}

void PngWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void PngFlush(png_structp) {}

void PngFail(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message;
    png_longjmp(png, 1);
}

void PngWarn(png_structp, png_const_charp) {}

}  // namespace

namespace {

// The reading, which libpng leaves by longjmp on any error. Its frame holds no object with a
// destructor (the picture and the row table are the caller's), so an optimising build keeps
// nothing of them only in registers across the jump.
bool ReadPng(png_structp png, png_infop info, std::size_t size, Image* image, std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!SizeAllowed(width, height)) png_error(png, "PNG size out of range");
    // Deflate shrinks at most about 1032 to 1: rows that could not fit in the file are damage,
    // found before the picture's memory is taken.
    const std::uint64_t rawBytes = static_cast<std::uint64_t>(height) * (1 + png_get_rowbytes(png, info));
    if (rawBytes > static_cast<std::uint64_t>(size) * 1100) png_error(png, "PNG data too short for its size");
    const int colorType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (png_get_bit_depth(png, info) < 8) png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) png_error(png, "PNG row layout");
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->texels.assign(static_cast<std::size_t>(width) * height, 0);
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        (*rows)[y] = reinterpret_cast<png_bytep>(&image->At(0, static_cast<int>(y)));
    }
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    out = Image{};
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return Fail(error, "not a PNG file");
    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, PngFail, PngWarn);
    if (!png) return Fail(error, "out of memory");
    png_infop info = png_create_info_struct(png);
    PngSource source{data, size, 0};
    Image image;
    std::vector<png_bytep> rows;
    bool read = false;
    if (info) {
        png_set_read_fn(png, &source, PngRead);
        read = ReadPng(png, info, size, &image, &rows);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!read) {
        if (error) *error = message.empty() ? "PNG decoding failed" : message;
        return false;
    }
    out = std::move(image);
    return true;
}

std::vector<std::uint8_t> EncodePng(const Image& image, bool withAlpha) {
    std::vector<std::uint8_t> result;
    if (image.Empty()) return result;
    std::string message;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, PngFail, PngWarn);
    if (!png) return result;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &result, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height; ++y) rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(const_cast<std::uint32_t*>(image.texels.data() + static_cast<std::size_t>(y) * image.width));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return result;
}

}  // namespace img
