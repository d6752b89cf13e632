/*
 * Gives access to the files of a data folder by relative name, and keeps what it has parsed from
 * them. Text comes from memory first and otherwise from disk, where Resolve checks the name and
 * the place it leads to. JSON text passes through ParseLevelJson, which turns parser exceptions
 * into messages with a line and column. The scene list, the assets and each template are loaded at
 * the first request and then kept along with their errors, so a failed load is not tried again.
 */
#include "engine/data/GameData.h"

#include <fstream>
#include <sstream>

#include "engine/core/DataPath.h"
#include "engine/core/TextFile.h"
#include "engine/data/JsonPositions.h"
#include "engine/data/JsonReader.h"
#include "engine/data/LevelLoader.h"
#include "engine/reflect/Codecs.h"

namespace fs = std::filesystem;

namespace {

// Line and column (from 1) of a byte offset.
std::string LineColumn(const std::string& text, size_t at) {
    if (at > text.size()) at = text.size();
    int line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Reading and later walking a document are recursive, so a file nested deeper than any level
// needs would exhaust the stack. Returns the offset of the first bracket too deep, or npos.
constexpr int kMaxNesting = 100;
size_t TooDeep(const std::string& text) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            // Brackets inside a string do not nest. A backslash skips the character after it, so
            // an escaped quote does not end the string.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) return std::string::npos;  // the parser reports it
            // Leaves i on the closing slash, and the loop's own step moves past it.
            i = end + 1;
        } else if (c == '[' || c == '{') {
            // A hundred open brackets are accepted; the offset returned is that of the 101st.
            if (++depth > kMaxNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

}  // namespace

bool ParseLevelJson(const std::string& text, Json& out, std::string& error, JsonPositions* positions) {
    // Has to come before the parser, since the limit is there to protect what walks the document.
    size_t deep = TooDeep(text);
    if (deep != std::string::npos) {
        error = LineColumn(text, deep) + ": nested deeper than " + std::to_string(kMaxNesting) + " levels of [ and {";
        return false;
    }
    try {
        // If Parse throws, the assignment does not happen and out keeps what it held.
        out = JsonReader::Parse(text, /*ignoreComments=*/true, positions);
        return true;
    } catch (const Json::parse_error& e) {
        // Our own line and column: the library's byte offset points just past the bad token.
        size_t at = e.byte == 0 ? 0 : e.byte - 1;
        // The library's text starts with its own tag and place. Cutting after the first ": "
        // leaves only the reason, because LineColumn supplies the place.
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
        auto colon = what.find(": ");
        if (colon != std::string::npos) what = what.substr(colon + 2);
        error = LineColumn(text, at) + ": invalid JSON: " + what;
        return false;
    } catch (const Json::exception& e) {
        // A number too big for a double: "[json.exception.out_of_range.406] number overflow
        // parsing '1e400'". The place is where that number first appears.
        std::string what = e.what();
        auto close = what.find("] ");
        if (close != std::string::npos) what = what.substr(close + 2);
        size_t at = 0;
        // The quotes enclose the number: for '1e400' they are 6 apart, so 5 characters are
        // searched for in the text. If there are no quotes, the place falls back to the start of
        // the text.
        auto q1 = what.find('\''), q2 = what.rfind('\'');
        if (q1 != std::string::npos && q2 > q1) {
            size_t found = text.find(what.substr(q1 + 1, q2 - q1 - 1));
            if (found != std::string::npos) at = found;
        }
        error = LineColumn(text, at) + ": invalid JSON: " + what;
        return false;
    }
}

// Trailing slashes go, so "data/" becomes "data" and DisplayName does not double the slash. A lone
// "/" is kept.
GameData::GameData(fs::path root, std::string displayRoot) : m_root(std::move(root)), m_display(std::move(displayRoot)) {
    while (m_display.size() > 1 && m_display.back() == '/') m_display.pop_back();
}

// Adding the same name again replaces the earlier text.
void GameData::AddFile(const std::string& rel, std::string text) { m_memory[rel] = std::move(text); }

std::string GameData::CheckName(const std::string& name) { return DataPathFaultText(CheckDataPath(name)); }

// The name is judged first as text, then by the place it really leads to once links are followed.
std::optional<fs::path> GameData::Resolve(const std::string& rel, std::string& error) const {
    std::string why = CheckName(rel);
    if (!why.empty()) {
        error = "\"" + rel + "\" " + why;
        return std::nullopt;
    }
    fs::path p = m_root / rel;
    // A symbolic link inside the folder must not lead out of it either.
    // The folder's own place is looked up once (a load reads a few dozen files through here).
    std::error_code ec;
    // Kept only when the lookup worked, so a root that could not be resolved is tried again at the
    // next call.
    if (m_canonicalRoot.empty()) {
        fs::path base = fs::weakly_canonical(m_root, ec);
        if (!ec) m_canonicalRoot = base;
    }
    const fs::path& base = m_canonicalRoot;
    // The weak form accepts a path whose last parts do not exist, so a missing file gets through
    // here and is reported by ReadFile.
    fs::path full = fs::weakly_canonical(p, ec);
    if (!ec && !base.empty()) {
        // Compared part by part, not as strings: with the base /game/data, the path /game/data2/x
        // differs at the last part of the base and is refused, though its text starts the same.
        auto b = base.begin(), f = full.begin();
        for (; b != base.end() && f != full.end(); ++b, ++f)
            if (*b != *f) break;
        if (b != base.end()) {
            error = "\"" + rel + "\" leaves data/";
            return std::nullopt;
        }
    }
    return p;
}

bool GameData::ReadFile(const std::string& rel, std::string& text, std::string& error) const {
    auto mem = m_memory.find(rel);
    if (mem != m_memory.end()) {
        text = mem->second;
        return true;
    }
    auto p = Resolve(rel, error);
    if (!p) return false;
    std::string why;
    // A missing file gets its own message; other failures, such as those of the size limit, carry
    // the reader's reason.
    switch (ReadTextFile(p->string(), kMaxLevelFileBytes, text, why)) {
        case TextFileResult::Read: return true;
        case TextFileResult::Missing: error = "no file " + DisplayName(rel); return false;
        default: error = DisplayName(rel) + ": " + why; return false;
    }
}

// ---------------------------------------------------------------- build.json

void GameData::LoadBuildList() {
    if (m_buildLoaded) return;
    // Set before reading, so each way out below counts as loaded and the errors are collected only
    // once.
    m_buildLoaded = true;
    const std::string file = DisplayName("build.json");
    std::string text, err;
    if (!ReadFile("build.json", text, err)) {
        m_buildErrors.push_back(file + ": " + err);
        return;
    }
    Json doc;
    JsonPositions positions;
    if (!ParseLevelJson(text, doc, err, &positions)) {
        m_buildErrors.push_back(file + ": " + err);
        return;
    }
    auto at = [&positions](const Json& value) {
        std::string place = positions.Describe(&value);
        return place.empty() ? std::string() : " (" + place + ")";
    };
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        m_buildErrors.push_back(file + ": expected {\"scenes\": [\"name\", ...]}");
        return;
    }
    // An unknown key is reported but does not stop the scenes from being read.
    for (auto& [k, v] : doc.items())
        if (k != "scenes" && k != "$schema") m_buildErrors.push_back(file + ": unknown key \"" + k + "\"" + at(v));
    const Json& scenes = doc["scenes"];
    if (scenes.empty()) m_buildErrors.push_back(file + ": scenes: the list is empty (its first scene is the one the game opens)" + at(scenes));
    // A bad entry is reported and left out, so the positions in m_build count accepted names and
    // may be lower than those in the file.
    for (size_t i = 0; i < scenes.size(); ++i) {
        std::string where = file + ": scenes[" + std::to_string(i) + "]: ";
        if (!scenes[i].is_string()) {
            m_buildErrors.push_back(where + "expected a scene name, got " + JsonTypeName(scenes[i]) + at(scenes[i]));
            continue;
        }
        std::string name = scenes[i].get<std::string>();
        std::string why = CheckName(name);
        // A slash is looked for only when CheckName had no complaint, so the first reason found is
        // the one shown.
        if (why.empty() && name.find('/') != std::string::npos) why = "is not a plain name";
        if (!why.empty()) {
            m_buildErrors.push_back(where + "scene name \"" + name + "\" " + why + at(scenes[i]));
            continue;
        }
        // A repeated name is reported and still added. BuildIndex returns the first match, so for
        // a, b, a the index of a is 0.
        for (auto& s : m_build)
            if (s == name) m_buildErrors.push_back(where + "scene \"" + name + "\" listed twice" + at(scenes[i]));
        m_build.push_back(name);
    }
}

const std::vector<std::string>& GameData::BuildList() {
    LoadBuildList();
    return m_build;
}

const std::vector<std::string>& GameData::BuildListErrors() {
    LoadBuildList();
    return m_buildErrors;
}

int GameData::BuildIndex(const std::string& scene) {
    auto& list = BuildList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == scene) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- assets.json

void GameData::LoadAssets() {
    if (m_assetsLoaded) return;
    // Set first, so a missing or broken file is not read again at each call.
    m_assetsLoaded = true;
    const std::string file = DisplayName("assets.json");
    std::string text, err;
    if (!ReadFile("assets.json", text, err)) return;  // no assets at all is fine
    Json doc;
    JsonPositions positions;
    if (!ParseLevelJson(text, doc, err, &positions)) {
        m_assetErrors.push_back(file + ": " + err);
        return;
    }
    if (doc.is_object() && doc.contains("$schema")) doc.erase("$schema");
    // Asset kinds find their files beside the assets file, so it is read under its real path;
    // the error lines then get the usual display name.
    const std::string real = (m_root / "assets.json").string();
    auto where = [&positions](const Json& value) { return positions.Describe(&value); };
    // Swaps the real path for the display name only where a message starts with it; other messages
    // pass unchanged.
    for (auto& e : m_assets.Load(doc, real, where))
        m_assetErrors.push_back(e.rfind(real, 0) == 0 ? file + e.substr(real.size()) : e);
}

const AssetDb& GameData::Assets() {
    LoadAssets();
    return m_assets;
}

const std::vector<std::string>& GameData::AssetErrors() {
    LoadAssets();
    return m_assetErrors;
}

// ---------------------------------------------------------------- templates

const GameData::TemplateEntry& GameData::Template(const std::string& name) {
    // The entry is stored before the file is read. If reading it leads back to the same name, this
    // search finds the entry with checking still set, and the recursion ends.
    auto it = m_templates.find(name);
    if (it != m_templates.end()) return *it->second;  // also while it is being checked (cycles)
    // Reading may add further templates to the map, but a std::map does not move its elements, so
    // this reference stays good.
    auto& entry = m_templates[name];
    entry = std::make_unique<TemplateEntry>();
    entry->checking = true;
    LevelLoader::ReadTemplate(*this, name, *entry);
    entry->checking = false;
    return *entry;
}
