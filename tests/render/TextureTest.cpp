// Textures: loading each format with its fallbacks, the colour key, the size rules, alpha
// detection, the mip alpha ramp and the grey fade, locks, saving, and cube textures.

#include <cstring>

#include "platform/gpu/TextureLoad.h"
#include "tests/render/HwTestSupport.h"

namespace {

using namespace hwtest;

// Encodes generated pictures into the test's data store, loads them with render::GetTexture and
// compares size, format, flags, texels and log lines with values worked out beforehand. Texels are
// read back through the texture's own Lock and Unlock, level by level. Loaded textures are cached
// by name, so a file has to be added before its name is first requested, and later requests see
// changes made to the cached object. The final tests cover cube textures, the shared defaults and
// the cases that end the process.
class TextureTest : public HwFixture {
protected:
    void Add(const std::string& name, const std::vector<std::uint8_t>& bytes) { data.files->Add(name, Bytes(bytes)); }

    // Level `level` of a texture as 0xAARRGGBB texels.
    std::vector<std::uint32_t> Texels(Texture& t, int level = 0) {
        gpu::SurfaceDesc desc;
        t.GetGpuTexture()->GetLevelDesc(static_cast<std::uint32_t>(level), desc);
        int pitch = 0;
        const std::uint8_t* bits = t.Lock(Texture::kLockReadOnly, &pitch, level);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(desc.width) * desc.height);
        // Copies row by row because the pitch may exceed width * 4. The four bytes per texel limit
        // this helper to the 32-bit formats.
        for (std::uint32_t y = 0; y < desc.height; ++y) std::memcpy(&out[y * desc.width], bits + y * pitch, desc.width * 4);
        t.Unlock(level);
        return out;
    }

    gpu::Format FormatOf(Texture& t) {
        gpu::SurfaceDesc desc;
        t.GetGpuTexture()->GetLevelDesc(0, desc);
        return desc.format;
    }
};

// Red grows with x and green with y, so (3, 2) is 0xFF181040 and a swapped row, column or channel
// shows up. Beyond 32 texels a side the values carry into the next channel, but alpha stays 255.
img::Image Pattern(int w, int h) {
    img::Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) image.At(x, y) = 0xFF000000u | static_cast<std::uint32_t>((x * 8) << 16 | (y * 8) << 8 | 0x40);
    }
    return image;
}

// Every decoder, with the format the name asks for: A8R8G8B8 for TGA only.
TEST_F(TextureTest, LoadsEveryFormat) {
    const img::Image picture = Pattern(16, 8);
    img::Image withAlpha = picture;
    withAlpha.At(3, 2) = 0x80FF0000u;
    Add("data\\t\\a.bmp", img::EncodeBmp24(picture));
    Add("data\\t\\a.tga", img::EncodeTga32(withAlpha));
    Add("data\\t\\a.png", img::EncodePng(picture, false));
    Add("data\\t\\a.jpg", img::EncodeJpeg(picture, 100));
    Add("data\\t\\a.dds", img::EncodeDds({picture}, false));
    // exact is false for JPEG, which is lossy. The TGA is stored as a.tga and requested as a.TGA,
    // so both the lookup and the choice of format must ignore case.
    struct Case {
        const char* name;
        gpu::Format format;
        bool exact;
        bool transparent;
    } cases[] = {
        {"data\\t\\a.bmp", gpu::FMT_X8R8G8B8, true, false}, {"data\\t\\a.TGA", gpu::FMT_A8R8G8B8, true, true},
        {"data\\t\\a.png", gpu::FMT_X8R8G8B8, true, false}, {"data\\t\\a.jpg", gpu::FMT_X8R8G8B8, false, false},
        {"data\\t\\a.dds", gpu::FMT_X8R8G8B8, true, false},
    };
    for (const Case& c : cases) {
        Texture* t = render::GetTexture(c.name);
        ASSERT_EQ(t->Width(), 16) << c.name;
        EXPECT_EQ(t->Height(), 8) << c.name;
        EXPECT_EQ(FormatOf(*t), c.format) << c.name;
        // 16 x 8 halves to 8 x 4, 4 x 2, 2 x 1 and 1 x 1, giving five levels with the first.
        EXPECT_EQ(t->GetLevelCount(), 5) << c.name;
        EXPECT_EQ(t->HasTransparency(), c.transparent) << c.name;
        const auto texels = Texels(*t);
        const img::Image& want = c.transparent ? withAlpha : picture;
        for (std::size_t i = 0; i < texels.size(); ++i) {
            if (c.exact) {
                ASSERT_EQ(texels[i], want.texels[i]) << c.name << " texel " << i;
            } else {
                // JPEG colours may be off by up to 24 per channel. The loop stops before bit 24,
                // so alpha is not compared.
                for (int shift = 0; shift < 24; shift += 8) {
                    const int got = static_cast<int>((texels[i] >> shift) & 0xFF), w = static_cast<int>((want.texels[i] >> shift) & 0xFF);
                    ASSERT_LE(std::abs(got - w), 24) << c.name << " texel " << i;
                }
            }
        }
    }
    // A failed decoder would quietly supply the default picture, so the log must show that no load
    // fell back.
    EXPECT_EQ(log.Text().find("not found"), std::string::npos);
}

