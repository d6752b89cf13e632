/*
 * Reads the input script, prints its errors and swaps a faulty script for a default-constructed
 * one.
 */
#include "app/viewer/ScriptedPlay.h"

#include <cstdio>

#include "engine/scene/World.h"

bool ScriptedPlay::Load(const std::string& path) {
    auto errors = m_script.Read(path);
    for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) m_script = InputScript();
    return errors.empty();
}
