// The option --record, and nebsc replay.

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "JSON/Base64.h"
#include "NEBFoundation/NEBSourceControlRequestType.h"
#include "nebsc/CommandTest.h"
#include "nebsc/Recording/RecordedFile.h"
#include "nebsc/Server/ServerClient.h"
#include "nebsc/Server/SlowGit.h"

namespace neb::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using JSON = nlohmann::ordered_json;

/// Returns the texts of all {"base64": "…"} of a recording.
std::vector<std::string> base64TextsIn(const std::string& content) {
    constexpr std::string_view mark = R"({"base64":")";
    std::vector<std::string> texts;
    for (std::size_t at = content.find(mark); at != std::string::npos;
         at = content.find(mark, at)) {
        at += mark.size();
        texts.push_back(content.substr(at, content.find('"', at) - at));
    }
    return texts;
}

class RecordOption : public CommandTest {
protected:
    void SetUp() override {
        repository.commitFile("a", "1\n2\n", "first");
        repository.commitFile("b \xE4", "1\n", "second");
        repository.write("a", "1\nzwei\n");
        repository.write("new", "x\n");
    }
    /// Runs the command with a recording, and expects its usual output.
    std::string record(std::vector<std::string> command) {
        std::string file = _folder.path(std::to_string(++_count) + ".recording");
        const NebscOutcome plain = nebsc(command);
        command.insert(command.begin(), {"--record", file});
        const NebscOutcome outcome = nebsc(command);
        if (!plain.output.starts_with('{')) {  // outcomes have times
            EXPECT_EQ(outcome.output, plain.output);
        }
        EXPECT_EQ(outcome.errors, plain.errors);
        EXPECT_EQ(outcome.exitStatus, plain.exitStatus);
        return file;
    }
    [[nodiscard]] std::string path(std::string_view name) const { return _folder.path(name); }
    /// Replaces a text of a recording.
    static void edit(const std::string& file, const std::string& old, const std::string& text) {
        std::string content = contentOfFile(file);
        const std::size_t position = content.find(old);
        ASSERT_NE(position, std::string::npos) << content;
        content.replace(position, old.size(), text);
        std::ofstream(file, std::ios::binary) << content;
    }

private:
    TemporaryFolder _folder;
    int _count = 0;
};

TEST_F(RecordOption, IsReplayedWithoutGitAndRepository) {
    std::vector<std::string> files;
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"status"},
                                               {"status", "--short"},
                                               {"status", "--json"},
                                               {"log"},
                                               {"log", "--json"},
                                               {"show"},
                                               {"blame", "a"},
                                               {"diff"},
                                               {"diff", "--stat"},
                                               {"diff", "--name-status"},
                                               {"ls"},
                                               {"branch", "list"},
                                               {"log", "--inspect"},
                                               {"cat", "HEAD:a"}}) {
        files.push_back(record(command));
    }
    std::filesystem::remove_all(repository.path());
    for (const std::string& file : files) {
        const NebscOutcome outcome = replayed(file);
        EXPECT_EQ(outcome.errors, "");
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.output;
        EXPECT_THAT(outcome.output, EndsWith(", none different\n"));
        EXPECT_THAT(outcome.output, HasSubstr(": same ("));
        EXPECT_THAT(outcome.output, Not(HasSubstr("not replayed")));
    }
}

TEST_F(RecordOption, RecordsChangesAndFailures) {
    const std::string commit = path("commit");
    EXPECT_EQ(nebsc({"--record", commit, "commit", "-m", "third", "a"}).exitStatus, 0);
    const std::string clone = path("clone");
    const std::string target = path("target");
    EXPECT_EQ(nebsc({"--record", clone, "clone", repository.path(), target}).exitStatus, 0);
    std::filesystem::remove_all(target);
    const std::string failure = path("failure");
    EXPECT_EQ(nebsc({"--record", failure, "branch", "rename", "main", "a..b"}).exitStatus, 1);
    const std::string head = repository.git({"rev-parse", "HEAD"});
    for (const std::string& file : {commit, clone, failure}) {
        EXPECT_EQ(replayed(file).exitStatus, 0) << replayed(file).output;
    }
    EXPECT_EQ(repository.git({"rev-parse", "HEAD"}), head);
    EXPECT_FALSE(std::filesystem::exists(target)) << "a replay creates no folder";
}

