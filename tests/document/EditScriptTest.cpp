// Edit scripts: reading text into commands (";" and line ends, quotes,
// comments, numbering), numbers, and every command of the table run on a
// map, with the refusals and the messages a script's author reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AuthoringDefinitions.h"
#include "BrushEntity.h"
#include "MapFileFixture.h"
#include "MapFingerprint.h"
#include "TestSupport.h"
#include "document/EditScript.h"
#include "document/Entity.h"
#include "document/EntityEdits.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

namespace {

using Words = std::vector<std::string>;

struct Parsed {
    Words words;
    int32_t line;
};

std::vector<Parsed> Parse(const std::string& text, ScriptNumbering numbering, int32_t first = 1) {
    std::vector<ScriptCommand> commands;
    ScriptProblem problem;
    int32_t number = first;
    EXPECT_TRUE(ParseScript(text, numbering, number, commands, problem)) << problem.message;
    std::vector<Parsed> parsed;
    for (const ScriptCommand& command : commands) parsed.push_back({command.words, command.line});
    return parsed;
}

bool operator==(const Parsed& a, const Parsed& b) { return a.words == b.words && a.line == b.line; }
void PrintTo(const Parsed& p, std::ostream* os) {
    *os << p.line << ":";
    for (const std::string& word : p.words) *os << " [" << word << "]";
}

constexpr ScriptNumbering kLines = ScriptNumbering::Lines;
constexpr ScriptNumbering kPieces = ScriptNumbering::Pieces;

}  // namespace

TEST(EditScriptParse, CommandsWordsQuotesAndComments) {
    struct Case {
        const char* text;
        ScriptNumbering numbering;
        std::vector<Parsed> expected;
    } cases[] = {
        {"move 1 2 3", kPieces, {{{"move", "1", "2", "3"}, 1}}},
        {"  move\t16  0 -8  ", kLines, {{{"move", "16", "0", "-8"}, 1}}},
        {"select all; move 16 0 -8", kPieces, {{{"select", "all"}, 1}, {{"move", "16", "0", "-8"}, 2}}},
        {"select all; move 16 0 -8", kLines, {{{"select", "all"}, 1}, {{"move", "16", "0", "-8"}, 1}}},
        {"a;;b;", kPieces, {{{"a"}, 1}, {{"b"}, 3}}},
        {"a\nb\n\nc\n", kLines, {{{"a"}, 1}, {{"b"}, 2}, {{"c"}, 4}}},
        {"a\nb", kPieces, {{{"a"}, 1}, {{"b"}, 2}}},
        {"move 1 2 3\r\nhide\r\n", kLines, {{{"move", "1", "2", "3"}, 1}, {{"hide"}, 2}}},
        // Quotes hold blanks, ";" and "#"; a quoted part belongs to its word.
        {"texture \"a b;c#d\"", kPieces, {{{"texture", "a b;c#d"}, 1}}},
        {"select class \"\"", kPieces, {{{"select", "class", ""}, 1}}},
        {"ab\"c d\"e f", kPieces, {{{"abc de", "f"}, 1}}},
        {"\"#not a comment\"", kLines, {{{"#not a comment"}, 1}}},
        // A comment starts a command; to its line's end in a file...
        {"# note\nmove 1 2 3", kLines, {{{"move", "1", "2", "3"}, 2}}},
        {"move 1 2 3; # the rest; hide\nshow-all", kLines, {{{"move", "1", "2", "3"}, 1}, {{"show-all"}, 2}}},
        {"   # indented \"quote\n", kLines, {}},
        // ... to its piece's end on the command line.
        {"# note; move 1 2 3", kPieces, {{{"move", "1", "2", "3"}, 2}}},
        // Anywhere else "#" is part of a word.
        {"move 1#2 3", kLines, {{{"move", "1#2", "3"}, 1}}},
        {"", kLines, {}},
        {";\n;", kPieces, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parse(c.text, c.numbering), c.expected);
    }
}

