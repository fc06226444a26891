// Texts without the passwords that URLs hold.

#include "LOMFoundation/LOMPasswordRedaction.h"

#include <gtest/gtest.h>

namespace neb {
namespace {

struct Shown {
    std::string text, shown;
};

class WithPasswords : public testing::TestWithParam<Shown> {};

TEST_P(WithPasswords, ShowsNoneAndAllElse) {
    EXPECT_EQ(textWithoutPasswords(GetParam().text), GetParam().shown);
    EXPECT_EQ(textWithoutPasswords(GetParam().shown), GetParam().shown) << "not shown again";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WithPasswords,
    testing::Values(
        Shown{"https://ann:secret@host/x.git", "https://ann:<redacted>@host/x.git"},
        Shown{"fatal: unable to access 'https://ann:se:cr@t@host:80/x/': no\n",
              "fatal: unable to access 'https://ann:<redacted>@host:80/x/': no\n"},
        Shown{"https://:secret@host", "https://:<redacted>@host"},
        Shown{"two: a://b:1@c d://e:2@f", "two: a://b:<redacted>@c d://e:<redacted>@f"},
        Shown{"svn+ssh://ann:s'ecr\"et@host", "svn+ssh://ann:<redacted>@host"},
        Shown{"https://ann:se/cret@host/x", "https://ann:<redacted>@host/x"},
        Shown{"https://ann:se cret@host/x\nann@host", "https://ann:<redacted>@host/x\nann@host"},
        Shown{"https://ann:12/34x@host:80/x", "https://ann:12/34x@host:80/x"},
        Shown{"progress https://a:b@c\rprogress https://a:b@d\r",
              "progress https://a:<redacted>@c\rprogress https://a:<redacted>@d\r"},
        Shown{"https://ghp_0123456789abcdefghij@host/x", "https://<redacted>@host/x"},
        Shown{"https://ghp_0123456789abcdefghij:x-oauth-basic@host/x",
              "https://<redacted>:<redacted>@host/x"},
        Shown{"ann:secret@host: Permission denied (publickey,password).\n",
              "ann:<redacted>@host: Permission denied (publickey,password).\n"},
        Shown{"fatal: unable to look up ann:se/cret@host:1 (port 9418) (Name or service not known)",
              "fatal: unable to look up ann:<redacted>@host:1 (port 9418) (Name or service not "
              "known)"},
        Shown{"ssh: Could not resolve hostname ann:secret@host: no",
              "ssh: Could not resolve hostname ann:<redacted>@host: no"}));

INSTANTIATE_TEST_SUITE_P(
    TextsWithoutAny, WithPasswords, testing::ValuesIn([] {
        std::vector<Shown> unchanged;
        for (const char* text :
             {"", "\n", "no URL: a@b, c:d@e", "https://ann@host/x.git", "https://ann:@host/x",
              "http://127.0.0.1:8080/x@2", "http://host:8080' of ann@host", "http://[::1]:80/x@2",
              "http://[::1]/a:b@2", "https://host/path:of@branch", "ssh://git@host:22/x",
              "git@host: Permission denied (publickey).", "://", "a://", "a://@", "a://:@",
              "ann@host:x: Permission denied (publickey)", "fatal: unable to look up host:80 (a@b)",
              "unable to connect to https://h:80/x@y"}) {
            unchanged.push_back({text, text});
        }
        return unchanged;
    }()));

TEST(Passwords, AreLookedForInLinearTime) {
    constexpr std::size_t count = 200000;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += "a://b:c";
    }
    EXPECT_EQ(textWithoutPasswords(text), text);
    EXPECT_EQ(textWithoutPasswords("@" + text), "@" + text) << "nor is an early @ one of theirs";
    EXPECT_EQ(textWithoutPasswords(text + "@"), "a://b:<redacted>@");
}

}  // namespace
}  // namespace neb