TEST_F(RecordOption, ShowsADifferenceLikeADiff) {
    const std::string file = record({"log", "--json"});
    edit(file, R"(second\n)", R"(zweite\n)");
    const NebscOutcome outcome = replayed(file);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_THAT(outcome.output, StartsWith("Request 1, log: different (1 process, 2 records)\n"));
    EXPECT_THAT(outcome.output, HasSubstr("\n  - {\"NEBSourceControl"));
    EXPECT_THAT(outcome.output, HasSubstr("\n  + {\"NEBSourceControl"));
    EXPECT_THAT(outcome.output, EndsWith("1 request, 1 different\n"));
    const JSON json = replayed(file, {"--json"}).json()["requests"];
    ASSERT_EQ(json.size(), 1U);
    EXPECT_EQ(json[0]["isSame"], false);
    EXPECT_EQ(json[0]["differences"].size(), 2U);
}

TEST_F(RecordOption, ShowsACommandLineThatTheRecordingLacks) {
    const std::string file = record({"log", "--json"});
    edit(file, R"("arguments":["log",)", R"("arguments":["log","--old",)");
    const NebscOutcome outcome = replayed(file);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_THAT(outcome.output, HasSubstr("\n  + run: git log --abbrev"));
    EXPECT_THAT(outcome.output, HasSubstr("\n  - run: git log --old"));
}

TEST_F(RecordOption, IsReplayedWithAGitInAnotherFolder) {
    const StandInGit git(repository.path(),
                         "case $1 in log) kill -SEGV $$;; esac; exec /usr/bin/git \"$@\"");
    const std::string failure = path("failure");
    EXPECT_THAT(nebsc({"--record", failure, "log"}, git).errors, HasSubstr(git.launchPath()));
    JSON request = requestAbout(NEBSourceControlRequestList, repository.path());
    request["files"] = {"a"};
    std::ofstream(path("list.json")) << request;
    const std::string list = path("list");
    EXPECT_EQ(nebsc({"--record", list, "request", path("list.json")}, git).exitStatus, 0);
    EXPECT_THAT(contentOfFile(list), HasSubstr(git.launchPath() + " ls-tree"));
    for (const std::string& file : {failure, list}) {
        EXPECT_EQ(replayed(file).exitStatus, 0) << replayed(file).output;
    }
}

/// How many parts git's output has depends on time, and so the edits fit any number of them.
TEST_F(RecordOption, ReplaysAPatchInWhateverParts) {
    const std::string file = record({"diff"});
    edit(file, R"("records":[{})", R"("records":[{},{},{})");
    edit(file, R"("recordCount":)", R"("recordCount":1)");
    EXPECT_EQ(replayed(file).exitStatus, 0) << replayed(file).output;
}

TEST_F(RecordOption, IsNotForAReplayOrAReport) {
    for (const std::string command : {"replay", "report"}) {
        expectFailed(nebsc({"--record", path("x"), command, path("y")}),
                     "nebsc: option '--record' cannot be used with '" + command + "'\n", 2);
    }
    EXPECT_FALSE(std::filesystem::exists(path("x")));
}

