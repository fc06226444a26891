// Text to paste into a shell, checked with a real shell.

#include "Terminal/ShellText.h"

#include <gmock/gmock.h>

#include "Platform/ChildProcess.h"

namespace neb::nebsc {
namespace {

TEST(ShellQuoted, LeavesPlainArgumentsUnchanged) {
    EXPECT_EQ(shellQuoted("/usr/bin/git"), "/usr/bin/git");
    EXPECT_EQ(shellQuoted("--format-x@{1,2}"), "'--format-x@{1,2}'");
    EXPECT_EQ(shellQuoted("HEAD^"), "HEAD^");
    EXPECT_EQ(shellQuoted("a b"), "'a b'");
    EXPECT_EQ(shellQuoted(""), "''");
}

TEST(ShellQuoted, IsPrintableAndOnOneLine) {
    EXPECT_EQ(shellQuoted("a\nb"), "\"$(printf 'a\\012b')\"");
    EXPECT_EQ(shellQuoted("\x1b[2J").find('\x1b'), std::string::npos);
    EXPECT_EQ(shellQuoted("\u202e").find('\xE2'), std::string::npos);
}

TEST(ShellQuoted, IsReadBackByAShell) {
    for (const std::string& text :
         {std::string("plain"), std::string(""), std::string("it's"), std::string("'"),
          std::string("$HOME `id` \"x\" \\ * ? [a] ~ ! # & ; | < > ( )"), std::string("a\nb"),
          std::string("\n"), std::string("a\n\n"), std::string("-n\x01"),
          std::string("%s\x1b%%'\\!"), std::string("Grüße 漢字"), std::string("\xff\xfe"),
          std::string("\u202eabc"), std::string("a\tb"), std::string("=x"), std::string("~")}) {
        ChildProcess shell;
        const ChildOutcome outcome =
            shell
                .run({{.launchPath = "/bin/sh",
                       .arguments = {"-c", "printf '[%s]' " + shellQuoted(text)},
                       .currentDirectoryPath = std::nullopt,
                       .environment = {"PATH=/usr/bin:/bin"}}})
                .front();
        EXPECT_EQ(std::string(outcome.output), "[" + text + "]") << shellQuoted(text);
    }
}

TEST(WithoutSecrets, ReplacesCredentials) {
    EXPECT_EQ(withoutSecrets("https://me:secret@host/x"), "https://***@host/x");
    EXPECT_EQ(withoutSecrets("HTTPS://token@host/x"), "HTTPS://***@host/x");
    EXPECT_EQ(withoutSecrets("ssh://me:secret@host:22/x"), "ssh://***@host:22/x");
    EXPECT_EQ(withoutSecrets("https://a:b@c@host"), "https://***@host");
    EXPECT_EQ(withoutSecrets("--x=http://a:b@c http://d:e@f"), "--x=http://***@c http://***@f");
    EXPECT_EQ(withoutSecrets("svn+ssh://a:b@c/"), "svn+ssh://***@c/");
    EXPECT_EQ(withoutSecrets("https://a:b/c@host/x"), "https://***@host/x");
    EXPECT_EQ(withoutSecrets("https://ghp_0123456789abcdefghij@host/x"), "https://***@host/x");
}

TEST(WithoutSecrets, LeavesOtherTextUnchanged) {
    for (const char* text : {"", "ssh://git@host/x", "git@host:x", "https://host/a@b", "://",
                             "a:b@c", "https://host/?q=a:b@c", "file:///a:b@c"}) {
        EXPECT_EQ(withoutSecrets(text), text);
    }
}

}  // namespace
}  // namespace neb::nebsc
