// `nebsc remote` and its subcommands, run as a program.

#include "NEBFoundation/NEBSourceControlRequestType.h"
#include "nebsc/CommandTest.h"

namespace neb::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;
using JSON = nlohmann::ordered_json;

class RemoteCommands : public CommandTest {
protected:
    void SetUp() override {
        repository.write("src/a.c", "");
        repository.git({"init", "--quiet", "--bare", bare()});
    }
    [[nodiscard]] std::string bare() const { return folder.path("shared.git"); }
    void configure(const char* key, const std::string& value) const {
        repository.git({"config", "--add", key, value});
    }

    TemporaryFolder folder;
};

TEST_F(RemoteCommands, HaveTheirOwnHelp) {
    for (const char* name : {"list", "add", "rm", "branches"}) {
        EXPECT_THAT(nebsc({"remote", "--help"}).output, HasSubstr("\n  " + std::string(name)));
        EXPECT_THAT(
            nebsc({"remote", name, "--help"}).output,
            testing::ContainsRegex("\nExamples?:\n(.*\n)* .*nebsc remote " + std::string(name)));
    }
    expectFailed(nebsc({"remote", "del"}), HasSubstr("remote --help"), 2);
    expectFailed(nebsc({"remote", "add", "x"}), HasSubstr("missing argument "), 2);
}

// ---- list -------------------------------------------------------------------------------------

TEST_F(RemoteCommands, ListAlignsColumns) {
    configure("remote.origin.url", "https://example.org/demo.git");
    configure("remote.über.url", "/shared.git");
    const std::string all =
        "origin  https://example.org/demo.git\n"
        "über    /shared.git\n";
    expectDone(nebsc({"remote"}), all);
    expectDone(nebsc({"remote", "list"}, "src"), all);
    const NebscOutcome json = nebsc({"remote", "--json"});
    EXPECT_EQ(json.json()["type"], NEBSourceControlRequestListRemotes);
    EXPECT_EQ(json.json()["result"].size(), 5U);
    EXPECT_EQ(json.errors, "");
    EXPECT_EQ(json.exitStatus, 0);
}

TEST_F(RemoteCommands, ListShowsEachURLOfARemote) {
    configure("remote.origin.url", "/from.git");
    configure("remote.origin.pushurl", "/to.git");
    configure("remote.two.url", "/1.git");
    configure("remote.two.url", "/2.git");
    expectDone(nebsc({"remote", "list"}),
               "origin  /from.git (fetch)\n"
               "origin  /to.git (push)\n"
               "two     /1.git (fetch)\n"
               "two     /1.git (push)\n"
               "two     /2.git (push)\n");
}

TEST_F(RemoteCommands, ListShowsAURLWithABlank) {
    configure("remote.origin.url", "/my repositories/a b.git");
    expectDone(nebsc({"remote"}), "origin  /my repositories/a b.git\n");
    configure("remote.origin.pushurl", "/to.git");
    expectDone(nebsc({"remote"}),
               "origin  /my repositories/a b.git (fetch)\norigin  /to.git (push)\n");
}

TEST_F(RemoteCommands, ListMarksASubversionRepository) {
    configure("remote.origin.url", "/shared.git");
    configure("svn-remote.svn.url", "svn://example.org/trunk");
    configure("svn-remote.svn.fetch", ":refs/remotes/git-svn");
    expectDone(nebsc({"remote"}),
               "origin   /shared.git\ngit-svn  svn://example.org/trunk (Subversion)\n");
    repository.git({"config", "--unset", "svn-remote.svn.fetch"});
    EXPECT_EQ(nebsc({"remote"}).output,
              "origin  /shared.git\nsvn     svn://example.org/trunk (Subversion)\n");
}

TEST_F(RemoteCommands, ListReportsThatThereAreNone) {
    expectDone(nebsc({"remote"}), "The repository 'repository' has no remotes.\n");
    EXPECT_EQ(nebsc({"remote", "--json"}).json()["result"], JSON::array());
}

TEST_F(RemoteCommands, ListEscapesControlCharacters) {
    configure("remote.origin.url", "/a\x1b[2Jb");
    expectDone(nebsc({"remote"}), "origin  /a\\x1b[2Jb\n");
}

TEST_F(RemoteCommands, FailsOutsideARepository) {
    const TemporaryFolder nowhere;
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"remote"},
                                                      {"remote", "list"},
                                                      {"remote", "add", "x", "/y"},
                                                      {"remote", "rm", "x"},
                                                      {"remote", "branches"}}) {
        expectFailed(runNebsc(arguments, {.folder = nowhere.path()}),
                     StartsWith("nebsc: the folder is not in a git repository"));
    }
}

TEST_F(RemoteCommands, ASilentGitFailureIsAnError) {
    const StandInGit git(repository.path(), "exit 3");
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"remote"},
                                                      {"remote", "add", "x", "/y"},
                                                      {"remote", "rm", "x"},
                                                      {"remote", "branches"}}) {
        expectFailed(nebsc(arguments, git),
                     "nebsc: git exited with status 3 and printed nothing\n");
    }
}

// ---- add and rm -------------------------------------------------------------------------------