TEST(EditScriptParse, PiecesAreNumberedOnFromTheGivenNumber) {
    std::vector<ScriptCommand> commands;
    ScriptProblem problem;
    int32_t number = 5;
    ASSERT_TRUE(ParseScript("a;b", kPieces, number, commands, problem));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].line, 5);
    EXPECT_EQ(commands[1].line, 6);
    EXPECT_EQ(number, 7);  // where a following text starts
    ASSERT_TRUE(ParseScript("c", kPieces, number, commands, problem));
    EXPECT_EQ(commands.back().line, 7);
}

TEST(EditScriptParse, AQuoteLeftOpenFailsWithItsLine) {
    struct Case {
        const char* text;
        ScriptNumbering numbering;
        int32_t line;
    } cases[] = {
        {"texture \"open", kLines, 1},
        {"hide\ntexture \"open\nmove 1 2 3\"", kLines, 2},
        {"hide; texture \"open", kPieces, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ScriptCommand> commands;
        ScriptProblem problem;
        int32_t number = 1;
        EXPECT_FALSE(ParseScript(c.text, c.numbering, number, commands, problem));
        EXPECT_EQ(problem.line, c.line);
        EXPECT_EQ(problem.message, "a double quote is not closed");
    }
}

TEST(EditScriptParse, NumbersAreFiniteDecimalsAndNothingElse) {
    struct Case {
        const char* text;
        bool valid;
        float value;
    } cases[] = {
        {"16", true, 16},    {"-8", true, -8},  {"+3", true, 3},       {"0.5", true, 0.5f}, {".25", true, 0.25f},
        {"1e3", true, 1000}, {"-0", true, 0},   {"2.75", true, 2.75f}, {"", false, 0},      {"abc", false, 0},
        {"1x", false, 0},    {"inf", false, 0}, {"nan", false, 0},     {"1e99", false, 0},  {"0x10", false, 0},
        {"--1", false, 0},   {"+-1", false, 0}, {" 1", false, 0},      {"1,5", false, 0},   {"+", false, 0},
        {"-", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float value = -123.0f;
        EXPECT_EQ(ParseScriptNumber(c.text, value), c.valid);
        EXPECT_EQ(value, c.valid ? c.value : -123.0f);
    }
}

namespace {

class EditScriptTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        map = std::make_unique<Map>("script.vsp");
        session = std::make_unique<EditSession>(*map);
        // A world cube at the origin, a door owning a second, a light and a player start.
        world = AddCube({0, 0, 0});
        panel = AddCube({256, 0, 0});
        door = testsupport::AddBrushEntity(*map, "func_door", {panel});
        light = AddEntity("light", "32 0 0");
        start = AddEntity("info_player_start", "-32 0 24");
    }
    void TearDown() override {
        session.reset();
        map.reset();
        HeadlessTest::TearDown();
    }

    MapObject* AddCube(Vec3 c) {
        auto* cube = new MapObject(kPrimitiveCube);
        cube->Move(c.x, c.y, c.z);
        map->AddObject(cube);
        return cube;
    }
    Entity* AddEntity(const char* classname, const char* origin) {
        auto* entity = new Entity;
        entity->AddPair("classname", classname);
        entity->AddPair("origin", origin);
        map->AddEntity(entity);
        return entity;
    }

    // Runs one line of commands ("" when all were done, else the first message).
    std::string Run(const std::string& text) {
        std::vector<ScriptCommand> commands;
        ScriptProblem problem;
        int32_t number = 1;
        if (!ParseScript(text, ScriptNumbering::Pieces, number, commands, problem)) return problem.message;
        if (RunScript(*session, commands, problem)) return {};
        return problem.message;
    }
    void Done(const std::string& text) { EXPECT_EQ(Run(text), "") << text; }

    int32_t SelectedSolids() const { return map->objectSelectionCount; }
    int32_t SelectedEntities() const {
        int32_t count = 0;
        for (const EntitySelectionNode* node = map->entitySelection; node; node = node->next) ++count;
        return count;
    }

    std::unique_ptr<Map> map;
    std::unique_ptr<EditSession> session;
    MapObject *world = nullptr, *panel = nullptr;
    Entity *door = nullptr, *light = nullptr, *start = nullptr;
};

}  // namespace

