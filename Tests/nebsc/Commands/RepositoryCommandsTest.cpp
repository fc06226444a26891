// `nebsc init` and `nebsc clone`, run as a program.

#include <signal.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "NEBFoundation/NEBSourceControlRequestType.h"
#include "Support/HygienicTest.h"
#include "nebsc/CommandTest.h"

namespace neb::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;
using JSON = nlohmann::ordered_json;

/// Runs in an empty folder beside a repository with one commit.
class RepositoryCommands : public CommandTest {
protected:
    void SetUp() override { repository.commitFile("a.c", "first\n"); }

    [[nodiscard]] NebscOutcome here(const std::vector<std::string>& arguments) const {
        return runNebsc(arguments, {.folder = folder.path()});
    }
    [[nodiscard]] NebscOutcome here(const std::vector<std::string>& arguments,
                                    const StandInGit& git) const {
        return runNebsc(arguments, {.folder = folder.path(), .variables = {git.path()}});
    }
    [[nodiscard]] bool isHere(std::string_view name) const {
        return fs::exists(fs::symlink_status(folder.path(name)));
    }

    TemporaryFolder folder;
};

// ---- init -------------------------------------------------------------------------------------

TEST_F(RepositoryCommands, InitCreatesARepositoryInTheCurrentOrAnotherFolder) {
    expectDone(here({"init"}), "Created an empty repository in '" + folder.path() + "'.\n");
    EXPECT_EQ(folder.read(".git/info/exclude"), ".DS_Store\nUserInterface.vkuserstate");
    expectDone(here({"init", "on the way/Grüße/"}),
               "Created an empty repository in '" + folder.path("on the way/Grüße") + "'.\n");
    EXPECT_TRUE(isHere("on the way/Grüße/.git/HEAD"));
}

TEST_F(RepositoryCommands, InitCreatesABareRepository) {
    expectDone(here({"init", "--bare", "on/the way/demo.git"}),
               "Created an empty repository in '" + folder.path("on/the way/demo.git") + "'.\n");
    EXPECT_TRUE(isHere("on/the way/demo.git/HEAD"));
    EXPECT_FALSE(isHere("on/the way/demo.git/.git"));
}

TEST_F(RepositoryCommands, InitRefusesAURL) {
    expectFailed(
        here({"init", "https://ann:secret@example.invalid/x"}),
        HasSubstr("invalid value 'https://ann:<redacted>@example.invalid/x' for argument 'DIR'; "
                  "expected a folder, not a URL\n"),
        2);
    EXPECT_FALSE(isHere("https:"));
}

TEST_F(RepositoryCommands, InitRefusesAnExistingRepository) {
    folder.write("demo/file", "");
    EXPECT_EQ(here({"init", "demo"}).exitStatus, 0);
    EXPECT_EQ(here({"init", "--bare", "bare.git"}).exitStatus, 0);
    folder.write("demo/.git/info/exclude", "mine\n");
    const std::string demo = folder.path("demo");
    const std::string bare = folder.path("bare.git");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"init", "demo"}, {"init", "--bare", "demo"}}) {
        expectFailed(here(arguments),
                     "nebsc: '" + demo + "' already contains a repository; nothing was changed\n");
    }
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"init", "bare.git"}, {"init", "--bare", "bare.git"}}) {
        expectFailed(here(arguments),
                     "nebsc: '" + bare + "' already contains a repository; nothing was changed\n");
    }
    expectFailed(runNebsc({"init"}, {.folder = demo}), HasSubstr("already contains a repository"));
    EXPECT_EQ(folder.read("demo/.git/info/exclude"), "mine\n");
    EXPECT_FALSE(isHere("bare.git/.git"));
}

TEST_F(RepositoryCommands, InitRefusesADamagedRepository) {
    EXPECT_EQ(here({"init", "demo"}).exitStatus, 0);
    EXPECT_EQ(here({"init", "--bare", "bare.git"}).exitStatus, 0);
    folder.write("demo/.git/info/exclude", "mine\n");
    fs::remove(folder.path("demo/.git/HEAD"));
    folder.write("bare.git/HEAD", "nothing that git knows\n");
    folder.write("linked/.git", "gitdir: /nonexistent\n");
    for (const char* name : {"demo", "bare.git", "linked"}) {
        expectFailed(here({"init", name}),
                     "nebsc: '" + folder.path(name) +
                         "' seems to contain a damaged repository; nothing was changed\n");
    }
    EXPECT_EQ(folder.read("demo/.git/info/exclude"), "mine\n");
    EXPECT_FALSE(isHere("demo/.git/HEAD"));
}

