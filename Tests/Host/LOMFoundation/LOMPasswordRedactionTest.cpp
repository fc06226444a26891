// Redaction of the passwords of URLs.

#include "LOMFoundation/LOMPasswordRedaction.h"

#include <gtest/gtest.h>

namespace neb {
namespace {

struct Redaction {
    std::string text, shown;
};

class PasswordsInText : public testing::TestWithParam<Redaction> {};

TEST_P(PasswordsInText, AreRedactedAndNothingElseChanges) {
    EXPECT_EQ(textWithoutPasswords(GetParam().text), GetParam().shown);
    EXPECT_EQ(textWithoutPasswords(GetParam().shown), GetParam().shown)
        << "a redacted text does not change";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PasswordsInText,
    testing::Values(
        Redaction{"https://ann:secret@host/x.git", "https://ann:<redacted>@host/x.git"},
        Redaction{"fatal: unable to access 'https://ann:se:cr@t@host:80/x/': no\n",
                  "fatal: unable to access 'https://ann:<redacted>@host:80/x/': no\n"},
        Redaction{"https://:secret@host", "https://:<redacted>@host"},
        Redaction{"two: a://b:1@c d://e:2@f", "two: a://b:<redacted>@c d://e:<redacted>@f"},
        Redaction{"svn+ssh://ann:s'ecr\"et@host", "svn+ssh://ann:<redacted>@host"},
        Redaction{"https://ann:se/cret@host/x", "https://ann:<redacted>@host/x"},
        Redaction{"https://ann:se cret@host/x\nann@host",
                  "https://ann:<redacted>@host/x\nann@host"},
        Redaction{"https://ann:12/34x@host:80/x", "https://ann:12/34x@host:80/x"},
        Redaction{"progress https://a:b@c\rprogress https://a:b@d\r",
                  "progress https://a:<redacted>@c\rprogress https://a:<redacted>@d\r"},
        Redaction{"https://ghp_0123456789abcdefghij@host/x", "https://<redacted>@host/x"},
        Redaction{"https://ghp_0123456789abcdefghij:x-oauth-basic@host/x",
                  "https://<redacted>:<redacted>@host/x"},
        Redaction{"ann:secret@host: Permission denied (publickey,password).\n",
                  "ann:<redacted>@host: Permission denied (publickey,password).\n"},
        Redaction{
            "fatal: unable to look up ann:se/cret@host:1 (port 9418) (Name or service not known)",
            "fatal: unable to look up ann:<redacted>@host:1 (port 9418) (Name or service not "
            "known)"},
        Redaction{"ssh: Could not resolve hostname ann:secret@host: no",
                  "ssh: Could not resolve hostname ann:<redacted>@host: no"}));

INSTANTIATE_TEST_SUITE_P(
    TextsWithoutAny, PasswordsInText, testing::ValuesIn([] {
        std::vector<Redaction> unchanged;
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

INSTANTIATE_TEST_SUITE_P(
    MistypedURLs, PasswordsInText,
    testing::Values(
        Redaction{"'https:/ann:secret@host/x'", "'https:/ann:<redacted>@host/x'"},
        Redaction{"https:ann:secret@host", "https:ann:<redacted>@host"},
        Redaction{"https:///ann:secret@host", "https:///ann:<redacted>@host"},
        Redaction{"https:\\\\ann:secret@host", "https:\\\\ann:<redacted>@host"},
        Redaction{"HTTPS://ann:secret@host HttpS:/ann:secret@host",
                  "HTTPS://ann:<redacted>@host HttpS:/ann:<redacted>@host"},
        Redaction{"ssh:/ann:secret@host git:ann:secret@host ftp:/ann:secret@host",
                  "ssh:/ann:<redacted>@host git:ann:<redacted>@host ftp:/ann:<redacted>@host"},
        Redaction{"svn+ssh:/ann:secret@host", "svn+ssh:/ann:<redacted>@host"},
        Redaction{"https:/ann:se/cr et@host/x", "https:/ann:<redacted>@host/x"},
        Redaction{"https:/ghp_0123456789abcdefghij@host", "https:/<redacted>@host"},
        Redaction{"https://ann:secret%40host/x", "https://ann:<redacted>%40host/x"},
        Redaction{"https:/ann:secret%40host/x", "https:/ann:<redacted>%40host/x"},
        Redaction{"https://ann%3Asecret@host/x", "https://ann%3A<redacted>@host/x"},
        Redaction{"https://ann%3asecret%40host/x", "https://ann%3a<redacted>%40host/x"},
        Redaction{"https://ann:p%40ss@host/x%40y", "https://ann:<redacted>@host/x%40y"},
        Redaction{"connect to host git:secret@host", "connect to host git:<redacted>@host"},
        Redaction{"connect to host ssh:ann:se/c ret@host", "connect to host ssh:<redacted>@host"}));

INSTANTIATE_TEST_SUITE_P(AddressesLikeMistypedURLs, PasswordsInText, testing::ValuesIn([] {
                             std::vector<Redaction> unchanged;
                             for (const char* text :
                                  {"https:/host:80/x@2", "https:host/x@2", "file:///w/a:b@2",
                                   "file:/w/a:b@2", "ann:path@2", "xhttps:/a:b@c",
                                   "ssh: Could not resolve hostname host: a@b",
                                   "https://host/a%40b:c", "https:/<redacted>@host", "https:/",
                                   "ssh:@", "git:/@"}) {
                                 unchanged.push_back({text, text});
                             }
                             return unchanged;
                         }()));

TEST(Passwords, AreRedactedInLinearTime) {
    constexpr std::size_t count = 200000;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += "a://b:c";
    }
    EXPECT_EQ(textWithoutPasswords(text), text);
    EXPECT_EQ(textWithoutPasswords("@" + text), "@" + text) << "an @ before the URLs";
    EXPECT_EQ(textWithoutPasswords(text + "@"), "a://b:<redacted>@");
    EXPECT_EQ(textWithoutPasswords(text + "%40"), "a://b:<redacted>%40");
}

TEST(Passwords, OfMistypedURLsAreRedactedInLinearTime) {
    constexpr std::size_t count = 200000;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += "'ssh:a:1:";
    }
    EXPECT_EQ(textWithoutPasswords(text + " @"), text + " @") << "a port follows each host";
}

}  // namespace
}  // namespace neb
