// The messages about an invalid command line.

#include "CommandLine/UsageError.h"

#include <sstream>

#include "CommandLine/CommandLineParser.h"
#include "CommandLine/CommandSynonyms.h"
#include "Commands/Commands.h"
#include "nebsc/CommandTest.h"

namespace neb::test {
namespace {

/// Standard error of a command line that is invalid.
std::string errorsOf(const std::vector<std::string>& arguments) {
    const NebscOutcome outcome = runNebsc(arguments);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.exitStatus, 2);
    return outcome.errors;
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
          Row{{"commit"}, "expected --message, or --amend, which can keep the message", " commit"},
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

TEST(UsageError, AfterHelpIsAMistakeToo) {
    for (const Row& row : {Row{{"help", "--bogus"}, "unknown option '--bogus'", ""},
                           Row{{"help", "log", "--bogus"}, "unknown option '--bogus'", " log"},
                           Row{{"help", "types", "x"}, "unexpected argument 'x'", " types"},
                           Row{{"branch", "help", "nosuch"},
                               "'nosuch' is not a command of 'nebsc branch'",
                               " branch"}}) {
        expectMessage(row);
    }
}

// ---- found by the commands, in the same form ----------------------------------------------------

void expectMessages(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        expectMessage(row);
        Row withJSON = row;
        withJSON.arguments.insert(withJSON.arguments.begin(), "--json");
        expectMessage(withJSON);
    }
}

TEST_F(CommandTest, ArgumentsThatAreInvalidTogetherAreAUsageError) {
    repository.commitFile("a.c", "a");
    for (Row& row : std::vector<Row>{
             {{"blame"}, "missing argument 'FILE'", " blame"},
             {{"blame", ""}, "argument 'REVISION' must not be empty", " blame"},
             {{"log", ""}, "argument 'REVISION' must not be empty", " log"},
             {{"log", "HEAD", "HEAD"},
              "expected at most one revision or range; for two revisions write A..B or A...B",
              " log"},
             {{"diff", "HEAD", "HEAD", "HEAD"},
              "too many arguments: expected at most two revisions",
              " diff"},
             {{"log", "--", "a.c", "b.c"}, "too many arguments: expected at most one file", " log"},
             {{"log", "--branch", "main", "HEAD"},
              "option '--branch' cannot be combined with a revision",
              " log"},
             {{"diff", "--common-ancestor"},
              "option '--common-ancestor' requires two revisions",
              " diff"},
             {{"add"}, "expected either FILE or --all", " add"},
             {{"add", "--all", "a.c"}, "expected either FILE or --all", " add"},
             {{"fetch"}, "expected REMOTE or --svn", " fetch"},
             {{"push", "x"}, "expected REMOTE and LOCAL:DEST, or --svn", " push"},
             {{"update", "x"},
              "expected REMOTE and BRANCH, neither of them, or --svn with at most REF",
              " update"},
             {{"clone", "/"},
              "'/' does not contain a name for the folder of the clone; use 'nebsc clone URL DIR'",
              " clone"}}) {
        row.arguments.insert(row.arguments.begin(), {"-C", repository.path()});
        expectMessages({row});
    }
}

TEST_F(CommandTest, AnInvalidValueIsAUsageError) {
    for (Row& row : std::vector<Row>{
             {{"log", "-n", "x"},
              "invalid value 'x' for option '--limit'; expected a number of commits",
              " log"},
             {{"log", "--branch="}, "option '--branch' must not be empty", " log"},
             {{"checkout", ""}, "argument 'BRANCH' must not be empty", " checkout"},
             {{"rm", "a", ""}, "argument 'FILE' must not be empty", " rm"},
             {{"checkout", "--", "-x"},
              "'-x' begins with '-' and is refused, because git would take it for an option",
              " checkout"},
             {{"push", "x", ":y"},
              "invalid value ':y' for argument 'BRANCHES'; expected LOCAL:DEST",
              " push"},
             {{"init", "file:///x"},
              "invalid value 'file:///x' for argument 'DIR'; expected a folder, not a URL",
              " init"},
             {{"branch", "track", "x", "y"},
              "invalid value 'y' for argument 'REMOTE/BRANCH'; expected a remote and its branch, "
              "such as origin/main",
              " branch track"}}) {
        row.arguments.insert(row.arguments.begin(), {"-C", repository.path()});
        expectMessages({row});
    }
}

TEST(UsageError, ShowsNoPassword) {
    EXPECT_EQ(errorsOf({"types", "https://u:secret@example.org/x"}).find("secret"),
              std::string::npos);
}

TEST(UsageError, NamesTheCounterpartOfAGitCommand) {
    for (const Row& row :
         {Row{{"restore"}, "'restore' is not a command; use 'nebsc revert'", ""},
          Row{{"restore", "-s", "a"}, "'restore' is not a command; use 'nebsc revert'", ""},
          Row{{"help", "restore"}, "'restore' is not a command; use 'nebsc revert'", ""},
          Row{{"fsck"}, "'fsck' is not a command; use 'nebsc doctor --full'", ""},
          Row{{"remote", "remove", "origin"},
              "'remove' is not a command of 'nebsc remote'; use 'nebsc remote rm'",
              " remote"},
          Row{{"ci"}, "'ci' is not a command; use 'nebsc commit'", ""},
          Row{{"co", "main"}, "'co' is not a command; use 'nebsc checkout'", ""},
          Row{{"remove", "a.c"}, "'remove' is not a command; use 'nebsc rm'", ""},
          Row{{"branch", "checkout", "x"},
              "'checkout' is not a command of 'nebsc branch'; use 'nebsc checkout'",
              " branch"},
          Row{{"rebase"}, "'rebase' is not a command", ""}}) {
        expectMessage(row);
    }
}

std::vector<std::string> splitAtBlanks(std::string_view text) {
    std::istringstream stream{std::string(text)};
    return {std::istream_iterator<std::string>(stream), {}};
}

TEST(CommandSynonyms, EachRowNamesACommandThatExists) {
    for (const nebsc::CommandSynonym& row : nebsc::commandSynonyms()) {
        std::vector<std::string> arguments = splitAtBlanks(row.name);
        arguments.emplace_back("--version");  // requires nothing else
        EXPECT_TRUE(std::holds_alternative<nebsc::ParsedCommandLine>(
            nebsc::parseCommandLine(arguments, nebsc::allCommands())))
            << row.name;
        EXPECT_TRUE(std::holds_alternative<nebsc::UsageError>(
            nebsc::parseCommandLine(splitAtBlanks(row.synonym), nebsc::allCommands())))
            << row.synonym;
    }
}

}  // namespace
}  // namespace neb::test
