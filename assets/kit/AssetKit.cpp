/*
 * Turns pictures, sound samples and mesh data held in memory into files, and computes the seeded
 * noise behind the generated textures. Except for JPEG, which libjpeg streams row by row, each
 * writer builds the whole file in a byte vector through the Put helpers and hands it to WriteAll.
 * Values go out low byte first whatever the host, so the order and width of the Put calls are the
 * file format itself. Every failure found here ends in Fail, which exits the process, so callers
 * get no error code to check.
 */
#include "assets/kit/AssetKit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <jpeglib.h>

namespace assetkit {

namespace {

// A bijective 64-bit scrambler: neighbouring inputs give unrelated outputs. The constant added
// first keeps an input of 0 from staying 0. It serves both as the generator that fills the noise
// table and as the hash that looks values up in it.
std::uint64_t Mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, so neighbouring lattice cells join without
// a visible crease. For example 0.25 becomes 0.0625 * 2.5 = 0.156.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// The % operator keeps the sign of v, so -1 % 8 is -1 and has to be lifted to 7. The period must
// be positive.
int Wrap(int v, int period) {
    const int m = v % period;
    return m < 0 ? m + period : m;
}

// Never returns null. The error code of the folder creation is not looked at, because a folder
// that could not be made shows up as a failing fopen.
std::FILE* OpenForWriting(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) Fail("cannot write " + path);
    return f;
}

// fclose flushes the last buffered bytes, so a full disk may only show there; ferror catches the
// writes that failed earlier. This is why the callers need not check each write.
void Close(std::FILE* f, const std::string& path) {
    if (std::ferror(f) || std::fclose(f) != 0) Fail("cannot write " + path);
}

void PutBytes(std::vector<std::uint8_t>& out, const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}
// Shifting instead of copying memory fixes the byte order: 0xAARRGGBB is stored as BB GG RR AA,
// the order the picture formats below rely on.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutF32(std::vector<std::uint8_t>& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}
// A zero-terminated, zero-filled fixed-size string field.
void PutName(std::vector<std::uint8_t>& out, const std::string& s, std::size_t size) {
    // Equal length is refused too, since the terminating zero needs a byte: a field of 256 holds
    // at most 255 characters.
    if (s.size() >= size) Fail("name too long for its field: " + s);
    PutBytes(out, s.data(), s.size());
    out.insert(out.end(), size - s.size(), 0);
}

void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = OpenForWriting(path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    Close(f, path);
}

}  // namespace

// std::exit does not unwind the stack, so destructors of the callers' locals do not run.
void Fail(const std::string& message) {
    std::fprintf(stderr, "asset generator: %s\n", message.c_str());
    std::exit(1);
}

// ---------------------------------------------------------------------------------------------
// Noise

TileNoise::TileNoise(std::uint32_t seed) {
    mTable.resize(1 << 16);
    std::uint64_t state = seed;
    for (float& v : mTable) {
        state = Mix(state);
        // The top 24 bits fit a float's mantissa exactly, so the value stays below 1 and is never
        // rounded up to it.
        v = static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
    }
}

// Hashes a lattice point to one of the 65536 table entries. Wrapping first makes point `cells` the
// same as point 0, which is what makes the noise tile. `cells` is part of the key so that octaves
// do not repeat each other's values; the seed acts only through the table.
float TileNoise::Lattice(int x, int y, int cells) const {
    const std::uint64_t key = Mix(std::uint64_t(Wrap(x, cells)) << 32 | std::uint32_t(Wrap(y, cells) * 977 + cells));
    return mTable[key & 0xFFFF];
}

// Blends the four surrounding lattice values, so the result stays within their range. With 8
// cells, u = 0.95 gives x = 7.6: the left point is 7 and the right one, 8, wraps to 0.
float TileNoise::Value(float u, float v, int cells) const {
    const float x = u * cells, y = v * cells;
    // floor and not a plain cast, which would round -0.8 to 0 and leave a negative fraction for
    // Smooth.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float tx = Smooth(x - x0), ty = Smooth(y - y0);
    const float a = Lattice(x0, y0, cells), b = Lattice(x0 + 1, y0, cells);
    const float c = Lattice(x0, y0 + 1, cells), d = Lattice(x0 + 1, y0 + 1, cells);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

// Dividing by the summed weights keeps the result in the range of a single octave; three octaves
// weigh 1 + 0.5 + 0.25 = 1.75. Doubling a whole number of cells keeps every octave tileable. At
// least one octave is needed, or the division is 0 / 0.
float TileNoise::Fbm(float u, float v, int cells, int octaves) const {
    float sum = 0, amplitude = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += Value(u, v, cells) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        cells *= 2;
    }
    return sum / total;
}

