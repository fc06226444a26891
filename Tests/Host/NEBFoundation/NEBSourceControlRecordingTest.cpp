#include "NEBFoundation/NEBSourceControlRecording.h"

#include <gmock/gmock.h>

#include "Platform/FileManager.h"
#include "Platform/OperationQueue.h"
#include "Support/HygienicTest.h"
#include "Support/ScriptOperation.h"
#include "Support/TemporaryFolder.h"

namespace neb {
namespace {

using std::string_literals::operator""s;
using test::script;
using test::TemporaryFolder;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using Kind = NEBSourceControlReplayDifference::Kind;

class Recording : public test::HygienicTest {
protected:
    /// Runs the function while it is recorded.
    template <typename Function>
    void record(Function function) {
        const Interceptor::Scope scope(_recorder);
        function();
    }

    std::vector<NEBSourceControlRecordedRun> _runs;
    std::vector<NEBSourceControlRecordedAnswer> _answers;

private:
    std::shared_ptr<NEBSourceControlRecorder> _recorder =
        std::make_shared<NEBSourceControlRecorder>(
            [this](NEBSourceControlRecordedRun run) { _runs.push_back(std::move(run)); },
            [this](NEBSourceControlRecordedAnswer answer) {
                _answers.push_back(std::move(answer));
            });
};

std::string outputOf(const NEBSourceControlTaskOperation& operation) {
    return std::string(operation.data().value_or(Data("(none)")).bytes());
}

TEST_F(Recording, HasEverythingAboutAChild) {
    record([] {
        const auto operation = script("cat; echo trouble >&2; exit 3");
        operation->setInput(Data("input"));
        operation->setCurrentDirectoryPath("/tmp");
        operation->start();
    });
    ASSERT_THAT(_runs, SizeIs(1));
    ASSERT_THAT(_runs[0].children, SizeIs(1));
    const NEBSourceControlRecordedChild& child = _runs[0].children[0];
    EXPECT_EQ(child.launchPath, "/bin/sh");
    EXPECT_THAT(child.arguments, ElementsAre("-c", "cat; echo trouble >&2; exit 3"));
    EXPECT_EQ(child.currentDirectoryPath, "/tmp");
    EXPECT_EQ(child.input, Data("input"));
    EXPECT_EQ(child.output, Data("input"));
    EXPECT_EQ(child.errorOutput, Data("trouble\n"));
    EXPECT_EQ(child.status.exitStatus(), 3);
    EXPECT_GT(child.duration.count(), 0);
    EXPECT_THAT(child.setVariables, testing::Contains("GIT_TERMINAL_PROMPT=0"));
    EXPECT_THAT(child.setVariables, testing::Not(testing::Contains(testing::StartsWith("HOME="))));
}

TEST_F(Recording, HasTheChildrenOfAPipeline) {
    record([] {
        const auto first = script("echo out; echo first >&2");
        first->second = script("cat; echo second >&2");
        first->start();
    });
    ASSERT_THAT(_runs, SizeIs(1));
    ASSERT_THAT(_runs[0].children, SizeIs(2));
    EXPECT_EQ(_runs[0].children[0].errorOutput, Data("first\n"));
    EXPECT_EQ(_runs[0].children[1].output, Data("out\n"));
}

TEST_F(Recording, ReplaysWithoutAProcess) {
    const TemporaryFolder folder;
    const std::string text = "echo ran >>" + folder.path("log") + "; echo text";
    record([&] { script(text)->start(); });
    const auto player = std::make_shared<NEBSourceControlPlayer>(_runs, _answers);
    const Interceptor::Scope scope(player);
    const auto operation = script(text);
    operation->start();
    EXPECT_EQ(outputOf(*operation), "text\n");
    EXPECT_EQ(folder.read("log"), "ran\n") << "a replay starts nothing";
    EXPECT_THAT(player->differences(), IsEmpty());
}

TEST_F(Recording, ReplaysEqualRunsInOrderAndReportsTheOneThatIsMissing) {
    const TemporaryFolder folder;
    const std::string text = "echo x >>" + folder.path("n") + "; wc -l <" + folder.path("n");
    record([&] {
        script(text)->start();
        script(text)->start();
    });
    const auto player = std::make_shared<NEBSourceControlPlayer>(_runs, _answers);
    const Interceptor::Scope scope(player);
    std::string outputs;
    for (int i = 0; i < 3; ++i) {
        const auto operation = script(text);
        operation->start();
        outputs += outputOf(*operation);
        EXPECT_EQ(operation->error().has_value(), i == 2);
    }
    EXPECT_EQ(outputs, "1\n2\n(none)");
    ASSERT_THAT(player->differences(), SizeIs(1));
    EXPECT_EQ(player->differences()[0].kind, Kind::missingRun);
    EXPECT_EQ(player->differences()[0].subject, "sh -c " + text);
}

TEST_F(Recording, ReportsAnUnusedRunAndAnotherInput) {
    const auto run = [](const std::string& text, const char* input) {
        const auto operation = script(text);
        operation->setInput(Data(input));
        operation->start();
    };
    record([&] {
        run("cat", "before");
        run("true", "");
    });
    const auto player = std::make_shared<NEBSourceControlPlayer>(_runs, _answers);
    const Interceptor::Scope scope(player);
    run("cat", "after");
    const auto differences = player->differences();
    ASSERT_THAT(differences, SizeIs(2));
    EXPECT_EQ(differences[0].kind, Kind::otherInput);
    EXPECT_EQ(differences[0].recorded, Data("before"));
    EXPECT_EQ(differences[0].replayed, Data("after"));
    EXPECT_EQ(differences[1].kind, Kind::unusedRun);
    EXPECT_EQ(differences[1].subject, "sh -c true");
}

TEST_F(Recording, FindsARunWhosePasswordWasReplaced) {
    record([] { script("echo https://ann:secret@host/x >/dev/null; echo found")->start(); });
    const auto player = std::make_shared<NEBSourceControlPlayer>(_runs, _answers);
    const Interceptor::Scope scope(player);
    const auto operation = script("echo https://ann:xxxxxx@host/x >/dev/null; echo found");
    operation->start();
    EXPECT_EQ(outputOf(*operation), "found\n");
}

TEST_F(Recording, RecordsFilesAndWorkOfAQueue) {
    const TemporaryFolder folder;
    const std::string path = folder.path("made");
    const auto make = [&path](std::optional<FileFailure>& failure) {
        OperationQueue queue;
        queue.addBlock([&] { failure = FileManager().writeText(path + "/no/file", "text"); });
        queue.waitUntilAllOperationsAreFinished();
    };
    std::optional<FileFailure> recorded;
    record([&] {
        EXPECT_EQ(FileManager().createDirectory(path), std::nullopt);
        make(recorded);
    });
    ASSERT_TRUE(recorded);
    std::filesystem::remove(path);
    const auto player = std::make_shared<NEBSourceControlPlayer>(_runs, _answers);
    const Interceptor::Scope scope(player);
    EXPECT_EQ(FileManager().createDirectory(path), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a replay changes no file";
    std::optional<FileFailure> replayed;
    make(replayed);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->description, recorded->description);
    EXPECT_EQ(replayed->errorNumber, recorded->errorNumber);
    EXPECT_EQ(FileManager().createDirectory(path + "2"), std::nullopt);
    ASSERT_THAT(player->differences(), SizeIs(1));
    EXPECT_EQ(player->differences()[0].kind, Kind::missingAnswer);
    EXPECT_EQ(player->differences()[0].subject, "create folder " + path + "2");
}

TEST(InterceptorScope, EndsWithTheObject) {
    const auto player = std::make_shared<NEBSourceControlPlayer>(
        std::vector<NEBSourceControlRecordedRun>(), std::vector<NEBSourceControlRecordedAnswer>());
    {
        const Interceptor::Scope outer(player);
        const Interceptor::Scope inner(nullptr);
        EXPECT_EQ(Interceptor::ofThread(), nullptr);
    }
    EXPECT_EQ(Interceptor::ofThread(), nullptr);
    EXPECT_EQ(interceptedText("question", "subject", [] { return "asked"s; }), "asked");
    EXPECT_THAT(player->usedRuns(), IsEmpty());
}

}  // namespace
}  // namespace neb
