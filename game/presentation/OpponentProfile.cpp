/*
 * Fills the flag image and the name text once, each from its own random draw, so a flag is not
 * tied to a particular name.
 */
#include "game/presentation/OpponentProfile.h"

#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

STONEWOOD_COMPONENT(OpponentProfile, "OpponentProfile");

void OpponentProfile::Describe(TypeBuilder<OpponentProfile>& t) {
    t.Field("_flagImage", &OpponentProfile::_flagImage).Required().Doc("Shows the opponent's flag");
    t.Field("_nameText", &OpponentProfile::_nameText).Required().Doc("Shows the opponent's name");
    t.Field("_names", &OpponentProfile::_names).Doc("Names to pick the opponent's from at random");
    t.Field("_flags", &OpponentProfile::_flags).Doc("Flags to pick the opponent's from at random");
}

void OpponentProfile::Start() {
    // An empty list is skipped (no draw) instead of reading past its end.
    if (!_flags.empty()) {
        // The index is drawn before the image is checked, so a missing image does not change how
        // many random numbers are used. The flag draw comes before the name draw, and swapping
        // them would change the results for a given random sequence.
        const int i = Random::Range(0, static_cast<int>(_flags.size()) - 1);
        if (_flagImage) _flagImage->SetPicture(_flags[static_cast<size_t>(i)]);
    }
    if (!_names.empty()) {
        const int i = Random::Range(0, static_cast<int>(_names.size()) - 1);
        if (_nameText) _nameText->SetText(_names[static_cast<size_t>(i)]);
    }
}
