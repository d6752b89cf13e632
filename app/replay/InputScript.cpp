/*
 * Turns JSON lines into timed events and plays single events on a world. Read hands a file's text
 * to Parse, which keeps the good lines, sorted by time, and returns one error for each bad one.
 * ApplyInput sends an event to a hook or, for a call, to CallByText, which finds the method
 * through the type registry. InputLine goes the other way, from an event to a JSON line. Problems
 * in the target text come back as error strings, with "" for success.
 */
#include "app/replay/InputScript.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/core/TextFile.h"
#include "engine/data/JsonReader.h"
#include "engine/reflect/Codecs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"

namespace {

// A number a float holds without becoming infinite (the cast of a larger one is undefined).
bool FitsFloat(double d) { return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max(); }

}  // namespace

// An unreadable file gives one error and leaves the script empty, so events of an earlier load are
// not played by mistake.
std::vector<std::string> InputScript::Read(const std::string& path) {
    std::string text, why;
    if (ReadTextFile(path, kMaxInputScriptBytes, text, why) != TextFileResult::Read) {
        file.clear();
        events.clear();
        return {path + ": cannot read the input script (" + why + ")"};
    }
    return Parse(text, path);
}

std::vector<std::string> InputScript::Parse(const std::string& text, const std::string& fileName) {
    file = fileName;
    events.clear();
    std::vector<std::string> errors;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
        // A carriage return counts as blank, so an empty line with a CRLF ending is skipped and
        // not parsed as JSON. Skipped lines have already been counted in lineNo, which keeps the
        // numbers in messages equal to those of the file.
        auto first = raw.find_first_not_of(" \t\r");
        if (first == std::string::npos || raw.compare(first, 2, "//") == 0) continue;
        Json j;
        try {
            j = JsonReader::Parse(raw, /*ignoreComments=*/false);
        } catch (const std::exception& e) {
            // For a repeated key the message is cut to start at that phrase, dropping what the
            // parser put in front. Any other parse error shows the line itself, from its first
            // visible character.
            std::string what = e.what();
            if (what.find("duplicate key") != std::string::npos)
                errors.push_back(where + what.substr(what.find("duplicate key")));
            else
                errors.push_back(where + "not a JSON object: " + raw.substr(first));
            continue;
        }
        if (!j.is_object()) {
            errors.push_back(where + "expected an object like {\"t\": 1.5, \"key\": \"A\"}");
            continue;
        }
        InputEvent e;
        e.line = lineNo;
        // The order of these tests matters: the type is checked before get<double>, which throws
        // on a value such as text, and here no try block would catch it.
        if (!j.contains("t") || !j["t"].is_number() || !std::isfinite(j["t"].get<double>()) || j["t"].get<double>() < 0) {
            errors.push_back(where + "expected \"t\": a time in seconds, 0 or more");
            continue;
        }
        e.t = j["t"].get<double>();
        // `kinds` counts the action keys of the line and `bad` holds its problem, if any. Keys may
        // come in any order, so both are judged only after the loop.
        int kinds = 0;
        std::string bad;
        for (auto& [k, v] : j.items()) {
            if (k == "t" || k == "arg") continue;
            if (k == "joystick") {
                ++kinds;
                e.kind = InputEvent::Kind::Joystick;
                if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                    bad = "\"joystick\" takes [horizontal, vertical]";
                else if (!FitsFloat(v[0].get<double>()) || !FitsFloat(v[1].get<double>()))
                    bad = "\"joystick\" takes finite numbers";
                else {
                    e.x = v[0].get<float>();
                    e.y = v[1].get<float>();
                }
            } else if (k == "dt") {
                ++kinds;
                e.kind = InputEvent::Kind::FrameTime;
                // Checked as the float the frame time becomes: a tiny double would step by 0.
                if (!v.is_number() || !FitsFloat(v.get<double>()) || !(v.get<float>() >= kMinFrameTime) || v.get<float>() > 1)
                    bad = "\"dt\" takes a frame time from 0.0001 to 1";
                else e.x = v.get<float>();
            } else if (k == "key" || k == "call" || k == "click") {
                ++kinds;
                e.kind = k == "key" ? InputEvent::Kind::Key : k == "call" ? InputEvent::Kind::Call : InputEvent::Kind::Click;
                if (!v.is_string() || v.get<std::string>().empty()) bad = "\"" + k + "\" takes a text";
                else e.text = v.get<std::string>();
                // Only the leading # is checked here. The id, type and method are looked up when
                // the event is applied, because the object may not exist until then.
                if (e.kind != InputEvent::Kind::Key && bad.empty() && e.text[0] != '#')
                    bad = "\"" + k + "\" takes \"#id:Type" + (k == "call" ? std::string(".Method\"") : std::string("\""));
            } else {
                bad = "unknown key \"" + k + "\"";
            }
        }
        // {"t": 1} has no action and {"t": 1, "key": "A", "dt": 0.5} has two, so both are refused.
        // Without this test the second would keep only the last kind read.
        if (bad.empty() && kinds != 1) bad = "expected exactly one of \"joystick\", \"key\", \"call\", \"click\", \"dt\"";
        if (bad.empty() && j.contains("arg")) {
            if (e.kind != InputEvent::Kind::Call) {
                bad = "only a \"call\" takes an \"arg\"";
            } else {
                // An unsigned value is compared as unsigned, because a huge one would turn
                // negative if read as long long and could slip past the limit. So 2147483648 is
                // refused, -2147483648 is kept as an int, and 5.0 becomes a float.
                const Json& a = j["arg"];
                e.hasArg = true;
                // An int or a float as the level data would hold it, or refused as the loader
                // refuses it: never cut down to fit.
                if (a.is_boolean()) e.arg = a.get<bool>();
                else if (a.is_number_unsigned() ? a.get<unsigned long long>() > INT32_MAX
                                                : a.is_number_integer() && (a.get<long long>() < INT32_MIN || a.get<long long>() > INT32_MAX))
                    bad = "\"arg\" " + a.dump() + " is outside the int range (-2147483648 to 2147483647)";
                else if (a.is_number_integer()) e.arg = static_cast<int>(a.get<long long>());
                else if (a.is_number() && !FitsFloat(a.get<double>())) bad = "\"arg\" " + a.dump() + " does not fit a float";
                else if (a.is_number()) e.arg = a.get<float>();
                else if (a.is_string()) e.arg = a.get<std::string>();
                else bad = "\"arg\" must be a bool, number or text";
            }
        }
        if (!bad.empty()) {
            errors.push_back(where + bad);
            continue;
        }
        events.push_back(e);
    }
    // ScriptCursor stops at the first event that is not yet due, so an unsorted late line would
    // hold back earlier ones written below it. Each event keeps its own line number for messages.
    std::stable_sort(events.begin(), events.end(), [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
    return errors;
}

// The time is a parameter and not e.t, so a recording can give the moment the line took effect.
// The ordered JSON type keeps "t" in front.
nlohmann::ordered_json InputLine(double t, const InputEvent& e) {
    nlohmann::ordered_json line = {{"t", t}};
    switch (e.kind) {
        case InputEvent::Kind::Joystick: line["joystick"] = {e.x, e.y}; break;
        case InputEvent::Kind::FrameTime: line["dt"] = e.x; break;
        case InputEvent::Kind::Key: line["key"] = e.text; break;
        case InputEvent::Kind::Click: line["click"] = e.text; break;
        case InputEvent::Kind::Call:
            line["call"] = e.text;
            // The argument is written in the type it holds, so Parse picks the same one again: a
            // float 2 is dumped as 2.0 and does not come back as an int.
            if (e.hasArg) {
                if (auto* b = std::get_if<bool>(&e.arg)) line["arg"] = *b;
                else if (auto* i = std::get_if<int>(&e.arg)) line["arg"] = *i;
                else if (auto* f = std::get_if<float>(&e.arg)) line["arg"] = *f;
                else if (auto* s = std::get_if<std::string>(&e.arg)) line["arg"] = *s;
            }
            break;
    }
    return line;
}

// "#id" or "#id:Type" on the live scene.
static std::string FindTarget(World& world, const std::string& text, GameObject*& go, Component*& comp) {
    // Both results are cleared first. A null `comp` on success tells the caller that the text
    // named no type and the object itself is meant.
    go = nullptr;
    comp = nullptr;
    if (text.size() < 2 || text[0] != '#') return "expected \"#id\" or \"#id:Type\", got \"" + text + "\"";
    std::string body = text.substr(1), id = body, type;
    // "#next:Button" gives the id "next" and the type "Button". With nothing after the colon, the
    // type is empty and the text counts as an object alone.
    auto colon = body.find(':');
    if (colon != std::string::npos) {
        id = body.substr(0, colon);
        type = body.substr(colon + 1);
    }
    go = world.FindById(id);
    if (!go) return "no object with id \"" + id + "\" in the scene";
    if (!type.empty()) {
        const TypeInfo* t = TypeRegistry::Get().Find(type);
        if (!t || !t->isComponent) return "unknown component type \"" + type + "\"";
        comp = go->GetComponent(*t);
        if (!comp) return "object \"" + go->name + "\" has no " + type;
    }
    return "";
}

// Resolves the target, then the method, then checks the argument, and returns at the first
// problem, so the method runs only when all three are good.
std::string CallByText(World& world, const std::string& text, const Arg& arg, bool hasArg) {
    // The last dot splits off the method, so an id may contain dots itself: "#a.b.Show" gives the
    // target "#a.b" and the method "Show".
    auto dot = text.rfind('.');
    if (dot == std::string::npos || dot + 1 >= text.size()) return "expected \"#id:Type.Method\", got \"" + text + "\"";
    GameObject* go;
    Component* comp;
    std::string err = FindTarget(world, text.substr(0, dot), go, comp);
    if (!err.empty()) return err;
    std::string method = text.substr(dot + 1);
    // Without a component the method is looked up on the registered GameObject type, and the call
    // below must then receive the object, not a component.
    const TypeInfo* type = comp ? comp->type() : TypeRegistry::Get().Find("GameObject");
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m) return "unknown method \"" + method + "\" on " + (type ? type->name : std::string("?"));
    // The argument is tested before the call is made. When hasArg is false, the method gets an
    // empty Arg whatever `arg` holds.
    if (std::string problem = m->ArgProblem(arg, hasArg); !problem.empty()) return problem;
    if (comp) m->call(comp, hasArg ? arg : Arg{});
    else m->call(go, hasArg ? arg : Arg{});
    return "";
}

std::string ApplyInput(World& world, const InputEvent& e, const InputHooks& hooks) {
    switch (e.kind) {
        case InputEvent::Kind::Call: return CallByText(world, e.text, e.arg, e.hasArg);
        // Success here changes nothing in the world, so the caller has to take the frame time from
        // e.x itself, as ScriptCursor does before it gets here.
        case InputEvent::Kind::FrameTime: return "";  // the runner reads it
        case InputEvent::Kind::Joystick:
            if (!hooks.joystick) return "no joystick in this build";
            return hooks.joystick(world, e.x, e.y);
        case InputEvent::Kind::Key:
            if (!hooks.key) return "no key input in this build";
            return hooks.key(world, e.text);
        // The target is looked up at the moment of the click. The hook therefore gets an object
        // that was found, and a component only when the text named a type.
        case InputEvent::Kind::Click: {
            GameObject* go;
            Component* comp;
            std::string err = FindTarget(world, e.text, go, comp);
            if (!err.empty()) return err;
            if (!hooks.click) return "no buttons in this build";
            return hooks.click(world, go, comp);
        }
    }
    return "";
}
