// Fonts through fontconfig (choosing the file) and FreeType (metrics and glyphs).

#include "platform/gdi/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unordered_map>

namespace gdi {

namespace {

// One FreeType library for the whole run, shared by every font; it goes after the last font.
struct Library {
    // Stays null when FreeType cannot start, which both the destructor and Font::Create test for.
    FT_Library lib = nullptr;
    Library() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~Library() {
        if (lib) FT_Done_FreeType(lib);
    }
};

// Each Font::Impl keeps the returned pointer, so the library lasts as long as at least one font
// does.
std::shared_ptr<Library> SharedLibrary() {
    // Weak, so that this static does not itself keep the library alive; after the last font goes,
    // the next call makes a new one.
    static std::weak_ptr<Library> current;
    std::shared_ptr<Library> lib = current.lock();
    // A failed start is not remembered: Create drops its only reference when it gives up, so the
    // next font tries FreeType again.
    if (!lib) {
        lib = std::make_shared<Library>();
        current = lib;
    }
    return lib;
}

// The interface's face names, and the families asked of fontconfig for them.
bool IsShellFace(const std::string& face) {
    static const char* const kShell[] = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Microsoft Sans Serif",
                                         "Tahoma", "System", ""};
    for (const char* name : kShell) {
        // The whole name must match, in any letter case: "tahoma" counts, "Tahoma Bold" does not.
        if (strcasecmp(face.c_str(), name) == 0) return true;
    }
    return false;
}

// The font file and face index fontconfig chooses; false when it finds none.
bool StartFontconfig() {
    if (FcInit() == 0) return false;
    // Its configuration is released when the program ends, so that nothing of it outlives the
    // run (the fonts themselves keep no fontconfig objects).
    std::atexit([] { FcFini(); });
    return true;
}

bool FontconfigReady() {
    // The static runs StartFontconfig once, on the first call, so the exit handler is registered
    // at most once; a failure is kept too and not retried.
    static const bool initialised = StartFontconfig();
    return initialised;
}

// FreeType's 26.6 values have 64 units to the pixel; adding 32 rounds to the nearest, halves
// upwards: 650 gives 10, 672 (10.5) gives 11, and -160 (-2.5) gives -2.
int Round26_6(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

}  // namespace

// The outputs are written only on success; on false they keep what the caller put there.
bool MatchFontFile(const LogFont& spec, std::string& file, int& index) {
    if (!FontconfigReady()) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (IsShellFace(spec.face)) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    } else {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(spec.face.c_str()));
    }
    // A second, weaker choice after the wanted family, so that a name that is not installed still
    // leads to a sans face.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // Only two weights are asked for: 500 becomes regular, 600 and 700 become bold.
    FcPatternAddInteger(pattern, FC_WEIGHT, spec.weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, spec.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // For fontconfig's matching this is a preference and not a filter, so Create still checks the
    // opened face.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch: the first applies the configured rules and
    // aliases, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    int faceIndex = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (ok) {
        // The path belongs to the match, so it is copied before the match is destroyed below.
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
        index = faceIndex;
    }
    FcPatternDestroy(match);
    return ok;
}

// Keeps the FreeType types out of the header. The destructor body runs before the members go, so
// the face is closed while the library is still held.
struct Font::Impl {
    std::shared_ptr<Library> library;
    FT_Face face = nullptr;
    // Glyphs already rendered, by character. Entries are not removed while the font lives, and
    // references to them survive later insertions.
    mutable std::unordered_map<char32_t, Glyph> glyphs;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

int PointsToHeight(int points) {
    // -MulDiv(points, 96, 72): rounded half away from zero.
    const int scaled = (std::abs(points) * 96 * 2 + 72) / (72 * 2);
    return points >= 0 ? -scaled : scaled;
}

std::unique_ptr<Font> Font::CreatePoint(int points, const std::string& face, int weight, bool italic) {
    LogFont spec;
    spec.height = PointsToHeight(points);
    spec.face = face;
    spec.weight = weight;
    spec.italic = italic;
    return Create(spec);
}

// Every early return destroys the Impl made so far, which closes the face if it was opened and
// gives up its share of the library.
std::unique_ptr<Font> Font::Create(const LogFont& spec) {
    std::string file;
    int index = 0;
    if (!MatchFontFile(spec, file, index)) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->library = SharedLibrary();
    if (!impl->library->lib || FT_New_Face(impl->library->lib, file.c_str(), index, &impl->face) != 0) return nullptr;
    FT_Face face = impl->face;
    if (!FT_IS_SCALABLE(face)) return nullptr;

    const int ascUnits = face->ascender;
    // FreeType gives the descender as negative below the baseline; negated, it adds to the
    // ascender to make the cell height.
    const int descUnits = -face->descender;
    int emPixels = 12;
    if (spec.height < 0) {
        emPixels = -spec.height;
    } else if (spec.height > 0 && ascUnits + descUnits > 0) {
        // A cell height is turned into an em height by the face's own proportions: height 16 with
        // 1000 units per em and a 1200-unit cell gives 13.33, so 13. The lower limit of 1 keeps a
        // tiny height from becoming 0.
        emPixels = std::max(1, static_cast<int>(std::lround(static_cast<double>(spec.height) * face->units_per_EM /
                                                            (ascUnits + descUnits))));
    }
    // Width 0 means the same as the height. The size must be set before the scaled metrics are
    // read or a glyph is loaded.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels)) != 0) return nullptr;

    std::unique_ptr<Font> font(new Font());
    // The local face pointer stays valid, since only ownership of the Impl moves. GetGlyph below
    // needs mImpl in place.
    font->mImpl = std::move(impl);
    font->mSpec = spec;
    font->mFile = file;
    TextMetrics& m = font->mMetrics;
    const FT_Size_Metrics& sm = face->size->metrics;
    m.ascent = Round26_6(sm.ascender);
    m.descent = std::max(0, -Round26_6(sm.descender));
    m.height = m.ascent + m.descent;
    // The part of the cell beyond the em: a 16-pixel cell with a 13-pixel em gives 3.
    m.internalLeading = std::max(0, m.height - emPixels);
    // FreeType's height is the distance between baselines; what exceeds the cell is the gap
    // between lines.
    m.externalLeading = std::max(0, Round26_6(sm.height) - m.height);
    m.maxCharWidth = Round26_6(sm.max_advance);
    // The average width is in font units, so 500 of 1000 units at 12 pixels gives 6. A face
    // without this table, or without a positive width in it, uses the advance of x.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->xAvgCharWidth > 0) {
        m.aveCharWidth = static_cast<int>(std::lround(static_cast<double>(os2->xAvgCharWidth) * emPixels /
                                                      face->units_per_EM));
    } else {
        m.aveCharWidth = font->GetGlyph(U'x').advance;
    }
    return font;
}