// The extension decides: a name that only contains ".tga" is not a TGA.
TEST_F(TextureTest, FormatFollowsTheExtension) {
    Add("data\\t\\x.tga.jpg", img::EncodeJpeg(Pattern(8, 8), 90));
    EXPECT_EQ(FormatOf(*render::GetTexture("data\\t\\x.tga.jpg")), gpu::FMT_X8R8G8B8);
}

// Transparent textures load colour-keyed: opaque magenta becomes transparent black; other
// textures keep magenta.
TEST_F(TextureTest, MagentaKeyForTransparentTextures) {
    img::Image picture = Pattern(8, 8);
    picture.At(2, 2) = 0xFFFF00FFu;
    // A 24-bit BMP carries no alpha, so the transparency found below can come only from the colour
    // key. The TGA has an alpha channel that is 255 throughout and serves as the unkeyed
    // counterpart.
    Add("data\\t\\key.bmp", img::EncodeBmp24(picture));
    Add("data\\t\\plain.tga", img::EncodeTga32(picture));
    Texture* keyed = render::GetTexture("data\\t\\key.bmp", true);
    EXPECT_EQ(FormatOf(*keyed), gpu::FMT_A8R8G8B8);
    EXPECT_TRUE(keyed->HasTransparency());
    EXPECT_EQ(Texels(*keyed)[2 * 8 + 2], 0u);
    EXPECT_EQ(Texels(*keyed)[0], picture.texels[0]);
    Texture* plain = render::GetTexture("data\\t\\plain.tga");
    EXPECT_FALSE(plain->HasTransparency());
    EXPECT_EQ(Texels(*plain)[2 * 8 + 2], 0xFFFF00FFu);
    // Asked again as transparent, the cached texture loses its magenta.
    EXPECT_EQ(render::GetTexture("data\\t\\plain.tga", true), plain);
    // The request for a transparent version alters the cached object in place, so code already
    // holding this pointer sees the change too.
    EXPECT_TRUE(plain->HasTransparency());
    EXPECT_EQ(Texels(*plain)[2 * 8 + 2] >> 24, 0u);
}

