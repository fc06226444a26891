// `nebsc doctor`, run as a program.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Doctor/IndexFile.h"
#include "Doctor/LockFiles.h"
#include "NEBFoundation/NEBSourceControlPlugIn.h"
#include "Platform/ChildProcess.h"
#include "Platform/FileDescriptor.h"
#include "nebsc/Doctor/DoctorTest.h"

namespace neb::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

class DoctorCommand : public DoctorTest {
protected:
    /// Creates a lock file that is an hour old, and returns its path.
    [[nodiscard]] std::string oldLock(const std::string& name) const {
        const std::string path = repository.path(".git/" + name);
        repository.write(".git/" + name, "");
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        return path;
    }
};

TEST_F(DoctorCommand, ReportsThatEverythingIsInOrder) {
    const NebscOutcome outcome = nebsc({"doctor"});
    EXPECT_THAT(outcome.output, testing::StartsWith("ok       git          /"));
    EXPECT_THAT(outcome.output, HasSubstr(", contract version " +
                                          std::to_string(NEBSourceControlContractVersion) + "\n"));
    EXPECT_THAT(outcome.output,
                HasSubstr("working copy " + repository.path() + ", whose owner git trusts\n"));
    EXPECT_THAT(outcome.output, HasSubstr("ok       locks        no lock files found\n"));
    EXPECT_EQ(outcome.exitStatus, outcome.output.find("problem") == std::string::npos ? 0 : 1);
    const auto json = nebsc({"doctor", "--json"});
    EXPECT_EQ(json.json()["isInOrder"], json.exitStatus == 0);
}

TEST_F(DoctorCommand, AnOrphanedLockIsAProblem) {
    const std::string index = oldLock("index.lock");
    const std::string reference = oldLock("refs/heads/a/b.lock");
    const NebscOutcome outcome = nebsc({"doctor"});
    EXPECT_THAT(outcome.output,
                HasSubstr("problem  lock         " + index +
                          ", 1 hour old; no process holds it: it was left behind\n"));
    EXPECT_THAT(outcome.output, HasSubstr("Remove it with: rm " + reference + "\n"));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_TRUE(isThere(".git/index.lock"));
}

TEST_F(DoctorCommand, ALockThatIsHeldNamesItsHolder) {
    const std::string index = oldLock("index.lock");
    const FileDescriptor held(::open(index.c_str(), O_RDONLY | O_CLOEXEC));
    const auto found = findings("lock");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]["health"], "note");
    EXPECT_THAT(found[0]["text"].get<std::string>(),
                HasSubstr("held by nebsc_tests (" + std::to_string(::getpid()) + ")"));
}

TEST_F(DoctorCommand, AFreshLockIsOnlyNoted) {
    repository.write(".git/HEAD.lock", "");
    const auto found = findings("lock");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]["health"], "note");
}

TEST_F(DoctorCommand, ARepositoryThatGitDoesNotRecognizeIsAProblem) {
    std::filesystem::remove(repository.path(".git/HEAD"));
    repository.write("src/a.c", "");
    const NebscOutcome outcome = nebsc({"doctor"}, "src");
    EXPECT_THAT(outcome.output, HasSubstr("problem  repository   " + repository.path(".git") +
                                          " exists, but git does not recognize it: not a git"));
    EXPECT_EQ(outcome.exitStatus, 1);
}

TEST_F(DoctorCommand, AReasonOfSeveralLinesIsShownInFull) {
    repository.git({"config", "core.repositoryFormatVersion", "1"});
    repository.git({"config", "extensions.nosuch", "1"});
    const auto found = findings("repository");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_THAT(found[0]["text"].get<std::string>(),
                testing::EndsWith("unknown repository extension found: nosuch"));
}

TEST_F(DoctorCommand, AnUnreadableIndexIsAProblem) {
    repository.commitFile("a.c", "1\n");
    EXPECT_EQ(findings("index")[0]["health"], "ok");
    repository.write(".git/index", "nothing that git knows, and long enough for it");
    const auto found = findings("index");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]["health"], "problem");
    EXPECT_THAT(found[0]["text"].get<std::string>(), HasSubstr("git cannot read it: "));
}

