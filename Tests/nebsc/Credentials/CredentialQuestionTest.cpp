// The prompts of git, ssh and servers.

#include "Session/Credentials/CredentialQuestion.h"

#include <gtest/gtest.h>

namespace neb::test {
namespace {

using nebsc::CredentialKind;

TEST(CredentialQuestion, IsRecognisedByItsPrompt) {
    struct Row {
        const char* prompt;
        CredentialKind kind;
        std::optional<std::string> url{};
        std::optional<std::string> user{};
    };
    const Row rows[] = {
        {"Username for 'https://host.example': ", CredentialKind::name, "https://host.example"},
        {"Password for 'https://ann@host.example': ", CredentialKind::password,
         "https://host.example", "ann"},
        {"Password for 'https://ann:old@host.example:8080/a/b@c.git': ", CredentialKind::password,
         "https://host.example:8080/a/b@c.git", "ann"},
        {"Password for 'https://ann@corp.example@otp.example': ", CredentialKind::password,
         "https://otp.example", "ann@corp.example"},
        {"Username for 'https://token.example': ", CredentialKind::name, "https://token.example"},
        {"Personal access token for 'https://host.example': ", CredentialKind::token,
         "https://host.example"},
        {"Enter passphrase for key '/home/ann/.ssh/password': ", CredentialKind::passphrase},
        {"Enter passphrase for /home/ann/.ssh/id_rsa: ", CredentialKind::passphrase},
        {"Enter PIN for ED25519-SK key /home/ann/.ssh/id: ", CredentialKind::passphrase},
        {"ann@host's password: ", CredentialKind::password, "ssh://host", "ann"},
        {"ann@otp.example's password: ", CredentialKind::password, "ssh://otp.example", "ann"},
        {"(ann@host) Verification code: ", CredentialKind::secondFactor, "ssh://host", "ann"},
        {"(ann@host) Password: ", CredentialKind::password, "ssh://host", "ann"},
        {"(ann@host) Passcode or option (1-3): ", CredentialKind::secondFactor, "ssh://host",
         "ann"},
        {"Confirm user presence for key ED25519-SK", CredentialKind::secondFactor},
        {"The authenticity of host 'host (10.0.0.1)' can't be established.\nED25519 key "
         "fingerprint is SHA256:abc.\nAre you sure you want to continue connecting "
         "(yes/no/[fingerprint])? ",
         CredentialKind::hostKey},
        {"Please type 'yes', 'no' or the fingerprint: ", CredentialKind::hostKey},
        {"Favourite colour? ", CredentialKind::other},
        {"", CredentialKind::other},
        {"'", CredentialKind::other},
        {"://'", CredentialKind::other},
        {"(", CredentialKind::other},
        {"@'s password: ", CredentialKind::password, "ssh://", ""},
    };
    for (const Row& row : rows) {
        const nebsc::CredentialQuestion question = nebsc::credentialQuestionOf(row.prompt);
        EXPECT_EQ(nameOfCredentialKind(question.kind), nameOfCredentialKind(row.kind))
            << row.prompt;
        EXPECT_EQ(question.prompt, row.prompt);
        EXPECT_EQ(question.url, row.url) << row.prompt;
        EXPECT_EQ(question.user, row.user) << row.prompt;
    }
}

TEST(CredentialQuestion, HidesAllAnswersButNamesAndHostKeys) {
    EXPECT_FALSE(isSecret(CredentialKind::name));
    EXPECT_FALSE(isSecret(CredentialKind::hostKey));
    for (const CredentialKind kind :
         {CredentialKind::password, CredentialKind::token, CredentialKind::passphrase,
          CredentialKind::secondFactor, CredentialKind::other}) {
        EXPECT_TRUE(isSecret(kind)) << nameOfCredentialKind(kind);
    }
}

}  // namespace
}  // namespace neb::test
