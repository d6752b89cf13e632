#pragma once
// What the fuzz targets do with one input, shared with the test that replays the inputs kept
// under tests/data/fuzz-regressions/, so a finding stays fixed in the ordinary suite too.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/editing/LiveReload.h"
#include "app/replay/HeldStick.h"
#include "app/replay/InputScript.h"
#include "app/replay/PauseState.h"
#include "app/replay/RunRecorder.h"
#include "app/replay/ScriptCursor.h"
#include "app/replay/WidgetInput.h"
#include "engine/core/Log.h"
#include "engine/data/GameData.h"
#include "engine/data/LevelLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"

namespace fuzzing {

// A scratch folder of this fuzzing process (name and pid), made now and removed at exit.
inline std::filesystem::path ScratchDir(const std::string& name) {
    static std::filesystem::path dir;
    dir = std::filesystem::temp_directory_path() / ("stonewood-fuzz-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    return dir;
}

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

// The bytes as an input script, played on level 000 as `sim --input` plays it (the pause rule,
// the Escape key, "dt" lines, the recording of what took effect) for up to `frames` frames, then
// the recording is read back as a script. Lines that are refused or fail are the expected
// outcome; the caller watches for crashes, hangs, leaks and undefined behaviour.
inline void InputScriptInput(const std::string& text, const std::string& dataDir, const std::filesystem::path& recording,
                             int frames = 120) {
    InputScript script;
    if (script.Parse(text, "fuzz.jsonl").empty()) {
        auto data = std::make_shared<GameData>(dataDir, "data");
        World world;
        world.random.Seed(1);
        SceneManager::Install(world, data);
        if (SceneManager::LoadNow(world, *data, "000")) {
            HeldStick stick;
            PauseState pause;
            InputHooks hooks = WidgetInputHooks(stick, &pause);
            ScriptCursor cursor(script);
            {
                RunRecorder recorder(recording.string());
                cursor.onApplied = [&recorder](double at, const InputEvent& e) { recorder.Applied(at, e); };
                float dt = 1.0f / 60;
                double clock = 0;
                for (int f = 0; f < frames; ++f, clock += dt) {
                    cursor.ApplyDue(world, clock, hooks, dt);
                    if (pause.IsPaused(world)) continue;
                    stick.Apply(world);
                    if (stick.held()) recorder.Stick(clock, stick.horizontal(), stick.vertical());
                    world.Step(dt);
                }
                recorder.Finish();
            }
            InputScript again;
            if (!again.Read(recording.string()).empty()) {
                std::fprintf(stderr, "fuzz: a recording does not read back as a script\n");
                std::abort();
            }
        }
    }
    Diag::Take();
}

// The bytes as one file of a level's data folder, saved while the level runs and then reloaded
// live: the first byte picks the file (the scene, a template, assets.json or build.json), the rest
// is its text. A reload that is refused keeps the running level; one that loads is played a few
// frames. `dir` is emptied and filled afresh for each input.
inline void ReloadInput(const std::string& bytes, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    auto write = [&dir](const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel, std::ios::binary) << text;
    };
    write("build.json", R"({"scenes": ["one"]})");
    write("scenes/one.json", R"({"objects": [ { "id": "a", "template": "templates/rock" }, { "id": "b", "name": "B" } ]})");
    write("templates/rock.json", R"({ "name": "Rock", "components": [ { "type": "BoxCollider", "isTrigger": true } ] })");
    static const char* const kFiles[] = {"scenes/one.json", "templates/rock.json", "assets.json", "build.json"};
    if (!bytes.empty()) write(kFiles[static_cast<unsigned char>(bytes[0]) % 4], bytes.substr(1));
    {
        World world;
        world.random.Seed(1);
        auto data = std::make_shared<GameData>(dir, "data");
        SceneManager::Install(world, data);
        // The level as it ran before the save.
        const char* kBefore = R"({"objects": [ { "id": "b", "name": "Before" } ]})";
        if (LevelLoader::LoadScene(world, *data, kBefore, "one.json").ok()) {
            world.sceneName = "one";
            LiveReload reload(world, data);
            if (reload.Reload())
                for (int f = 0; f < 30; ++f) world.Step(1.0f / 60);
            else if (!world.FindById("b") || world.FindById("b")->name != "Before") {
                std::fprintf(stderr, "fuzz: a refused reload changed the running level\n");
                std::abort();
            }
        }
    }
    Diag::Take();
}

}  // namespace fuzzing
