// The runtime files shipped in assets/: each reads the way the editor reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/Config.h"
#include "texture/TextureLibrary.h"

namespace {

// Loads the shipped settings, texture, palette and entity list from the asset directory and checks
// their contents. The settings go through Config and the texture through ReadPcx, the readers in
// the program itself, while the palette and the entity list are parsed here by hand. The tests
// share nothing but this path and can run in any order.
const std::string kAssets = VASP_ASSET_DIR;

TEST(Assets, SettingsFilesHoldTheDefaults) {
    Config shipped(kAssets);
    Config defaults("/nonexistent-vasp-directory");
    EXPECT_EQ(shipped.Gamma, defaults.Gamma);
    EXPECT_EQ(shipped.UseWad, defaults.UseWad);
    EXPECT_EQ(shipped.TexWinMipWidth, defaults.TexWinMipWidth);
    EXPECT_EQ(shipped.TexWinMipHeight, defaults.TexWinMipHeight);
    EXPECT_EQ(shipped.AngleStep, defaults.AngleStep);
    EXPECT_EQ(shipped.ScaleStep, defaults.ScaleStep);
    EXPECT_EQ(shipped.BMoveStep, defaults.BMoveStep);
    EXPECT_EQ(shipped.XInvertMlook, defaults.XInvertMlook);
    EXPECT_EQ(shipped.YInvertMlook, defaults.YInvertMlook);
    EXPECT_EQ(shipped.Preview_Window_Width, defaults.Preview_Window_Width);
    EXPECT_EQ(shipped.Preview_Window_Height, defaults.Preview_Window_Height);
    EXPECT_EQ(shipped.Preview_Texture_All, defaults.Preview_Texture_All);
    EXPECT_EQ(shipped.AutosaveMinutes, defaults.AutosaveMinutes);
    EXPECT_EQ(shipped.EntityDefinitions, defaults.EntityDefinitions);
    // A new user gets the mapper's controls; a file without the line keeps the classic ones.
    EXPECT_EQ(shipped.ControlScheme, Controls::Mapper);
    EXPECT_EQ(defaults.ControlScheme, Controls::Classic);
    // The camera and movement keys are the defaults; the file binds the
    // preview's other actions, which are unbound by default.
    const KeyMap& keys = shipped.keys;
    const KeyMap& initial = defaults.keys;
    const int32_t movement[] = {keys.camera_in, keys.camera_out,  keys.camera_left,  keys.camera_right,
                                keys.camera_up, keys.camera_down, keys.move_forward, keys.move_backward,
                                keys.move_up,   keys.move_down,   keys.look_left,    keys.look_right,
                                keys.face_edit};
    const int32_t defaultMovement[] = {
        initial.camera_in,   initial.camera_out,   initial.camera_left,   initial.camera_right, initial.camera_up,
        initial.camera_down, initial.move_forward, initial.move_backward, initial.move_up,      initial.move_down,
        initial.look_left,   initial.look_right,   initial.face_edit};
    EXPECT_EQ(0, std::memcmp(movement, defaultMovement, sizeof movement));
    // The files really set them: every line is a comment or a known name.
    for (const char* name : {kConfigFileName, kKeyMapFileName}) {
        std::ifstream file(kAssets + "/" + name);
        ASSERT_TRUE(file) << name;
        std::string line;
        int settings = 0;
        while (std::getline(file, line)) {
            ASSERT_FALSE(line.empty()) << name;
            if (line[0] != '-') ++settings;
        }
        EXPECT_GE(settings, 9) << name;
    }
}

TEST(Assets, KeyMapBindsEveryPreviewActionToAKeyOfItsOwn) {
    const KeyMap keys = Config(kAssets).keys;
    const int32_t actions[] = {keys.gamma_inc, keys.gamma_dec,  keys.face_edit,  keys.soffs_inc,  keys.soffs_dec,
                               keys.toffs_inc, keys.toffs_dec,  keys.rot_inc,    keys.rot_dec,    keys.scale_inc,
                               keys.scale_dec, keys.sscale_inc, keys.sscale_dec, keys.tscale_inc, keys.tscale_dec};
    // Keys the preview reads for itself: movement, Shift, Escape, B and P.
    std::set<int32_t> taken = {keys.move_forward,
                               keys.move_backward,
                               keys.move_up,
                               keys.move_down,
                               keys.look_left,
                               keys.look_right,
                               16,
                               27,
                               'B',
                               'P'};
    for (int32_t key : actions) {
        EXPECT_NE(key, 0) << "an unbound preview action";
        EXPECT_TRUE(taken.insert(key).second) << "key " << key << " serves two preview actions";
    }
}

TEST(Assets, DefaultTextureAndPalette) {
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ReadPcx((kAssets + "/default.t3d").c_str(), pixels, width, height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    // Copies the distinct values out of the 64 * 64 = 4096 pixels before the buffer is freed.
    // ReadPcx allocates that buffer and the caller has to delete[] it.
    std::set<int> indices(pixels, pixels + width * height);
    delete[] pixels;
    EXPECT_EQ(indices, (std::set<int>{4, 7, 10}));  // three greys of the palette

    std::ifstream palette(kAssets + "/default.p3d", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(palette)), std::istreambuf_iterator<char>());
    // 256 entries of three bytes. Fatal, because the loop below indexes the string: entry 10 is
    // bytes 30 to 32.
    ASSERT_EQ(bytes.size(), 768u);
    for (int i : {4, 7, 10}) {  // greys: equal channels
        EXPECT_EQ(bytes[i * 3], bytes[i * 3 + 1]);
        EXPECT_EQ(bytes[i * 3], bytes[i * 3 + 2]);
    }
}

TEST(Assets, EntityClassList) {
    std::ifstream file(kAssets + "/qentity.lst");
    ASSERT_TRUE(file);
    std::string line;
    ASSERT_TRUE(std::getline(file, line));
    const int count = std::stoi(line);
    std::set<std::string> names;
    std::set<int> colours;
    int lines = 0;
    while (std::getline(file, line)) {
        ASSERT_LE(line.size(), 126u);
        std::istringstream words(line);
        int colour = -1;
        std::string name, rest;
        ASSERT_TRUE(words >> colour >> name) << line;
        EXPECT_FALSE(words >> rest) << line;
        EXPECT_GE(colour, 1) << line;
        EXPECT_LE(colour, 255) << line;
        // Markers are drawn with the editor palette on black: not white (the
        // objects' colour), not red 2 (the selection) or 255 (no class), and
        // from the red ramp only shades bright enough to see.
        EXPECT_TRUE((colour >= 3 && colour <= 7) || (colour >= 64 && colour <= 254)) << line;
        EXPECT_LT(name.size(), 64u) << line;
        EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
        EXPECT_TRUE(colours.insert(colour).second) << "colour twice: " << line;
        ++lines;
    }
    EXPECT_EQ(lines, count);
    for (const char* name : {"info_player_start", "info_player_deathmatch", "light", "monster_army", "weapon_nailgun",
                             "item_health", "func_door", "trigger_once", "path_corner", "misc_explobox"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

}  // namespace