TEST_F(RecordOption, ACopyHasNoSecretsOfAnotherProgram) {
    const std::string file = record({"log"});
    const std::string recorded = contentOfFile(file);
    const auto lines = std::count(recorded.begin(), recorded.end(), '\n');
    edit(file, R"("lines":)" + std::to_string(lines), R"("lines":)" + std::to_string(lines + 1));
    edit(file, R"("set":[)", R"("set":["API_TOKEN=geheim",)");
    edit(
        file, R"({"kind":"outcome")",
        R"({"kind":"run","request":0,"start":1,"children":[{"program":"/usr/bin/git","arguments":)"
        R"(["config","sendemail.smtpPass","hunter2"],"folder":null,"set":[],"removed":[],"status":)"
        R"({"exit":0},"milliseconds":1,"output":"hunter2","errorOutput":"https://a:hunter2@b.c"}]})"
        "\n"
        R"({"kind":"outcome")");
    const NebscOutcome outcome = nebsc({"report", "--from", file, path("copy")});
    EXPECT_THAT(outcome.output, HasSubstr("Passwords and tokens are replaced")) << outcome.errors;
    const std::string content = contentOfFile(path("copy"));
    EXPECT_THAT(content, Not(testing::ContainsRegex("geheim|hunter2")));
    EXPECT_THAT(content, HasSubstr("API_TOKEN=xxxxxx"));
    EXPECT_EQ(replayed(path("copy")).exitStatus, 0);
}

TEST_F(RecordOption, HasNoSecrets) {
    const std::string url = "https://ann:geheim@example.invalid/x.git";
    repository.git({"remote", "add", "origin", url});
    repository.git({"config", "http.extraHeader", "Authorization: Basic bXlzZWNyZXQ="});
    repository.git({"config", "sendemail.smtpPass", "hunter2"});
    const std::string list = record({"config"});
    const std::string remotes = record({"remote"});
    const std::string request = path("request.json");
    std::ofstream(request) << requestAbout(NEBSourceControlRequestSettings, repository.path());
    const std::string settings = record({"request", request});
    for (const std::string& file : {list, remotes, settings}) {
        EXPECT_THAT(contentOfFile(file), Not(HasSubstr("geheim")));
        EXPECT_THAT(contentOfFile(file), Not(HasSubstr("bXlzZWNyZXQ")));
        EXPECT_THAT(contentOfFile(file), Not(HasSubstr("hunter2")));
        EXPECT_EQ(replayed(file).exitStatus, 0) << replayed(file).output;
    }
    EXPECT_THAT(contentOfFile(settings), HasSubstr("ann:xxxxxx@example.invalid"));
}

TEST_F(RecordOption, HasNoSecretsInBytesThatAreNotUTF8) {
    const std::string token = "ghp_" + std::string(36, 'A');
    const std::string text = "caf\xE9 " + token + "\n";
    repository.commitFile("secret", text, text);
    const auto bytes = [](std::string_view value) {
        std::string base64;
        neb::nebsc::appendBase64(base64, value);
        return JSON{{"base64", base64}};
    };
    JSON content = requestAbout(NEBSourceControlRequestContent, repository.path());
    content["files"] = {"secret"};
    JSON log = requestAbout(NEBSourceControlRequestLog, repository.path());
    JSON revision = content;
    revision["startingRevision"] = bytes(text);
    const std::string shown = bytes("caf\xE9 ghp_" + std::string(36, 'x') + "\n")["base64"];
    int count = 0;
    for (const JSON& request : {content, log, revision}) {
        const std::string name = "bytes" + std::to_string(++count);
        std::ofstream(path(name + ".json")) << request.dump();
        const std::string file = record({"request", path(name + ".json")});
        for (const std::string& part : base64TextsIn(contentOfFile(file))) {
            EXPECT_THAT(neb::nebsc::bytesOfBase64(part).value_or(""), Not(HasSubstr(token)));
        }
        if (count != 2) {
            EXPECT_THAT(contentOfFile(file), HasSubstr(shown));
        }
        EXPECT_EQ(replayed(file).exitStatus, 0) << replayed(file).output;
    }
}

