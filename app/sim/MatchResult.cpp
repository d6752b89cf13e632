/*
 * Converts a match result to and from JSON; both directions must agree on the keys, and paired
 * figures are arrays with side 0 first.
 */
#include "app/sim/MatchResult.h"

Json MatchResult::ToJson() const {
    const MatchFigures& f = figures;
    return {{"seed", seed},
            {"outcome", outcome},
            {"time", time},
            {"stages", {f.stages[0], f.stages[1]}},
            {"buildingsLost", {f.buildingsLost[0], f.buildingsLost[1]}},
            {"catapultBought", {f.catapultBought[0], f.catapultBought[1]}},
            {"leaderDeaths", f.leaderDeaths},
            {"playerDeaths", f.playerDeaths}};
}

// A missing key or a wrong type throws and ends in the catch. Fields are filled one by one, so
// after a false return `out` may be partly overwritten and should not be used.
bool MatchResult::FromJson(const Json& j, MatchResult& out, std::string& error) {
    try {
        out.seed = j.at("seed").get<uint64_t>();
        out.outcome = j.at("outcome").get<std::string>();
        out.time = j.at("time").get<double>();
        for (int side = 0; side < 2; ++side) {
            out.figures.stages[side] = j.at("stages").at(side).get<int>();
            out.figures.buildingsLost[side] = j.at("buildingsLost").at(side).get<int>();
            out.figures.catapultBought[side] = j.at("catapultBought").at(side).get<bool>();
        }
        out.figures.leaderDeaths = j.at("leaderDeaths").get<int>();
        out.figures.playerDeaths = j.at("playerDeaths").get<int>();
    } catch (const Json::exception& e) {
        error = e.what();
        return false;
    }
    // Only outcomes a match itself can reach are accepted, so "crashed" in the JSON is refused.
    if (out.outcome != "won" && out.outcome != "lost" && out.outcome != "undecided") {
        error = "unknown outcome \"" + out.outcome + "\"";
        return false;
    }
    return true;
}
