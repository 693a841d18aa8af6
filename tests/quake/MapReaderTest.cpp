// The .MAP text reader: lines and fields, plane lines, the entity-level
// parser and its failures, and damaged input of every kind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "QuakeTestSupport.h"
#include "TestSupport.h"
#include "document/Map.h"
#include "quake/BrushPolygons.h"
#include "quake/BrushReader.h"
#include "quake/MapExport.h"
#include "quake/MapLineReader.h"
#include "quake/QuakeMap.h"

namespace {

// Checks the .MAP import from the bottom up: line splitting and number scanning are tested on
// their own, then whole texts go through QuakeMap::Parse and, in two tests, on through
// ConvertToMap and ExportMap. Helpers turn the results into vectors in file order, so that a test
// can compare them with an expected list in one step. Tests that build a QuakeMap run on a fixture
// that resets the headless platform, which records the message boxes of failed parses. ScanFloat
// is held against strtof and SetKeyValue against a plain model. Damaged and extreme inputs are
// held to invariants rather than exact output, chiefly that face indices stay within the brush's
// vertices.
std::vector<std::string> AllLines(const std::string& text, std::vector<int32_t>* numbers = nullptr) {
    MapLineReader reader(text);
    std::vector<std::string> lines;
    while (const char* line = reader.ReadLine()) {
        lines.emplace_back(line);
        if (numbers) numbers->push_back(reader.lineNumber);
    }
    return lines;
}

// Opens the file in binary so that its line ends reach the parser unchanged. A file that cannot be
// opened gives an empty string rather than an error, and Parse accepts empty text as a map without
// entities.
std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(VASP_TEST_DIR) + "/quake/fixtures/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A cube from -64 to 64 on each axis, its planes in the order top, bottom, y = -64, y = 64, x =
// -64, x = 64. Tests cut and extend this text by position: the first two characters are the
// opening brace and its newline, the last two the closing brace and its newline.
const char* const kCube =
    "{\n"
    "( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) T 0 0 0 1 1\n"
    "( -64 -64 -64 ) ( 64 -64 -64 ) ( 64 64 -64 ) T 0 0 0 1 1\n"
    "( -64 -64 64 ) ( 64 -64 64 ) ( 64 -64 -64 ) T 0 0 0 1 1\n"
    "( 64 64 64 ) ( -64 64 64 ) ( -64 64 -64 ) T 0 0 0 1 1\n"
    "( -64 64 64 ) ( -64 -64 64 ) ( -64 -64 -64 ) T 0 0 0 1 1\n"
    "( 64 -64 64 ) ( 64 64 64 ) ( 64 64 -64 ) T 0 0 0 1 1\n"
    "}\n";

// Parsed entities and brushes in file order.
std::vector<QuakeEntity*> Entities(const QuakeMap& map) {
    std::vector<QuakeEntity*> list;
    // The map's list starts with the entity read last, so putting each one in front restores file
    // order. The pointers still refer to the map's own entities and are of use only while the map
    // lives.
    for (QuakeEntity* e = map.entities; e; e = e->next) list.insert(list.begin(), e);
    return list;
}
// Reverses the list as Entities does. Brushes of different entities share this one list, and the
// owner field tells them apart.
std::vector<QuakeBrush*> Brushes(const QuakeMap& map) {
    std::vector<QuakeBrush*> list;
    for (QuakeBrush* b = map.brushes; b; b = b->next) list.insert(list.begin(), b);
    return list;
}

class MapReader : public testing::Test {};

}  // namespace

