#pragma once
#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Starts the outside SDKs: analytics when created, ad mediation and attribution when started,
// with the account values of the build configuration.
class SdkManager : public Component {
public:
    void Awake() override;
    void Start() override;

    static void Describe(TypeBuilder<SdkManager>& t);

private:
    void InitAttribution(const std::string& appToken);
};
