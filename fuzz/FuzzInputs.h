#pragma once
// What the fuzz targets do with one input, shared with the test that replays the inputs kept
// under tests/data/fuzz-regressions/, so a finding stays fixed in the ordinary suite too.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/GameData.h"
#include "engine/data/LevelLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"

namespace fuzzing {

// The bytes as a scene and as a template, against the real data folder. The same bytes are also
// offered as data/templates/fuzz.json, so a scene that places "templates/fuzz" reaches the
// template path (and itself). Error lines are the expected outcome; the caller watches for
// crashes, hangs, leaks and undefined behaviour.
inline void LevelInput(const std::string& text, const std::string& dataDir) {
    auto data = std::make_shared<GameData>(dataDir, "data");
    data->AddFile("templates/fuzz.json", text);
    LevelLoader::CheckScene(*data, text, "fuzz.json");
    LevelLoader::CheckTemplate(*data, text, "fuzz.json");
    Diag::Take();  // engine diagnostics pile up otherwise
}

// The bytes as a scene that is loaded and played: a few hundred frames, with every button clicked
// once along the way, so that components' steps, handlers, hooks and routines meet whatever the
// level holds. A scene that does not load is simply refused. Large scenes get fewer frames, so
// one input stays well inside the fuzzer's time limit.
inline void LevelStepInput(const std::string& text, const std::string& dataDir, int frames = 200) {
    auto data = std::make_shared<GameData>(dataDir, "data");
    data->AddFile("templates/fuzz.json", text);
    {
        World world;
        world.random.Seed(1);
        SceneManager::Install(world, data);
        if (LevelLoader::LoadScene(world, *data, text, "fuzz.json").ok()) {
            if (world.LiveObjectCount() > 5000) frames = 10;
            for (int f = 0; f < frames; ++f) {
                if (f == frames / 2)
                    for (Button* b : world.FindObjectsOfType<Button>(true)) b->onClick.Invoke();
                world.Step(1.0f / 60);
            }
        }
    }
    Diag::Take();
}

// The bytes as the preferences file found on disk in `dir`. Opening it either keeps every value
// or sets the whole file aside; what was read is written back and must read again the same. The
// bytes are also stored as a text value, which must survive a save whatever they hold. Returns
// what went wrong, or "".
inline std::string PrefsInput(const std::string& text, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path file = dir / "prefs.json";
    for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    std::ofstream(file, std::ios::binary) << text;

    PrefsStore store;
    store.Open(file);
    Diag::Take();
    const bool kept = fs::exists(file);
    if (!kept && !store.Values().empty()) return "file set aside but values kept";
    if (store.dirty()) return "a freshly read store is dirty";

    std::map<std::string, PrefsStore::Value> values = store.Values();
    store.SetString("fuzz.bytes", text);
    if (!store.Save()) return "save failed";
    PrefsStore again;
    again.Open(file);
    Diag::Take();
    if (!fs::exists(file)) return "a file the store wrote does not read back";
    if (!again.HasKey("fuzz.bytes")) return "the stored text is missing";
    bool utf8 = true;
    try {
        (void)Json(text).dump();
    } catch (const std::exception&) {
        utf8 = false;
    }
    // Text that is not UTF-8 may come back mended, but it comes back.
    values["fuzz.bytes"] = utf8 ? PrefsStore::Value(text) : again.Values().at("fuzz.bytes");
    if (again.Values() != values) return "values changed on the way through the file";
    return "";
}

}  // namespace fuzzing
