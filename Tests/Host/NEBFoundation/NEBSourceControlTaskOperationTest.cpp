#include "NEBFoundation/NEBSourceControlTaskOperation.h"

#include <gmock/gmock.h>
#include <signal.h>

#include <filesystem>
#include <thread>

#include "NEBFoundation/NEBSourceControlErrorClassNames.h"
#include "NEBFoundation/NEBSourceControlErrorClasses.h"
#include "NEBFoundation/NEBSourceControlText.h"
#include "Platform/OperationQueue.h"
#include "Support/HygienicTest.h"
#include "Support/Matchers.h"
#include "Support/ScriptOperation.h"
#include "Support/TemporaryFolder.h"

namespace neb {
namespace {

using test::HasErrorClass;
using test::IsSourceControlError;
using test::requestFor;
using test::script;
using test::ScriptOperation;
using test::TemporaryFolder;
using testing::ElementsAre;
using testing::HasSubstr;

class TaskOperation : public test::HygienicTest {};

// ---- standard input ---------------------------------------------------------------------------

TEST_F(TaskOperation, GivesTheChildItsInput) {
    std::string input(3 << 20, 'x');  // more than a pipe holds
    input[1] = '\0';
    const auto operation = script("cat");
    operation->setInput(input);
    operation->start();
    EXPECT_EQ(operation->error(), std::nullopt);
    EXPECT_EQ(operation->data(), Data(input));
}

/// A child that does not read its input does not block the host.
TEST_F(TaskOperation, MayLeaveItsInputUnread) {
    const auto operation = script("exit 0");
    operation->setInput(std::string(3 << 20, 'x'));
    operation->start();
    EXPECT_EQ(operation->error(), std::nullopt);
    const auto without = script("cat");
    without->start();
    EXPECT_EQ(without->data(), Data(""));
}

// ---- parsing and translating ------------------------------------------------------------------

TEST_F(TaskOperation, ParsesFirstAndThenTranslatesTheErrorText) {
    auto operation = script("echo out; echo err >&2; exit 1");
    std::vector<std::string> order;
    operation->parse = [&] {
        order.push_back("parse " + std::string(*operation->data()) +
                        std::string(*operation->errorData()));
        operation->setResult(NEBSourceControlResult{});
    };
    operation->translate = [&](const std::string& message) {
        order.push_back("translate " + message);
        return NEBSourceControlError::withDescription(-7, "told");
    };
    operation->start();
    EXPECT_THAT(order, ElementsAre("parse out\nerr\n", "translate err"));
    EXPECT_THAT(operation->error(), IsSourceControlError(-7, "told"));
    EXPECT_TRUE(operation->result().has_value());
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(operation->terminationStatus()->exitStatus(), 1);
}

TEST_F(TaskOperation, AnErrorHasTheStatusAndTheDetailsOfTheText) {
    auto operation = script(
        "printf '%s\\n' 'hint: Settle' 'hint: them.' 'remote: No.  ' "
        "'error: Merging is not possible because you have unmerged files.' >&2; "
        "printf 'U\\ta b\\nU\\tc\\n'; exit 128");
    operation->start();
    const auto& error = operation->error();
    EXPECT_THAT(error, HasErrorClass(NEBSourceControlConflictUnresolvedErrorClass));
    EXPECT_EQ(error->terminationStatus->exitStatus(), 128);
    EXPECT_THAT(error->hints, ElementsAre("Settle", "them."));
    EXPECT_THAT(error->remoteLines, ElementsAre("No."));
    EXPECT_THAT(error->files, ElementsAre("a b", "c"));
    EXPECT_EQ(error->localizedDescription(),
              "There are unresolved conflicts from an earlier operation.");
    EXPECT_EQ(
        error->localizedRecoverySuggestion(),
        NEBSourceControlErrorClassNamed(NEBSourceControlConflictUnresolvedErrorClass)->advice);
}

TEST_F(TaskOperation, AnErrorHasNoPasswordInAnyText) {
    auto operation = script(
        "for mark in hint: remote: fatal:; do echo \"$mark http://ann:secret@host/x.git\" >&2; "
        "done; "
        "exit 128");
    operation->start();
    const auto& error = operation->error();
    const std::string shown = "http://ann:<redacted>@host/x.git";
    EXPECT_EQ(error->text, "hint: " + shown + "\nremote: " + shown + "\nfatal: " + shown + "\n");
    EXPECT_THAT(error->hints, ElementsAre(shown));
    EXPECT_THAT(error->remoteLines, ElementsAre(shown));
    EXPECT_THAT(error->localizedDescription(), testing::Optional(HasSubstr(shown)));
    EXPECT_EQ(error->localizedRecoverySuggestion(), shown);
    EXPECT_THAT(NEBValue(error->userInfo).description(), testing::Not(HasSubstr("secret")));
    EXPECT_THAT(std::string(*operation->errorData()), HasSubstr("secret"))
        << "what the child wrote is the operation's own";
}

TEST_F(TaskOperation, TheOutputOfAFailedGitIsNotTheReason) {
    auto log = script("echo 'Explain nothing to commit'; echo 'fatal: odd' >&2; exit 128");
    log->start();
    EXPECT_THAT(log->error(), HasErrorClass(NEBSourceControlUnknownErrorClass));
    auto commit = script("echo 'nothing to commit'; echo 'odd' >&2; exit 1");
    commit->start();
    EXPECT_THAT(commit->error(), HasErrorClass(NEBSourceControlNothingToCommitErrorClass));
}

TEST_F(TaskOperation, AnErrorOfThePlugInKeepsItsTextsAndGetsTheDetails) {
    auto operation =
        script("printf '%s\\n' 'hint: Try.' 'error: open(\"a\"): Permission denied' >&2; exit 1");
    operation->translate = [](const std::string&) {
        return NEBSourceControlError::withDescription(-21, "Authentication failed.");
    };
    operation->start();
    const auto& error = operation->error();
    EXPECT_THAT(error, IsSourceControlError(-21, "Authentication failed."));
    EXPECT_THAT(error, HasErrorClass(NEBSourceControlPermissionDeniedErrorClass));
    EXPECT_EQ(error->localizedRecoverySuggestion(), "Check the permissions of the file or folder.");
    EXPECT_EQ(error->userInfo.size(), 2U);
    EXPECT_EQ(error->text, "hint: Try.\nerror: open(\"a\"): Permission denied\n");
    EXPECT_EQ(error->terminationStatus->exitStatus(), 1);
    EXPECT_THAT(error->hints, ElementsAre("Try."));
    EXPECT_THAT(error->files, ElementsAre("a"));
}

TEST_F(TaskOperation, AnErrorHasTheSignalIfAChildRan) {
    auto killed = script("echo fatal: x >&2; kill -9 $$");
    killed->start();
    EXPECT_EQ(killed->error()->terminationStatus->signalNumber(), SIGKILL);
    auto missing = script("true");
    missing->program = "/nonexistent/git";
    missing->start();
    EXPECT_FALSE(missing->error()->terminationStatus.has_value());
}

TEST_F(TaskOperation, DataIsPresentAlsoWhenEmpty) {
    auto operation = script("true");
    EXPECT_EQ(operation->data(), std::nullopt);
    operation->start();
    EXPECT_EQ(operation->data(), "");
    EXPECT_EQ(operation->errorData(), "");
    EXPECT_EQ(operation->result(), std::nullopt);
    EXPECT_EQ(operation->error(), std::nullopt);
    EXPECT_THAT(operation->messages, ElementsAre()) << "an empty text is not translated";
}

TEST_F(TaskOperation, AClearedErrorTextIsNotAnErrorOfASuccess) {
    auto operation = script("echo harmless >&2");
    operation->parse = [&] { operation->setErrorData(std::nullopt); };
    operation->start();
    EXPECT_EQ(operation->error(), std::nullopt);
    EXPECT_THAT(operation->messages, ElementsAre());
}

TEST_F(TaskOperation, TranslatesTheErrorTextThatParseDataSets) {
    auto operation = script("echo one >&2; exit 1");
    operation->parse = [&] { operation->setErrorData("fatal: two\n"); };
    operation->start();
    EXPECT_THAT(operation->error(), IsSourceControlError(-1, "fatal: two"));
}

TEST_F(TaskOperation, ATranslatedErrorReplacesTheErrorOfParseData) {
    auto operation = script("echo fatal: x >&2; exit 1");
    operation->parse = [&] {
        operation->setError(NEBSourceControlError::withDescription(-34, "up to date"));
    };
    operation->start();
    EXPECT_THAT(operation->error(), IsSourceControlError(-1, "fatal: x"));
}

// ---- the default translation ------------------------------------------------------------------

TEST_F(TaskOperation, WithoutARunOnlyATextIsAnError) {
    auto operation = script("");
    EXPECT_THAT(operation->errorFromErrorMessage("some words"),
                IsSourceControlError(-1, "some words"));
    EXPECT_EQ(operation->errorFromErrorMessage(""), std::nullopt);
    EXPECT_EQ(operation->NEBSourceControlTaskOperation::errorFromErrorMessage(std::nullopt),
              std::nullopt);
}

TEST_F(TaskOperation, TheClassDoesNotDependOnTheTableOfTheError) {
    auto operation = script(
        "echo \"fatal: Unable to create '/r/.git/index.lock': Permission denied\" "
        ">&2; exit 128");
    operation->translate = [](const std::string&) {
        return NEBSourceControlError::withDescription(-21, "Authentication failed.");
    };
    operation->start();
    EXPECT_THAT(operation->error(), IsSourceControlError(-21, "Authentication failed."));
    EXPECT_THAT(operation->error(), HasErrorClass(NEBSourceControlPermissionDeniedErrorClass));
    EXPECT_EQ(operation->error()->text,
              "fatal: Unable to create '/r/.git/index.lock': Permission denied");
}

// ---- cancelling -------------------------------------------------------------------------------

TEST_F(TaskOperation, RunsNothingAfterItWasCancelled) {
    const TemporaryFolder folder;
    auto operation = script("touch " + folder.path("ran"));
    operation->setCommandLog(std::make_shared<NEBSourceControlCommandLog>());
    operation->cancel();
    operation->start();
    EXPECT_THAT(operation->error(), IsSourceControlError(-1, "The operation was cancelled."));
    EXPECT_THAT(operation->error(), HasErrorClass(NEBSourceControlCancelledErrorClass));
    EXPECT_TRUE(operation->isFinished());
    EXPECT_TRUE(operation->commandLog()->runs().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path("ran")));
}

TEST_F(TaskOperation, CancellingLeavesNothingBehind) {
    const TemporaryFolder folder;
    auto operation = script("sleep 1000 & echo $! > " + folder.path("pid.new") + "; mv " +
                            folder.path("pid.new") + " " + folder.path("pid") + "; wait");
    OperationQueue queue;
    queue.addOperation(operation);
    while (!std::filesystem::exists(folder.path("pid"))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_THAT(operation->error(), HasErrorClass(NEBSourceControlCancelledErrorClass));
    EXPECT_EQ(operation->result(), std::nullopt);
    EXPECT_FALSE(test::isLiveProcess(static_cast<pid_t>(std::stol(folder.read("pid")))));
}

// ---- the children that ran --------------------------------------------------------------------

TEST_F(TaskOperation, ReportsItsCommandAndWhatRan) {
    auto operation = script("exit 3");
    operation->setCurrentDirectoryPath("/");
    auto log = std::make_shared<NEBSourceControlCommandLog>();
    operation->setCommandLog(log);
    const auto command = operation->command();
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->launchPath, "/bin/sh");
    EXPECT_THAT(command->arguments, ElementsAre("-c", "exit 3"));
    EXPECT_EQ(command->currentDirectoryPath, "/");
    EXPECT_EQ(command->pipeTo, nullptr);
    EXPECT_TRUE(log->runs().empty());

    operation->start();
    ASSERT_EQ(log->runs().size(), 1U);
    const NEBSourceControlCommandRun run = log->runs()[0];
    EXPECT_EQ(run.launchPath, "/bin/sh");
    EXPECT_THAT(run.arguments, ElementsAre("-c", "exit 3"));
    EXPECT_EQ(run.currentDirectoryPath, "/");
    EXPECT_EQ(run.terminationStatus, 3);
    EXPECT_GT(run.duration->count(), 0);
}

TEST_F(TaskOperation, AKilledChildHasNoStatusAndAnUnstartedOneIsNotListed) {
    auto log = std::make_shared<NEBSourceControlCommandLog>();
    auto killed = script("kill -9 $$");
    killed->setCommandLog(log);
    killed->start();
    auto missing = script("");
    missing->program = "/no/such/program";
    missing->setCommandLog(log);
    missing->start();
    ASSERT_EQ(log->runs().size(), 1U);
    EXPECT_EQ(log->runs()[0].terminationStatus, std::nullopt);
    EXPECT_TRUE(log->runs()[0].duration.has_value());
}

// ---- the environment of the child -------------------------------------------------------------

std::string environmentLineOf(const std::shared_ptr<NEBSourceControlRequest>& request,
                              const std::string& name, bool background = false) {
    ScriptOperation operation("env | grep '^" + name + "=' || true", request);
    operation.setBackgroundWork(background);
    operation.start();
    return *_nebsc_stringFromData(operation.data());
}

TEST_F(TaskOperation, PatternsInNamesAreLiteral) {
    for (const char* name : {"/w/a*.c", "/w/a?.c", "/w/a[1].c", "/w/a\\.c", ":a", "/w/:a"}) {
        auto request = requestFor(NEBSourceControlRequestRemove, std::nullopt);
        request->files = {NEBValue("/w/plain.c"), NEBValue(name)};
        EXPECT_EQ(environmentLineOf(request, "GIT_LITERAL_PATHSPECS"), "GIT_LITERAL_PATHSPECS=1")
            << name;
        request->files = {NEBValue(LOMFilePath::filePathForPathString(name))};
        EXPECT_EQ(environmentLineOf(request, "GIT_LITERAL_PATHSPECS"), "GIT_LITERAL_PATHSPECS=1")
            << name << " as a path";
        request = requestFor(NEBSourceControlRequestAdd, std::nullopt);
        request->destination = name;
        EXPECT_EQ(environmentLineOf(request, "GIT_LITERAL_PATHSPECS"), "GIT_LITERAL_PATHSPECS=1")
            << name;
    }
}

TEST_F(TaskOperation, OrdinaryNamesDoNotChangeTheSettings) {
    auto request = requestFor(NEBSourceControlRequestRemove, std::nullopt);
    request->files = {NEBValue("/w/plain name.c"), NEBValue(5), NEBValue(), NEBValue("")};
    request->destination = "topic/a-b.c";
    EXPECT_EQ(environmentLineOf(request, "GIT_LITERAL_PATHSPECS"), "");
}

TEST_F(TaskOperation, OnlyBackgroundWorkTakesNoOptionalLocks) {
    const auto request = requestFor(NEBSourceControlRequestStatus, std::nullopt);
    EXPECT_EQ(environmentLineOf(request, "GIT_OPTIONAL_LOCKS"), "");
    EXPECT_EQ(environmentLineOf(request, "GIT_OPTIONAL_LOCKS", true), "GIT_OPTIONAL_LOCKS=0");
}

TEST_F(TaskOperation, SetsTheVariablesOfItsChildren) {
    ScriptOperation operation("echo \"$GIT_ASKPASS,$GIT_TERMINAL_PROMPT,$NEB_TOKEN\"",
                              requestFor(NEBSourceControlRequestStatus, std::nullopt));
    operation.setChildVariables({"GIT_ASKPASS=/first", "GIT_ASKPASS=/ask", "NEB_TOKEN=a=b"});
    operation.start();
    EXPECT_EQ(*_nebsc_stringFromData(operation.data()), "/ask,0,a=b");
}

}  // namespace
}  // namespace neb
