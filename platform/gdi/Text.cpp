// Text drawing and layout: TextOut, DrawText and the extents the dialogs measure with.

#include <algorithm>

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi_local.h"

namespace gdi {

namespace {

// Falls back to the default GUI font when the DC has none selected. The result can still be null,
// and callers then measure or draw nothing.
const Font* FontOf(const DC& dc) {
    const Font* f = dc.GetFont();
    return f ? f : GetDefaultGuiFont();
}

// One laid-out line: its characters and which of them carry a mnemonic underline.
struct Line {
    // ApplyPrefix, Slice and Ellipsize keep both members the same length. TextOut leaves underline
    // empty, which DrawGlyphs reads as no marks.
    std::u32string text;
    std::vector<bool> underline;
};

// Draws glyphs with the cell's top-left at (x, y); answers the pen's end x.
int DrawGlyphs(DC& dc, const Font& font, int x, int y, const Line& line) {
    const TextMetrics& m = font.Metrics();
    const int baseline = y + m.ascent;
    const std::uint32_t colour = ToPixel(dc.GetTextColor()) & 0xFFFFFFu;
    const DC::Target& t = dc.Raw();
    int pen = x;
    for (std::size_t k = 0; k < line.text.size(); ++k) {
        const Font::Glyph& g = font.GetGlyph(line.text[k]);
        if (g.width > 0 && g.height > 0) {
            const int gx = pen + g.left, gy = baseline - g.top;
            detail::ForEachSpan(dc, {gx, gy, gx + g.width, gy + g.height},
                                [&](std::uint32_t* row, int l, int r, int ty) {
                                    // Spans arrive in target pixels, so the origin is taken off
                                    // again to find the glyph's row. With origin.y 20 and gy 5, ty
                                    // 27 is row 2. Clipping may skip rows, so j can't be counted
                                    // up instead.
                                    const int j = ty - t.origin.y - gy;
                                    const std::uint8_t* cov = g.coverage.data() + static_cast<std::size_t>(j) * g.width;
                                    for (int tx = l; tx < r; ++tx) {
                                        const unsigned a = cov[tx - t.origin.x - gx];
                                        if (a) row[tx] = detail::BlendPixel(row[tx], colour, a);
                                    }
                                });
        }
        const bool under = font.Spec().underline || (k < line.underline.size() && line.underline[k]);
        if (under && g.advance > 0) {
            // The underline is one pixel high and as wide as the advance, so those of neighbouring
            // characters join up.
            FillSolidRect(dc, {pen, baseline + 1, pen + g.advance, baseline + 2}, dc.GetTextColor());
        }
        pen += g.advance;
    }
    return pen;
}

void DrawLineText(DC& dc, const Font& font, int x, int y, const Line& line, int lineHeight) {
    // The background goes down first, because the glyphs blend with whatever pixels are already
    // there.
    if (dc.GetBkMode() == OPAQUE) {
        FillSolidRect(dc, {x, y, x + font.TextWidth(line.text), y + lineHeight}, dc.GetBkColor());
    }
    DrawGlyphs(dc, font, x, y, line);
}

// Takes out the prefix characters: "&&" is one '&', "&x" marks x for an underline.
Line ApplyPrefix(const std::u32string& text, bool prefix) {
    Line out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        bool mark = false;
        // A single '&' at the very end has nothing to mark and stays as an ordinary character.
        if (prefix && c == U'&' && i + 1 < text.size()) {
            ++i;
            c = text[i];
            mark = c != U'&';
        }
        out.text.push_back(c);
        out.underline.push_back(mark);
    }
    return out;
}

Line Slice(const Line& l, std::size_t from, std::size_t to) {
    Line out;
    out.text = l.text.substr(from, to - from);
    out.underline.assign(l.underline.begin() + static_cast<std::ptrdiff_t>(from),
                         l.underline.begin() + static_cast<std::ptrdiff_t>(to));
    return out;
}

// Greedy breaks between words; a word wider than the line stays whole on its own line.
void WrapInto(const Font& font, const Line& para, int width, std::vector<Line>& out) {
    // With glyphs 10 wide and a width of 50, "ab cde fg" overflows at 'e', goes back to the blank
    // after "ab", and gives "ab", "cde" and "fg".
    std::size_t start = 0;
    const std::size_t n = para.text.size();
    if (n == 0) {
        out.push_back({});
        return;
    }
    while (start < n) {
        std::size_t end = start, lastBreak = std::string::npos;
        int w = 0;
        while (end < n) {
            const int adv = font.GetGlyph(para.text[end]).advance;
            if (para.text[end] == U' ') lastBreak = end;
            // Blanks may run past the width, since they are dropped at a break. Without an earlier
            // blank there is no place to break, so measuring goes on through the word.
            if (w + adv > width && para.text[end] != U' ' && lastBreak != std::string::npos) break;
            w += adv;
            ++end;
        }
        // A blank at the very start doesn't count as a break, because cutting there would give an
        // empty line.
        if (end < n && lastBreak != std::string::npos && lastBreak > start) end = lastBreak;
        // Trailing blanks of a broken line are not drawn.
        std::size_t visibleEnd = end;
        while (visibleEnd > start && para.text[visibleEnd - 1] == U' ' && end < n) --visibleEnd;
        out.push_back(Slice(para, start, visibleEnd));
        start = end;
        while (start < n && para.text[start] == U' ') ++start;
    }
}

void Ellipsize(const Font& font, Line& line, int width) {
    if (font.TextWidth(line.text) <= width) return;
    const int dots = font.TextWidth(U"...");
    // Text and marks shrink together. In a very narrow width all characters go, and the dots are
    // still added even if they don't fit.
    while (!line.text.empty() && font.TextWidth(line.text) + dots > width) {
        line.text.pop_back();
        line.underline.pop_back();
    }
    line.text += U"...";
    line.underline.resize(line.text.size(), false);
}

}  // namespace