// Defined here because destroying mImpl needs the complete Impl type.
Font::~Font() = default;

// Renders a character on its first use and answers from the cache afterwards. The reference holds
// as long as the font does.
const Font::Glyph& Font::GetGlyph(char32_t c) const {
    auto it = mImpl->glyphs.find(c);
    if (it != mImpl->glyphs.end()) return it->second;
    Glyph g;
    FT_Face face = mImpl->face;
    FT_UInt index = FT_Get_Char_Index(face, c);
    // Index 0 means that the face lacks the character. The replacement character is tried instead;
    // if that is absent too, index 0 draws the face's own missing-glyph shape.
    if (index == 0 && c != U' ') index = FT_Get_Char_Index(face, 0xFFFD);
    // When loading or rendering fails, the glyph stays empty with advance 0 and is cached like
    // that, so it is not tried again.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bmp = slot->bitmap;
        // Taken before the bitmap is looked at, so that a space, which has no pixels, still moves
        // the pen.
        g.advance = Round26_6(slot->advance.x);
        if (bmp.pixel_mode == FT_PIXEL_MODE_GRAY && bmp.buffer) {
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(bmp.width);
            g.height = static_cast<int>(bmp.rows);
            g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
            for (int y = 0; y < g.height; ++y) {
                // FreeType's rows may be padded, so they are copied one by one into rows of
                // exactly width bytes. The copy is needed because the next load on this face
                // reuses the slot.
                std::memcpy(g.coverage.data() + static_cast<std::size_t>(y) * g.width,
                            bmp.buffer + static_cast<std::ptrdiff_t>(y) * bmp.pitch, static_cast<std::size_t>(g.width));
            }
        }
    }
    return mImpl->glyphs.emplace(c, std::move(g)).first->second;
}

// Adds up advances already rounded to whole pixels, without kerning; empty text gives 0.
int Font::TextWidth(std::u32string_view text) const {
    int w = 0;
    for (char32_t c : text) w += GetGlyph(c).advance;
    return w;
}

const Font* GetDefaultGuiFont() {
    // Made on the first call; a failed load leaves null for the rest of the run. The static owns
    // the font, so callers must not delete it.
    static std::unique_ptr<Font> font = Font::CreatePoint(8, "MS Shell Dlg");
    return font.get();
}

// UTF-8 ----------------------------------------------------------------------------------

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Each code point takes at least one byte, so this is room enough for the whole result.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p++;
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            out.push_back(b);
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            // The lead byte's high bits tell how many continuation bytes follow, and its low bits
            // begin the code point.
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            continue;
        }
        // Checked first, so that a sequence cut off by the end of the text is not read past it.
        bool ok = end - p >= extra;
        for (int i = 0; ok && i < extra; ++i) {
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            if ((p[i] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (!ok) {
            // Only the lead byte has been consumed, so the bytes after it are read afresh: E2 41
            // gives U+FFFD and then A.
            out.push_back(0xFFFD);
            continue;
        }
        p += extra;
        out.push_back(cp);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The top bits go into the lead byte and six into each continuation byte: U+00E9
            // becomes C3 A9, and U+20AC in the next branch E2 82 AC.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> ListOutlineFontFamilies() {
    std::vector<std::string> families;
    if (!FontconfigReady()) return families;
    // An empty pattern matches every font; the object set limits what is returned to the two
    // properties read below.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = (pattern && wanted) ? FcFontList(nullptr, pattern, wanted) : nullptr;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* format = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
        // "CFF" is OpenType with PostScript outlines; Type 1, bitmap and other formats are left out.
        const char* f = reinterpret_cast<const char*>(format);
        if (std::strcmp(f, "TrueType") != 0 && std::strcmp(f, "CFF") != 0) continue;
        FcChar8* family = nullptr;
        // The first family name is the font's own; later ones are translations.
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family && *family) {
            // Copied, because the string belongs to the font set destroyed below.
            families.emplace_back(reinterpret_cast<const char*>(family));
        }
    }
    if (fonts) FcFontSetDestroy(fonts);
    if (wanted) FcObjectSetDestroy(wanted);
    if (pattern) FcPatternDestroy(pattern);
    auto lessNoCase = [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; };
    // Regular, bold and other styles repeat their family name. Sorting brings the repeats
    // together, which std::unique needs; both comparisons must ignore case alike.
    std::sort(families.begin(), families.end(), lessNoCase);
    families.erase(std::unique(families.begin(), families.end(),
                               [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }),
                   families.end());
    return families;
}

}  // namespace gdi
