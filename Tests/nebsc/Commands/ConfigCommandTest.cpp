// `nebsc config`, run as a program.

#include "NEBFoundation/NEBSourceControlRequestType.h"
#include "nebsc/CommandTest.h"

namespace neb::test {
namespace {

using testing::AllOf;
using testing::AnyOf;
using testing::HasSubstr;
using testing::Not;

class ConfigCommand : public CommandTest {};

TEST_F(ConfigCommand, SetsShowsAndRemoves) {
    expectDone(nebsc({"config", "user.name", "Bén"}), "Set 'user.name'.\n");
    expectDone(nebsc({"config", "User.Name"}), "Bén\n");
    EXPECT_THAT(nebsc({"config", "list"}).output, HasSubstr("\nuser.name=Bén\n"));
    expectDone(nebsc({"config", "--unset", "user.name"}), "Removed 'user.name'.\n");
    EXPECT_NE(repository.gitStatus({"config", "--local", "user.name"}), 0);
    expectDone(nebsc({"config", "neb.empty", ""}), "Set 'neb.empty'.\n");
    expectDone(nebsc({"config", "neb.empty"}), "\n");
    expectDone(nebsc({"config", "neb.dash", "--", "-x"}), "Set 'neb.dash'.\n");
    expectDone(nebsc({"config", "neb.dash"}), "-x\n");
    EXPECT_EQ(nebsc({"config", "--json"}).json()["type"], NEBSourceControlRequestSettings);
}

TEST_F(ConfigCommand, ChangesTheSettingsOfTheUser) {
    expectDone(nebsc({"config", "--global", "neb.test", "1"}),
               "Set 'neb.test' for all repositories of the user.\n");
    EXPECT_EQ(repository.git({"config", "--global", "neb.test"}), "1\n");
    expectDone(nebsc({"config", "--global", "neb.test"}), "1\n");
    expectDone(nebsc({"config", "--global", "--unset", "neb.test"}),
               "Removed 'neb.test' for all repositories of the user.\n");
    const TemporaryFolder nowhere;
    expectDone(runNebsc({"config", "--global", "neb.test", "2"}, {.folder = nowhere.path()}),
               "Set 'neb.test' for all repositories of the user.\n");
    repository.git({"config", "--global", "--unset", "neb.test"});
}

TEST_F(ConfigCommand, PrintsNoPasswords) {
    repository.git({"config", "remote.origin.url", "https://ann:secret@x.example/a.git"});
    repository.git({"config", "url.https://ann:secret@y.example/.insteadOf", "y:"});
    expectDone(nebsc({"config", "remote.origin.url"}), "https://ann:<redacted>@x.example/a.git\n");
    EXPECT_THAT(nebsc({"config"}).output,
                AllOf(HasSubstr("x.example"), HasSubstr("y.example"), Not(HasSubstr("secret"))));
    EXPECT_THAT(nebsc({"config", "url.https://ann:secret@y.example/.insteadOf", "z:"}).output,
                AllOf(HasSubstr("y.example"), Not(HasSubstr("secret"))));
}

/// Only the records of requests have the value itself.
TEST_F(ConfigCommand, PrintsNoPasswordsAsJSON) {
    const std::string url = "http://ann:secret@proxy.example";
    const std::string name = "url." + url + "/.insteadOf";
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"http.proxy", url},
                                               {name, "p:"},
                                               {"neb.bytes", url + "/\xe4"},
                                               {"http.proxy"},
                                               {name},
                                               {"neb.bytes"},
                                               {"list"},
                                               {"--unset", name}}) {
        std::vector<std::string> all{"config", "--json"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const NebscOutcome outcome = nebsc(all);
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.errors;
        EXPECT_THAT(outcome.output, Not(AnyOf(HasSubstr("secret"), HasSubstr("c2VjcmV0"),
                                              HasSubstr("zZWNyZX"), HasSubstr("NlY3JldE"))))
            << arguments.front();
    }
    const auto json = nebsc({"config", "--json", "http.proxy"}).json();
    EXPECT_EQ(json["result"].back()["NEBSourceControlOperationValueKey"],
              "http://ann:<redacted>@proxy.example");
    EXPECT_EQ(repository.git({"config", "http.proxy"}), url + "\n");
}

TEST_F(ConfigCommand, ChangesSeveralValuesOnlyAsAWhole) {
    repository.git({"config", "--add", "neb.many", "1"});
    repository.git({"config", "--add", "neb.many", "2"});
    expectDone(nebsc({"config", "neb.many"}), "2\n");
    expectFailed(nebsc({"config", "neb.many", "3"}),
                 AllOf(HasSubstr("has 2 values"),
                       HasSubstr("\n'nebsc config --all' changes all of them.\n")));
    const auto json = nebsc({"config", "--json", "--unset", "neb.many"}).json();
    EXPECT_EQ(json["result"].size(), 2U) << "the values";
    EXPECT_THAT(json["error"]["localizedRecoverySuggestion"].get<std::string>(),
                HasSubstr("'nebsc config --all' changes all of them."));
    expectDone(nebsc({"config", "--all", "neb.many", "3"}), "Set 'neb.many'.\n");
    EXPECT_EQ(repository.git({"config", "--get-all", "neb.many"}), "3\n");
}

TEST_F(ConfigCommand, SaysWhatIsWrong) {
    expectFailed(nebsc({"config", "username"}),
                 HasSubstr("invalid value 'username' for argument 'NAME'; expected the name of a "
                           "setting, such as user.name"),
                 2);
    expectFailed(nebsc({"config", "user.na_me", "x"}),
                 HasSubstr("'user.na_me' is not the name of one setting"));
    expectFailed(nebsc({"config", "neb.nosuch"}), "nebsc: the setting 'neb.nosuch' is not set\n");
    expectFailed(nebsc({"config", "--unset", "neb.nosuch"}),
                 HasSubstr("'neb.nosuch' is not set in this repository"));
    expectFailed(nebsc({"config", "--unset", "neb.x", "y"}), HasSubstr("no value with --unset"), 2);
    expectFailed(nebsc({"config", "--unset"}), HasSubstr("expected the name of a setting"), 2);
    const TemporaryFolder nowhere;
    expectFailed(runNebsc({"config", "neb.x", "y"}, {.folder = nowhere.path()}),
                 HasSubstr("not in a git repository"));
}

}  // namespace
}  // namespace neb::test
