#pragma once

// Handing a message to the user's own mail program, as the desktop does it: xdg-email opens
// the mail program's compose window with the recipient, subject, text and attachment filled
// in, and the user sends it from there. "xdg-email" is found on PATH (tests put a recording
// stand-in first there) and started with an argument vector, never through a shell.

#include <string>

namespace platform {

struct MailMessage {
    // The recipient's address; a leading address-type prefix ("SMTP:") is dropped.
    std::string address;
    std::string subject;
    std::string text;
    std::string attachment;  // a file path, or empty for none
};

enum class MailResult {
    Sent,           // the mail program took the message
    NoAddress,      // no usable recipient address
    NoMailProgram,  // xdg-email could not be started
    Failed,         // xdg-email reported that it could not hand the message on
};

// Hands `message` on and waits for xdg-email's answer (at most `timeoutMs`; a mail program
// still busy after that is taken as having accepted it). `error` (when given) says why a
// message was not sent.
MailResult SendMail(const MailMessage& message, int timeoutMs = 30000, std::string* error = nullptr);

}  // namespace platform