TEST(MapLineReader, WholeLinesAndCounter) {
    std::vector<int32_t> numbers;
    const std::string long127(127, 'a');
    const std::string long200(200, 'b');
    const std::string huge(1000000, 'c');
    const auto lines = AllLines("one\n\ntwo\n" + long127 + "\n" + long200 + "\n" + huge + "\nthree\nlast", &numbers);
    const std::vector<std::string> expected = {"one\n",        "\n",        "two\n",  long127 + "\n",
                                               long200 + "\n", huge + "\n", "three\n"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(AllLines("").empty());
    EXPECT_TRUE(AllLines("no newline").empty());
}

TEST(MapLineReader, CounterStopsAtTheLargestLineNumber) {
    // A file of more than 2^31 lines keeps numbering its last lines with the
    // largest number rather than overflowing.
    MapLineReader reader("a\nb\nc\n");
    // The counter is set by hand one below its limit, so three short lines are enough to reach it.
    reader.lineNumber = INT32_MAX - 1;
    ASSERT_NE(reader.ReadLine(), nullptr);
    EXPECT_EQ(reader.lineNumber, INT32_MAX);
    // The counter is already at its limit, but the line itself must still be delivered.
    const char* line = reader.ReadLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(reader.lineNumber, INT32_MAX);
    EXPECT_STREQ(line, "b\n");
}

TEST(MapLineReader, CrLfReadsAsLf) {
    // The line of 126 x takes 127 bytes with LF and 128 with CR LF, yet both forms must read as
    // the same string.
    const std::string lf = "{\n\"a\" \"b\"\n" + std::string(126, 'x') + "\n\n}\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(AllLines(crlf), AllLines(lf));
    // A lone CR is an ordinary character.
    EXPECT_EQ(AllLines("a\rb\n"), std::vector<std::string>{"a\rb\n"});
    // Just the CR directly before the LF belongs to the line end. Of two CRs the first stays in
    // the line.
    EXPECT_EQ(AllLines("a\r\r\n"), std::vector<std::string>{"a\r\n"});
    // A byte-order mark before the first line is not part of it; anywhere
    // else it is.
    EXPECT_EQ(AllLines("\xEF\xBB\xBF{\n\xEF\xBB\xBF}\n"), (std::vector<std::string>{"{\n", "\xEF\xBB\xBF}\n"}));
}

TEST(ScanFloat, MatchesStrtof) {
    const char* const inputs[] = {"448",
                                  "-320",
                                  "1.000000",
                                  "-1.000000",
                                  "0.5",
                                  "  12.25",
                                  "\t7",
                                  "0.1",
                                  "-0",
                                  "3.14159",
                                  "123456.7",
                                  "16777217",
                                  "1e3",
                                  "2.5E-3",
                                  "1e40",
                                  "-1e40",
                                  "0x10",
                                  ".5",
                                  "5.",
                                  "0000000000001.5",
                                  "99999999999",
                                  "0.000000001",
                                  "1.0000000000000",
                                  "16777216.000000",
                                  "16777217.0",
                                  "0.00000000001",
                                  "123.4560000000",
                                  "-0.000",
                                  "0.100000000000000001"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        const char* p = input;
        float value = 0;
        ASSERT_TRUE(ScanFloat(p, value));
        char* end = nullptr;
        const float expected = std::strtof(input, &end);
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " vs " << expected;
        EXPECT_EQ(p, end);
    }
    const char* nan = "nan";
    float value = 0;
    ASSERT_TRUE(ScanFloat(nan, value));
    EXPECT_TRUE(std::isnan(value));
    for (const char* bad : {"", "  ", "abc", "-", ")", "."}) {
        const char* p = bad;
        value = 7;
        EXPECT_FALSE(ScanFloat(p, value)) << bad;
        EXPECT_EQ(value, 7);
        EXPECT_EQ(p, bad);
    }
}

TEST(ScanFloat, AgreesWithStrtofOnGeneratedDecimals) {
    // Integer parts and decimals of every length, zeros favoured (trailing,
    // leading and inner ones), against the C library bit for bit.
    std::mt19937 random(2024);
    // Five of the 14 characters are zeros. Taking the remainder by 14 also keeps the string's
    // terminating null from being picked.
    const char digitsFavouringZero[] = "00001234567890";
    for (int round = 0; round < 50000; ++round) {
        std::string text;
        if (random() % 3 == 0) text += random() % 2 ? "-" : "+";
        const int integerDigits = static_cast<int>(random() % 11);
        for (int i = 0; i < integerDigits; ++i) text += digitsFavouringZero[random() % 14];
        // Without integer digits the point is always written, so the text is never just a sign. It
        // can still be a point with no digits at all, such as "-.", which neither scanner may
        // accept.
        if (integerDigits == 0 || random() % 4 != 0) {
            text += '.';
            const int decimals = static_cast<int>(random() % 16);
            for (int i = 0; i < decimals; ++i) text += digitsFavouringZero[random() % 14];
            // Up to 11 zeros follow up to 15 decimals, so a fraction can have 26 digits. The
            // trailing zeros must change neither the value nor the place where the scan stops.
            if (random() % 3 == 0) text += std::string(random() % 12, '0');
        }
        // The blank and the 7 stand for a following field. Both scanners must stop before the
        // blank, and a lone point must not pick up the 7 as its digits.
        text += " 7";
        SCOPED_TRACE(text);
        const char* p = text.c_str();
        float value = 0;
        char* end = nullptr;
        const float expected = std::strtof(text.c_str(), &end);
        const bool scanned = ScanFloat(p, value);
        // strtof leaves end at the start of the text when it converts nothing, so this compares
        // success with success and failure with failure.
        ASSERT_EQ(scanned, end != text.c_str());
        if (!scanned) continue;
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " vs " << expected;
        ASSERT_EQ(p, end);
    }
}

TEST(ScanInt, ClampsAndRejects) {
    struct Case {
        const char* input;
        bool ok;
        int32_t value;
    } cases[] = {{"42", true, 42},
                 {" -7", true, -7},
                 {"+3", true, 3},
                 {"1.5", true, 1},
                 {"99999999999", true, INT32_MAX},
                 {"-99999999999", true, INT32_MIN},
                 {"x", false, 0},
                 {"-", false, 0},
                 {"", false, 0}};
    for (const Case& c : cases) {
        const char* p = c.input;
        int32_t value = 0;
        EXPECT_EQ(ScanInt(p, value), c.ok) << c.input;
        EXPECT_EQ(value, c.value) << c.input;
    }
}

TEST(ParsePlaneLine, FieldsAndTheirDefaults) {
    struct Case {
        const char* line;
        bool ok;
        const char* texture;
        float soffs, toffs, rot;
        float sscale, tscale;
        uint8_t refused = kPlaneKept;
    } cases[] = {
        {"( 448 -320 64 ) ( 448 -384 64 ) ( 448 -384 0 ) SLIPBOTSD 0 0 90 -1.000000 1.000000\n", true, "SLIPBOTSD", 0,
         0, 90, -1.0f, 1.0f},
        {"(1 2 3)(4 5 6)(7 8 9) *04water1 -7 16 45 0.5 2\n", true, "*04water1", -7, 16, 45, 0.5f, 2.0f},
        // Offsets and rotation are numbers, whole or not: a fraction keeps
        // the fields after it.
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) tex 8.5 4 45 2 0.5\n", true, "tex", 8.5f, 4, 45, 2.0f, 0.5f},
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) tex -0.25 1e1 22.5 0.125 3\n", true, "tex", -0.25f, 10, 22.5f, 0.125f, 3.0f},
        // A field that is no finite number does not parse.
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) tex 4 nan 9 9 9\n", true, "tex", 4, 0, 0, 1.0f, 1.0f},
        // Names of up to 63 characters are kept whole, the fields after them
        // still count; a longer one leaves the line out.
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) ABCDEFGHIJKLMNOPQRST 3 4 5 6 7\n", true, "ABCDEFGHIJKLMNOPQRST", 3, 4, 5, 6.0f,
         7.0f},
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn 0 0 0 1 1\n",
         true, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", 0, 0, 0, 1.0f, 1.0f},
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn 0 0 0 1 1\n",
         true, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", 0, 0, 0, 1.0f, 1.0f, kPlaneLongName},
        // Points beyond 2^24, or no finite numbers, leave the line out.
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 16777216 ) tex 0 0 0 1 1\n", true, "tex", 0, 0, 0, 1.0f, 1.0f},
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 16777218 ) tex 0 0 0 1 1\n", true, "tex", 0, 0, 0, 1.0f, 1.0f, kPlaneFarPoint},
        {"( 1e38 0 0 ) ( 1e38 1 0 ) ( 1e38 0 1 ) tex 0 0 0 1 1\n", true, "tex", 0, 0, 0, 1.0f, 1.0f, kPlaneFarPoint},
        {"( -1e38 0 0 ) ( 0 1 0 ) ( 0 0 1 ) tex 0 0 0 1 1\n", true, "tex", 0, 0, 0, 1.0f, 1.0f, kPlaneFarPoint},
        {"( nan 0 0 ) ( 0 1 0 ) ( 0 0 1 ) tex 0 0 0 1 1\n", true, "tex", 0, 0, 0, 1.0f, 1.0f, kPlaneFarPoint},
        // Missing or unreadable fields: offsets and rotation 0, scales 1.
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) NAME\n", true, "NAME", 0, 0, 0, 1.0f, 1.0f},
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 )\n", true, "", 0, 0, 0, 1.0f, 1.0f},
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) NAME 5 x 9 9 9\n", true, "NAME", 5, 0, 0, 1.0f, 1.0f},
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) NAME 1 2 3 4\n", true, "NAME", 1, 2, 3, 4.0f, 1.0f},
        // Missing parentheses fail the line.
        {"( 0 0 0 ) 1 0 0 ) ( 0 1 0 ) NAME 0 0 0 1 1\n", false, "", 0, 0, 0, 1.0f, 1.0f},
        {"( 0 0 0 ) ( 1 0 0 ) 0 1 0 ) NAME 0 0 0 1 1\n", false, "", 0, 0, 0, 1.0f, 1.0f},
        {"( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 NAME 0 0 0 1 1\n", false, "", 0, 0, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        BrushPlane plane;
        ASSERT_EQ(ParsePlaneLine(c.line, plane), c.ok);
        if (!c.ok) continue;
        EXPECT_STREQ(plane.textureName, c.texture);
        EXPECT_EQ(plane.alignment.soffs, c.soffs);
        EXPECT_EQ(plane.alignment.toffs, c.toffs);
        EXPECT_EQ(plane.alignment.rot, c.rot);
        EXPECT_EQ(plane.alignment.sscale, c.sscale);
        EXPECT_EQ(plane.alignment.tscale, c.tscale);
        EXPECT_EQ(plane.refused, c.refused);
    }
    BrushPlane plane;
    ASSERT_TRUE(ParsePlaneLine("( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) T 0 0 0 1 1\n", plane));
    EXPECT_EQ(plane.planePoints[2].y, -64.0f);
    EXPECT_EQ(plane.normal.z, 1.0f);
    EXPECT_EQ(plane.dist, 64.0f);
}

