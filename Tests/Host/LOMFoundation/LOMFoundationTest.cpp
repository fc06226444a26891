// Paths, log, formats and assertion reports.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "LOMFoundation/LOMAssertion.h"
#include "LOMFoundation/LOMDeveloperPaths.h"
#include "LOMFoundation/LOMFilePath.h"
#include "LOMFoundation/LOMFormat.h"
#include "LOMFoundation/LOMLogAspect.h"
#include "Support/TemporaryFolder.h"

namespace neb {
namespace {

using test::TemporaryFolder;
using testing::ElementsAre;

// ---- formats ----------------------------------------------------------------------------------

TEST(Format, ReplacesItsSpecifiersInOrder) {
    EXPECT_EQ(formattedText("%s is \"%@\".", {"a", "b"}), "a is \"b\".");
    EXPECT_EQ(formattedText("%@", {"%@ %s"}), "%@ %s") << "an argument is not a format";
    EXPECT_EQ(formattedText("%@ and %@", {"a"}), "a and (null)");
    EXPECT_EQ(formattedText("none", {"a"}), "none");
    EXPECT_EQ(formattedText("100% %d %", {}), "100% %d %");
}

// ---- assertion reports ------------------------------------------------------------------------

class AssertionReports : public testing::Test {
protected:
    void SetUp() override {
        LOMSetAssertionSink(
            [this](const LOMAssertionReport& report) { reports.push_back(report); });
    }
    void TearDown() override { LOMSetAssertionSink({}); }

    std::vector<LOMAssertionReport> reports;
};

TEST_F(AssertionReports, ThePlainFormHasTheConditionTwice) {
    _LOMAssertionFailureHandler("object", "command", "-[A b]", "Classes/A", 7,
                                LOMAssertionFailedFormat, {"a > b"});
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].object, "object");
    EXPECT_EQ(reports[0].command, "command");
    EXPECT_EQ(reports[0].function, "-[A b]");
    EXPECT_EQ(reports[0].file, "Classes/A");
    EXPECT_EQ(reports[0].line, 7);
    EXPECT_EQ(reports[0].message, "Assertion failed: a > b");
    EXPECT_EQ(reports[0].condition, "a > b");
}

TEST_F(AssertionReports, HaveNoPasswordOfAURL) {
    _LOMAssertionFailureHandler({}, {}, "-[A b]", "Classes/A", 8, "it is %s",
                                {"http://ann:secret@host", "condition"});
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].message, "it is http://ann:<redacted>@host");
}

TEST_F(AssertionReports, AnotherFormHasTheConditionAfterItsArguments) {
    _LOMAssertionFailureHandler({}, {}, "-[A b]", "Classes/A", 8, "%s should be %@",
                                {"x", "y", std::string(LOMAssertionFailedFormat), "x == y"});
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].message, "x should be y");
    EXPECT_EQ(reports[0].condition, "x == y");
}

TEST_F(AssertionReports, TheMethodNameGivesTheObjectAndTheCommand) {
    LOMReportFailedAssertion("-[NSData(GitUtilities) split:by:]", "Classes/A", 1,
                             LOMAssertionFailedFormat, {"c"});
    LOMReportFailedAssertion("odd", "Classes/A", 1, LOMAssertionFailedFormat, {"c"});
    LOMReportFailedAssertion("", "Classes/A", 1, LOMAssertionFailedFormat, {"c"});
    ASSERT_EQ(reports.size(), 3U);
    EXPECT_EQ(reports[0].object, "<NSData(GitUtilities)>");
    EXPECT_EQ(reports[0].command, "split:by:");
    EXPECT_EQ(reports[0].function, "-[NSData(GitUtilities) split:by:]");
    EXPECT_EQ(reports[1].object, "<odd>");
    EXPECT_EQ(reports[1].command, "");
    EXPECT_EQ(reports[2].object, "<>");
}

