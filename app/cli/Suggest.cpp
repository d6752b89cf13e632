/*
 * Words the answer to arguments the parser did not know. UnknownArgumentsMessage gathers the names
 * valid at the subcommand in use and asks NearestWord for a likely match to each unknown one.
 * Names are compared without their leading dashes, but suggested as they are typed.
 */
#include "app/cli/Suggest.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "engine/core/EditDistance.h"

namespace {

std::string Bare(const std::string& s) {
    size_t start = s.find_first_not_of('-');
    return start == std::string::npos ? "" : s.substr(start);
}

}  // namespace

std::string NearestWord(const std::string& given, const std::vector<std::string>& known) {
    // An option's value ("--seeds=1-5") is not part of its name.
    const std::string word = Bare(given.substr(0, given.find('=')));
    // Nothing but dashes leaves no name to compare.
    if (word.empty()) return "";
    std::string best;
    size_t bestDistance = 0;
    for (const std::string& k : known) {
        const std::string candidate = Bare(k);
        size_t distance = EditDistance(word, candidate);
        // A prefix ("--auto" for "--autopilot") is as near as one slip.
        if (candidate.size() > word.size() && word.size() >= 3 && candidate.compare(0, word.size(), word) == 0) distance = 1;
        // Strictly less, so on a tie the earlier known word wins.
        if (best.empty() || distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    // Two slips are allowed up to eight letters, then a third of the length: three for nine
    // letters, four for twelve.
    const size_t allowed = std::max<size_t>(2, word.size() / 3);
    return bestDistance <= allowed ? best : "";
}

std::string UnknownArgumentsMessage(CLI::App& app) {
    CLI::App* at = &app;
    // Without a filter this gives only the subcommands that were parsed, at most one here; the
    // filter below that accepts everything lists them all.
    for (CLI::App* sub : app.get_subcommands()) at = sub;
    const std::string command = at == &app ? "stonewood" : "stonewood " + at->get_name();
    std::vector<std::string> options, commands;
    for (const CLI::Option* opt : at->get_options())
        for (const std::string& name : opt->get_lnames()) options.push_back("--" + name);
    if (at == &app)
        for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) commands.push_back(sub->get_name());

    std::string message;
    bool skipWords = false;  // the words after an unknown option or command are its own
    // Includes what was left over inside the subcommand. For `sim --sedd 5` this reports "--sedd"
    // and passes over the 5, since skipWords stays set from then on.
    for (const std::string& extra : app.remaining(true)) {
        std::string line;
        if (extra.size() > 1 && extra[0] == '-') {
            skipWords = true;
            std::string near = NearestWord(extra, options);
            line = "unknown option \"" + extra + "\"" + (near.empty() ? "" : "; did you mean \"" + near + "\"?");
        } else if (skipWords) {
            continue;
        } else if (!commands.empty()) {
            skipWords = true;
            std::string near = NearestWord(extra, commands);
            line = "unknown command \"" + extra + "\"" + (near.empty() ? "" : "; did you mean \"" + near + "\"?");
        } else {
            line = "unexpected argument \"" + extra + "\"";
        }
        message += command + ": " + line + "\n";
    }
    // Tells RunCli to fall back on the parser's own message.
    if (message.empty()) return "";
    return message + "`" + command + " --help` lists the " + (commands.empty() ? "options" : "commands and options") + "\n";
}