TEST_F(RepositoryCommands, InitWorksInsideAnotherRepository) {
    EXPECT_EQ(here({"init"}).exitStatus, 0);
    expectDone(here({"init", "inner"}),
               "Created an empty repository in '" + folder.path("inner") + "'.\n");
    EXPECT_TRUE(isHere("inner/.git"));
}

TEST_F(RepositoryCommands, InitRemovesItsFolderAfterAFailure) {
    const TemporaryFolder bin;
    bin.writeProgram("git",
                     "#!/bin/sh\n[ \"$1\" = rev-parse ] && exit 1\n"
                     "mkdir half\necho 'fatal: no room' >&2\nexit 128\n");
    const auto failing = [&](const std::vector<std::string>& arguments) {
        return runNebsc(arguments, {.folder = folder.path(),
                                    .variables = {{"PATH", bin.path() + ":/usr/bin:/bin"}}});
    };
    expectFailed(failing({"init", "a/b"}), "nebsc: no room\n");
    expectFailed(failing({"init", "--bare", "c"}), "nebsc: no room\n");
    EXPECT_TRUE(fs::is_empty(folder.path()));
    fs::create_directory(folder.path("mine"));
    expectFailed(failing({"init", "mine"}), "nebsc: no room\n");
    EXPECT_TRUE(isHere("mine"));
}

TEST_F(RepositoryCommands, InitReportsThatAFolderCannotBeCreated) {
    folder.write("file", "");
    for (const char* name : {"file", "file/demo"}) {
        expectFailed(here({"init", name}),
                     "nebsc: '" + folder.path("file") +
                         "' exists and is not a folder; nothing was changed\n"
                         "Choose another folder, or move the existing file away.\n");
    }
    expectFailed(here({"init", "a", "b"}), HasSubstr("b"), 2);
    expectFailed(here({"init", ""}), HasSubstr("argument 'DIR' must not be empty"), 2);
}

TEST_F(RepositoryCommands, InitWithJSONPrintsOnlyTheOutcome) {
    const NebscOutcome outcome = here({"init", "--json", "demo"});
    EXPECT_EQ(outcome.json()["command"]["arguments"], JSON({"init", "--quiet"}));
    EXPECT_EQ(outcome.json()["command"]["currentDirectoryPath"], folder.path("demo"));
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(here({"init", "--bare", "--json", "b"}).json()["command"]["arguments"],
              JSON({"--git-dir=" + folder.path("b"), "init", "--bare", "--quiet"}));
}

// ---- clone ------------------------------------------------------------------------------------

TEST_F(RepositoryCommands, CloneUsesTheNameOfTheRepository) {
    expectDone(here({"clone", repository.path()}),
               "Cloned into '" + folder.path("repository") + "'.\n");
    EXPECT_EQ(folder.read("repository/a.c"), "first\n");
    expectDone(runNebsc({"clone", "../repository/.git/"}, {.folder = folder.path("repository")}),
               "Cloned into '" + folder.path("repository/repository") + "'.\n");
}

TEST_F(RepositoryCommands, CloneNamesTheFolderAfterTheURL) {
    const StandInGit git("", "exit 0");
    const std::pair<const char*, const char*> rows[] = {
        {"https://example.org/demo.git", "demo"},
        {"https://example.org/demo/", "demo"},
        {"ssh://example.org/x/demo.git/", "demo"},
        {"git@example.org:demo.git", "demo"},
        {"example.org:x/Grüße", "Grüße"},
        {"/some/where/demo/.git", "demo"},
        {"../x/demo.bundle", "demo"},
    };
    for (const auto& [url, name] : rows) {
        expectDone(here({"clone", url}, git), "Cloned into '" + folder.path(name) + "'.\n");
    }
    for (const char* url : {"https://", "/", "host:"}) {
        expectFailed(here({"clone", url}, git), HasSubstr("nebsc clone URL DIR"), 2);
    }
}

