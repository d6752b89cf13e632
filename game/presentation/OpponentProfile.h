#pragma once
#include <string>
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Component.h"

class Image;
class Picture;
class Text;

// Shows a random opponent name and flag when the level starts. Both draws take an index below
// count - 1, so the last entry of each list only shows when it is the only one.
class OpponentProfile : public Component {
public:
    void Start() override;
    // The widgets that show the opponent: its flag and its name.
    Image* flag() const { return _flagImage.get(); }
    Text* name() const { return _nameText.get(); }

    static void Describe(TypeBuilder<OpponentProfile>& t);

private:
    Ref<Image> _flagImage;
    Ref<Text> _nameText;
    std::vector<std::string> _names;
    std::vector<AssetRef<Picture>> _flags;
};
