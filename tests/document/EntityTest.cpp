// Entities: pair storage and interpretation, class colours, copying, the
// brush list, origin write-back and the moves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/Entity.h"
#include "geometry/MapObject.h"
#include "geometry/ViewAxes.h"

namespace {

// Builds an entity from pairs the way the Quake converter does.
Entity MakeEntity(const std::vector<std::pair<std::string, std::string>>& pairs, int32_t hasBrushes = 0) {
    // The pointer arrays borrow the characters of `pairs`, which in most callers is a temporary
    // that dies at the end of the calling statement. The tests read keys and values after that, so
    // they rely on Entity holding its own text.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& pair : pairs) {
        keys.push_back(pair.first.c_str());
        values.push_back(pair.second.c_str());
    }
    return Entity(keys.data(), values.data(), static_cast<int32_t>(pairs.size()), hasBrushes);
}

// The entity class list is process-wide; every test that sets it empties it again.
class EntityClassesScope {
public:
    // strncpy writes at most kEntityFieldSize - 1 characters, so for a name that long the ending
    // zero has to come from the value-initialised list element.
    explicit EntityClassesScope(const std::vector<std::pair<std::string, uint8_t>>& classes) {
        std::vector<EntityClass> list(classes.size());
        for (size_t i = 0; i < classes.size(); ++i) {
            std::strncpy(list[i].name, classes[i].first.c_str(), kEntityFieldSize - 1);
            list[i].colour = classes[i].second;
        }
        // `list` dies with the constructor while colours are looked up later in the test, so this
        // relies on SetEntityClasses keeping a copy. Entities must be built inside the scope,
        // because their colour is settled when they are made.
        SetEntityClasses(list.data(), static_cast<int32_t>(list.size()));
    }
    // A destructor also runs when a failed ASSERT leaves the test early, so the next test still
    // starts with an empty list.
    ~EntityClassesScope() { SetEntityClasses(nullptr, 0); }
};

}  // namespace

TEST(Entity, DefaultHasNoOriginAndColour255) {
    Entity entity;
    EXPECT_EQ(entity.noOrigin, 1);
    EXPECT_EQ(entity.colour, 255);
    EXPECT_EQ(entity.pairCount, 0);
    EXPECT_EQ(entity.classname[0], 0);
    EXPECT_FALSE(entity.IsPoint());
}

// Keys are matched without regard to case but stored as spelled. The key "light" in the third pair
// is an ordinary pair and does not disturb the classname, whose value happens to be the same word.
TEST(Entity, InterpretsClassnameAndOriginIgnoringCase) {
    Entity entity = MakeEntity({{"ClassName", "light"}, {"ORIGIN", "10 20 30"}, {"light", "300"}});
    EXPECT_STREQ(entity.classname, "light");
    EXPECT_EQ(entity.noOrigin, 0);
    EXPECT_EQ(entity.origin.x, 10.0f);
    EXPECT_EQ(entity.origin.y, 20.0f);
    EXPECT_EQ(entity.origin.z, 30.0f);
    ASSERT_EQ(entity.pairCount, 3);
    // Pairs keep their order and spelling.
    EXPECT_STREQ(entity.keys[0], "ClassName");
    EXPECT_STREQ(entity.keys[2], "light");
    EXPECT_STREQ(entity.values[2], "300");
    EXPECT_TRUE(entity.IsPoint());
}

// One readable number is enough to clear noOrigin. From "5 oops" x becomes 5, and y and z stay at
// the 0 they started with.
TEST(Entity, PartialOriginKeepsUnparsedComponentsAndClearsFlag) {
    Entity entity = MakeEntity({{"origin", "5 oops"}});
    EXPECT_EQ(entity.noOrigin, 0);
    EXPECT_EQ(entity.origin.x, 5.0f);
    EXPECT_EQ(entity.origin.y, 0.0f);
    EXPECT_EQ(entity.origin.z, 0.0f);
}

TEST(Entity, KeysHold63CharactersValues1023AndDuplicatesAreKept) {
    const std::string longKey(70, 'k');
    const std::string longValue(100, 'v');
    const std::string longest(1023, 'w');
    Entity entity = MakeEntity({{longKey, longValue}, {"target", "a"}, {"target", "b"}, {"message", longest + "x"}});
    ASSERT_EQ(entity.pairCount, 4);
    EXPECT_EQ(std::string(entity.keys[0]), longKey.substr(0, 63));
    EXPECT_EQ(std::string(entity.values[0]), longValue);
    EXPECT_STREQ(entity.values[1], "a");
    EXPECT_STREQ(entity.values[2], "b");
    EXPECT_EQ(std::string(entity.values[3]), longest);
    // The copy keeps long values whole, and a value set later is whole too.
    Entity copy(entity);
    EXPECT_EQ(std::string(copy.values[0]), longValue);
    copy.SetValueAsIs(1, longest.c_str());
    EXPECT_EQ(std::string(copy.values[1]), longest);
    // The classname field holds 63 characters; the value stays whole.
    Entity named = MakeEntity({{"classname", longValue}});
    EXPECT_EQ(std::string(named.classname), longValue.substr(0, 63));
    EXPECT_EQ(std::string(named.values[0]), longValue);
}