// Sides become powers of two from 4 to 512.
TEST_F(TextureTest, SizeRules) {
    // Rounding up to a power of two happens first and is not logged: 3 x 3 becomes 4 x 4 silently.
    // Clamping to 4..512 follows and is logged with the rounded size, so 600 x 300 is reported as
    // 1024 x 512 going to 512 x 512. 2 x 1 is already made of powers of two, so its growth to 4 x
    // 4 is a clamp and gets a line.
    struct Case {
        int w, h;
        int wantW, wantH;
        const char* logged;  // null: no resize line
    } cases[] = {
        {1024, 256, 512, 256, "Resizing data\\t\\s0.png from 1024x256 to 512x256"},
        {512, 512, 512, 512, nullptr},
        {600, 300, 512, 512, "Resizing data\\t\\s2.png from 1024x512 to 512x512"},
        {3, 3, 4, 4, nullptr},
        {2, 1, 4, 4, "Resizing data\\t\\s4.png from 2x1 to 4x4"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string name = "data\\t\\s" + std::to_string(i++) + ".png";
        Add(name, img::EncodePng(Pattern(c.w, c.h), false));
        // The log keeps growing through the loop. Remembering its length separates a resize line
        // of this load from one left by an earlier case.
        const int before = static_cast<int>(log.Lines().size());
        Texture* t = render::GetTexture(name);
        EXPECT_EQ(t->Width(), c.wantW) << name;
        EXPECT_EQ(t->Height(), c.wantH) << name;
        const auto lines = log.Lines();
        const bool resized = static_cast<int>(lines.size()) > before && lines.back().rfind("Resizing", 0) == 0;
        if (c.logged) {
            EXPECT_TRUE(log.Has(c.logged)) << name;
        } else {
            EXPECT_FALSE(resized) << name;
        }
        EXPECT_EQ(FormatOf(*t), gpu::FMT_X8R8G8B8);
    }
}

TEST_F(TextureTest, AlphaDetection) {
    img::Image opaque = Pattern(8, 8);
    img::Image almost = opaque;
    // One texel, the last, drops to alpha 254. Detection has to scan to the end and treat anything
    // below 255 as transparent.
    almost.At(7, 7) = (almost.At(7, 7) & 0x00FFFFFFu) | 0xFE000000u;
    Add("data\\t\\opaque.tga", img::EncodeTga32(opaque));
    Add("data\\t\\almost.tga", img::EncodeTga32(almost));
    EXPECT_FALSE(render::GetTexture("data\\t\\opaque.tga")->HasTransparency());
    EXPECT_TRUE(render::GetTexture("data\\t\\almost.tga")->HasTransparency());
    // No texel is written before the detection, and the 4-bit alpha texture still has to be
    // reported as transparent.
    Texture* t = render::CreateTexture("made4444", 4, 4, gpu::FMT_A4R4G4B4);
    t->DetectAlpha();
    EXPECT_TRUE(t->HasTransparency());
}

// The terrain detail ramp: 0, 141, 226, 255 over four levels, colours kept; once only.
TEST_F(TextureTest, MipAlphaRamp) {
    Add("data\\t\\ramp.jpg", img::EncodeJpeg(Pattern(8, 8), 95));
    Texture* t = render::GetTexture("data\\t\\ramp.jpg");
    ASSERT_EQ(t->GetLevelCount(), 4);
    // Saved before the ramp, because SetMipAlphaRamp converts the texture to a format with alpha
    // and the colours must survive that.
    const std::uint32_t colourBefore = Texels(*t)[9] & 0xFFFFFF;
    t->SetMipAlphaRamp();
    EXPECT_EQ(FormatOf(*t), gpu::FMT_A8R8G8B8);
    // The numbers fit 255 * (1 - (1 - t)^2) with t = level / 3, rounded down: t = 1/3 gives 255 *
    // 5/9 = 141 and t = 2/3 gives 255 * 8/9 = 226.
    const std::uint32_t alphas[4] = {0, 141, 226, 255};
    for (int level = 0; level < 4; ++level) {
        for (std::uint32_t texel : Texels(*t, level)) ASSERT_EQ(texel >> 24, alphas[level]) << "level " << level;
    }
    EXPECT_EQ(Texels(*t)[9] & 0xFFFFFF, colourBefore);
    EXPECT_EQ(t->Flags() & (Texture::kTransparent | Texture::kAlphaRamped | Texture::kFadedToGrey),
              Texture::kTransparent | Texture::kAlphaRamped);
    // A texture of one level gets level 0's value, without dividing by zero.
    Texture* single = render::CreateTexture("single", 4, 4, gpu::FMT_A8R8G8B8, 1);
    single->SetMipAlphaRamp();
    EXPECT_EQ(Texels(*single)[0] >> 24, 0u);
    // The fade by the ramp also has to cope with a single level, where there is no level range to
    // divide by.
    single->FadeMipsToGrey(true);
    EXPECT_EQ(single->Flags() & Texture::kFadedToGrey, Texture::kFadedToGrey);
}

// The grey fade: each colour pulled toward 128 by 89/256, or by the ramp (full at level 0).
TEST_F(TextureTest, FadeMipsToGrey) {
    img::Image picture(8, 8, 0xFFE41C80u);  // 228, 28, 128
    Add("data\\t\\fade.png", img::EncodePng(picture, false));
    Add("data\\t\\ramped.png", img::EncodePng(picture, false));
    Texture* flat = render::GetTexture("data\\t\\fade.png");
    // A channel's distance from 128 is scaled by 89/256 and rounded down: 228 is 100 above, 8900 /
    // 256 gives 34, hence 162; 28 is 100 below, which rounds to -35, hence 93. 128 does not move.
    // Without the ramp each level gets the same result.
    flat->FadeMipsToGrey(false);
    for (int level = 0; level < 4; ++level) EXPECT_EQ(Texels(*flat, level)[0] & 0xFFFFFF, 0xA25D80u) << level;  // 162, 93, 128
    Texture* ramped = render::GetTexture("data\\t\\ramped.png");
    ramped->SetMipAlphaRamp();
    // Fading by the ramp replaces the alpha ramp: the texture returns to a format without alpha
    // and drops the transparent and ramped flags. SetMipAlphaRamp therefore comes first.
    ramped->FadeMipsToGrey(true);
    EXPECT_EQ(FormatOf(*ramped), gpu::FMT_X8R8G8B8);
    EXPECT_EQ(ramped->Flags() & (Texture::kTransparent | Texture::kAlphaRamped | Texture::kFadedToGrey), Texture::kFadedToGrey);
    // Levels 0..3: e = 255, 170, 85, 0.
    const std::uint32_t want[4] = {0xE31C80u, 0xC23D80u, 0xA15E80u, 0x808080u};
    // The distance is scaled by e/256, rounded down. At level 1 red is 128 + 100 * 170 / 256 = 194
    // = 0xC2 and green is 128 - 67 = 61 = 0x3D. At level 0, 255/256 is just short of 1, so red
    // loses one step, 228 to 227. Level 3 is plain grey.
    for (int level = 0; level < 4; ++level) EXPECT_EQ(Texels(*ramped, level)[0] & 0xFFFFFF, want[level]) << level;
    // Unloading forgets the fade; the next load may fade again.
    ramped->Unload();
    EXPECT_EQ(ramped->Flags() & Texture::kFadedToGrey, 0);
}

TEST_F(TextureTest, MissingTextureLoadsTheDefault) {
    Texture* t = render::GetTexture("data\\nope.jpg");
    EXPECT_TRUE(log.Has("Texture data\\nope.jpg not found, loading default"));
    EXPECT_EQ(t->Width(), 16);  // the test's default picture
    // The file exists but holds just the start of a PNG signature and junk. A decoding failure is
    // logged with the same words as an absent file.
    Add("data\\t\\broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    render::GetTexture("data\\t\\broken.png");
    EXPECT_TRUE(log.Has("Texture data\\t\\broken.png not found, loading default"));
}

TEST_F(TextureTest, LocksNestAndAlphaCanBeSet) {
    Add("data\\t\\lock.tga", img::EncodeTga32(Pattern(8, 8)));
    Texture* t = render::GetTexture("data\\t\\lock.tga");
    int pitch = 0;
    std::uint8_t* first = t->Lock(Texture::kLockReadOnly, &pitch, 0);
    // A second lock of a level that is already locked returns the same pointer, even with another
    // mode. Unlock returns the number of locks still held, and a surplus call stays at 0 instead
    // of going negative.
    std::uint8_t* second = t->Lock(Texture::kLockReadWrite, &pitch, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(t->Unlock(0), 1);
    EXPECT_EQ(t->Unlock(0), 0);
    EXPECT_EQ(t->Unlock(0), 0);
    {
        // The lock object releases the level at the end of the block, so the texel is written and
        // unlocked before Texels locks again.
        TextureLock lock(t, Texture::kLockReadWrite);
        lock.Row(0)[0] = 0x10203040u;
    }
    EXPECT_EQ(Texels(*t)[0], 0x10203040u);
    t->SetAlpha(255, 0x00123456, true);  // clears the flag though texel 0 stays transparent
    EXPECT_FALSE(t->HasTransparency());
    EXPECT_EQ(Texels(*t)[0], 0x10203040u);
    // With false as the last argument the alpha goes into each texel, including texel 0, which the
    // call above left alone. The transparency flag follows the alpha passed in: 255 cleared it,
    // 100 sets it.
    t->SetAlpha(100, 0, false);
    EXPECT_TRUE(t->HasTransparency());
    for (std::uint32_t texel : Texels(*t)) ASSERT_EQ(texel >> 24, 100u);
}

TEST_F(TextureTest, SavesLevelZeroAsBmp) {
    Add("data\\t\\save.png", img::EncodePng(Pattern(8, 4), false));
    testsupport::TempDir dir;
    ASSERT_TRUE(render::GetTexture("data\\t\\save.png")->SaveToFile(dir.File("out.bmp")));
    const std::string bytes = testsupport::ReadWholeFile(dir.File("out.bmp"));
    img::Image back;
    ASSERT_TRUE(img::DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), back));
    EXPECT_EQ(back.width, 8);
    EXPECT_EQ(back.height, 4);
    // The whole vector is compared, so row order, channel order and the opaque alpha after
    // decoding must all match the source picture.
    EXPECT_EQ(back.texels, Pattern(8, 4).texels);
}

TEST_F(TextureTest, CubeTexturesAndTheirDefault) {
    std::vector<img::Image> faces;
    // The faces differ in blue alone, from 0 to 200 in steps of 40, which stays within one byte.
    for (int f = 0; f < 6; ++f) faces.emplace_back(16, 16, 0xFF000000u | static_cast<std::uint32_t>(f * 40));
    Add("data\\envmap\\x_env.dds", img::EncodeDds(faces, true));
    CubeTexture* cube = render::GetCubeTexture("data\\envmap\\x_env.dds");
    ASSERT_NE(cube->GetGpuTexture(), nullptr);
    EXPECT_TRUE(cube->IsLoadedFromFile());
    EXPECT_EQ(cube->GetGpuTexture()->GetLevelCount(), 5u);
    CubeTexture* missing = render::GetCubeTexture("data\\envmap\\none_env.dds");
    EXPECT_TRUE(log.Has("Cube texture data\\envmap\\none_env.dds not found, loading default"));
    EXPECT_NE(missing->GetGpuTexture(), nullptr);
    // Emptying the default file makes the fallback fail as well. It has to come after the previous
    // request, which still needed a working default. A cube texture without a default is not
    // fatal: the object is returned with a null GPU texture and the log names the file.
    data.files->Add("data\\default\\default_cube.dds", "");
    CubeTexture* none = render::GetCubeTexture("data\\envmap\\gone_env.dds");
    EXPECT_EQ(none->GetGpuTexture(), nullptr);
    EXPECT_TRUE(log.Has("Default cube texture .\\data\\default\\default_cube.dds not found"));
}

TEST_F(TextureTest, DefaultTexturesAreKeptAndDetailFaded) {
    render::LoadDefaultTextures();
    // Asking by name returns the cached texture that LoadDefaultTextures already faded, so the
    // flag is visible here without another fade.
    EXPECT_TRUE(render::GetTexture("data\\default\\default_near_detail.jpg")->Flags() & Texture::kFadedToGrey);
    EXPECT_TRUE(render::GetTexture("data\\default\\default_far_detail.jpg")->Flags() & Texture::kFadedToGrey);
    EXPECT_GE(render::DefaultWhiteTexture()->UseCount(), 2);
    // The marker picture has alpha 0 outside its central square, so loading it as a TGA is enough
    // to mark it transparent.
    EXPECT_TRUE(render::GetTexture("data\\ui\\CtrlPoint.tga")->HasTransparency());
    // Gives back the references held on the defaults before TearDown releases the resource caches.
    render::ReleaseDefaultTextures();
}

TEST_F(TextureTest, DuplicateCreationEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    render::CreateTexture("made", 4, 4, gpu::FMT_A8R8G8B8);
    // The name alone identifies a texture. The second creation is fatal although size and format
    // match the first, so callers must use a new name for each texture they create.
    EXPECT_EXIT(render::CreateTexture("made", 4, 4, gpu::FMT_A8R8G8B8), ::testing::ExitedWithCode(1), "Texture made already exists");
}

// Outside any device the defaults cannot load either: the program ends with the name.
TEST(TextureFatalTest, MissingDefaultEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The DataScope lives inside the statement, so the store exists just in the child process. It
    // does contain default.jpg, so the failure comes from having no device to create the texture
    // on. The four backslashes in the pattern stand for one in the message, after C++ and regex
    // escaping.
    EXPECT_EXIT(
        {
            DataScope data;
            render::GetTexture("data\\x.jpg");
        },
        ::testing::ExitedWithCode(1), "Default texture .\\\\data\\\\default\\\\default.jpg not found");
}

}  // namespace