TEST_F(MapReader, FixtureInFileOrder) {
    QuakeMap map("small.map");
    ASSERT_TRUE(map.Parse(ReadFixture("small.map")).ok());
    ASSERT_EQ(map.entityCount, 4);
    const auto entities = Entities(map);
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0]->keys, (std::vector<std::string>{"classname", "wad", "message"}));
    EXPECT_EQ(entities[0]->values, (std::vector<std::string>{"worldspawn", "gfx/base.wad", "fixture"}));
    EXPECT_EQ(entities[0]->hasBrushes, 1);
    EXPECT_EQ(entities[1]->values[0], "func_door");
    EXPECT_EQ(entities[1]->hasBrushes, 1);
    EXPECT_EQ(entities[2]->values, (std::vector<std::string>{"light", "0 -128 96", "300"}));
    EXPECT_EQ(entities[2]->hasBrushes, 0);
    EXPECT_EQ(entities[3]->values[1], "100 200 24");

    // The three-plane brush is left out, with its diagnostic.
    ASSERT_EQ(map.brushCount, 4);
    const auto brushes = Brushes(map);
    ASSERT_EQ(brushes.size(), 4u);
    EXPECT_EQ(brushes[0]->owner, entities[0]);
    EXPECT_STREQ(brushes[0]->faces[0].textureName, "GROUND1_6");
    EXPECT_EQ(brushes[0]->faces[5].alignment.sscale, 0.0f);
    EXPECT_EQ(brushes[1]->owner, entities[0]);
    EXPECT_EQ(brushes[1]->faces[0].alignment.rot, 45);
    EXPECT_EQ(brushes[1]->faces[0].alignment.toffs, -16);
    EXPECT_EQ(brushes[2]->owner, entities[1]);
    EXPECT_EQ(brushes[3]->owner, entities[1]);
    EXPECT_EQ(map.diagnostics, std::vector<std::string>{"Error encountered on line  20"});
}