TEST_F(EditScriptTest, EachSelectReplacesTheSelection) {
    struct Case {
        const char* command;
        int32_t solids, entities;
    } cases[] = {
        {"select all", 2, 2},
        {"select none", 0, 0},
        {"select class light", 0, 1},
        {"select class \"info_player_start\"", 0, 1},
        {"select brushes-of func_door", 1, 0},
        {"select brushes-of worldspawn", 1, 0},
        {"SELECT BOX -64 -64 -64 64 64 64", 1, 2},  // names in any case; a box holds the cube and both points
        {"select box 64 64 64 -64 -64 -64", 1, 2},
        {"select box 0 -1 -1 40 1 1", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Done("select all");  // what was selected before goes
        Done(c.command);
        EXPECT_EQ(SelectedSolids(), c.solids);
        EXPECT_EQ(SelectedEntities(), c.entities);
    }
}

TEST_F(EditScriptTest, EditingCommandsActOnSolidsAndPointEntitiesTogether) {
    Done("select all; move 16 0 -8");
    EXPECT_EQ(world->centre.x, 16.0f);
    EXPECT_EQ(world->centre.z, -8.0f);
    EXPECT_EQ(panel->centre.x, 272.0f);
    EXPECT_EQ(light->origin.x, 48.0f);
    EXPECT_EQ(start->origin.z, 16.0f);
    // Used as given: no grid, no rounding.
    Done("select class light; move 0.25 0 0");
    EXPECT_EQ(light->origin.x, 48.25f);
    EXPECT_EQ(world->centre.x, 16.0f);

    Done("select all; hide");
    EXPECT_EQ(world->hidden, 1);
    EXPECT_EQ(light->hidden, 1);
    EXPECT_EQ(map->objectSelection, nullptr);
    EXPECT_EQ(Run("select all"), "the map has no solid or point entity that is not hidden");
    Done("show-all; select all");
    EXPECT_EQ(SelectedSolids(), 2);

    Done("select brushes-of worldspawn; select class light");  // the second select wins
    Done("delete");
    EXPECT_EQ(map->objectCount, 2);
    EXPECT_EQ(map->entityCount, 2);  // the door and the start
    EXPECT_NE(map->entities, light);
}

TEST_F(EditScriptTest, RotateTurnsAboutTheSelectionsCentreRightHanded) {
    // The cube spans -64..64 and the light sits at (32, 0, 0): the box's centre is the origin.
    Done("select brushes-of worldspawn; rotate z 90");
    EXPECT_EQ(world->vertices[1].x, -64.0f);  // (64, 64, 64) -> (-64, 64, 64)
    EXPECT_EQ(world->vertices[1].y, 64.0f);
    EXPECT_EQ(world->vertices[2].x, 64.0f);  // (64, -64, 64) -> (64, 64, 64)
    EXPECT_EQ(world->vertices[2].y, 64.0f);
    // The light alone: its own box is the point itself, about which it stays put.
    Done("select class light; rotate x 45");
    EXPECT_EQ(light->origin.x, 32.0f);
    EXPECT_EQ(light->origin.y, 0.0f);
    // Together: the box is -64..64 whatever the light, so it turns about the origin.
    Done("select box -100 -100 -100 100 100 100; rotate Z 90");
    EXPECT_EQ(light->origin.x, 0.0f);
    EXPECT_EQ(light->origin.y, 32.0f);
    EXPECT_EQ(start->origin.x, 0.0f);  // (-32, 0) -> (0, -32)
    EXPECT_EQ(start->origin.y, -32.0f);
}

TEST_F(EditScriptTest, ScaleScalesAboutTheSelectionsCentre) {
    Done("select brushes-of func_door; scale 0.5");
    EXPECT_EQ(panel->centre.x, 256.0f);
    EXPECT_EQ(panel->vertices[1].x, 288.0f);
    EXPECT_EQ(panel->vertices[1].z, 32.0f);
}

TEST_F(EditScriptTest, CopyPasteCubeAndTexture) {
    Done("select class light; copy; paste");
    EXPECT_EQ(map->entityCount, 4);
    EXPECT_NE(map->entities, light);
    EXPECT_EQ(map->entities->origin.x, 32.0f);  // where the original was
    EXPECT_EQ(SelectedEntities(), 1);
    EXPECT_EQ(map->entities->selected, 1);  // the copy, not the original
    EXPECT_EQ(light->selected, 0);

    Done("cube 100 -50.5 8 64");
    MapObject* cube = map->objects;
    ASSERT_EQ(map->objectCount, 3);
    EXPECT_EQ(cube->primitiveType, kPrimitiveCube);
    EXPECT_EQ(cube->vertices[1].x, 132.0f);
    EXPECT_EQ(cube->vertices[1].y, -18.5f);
    EXPECT_EQ(cube->vertices[1].z, 40.0f);
    EXPECT_EQ(cube->vertices[4].x, 68.0f);
    EXPECT_EQ(cube->selected, 1);  // the cube alone is the selection
    EXPECT_EQ(SelectedSolids(), 1);
    EXPECT_EQ(SelectedEntities(), 0);

    testsupport::TemporaryFolder folder{"script"};
    const std::string wad = folder.File("edit.wad");
    testsupport::WriteWholeFile(wad, fixture::EncodeWad({{"qa_script_wall", 16}}));
    CopyString(map->wadName, wad.c_str(), kWadNameSize);
    Done("texture QA_SCRIPT_WALL");
    for (int32_t j = 0; j < cube->faceCount; ++j) {
        ASSERT_NE(cube->faces[j].texture, nullptr);
        EXPECT_STREQ(cube->faces[j].texture->name, "QA_SCRIPT_WALL");
        EXPECT_EQ(cube->faces[j].texture->placeholder, 0);
    }
    EXPECT_NE(world->faces[0].texture, cube->faces[0].texture);
    EXPECT_EQ(Run("texture qa_not_there"), "the map's WAD " + wad + " has no texture \"qa_not_there\"");
    EXPECT_STREQ(cube->faces[0].texture->name, "QA_SCRIPT_WALL");
    // Of a list, any WAD that holds the name gives it.
    const std::string second = folder.File("second.wad");
    testsupport::WriteWholeFile(second, fixture::EncodeWad({{"qa_script_second", 16}}));
    const std::string list = wad + ";" + folder.File("gone.wad") + ";" + second;
    CopyString(map->wadName, list.c_str(), kWadNameSize);
    Done("texture qa_script_second");
    EXPECT_STREQ(cube->faces[0].texture->name, "qa_script_second");
    EXPECT_EQ(cube->faces[0].texture->placeholder, 0);
    EXPECT_EQ(Run("texture qa_nowhere"), "no WAD of the map's " + list + " has the texture \"qa_nowhere\"");
    map->wadName[0] = 0;
    EXPECT_EQ(Run("texture qa_script_wall2"), "the map names no WAD to take the texture \"qa_script_wall2\" from");
}

TEST_F(EditScriptTest, EachEditingCommandIsOneUndoStep) {
    const std::string made = testsupport::MapFingerprint(*map);
    Done("cube 0 0 512 32; move 16 0 0");
    const std::string moved = testsupport::MapFingerprint(*map);
    Done("undo");
    EXPECT_EQ(map->objects->centre.x, 0.0f);  // the cube is back where it was made
    EXPECT_EQ(map->objects->centre.z, 512.0f);
    Done("redo");
    EXPECT_EQ(testsupport::MapFingerprint(*map), moved);
    Done("undo; undo");
    EXPECT_EQ(testsupport::MapFingerprint(*map), made);
    EXPECT_EQ(Run("undo"), "there is nothing to undo");
    Done("redo; redo");
    EXPECT_EQ(testsupport::MapFingerprint(*map), moved);
    EXPECT_EQ(Run("redo"), "there is nothing to redo");
    // Selecting is no step: undo takes back the move, not the select.
    Done("select all; undo");
    EXPECT_EQ(map->objects->centre.x, 0.0f);
}

TEST_F(EditScriptTest, CommandsWithNothingToActOnAreRefusedAndChangeNothing) {
    const std::string before = testsupport::MapFingerprint(*map);
    struct Case {
        const char* command;
        const char* message;
    } cases[] = {
        {"move 1 2 3", "nothing is selected"},
        {"rotate z 90", "nothing is selected"},
        {"scale 2", "nothing is selected"},
        {"delete", "nothing is selected"},
        {"copy", "nothing is selected"},
        {"hide", "nothing is selected"},
        {"texture base", "no solid is selected"},
        {"paste", "the clipboard is empty"},
        {"undo", "there is nothing to undo"},
        {"redo", "there is nothing to redo"},
        {"select class monster_army", "no point entity of class \"monster_army\" is shown"},
        {"select class func_door",
         "no point entity of class \"func_door\" is shown (`select brushes-of func_door` selects the solids of "
         "brush entities)"},
        {"select brushes-of light", "no solid of \"light\" is shown"},
        {"select box 1000 1000 1000 2000 2000 2000",
         "no solid or point entity that is shown lies wholly inside the box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Run("select none; " + std::string(c.command)), c.message);
        EXPECT_EQ(testsupport::MapFingerprint(*map), before);
    }
}

TEST_F(EditScriptTest, BadCommandsAndArgumentsAreNamed) {
    struct Case {
        const char* command;
        const char* message;
    } cases[] = {
        {"mvoe 1 2 3", "unknown command \"mvoe\""},
        {"select frob",
         "unknown command \"select frob\" (select all, select none, select class NAME, select brushes-of CLASS, "
         "select box X1 Y1 Z1 X2 Y2 Z2)"},
        {"select",
         "unknown command \"select\" (select all, select none, select class NAME, select brushes-of CLASS, "
         "select box X1 Y1 Z1 X2 Y2 Z2)"},
        {"move 1 2", "move takes 3 arguments: move DX DY DZ"},
        {"move 1 2 3 4", "move takes 3 arguments: move DX DY DZ"},
        {"scale", "scale takes 1 argument: scale F"},
        {"select all now", "select all takes no arguments"},
        {"move 1 two 3", "\"two\" is not a number"},
        {"move 1 2 inf", "\"inf\" is not a number"},
        {"select box 0 0 0 1 1 x", "\"x\" is not a number"},
        {"rotate w 90", "\"w\" is no axis: x, y or z"},
        {"rotate z ninety", "\"ninety\" is not a number"},
        {"scale 0", "the scale factor must be greater than 0"},
        {"scale -1", "the scale factor must be greater than 0"},
        {"cube 0 0 0 0", "the cube's SIZE must be greater than 0"},
        {"cube 0 0 0 -64", "the cube's SIZE must be greater than 0"},
        {"texture \"\"", "the texture needs a name"},
        {"lock", "lock takes 1 argument: lock on|off"},
        {"lock maybe", "\"maybe\" is neither on nor off"},
    };
    const std::string before = testsupport::MapFingerprint(*map);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Run(std::string("select all; ") + c.command), c.message);
    }
    Done("select none");
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);
}

