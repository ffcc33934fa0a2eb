// Handing a message to the user's mail program through xdg-email.

#include "platform/mail/Mail.h"
#include "tests/faultpost/FaultpostTestSupport.h"

namespace fptest {
namespace {

// The address loses its "SMTP:" prefix and comes last. The body that begins with dashes and the
// path with a space must each arrive as one unsplit argument.
TEST(Mail, TheMessageGoesToXdgEmailAsOneArgumentEach) {
    RecordingProgram mail("xdg-email");
    const platform::MailMessage message{"SMTP:help@korvane.example", "Error report for tarnwick", "-- it crashed",
                                       "/tmp/a folder/tarnwick.zip"};
    EXPECT_EQ(platform::SendMail(message), platform::MailResult::Sent);
    EXPECT_EQ(mail.WaitForRecord().value_or(std::vector<std::string>{}),
              (std::vector<std::string>{"--utf8", "--subject", "Error report for tarnwick", "--body", "-- it crashed",
                                        "--attach", "/tmp/a folder/tarnwick.zip", "help@korvane.example"}));
}

// Each unusable address is turned down before a program starts, including a list of two and one
// that xdg-email could take for an option.
TEST(Mail, NoUsableAddressSendsNothingAndTheMailProgramsAnswerCounts) {
    {
        RecordingProgram mail("xdg-email");
        for (const char* address : {"", "   ", "nobody", "-x@example.org", "a@example.org,b@example.org", "x@"}) {
            EXPECT_EQ(platform::SendMail({address, "s", "t", ""}), platform::MailResult::NoAddress) << address;
        }
        EXPECT_FALSE(mail.Ran());
    }
    struct Row {
        int exitCode;
        platform::MailResult result;
    };
    // xdg-email exits with 3 when a tool it needs is missing and with 4 when the action failed,
    // and the two must stay distinct results.
    for (const Row& r : {Row{0, platform::MailResult::Sent}, Row{3, platform::MailResult::NoMailProgram},
                         Row{4, platform::MailResult::Failed}}) {
        RecordingProgram mail("xdg-email", r.exitCode);
        std::string error;
        EXPECT_EQ(platform::SendMail({"help@korvane.example", "s", "t", ""}, 30000, &error), r.result) << r.exitCode;
        // The error text must be empty for exit code 0 and filled for 3 and 4.
        EXPECT_EQ(error.empty(), r.exitCode == 0) << error;
    }
}

}  // namespace
}  // namespace fptest
