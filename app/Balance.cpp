/*
 * Turns a seed list and a level or scene into a batch of headless `sim` runs, then condenses their
 * results into printed figures and optional CSV and SVG files. RunBalance checks the options,
 * expands the seeds, and gives the workers a function that builds the command line for a seed.
 * Figures appear only when the whole batch succeeded, so a rate is never taken over part of the
 * seeds. Exit code 2 stands for bad options or a worker code of 2, and 1 for other failures.
 */
#include "app/Balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/BalanceReport.h"
#include "app/Sim.h"
#include "app/SimWorkers.h"
#include "engine/core/Format.h"

namespace fs = std::filesystem;

namespace {

int BalanceBad(const std::string& message) {
    std::fprintf(stderr, "stonewood balance: %s\n", message.c_str());
    return 2;
}

bool ParseSeed(const std::string& text, uint64_t& out) {
    // Nineteen digits stay below 2^64, so std::stoull cannot overflow and throw. The digit test
    // also refuses signs and spaces, which stoull would accept.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoull(text);
    return true;
}

}  // namespace

bool ParseSeedRange(const std::string& text, std::vector<uint64_t>& seeds, std::string& error) {
    seeds.clear();
    std::stringstream list(text);
    std::string part;
    while (std::getline(list, part, ',')) {
        uint64_t a = 0, b = 0;
        auto dash = part.find('-');
        // A lone "7" is parsed into both ends and becomes the range 7 to 7. "1-2-3" splits at the
        // first dash, and the digit test then refuses "2-3".
        bool ok = dash == std::string::npos ? ParseSeed(part, a) && ParseSeed(part, b)
                                            : ParseSeed(part.substr(0, dash), a) && ParseSeed(part.substr(dash + 1), b);
        if (!ok || b < a) {
            error = "--seeds: expected A-B with A <= B, a seed, or a list of them (\"1-500\", \"7\", \"1-10,15\"), got \"" + text + "\"";
            return false;
        }
        // Seeds from earlier parts count too, and the test comes before the pushing: "1-1000000"
        // passes, but "1-1000000,5" is refused. Repeated seeds are kept.
        if (b - a >= 1000000 || seeds.size() + (b - a + 1) > 1000000) {
            error = "--seeds: at most a million matches at a time";
            return false;
        }
        for (uint64_t s = a;; ++s) {
            seeds.push_back(s);
            if (s == b) break;
        }
    }
    if (seeds.empty()) {
        error = "--seeds: no seeds in \"" + text + "\"";
        return false;
    }
    return true;
}

int RunBalance(const BalanceOptions& o) {
    // Equal emptiness means both or neither were given.
    if (o.level.empty() == o.scene.empty()) return BalanceBad("give either --level NAME or --scene FILE");
    // The negated comparison refuses NaN along with negatives; isfinite adds infinity.
    if (!(o.seconds >= 0) || !std::isfinite(o.seconds)) return BalanceBad("--seconds must be 0 or more (0: until the outcome)");
    if (o.jobs < 0) return BalanceBad("--jobs must be 1 or more");
    std::vector<uint64_t> seeds;
    std::string error;
    if (!ParseSeedRange(o.seeds, seeds, error)) return BalanceBad(error);

    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    size_t jobs = o.jobs > 0 ? static_cast<size_t>(o.jobs) : std::max(1u, std::thread::hardware_concurrency());
    jobs = std::min(jobs, seeds.size());

    // Each worker gets a user data folder of its own: a fresh one, as `sim --data-dir` with an
    // empty folder, so that every seed plays as it would alone.
    const std::string seconds = FormatNumber(o.seconds > 0 ? o.seconds : kUntilOutcomeCap);
    SimWorkersOutcome played = RunSimWorkers(seeds, jobs, [&](uint64_t seed, const fs::path& folder) {
        std::vector<std::string> args = {"sim", o.level.empty() ? "--scene" : "--level", o.level.empty() ? o.scene : o.level,
                                         "--seed", std::to_string(seed), "--until-outcome", "--seconds", seconds,
                                         "--data-dir", (folder / "user").string(), "--result", (folder / "result.json").string()};
        if (o.autopilot) args.push_back("--autopilot");
        if (!o.gameData.empty()) args.insert(args.end(), {"--game-data", o.gameData});
        return args;
    });
    for (const std::string& f : played.failures) std::fprintf(stderr, "stonewood balance: %s\n", f.c_str());
    if (played.interrupted) {
        std::fprintf(stderr, "stonewood balance: interrupted after %zu of %zu matches; no figures\n", played.done, seeds.size());
        return 1;
    }
    if (played.code == 2) return 2;
    if (played.code != 0) {
        if (played.done > 0) std::fprintf(stderr, "stonewood balance: %zu of %zu matches failed; no figures\n", played.failures.size(), seeds.size());
        return 1;
    }
    const std::vector<MatchResult>& results = played.results;

    const std::string what = (o.level.empty() ? o.scene : "level " + o.level) + ", " + std::to_string(seeds.size()) + " seed" +
                             (seeds.size() == 1 ? "" : "s") + " (" + o.seeds + "), " + (o.autopilot ? "autopilot" : "idle player");
    std::printf("balance: %s, %zu job%s\n", what.c_str(), jobs, jobs == 1 ? "" : "s");
    for (const std::string& line : BalanceSummary(results)) std::printf("%s\n", line.c_str());

    int rc = 0;
    // Flushing before the test brings out write errors still hidden in the buffer; a failed open
    // shows up the same way. A failure only sets rc, so the other file is still attempted.
    auto write = [&rc](const std::string& file, const std::string& text) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::fprintf(stderr, "stonewood balance: %s: cannot write the file\n", file.c_str());
            rc = 1;
        }
    };
    if (!o.csv.empty()) write(o.csv, BalanceCsv(results));
    if (!o.report.empty()) write(o.report, BalanceHistogramSvg(results, "Time to the outcome: " + what));
    return rc;
}
