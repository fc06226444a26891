// The messages about an invalid command line.

#include "CommandLine/UsageError.h"

#include <algorithm>
#include <sstream>

#include "CommandLine/CommandLineParser.h"
#include "CommandLine/GitNames.h"
#include "Commands/Commands.h"
#include "nebsc/CommandTest.h"

namespace neb::test {
namespace {

/// Standard error of a command line that is invalid.
std::string errorsOf(const std::vector<std::string>& arguments) {
    const NebscOutcome outcome = runNebsc(arguments);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.exitStatus, 2);
    std::string errors = outcome.errors;
    std::replace(errors.begin(), errors.end(), '"', '\'');
    return errors;
}

struct Row {
    std::vector<std::string> arguments;
    const char* message;
    /// The command whose help the second line names, with a blank before it.
    const char* command;
};

void expectMessage(const Row& row) {
    EXPECT_EQ(errorsOf(row.arguments), std::string("nebsc: ") + row.message + "\nTry 'nebsc" +
                                           row.command + " --help' for more information.\n");
}

TEST(UsageError, NamesTheCommandThatDoesNotExist) {
    for (const Row& row :
         {Row{{"stauts"}, "'stauts' is not a command; did you mean 'status'?", ""},
          Row{{"stauts", "log"}, "'stauts' is not a command; did you mean 'status'?", ""},
          Row{{"stauts", "--limt"}, "'stauts' is not a command; did you mean 'status'?", ""},
          Row{{"stauts", "--help"}, "'stauts' is not a command; did you mean 'status'?", ""},
          Row{{"help", "stauts"}, "'stauts' is not a command; did you mean 'status'?", ""},
          Row{{"quite-other"}, "'quite-other' is not a command", ""},
          Row{{"a\nb"}, "'a\\nb' is not a command", ""},
          Row{{"branch", "creat", "x"},
              "'creat' is not a command of 'nebsc branch'; did you mean 'create'?",
              " branch"},
          Row{{"--json"}, "missing command", ""},
          Row{{"--", "status"}, "missing command before '--'", ""}}) {
        expectMessage(row);
    }
}

TEST(UsageError, NamesTheOption) {
    for (const Row& row :
         {Row{{"--josn", "stauts"}, "unknown option '--josn'; did you mean '--json'?", ""},
          Row{{"log", "--limt", "3"}, "unknown option '--limt'; did you mean '--limit'?", " log"},
          Row{{"status", "--josn=1"}, "unknown option '--josn'; did you mean '--json'?", " status"},
          Row{{"status", "-x"}, "unknown option '-x'", " status"},
          Row{{"branch", "list", "--dry-run"}, "unknown option '--dry-run'", " branch list"},
          Row{{"status", "--plugin"}, "option '--plugin' requires a value", " status"},
          Row{{"--plugin"}, "option '--plugin' requires a value", ""},
          Row{{"log", "-n"}, "option '--limit' requires a value", " log"},
          Row{{"types", "--json=no"}, "option '--json' takes no value", " types"},
          Row{{"log", "-n", "1", "-n", "2"}, "option '--limit' can be given only once", " log"},
          Row{{"commit"}, "option '--message' is required", " commit"},
          Row{{"status", "--color=alwys"},
              "invalid value 'alwys' for option '--color'; expected auto, always or never",
              " status"}}) {
        expectMessage(row);
    }
    EXPECT_EQ(errorsOf({"branch", "list", "-C", "x"}),
              "nebsc: option '-C' must precede the command\nUse 'nebsc -C DIR branch list'.\n");
}

TEST(UsageError, NamesTheArgument) {
    for (const Row& row :
         {Row{{"status", "a", "status"}, "unexpected argument 'status'", " status"},
          Row{{"types", "x", "--bad"}, "unexpected argument 'x'", " types"},
          Row{{"cp"}, "missing argument 'FILE'", " cp"},
          Row{{"cp", "a"}, "missing argument 'DEST'", " cp"},
          Row{{"branch", "create", ""}, "argument 'NAME' must not be empty", " branch create"},
          Row{{"remote", "add", "", "x"}, "argument 'NAME' must not be empty", " remote add"},
          Row{{"clone", "--branch=", "x"}, "option '--branch' must not be empty", " clone"},
          Row{{"status", "--json", ""}, "argument 'PATH' must not be empty", " status"},
          Row{{"completion", "tcsh"},
              "invalid value 'tcsh' for argument 'SHELL'; expected bash, zsh or fish",
              " completion"}}) {
        expectMessage(row);
    }
}

TEST(UsageError, ShowsNoPassword) {
    EXPECT_EQ(errorsOf({"types", "https://u:secret@example.org/x"}).find("secret"),
              std::string::npos);
}

TEST(UsageError, NamesTheCounterpartOfAGitCommand) {
    for (const Row& row :
         {Row{{"pull"}, "'pull' is not a command; use 'nebsc update'", ""},
          Row{{"pull", "--rebase", "origin"}, "'pull' is not a command; use 'nebsc update'", ""},
          Row{{"help", "pull"}, "'pull' is not a command; use 'nebsc update'", ""},
          Row{{"fsck"}, "'fsck' is not a command; use 'nebsc doctor --full'", ""},
          Row{{"remote", "remove", "origin"},
              "'remove' is not a command of 'nebsc remote'; use 'nebsc remote rm'",
              " remote"},
          Row{{"stash"}, "'stash' is not a command", ""},
          Row{{"rebase"}, "'rebase' is not a command", ""}}) {
        expectMessage(row);
    }
}

std::vector<std::string> splitAtBlanks(std::string_view text) {
    std::istringstream stream{std::string(text)};
    return {std::istream_iterator<std::string>(stream), {}};
}

TEST(GitNames, EachRowNamesACommandThatExists) {
    for (const nebsc::GitName& row : nebsc::gitNames()) {
        std::vector<std::string> arguments = splitAtBlanks(row.name);
        arguments.emplace_back("--version");  // requires nothing else
        EXPECT_TRUE(std::holds_alternative<nebsc::ParsedCommandLine>(
            nebsc::parseCommandLine(arguments, nebsc::allCommands())))
            << row.name;
        EXPECT_TRUE(std::holds_alternative<nebsc::UsageError>(
            nebsc::parseCommandLine(splitAtBlanks(row.nameInGit), nebsc::allCommands())))
            << row.nameInGit;
    }
}

}  // namespace
}  // namespace neb::test
