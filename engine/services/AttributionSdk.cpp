/*
 * Ties the component type to its name and describes no fields.
 */
#include "engine/services/AttributionSdk.h"

#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(AttributionSdk, "AttributionSdk");

void AttributionSdk::Describe(TypeBuilder<AttributionSdk>&) {}