TEST_F(RecordOption, IsPrivateAndOverwritesNothing) {
    const std::string file = record({"status"});
    struct stat information {};
    ASSERT_EQ(::stat(file.c_str(), &information), 0);
    EXPECT_EQ(information.st_mode & 0777U, 0600U);
    const std::string content = contentOfFile(file);
    expectFailed(nebsc({"--record", file, "status"}),
                 "nebsc: the recording '" + file + "' could not be created: File exists\n", 2);
    EXPECT_EQ(contentOfFile(file), content);
    expectFailed(nebsc({"--record", path("no/file"), "status"}),
                 HasSubstr("could not be created: No such file or directory"), 2);
}

TEST_F(RecordOption, AnIncompleteFileIsRefused) {
    const std::string file = record({"status"});
    const std::string content = contentOfFile(file);
    std::ofstream(file, std::ios::binary) << content.substr(0, content.rfind("{\"kind\""));
    expectFailed(replayed(file), HasSubstr("' is incomplete: after line "), 2);
    std::ofstream(file, std::ios::binary) << content.substr(0, content.size() / 2);
    expectFailed(replayed(file), HasSubstr("has an invalid line"), 2);
    std::ofstream(file, std::ios::binary) << "{\"recording\":2}\n";
    expectFailed(replayed(file), HasSubstr("has a format that this version"), 2);
    expectFailed(replayed(path("missing")), HasSubstr("cannot be read: No such file"), 2);
}

TEST_F(RecordOption, AnInvalidNumberIsRefused) {
    const std::string file = record({"status"});
    std::string content = contentOfFile(file);
    const std::size_t begin = content.find("\"milliseconds\":");
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = content.find_first_of(",}", begin);
    for (const char* text :
         {R"("milliseconds":1e300)", R"("milliseconds":-1)", R"("milliseconds":1e13)",
          R"("milliseconds":"1")", R"("milliseconds":1,"exceededLimit":3)",
          R"("milliseconds":1,"exceededLimit":-1)", R"("milliseconds":1,"exceededLimit":1e300)",
          R"("milliseconds":1,"exceededLimit":4294967296)",
          R"("milliseconds":1,"status":{"exit":-1})", R"("milliseconds":1,"status":{"exit":256})",
          R"("milliseconds":1,"status":{"signal":1e300})"}) {
        std::ofstream(file, std::ios::binary)
            << std::string(content).replace(begin, end - begin, text);
        expectFailed(replayed(file), HasSubstr("has an invalid line"), 2);
    }
    std::ofstream(file, std::ios::binary)
        << std::string(content).replace(begin, end - begin, R"("milliseconds":1)");
    EXPECT_EQ(replayed(file).exitStatus, 0);
}

TEST_F(RecordOption, ReplaysARequestWithANULByte) {
    JSON request = requestAbout(NEBSourceControlRequestWorkingCopyState, repository.path());
    request["files"] = JSON::array({std::string("a\0b", 3)});
    const std::string file = path("recording");
    EXPECT_EQ(runNebsc({"--record", file, "request"}, {.input = request.dump()}).exitStatus, 1);
    const NebscOutcome outcome = replayed(file);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.errors;
    EXPECT_THAT(outcome.output, EndsWith("none different\n"));
}

TEST_F(RecordOption, RecordsRequestsOfTheServer) {
    const std::string session = path("session");
    const std::string single = path("single");
    {
        // The launcher gets the command line of the server.
        ServerClient client({},
                            {"/bin/sh", "-c", R"(exec "$0" --record ')" + session + R"(' "$@")"});
        client.initialize();
        int id = 1;
        const auto perform = [&](const JSON& record) {
            JSON request = requestAbout(NEBSourceControlRequestLog, repository.path());
            request["record"] = record;
            client.send(++id, "sourceControl/perform", request);
            return client.answerTo(id);
        };
        EXPECT_EQ(perform(nullptr)["result"]["error"], nullptr);
        EXPECT_EQ(perform(single)["result"]["error"], nullptr);
        EXPECT_THAT(perform(single)["error"]["message"], HasSubstr("File exists"));
        EXPECT_THAT(perform("relative")["error"]["message"],
                    HasSubstr("is a relative path; expected an absolute path."));
        EXPECT_THAT(perform(1)["error"]["message"],
                    HasSubstr("is an integer; expected an absolute path."));
        client.send(++id, "shutdown");
        client.send(std::nullopt, "exit");
        EXPECT_EQ(client.exitStatus(), 0);
    }
    EXPECT_EQ(replayed(single).output,
              "Request 1, log: same (1 process, 2 records)\n1 request, none different\n");
    EXPECT_EQ(replayed(session).exitStatus, 0);
}

