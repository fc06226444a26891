// With --json, each command that fails prints an outcome with the error, even if it made no request
// or failed apart from its request.

#include "NEBFoundation/NEBSourceControlRequestType.h"
#include "Terminal/ErrorText.h"
#include "nebsc/CommandTest.h"

namespace neb::test {
namespace {

using JSON = nlohmann::ordered_json;
using testing::HasSubstr;
using Arguments = std::vector<std::string>;

const Arguments argumentsOfAllCommands[] = {
    {"status"},
    {"log"},
    {"log", "topic"},
    {"blame", "a.c"},
    {"diff"},
    {"diff", "main..topic"},
    {"ls"},
    {"export", "HEAD", "a.c", "b.c"},
    {"export-tree", "files"},
    {"info"},
    {"add", "a.c"},
    {"rm", "a.c"},
    {"mv", "a.c", "b.c"},
    {"cp", "a.c", "b.c"},
    {"mkdir", "-"},
    {"ignore", "a.c"},
    {"revert", "a.c"},
    {"commit", "-m", "x"},
    {"stage", "a.c"},
    {"unstage", "a.c"},
    {"discard", "a.c"},
    {"stash"},
    {"stash", "push"},
    {"stash", "show"},
    {"stash", "apply"},
    {"stash", "pop"},
    {"stash", "drop", "0"},
    {"continue"},
    {"skip"},
    {"abort"},
    {"branch"},
    {"branch", "current"},
    {"branch", "create", "x"},
    {"branch", "delete", "x"},
    {"branch", "tracking", "x"},
    {"checkout", "topic"},
    {"switch", "topic"},
    {"cherry-pick", "topic"},
    {"revert", "--commit", "topic"},
    {"reset"},
    {"merge", "topic"},
    {"merge-base", "main", "topic"},
    {"tag"},
    {"tag", "create", "x"},
    {"tag", "delete", "x"},
    {"clone", "nowhere", "copy"},
    {"remote"},
    {"remote", "add", "origin", "url"},
    {"remote", "rm", "origin"},
    {"remote", "branches", "origin"},
    {"fetch", "origin"},
    {"push"},
    {"push", "origin", "main:main"},
    {"pull"},
    {"update"},
    {"update", "--ff"},
    {"svn"},
    {"svn", "fetch"},
    {"svn", "update"},
    {"svn", "push"},
};

std::string nameOf(const testing::TestParamInfo<Arguments>& info) {
    std::string name;
    for (const std::string& argument : info.param) {
        for (const char character : argument) {
            name += std::isalnum(static_cast<unsigned char>(character)) != 0 ? character : '_';
        }
        name += '_';
    }
    return name;
}

class OutsideARepository : public testing::TestWithParam<Arguments> {};

TEST_P(OutsideARepository, PrintsAnOutcomeWithAnError) {
    const TemporaryFolder folder;
    folder.write("a.c", "int a;\n");
    folder.write("-", "a file that blocks the folder\n");
    Arguments arguments = GetParam();
    arguments.emplace_back("--json");
    const NebscOutcome outcome = runNebsc(arguments, {.folder = folder.path()});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_THAT(outcome.errors, HasSubstr("nebsc: "));
    const JSON json = outcome.json();
    ASSERT_TRUE(json["error"].is_object()) << outcome.output;
    EXPECT_NE(json["error"]["localizedDescription"], nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder.path(".gitignore")));
}

INSTANTIATE_TEST_SUITE_P(All, OutsideARepository, testing::ValuesIn(argumentsOfAllCommands),
                         nameOf);

class CommandJSON : public CommandTest {};

TEST_F(CommandJSON, HasTheErrorOfGit) {
    const TemporaryFolder outside;
    const NebscOutcome outcome = runNebsc({"log", "--json"}, {.folder = outside.path()});
    const JSON json = outcome.json();
    EXPECT_EQ(json["type"], nullptr);
    EXPECT_EQ(json["name"], nullptr);
    EXPECT_EQ(json["operation"], nullptr);
    EXPECT_EQ(json["error"]["class"], "not-a-repository");
    EXPECT_THAT(json["error"]["text"], HasSubstr("not a git repository"));
}

TEST_F(CommandJSON, HasTheClassOfAnErrorOfNebsc) {
    repository.commitFile("a.c", "int a;\n");
    const NebscOutcome outcome = nebsc({"log", "nope", "--json"});
    const JSON json = outcome.json();
    EXPECT_EQ(json["type"], nullptr);
    EXPECT_EQ(json["error"]["domain"], "NEBSourceControlErrorDomain");
    EXPECT_EQ(json["error"]["code"], -1);
    EXPECT_EQ(json["error"]["class"], "revision-unknown");
    EXPECT_TRUE(json["error"]["localizedRecoverySuggestion"].is_string());
    EXPECT_EQ(
        "nebsc: " + nebsc::messageLine(json["error"]["localizedDescription"].get<std::string>()) +
            "\n",
        outcome.errors);
    EXPECT_EQ(outcome.exitStatus, 1);
}

struct RefusalRow {
    Arguments arguments;
    const char* errorClass;
};

/// The repository has the unrelated branches "main" and "other", the files "a.c" (modified), "b.c"
/// and "src/c.c", and the remote "origin".
const RefusalRow refusalRows[] = {
    {{"log", "nope"}, "revision-unknown"},
    {{"log", "HEAD", "--", "/etc/nope"}, "path-outside"},
    {{"diff", "nope.c"}, "revision-unknown"},
    {{"blame", "nope.c"}, "path-unknown"},
    {{"status", "nope.c"}, "path-unknown"},
    {{"ls", "nope"}, "path-unknown"},
    {{"ls", "b.c"}, "path-invalid"},
    {{"ls", "/"}, "path-outside"},
    {{"merge", "nope"}, "revision-unknown"},
    {{"merge-base", "main", "nope"}, "revision-unknown"},
    {{"merge-base", "main", "other"}, "unrelated-histories"},
    {{"branch", "create", "x", "nope"}, "revision-unknown"},
    {{"branch", "tracking", "nope"}, "branch-unknown"},
    {{"branch", "tracking", "main"}, "no-upstream"},
    {{"branch", "track", "x", "nope/main"}, "remote-unknown"},
    {{"checkout", "b.c"}, "revision-unknown"},
    {{"mv", "nope.c", "d.c"}, "path-unknown"},
    {{"mv", "b.c", "nope/"}, "destination-missing"},
    {{"cp", "a.c", "b.c"}, "destination-exists"},
    {{"mkdir", "b.c"}, "destination-exists"},
    {{"mkdir", "/tmp/nope"}, "path-outside"},
    {{"rm", "a.c"}, "local-changes"},
    {{"ignore", "."}, "path-invalid"},
    {{"export", "HEAD", "nope.c", "x"}, "path-unknown"},
    {{"export", "HEAD", "a.c", "b.c"}, "destination-exists"},
    {{"export", "HEAD", "a.c", "nope/"}, "destination-missing"},
    {{"export-tree", "src"}, "destination-exists"},
    {{"update"}, "no-upstream"},
    {{"update", "nope", "main"}, "remote-unknown"},
    {{"init"}, "destination-exists"},
};

TEST_F(CommandJSON, HasTheErrorClassesOfRequests) {
    for (const char* file : {"a.c", "b.c", "src/c.c"}) {
        repository.commitFile(file, "first\n");
    }
    repository.git({"checkout", "--quiet", "--orphan", "other"});
    repository.git({"commit", "--quiet", "--allow-empty", "-m", "other"});
    repository.git({"checkout", "--quiet", "main"});
    repository.git({"remote", "add", "origin", "nowhere"});
    repository.write("a.c", "second\n");
    for (const RefusalRow& row : refusalRows) {
        Arguments arguments = row.arguments;
        arguments.insert(arguments.begin(), "--json");
        const std::string label = testing::PrintToString(arguments);
        const NebscOutcome outcome = nebsc(arguments);
        EXPECT_EQ(outcome.exitStatus, 1) << label << outcome.errors;
        EXPECT_EQ(outcome.json()["error"]["class"], row.errorClass) << label << outcome.errors;
    }
}

TEST_F(CommandJSON, ListsTheFilesOfAnError) {
    repository.commitFile("a.c", "int a;\n");
    repository.write("a.c", "int b;\n");
    const NebscOutcome outcome = nebsc({"rm", "--json", "a.c"});
    EXPECT_EQ(outcome.json()["error"]["files"], JSON({"a.c"}));
    EXPECT_THAT(outcome.errors, HasSubstr("rm --force"));
    EXPECT_EQ(outcome.exitStatus, 1);
}

TEST_F(CommandJSON, HasAFailureAfterTheRequestInItsOutcome) {
    repository.commitFile("a.c", "int a;\n");
    const NebscOutcome outcome = nebsc({"status", "--json", "nosuch"});
    const JSON json = outcome.json();
    EXPECT_EQ(json["type"], NEBSourceControlRequestStatus);
    EXPECT_THAT(json["error"]["localizedDescription"],
                HasSubstr("exists neither on disk nor in the index"));
    EXPECT_EQ(outcome.exitStatus, 1);
}

TEST_F(CommandJSON, ReportsASilentFailure) {
    const StandInGit git(repository.path(), "exit 3");
    const NebscOutcome outcome = nebsc({"status", "--json"}, git);
    EXPECT_EQ(outcome.json()["error"]["localizedDescription"],
              "git exited with status 3 and printed nothing.");
    EXPECT_EQ(outcome.exitStatus, 1);
}

TEST_F(CommandJSON, HasTheMessageAndTheAdviceOfTheText) {
    repository.commitFile("a.c", "int a;\n");
    struct Row {
        Arguments arguments;
        const char* message;
        const char* advice;
    };
    for (const Row& row : {Row{{"svn"},
                               "This repository is not connected to a Subversion repository.",
                               "'git svn clone URL' creates a connected repository."},
                           Row{{"ignore", "a.c"},
                               "'a.c' is tracked, so its changes cannot be ignored.",
                               "'git rm -r --cached' stops tracking it and keeps it on disk."},
                           Row{{"update"},
                               "The current branch 'main' does not track a branch to update from.",
                               "'nebsc update REMOTE BRANCH' updates from another branch."},
                           Row{{"checkout", "a.c"},
                               "'a.c' is a file or folder, not a branch or revision.",
                               "'nebsc revert' discards its changes."},
                           Row{{"export-tree", "."},
                               "'.' is the working copy itself; nothing was written.",
                               "'nebsc revert' discards changes."}}) {
        const NebscOutcome text = nebsc(row.arguments);
        EXPECT_EQ(text.errors,
                  "nebsc: " + nebsc::messageLine(row.message) + "\n" + row.advice + "\n");
        Arguments withJSON = row.arguments;
        withJSON.emplace_back("--json");
        const JSON error = nebsc(withJSON).json()["error"];
        EXPECT_EQ(error["localizedDescription"], row.message);
        EXPECT_EQ(error["localizedRecoverySuggestion"], row.advice);
    }
    const JSON error = nebsc({"add", "--json", "nope"}).json()["error"];
    EXPECT_EQ(error["localizedDescription"], "The file or folder 'nope' does not exist.");
    EXPECT_THAT(error["text"], HasSubstr("did not match any files"));
}

TEST_F(CommandJSON, HasTheAdviceOfTheRequestAndOfTheCommand) {
    repository.commitFile("a.c", "int a;\n");
    repository.git({"checkout", "--quiet", "-b", "topic"});
    repository.commitFile("b.c", "int b;\n");
    repository.git({"checkout", "--quiet", "main"});
    const JSON error = nebsc({"branch", "delete", "topic", "--json"}).json()["error"];
    EXPECT_THAT(error["localizedRecoverySuggestion"],
                testing::EndsWith("'nebsc branch delete --force' deletes it anyway."));
}

TEST_F(CommandJSON, PrintsNoOutcomeForInvalidArguments) {
    expectFailed(nebsc({"status", "--json", ""}), HasSubstr("argument 'PATH' must not be empty"),
                 2);
}

TEST_F(CommandJSON, ContainsNoPasswords) {
    repository.commitFile("a.c", "int a;\n");
    const NebscOutcome outcome =
        nebsc({"update", "--json", "https://ann:secret@example.invalid/x", "main"});
    EXPECT_THAT(outcome.json()["error"]["localizedDescription"], HasSubstr("<redacted>"));
    EXPECT_THAT(outcome.output + outcome.errors, testing::Not(HasSubstr("secret")));
}

TEST_F(CommandJSON, ContainsNoPasswordsInErrorsWordedByACommand) {
    const NebscOutcome outcome = nebsc({"clone", "--json", "HTTPS://ann:secret@127.0.0.1/x"});
    EXPECT_EQ(outcome.json()["error"]["localizedDescription"],
              "git has no transport for 'HTTPS://ann:<redacted>@127.0.0.1/x'.");
}

}  // namespace
}  // namespace neb::test
