// A small set of entity definitions for the tests of entity authoring, made
// the process-wide table while the object lives: point classes with and
// without a size, brush classes with spawnflags, a key with choices and the
// world. The table and the entity class list are emptied again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "document/Entity.h"
#include "document/EntityDefinitionReader.h"
#include "document/EntityDefinitions.h"

namespace testsupport {

constexpr const char* kAuthoringFgd = R"(
@BaseClass = Appearance
[
    spawnflags(flags) =
    [
        256 : "Not in Easy" : 0
        2048 : "Not in Deathmatch" : 0
    ]
]
@PointClass base(Appearance) color(255 255 0) size(-8 -8 -8, 8 8 8) = light : "A light source."
[
    light(integer) : "Brightness" : 300 : "How bright the light is."
    style(choices) : "Style" : 0 : "How the light changes." =
    [
        0 : "Normal"
        1 : "Flicker"
        10 : "Fluorescent"
    ]
    spawnflags(flags) = [ 1 : "Starts off" : 0 ]
]
@PointClass base(Appearance) color(255 0 0) size(-32 -32 -24, 32 32 64) = monster_ogre : "An ogre."
[
    angle(integer) : "Facing" : 0
    spawnflags(flags) = [ 1 : "Ambush" : 0 ]
]
@PointClass color(200 200 200) = info_null : "A marker without a box."
[
    targetname(target_source) : "Name"
]
@SolidClass base(Appearance) color(0 128 255) = func_door : "A door."
[
    speed(integer) : "Speed" : 100
    spawnflags(flags) =
    [
        1 : "Starts open" : 0
        4 : "Don't link" : 0
        8 : "Gold key" : 0
        32 : "Toggle" : 0
    ]
]
@SolidClass = trigger_once : "Fires once." []
@SolidClass = worldspawn : "The level itself."
[
    message(string) : "Level name"
    worldtype(choices) : "World type" : 0 =
    [
        0 : "Medieval"
        1 : "Metal"
        2 : "Base"
    ]
]
)";

class ScopedAuthoringDefinitions {
public:
    ScopedAuthoringDefinitions() {
        EntityDefinitionReader reader;
        EXPECT_TRUE(reader.ReadText(kAuthoringFgd, "authoring.fgd"));
        SetEntityDefinitions(EntityDefinitionTable(reader.Take().classes));
    }
    ~ScopedAuthoringDefinitions() {
        SetEntityDefinitions(EntityDefinitionTable());
        SetEntityClasses(nullptr, 0);
    }
    ScopedAuthoringDefinitions(const ScopedAuthoringDefinitions&) = delete;
    ScopedAuthoringDefinitions& operator=(const ScopedAuthoringDefinitions&) = delete;
};

}  // namespace testsupport
