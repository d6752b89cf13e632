#pragma once
#include "engine/reflect/FieldCodec.h"

// The JSON Schema (draft 2020-12) of the level format, generated from the type registry: one
// definition under $defs per component and record type, named as the type, with every
// registered field a property and runtime state marked readOnly. The document itself describes
// a scene file; a template file is one "SceneObject" ("#/$defs/SceneObject").
Json LevelSchema();