TEST_F(MapReader, WindowsLineEndsReadTheSame) {
    const std::string lf = ReadFixture("small.map");
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    QuakeMap a("lf.map"), b("crlf.map");
    ASSERT_TRUE(a.Parse(lf).ok());
    ASSERT_TRUE(b.Parse(crlf).ok());
    EXPECT_EQ(a.diagnostics, b.diagnostics);
    const auto ea = Entities(a), eb = Entities(b);
    ASSERT_EQ(ea.size(), eb.size());
    for (size_t i = 0; i < ea.size(); ++i) {
        EXPECT_EQ(ea[i]->keys, eb[i]->keys);
        EXPECT_EQ(ea[i]->values, eb[i]->values);
    }
    const auto ba = Brushes(a), bb = Brushes(b);
    ASSERT_EQ(ba.size(), bb.size());
    for (size_t i = 0; i < ba.size(); ++i) {
        EXPECT_EQ(ba[i]->indices, bb[i]->indices);
        ASSERT_EQ(ba[i]->faces.size(), bb[i]->faces.size());
        for (size_t f = 0; f < ba[i]->faces.size(); ++f) {
            EXPECT_STREQ(ba[i]->faces[f].textureName, bb[i]->faces[f].textureName);
            EXPECT_EQ(ba[i]->faces[f].alignment.tscale, bb[i]->faces[f].alignment.tscale);
        }
    }
}

TEST_F(MapReader, KeyValueRules) {
    QuakeMap map("keys.map");
    ASSERT_TRUE(map.Parse("\"before\" \"any entity\"\n"
                          "{\n"
                          "\"light\" \"300\"\n"
                          "\"target\" \"\"\n"
                          "  \t\"Classname\"\t\"WorldSpawn\"\n"
                          "\"light\" \"200\"\n"
                          "\"Light\" \"100\"\n"
                          "\" spaced\"   \"value with blanks\"\n"
                          "\"key with space\" \"kept whole\"\n"
                          "\"open\" \"runs to the end\n"
                          "no quote here is ignored\n"
                          "\"" +
                          std::string(70, 'k') +
                          "\" \"v\"\n"
                          "\"long\" \"" +
                          std::string(1023, 'v') +
                          "\"\n"
                          "\"longer\" \"" +
                          std::string(1024, 'v') +
                          "\"\n"
                          "\"" +
                          std::string(63, 'k') +
                          "\" \"w\"\n"
                          "}\n"
                          "\"late\" \"goes to the last entity\"\n")
                    .ok());
    ASSERT_EQ(map.entityCount, 1);
    const QuakeEntity& e = *map.entities;
    // A key runs to its closing quote, blanks and all; keys of up to 63 and
    // values of up to 1023 characters are kept whole, longer ones leave their
    // pair out, each with its line.
    const std::vector<std::string> keys = {"light", "Classname",          "Light", " spaced", "key with space", "open",
                                           "long",  std::string(63, 'k'), "late"};
    const std::vector<std::string> values = {"200",
                                             "WorldSpawn",
                                             "100",
                                             "value with blanks",
                                             "kept whole",
                                             "runs to the end",
                                             std::string(1023, 'v'),
                                             "w",
                                             "goes to the last entity"};
    EXPECT_EQ(e.keys, keys);
    EXPECT_EQ(e.values, values);
    EXPECT_EQ(map.diagnostics,
              (std::vector<std::string>{"Pair on line 12 left out: its key is longer than 63 characters",
                                        "Pair on line 14 left out: its value is longer than 1023 characters"}));
}