// ---- the last failure -------------------------------------------------------------------------

class Report : public CommandTest {
protected:
    void SetUp() override { repository.commitFile("a", "1\n", "first"); }
    [[nodiscard]] NebscOutcome run(const std::vector<std::string>& arguments) const {
        return runNebsc(arguments, {.folder = repository.path(),
                                    .variables = {{"XDG_STATE_HOME", _folder.path("state")}}});
    }
    [[nodiscard]] std::string path(std::string_view name) const { return _folder.path(name); }

private:
    TemporaryFolder _folder;
};

TEST_F(Report, RecordsTheCommandThatFailedLast) {
    expectFailed(run({"report", path("none")}), "nebsc: no failure is known\n");
    EXPECT_EQ(run({"log", "nonsense"}).exitStatus, 1);
    EXPECT_EQ(run({"log"}).exitStatus, 0);
    const NebscOutcome outcome = run({"report", path("failure")});
    EXPECT_EQ(outcome.errors, "");
    EXPECT_THAT(outcome.output, StartsWith("Recorded again: nebsc log nonsense\n"
                                           "  result:            exit status 1\n"));
    EXPECT_THAT(outcome.output, HasSubstr(path("failure")));
    EXPECT_THAT(outcome.output, EndsWith("Nothing was sent.\n"));
    EXPECT_THAT(contentOfFile(path("failure")), HasSubstr("nonsense"));
    EXPECT_EQ(replayed(path("failure")).exitStatus, 0);
    struct stat information {};
    ASSERT_EQ(::stat(path("state/nebgit/last-failure.json").c_str(), &information), 0);
    EXPECT_EQ(information.st_mode & 0777U, 0600U);
    expectFailed(run({"report", path("failure")}), HasSubstr("was not recorded"));
}

TEST_F(Report, RunsNothingThatChangesSomethingOrHadAPassword) {
    EXPECT_EQ(run({"merge", "nonsense"}).exitStatus, 1);
    expectFailed(run({"report", path("file")}),
                 "nebsc: the last failure was of 'nebsc merge nonsense', which may change "
                 "something\nRun it with '--record FILE' to record it.\n");
    EXPECT_EQ(run({"log", "https://ann:geheim@example.invalid/x"}).exitStatus, 1);
    EXPECT_THAT(contentOfFile(path("state/nebgit/last-failure.json")), Not(HasSubstr("geheim")));
    expectFailed(run({"report", path("file")}), HasSubstr("which had a password"));
    EXPECT_FALSE(std::filesystem::exists(path("file")));
}

// ---- recordings of other versions of git ------------------------------------------------------

TEST(Recordings, AreReplayedWithTheRecordedOutcomes) {
    std::map<std::string, int> counts;  // by folder
    const std::filesystem::path top = std::string(NEB_SOURCE_FOLDER) + "/Tests/Recordings";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        if (entry.path().extension() == ".recording") {
            const NebscOutcome outcome = runNebsc({"replay", entry.path().string()}, {});
            EXPECT_EQ(outcome.exitStatus, 0) << entry.path() << "\n"
                                             << outcome.output << outcome.errors;
            ++counts[entry.path().parent_path().filename()];
        }
    }
    EXPECT_GE(counts.size(), 3U) << "versions of git";
    for (const auto& [folder, count] : counts) {
        EXPECT_GE(count, 15) << folder;
    }
}

}  // namespace
}  // namespace neb::test