TEST(AssertionReport, IsOneLineOnStandardErrorByDefault) {
    testing::internal::CaptureStderr();
    _LOMAssertionFailureHandler({}, {}, "-[A b]", "Classes/A", 9, LOMAssertionFailedFormat, {"c"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "-[A b]: Classes/A:9: Assertion failed: c\n");
}

// ---- the log ----------------------------------------------------------------------------------

TEST(LogAspect, IsInitiallyOff) {
    LOMLogAspect aspect("subject");
    std::vector<std::string> messages;
    aspect.setSink([&messages](std::string_view message) { messages.emplace_back(message); });
    EXPECT_EQ(aspect.logLevel, 0);
    aspect._logAtLogLevel(1, "unheard", {});
    aspect.logLevel = 1;
    aspect._logAtLogLevel(1, "heard: %@", {"x"});
    aspect._logAtLogLevel(2, "too fine", {});
    EXPECT_THAT(messages, ElementsAre("heard: x"));
}

TEST(LogAspect, WritesToStandardErrorByDefault) {
    LOMLogAspect aspect("subject");
    aspect.logLevel = 1;
    testing::internal::CaptureStderr();
    aspect._logAtLogLevel(1, "text", {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "subject: text\n");
}

// ---- paths ------------------------------------------------------------------------------------

TEST(FilePath, ReportsWhatExists) {
    const TemporaryFolder folder;
    folder.write("file", "x");
    std::filesystem::create_symlink("nowhere", folder.path("dangling"));
    const auto typeOf = [&folder](const char* name) {
        const auto attributes =
            LOMFilePath::filePathForPathString(folder.path(name)).fileAttributes();
        return attributes ? std::optional(attributes->fileType) : std::nullopt;
    };
    EXPECT_EQ(typeOf("file"), LOMFileType::regular);
    EXPECT_EQ(typeOf("."), LOMFileType::directory);
    EXPECT_EQ(typeOf("dangling"), LOMFileType::symbolicLink);
    EXPECT_EQ(typeOf("missing"), std::nullopt);
    EXPECT_EQ(LOMFilePath::filePathForPathString("/dev/null").fileAttributes()->fileType,
              LOMFileType::other);
    EXPECT_TRUE(LOMFilePath::filePathForPathString(folder.path("dangling")).existsInFileSystem());
    EXPECT_FALSE(LOMFilePath::filePathForPathString(folder.path("missing")).existsInFileSystem());
}

TEST(FilePath, PreservesItsText) {
    const LOMFilePath path = LOMFilePath::filePathForPathString("/a/b.c");
    EXPECT_EQ(path.pathString(), "/a/b.c");
    EXPECT_EQ(path.lastPathComponent(), "b.c");
}

class DeveloperPaths : public testing::Test {
protected:
    void SetUp() override { _path = std::getenv("PATH"); }
    void TearDown() override {
        ::setenv("PATH", _path.c_str(), 1);
        LOMDeveloperPaths::defaultPaths().setPreferredBinaryDirectory(std::nullopt);
    }
    static std::string preferred() {
        return LOMDeveloperPaths::defaultPaths()
            .binSearchPathForPlatform(std::nullopt)
            .preferredDirectoryPath()
            .pathString();
    }

private:
    std::string _path;
};

TEST_F(DeveloperPaths, TheFirstFolderInPATHWithAnExecutableGitIsUsed) {
    const TemporaryFolder folder;
    folder.write("text/git", "no program");
    std::filesystem::create_directories(folder.path("folder/git"));
    folder.writeProgram("first/git", "#!/bin/sh\n");
    folder.writeProgram("second/git", "#!/bin/sh\n");
    const std::string all = folder.path("missing") + ":" + folder.path("text") + ":" +
                            folder.path("folder") + ":" + folder.path("first") + ":" +
                            folder.path("second");
    ::setenv("PATH", all.c_str(), 1);
    const test::TemporaryFolder unused;
    EXPECT_EQ(preferred(), folder.path("first"));
}

TEST_F(DeveloperPaths, RelativeFoldersInPATHAreIgnored) {
    const TemporaryFolder folder;
    folder.writeProgram("git", "#!/bin/sh\n");
    folder.writeProgram("safe/git", "#!/bin/sh\n");
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    ::setenv("PATH", ("::.:" + folder.path("safe")).c_str(), 1);
    const std::string found = preferred();
    std::filesystem::current_path(here);
    EXPECT_EQ(found, folder.path("safe"));
}

TEST_F(DeveloperPaths, WithoutGitTheUsualFolderIsUsed) {
    for (const char* path : {"", "/no/such", ":", "relative"}) {
        ::setenv("PATH", path, 1);
        EXPECT_EQ(preferred(), "/usr/bin") << path;
    }
    ::unsetenv("PATH");
    EXPECT_EQ(preferred(), "/usr/bin");
}

TEST_F(DeveloperPaths, TheHostMaySetAFolder) {
    LOMDeveloperPaths::defaultPaths().setPreferredBinaryDirectory(
        LOMFilePath::filePathForPathString("/opt/host/bin"));
    EXPECT_EQ(preferred(), "/opt/host/bin");
    LOMDeveloperPaths::defaultPaths().setPreferredBinaryDirectory(std::nullopt);
    EXPECT_NE(preferred(), "/opt/host/bin");
}

}  // namespace
}  // namespace neb