TEST(SetKeyValue, ManyKeysFollowTheRulesOfFew) {
    // The rules as stated, on a plain list: the first key equal byte for
    // byte gets the value; an empty value does nothing; anything else is
    // appended. Keys differing only in case stay apart.
    struct Model {
        std::vector<std::string> keys, values;
        // Searches from the front on every call, so that among duplicate keys the first one takes
        // the new value.
        void Set(const std::string& key, const std::string& value) {
            if (value.empty()) return;
            for (size_t i = 0; i < keys.size(); ++i)
                if (keys[i] == key) {
                    values[i] = value;
                    return;
                }
            keys.push_back(key);
            values.push_back(value);
        }
    };
    QuakeEntity entity;
    Model model;
    uint32_t seed = 12345;
    // A linear congruential generator kept to 32 bits by unsigned wrap-around. The shift drops the
    // lowest eight bits, which repeat after short periods in such a generator.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int step = 0; step < 5000; ++step) {
        const uint32_t r = next();
        std::string key = "key" + std::to_string(r % 300);
        // With 300 numbers and two spellings of the first letter there are up to 600 different
        // keys, in pairs that differ only in case.
        if (r & 0x400) key[0] = 'K';
        // Three bits decide, so about one value in eight is empty and must change nothing.
        const std::string value = (r & 0x3800) == 0 ? "" : std::to_string(step);
        if (step % 997 == 0) {
            // Pairs appended behind SetKeyValue's back, duplicates included.
            entity.keys.push_back(key);
            entity.values.push_back("direct");
            model.keys.push_back(key);
            model.values.push_back("direct");
            continue;
        }
        SetKeyValue(entity, key.c_str(), value.c_str());
        model.Set(key, value);
    }
    // Makes sure the run built a long list, since the rules are meant to hold for many keys as for
    // few.
    EXPECT_GT(entity.keys.size(), 300u);
    EXPECT_EQ(entity.keys, model.keys);
    EXPECT_EQ(entity.values, model.values);
}

TEST_F(MapReader, ParseFailuresNameTheirLine) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        int entities;
    } cases[] = {
        {"stray brace", "{\n}\n}\n", false, 0},
        {"stray brace first", "}\n", false, 0},
        {"key without value", "{\n\"classname\" worldspawn\n}\n", false, 0},
        {"lone quote", "{\n\"\n}\n", false, 0},
        {"comment and blank lines", "// c\n\n{\n// \"x\" \"y\"\n}\n", true, 1},
        {"a broken plane line hands the block back",
         std::string("{\n") + "{\n( 0 0 0 ) 1 2 3 T 0 0 0 1 1\n" + "( 1 1 1 ) ( 2 2 2 ) ( 3 3 3 ) T\n}\n}\n", false, 0},
        {"a line that is not a plane", std::string("{\n{\nhello\n}\n}\n"), false, 0},
        {"the block's brace closes the entity", std::string("{\n{\nhello\n}\n"), true, 1},
        // A file cut short fails rather than giving the part before the cut.
        {"end of file inside a brush", std::string("{\n") + std::string(kCube).substr(0, 60), false, 0},
        {"end of file after a brush's plane lines", "{\n" + std::string(kCube).substr(0, std::strlen(kCube) - 2), false,
         0},
        {"brush brace without newline", "{\n" + std::string(kCube).substr(0, std::strlen(kCube) - 1), false, 0},
        {"end of file after a brush", std::string("{\n") + kCube, false, 0},
        {"end of file inside a key line", "{\n\"classname\" \"world", false, 0},
        {"end of file after a key line", "{\n\"classname\" \"worldspawn\"\n", false, 0},
        {"an entity cut, after a whole one", "{\n}\n{\n\"a\" \"b\"\n", false, 0},
        {"last line without newline", std::string("{\n\"a\" \"b\"\n}"), true, 1},
        {"last line without newline, after blanks", std::string("{\n\"a\" \"b\"\n \t}"), true, 1},
        // Text that holds no entity is not a map, unless it is only blanks and comments.
        {"empty", "", true, 0},
        {"blanks and comments", " \t\n\r\n// note\n  // more", true, 0},
        {"lines ended by CR alone", "{\r\"a\" \"b\"\r}\r", false, 0},
        {"lines ended by CR alone, after a comment", "// by hand\r{\r}\r", false, 0},
        {"UTF-16 text", std::string("\xFF\xFE{\0\n\0\"\0a\0\"\0\n\0}\0\n\0", 18), false, 0},
        {"words without an entity", "hello\nworld\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuakeMap map("broken.map");
        EXPECT_EQ(map.Parse(c.text).ok(), c.ok);
        EXPECT_EQ(map.entityCount, c.entities);
        EXPECT_EQ(map.brushCount, 0);
        if (!c.ok) {
            EXPECT_EQ(map.entities, nullptr);
        }
    }
}

