#pragma once

// The toolkit of the data generators: an ARGB picture, seeded tileable noise, and writers for
// the file formats the program loads (TGA, JPEG, DDS cube, WAV, and the model and animation
// files). Generators are build-time programs: a failure to write ends them with a message.
// Everything is deterministic for a given seed, so the package is reproducible.

#include <cstdint>
#include <string>
#include <vector>

namespace assetkit {

// 0xAARRGGBB pixels, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0xFF000000u) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    std::uint32_t& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

inline std::uint32_t Argb(int a, int r, int g, int b) {
    auto c = [](int v) { return std::uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}
inline std::uint32_t Grey(int v) { return Argb(255, v, v, v); }

// Tileable value noise in 0..1: `cells` lattice cells across the period, so that the noise at
// x and x + 1 (in units of the picture) is the same. fBm sums `octaves` octaves, each with
// twice the cells and half the amplitude, normalised back to 0..1.
class TileNoise {
public:
    explicit TileNoise(std::uint32_t seed);
    float Value(float u, float v, int cells) const;
    float Fbm(float u, float v, int cells, int octaves) const;

private:
    float Lattice(int x, int y, int cells) const;
    std::vector<float> mTable;
};

// A grey picture around 128: `noise` in 0..1 per pixel mapped to 128 +- amplitude, then
// shifted so that its mean is exactly 128 (detail textures multiply around grey).
Image GreyDetail(int size, const TileNoise& noise, int cells, int octaves, int amplitude);

// Gives the texels of a cut-out that are cut away (alpha below 128) the colour of the nearest
// kept texels, alpha untouched. The program's mips average colour regardless of alpha, so a
// cut-out painted on black darkens towards black with every level and reads as a silhouette
// at a distance.
void BleedIntoCutAway(Image& image);
// A cut-out picture written as a TGA after BleedIntoCutAway.
void WriteCutOutTga(const std::string& path, Image image);

// Writers. Parent folders are created. Each ends the program with a message on failure.
void WriteTga(const std::string& path, const Image& image);  // 32-bit with alpha
void WriteJpeg(const std::string& path, const Image& image, int quality);
// Faces in the order +X -X +Y -Y +Z -Z, square, equal sizes; A8R8G8B8 without mips.
void WriteDdsCube(const std::string& path, const std::vector<Image>& faces);
// Mono 16-bit PCM.
void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int sampleRate);

// Model file: one node holding one mesh with one solid-colour or textured material.
struct Vertex {
    float position[3];
    float normal[3];
    float u, v;
};
struct MeshData {
    std::string materialName;
    std::string texture;  // package name, empty for a solid colour
    float rgba[4] = {1, 1, 1, 1};
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;  // three per triangle, front faces clockwise
};
void WriteSingleMeshModel(const std::string& path, const std::string& nodeName, const MeshData& mesh);
// Animation file without tracks.
void WriteEmptyAnimation(const std::string& path, std::uint32_t durationMs);

// Ends the generator with a message.
[[noreturn]] void Fail(const std::string& message);

}  // namespace assetkit
