#include "game/match/LoadingScreenRandomizer.h"

#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"

STONEWOOD_COMPONENT(LoadingScreenRandomizer, "LoadingScreenRandomizer");

void LoadingScreenRandomizer::Describe(TypeBuilder<LoadingScreenRandomizer>& t) {
    t.Field("loadingScreen", &LoadingScreenRandomizer::loadingScreen).Doc("Alternative loading pictures, one picked at random");
    t.Field("defaultLoadingScreen", &LoadingScreenRandomizer::defaultLoadingScreen)
        .Doc("The picture shown at the very first loading");
}

void LoadingScreenRandomizer::OnEnable() {
    if (!Prefs::HasKey("FirstTimeLoading")) {
        Prefs::SetInt("FirstTimeLoading", 1);
        return;
    }
    // With no alternatives configured the default picture stays, rather than indexing an
    // empty list.
    if (loadingScreen.empty()) return;
    if (defaultLoadingScreen) defaultLoadingScreen->SetActive(false);
    // Every entry can be drawn; pictures shown at earlier loadings stay on underneath.
    const int index = Random::Range(0, static_cast<int>(loadingScreen.size()));
    if (const Ref<GameObject>& picture = loadingScreen[static_cast<size_t>(index)]) picture->SetActive(true);
}
