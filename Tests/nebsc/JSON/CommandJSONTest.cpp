// With --json, every command that failed prints an outcome that says why, also where it came to no
// request, or where it failed by what it looked at beside its request.

#include "NEBFoundation/NEBSourceControlRequestType.h"
#include "Terminal/ErrorText.h"
#include "nebsc/CommandTest.h"

namespace neb::test {
namespace {

using JSON = nlohmann::ordered_json;
using testing::HasSubstr;
using Words = std::vector<std::string>;

std::vector<Words> callsOfAllCommands() {
    return {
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
        {"branch"},
        {"branch", "current"},
        {"branch", "create", "x"},
        {"branch", "delete", "x"},
        {"branch", "tracking", "x"},
        {"checkout", "topic"},
        {"merge", "topic"},
        {"merge-base", "main", "topic"},
        {"clone", "nowhere", "copy"},
        {"remote"},
        {"remote", "add", "origin", "url"},
        {"remote", "rm", "origin"},
        {"remote", "branches", "origin"},
        {"fetch", "origin"},
        {"push", "origin", "main:main"},
        {"update"},
        {"update", "--ff"},
        {"svn"},
        {"svn", "fetch"},
        {"svn", "update"},
        {"svn", "push"},
    };
}

std::string nameOf(const testing::TestParamInfo<Words>& info) {
    std::string name;
    for (const std::string& word : info.param) {
        for (const char character : word) {
            name += std::isalnum(static_cast<unsigned char>(character)) != 0 ? character : '_';
        }
        name += '_';
    }
    return name;
}

class OutsideARepository : public testing::TestWithParam<Words> {};

TEST_P(OutsideARepository, AFailureIsAnOutcomeWithAnError) {
    const TemporaryFolder folder;
    folder.write("a.c", "int a;\n");
    folder.write("-", "a file in the way\n");
    Words words = GetParam();
    words.emplace_back("--json");
    const NebscOutcome outcome = runNebsc(words, {.folder = folder.path()});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_THAT(outcome.errors, HasSubstr("nebsc: "));
    const JSON json = outcome.json();
    ASSERT_TRUE(json["error"].is_object()) << outcome.output;
    EXPECT_NE(json["error"]["localizedDescription"], nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder.path(".gitignore")));
}

INSTANTIATE_TEST_SUITE_P(All, OutsideARepository, testing::ValuesIn(callsOfAllCommands()), nameOf);

class CommandJSON : public CommandTest {};

TEST_F(CommandJSON, ARefusalInGitsWordsIsGitsError) {
    const TemporaryFolder outside;
    const NebscOutcome outcome = runNebsc({"log", "--json"}, {.folder = outside.path()});
    const JSON json = outcome.json();
    EXPECT_EQ(json["type"], nullptr);
    EXPECT_EQ(json["name"], nullptr);
    EXPECT_EQ(json["operation"], nullptr);
    EXPECT_EQ(json["error"]["class"], "not-a-repository");
    EXPECT_THAT(json["error"]["text"], HasSubstr("not a git repository"));
}

TEST_F(CommandJSON, ARefusalInOurWordsIsAnErrorOfItsClass) {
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

struct ClassOfRefusal {
    Words words;
    const char* errorClass;
};

/// In a repository with the commits of "main" and the unrelated "other", the files "a.c" (changed),
/// "b.c" and "src/c.c", and the remote "origin".
const ClassOfRefusal classesOfRefusals[] = {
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

TEST_F(CommandJSON, ARefusalHasTheClassOfTheSameFailureOfARequest) {
    for (const char* file : {"a.c", "b.c", "src/c.c"}) {
        repository.commitFile(file, "first\n");
    }
    repository.git({"checkout", "--quiet", "--orphan", "other"});
    repository.git({"commit", "--quiet", "--allow-empty", "-m", "other"});
    repository.git({"checkout", "--quiet", "main"});
    repository.git({"remote", "add", "origin", "nowhere"});
    repository.write("a.c", "second\n");
    for (const ClassOfRefusal& row : classesOfRefusals) {
        Words words = row.words;
        words.insert(words.begin(), "--json");
        const std::string shown = testing::PrintToString(words);
        const NebscOutcome outcome = nebsc(words);
        EXPECT_EQ(outcome.exitStatus, 1) << shown << outcome.errors;
        EXPECT_EQ(outcome.json()["error"]["class"], row.errorClass) << shown << outcome.errors;
    }
}

TEST_F(CommandJSON, FilesThatARefusalIsAboutAreListed) {
    repository.commitFile("a.c", "int a;\n");
    repository.write("a.c", "int b;\n");
    const NebscOutcome outcome = nebsc({"rm", "--json", "a.c"});
    EXPECT_EQ(outcome.json()["error"]["files"], JSON({"a.c"}));
    EXPECT_THAT(outcome.errors, HasSubstr("rm --force"));
    EXPECT_EQ(outcome.exitStatus, 1);
}

TEST_F(CommandJSON, AFailureBehindTheRequestIsTheOutcomes) {
    repository.commitFile("a.c", "int a;\n");
    const NebscOutcome outcome = nebsc({"status", "--json", "nosuch"});
    const JSON json = outcome.json();
    EXPECT_EQ(json["type"], NEBSourceControlRequestStatus);
    EXPECT_THAT(json["error"]["localizedDescription"],
                HasSubstr("exists neither on disk nor in the index"));
    EXPECT_EQ(outcome.exitStatus, 1);
}

TEST_F(CommandJSON, ASilentFailureIsTold) {
    const StandInGit git(repository.path(), "exit 3");
    const NebscOutcome outcome = nebsc({"status", "--json"}, git);
    EXPECT_EQ(outcome.json()["error"]["localizedDescription"],
              "git exited with status 3 and printed nothing.");
    EXPECT_EQ(outcome.exitStatus, 1);
}

TEST_F(CommandJSON, ACallThatCannotBeUnderstoodHasNoOutcome) {
    expectFailed(nebsc({"status", "--json", ""}), HasSubstr("a path is empty"), 2);
}

TEST_F(CommandJSON, ARefusalHoldsNoPassword) {
    repository.commitFile("a.c", "int a;\n");
    const NebscOutcome outcome =
        nebsc({"update", "--json", "https://ann:secret@example.invalid/x", "main"});
    EXPECT_THAT(outcome.json()["error"]["localizedDescription"], HasSubstr("<redacted>"));
    EXPECT_THAT(outcome.output + outcome.errors, testing::Not(HasSubstr("secret")));
}

}  // namespace
}  // namespace neb::test