TEST_F(EditScriptTest, LockKeepsTexturesOnTheMovedFacesForTheSession) {
    // The cube's top face shows s = x + soffs: moved 10 along x under the
    // lock, it needs 10 less (within one repeat of its texture).
    const Face& top = world->faces[0];
    ASSERT_GT(top.normal.z, 0.9f);
    Done("select brushes-of worldspawn; move 10 0 0");
    EXPECT_EQ(top.alignment.soffs, 0.0f);
    Done("lock on; move 10 0 0");
    EXPECT_TRUE(TextureLockOn());
    const float width = top.texture && top.texture->sourceWidth > 0 ? static_cast<float>(top.texture->sourceWidth) : 0;
    EXPECT_EQ(top.alignment.soffs, width > 0 ? width - 10.0f : -10.0f);
    Done("LOCK OFF; move 10 0 0");
    EXPECT_FALSE(TextureLockOn());
    EXPECT_EQ(top.alignment.soffs, width > 0 ? width - 10.0f : -10.0f);
    // A session starts with the lock off and leaves it as it found it.
    Done("lock on");
    session.reset();
    EXPECT_FALSE(TextureLockOn());
    {
        const ScopedTextureLock on(true);
        EditSession another(*map);
        EXPECT_FALSE(TextureLockOn());
    }
    EXPECT_FALSE(TextureLockOn());
}

