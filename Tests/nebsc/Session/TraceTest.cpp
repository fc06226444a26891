// The option --trace.

#include <sstream>

#include "NEBFoundation/NEBSourceControlChildEnvironment.h"
#include "NEBFoundation/NEBSourceControlRequestType.h"
#include "Platform/ChildProcess.h"
#include "nebsc/CommandTest.h"

namespace neb::test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

/// Returns the command of a line that reports a start; empty for other lines.
std::string commandIn(const std::string& line) {
    const std::size_t colon = line.find(": ");
    return line.starts_with("trace ") && line.find("/git ") != std::string::npos
               ? line.substr(colon + 2)
               : "";
}

class TraceOption : public CommandTest {
protected:
    void SetUp() override { repository.commitFile("a b.c", "first\n"); }
};

TEST_F(TraceOption, ReportsStartAndEndOfEachChild) {
    const NebscOutcome outcome = nebsc({"status", "--short", ".", "--trace"});
    EXPECT_THAT(outcome.output, testing::StartsWith("No changes"));
    const std::vector<std::string> lines = linesOf(outcome.errors);
    ASSERT_EQ(lines.size(), 4U) << outcome.errors;
    EXPECT_EQ(lines[2],
              "trace 2: cd " + repository.path() + " && /usr/bin/git status --porcelain -z");
    EXPECT_THAT(lines[3], MatchesRegex("trace 2: exit status 0, [0-9]+\\.[0-9] ms"));
    EXPECT_EQ(nebsc({"status"}).errors, "");
}

TEST_F(TraceOption, ALineCanBePastedIntoAShell) {
    repository.write("it's $HOME\n.c", "");
    const NebscOutcome outcome =
        nebsc({"commit", "--allow-empty", "-m", "it's\n\t\x1b[31m 100% \\done", "--trace"});
    std::string pasted;
    for (const std::string& line : linesOf(outcome.errors)) {
        EXPECT_EQ(line.find('\x1b'), std::string::npos);
        pasted = commandIn(line).find(" commit ") != std::string::npos ? commandIn(line) : pasted;
    }
    const std::string tree = repository.git({"rev-parse", "HEAD"});
    ChildProcess shell;
    const ChildOutcome again = shell
                                   .run({{.launchPath = "/bin/sh",
                                          .arguments = {"-c", pasted},
                                          .currentDirectoryPath = "/",
                                          .environment = NEBSourceControlInheritedEnvironment()}})
                                   .front();
    EXPECT_TRUE(again.status.isSuccess()) << pasted << again.errorOutput.bytes();
    EXPECT_NE(repository.git({"rev-parse", "HEAD"}), tree);
    EXPECT_EQ(repository.git({"log", "-1", "--format=%B"}),
              repository.git({"log", "-1", "--format=%B", "HEAD~1"}));
}

TEST_F(TraceOption, ReportsAllChildrenOfPipelinesAndCompositeOperations) {
    const std::string piped = nebsc({"export", "HEAD", "a b.c", "copy.c", "--trace"}).errors;
    EXPECT_THAT(piped, HasSubstr("/git archive"));
    EXPECT_THAT(piped, HasSubstr("/usr/bin/tar "));
    EXPECT_THAT(piped, HasSubstr("'a b.c'"));
    const std::string composite = nebsc({"info", "--trace"}).errors;
    EXPECT_THAT(composite, HasSubstr("remote.origin.url"));
    EXPECT_THAT(composite, HasSubstr("svn-remote"));
}

TEST_F(TraceOption, ReportsHowAChildFailed) {
    EXPECT_THAT(nebsc({"log", "nosuch", "--trace"}).errors, HasSubstr(": exit status 1"));
    const StandInGit dying(repository.path(), "kill -9 $$");
    EXPECT_THAT(nebsc({"status", "--trace"}, dying).errors, HasSubstr(": signal 9 (Killed), "));
}

TEST_F(TraceOption, ContainsNoPasswords) {
    const NebscOutcome outcome =
        nebsc({"remote", "add", "x", "https://me:secret@host/x", "--trace"});
    EXPECT_THAT(outcome.errors, HasSubstr("https://***@host/x"));
    EXPECT_THAT(outcome.errors, Not(HasSubstr("secret")));
    EXPECT_EQ(repository.git({"config", "remote.x.url"}), "https://me:secret@host/x\n");
}

TEST_F(TraceOption, WorksForRequestsAndTheServer) {
    const std::string request =
        R"({"type": 15, "sourceTree": {"location": ")" + repository.path() + "\"}}";
    const NebscOutcome outcome = runNebsc({"request", "--trace"}, {.input = request});
    EXPECT_EQ(outcome.json()["type"], NEBSourceControlRequestStatus);
    EXPECT_THAT(outcome.errors, testing::StartsWith("trace 1: cd " + repository.path()));
    // A client that shuts the server down after it has received the response.
    const TemporaryFolder files;
    const auto message = [&files](const char* name, const std::string& content) {
        return files.write(
            name, "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n" + content);
    };
    message("1", R"({"jsonrpc":"2.0","id":1,"method":"initialize"})");
    message("2", R"({"jsonrpc":"2.0","id":2,"method":"sourceControl/perform","params":)" + request +
                     "}");
    message("3", R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})");
    message("4", R"({"jsonrpc":"2.0","method":"exit"})");
    files.write("out", "");
    const NebscOutcome served = runProgram(
        "/bin/sh",
        {"-c",
         "(cat 1 2; until grep -q '\"id\":2' out; do sleep 0.02; done; cat 3 4) | " NEB_BUILD_FOLDER
         "/bin/nebsc serve --trace > out"},
        {.folder = files.path()});
    EXPECT_EQ(served.exitStatus, 0);
    EXPECT_THAT(served.errors, HasSubstr("/git --version\n"));
    EXPECT_THAT(served.errors, HasSubstr("/git status --porcelain\n"));
    EXPECT_THAT(files.read("out"), Not(HasSubstr("trace ")));
}

}  // namespace
}  // namespace neb::test