TEST_F(MapReader, CutAndForeignFilesSayWhy) {
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {std::string("{\n") + kCube, "Error in Quake Map file on line 9: the file ends inside an entity"},
        {std::string("{\n") + std::string(kCube).substr(0, 60),
         "Error in Quake Map file on line 3: the file ends inside a brush"},
        {"{\r}\r", "Error in Quake Map file: no entity in the file"},
        // NUL bytes anywhere make the file binary, not an empty map or a
        // map cut short at the NUL.
        {std::string(4096, '\0'), "Error in Quake Map file on line 1: not a Quake map: the text holds NUL bytes"},
        {std::string("{\n\"classname\" \"worldspawn\"\n}\n\0\0\n", 32),
         "Error in Quake Map file on line 4: not a Quake map: the text holds NUL bytes"},
        {std::string("{\n{\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 \0 ) T 0 0 0 1 1\n}\n}\n", 50),
         "Error in Quake Map file on line 3: not a Quake map: the text holds NUL bytes"},
        {std::string("{\n}\n\0", 5), "Error in Quake Map file on line 3: not a Quake map: the text holds NUL bytes"},
    };
    for (const auto& c : cases) {
        QuakeMap map("cut.map");
        const Result result = map.Parse(c.text);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(testsupport::MessagesOf(result),
                  testsupport::Messages{std::string("QuakeMap::Load(): ") + c.message});
    }
}

// Load reads only a regular file it can open, and says why it could not.
TEST_F(MapReader, LoadSaysWhyAFileCannotBeRead) {
    testsupport::TemporaryFolder folder("reader");
    ASSERT_EQ(mkfifo(folder.File("pipe.map").c_str(), 0644), 0);
    const std::string tooLong = folder.path() + "/" + std::string(5000, 'x') + ".map";
    const struct {
        std::string path;
        const char* detail;
    } cases[] = {
        {folder.File("none.map"), "No such file or directory"},
        {folder.path(), "Is a directory"},
        {folder.File("pipe.map"), "not a plain file"},
        {tooLong, ""},  // longer than a map's name: nothing is opened
    };
    for (const auto& c : cases) {
        QuakeMap map(c.path.c_str());
        const Result result = map.Load();
        EXPECT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(testsupport::MessagesOf(result),
                  testsupport::Messages{"QuakeMap::Load(): Unable to open Quake Map file"});
        if (!result.errors().empty()) {
            EXPECT_EQ(result.errors()[0].detail, c.detail) << c.path;
        }
    }
    testsupport::WriteWholeFile(folder.File("ok.map"), "{\n\"classname\" \"worldspawn\"\n}\n");
    QuakeMap map(folder.File("ok.map").c_str());
    EXPECT_TRUE(testsupport::Quiet(map.Load()));
    EXPECT_EQ(map.entityCount, 1);
}

TEST_F(MapReader, ClosingBraceWithoutNewlineKeepsTheMap) {
    // The last line is not processed, but it shows the file is whole.
    QuakeMap map("whole.map");
    ASSERT_TRUE(map.Parse(std::string("{\n\"classname\" \"worldspawn\"\n") + kCube + "}").ok());
    EXPECT_EQ(map.entityCount, 1);
    EXPECT_EQ(map.brushCount, 1);
}

TEST_F(MapReader, BrushFailureInsideAnEntityKeepsTheRest) {
    QuakeMap map("partial.map");
    // The first brush fails building (two planes); the second is a cube.
    const std::string text = std::string("{\n\"classname\" \"worldspawn\"\n{\n") +
                             "( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) T 0 0 0 1 1\n" +
                             "( -64 -64 -64 ) ( 64 -64 -64 ) ( 64 64 -64 ) T 0 0 0 1 1\n}\n" + kCube + "}\n";
    ASSERT_TRUE(map.Parse(text).ok());
    EXPECT_EQ(map.brushCount, 1);
    EXPECT_EQ(map.brushes->faces.size(), 6u);
    EXPECT_EQ(map.diagnostics, std::vector<std::string>{"Error encountered on line  6"});
}