TEST_F(EditScriptTest, EntityCommandsPlaceSetTieAndUntie) {
    testsupport::ScopedAuthoringDefinitions definitions;
    Done("entity light 64 -32 16.5; set light 200; set _color \"1 0.5 0\"; set message \"a; b\"");
    ASSERT_NE(map->entitySelection, nullptr);
    const Entity* placed = map->entitySelection->entity;
    EXPECT_EQ(ListPairs(*map, placed), (std::vector<KeyValue>{{"classname", "light"},
                                                              {"origin", "64 -32 16.5"},
                                                              {"light", "200"},
                                                              {"style", "0"},
                                                              {"_color", "1 0.5 0"},
                                                              {"message", "a; b"}}));
    Done("unset _color; unset message");
    EXPECT_EQ(placed->pairCount, 4);

    // The world cube becomes a door, which then takes a key; untie gives it back.
    Done("select brushes-of worldspawn; tie func_door; set targetname gate");
    ASSERT_NE(world->entity, nullptr);
    EXPECT_STREQ(world->entity->classname, "func_door");
    EXPECT_EQ(ListPairs(*map, world->entity).back(), (KeyValue{"targetname", "gate"}));
    EXPECT_EQ(map->entityCount, 5);
    Done("untie");
    EXPECT_EQ(world->entity, nullptr);
    EXPECT_EQ(map->entityCount, 4);

    Done("world-set message \"The Gate\"; world-set wad gfx/base.wad");
    EXPECT_EQ(map->worldPairs, (std::vector<std::pair<std::string, std::string>>{{"message", "The Gate"}}));
    EXPECT_STREQ(map->wadName, "gfx/base.wad");
    // Each command was one step.
    Done("undo; undo");
    EXPECT_TRUE(map->worldPairs.empty());
    EXPECT_STREQ(map->wadName, "");
}