TEST_F(RepositoryCommands, CloneKeepsAURLAndMakesAPathAbsolute) {
    const auto location = [this](const char* url) {
        const StandInGit git("", "exit 0");
        const NebscOutcome outcome = here({"clone", "--json", url, "x"}, git);
        return outcome.json()["command"]["arguments"][3];
    };
    fs::create_directory(folder.path("odd:name"));
    EXPECT_EQ(location("https://example.org/demo.git"), "https://example.org/demo.git");
    EXPECT_EQ(location("git@example.org:demo.git"), "git@example.org:demo.git");
    EXPECT_EQ(location("file:///some/where"), "file:///some/where");
    EXPECT_EQ(location("demo"), folder.path("demo"));
    EXPECT_EQ(location("./odd:x"), folder.path("odd:x"));
    EXPECT_EQ(location("odd:name"), folder.path("odd:name"));
    EXPECT_EQ(location("/some/where/"), "/some/where");
}

TEST_F(RepositoryCommands, CloneCreatesAFolderAndChecksOutABranch) {
    repository.git({"branch", "topic"});
    expectDone(here({"clone", "--branch", "topic", repository.path(), "on/the way/Grüße"}),
               "Cloned into '" + folder.path("on/the way/Grüße") + "'.\n");
    EXPECT_EQ(folder.read("on/the way/Grüße/.git/HEAD"), "ref: refs/heads/topic\n");
}

TEST_F(RepositoryCommands, CloneRemovesItsFolderAfterAFailure) {
    expectFailed(here({"clone", "nosuch", "on/the way"}), HasSubstr("nosuch"));
    expectFailed(here({"clone", "--branch", "nosuch", repository.path()}), HasSubstr("nosuch"));
    const StandInGit git("", "echo half > done; exit 3");
    expectFailed(here({"clone", "x", "y"}, git),
                 "nebsc: git exited with status 3 and printed nothing\n");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(RepositoryCommands, CloneWithoutSubmodulesClonesNone) {
    repository.git({"config", "--file", ".gitmodules", "submodule.sub.path", "sub"});
    repository.git({"config", "--file", ".gitmodules", "submodule.sub.url", folder.path("nosuch")});
    repository.git({"add", ".gitmodules"});
    repository.git({"update-index", "--add", "--cacheinfo",
                    "160000,1234567890123456789012345678901234567890,sub"});
    repository.git({"commit", "--quiet", "-m", "with a submodule"});
    repository.git({"branch", "topic"});
    const NebscOutcome failed = here({"clone", repository.path(), "kept"});
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_THAT(failed.errors, HasSubstr("' is kept; it lacks the submodule 'sub'. To get"));
    EXPECT_EQ(folder.read("kept/a.c"), "first\n");
    expectDone(here({"clone", "--no-submodules", repository.path(), "x"}),
               "Cloned into '" + folder.path("x") + "'.\n");
    EXPECT_TRUE(fs::is_empty(folder.path("x/sub")));
    const JSON outcome =
        here({"clone", "--no-submodules", "--branch", "topic", "--json", repository.path(), "y"})
            .json();
    EXPECT_EQ(outcome["operation"], "CloneWithoutSubmodulesOperation");
    EXPECT_EQ(outcome["command"]["arguments"],
              JSON({"clone", "-q", "--branch", "topic", repository.path(), folder.path("y")}));
    EXPECT_EQ(outcome["error"], nullptr);
    EXPECT_EQ(folder.read("y/.git/HEAD"), "ref: refs/heads/topic\n");
    expectFailed(here({"clone", "--no-submodules", "nosuch", "z"}), HasSubstr("nosuch"));
    expectFailed(here({"clone", "--no-submodules", "--", "--upload-pack=x", "z"}),
                 StartsWith("nebsc: '--upload-pack=x' begins with '-'"), 2);
    EXPECT_FALSE(isHere("z"));
}

TEST_F(RepositoryCommands, CloneKeepsAnExistingFolder) {
    fs::create_directory(folder.path("empty"));
    folder.write("full/mine", "mine");
    expectFailed(here({"clone", "nosuch", "empty"}), HasSubstr("nosuch"));
    expectFailed(here({"clone", repository.path(), "full"}), HasSubstr("full"));
    EXPECT_TRUE(isHere("empty"));
    EXPECT_EQ(folder.read("full/mine"), "mine");
}

TEST_F(RepositoryCommands, CloneReportsThatTheDestinationIsAFile) {
    folder.write("file", "mine");
    expectFailed(here({"clone", repository.path(), "file"}), HasSubstr(folder.path("file")));
    expectFailed(
        here({"clone", repository.path(), "file/x"}),
        "nebsc: the folder '" + folder.path("file/x") + "' could not be made: Not a directory\n");
    EXPECT_EQ(folder.read("file"), "mine");
}

TEST_F(RepositoryCommands, CloneRefusesValuesThatLookLikeOptions) {
    expectFailed(here({"clone", "--", "--upload-pack=x", "y"}),
                 StartsWith("nebsc: '--upload-pack=x' begins with '-'"), 2);
    expectFailed(here({"clone", "--branch=-x", "y", "z"}), HasSubstr("'-x' begins with"), 2);
    expectFailed(here({"clone"}), HasSubstr("missing argument "), 2);
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(RepositoryCommands, CloneWithJSONPrintsOnlyTheOutcome) {
    const NebscOutcome outcome = here({"clone", "--json", repository.path(), "x"});
    EXPECT_EQ(outcome.json()["command"]["arguments"],
              JSON({"clone", "--recursive", "-q", repository.path(), folder.path("x")}));
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exitStatus, 0);
}

// ---- an interrupted clone ---------------------------------------------------------------------

class LongClone : public RepositoryCommands {
protected:
    TemporaryFolder marks;
    /// A git that creates the clone's folder, writes its process id, and hangs.
    StandInGit git{
        "", "echo half > done; sleep 3600 & echo $$ $! > '" + marks.path("started") + "'; wait"};

    /// Returns the processes of the hanging git.
    [[nodiscard]] std::vector<pid_t> awaitStart() const {
        std::string text;
        while (!text.ends_with('\n')) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            text = marks.read("started");
        }
        std::istringstream numbers(text);
        std::vector<pid_t> pids(2);
        numbers >> pids[0] >> pids[1];
        return pids;
    }
    void expectNothingLeft(const std::vector<pid_t>& pids) const {
        for (const pid_t pid : pids) {
            EXPECT_FALSE(isLiveProcess(pid));
        }
        EXPECT_TRUE(fs::is_empty(folder.path()));
    }
};

