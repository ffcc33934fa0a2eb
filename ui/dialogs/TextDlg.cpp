/*
 * Translates a text between the caller's line breaks and the edit's, holding both directions to
 * the same byte limit. OnInitDialog fills the edit through ToEditText, and OnOK stores what
 * FromEditText returns; until then mText keeps the original.
 */
#include "ui/dialogs/TextDlg.h"

namespace {

// `text` cut to at most `length` bytes, never inside a character's UTF-8 sequence.
std::string CutText(const std::string& text, std::size_t length) {
    if (text.size() <= length) return text;
    // text[end] is the first byte dropped. If a two-byte character occupies bytes 4094 and 4095, a
    // cut at 4095 steps back to 4094 and drops it whole.
    std::size_t end = length;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

TextDlg::TextDlg(wnd::HWND parent, const std::string& text) : SkinnedDialog(kTemplate, parent), mText(text) {}

std::string TextDlg::ToEditText(const std::string& text) {
    const std::string cut = CutText(text, kMaxLength);
    std::string out;
    out.reserve(cut.size() + 64);
    for (std::size_t i = 0; i < cut.size();) {
        // One character at a time, so that a full text never ends inside one.
        std::size_t next = i + 1;
        while (next < cut.size() && (static_cast<unsigned char>(cut[next]) & 0xC0) == 0x80) ++next;
        const bool lineBreak = cut[i] == '\n';
        // With 4094 bytes written a line break needs two more and ends the text, while a one-byte
        // letter still fits.
        if (out.size() + (next - i) + (lineBreak ? 1 : 0) > kMaxLength) break;
        if (lineBreak) out += '\r';
        out.append(cut, i, next - i);
        i = next;
    }
    return out;
}

std::string TextDlg::FromEditText(const std::string& text) {
    std::string out = CutText(text, kMaxLength);
    // The cut comes first, so each "\r" still counts toward the limit.
    std::erase(out, '\r');
    return out;
}

bool TextDlg::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls();
    wnd::SetWindowText(GetDlgItem(kEdit), ToEditText(mText));
    return SkinnedDialog::OnInitDialog();
}

void TextDlg::OnOK() {
    mText = FromEditText(wnd::GetWindowText(GetDlgItem(kEdit)));
    EndDialog(wnd::IDOK);
}
