#include "platform/mail/Mail.h"

#include <string>
#include <vector>

#include "platform/system/Process.h"

namespace platform {
namespace {

// The bare address: no "SMTP:" type prefix, no blanks around it. Empty for anything that is
// not a plain address, so that no option or second recipient can come in through it.
std::string PlainAddress(std::string address) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!address.empty() && blank(address.front())) address.erase(0, 1);
    while (!address.empty() && blank(address.back())) address.pop_back();
    if (address.size() > 5) {
        std::string prefix = address.substr(0, 5);
        for (char& c : prefix) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (prefix == "SMTP:") address.erase(0, 5);
    }
    const std::size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size() || address[0] == '-') return {};
    for (unsigned char c : address) {
        if (c <= ' ' || c == ',' || c == ';' || c == '<' || c == '>' || c == '"' || c == 0x7F) return {};
    }
    return address;
}

constexpr const char* kMailProgram = "xdg-email";

// One argument may hold at most 128 KiB on Linux; a longer text is cut (at a character
// boundary) rather than failing the whole hand-over.
constexpr std::size_t kMaxArgumentBytes = 120 * 1024;

std::string CutToArgument(std::string text) {
    if (text.size() <= kMaxArgumentBytes) return text;
    std::size_t end = kMaxArgumentBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace

MailResult SendMail(const MailMessage& message, int timeoutMs, std::string* error) {
    const std::string address = PlainAddress(message.address);
    if (address.empty()) {
        if (error) *error = "no recipient address";
        return MailResult::NoAddress;
    }
    std::vector<std::string> args = {"--utf8"};
    if (!message.subject.empty()) args.insert(args.end(), {"--subject", message.subject});
    if (!message.text.empty()) args.insert(args.end(), {"--body", CutToArgument(message.text)});
    if (!message.attachment.empty()) args.insert(args.end(), {"--attach", message.attachment});
    args.push_back(address);

    const int pid = SpawnProcess(kMailProgram, args, error);
    if (pid < 0) return MailResult::NoMailProgram;
    int code = 0;
    if (!WaitForProcess(pid, &code, timeoutMs)) return MailResult::Sent;
    if (code == 0) return MailResult::Sent;
    if (error) *error = std::string(kMailProgram) + " answered " + std::to_string(code);
    // 3: no mail program is set up; exit 127 from a wrapper: none could be started.
    return code == 3 || code == 127 ? MailResult::NoMailProgram : MailResult::Failed;
}

}  // namespace platform