Image GreyDetail(int size, const TileNoise& noise, int cells, int octaves, int amplitude) {
    std::vector<float> values(std::size_t(size) * size);
    double mean = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float n = noise.Fbm((x + 0.5f) / size, (y + 0.5f) / size, cells, octaves);
            // With amplitude 20, noise of 0.75 becomes +10 and noise of 0.25 becomes -10.
            values[std::size_t(y) * size + x] = (n - 0.5f) * 2.0f * amplitude;
            mean += values[std::size_t(y) * size + x];
        }
    }
    mean /= values.size();
    Image image(size, size);
    // A second pass, because the mean is known only after all pixels are computed. The shift comes
    // before rounding and before Grey clamps to 0..255.
    for (std::size_t i = 0; i < values.size(); ++i)
        image.pixels[i] = Grey(static_cast<int>(std::lround(128.0 + values[i] - mean)));
    return image;
}

// ---------------------------------------------------------------------------------------------
// Picture files

void WriteTga(const std::string& path, const Image& image) {
    std::vector<std::uint8_t> out;
    const std::uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     static_cast<std::uint8_t>(image.width), static_cast<std::uint8_t>(image.width >> 8),
                                     static_cast<std::uint8_t>(image.height), static_cast<std::uint8_t>(image.height >> 8),
                                     32, 8};  // 8 alpha bits, rows bottom to top
    PutBytes(out, header, sizeof header);
    // Image rows run top to bottom while the header announces a bottom origin, so the last row
    // goes first. Changing one without the other flips the picture.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) PutU32(out, image.At(x, y));  // B, G, R, A
    }
    WriteAll(path, out);
}