TEST_F(RemoteCommands, AddAndRemove) {
    expectDone(nebsc({"remote", "add", "team/one", "https://example.org/x.git"}, "src"),
               "Added remote 'team/one'.\n");
    expectDone(nebsc({"remote"}), "team/one  https://example.org/x.git\n");
    expectDone(nebsc({"remote", "rm", "team/one"}, "src"), "Removed remote 'team/one'.\n");
    EXPECT_EQ(repository.git({"remote"}), "");
    EXPECT_EQ(nebsc({"remote", "add", "o", "/x", "--json"}).json()["type"],
              NEBSourceControlRequestAddRemote);
    EXPECT_EQ(nebsc({"remote", "rm", "o", "--json"}).json()["type"],
              NEBSourceControlRequestRemoveRemote);
}

TEST_F(RemoteCommands, AddTakesPathsRelativeToTheCurrentFolder) {
    const std::vector<std::string> add{"remote", "add", "origin", "../my shared.git"};
    expectDone(nebsc(add, "src"), "Added remote 'origin'.\n");
    expectDone(nebsc({"remote"}), "origin  " + repository.path("my shared.git") + "\n");
    expectDone(nebsc({"remote", "add", "ssh", "host:path/x.git"}), "Added remote 'ssh'.\n");
    EXPECT_EQ(repository.git({"remote", "get-url", "ssh"}), "host:path/x.git\n");
}

TEST_F(RemoteCommands, ListHidesPasswords) {
    configure("remote.origin.url", "https://ann:secretpw@127.0.0.1:1/x.git");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"remote"},
          {"info"},
          {"complete", "--", "fetch", ""},
          {"complete", "--", "clone", ""},
          {"update", "https://ann:secretpw@127.0.0.1:1/x.git"},
          {"statsu", "https://ann:secretpw@h/x"},
          {"log", "https://ann:secretpw@h/x"}}) {
        const NebscOutcome outcome = nebsc(arguments);
        EXPECT_THAT(outcome.output + outcome.errors, testing::Not(HasSubstr("secretpw")))
            << arguments.front();
    }
    EXPECT_THAT(nebsc({"remote"}).output, HasSubstr("https://ann:<redacted>@127.0.0.1:1/x.git"));
}

TEST_F(RemoteCommands, AddAndRemoveReportFailures) {
    configure("remote.origin.url", "/x");
    expectFailed(nebsc({"remote", "add", "origin", "/y"}), HasSubstr("origin already exists"));
    expectFailed(nebsc({"remote", "add", "a b", "/y"}), HasSubstr("'a b' is not a valid"));
    expectFailed(nebsc({"remote", "rm", "nosuch"}), HasSubstr("No such remote: 'nosuch'"));
    expectFailed(nebsc({"remote", "add", "y", ""}), HasSubstr("argument 'URL' must not be empty"),
                 2);
    expectFailed(nebsc({"remote", "rm", ""}), HasSubstr("argument 'NAME' must not be empty"), 2);
    expectFailed(nebsc({"remote", "rm", "--", "-x"}), HasSubstr("'-x' begins with"), 2);
    expectFailed(nebsc({"remote", "add", "--", "-f", "/y"}), HasSubstr("'-f' begins with"), 2);
    expectFailed(nebsc({"remote", "add", "y", "--", "-f"}), HasSubstr("'-f' begins with"), 2);
}

// ---- branches ---------------------------------------------------------------------------------

TEST_F(RemoteCommands, BranchesListsThoseOfAnotherRepository) {
    configure("remote.origin.url", bare());
    expectDone(nebsc({"remote", "branches", "origin"}), "The repository has no branches.\n");
    repository.commitFile("a", "a");
    repository.git({"push", "--quiet", "origin", "main", "main:feature/Grüße"});
    const std::string commit = repository.git({"rev-parse", "main"}).substr(0, 12);
    const std::string all = "feature/Grüße  " + commit + "\nmain           " + commit + "\n";
    expectDone(nebsc({"remote", "branches"}, "src"), all);
    expectDone(nebsc({"remote", "branches", "origin"}), all);
    expectDone(nebsc({"remote", "branches", bare()}), all);
    const std::vector<std::string> byPath{"remote", "branches", "shared.git"};
    expectDone(runNebsc(byPath, {.folder = folder.path()}), all);
    const NebscOutcome json = nebsc({"remote", "branches", "--json"});
    EXPECT_EQ(json.json()["type"], NEBSourceControlRequestListRemoteBranches);
    EXPECT_EQ(json.json()["result"].size(), 3U);
    EXPECT_EQ(json.errors, "");
}

TEST_F(RemoteCommands, BranchesReportsFailures) {
    expectFailed(nebsc({"remote", "branches"}), HasSubstr("No remote configured"));
    expectFailed(nebsc({"remote", "branches", "nosuch"}),
                 HasSubstr("'nosuch' does not appear to be a git repository"));
    expectFailed(nebsc({"remote", "branches", "--", "--upload-pack=x"}),
                 HasSubstr("'--upload-pack=x' begins with"), 2);
}

}  // namespace
}  // namespace neb::test
