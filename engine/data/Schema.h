#pragma once
#include "engine/reflect/FieldCodec.h"

class GameData;

// The JSON Schema (draft 2020-12) of the level format, generated from the type registry: one
// definition under $defs per component and record type, named as the type, every registered
// field a property with a one-line description, its range and its kind of value; runtime state
// is marked readOnly and refused. Hooks name registered methods with arguments of the kinds they
// take. The document accepts a scene file; a template file is one "TemplateFile". With `names`,
// asset and template names are the data folder's, as enumerations.
Json LevelSchema(const SchemaNames* names = nullptr);

// The asset names of a data folder's assets.json and the names of its template files.
SchemaNames SchemaNamesOf(GameData& data);