// Pairs 0 and 199 are read back after all 200 additions, so storage that grows on the way must
// carry the earlier pairs along.
TEST(Entity, ManyPairsAreAllKept) {
    Entity entity;
    for (int i = 0; i < 200; ++i) entity.AddPair(("key" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    ASSERT_EQ(entity.pairCount, 200);
    EXPECT_STREQ(entity.keys[0], "key0");
    EXPECT_STREQ(entity.values[199], "199");
}

TEST(Entity, ColourFromClassListLastMatchWins) {
    EntityClassesScope classes({{"light", 10}, {"monster_army", 20}, {"LIGHT", 30}, {"info_null", 40}});
    // "Light" matches both "light" (10) and "LIGHT" (30), and the later one gives 30. The closing
    // info_null entry shows that the last match counts, not the last entry of the list.
    EXPECT_EQ(MakeEntity({{"classname", "Light"}}).colour, 30);
    EXPECT_EQ(MakeEntity({{"classname", "monster_army"}}).colour, 20);
    EXPECT_EQ(MakeEntity({{"classname", "worldspawn"}}).colour, 255);
    EXPECT_EQ(MakeEntity({{"origin", "0 0 0"}}).colour, 255);
}

// The origin is present here, so it is the brush flag alone that keeps IsPoint false.
TEST(Entity, BrushFlagComesFromTheParsedEntity) {
    Entity door = MakeEntity({{"classname", "func_door"}, {"origin", "1 2 3"}}, 1);
    EXPECT_EQ(door.brushEntity, 1);
    EXPECT_FALSE(door.IsPoint());
}

TEST(Entity, CopyTakesPairsAndPlacementButNeverBrushes) {
    Entity source = MakeEntity({{"classname", "light"}, {"origin", "1 2 3"}});
    // The colour is set by hand to 7 because no class is listed: a copy that looked its class up
    // again would come out as 255.
    source.colour = 7;
    source.selected = 1;
    source.hidden = 1;
    source.identifier = 5;
    MapObject solid;
    source.AddBrush(&solid);

    Entity copy(source);
    EXPECT_STREQ(copy.classname, "light");
    EXPECT_EQ(copy.origin.y, 2.0f);
    EXPECT_EQ(copy.noOrigin, 0);
    EXPECT_EQ(copy.colour, 7);
    EXPECT_EQ(copy.selected, 0);
    EXPECT_EQ(copy.hidden, 0);
    EXPECT_EQ(copy.identifier, 0);
    EXPECT_EQ(copy.brushCount, 0);
    EXPECT_EQ(copy.brushes, nullptr);
    EXPECT_EQ(copy.next, nullptr);
    ASSERT_EQ(copy.pairCount, 2);
    // Different addresses alone would not prove that the text is separate, so a character of the
    // source is changed as well and the copy must still read "light".
    EXPECT_NE(copy.keys[0], source.keys[0]);
    // The copy has buffers of its own.
    source.values[0][0] = 'X';
    EXPECT_STREQ(copy.values[0], "light");
    // `solid` is declared after `source` and is destroyed first. Emptying the list while it still
    // lives leaves no node pointing to a dead object.
    source.ClearBrushes();
}

TEST(Entity, BrushListRunsNewestFirstAndClearResetsColour) {
    Entity entity;
    MapObject a, b, c;
    // 9 differs from the 1 that ClearBrushes gives, so the colours at the end tell which objects
    // were still listed.
    a.colour = b.colour = c.colour = 9;
    entity.AddBrush(&a);
    entity.AddBrush(&b);
    entity.AddBrush(&c);
    ASSERT_EQ(entity.brushCount, 3);
    EXPECT_EQ(entity.brushes->object, &c);
    EXPECT_EQ(entity.brushes->next->object, &b);

    // b sits in the middle of c, b, a, so its removal has to join both directions: c's next
    // becomes a, and a's prev becomes c's node.
    entity.RemoveBrush(&b);
    EXPECT_EQ(entity.brushCount, 2);
    EXPECT_EQ(entity.brushes->next->object, &a);
    EXPECT_EQ(entity.brushes->next->prev, entity.brushes);
    entity.RemoveBrush(&b);  // not listed any more: nothing changes
    EXPECT_EQ(entity.brushCount, 2);

    entity.ClearBrushes();
    EXPECT_EQ(entity.brushCount, 0);
    EXPECT_EQ(entity.brushes, nullptr);
    // ClearBrushes gives colour 1 to the objects still listed, a and c. b was taken out before and
    // RemoveBrush left its colour alone, so it keeps 9.
    EXPECT_EQ(a.colour, 1);
    EXPECT_EQ(c.colour, 1);
    EXPECT_EQ(b.colour, 9);
}

// Truncation drops the fraction on either side of zero: -1.9 gives -1, and -0.4 gives a plain 0
// without a sign. Values beyond the 32-bit range stop at its ends, as 1e20 does at 2147483647.
TEST(Entity, UpdateOriginValueTruncatesTowardZero) {
    struct Case {
        Vec3 origin;
        const char* expected;
    } cases[] = {
        {{1.9f, -1.9f, 0.5f}, "1 -1 0"},
        {{10.7f, 0.0f, 0.0f}, "10 0 0"},
        {{-0.4f, 255.99f, -1024.0f}, "0 255 -1024"},
        {{1e20f, -1e20f, 0.0f}, "2147483647 -2147483648 0"},
    };
    for (const Case& c : cases) {
        Entity entity = MakeEntity({{"classname", "light"}, {"origin", "0 0 0"}, {"Origin", "9 9 9"}});
        // Setting the field leaves the text pairs as they were; UpdateOriginValue is the step that
        // brings them into line.
        entity.origin = c.origin;
        entity.UpdateOriginValue();
        EXPECT_STREQ(entity.values[1], c.expected);
        EXPECT_STREQ(entity.values[2], c.expected);  // every "origin" pair, any case
        EXPECT_STREQ(entity.values[0], "light");
    }
}

TEST(Entity, UpdateOriginValueLeavesEntityWithoutOriginAlone) {
    Entity entity = MakeEntity({{"classname", "worldspawn"}, {"wad", "gfx/base.wad"}});
    // Assigning origin directly does not clear noOrigin, so the entity still counts as having none
    // and its pairs stay as they are.
    entity.origin = {5, 5, 5};
    entity.UpdateOriginValue();
    EXPECT_STREQ(entity.values[0], "worldspawn");
    EXPECT_STREQ(entity.values[1], "gfx/base.wad");
}

TEST(Entity, UpdateOriginValueLeavesNoStaleCharacters) {
    Entity entity = MakeEntity({{"origin", "-1000.5 -2000.25 -3000.125"}});
    entity.origin = {1, 2, 3};
    entity.UpdateOriginValue();
    // "1 2 3" fills bytes 0 to 4 and its ending zero is byte 5. From byte 6 on the 26 characters
    // of the old value must have been wiped, not just cut off by the terminator.
    for (int i = 6; i < kEntityFieldSize; ++i) EXPECT_EQ(entity.values[0][i], 0) << i;
}

TEST(Entity, TranslateOnlyMovesPointEntities) {
    Entity point = MakeEntity({{"origin", "1 2 3"}});
    point.Translate(10, 20, 30);
    EXPECT_EQ(point.origin.x, 11.0f);
    EXPECT_EQ(point.origin.y, 22.0f);
    EXPECT_EQ(point.origin.z, 33.0f);

    Entity noOrigin = MakeEntity({{"classname", "info_null"}});
    noOrigin.Translate(10, 20, 30);
    EXPECT_EQ(noOrigin.origin.x, 0.0f);

    // This entity has an origin but also the brush flag, so Translate leaves it in place.
    Entity brush = MakeEntity({{"origin", "1 2 3"}}, 1);
    brush.Translate(10, 20, 30);
    EXPECT_EQ(brush.origin.x, 1.0f);

    // Hidden entities still move: only the origin and brush flags decide.
    Entity hidden = MakeEntity({{"origin", "1 2 3"}});
    hidden.hidden = 1;
    hidden.Translate(1, 0, 0);
    EXPECT_EQ(hidden.origin.x, 2.0f);
}

TEST(Entity, MoveInViewFollowsTheKindTable) {
    struct Case {
        ViewKind kind;
        Vec3 step;  // right, in, up
        Vec3 expected;
    } cases[] = {
        {ViewKind::Top, {16, 0, 0}, {16, 0, 0}},          {ViewKind::Top, {0, 16, 0}, {0, 0, -16}},
        {ViewKind::Top, {0, 0, 16}, {0, 16, 0}},          {ViewKind::Front, {1, 2, 3}, {1, 2, 3}},
        {ViewKind::ThreeD, {1, 2, 3}, {1, 2, 3}},         {ViewKind::Side, {1, 2, 3}, {-2, 1, 3}},
        {static_cast<ViewKind>(7), {1, 2, 3}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Entity entity = MakeEntity({{"origin", "0 0 0"}});
        entity.MoveInView(c.kind, c.step.x, c.step.y, c.step.z);
        EXPECT_EQ(entity.origin.x, c.expected.x) << static_cast<int>(c.kind);
        EXPECT_EQ(entity.origin.y, c.expected.y) << static_cast<int>(c.kind);
        EXPECT_EQ(entity.origin.z, c.expected.z) << static_cast<int>(c.kind);

        Entity fixed = MakeEntity({{"classname", "info_null"}});
        fixed.MoveInView(c.kind, c.step.x, c.step.y, c.step.z);
        EXPECT_EQ(fixed.origin.x, 0.0f);
        EXPECT_EQ(fixed.origin.z, 0.0f);
    }
}