// Alpha is dropped. The standard error manager of libjpeg prints its message and exits on a fatal
// error, so no call here returns a failure.
void WriteJpeg(const std::string& path, const Image& image, int quality) {
    std::FILE* f = OpenForWriting(path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above, and they reset the quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(image.width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.At(x, y);
            row[std::size_t(x) * 3 + 0] = static_cast<JSAMPLE>(p >> 16);
            row[std::size_t(x) * 3 + 1] = static_cast<JSAMPLE>(p >> 8);
            row[std::size_t(x) * 3 + 2] = static_cast<JSAMPLE>(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Writes out the remaining compressed data, so it must come before the file is closed; libjpeg
    // leaves closing it to the caller.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Close(f, path);
}

void WriteDdsCube(const std::string& path, const std::vector<Image>& faces) {
    if (faces.size() != 6) Fail("a cube needs six faces: " + path);
    const int size = faces[0].width;
    for (const Image& face : faces) {
        // Comparing both sides with the first width also enforces square faces; the header has
        // room for just one size.
        if (face.width != size || face.height != size) Fail("cube faces differ in size: " + path);
    }
    std::vector<std::uint8_t> out;
    PutBytes(out, "DDS ", 4);
    PutU32(out, 124);                             // header size
    PutU32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
    PutU32(out, static_cast<std::uint32_t>(size));
    PutU32(out, static_cast<std::uint32_t>(size));
    PutU32(out, static_cast<std::uint32_t>(size) * 4);  // pitch
    PutU32(out, 0);                                     // depth
    PutU32(out, 0);                                     // mip count
    for (int i = 0; i < 11; ++i) PutU32(out, 0);        // reserved
    PutU32(out, 32);                                    // pixel format size
    PutU32(out, 0x40 | 0x1);                            // RGB with alpha
    PutU32(out, 0);
    PutU32(out, 32);
    // Masks for red, green, blue and alpha, matching the 0xAARRGGBB layout of Image, so pixels are
    // written unconverted.
    PutU32(out, 0x00FF0000u);
    PutU32(out, 0x0000FF00u);
    PutU32(out, 0x000000FFu);
    PutU32(out, 0xFF000000u);
    PutU32(out, 0x1000 | 0x8);    // texture, complex
    PutU32(out, 0x200 | 0xFC00);  // cube map with all six faces
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    for (const Image& face : faces) {
        for (std::uint32_t p : face.pixels) PutU32(out, p);
    }
    WriteAll(path, out);
}

// ---------------------------------------------------------------------------------------------
// Sound

void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int sampleRate) {
    std::vector<std::uint8_t> out;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    PutBytes(out, "RIFF", 4);
    // Counts all that follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the
    // data chunk's head, then the samples.
    PutU32(out, 36 + dataBytes);
    PutBytes(out, "WAVEfmt ", 8);
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 1);  // mono
    PutU32(out, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second, two per mono sample: a rate of 44100 gives 88200.
    PutU32(out, static_cast<std::uint32_t>(sampleRate) * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    PutBytes(out, "data", 4);
    PutU32(out, dataBytes);
    for (std::int16_t s : samples) PutU16(out, static_cast<std::uint16_t>(s));
    WriteAll(path, out);
}

// ---------------------------------------------------------------------------------------------
// Models and animations

void WriteSingleMeshModel(const std::string& path, const std::string& nodeName, const MeshData& mesh) {
    // The vertex limit keeps every vertex reachable by a 16-bit index, and the indices must form
    // whole triangles because the file stores their count divided by three.
    if (mesh.vertices.size() > 65535 || mesh.indices.size() % 3 != 0) Fail("bad mesh for " + path);
    std::vector<std::uint8_t> out;
    PutU32(out, 0x11111111u);
    PutU32(out, 102);
    // The one node: identity matrix, no bones, one mesh, no children.
    PutU32(out, 0x22222222u);
    PutName(out, nodeName, 256);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) PutF32(out, r == c ? 1.0f : 0.0f);
    }
    PutU32(out, 0);
    PutU32(out, 1);
    PutU32(out, 0);
    // The mesh with its material.
    PutU32(out, 0x44444444u);
    PutU32(out, static_cast<std::uint32_t>(mesh.vertices.size()));
    PutU32(out, static_cast<std::uint32_t>(mesh.indices.size() / 3));
    PutU32(out, 0);
    PutU32(out, 0x33333333u);
    PutName(out, mesh.materialName, 256);
    PutName(out, mesh.texture, 256);
    for (float c : mesh.rgba) PutF32(out, c);
    // Each vertex is eight floats, 32 bytes, written one by one so that the file does not depend
    // on the struct's memory layout.
    for (const Vertex& v : mesh.vertices) {
        for (float p : v.position) PutF32(out, p);
        for (float n : v.normal) PutF32(out, n);
        PutF32(out, v.u);
        PutF32(out, v.v);
    }
    for (std::uint16_t i : mesh.indices) PutU16(out, i);
    WriteAll(path, out);
}

// The file is five 32-bit values, 20 bytes, of which only the duration varies.
void WriteEmptyAnimation(const std::string& path, std::uint32_t durationMs) {
    std::vector<std::uint8_t> out;
    PutU32(out, 0xAAAAAAAAu);
    PutU32(out, 101);
    PutU32(out, durationMs);
    PutU32(out, 0);
    PutU32(out, 0);
    WriteAll(path, out);
}

void BleedIntoCutAway(Image& image) {
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0) return;
    std::vector<char> known(image.pixels.size());
    double sum[3] = {0, 0, 0};
    std::size_t kept = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Alpha 128 counts as kept, 127 as cut away.
        known[i] = (image.pixels[i] >> 24) >= 128;
        if (!known[i]) continue;
        ++kept;
        sum[0] += (image.pixels[i] >> 16) & 0xFF;
        sum[1] += (image.pixels[i] >> 8) & 0xFF;
        sum[2] += image.pixels[i] & 0xFF;
    }
    // Without a kept texel there is no colour to spread, and the mean below would divide by zero.
    if (kept == 0) return;
    // Ring by ring outwards from the kept texels: each unknown texel next to known ones takes
    // their mean colour; what no ring reaches takes the mean of all kept texels.
    for (int pass = 0; pass < 64; ++pass) {
        // New colours are collected and applied only after the scan. Written at once, they would
        // feed later texels of the same pass, and the result would lean in the scan direction.
        std::vector<std::pair<std::size_t, std::uint32_t>> grown;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::size_t i = std::size_t(y) * w + x;
                if (known[i]) continue;
                int n = 0, r = 0, g = 0, b = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const std::size_t j = std::size_t(ny) * w + nx;
                        if (!known[j]) continue;
                        ++n;
                        r += int((image.pixels[j] >> 16) & 0xFF);
                        g += int((image.pixels[j] >> 8) & 0xFF);
                        b += int(image.pixels[j] & 0xFF);
                    }
                }
                // The texel keeps its own alpha, so the outline of the cut-out does not move. The
                // mean is cut to a whole number: reds of 10 and 21 give 15.
                if (n > 0) grown.push_back({i, Argb(int(image.pixels[i] >> 24), r / n, g / n, b / n)});
            }
        }
        // As at least one texel was kept, an empty ring means that every texel is known by now.
        if (grown.empty()) break;
        for (const auto& [i, c] : grown) {
            image.pixels[i] = c;
            known[i] = 1;
        }
    }
    // The sums hold only the originally kept texels, not the filled ones. If only column 0 of a
    // wide picture is kept, the rings fill columns 1 to 64 and the rest takes this mean.
    const double k = 1.0 / double(kept);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (!known[i]) image.pixels[i] = Argb(int(image.pixels[i] >> 24), int(sum[0] * k), int(sum[1] * k), int(sum[2] * k));
    }
}

// The picture is taken by value, so the bleeding does not alter the caller's copy.
void WriteCutOutTga(const std::string& path, Image image) {
    BleedIntoCutAway(image);
    WriteTga(path, image);
}

}  // namespace assetkit
