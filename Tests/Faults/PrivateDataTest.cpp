// Keeps private what belongs to one user: temporary files are readable only by their owner, and
// passwords in URLs do not appear in messages.

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>

#include "NEBFoundation/NEBSourceControlRequestType.h"
#include "Support/HygienicTest.h"
#include "Support/RequestRun.h"
#include "Support/TestRepository.h"
#include "nebsc/NebscRun.h"

namespace neb::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using JSON = nlohmann::ordered_json;

// ---- private files ------------------------------------------------------------------------------

class PrivateFiles : public HygienicTest {
protected:
    void SetUp() override {
        HygienicTest::SetUp();
        _formerMask = ::umask(0);
        ::setenv("TMPDIR", temporary.path().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        ::umask(_formerMask);
        HygienicTest::TearDown();
    }

    TestRepository repository;
    TemporaryFolder temporary;

private:
    mode_t _formerMask = 0;
};

TEST_F(PrivateFiles, AnExportToATemporaryFileIsForItsUserAlone) {
    repository.commitFile("secret", "1\n");
    repository.commitFile(std::string(240, 'l'), "1\n");
    for (const std::string& name : {std::string("secret"), std::string(240, 'l')}) {
        std::set<std::string> paths;
        for (int i = 0; i < 3; ++i) {
            auto request = requestFor(NEBSourceControlRequestExport, repository.path());
            request->startingRevision = "HEAD";
            request->files = valuesOf({repository.path(name)});
            const auto operation = perform(request);
            ASSERT_EQ(operation->error(), std::nullopt);
            const std::string path = operation->result()
                                         ->front()
                                         .value(NEBSourceControlOperationPathKey)
                                         .filePath()
                                         ->pathString();
            struct stat information {};
            ASSERT_EQ(::stat(path.c_str(), &information), 0);
            EXPECT_EQ(information.st_mode & 0777U, 0600U) << path;
            paths.insert(path);
        }
        EXPECT_EQ(paths.size(), 3U) << "a predictable name";
    }
}

TEST_F(PrivateFiles, AnExportWhoseNameIsTakenByALinkWritesElsewhere) {
    // A link at the destination is not followed.
    repository.commitFile("a", "exported\n");
    const std::string victim = temporary.write("victim", "untouched\n");
    fs::create_symlink(victim, temporary.path("target"));
    auto request = requestFor(NEBSourceControlRequestExport, repository.path());
    request->startingRevision = "HEAD";
    request->files = valuesOf({repository.path("a")});
    request->destination = temporary.path("target");
    static_cast<void>(perform(request));
    EXPECT_EQ(temporary.read("victim"), "untouched\n");
}

// ---- secrets ------------------------------------------------------------------------------------

class Secrets : public HygienicTest {};

TEST_F(Secrets, OfAURLAreInNoErrorText) {
    const TestRepository repository;
    const TemporaryFolder folder;
    const std::vector<std::string> urls{
        "http://ann:pass-phrase@127.0.0.1:1/x.git",   "https://ann:pass-phrase@127.0.0.1:1/x.git",
        "git://ann:pass-phrase@127.0.0.1:1/x.git",    "ssh://ann:pass-phrase@127.0.0.1:1/x.git",
        "nosuch://ann:pass-phrase@127.0.0.1:1/x.git", "http://ann:pass phrase@127.0.0.1:1/x.git",
        "http://ann:pass/phrase@127.0.0.1:1/x.git"};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        const JSON clone{
            {"type", NEBSourceControlRequestClone},
            {"sourceTree", {{"class", "NEBSourceControlRepository"}, {"location", url}}},
            {"repositoryToAuthenticate", {{"class", "NEBSourceControlRepository"}}},
            {"destination", folder.path("clone")}};
        const NebscOutcome cloned = runRequest(clone.dump());
        EXPECT_EQ(cloned.exitStatus, 1);
        EXPECT_THAT(cloned.json()["error"].dump(), Not(HasSubstr("phrase")));
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"clone", url, "there"}, {"remote", "branches", url}}) {
            const NebscOutcome outcome = runNebsc(args, {.folder = folder.path()});
            EXPECT_EQ(outcome.exitStatus, 1);
            EXPECT_THAT(outcome.errors, Not(HasSubstr("phrase")));
            EXPECT_NE(outcome.errors, "");
        }
    }
}

TEST_F(Secrets, OfARemoteAreInNoErrorText) {
    const TestRepository repository;
    repository.commitFile("a", "1\n");
    repository.git({"remote", "add", "origin", "http://ann:pass-phrase@127.0.0.1:1/x.git"});
    for (const std::vector<std::string>& args : {std::vector<std::string>{"fetch", "origin"},
                                                 {"push", "origin", "main:main"},
                                                 {"update", "origin", "main"}}) {
        const NebscOutcome outcome = runNebsc(args, {.folder = repository.path()});
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_THAT(outcome.output + outcome.errors, Not(HasSubstr("pass-phrase")));
        EXPECT_THAT(outcome.errors, HasSubstr("127.0.0.1")) << "the error names the server";
    }
}

}  // namespace
}  // namespace neb::test
