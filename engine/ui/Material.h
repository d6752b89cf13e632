#pragma once
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/scene/Asset.h"

// A surface look for shapes: "materials": { "Blue": { "color": "#2F6BFF" } } in assets.json.
class Material : public Asset {
public:
    static const char* AssetKind() { return "materials"; }
    Color color = {0.8f, 0.8f, 0.8f, 1};

    // Builds one in code (tests, runtime tints).
    static std::shared_ptr<Material> Make(const std::string& name, Color color);
};

// A picture for image widgets: "pictures": { "Loading1": { "color": "#FFFFFF", "file":
// "pictures/loading1.png", "label": "Tip" } }. Every key is optional; a picture without a file is
// a flat colour (the viewer may print the label on it).
class Picture : public Asset {
public:
    static const char* AssetKind() { return "pictures"; }
    Color color = Color::white();
    std::string file;                 // relative to the data folder, as written
    std::string path;                 // the file resolved at load, for the viewer
    std::string label;

    static std::shared_ptr<Picture> Make(const std::string& name, Color color = Color::white());
};