TEST_F(DoctorCommand, ADamagedIndexIsAProblem) {
    repository.commitFile("a.c", "1\n");
    const std::string bytes = nebsc::indexBytesAt(repository.path(".git/index")).value_or("");
    std::string damaged = bytes;
    constexpr std::size_t inAnEntry = 60;
    damaged[inAnEntry] = static_cast<char>(~damaged[inAnEntry]);
    for (const std::string& index : {damaged, bytes.substr(0, bytes.size() - 1)}) {
        repository.write(".git/index", index);
        EXPECT_EQ(repository.gitStatus({"ls-files"}), 0);
        const auto found = findings("index");
        ASSERT_EQ(found.size(), 1U);
        EXPECT_EQ(found[0]["health"], "problem");
        EXPECT_EQ(found[0]["text"], "is damaged: its hash is wrong");
        EXPECT_THAT(found[0]["advice"].get<std::string>(), HasSubstr("git reset"));
    }
    repository.write(".git/index", bytes);
    EXPECT_EQ(findings("index")[0]["health"], "ok");
}

TEST_F(DoctorCommand, AnUnreadableHEADCommitIsAProblem) {
    EXPECT_EQ(findings("HEAD commit")[0]["text"], "the current branch has no commits yet");
    repository.commitFile("a.c", "1\n");
    EXPECT_EQ(findings("HEAD commit")[0]["text"], "is readable, and so is its root tree");
    const std::string commit = repository.git({"rev-parse", "HEAD"});
    std::filesystem::remove(
        repository.path(".git/objects/" + commit.substr(0, 2) + "/" + commit.substr(2, 38)));
    const auto found = findings("HEAD commit");
    EXPECT_EQ(found[0]["health"], "problem");
    EXPECT_THAT(found[0]["text"].get<std::string>(),
                testing::AnyOf("cannot be read: bad object HEAD",
                               "cannot be read: git cat-file HEAD: bad file"));
}

TEST_F(DoctorCommand, OperationsInProgressAreNoted) {
    EXPECT_THAT(findings("unfinished"), testing::IsEmpty());
    for (const auto& [name, work] :
         std::vector<std::pair<const char*, const char*>>{{"rebase-merge", "a rebase"},
                                                          {"rebase-apply/rebasing", "a rebase"},
                                                          {"rebase-apply/applying", "git am"},
                                                          {"MERGE_HEAD", "a merge"},
                                                          {"CHERRY_PICK_HEAD", "a cherry-pick"},
                                                          {"REVERT_HEAD", "a revert"},
                                                          {"BISECT_LOG", "a bisection"}}) {
        const std::string path = repository.path(std::string(".git/") + name);
        repository.write(std::string(".git/") + name, "");
        const auto found = findings("unfinished");
        ASSERT_EQ(found.size(), 1U) << name;
        EXPECT_EQ(found[0]["health"], "note");
        EXPECT_EQ(found[0]["text"], std::string(work) + " is in progress");
        std::filesystem::remove(path);
    }
}

TEST_F(DoctorCommand, AMissingGitIsAProblem) {
    const TemporaryFolder none;
    const NebscOutcome outcome = runNebsc(
        {"doctor", "--json"}, {.folder = repository.path(), .variables = {{"PATH", none.path()}}});
    // nebsc may still find git in its usual folder.
    EXPECT_EQ(outcome.json()["findings"][0]["subject"], "git");
    none.writeProgram("git", "#!/no/such/interpreter\n");
    const NebscOutcome broken =
        runNebsc({"doctor"}, {.folder = repository.path(), .variables = {{"PATH", none.path()}}});
    EXPECT_THAT(broken.output, testing::StartsWith("problem  git      cannot be started: "));
    EXPECT_THAT(broken.output, HasSubstr("Install git"));
    EXPECT_EQ(broken.exitStatus, 1);
}

TEST_F(DoctorCommand, AnOldGitIsAProblem) {
    const StandInGit old(repository.path(), "echo git version 2.20.1");
    const auto found = findings("git", {old.path()});
    EXPECT_EQ(found[0]["health"], "problem");
    EXPECT_THAT(found[0]["text"].get<std::string>(), HasSubstr("lacks '--end-of-options'"));
    EXPECT_EQ(found[0]["advice"], "Install git 2.31 or newer.");
    const StandInGit odd(repository.path(), "echo hello");
    EXPECT_THAT(findings("git", {odd.path()})[0]["text"].get<std::string>(),
                HasSubstr("reports no version: 'hello'"));
}