TEST_F(MapReader, DamagedInputNeverCrashes) {
    // Deterministic random damage to the fixture: deleted, inserted and
    // replaced bytes, cut files and glued lines. Each parse must end, either
    // way, with consistent lists.
    const std::string fixture = ReadFixture("small.map");
    ASSERT_FALSE(fixture.empty());
    std::mt19937 random(12345);
    const char alphabet[] = "{}()\"/ \t\n\r0123456789-.eEnaA";
    const std::string exported = testing::TempDir() + "vasp_fuzz_export.map";
    for (int round = 0; round < 600; ++round) {
        std::string text = fixture;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 5) {
                case 0: text.erase(at, 1 + random() % 20); break;
                case 1: text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]); break;
                case 2: text[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
                case 3: text.resize(at); break;
                default: text.insert(at, std::string(100 + random() % 300, alphabet[random() % 10])); break;
            }
        }
        QuakeMap map("fuzz.map");
        testing::internal::CaptureStdout();
        const bool ok = map.Parse(text).ok();
        testing::internal::GetCapturedStdout();
        int brushes = 0;
        for (QuakeBrush* b = map.brushes; b; b = b->next, ++brushes) {
            ASSERT_GE(b->faces.size(), 4u);
            for (const BrushFace& face : b->faces)
                for (int32_t i = 0; i < face.indexCount; ++i)
                    ASSERT_LT(static_cast<size_t>(b->FaceIndices(face)[i]), b->vertices.size());
        }
        int entities = 0;
        for (QuakeEntity* q = map.entities; q; q = q->next) ++entities;
        EXPECT_EQ(brushes, map.brushCount);
        EXPECT_EQ(entities, map.entityCount);
        if (!ok) {
            EXPECT_EQ(map.brushes, nullptr);
            continue;
        }
        // Whatever was read converts and exports.
        if (round % 4 == 0) {
            Map* converted = quaketest::Convert(map);
            ASSERT_NE(converted, nullptr);
            EXPECT_TRUE(ExportMap(converted, exported.c_str()).ok());
            delete converted;
        }
    }
    std::remove(exported.c_str());
}

TEST_F(MapReader, HugeAndNaNPlanesFailCleanly) {
    const std::string exported = testing::TempDir() + "vasp_huge_export.map";
    const char* const lines[] = {
        "( 1e38 1e38 1e38 ) ( -1e38 1e38 1e38 ) ( 1e38 -1e38 1e38 ) T 0 0 0 1 1\n",
        "( nan nan nan ) ( 1 0 0 ) ( 0 1 0 ) T 0 0 0 1 1\n",
        "( inf 0 0 ) ( 1 0 0 ) ( 0 1 0 ) T 0 0 0 1 1\n",
        "( 99999999999999999999 0 0 ) ( 1 0 0 ) ( 0 1 0 ) T 99999999999999 -99999999999999 0 1e39 nan\n",
        "( -1e15 1e15 1e15 ) ( 1e15 1e15 1e15 ) ( 1e15 -1e15 1e15 ) T 0 0 0 1 1\n",
        "( 0 0 60 ) ( 0 1e-30 60 ) ( 1e-30 0 60 ) T 0 0 0 1e-30 -1e-30\n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        QuakeMap map("huge.map");
        testing::internal::CaptureStdout();
        const bool ok = map.Parse(std::string(kCube).insert(2, line).insert(0, "{\n") + "}\n").ok();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok);
        for (QuakeBrush* b = map.brushes; b; b = b->next)
            for (const BrushFace& face : b->faces)
                for (int32_t i = 0; i < face.indexCount; ++i)
                    ASSERT_LT(static_cast<size_t>(b->FaceIndices(face)[i]), b->vertices.size());
        Map* converted = quaketest::Convert(map);
        ASSERT_NE(converted, nullptr);
        EXPECT_TRUE(ExportMap(converted, exported.c_str()).ok());
        delete converted;
    }
    std::remove(exported.c_str());
}

