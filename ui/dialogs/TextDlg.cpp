#include "ui/dialogs/TextDlg.h"

namespace {

// `text` cut to at most `limit` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

}  // namespace

TextDlg::TextDlg(wnd::HWND parent, const std::string& text)
    : SkinnedDialog(kTemplate, parent), mEditText(ToEdit(text)), mText(text) {}

std::string TextDlg::ToEdit(const std::string& text) {
    const std::string cut = CutUtf8(text, kLimit);
    std::string out;
    out.reserve(cut.size());
    for (char c : cut) {
        const std::size_t need = c == '\n' ? 2 : 1;
        if (out.size() + need > kLimit) break;
        if (c == '\n') out += '\r';
        out += c;
    }
    // A character whose bytes did not all fit goes whole.
    std::size_t lead = out.size();
    while (lead > 0 && (static_cast<unsigned char>(out[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0) {
        const unsigned char c = static_cast<unsigned char>(out[lead - 1]);
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (out.size() - (lead - 1) < length) out.resize(lead - 1);
    }
    return out;
}

std::string TextDlg::FromEdit(const std::string& text) {
    std::string out = CutUtf8(text, kLimit);
    std::erase(out, '\r');
    return out;
}

bool TextDlg::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls();
    return SkinnedDialog::OnInitDialog();
}

void TextDlg::DoDataExchange(dlg::DataExchange& dx) { dlg::DDX_Text(dx, kEditId, mEditText); }

void TextDlg::OnOK() {
    if (!UpdateData(true)) return;
    mText = FromEdit(mEditText);
    EndDialog(wnd::IDOK);
}