TEST_F(DoctorCommand, AGitThatHangsIsEndedAfterTheTimeLimit) {
    repository.commitFile("a.c", "1\n");
    const StandInGit slow(repository.path(),
                          "case \"$*\" in *batch-check*) exec sleep 600;; "
                          "*) exec /usr/bin/git \"$@\";; esac");
    Nebsc doctor({"doctor"}, {.folder = repository.path(), .variables = {slow.path()}});
    // The list of objects never ends, although the git that reads it has.
    const StandInGit endless(repository.path(),
                             "case \"$*\" in *batch-check*) exit 0;; "
                             "*'for-each-ref --format=%(objectname)') exec sleep 600;; "
                             "*) exec /usr/bin/git \"$@\";; esac");
    Nebsc endlessDoctor({"doctor"}, {.folder = repository.path(), .variables = {endless.path()}});
    const StandInGit hanging(repository.path(), "sleep 600");
    const auto found = findings("git", {hanging.path()});
    EXPECT_EQ(found[0]["health"], "problem");
    EXPECT_THAT(found[0]["text"].get<std::string>(), HasSubstr("timed out after 5 s"));
    // A large repository is slow, not damaged.
    const auto timedOut =
        AllOf(HasSubstr("note     references   could not check whether the objects of all 1 exist: "
                        "timed out after 5 s"),
              HasSubstr("ok       HEAD commit"));
    EXPECT_THAT(doctor.outcome().output, timedOut);
    EXPECT_THAT(endlessDoctor.outcome().output, timedOut);
}

TEST_F(DoctorCommand, AnIndexThatIsANamedPipeDoesNotBlock) {
    ASSERT_EQ(::mkfifo(repository.path(".git/index").c_str(), 0600), 0);
    const auto json = nebsc({"doctor", "--json", "--timeout", "20"}).json();
    EXPECT_NE(json["findings"].size(), 0U) << json;
}

TEST_F(DoctorCommand, AMissingWorkingCopyIsAProblem) {
    repository.git({"config", "core.worktree", "/nonexistent"});
    const auto found = findings("repository");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]["health"], "problem");
    EXPECT_EQ(found[0]["text"], "the working copy /nonexistent is not a folder");
    EXPECT_THAT(found[0]["advice"].get<std::string>(), HasSubstr("core.worktree"));
}

TEST_F(DoctorCommand, UnreadableSettingsAreAProblemAndSkipTheChecksThatNeedThem) {
    repository.write("broken", "[broken\n");
    const StandInGit git(repository.path(),
                         "case \"$*\" in *config*) echo 'fatal: bad config line 1' >&2; exit 128;; "
                         "*) exec /usr/bin/git \"$@\";; esac");
    const auto found = findings("settings", {git.path()});
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]["health"], "problem");
    EXPECT_EQ(found[0]["text"], "git cannot read them: bad config line 1");
    EXPECT_EQ(found[0]["advice"], "Fix or remove the line or value in git's message.");
    EXPECT_THAT(findings("credentials", {git.path()}), testing::IsEmpty());
    EXPECT_THAT(findings("identity", {{"GIT_CONFIG_GLOBAL", repository.path("broken")}}),
                testing::IsEmpty());
}

TEST_F(DoctorCommand, ABrokenConfigurationDoesNotAdviseToReinstallGit) {
    repository.write("broken", "[broken\n");
    const auto found = findings("git", {{"GIT_CONFIG_GLOBAL", repository.path("broken")}});
    ASSERT_EQ(found.size(), 1U);
    EXPECT_THAT(found[0]["text"].get<std::string>(), HasSubstr("bad config line 1 in file"));
    EXPECT_EQ(found[0]["advice"], "Fix or remove the line.");
}