SIZE GetTextExtentPoint(const DC& dc, std::string_view text) {
    const Font* f = FontOf(dc);
    // The string is measured as one line, with '&' counted as a character of its own.
    if (!f) return {};
    return {f->TextWidth(DecodeUtf8(text)), f->Metrics().height};
}

TextMetrics GetTextMetrics(const DC& dc) {
    const Font* f = FontOf(dc);
    return f ? f->Metrics() : TextMetrics{};
}

SIZE GetAverageCharSize(const Font& font) {
    const int width = font.TextWidth(U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string holds 52 letters, so this is their average width rounded to nearest: 390 / 26 =
    // 15, and (15 + 1) / 2 = 8 for an average of 7.5.
    return {(width / 26 + 1) / 2, font.Metrics().height};
}

void TextOut(DC& dc, int x, int y, std::string_view text) {
    const Font* f = FontOf(dc);
    if (!f) return;
    Line line;
    line.text = DecodeUtf8(text);
    DrawLineText(dc, *f, x, y, line, f->Metrics().height);
}

int DrawText(DC& dc, std::string_view text, RECT& rect, unsigned format) {
    const Font* f = FontOf(dc);
    if (!f) return 0;
    const TextMetrics& m = f->Metrics();
    const int lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    const int width = rect.right - rect.left;

    std::u32string all = DecodeUtf8(text);
    // Dropping carriage returns makes "\r\n" a single break. A tab counts as one blank; there are
    // no tab stops.
    all.erase(std::remove(all.begin(), all.end(), U'\r'), all.end());
    for (char32_t& c : all) {
        if (c == U'\t') c = U' ';
    }
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        std::replace(all.begin(), all.end(), U'\n', U' ');
        lines.push_back(ApplyPrefix(all, !(format & DT_NOPREFIX)));
    } else {
        // Empty text, or text ending in a newline, still yields a last empty line that counts
        // towards the height.
        std::size_t start = 0;
        for (;;) {
            const std::size_t nl = all.find(U'\n', start);
            const Line para = ApplyPrefix(all.substr(start, nl == std::u32string::npos ? nl : nl - start),
                                          !(format & DT_NOPREFIX));
            if (format & DT_WORDBREAK) WrapInto(*f, para, width, lines);
            else lines.push_back(para);
            if (nl == std::u32string::npos) break;
            start = nl + 1;
        }
    }
    // Shortening comes before measuring, so DT_CALCRECT reports the widths after the ellipsis.
    if (format & DT_END_ELLIPSIS) {
        for (Line& l : lines) Ellipsize(*f, l, width);
    }
    if (format & DT_HIDEPREFIX) {
        for (Line& l : lines) std::fill(l.underline.begin(), l.underline.end(), false);
    }

    const int total = lineHeight * static_cast<int>(lines.size());
    // Measuring only moves the right and bottom edges and draws nothing. Three lines of 16 return
    // 48.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, f->TextWidth(l.text));
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }

    int y = rect.top;
    // Vertical alignment applies to single-line text only; several lines start at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = rect.bottom - lineHeight;
    }
    const bool clip = !(format & DT_NOCLIP);
    if (clip) {
        // The save is paired with the RestoreDC after the loop, so the caller's clip region comes
        // back.
        dc.SaveDC();
        dc.IntersectClipRect(rect);
    }
    for (const Line& l : lines) {
        const int w = f->TextWidth(l.text);
        int x = rect.left;
        if (format & DT_CENTER) x = rect.left + (width - w) / 2;
        else if (format & DT_RIGHT) x = rect.right - w;
        DrawLineText(dc, *f, x, y, l, lineHeight);
        y += lineHeight;
    }
    if (clip) dc.RestoreDC();
    return (format & DT_SINGLELINE) ? lineHeight : total;
}

char32_t MnemonicOf(std::string_view text) {
    const std::u32string t = DecodeUtf8(text);
    // Follows the same rules as ApplyPrefix: "&&" is skipped as a pair and a final '&' is ignored.
    // "Save && E&xit" gives 'X'. Writing i + 1 < size also keeps empty text from underflowing.
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != U'&') continue;
        if (t[i + 1] == U'&') {
            ++i;
            continue;
        }
        const char32_t c = t[i + 1];
        // Only ASCII letters are raised to upper case; other characters come back as they are.
        return (c >= U'a' && c <= U'z') ? c - 32 : c;
    }
    return 0;
}

}  // namespace gdi