// Lines of any length read whole wherever the accepted text has a line: the
// limits of keys, values and texture names (a pair or face beyond them left
// out, with its line), the fields and the comments apply as to short lines,
// and the line numbers of the diagnostics count the real lines.
TEST_F(MapReader, LongLinesReadWholeInEveryPosition) {
    struct Slots {
        std::string entityLine = "// a";                                                // line 3, at entity level
        std::string brushOpen = "{";                                                    // line 4
        std::string brushLine = "// b";                                                 // line 5, inside the brush
        std::string topPlane = "( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) T 0 0 0 1 1";  // line 6
        std::string brushClose = "}";                                                   // line 12
    };
    struct Case {
        const char* name;
        void (*fill)(Slots&, const std::string& pad);
        std::vector<std::string> keys, values;
        const char* texture;  // of the first face
        int32_t soffs;
        const char* leftOut = nullptr;  // the diagnostic of what was left out
    };
    const std::vector<std::string> world = {"classname"};
    const std::vector<std::string> worldspawn = {"worldspawn"};
    const Case cases[] = {
        {"comment", [](Slots& s, const std::string& pad) { s.entityLine = "//" + pad; }, world, worldspawn, "T", 0},
        {"line without a quote", [](Slots& s, const std::string& pad) { s.entityLine = pad; }, world, worldspawn, "T",
         0},
        {"long value", [](Slots& s, const std::string& pad) { s.entityLine = "\"message\" \"" + pad + "\""; }, world,
         worldspawn, "T", 0, "Pair on line 3 left out: its value is longer than 1023 characters"},
        {"long key", [](Slots& s, const std::string& pad) { s.entityLine = "\"" + pad + "\" \"value\""; }, world,
         worldspawn, "T", 0, "Pair on line 3 left out: its key is longer than 63 characters"},
        {"blanks before a pair",
         [](Slots& s, const std::string& pad) { s.entityLine = std::string(pad.size(), ' ') + "\"light\" \"300\""; },
         {"classname", "light"},
         {"worldspawn", "300"},
         "T",
         0},
        {"blanks before a brace",
         [](Slots& s, const std::string& pad) { s.brushOpen = std::string(pad.size(), '\t') + "{"; }, world, worldspawn,
         "T", 0},
        {"comment in a brush", [](Slots& s, const std::string& pad) { s.brushLine = "  //" + pad; }, world, worldspawn,
         "T", 0},
        {"blank line in a brush", [](Slots& s, const std::string& pad) { s.brushLine = std::string(pad.size(), ' '); },
         world, worldspawn, "T", 0},
        {"long texture name",
         [](Slots& s, const std::string& pad) {
             s.topPlane = "( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) " + pad + " 7 0 0 1 1";
         },
         world, worldspawn, "T", 0, "Face on line 6 left out: its texture name is longer than 63 characters"},
        {"blanks between fields",
         [](Slots& s, const std::string& pad) {
             const std::string blanks(pad.size(), ' ');
             s.topPlane = "(" + blanks + "-64 64 64 ) ( 64 64 64 ) ( 64 -64 64 )" + blanks + "T" + blanks + "7 0 0 1 1";
         },
         world, worldspawn, "T", 7},
        {"closing brace with more", [](Slots& s, const std::string& pad) { s.brushClose = "}" + pad; }, world,
         worldspawn, "T", 0},
    };
    const char* const otherPlanes =
        "( -64 -64 -64 ) ( 64 -64 -64 ) ( 64 64 -64 ) T 0 0 0 1 1\n"
        "( -64 -64 64 ) ( 64 -64 64 ) ( 64 -64 -64 ) T 0 0 0 1 1\n"
        "( 64 64 64 ) ( -64 64 64 ) ( -64 64 -64 ) T 0 0 0 1 1\n"
        "( -64 64 64 ) ( -64 -64 64 ) ( -64 -64 -64 ) T 0 0 0 1 1\n"
        "( 64 -64 64 ) ( 64 64 64 ) ( 64 64 -64 ) T 0 0 0 1 1\n";
    // A brush of two planes after the cube, lines 13 to 16: it cannot be
    // built, and its diagnostic names its closing line.
    const char* const broken =
        "{\n( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) T 0 0 0 1 1\n"
        "( -64 -64 -64 ) ( 64 -64 -64 ) ( 64 64 -64 ) T 0 0 0 1 1\n}\n}\n";
    for (size_t length : {size_t{200}, size_t{4000}, size_t{1000000}}) {
        const std::string pad(length, 'x');
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(length));
            Slots slots;
            c.fill(slots, pad);
            const std::string text = "{\n\"classname\" \"worldspawn\"\n" + slots.entityLine + "\n" + slots.brushOpen +
                                     "\n" + slots.brushLine + "\n" + slots.topPlane + "\n" + otherPlanes +
                                     slots.brushClose + "\n" + broken;
            QuakeMap map("long.map");
            const Result parsed = map.Parse(text);
            ASSERT_TRUE(parsed.ok());
            EXPECT_FALSE(parsed.whole());
            ASSERT_EQ(map.entityCount, 1);
            // A value of up to 1023 characters is kept whole.
            const bool wholeValue = std::strcmp(c.name, "long value") == 0 && length <= 1023;
            const std::vector<std::string> keys = {"classname", "message"};
            const std::vector<std::string> values = {"worldspawn", pad};
            EXPECT_EQ(map.entities->keys, wholeValue ? keys : c.keys);
            EXPECT_EQ(map.entities->values, wholeValue ? values : c.values);
            ASSERT_EQ(map.brushCount, 1);
            // The cube without a face left out is open at the top.
            ASSERT_EQ(map.brushes->faces.size(), std::strncmp(c.name, "long texture", 12) == 0 ? 5u : 6u);
            EXPECT_STREQ(map.brushes->faces[0].textureName, c.texture);
            EXPECT_EQ(map.brushes->faces[0].alignment.soffs, c.soffs);
            std::vector<std::string> diagnostics;
            if (c.leftOut && !wholeValue) diagnostics.push_back(c.leftOut);
            diagnostics.push_back("Error encountered on line  16");
            EXPECT_EQ(map.diagnostics, diagnostics);
        }
    }
}