TEST_F(EditScriptTest, EntityCommandsRefuseWhatCannotBeDone) {
    testsupport::ScopedAuthoringDefinitions definitions;
    const std::string before = testsupport::MapFingerprint(*map);
    struct Case {
        const char* command;
        const char* message;
    } cases[] = {
        {"entity light 0 0 x", "\"x\" is not a number"},
        {"entity func_door 0 0 0", "\"func_door\" is a brush entity class: tie selected solids to it instead"},
        {"entity light 0 0 200000", "the origin lies beyond +-131072 units"},
        {"entity light 0 0", "entity takes 4 arguments: entity CLASS X Y Z"},
        {"set light 200", "no entity is selected"},
        {"unset light", "no entity is selected"},
        {"select class light; set \"my key\" 1",
         "light: A key cannot hold blanks, double quotes or control characters"},
        {"select class light; unset origin", "light: A point entity keeps its origin pair"},
        {"select class light; unset target", "light: There is no pair with the key \"target\""},
        {"tie func_door", "no solid is selected"},
        {"select all; tie light", "\"light\" is a point entity class: it owns no brushes"},
        {"untie", "no selected solid belongs to an entity"},
        {"world-set classname func_wall", "the world's class is always worldspawn"},
        {"world-set message", "world-set takes 2 arguments: world-set KEY VALUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Run(std::string("select none; ") + c.command), c.message);
        Done("select none");
        EXPECT_EQ(testsupport::MapFingerprint(*map), before);
    }
    // A value of 1,024 characters is refused, not cut.
    EXPECT_EQ(Run("select class light; set message " + std::string(1024, 'm')),
              "light: The value of \"message\" holds at most " + std::to_string(kMaxEntityValueLength) +
                  " characters; this one has 1024");
}

TEST_F(EditScriptTest, AScriptStopsAtItsFirstFailureWithThatCommandsNumber) {
    std::vector<ScriptCommand> commands;
    ScriptProblem problem;
    int32_t number = 1;
    ASSERT_TRUE(ParseScript("# move everything\nselect all\nmove 16 0 0\n\nmove x 0 0\nmove 16 0 0\n", kLines, number,
                            commands, problem));
    EXPECT_FALSE(RunScript(*session, commands, problem));
    EXPECT_EQ(problem.line, 5);
    EXPECT_EQ(problem.message, "\"x\" is not a number");
    EXPECT_EQ(world->centre.x, 16.0f);  // the commands before it were done, the one after not
}

TEST(EditScriptCommands, TheUsageListsEveryRowWithItsParameters) {
    const std::string list = ScriptCommandList("  ");
    for (const ScriptCommandRow& row : ScriptCommands()) {
        std::string usage = row.name;
        if (row.parameters[0]) usage += std::string(" ") + row.parameters;
        // A usage too long for the column has its summary on the next line.
        const bool alone = list.find("  " + usage + "\n") != std::string::npos;
        EXPECT_TRUE(list.find("  " + usage + " ") != std::string::npos || alone) << usage;
        EXPECT_NE(list.find(row.summary), std::string::npos) << row.summary;
    }
    for (const char* command : {"select all",
                                "select none",
                                "select class NAME",
                                "select brushes-of CLASS",
                                "select box X1 Y1 Z1 X2 Y2 Z2",
                                "move DX DY DZ",
                                "rotate AXIS DEGREES",
                                "scale F",
                                "delete",
                                "copy",
                                "paste",
                                "cube X Y Z SIZE",
                                "texture NAME",
                                "hide",
                                "show-all",
                                "lock on|off",
                                "undo",
                                "redo",
                                "entity CLASS X Y Z",
                                "set KEY VALUE",
                                "unset KEY",
                                "tie CLASS",
                                "untie",
                                "world-set KEY VALUE",
                                "grid N",
                                "draw X1 Y1 Z1 X2 Y2 Z2",
                                "clip X1 Y1 Z1 X2 Y2 Z2 X3 Y3 Z3 [front|back|both]",
                                "subtract",
                                "merge",
                                "hollow [T]",
                                "move-vertex X Y Z DX DY DZ"})
        EXPECT_NE(list.find(command), std::string::npos) << command;
}

TEST_F(EditScriptTest, TheScriptsGridStartsAtBMoveStepAndIsHollowsThicknessWithoutOne) {
    // The door's cube, 128 on each side, hollowed: its floor is as thick as
    // the walls.
    auto floorOf = [&](const std::string& script) {
        EXPECT_EQ(Run("select brushes-of func_door; " + script), "") << script;
        float floor = 1e9f;
        int32_t walls = 0;
        for (const ObjectSelectionNode* node = map->objectSelection; node; node = node->next, ++walls) {
            float low = 1e9f, high = -1e9f;
            for (int32_t i = 0; i < node->object->vertexCount; ++i) {
                low = std::min(low, node->object->vertices[i].z);
                high = std::max(high, node->object->vertices[i].z);
            }
            floor = std::min(floor, high - low);
        }
        EXPECT_EQ(walls, 6) << script;
        EXPECT_EQ(door->brushCount, 6) << script;  // every wall stays with the door
        EXPECT_EQ(Run("undo"), "");
        return floor;
    };
    ASSERT_EQ(session->grid, GlobalConfig().BMoveStep);
    EXPECT_EQ(floorOf("hollow"), GlobalConfig().BMoveStep);
    EXPECT_EQ(floorOf("grid 8; hollow"), 8.0f);
    EXPECT_EQ(floorOf("hollow 24"), 24.0f);
    // The grid stays as set for the rest of the script; one out of range
    // leaves it so.
    EXPECT_EQ(Run("grid 300"), "the grid must be 1 to 256 units");
    EXPECT_EQ(session->grid, 8.0f);
}
