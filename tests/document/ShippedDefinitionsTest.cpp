// The Quake definitions shipped in assets/quake.fgd: read whole, every class
// of the game there as point or brush class, sizes and flag bits as the game
// has them, every key explained, and every class a real map uses defined.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/EntityDefinitionReader.h"
#include "document/EntityDefinitions.h"

namespace {

const std::string kShipped = std::string(VASP_ASSET_DIR) + "/quake.fgd";

class ShippedDefinitions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        set_ = new EntityDefinitionSet(ReadEntityDefinitionFiles({kShipped}));
        table_ = new EntityDefinitionTable(set_->classes);
    }
    static void TearDownTestSuite() {
        delete table_;
        delete set_;
    }
    static const EntityClassDefinition& Class(const std::string& name) {
        const EntityClassDefinition* found = table_->Find(name);
        if (found == nullptr) throw std::runtime_error("no class " + name);
        return *found;
    }
    // The bits and labels of a class's spawnflags, "1 Ambush, 256 Not in Easy".
    static std::string Flags(const std::string& name) {
        std::string text;
        for (const EntitySpawnflag& flag : Class(name).spawnflags)
            text += (text.empty() ? "" : ", ") + std::to_string(flag.bit) + " " + flag.label;
        return text;
    }
    static std::string Box(const std::string& name) {
        const EntityClassDefinition& d = Class(name);
        if (!d.hasBox) return "none";
        std::string text;
        for (const float* corner : {d.mins, d.maxs})
            for (int k = 0; k < 3; ++k) text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(corner[k]));
        return text;
    }

    static EntityDefinitionSet* set_;
    static EntityDefinitionTable* table_;
};
EntityDefinitionSet* ShippedDefinitions::set_ = nullptr;
EntityDefinitionTable* ShippedDefinitions::table_ = nullptr;

TEST_F(ShippedDefinitions, ReadWhole) {
    EXPECT_TRUE(set_->problems.empty()) << set_->problems[0];
    EXPECT_EQ(table_->classes().size(), set_->classes.size());  // no class given twice
}

