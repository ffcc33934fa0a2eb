#pragma once

// Fonts and text. A Font is a face chosen by fontconfig from a face name, height, weight and
// italic flag, rendered through FreeType with grey-level anti-aliasing. The interface's own
// face names ("MS Shell Dlg", "MS Sans Serif", "Tahoma") resolve to DejaVu Sans, so that
// dialogs come out the same size wherever the program runs; other names ("Arial") go through
// fontconfig's matching and fall back to a sans face.
//
// Heights follow the original's LOGFONT rule: a negative height is the character (em) height
// in pixels, a positive one the cell height (ascent + descent). Text is UTF-8.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace gdi {

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

struct LogFont {
    int height = 0;  // 0: the default size (12 pixels)
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    std::string face;
};

struct TextMetrics {
    int height = 0;  // ascent + descent: the line height
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

// The pixel height of a point size on the program's 96 dots-per-inch screen (negative: an em
// height), as the original computes it for LOGFONT.
int PointsToHeight(int points);

class Font {
public:
    struct Glyph {
        int left = 0;     // from the pen position to the bitmap's left edge
        int top = 0;      // from the baseline up to the bitmap's top edge
        int width = 0;
        int height = 0;
        int advance = 0;  // pixels to the next pen position
        std::vector<std::uint8_t> coverage;
    };

    // Null when fontconfig finds no font file at all or FreeType cannot open it.
    static std::unique_ptr<Font> Create(const LogFont& spec);
    static std::unique_ptr<Font> CreatePoint(int points, const std::string& face, int weight = FW_NORMAL,
                                             bool italic = false);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const LogFont& Spec() const { return mSpec; }
    const TextMetrics& Metrics() const { return mMetrics; }
    // The file fontconfig chose (for the log and tests).
    const std::string& FileName() const { return mFile; }
    const Glyph& GetGlyph(char32_t c) const;
    // The width of one line of text (no line breaks are interpreted).
    int TextWidth(std::u32string_view text) const;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    LogFont mSpec;
    TextMetrics mMetrics;
    std::string mFile;
};

// The font of a DC with none selected: 8-point "MS Shell Dlg". Lives for the whole run; null
// only when no font can be loaded at all.
const Font* GetDefaultGuiFont();

// The font file (and face index in it) that fontconfig chooses for the face name, weight and
// italic flag of `spec`; false when fontconfig finds none.
bool MatchFontFile(const LogFont& spec, std::string& file, int& index);

// The families of the installed outline fonts in TrueType or OpenType form (the formats the
// text objects can draw), each once, in case-insensitive order. Empty without fontconfig.
std::vector<std::string> ListOutlineFontFamilies();

// UTF-8 <-> code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// The extent of one line in the DC's font.
SIZE GetTextExtentPoint(const DC& dc, std::string_view text);
TextMetrics GetTextMetrics(const DC& dc);
// Dialog base units of a font: the average width of the 52 letters A-Z and a-z (rounded as
// the original does) and the line height.
SIZE GetAverageCharSize(const Font& font);

// Draws one line with the cell's top-left at (x, y), in the DC's text colour; in opaque mode
// the cell is filled with the background colour first.
void TextOut(DC& dc, int x, int y, std::string_view text);

// DrawText formats.
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_EXTERNALLEADING = 0x200;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_EDITCONTROL = 0x2000;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;
inline constexpr unsigned DT_HIDEPREFIX = 0x100000;

// Draws text into a rectangle: horizontal alignment; vertical centring and bottom alignment
// of a single line (DT_SINGLELINE); line breaks at '\n' and, with DT_WORDBREAK, between words
// that do not fit; "..." replacing the end of a line that does not fit (DT_END_ELLIPSIS);
// "&x" underlines x and "&&" is one '&' unless DT_NOPREFIX. Clipped to the rectangle unless
// DT_NOCLIP. With DT_CALCRECT nothing is drawn: the rectangle's right and bottom are set to
// fit the text (its widest line, after wrapping at the given width). Answers the height of the
// text.
int DrawText(DC& dc, std::string_view text, RECT& rect, unsigned format);

// The mnemonic of a text: the character after the first single '&', upper-cased for ASCII
// letters; 0 when there is none.
char32_t MnemonicOf(std::string_view text);

}  // namespace gdi
