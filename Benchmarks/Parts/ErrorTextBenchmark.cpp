// The cost of parsing the stderr of a failed git, which a server or a repository can influence.
// Each text is the worst of its kind for its parser. The time must grow linearly with the size; the
// ratio of two adjacent sizes shows it.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "GitOperations/GitErrorTable.h"
#include "LOMFoundation/LOMPasswordRedaction.h"
#include "NEBFoundation/NEBSourceControlErrorCatalogue.h"
#include "NEBFoundation/NEBSourceControlErrorClassNames.h"
#include "NEBFoundation/NEBSourceControlErrorDetails.h"

namespace neb::benchmarks {
namespace {

void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->RangeMultiplier(2)->Range(1 << 18, 1 << 20)->Unit(benchmark::kMillisecond);
    benchmark->Complexity();
}

/// Times `read` with a text of the size in `state`: a beginning, then a repeated part.
template <typename Read>
void timeReading(benchmark::State& state, std::string_view beginning, std::string_view piece,
                 const Read& read) {
    std::string text(beginning);
    while (static_cast<std::int64_t>(text.size()) < state.range(0)) {
        text += piece;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(read(text));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// ---- passwords --------------------------------------------------------------------------------

void Passwords(benchmark::State& state, std::string_view beginning, std::string_view piece) {
    timeReading(state, beginning, piece, &textWithoutPasswords);
}
BENCHMARK_CAPTURE(Passwords, urlsBehindAnAt, "@", "://a:b")->Apply(&sizes);
BENCHMARK_CAPTURE(Passwords, urlsWithPasswords, "", "https://ann:secret@host/ ")->Apply(&sizes);
BENCHMARK_CAPTURE(Passwords, portsOfHosts, "@", "://[::1]:80")->Apply(&sizes);
BENCHMARK_CAPTURE(Passwords, hosts, "@", "unable to look up a:b@c ")->Apply(&sizes);
BENCHMARK_CAPTURE(Passwords, shortLines, "", "@\r")->Apply(&sizes);

// ---- files ------------------------------------------------------------------------------------

/// Different names, as lines of a list or one sentence each.
void ListedFiles(benchmark::State& state) {
    std::string text =
        "error: Your local changes to the following files would be overwritten by merge:\n";
    const auto count = state.range(0);
    for (std::int64_t number = 0; number < count; ++number) {
        text += "\tsources/file" + std::to_string(number) + ".c\n";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            NEBSourceControlFilesInText(text, NEBSourceControlLocalChangesErrorClass));
    }
    state.SetComplexityN(count);
}
BENCHMARK(ListedFiles)
    ->RangeMultiplier(2)
    ->Range(10'000, 40'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void MentionedFiles(benchmark::State& state, std::string_view errorClass,
                    std::string_view beginning, std::string_view piece) {
    timeReading(state, beginning, piece, [errorClass](std::string_view text) {
        return NEBSourceControlFilesInText(text, errorClass);
    });
}
BENCHMARK_CAPTURE(MentionedFiles, pathspecs, NEBSourceControlPathUnknownErrorClass, "",
                  "pathspec 'a")
    ->Apply(&sizes);
BENCHMARK_CAPTURE(MentionedFiles, renames, NEBSourceControlConflictErrorClass,
                  "CONFLICT (rename/rename): ", " renamed to  and to  in ")
    ->Apply(&sizes);
BENCHMARK_CAPTURE(MentionedFiles, conflicts, NEBSourceControlConflictErrorClass, "", "CONFLICT (\n")
    ->Apply(&sizes);

// ---- hints, remote lines ----------------------------------------------------------------------

BENCHMARK_CAPTURE(timeReading, hints, "", "hint: \n", &NEBSourceControlHintsInText)->Apply(&sizes);
BENCHMARK_CAPTURE(timeReading, remoteLines, "", "remote: a\rremote: b \n",
                  &NEBSourceControlRemoteLinesInText)
    ->Apply(&sizes);

// ---- classes ----------------------------------------------------------------------------------

void Classes(benchmark::State& state, std::string_view beginning, std::string_view piece) {
    timeReading(state, beginning, piece, &NEBSourceControlErrorClassOfText);
}
BENCHMARK_CAPTURE(Classes, lines, "", "error: something unheard of\n")->Apply(&sizes);
BENCHMARK_CAPTURE(Classes, oneLine, "", "error: something unheard of ")->Apply(&sizes);
BENCHMARK_CAPTURE(Classes, openingQuotes, "", " 'a")->Apply(&sizes);
BENCHMARK_CAPTURE(Classes, closingQuotes, "", "a' ")->Apply(&sizes);
BENCHMARK_CAPTURE(Classes, halfASign, "", "unable to")->Apply(&sizes);

void Table(benchmark::State& state, std::string_view beginning, std::string_view piece) {
    const NEBSourceControlRequest request;
    timeReading(state, beginning, piece, [&request](std::string_view text) {
        return gitErrorTableLookUp(text, request).isKnown;
    });
}
BENCHMARK_CAPTURE(Table, lines, "", "error: something unheard of\n")->Apply(&sizes);
BENCHMARK_CAPTURE(Table, halfASign, "", "fatal: fatal")->Apply(&sizes);

}  // namespace
}  // namespace neb::benchmarks