TEST_F(DoctorCommand, LocksAreFoundNextToTheObjectsAndInFoldersOfAnyName) {
    const std::string graph = oldLock("objects/info/commit-graph.lock");
    EXPECT_THAT(nebsc({"doctor"}).output, HasSubstr("rm " + graph));
    repository.git({"init", "--quiet", "two\nlines"});
    repository.write("two\nlines/.git/index.lock", "");
    const auto json =
        runNebsc({"doctor", "--json"}, {.folder = repository.path("two\nlines")}).json();
    EXPECT_THAT(json.dump(), HasSubstr("two\\nlines/.git/index.lock"));
}

TEST_F(DoctorCommand, AnotherProgramWithANameLikeGitsHoldsNoLock) {
    const std::string index = oldLock("index.lock");
    std::filesystem::copy_file("/bin/sleep", repository.path("gitg"));
    ChildProcess viewer;
    std::thread running([&] {
        static_cast<void>(viewer.run({{.launchPath = repository.path("gitg"),
                                       .arguments = {"600"},
                                       .currentDirectoryPath = repository.path(),
                                       .environment = {}}}));
    });
    const auto found = findings("lock");
    viewer.cancel();
    running.join();
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]["health"], "problem");
}

TEST_F(DoctorCommand, OverriddenSettingsAreListedWithBothValues) {
    repository.git({"config", "core.quotePath", "true"});
    repository.git({"config", "color.ui", "no"});
    const auto found = findings("setting");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]["text"], "core.quotePath is 'true', but nebsc overrides it with 'false'");
}

TEST_F(DoctorCommand, CredentialHelpersAreSearchedAndNotRun) {
    const TemporaryFolder programs;
    programs.writeProgram("git-credential-mine", "#!/bin/sh\ntouch " + programs.path("run") + "\n");
    repository.git({"config", "credential.helper", "mine --password=secret"});
    repository.git({"config", "--add", "credential.https://me:secret@x.helper",
                    "!f() { touch " + programs.path("run") + "; echo secret; }; f"});
    repository.git({"config", "--add", "credential.helper", "nosuch"});
    repository.git({"config", "core.fsmonitor", "touch " + programs.path("run") + ";"});
    repository.git({"config", "alias.rev-parse", "!touch " + programs.path("run")});
    const char* path = std::getenv("PATH");
    const NebscOutcome outcome =
        runNebsc({"doctor"}, {.folder = repository.path(),
                              .variables = {{"PATH", std::string(path) + ":" + programs.path()}}});
    EXPECT_THAT(outcome.output, HasSubstr("local configuration: git-credential-mine\n"));
    EXPECT_THAT(outcome.output, HasSubstr("a shell command\n"));
    EXPECT_THAT(outcome.output, HasSubstr("there is no program 'git-credential-nosuch'\n"));
    EXPECT_THAT(outcome.output, Not(HasSubstr("secret")));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(programs.path("run")));
}

TEST_F(DoctorCommand, OutsideARepositoryThatIsANote) {
    const TemporaryFolder plain;
    const NebscOutcome outcome = runNebsc({"doctor"}, {.folder = plain.path()});
    EXPECT_THAT(outcome.output,
                HasSubstr("note     repository   " + plain.path() + " is not in a repository\n"));
}

TEST_F(DoctorCommand, APlugInThatCannotBeLoadedIsAProblem) {
    const NebscOutcome outcome = nebsc({"doctor", "--plugin", "/none.so"});
    EXPECT_THAT(outcome.output, HasSubstr("problem  plug-in      "));
    EXPECT_EQ(outcome.exitStatus, 1);
}

TEST_F(DoctorCommand, ARepositoryOfAnotherUserIsAProblem) {
    const TemporaryFolder programs;
    programs.writeProgram(
        "git",
        "#!/bin/sh\ncase \"$1\" in --version) echo git version 2.39.5;; rev-parse) "
        "printf \"fatal: detected dubious ownership in repository at '/x y'\\nTo add an exception "
        "for this directory, call:\\n\\n\\tgit config --global --add safe.directory '/x "
        "y'\\n\" >&2; exit 128;; esac\n");
    const auto found = findings("repository", {{"PATH", programs.path() + ":/usr/bin:/bin"}});
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]["health"], "problem");
    EXPECT_EQ(found[0]["advice"],
              "If you trust it: git config --global --add safe.directory '/x y'");
}

}  // namespace
}  // namespace neb::test