TEST_F(ShippedDefinitions, HoldEveryClassOfTheGame) {
    const std::vector<std::string> points = {"info_player_start",
                                             "info_player_start2",
                                             "info_player_deathmatch",
                                             "info_player_coop",
                                             "info_intermission",
                                             "info_teleport_destination",
                                             "info_null",
                                             "info_notnull",
                                             "light",
                                             "light_fluoro",
                                             "light_fluorospark",
                                             "light_globe",
                                             "light_flame_large_yellow",
                                             "light_flame_small_yellow",
                                             "light_flame_small_white",
                                             "light_torch_small_walltorch",
                                             "monster_army",
                                             "monster_dog",
                                             "monster_ogre",
                                             "monster_ogre_marksman",
                                             "monster_knight",
                                             "monster_hell_knight",
                                             "monster_zombie",
                                             "monster_wizard",
                                             "monster_demon1",
                                             "monster_shambler",
                                             "monster_shalrath",
                                             "monster_enforcer",
                                             "monster_fish",
                                             "monster_tarbaby",
                                             "monster_boss",
                                             "monster_oldone",
                                             "weapon_supershotgun",
                                             "weapon_nailgun",
                                             "weapon_supernailgun",
                                             "weapon_grenadelauncher",
                                             "weapon_rocketlauncher",
                                             "weapon_lightning",
                                             "item_health",
                                             "item_armor1",
                                             "item_armor2",
                                             "item_armorInv",
                                             "item_shells",
                                             "item_spikes",
                                             "item_rockets",
                                             "item_cells",
                                             "item_weapon",
                                             "item_key1",
                                             "item_key2",
                                             "item_sigil",
                                             "item_artifact_invulnerability",
                                             "item_artifact_envirosuit",
                                             "item_artifact_invisibility",
                                             "item_artifact_super_damage",
                                             "trigger_relay",
                                             "path_corner",
                                             "misc_fireball",
                                             "misc_explobox",
                                             "misc_explobox2",
                                             "misc_teleporttrain",
                                             "misc_noisemaker",
                                             "trap_spikeshooter",
                                             "trap_shooter",
                                             "air_bubbles",
                                             "event_lightning",
                                             "viewthing",
                                             "ambient_suck_wind",
                                             "ambient_drone",
                                             "ambient_flouro_buzz",
                                             "ambient_drip",
                                             "ambient_comp_hum",
                                             "ambient_thunder",
                                             "ambient_light_buzz",
                                             "ambient_swamp1",
                                             "ambient_swamp2"};
    const std::vector<std::string> solids = {
        "worldspawn",          "func_door",        "func_door_secret",       "func_plat",        "func_train",
        "func_button",         "func_wall",        "func_illusionary",       "func_episodegate", "func_bossgate",
        "trigger_once",        "trigger_multiple", "trigger_secret",         "trigger_counter",  "trigger_teleport",
        "trigger_changelevel", "trigger_setskill", "trigger_onlyregistered", "trigger_hurt",     "trigger_push",
        "trigger_monsterjump"};
    for (const std::string& name : points) {
        const EntityClassDefinition* d = table_->Find(name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_TRUE(d->IsPoint()) << name;
        EXPECT_TRUE(d->hasBox) << name;
    }
    for (const std::string& name : solids) {
        const EntityClassDefinition* d = table_->Find(name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_TRUE(d->IsSolid()) << name;
    }
    EXPECT_EQ(table_->classes().size(), points.size() + solids.size());
}

TEST_F(ShippedDefinitions, SizesAreTheGames) {
    struct Case {
        const char* name;
        const char* box;
    };
    const Case cases[] = {
        {"info_player_start", "-16 -16 -24 16 16 32"},
        {"info_player_deathmatch", "-16 -16 -24 16 16 32"},
        {"info_teleport_destination", "-8 -8 -8 8 8 32"},
        {"info_null", "-4 -4 -4 4 4 4"},
        {"light", "-8 -8 -8 8 8 8"},
        {"light_flame_small_white", "-10 -10 -40 10 10 40"},
        {"monster_army", "-16 -16 -24 16 16 40"},
        {"monster_dog", "-32 -32 -24 32 32 40"},
        {"monster_shambler", "-32 -32 -24 32 32 64"},
        {"monster_fish", "-16 -16 -24 16 16 24"},
        {"monster_boss", "-128 -128 -24 128 128 256"},
        {"item_health", "0 0 0 32 32 32"},
        {"item_shells", "0 0 0 32 32 32"},
        {"weapon_nailgun", "-16 -16 0 16 16 32"},
        {"item_armor1", "-16 -16 0 16 16 32"},
        {"item_key1", "-16 -16 -24 16 16 32"},
        {"misc_explobox", "0 0 0 32 32 64"},
        {"misc_explobox2", "0 0 0 32 32 32"},
        {"ambient_drip", "-10 -10 -8 10 10 8"},
        {"trigger_relay", "-8 -8 -8 8 8 8"},
        {"worldspawn", "none"},
        {"func_door", "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(Box(c.name), c.box) << c.name;
}

TEST_F(ShippedDefinitions, FlagBitsAreTheGames) {
    const std::string skills = "256 Not in Easy, 512 Not in Normal, 1024 Not in Hard, 2048 Not in Deathmatch";
    struct Case {
        const char* name;
        std::string flags;
    };
    const Case cases[] = {
        {"light", "1 Starts off"},
        {"light_globe", ""},
        {"monster_ogre", "1 Ambush, " + skills},
        {"monster_zombie", "1 Crucified, 2 Ambush, " + skills},
        {"item_health", "1 Small, 2 Megahealth, " + skills},
        {"item_rockets", "1 Large box, " + skills},
        {"item_weapon", "1 Shells, 2 Rockets, 4 Nails, 8 Large box, " + skills},
        {"item_sigil", "1 Episode 1, 2 Episode 2, 4 Episode 3, 8 Episode 4, " + skills},
        {"func_door", "1 Starts open, 4 Don't link, 8 Gold key, 16 Silver key, 32 Toggle, " + skills},
        {"func_door_secret",
         "1 Open once, 2 First move left, 4 First move down, 8 Not shootable, 16 Always shootable, " + skills},
        {"func_plat", "1 Low trigger, " + skills},
        {"func_episodegate", "1 Episode 1, 2 Episode 2, 4 Episode 3, 8 Episode 4, " + skills},
        {"trigger_multiple", "1 Not touched, " + skills},
        {"trigger_counter", "1 No message, " + skills},
        {"trigger_teleport", "1 Player only, 2 Silent, " + skills},
        {"trigger_changelevel", "1 No intermission, " + skills},
        {"trigger_push", "1 Push once, " + skills},
        {"trap_spikeshooter", "1 Super spikes, 2 Laser, " + skills},
        {"worldspawn", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Flags(c.name), c.flags) << c.name;
}

TEST_F(ShippedDefinitions, KeysHaveTheGamesDefaults) {
    struct Case {
        const char* name;
        const char* key;
        EntityKeyType type;
        const char* defaultValue;
    };
    const Case cases[] = {
        {"light", "light", EntityKeyType::Integer, "300"},
        {"light", "style", EntityKeyType::Choices, "0"},
        {"light_fluorospark", "style", EntityKeyType::Choices, "10"},
        {"func_door", "speed", EntityKeyType::Integer, "100"},
        {"func_door", "wait", EntityKeyType::Float, "3"},
        {"func_door", "lip", EntityKeyType::Integer, "8"},
        {"func_door", "targetname", EntityKeyType::String, ""},
        {"func_button", "speed", EntityKeyType::Integer, "40"},
        {"func_plat", "speed", EntityKeyType::Integer, "150"},
        {"trigger_multiple", "wait", EntityKeyType::Float, "0.2"},
        {"trigger_hurt", "dmg", EntityKeyType::Integer, "5"},
        {"trigger_push", "speed", EntityKeyType::Integer, "1000"},
        {"trigger_counter", "count", EntityKeyType::Integer, "2"},
        {"worldspawn", "worldtype", EntityKeyType::Choices, "0"},
        {"monster_army", "target", EntityKeyType::String, ""},
    };
    for (const Case& c : cases) {
        const EntityKeyDefinition* key = Class(c.name).FindKey(c.key);
        ASSERT_NE(key, nullptr) << c.name << " " << c.key;
        EXPECT_EQ(key->type, c.type) << c.name << " " << c.key;
        EXPECT_EQ(key->defaultValue, c.defaultValue) << c.name << " " << c.key;
    }
    EXPECT_EQ(Class("light").FindKey("style")->choices.size(), 12u);
    EXPECT_EQ(Class("worldspawn").FindKey("worldtype")->choices.size(), 3u);
}

TEST_F(ShippedDefinitions, EveryClassAndKeyIsExplained) {
    for (const EntityClassDefinition& d : table_->classes()) {
        EXPECT_FALSE(d.description.empty()) << d.name;
        EXPECT_TRUE(d.IsSolid() || d.hasColour) << d.name;
        for (const EntityKeyDefinition& key : d.keys) {
            if (key.type == EntityKeyType::Flags) continue;  // the flags are explained one by one
            EXPECT_FALSE(key.label.empty()) << d.name << " " << key.name;
            // A choice's labels say what it does.
            if (key.type != EntityKeyType::Choices) {
                EXPECT_FALSE(key.description.empty()) << d.name << " " << key.name;
            }
        }
        for (const EntitySpawnflag& flag : d.spawnflags) EXPECT_FALSE(flag.label.empty()) << d.name;
    }
}

// Every class in the shared Quake maps, and every class the shipped class
// list colours, is defined.
TEST_F(ShippedDefinitions, DefineTheClassesMapsAndTheClassListUse) {
    std::set<std::string> used;
    std::istringstream lst(testsupport::ReadWholeFile(std::string(VASP_ASSET_DIR) + "/qentity.lst"));
    std::string line;
    std::getline(lst, line);  // the count
    while (std::getline(lst, line)) {
        std::istringstream fields(line);
        int colour = 0;
        std::string name;
        if (fields >> colour >> name) used.insert(name);
    }
    EXPECT_GT(used.size(), 80u);
    const std::string maps = std::string(VASP_SHARED_DATA_DIR) + "/maps";
    const std::string key = "\"classname\" \"";
    for (const std::string& name : testsupport::FolderEntries(maps)) {
        const std::string text = testsupport::ReadWholeFile(maps + "/" + name);
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            const size_t begin = at + key.size();
            used.insert(text.substr(begin, text.find('"', begin) - begin));
        }
    }
    for (const std::string& name : used) EXPECT_NE(table_->Find(name), nullptr) << name;
}

}  // namespace