TEST_F(LongClone, ShowsProgressOnATerminalAndEndsWithCtrlC) {
    Nebsc program(
        {"clone", "https://example.org/demo.git", "on/the/way"},
        {.folder = folder.path(), .variables = {git.path()}, .hasTerminalForErrors = true});
    EXPECT_EQ(program.awaitErrors("1 s"), "\rCloning … 1 s");
    const std::vector<pid_t> pids = awaitStart();
    EXPECT_TRUE(isHere("on/the/way/done"));
    program.send(SIGINT);
    const NebscOutcome outcome = program.outcome();
    EXPECT_THAT(outcome.errors, testing::EndsWith("\rnebsc: stopped by SIGINT\r\n"));
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.exitStatus, 130);
    expectNothingLeft(pids);
}

TEST_F(LongClone, ARequestEndsWithCtrlCToo) {
    Nebsc program({"request"}, {.folder = folder.path(),
                                .input = JSON({{"type", NEBSourceControlRequestClone},
                                               {"sourceTree", {{"location", "/x"}}},
                                               {"repositoryToAuthenticate", JSON::object()},
                                               {"destination", folder.path("a/b")}})
                                             .dump(),
                                .variables = {git.path()}});
    const std::vector<pid_t> pids = awaitStart();
    program.send(SIGTERM);
    const NebscOutcome outcome = program.outcome();
    EXPECT_EQ(outcome.json()["error"]["class"], "cancelled");
    EXPECT_EQ(outcome.errors, "nebsc: stopped by SIGTERM\n");
    EXPECT_EQ(outcome.exitStatus, 143);
    expectNothingLeft(pids);
}

}  // namespace
}  // namespace neb::test
