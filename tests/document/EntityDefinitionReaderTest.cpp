// The definition readers: small files of both formats and the classes they
// give, inheritance, every kind of damage with its FILE:LINE message and the
// classes kept before it, unreadable files and inputs built to be slow.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/EntityDefinitionParsing.h"
#include "document/EntityDefinitionReader.h"
#include "document/EntityDefinitions.h"

namespace {

const char* TypeName(EntityKeyType type) {
    switch (type) {
        case EntityKeyType::String: return "string";
        case EntityKeyType::Integer: return "integer";
        case EntityKeyType::Float: return "float";
        case EntityKeyType::Choices: return "choices";
        case EntityKeyType::Flags: return "flags";
    }
    return "?";
}

// A class in one line: kind, box, colour, spawnflags (bit=label, * when on)
// and the other keys as name:type=default.
std::string Summary(const EntityClassDefinition& d) {
    std::ostringstream out;
    out << d.name << (d.IsSolid() ? " solid" : " point");
    if (d.hasBox)
        out << " (" << d.mins[0] << " " << d.mins[1] << " " << d.mins[2] << ")(" << d.maxs[0] << " " << d.maxs[1] << " "
            << d.maxs[2] << ")";
    if (d.hasColour) out << " rgb " << int(d.rgb[0]) << " " << int(d.rgb[1]) << " " << int(d.rgb[2]);
    for (const EntitySpawnflag& flag : d.spawnflags)
        out << " " << flag.bit << "=" << flag.label << (flag.on ? "*" : "");
    for (const EntityKeyDefinition& key : d.keys)
        if (key.name != "spawnflags") out << " " << key.name << ":" << TypeName(key.type) << "=" << key.defaultValue;
    return out.str();
}

std::vector<std::string> Summaries(const EntityDefinitionSet& set) {
    std::vector<std::string> lines;
    for (const EntityClassDefinition& d : set.classes) lines.push_back(Summary(d));
    return lines;
}

std::vector<std::string> Names(const EntityDefinitionSet& set) {
    std::vector<std::string> names;
    for (const EntityClassDefinition& d : set.classes) names.push_back(d.name);
    return names;
}

EntityDefinitionSet Read(const std::string& text, const std::string& name) {
    EntityDefinitionReader reader;
    reader.ReadText(text, name);
    return reader.Take();
}

struct ReadCase {
    const char* title;
    const char* fileName;
    const char* text;
    std::vector<std::string> classes;
};

class DefinitionFiles : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DefinitionFiles, GiveTheirClasses) {
    const ReadCase& c = GetParam();
    const EntityDefinitionSet set = Read(c.text, c.fileName);
    EXPECT_TRUE(set.problems.empty()) << set.problems[0];
    EXPECT_EQ(Summaries(set), c.classes);
}

const ReadCase kReadCases[] = {
    {"QuakeEdPointAndBrushClasses",
     "game.qc",
     "// code around the blocks is not read: /* a comment */ void() f = {};\n"
     "/*QUAKED light (0 1 0) (-8 -8 -8) (8 8 8) START_OFF\n"
     "Non-displayed light.\n"
     "*/\n"
     "void() light = { };\n"
     "/*QUAKED func_door (0 .5 .8) ? START_OPEN x DOOR_DONT_LINK GOLD_KEY\n"
     "A door.\n"
     "*/\n",
     {"light point (-8 -8 -8)(8 8 8) rgb 0 255 0 1=START_OFF",
      "func_door solid rgb 0 128 204 1=START_OPEN 4=DOOR_DONT_LINK 8=GOLD_KEY"}},
    {"QuakeEdOneLineBlockAnyCaseAndCrLf",
     "a.def",
     "/*quaked info_null (0 0.5 0) (-4 -4 -4) (4 4 4) */\r\n"
     "/*QUAKED item_box(255 128 0)(0 0 0)(32 32 32) - BIG\r\nText\r\n*/\r\n",
     {"info_null point (-4 -4 -4)(4 4 4) rgb 0 128 0", "item_box point (0 0 0)(32 32 32) rgb 255 128 0 2=BIG"}},
    {"QuakeEdNoBlocksAtAll", "plain.qc", "void() main = { /* not a class */ };\n", {}},
    {"FgdKeysOfEveryType",
     "t.fgd",
     "@PointClass size(-16 -16 -24, 16 16 32) color(255 0 0) = monster_x : \"A \" + \"monster\"\n"
     "[\n"
     "  name(string) : \"Name\" : \"bob\" : \"Who\"\n"
     "  health(integer) : \"Health\" : 30\n"
     "  speed(float) : \"Speed\" : 0.5\n"
     "  mood(choices) : \"Mood\" : 1 = [ 0 : \"Calm\" 1 : \"Angry\" \"odd\" : \"Odd\" ]\n"
     "  spawnflags(flags) = [ 1 : \"Ambush\" : 0  4 : \"Deaf\" : 1  2 : \"Blind\" ]\n"
     "  target(target_destination) : \"Target\"\n"
     "]\n",
     {"monster_x point (-16 -16 -24)(16 16 32) rgb 255 0 0 1=Ambush 2=Blind 4=Deaf* name:string=bob "
      "health:integer=30 speed:float=0.5 mood:choices=1 target:string="}},
    {"FgdOneSizeIsABoxAboutTheOrigin",
     "t.fgd",
     "@PointClass size(32 16 8) = cube []\n",
     {"cube point (-16 -8 -4)(16 8 4)"}},
    {"FgdSolidClassAndPointWithoutSize",
     "t.fgd",
     "@SolidClass = func_x []\n@PointClass = info_x []\n",
     {"func_x solid", "info_x point"}},
    {"FgdKeywordsIgnoreCase",
     "t.fgd",
     "@pointCLASS SIZE(-8 -8 -8, 8 8 8) Color(0 0 255) = a [ n(INTEGER) : \"N\" : 4 spawnflags(Flags) = [ 8 : \"E\" : "
     "1 ] ]\n",
     {"a point (-8 -8 -8)(8 8 8) rgb 0 0 255 8=E* n:integer=4"}},
    {"FgdOtherHelpersAreSkippedWhole",
     "t.fgd",
     "@PointClass halfgridsnap model({ \"path\" : \"progs/a.mdl\", \"frames\" : [1, (2)] })\n"
     "  studio(\"a(b]\") iconsprite(\"x.spr\") size(0 0 0, 1 1 1) = a []\n",
     {"a point (0 0 0)(1 1 1)"}},
    {"FgdCommentsEmptyFieldsUnknownTypesAndEscapes",
     "t.fgd",
     "// a comment\n"
     "@PointClass = a // after a token\n"
     "[\n"
     "  // between keys\n"
     "  sound(sound) : \"Sound\" : : \"Say \\\"hi\\\"\"\n"
     "  flag(integer) readonly : \"Read only\" : 7\n"
     "  input Kill(void) : \"Removes it\"\n"
     "  output OnTrigger(void)\n"
     "]\n",
     {"a point sound:string= flag:integer=7"}},
    {"FgdUnknownDirectivesAndClassesWithoutKeys",
     "t.fgd",
     "@mapsize(-4096, 4096)\n@MaterialExclusion [ \"tools\" ]\n@PointClass = a\n@PointClass = b\n",
     {"a point", "b point"}},
    {"FgdDetectedFromTheTextOfAnyName", "defs.txt", "// lead\n@SolidClass = w []\n", {"w solid"}},
    {"AClassDefinedAgainReplacesTheFirstInItsPlace",
     "t.fgd",
     "@PointClass = a [ x(string) ]\n@PointClass = b []\n@SolidClass = A [ y(string) ]\n",
     {"A solid y:string=", "b point"}},
};

INSTANTIATE_TEST_SUITE_P(Read, DefinitionFiles, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& c) { return std::string(c.param.title); });

TEST(DefinitionReader, KeepsDescriptionsLabelsAndChoices) {
    const EntityDefinitionSet qc = Read("/*QUAKED a (1 1 1) ?\r\n\r\n  First line.\r\n  Second.\r\n\r\n*/", "a.qc");
    ASSERT_EQ(qc.classes.size(), 1u);
    EXPECT_EQ(qc.classes[0].description, "First line.\n  Second.");
    EXPECT_EQ(qc.classes[0].file, "a.qc");
    EXPECT_EQ(qc.classes[0].line, 1);

    const EntityDefinitionSet fgd = Read(
        "\n@PointClass = a : \"One\" +\n \" two\"\n[\n"
        "  mood(choices) : \"Mood\" : 0 : \"How it feels\" = [ 0 : \"Calm\" -1 : \"Cross\" ]\n"
        "  spawnflags(flags) = [ 2 : \"Deaf\" : 1 : \"Hears nothing\" ]\n]\n",
        "a.fgd");
    ASSERT_EQ(fgd.classes.size(), 1u);
    const EntityClassDefinition& a = fgd.classes[0];
    EXPECT_EQ(a.description, "One two");
    EXPECT_EQ(a.line, 2);
    const EntityKeyDefinition* mood = a.FindKey("mood");
    ASSERT_NE(mood, nullptr);
    EXPECT_EQ(mood->label, "Mood");
    EXPECT_EQ(mood->description, "How it feels");
    ASSERT_EQ(mood->choices.size(), 2u);
    EXPECT_EQ(mood->choices[1].value, "-1");
    EXPECT_EQ(mood->choices[1].label, "Cross");
    ASSERT_EQ(a.spawnflags.size(), 1u);
    EXPECT_EQ(a.spawnflags[0].description, "Hears nothing");
    EXPECT_EQ(a.FindKey("spawnflags")->defaultValue, "2");
    EXPECT_EQ(a.FindKey("Mood"), nullptr);  // keys compare as the game compares them
}

TEST(DefinitionReader, InheritsBasesInOrderAndLaterKeysOverride) {
    const EntityDefinitionSet set = Read(
        "@BaseClass color(1 2 3) size(-1 -1 -1, 1 1 1) = A [ a(string) : \"A\" : \"from A\" shared(string) : \"\" "
        ": \"A\" spawnflags(flags) = [ 256 : \"Not easy\" : 0 1 : \"A one\" : 0 ] ]\n"
        "@BaseClass color(4 5 6) = B [ shared(integer) : \"\" : \"B\" b(string) spawnflags(flags) = [ 1 : \"B one\" "
        ": 1 ] ]\n"
        "@BaseClass base(B) = C [ c(string) ]\n"
        "@PointClass base(A, C) = thing [ own(string) a(float) : \"\" : \"own\" spawnflags(flags) = [ 2 : \"Mine\" "
        "] ]\n"
        "@PointClass base(A) color(9 9 9) size(0 0 0, 2 2 2) = other []\n",
        "t.fgd");
    EXPECT_TRUE(set.problems.empty());
    // Base classes only lend their keys.
    EXPECT_EQ(Names(set), (std::vector<std::string>{"thing", "other"}));
    // A's keys, then B's through C, then the class's own; a key defined again
    // keeps its first place; the spawnflags merge bit by bit, the later label winning.
    EXPECT_EQ(Summary(set.classes[0]),
              "thing point (-1 -1 -1)(1 1 1) rgb 4 5 6 1=B one* 2=Mine 256=Not easy a:float=own shared:integer=B "
              "b:string= c:string= own:string=");
    EXPECT_EQ(Summary(set.classes[1]),
              "other point (0 0 0)(2 2 2) rgb 9 9 9 1=A one 256=Not easy a:string=from A "
              "shared:string=A");
    EXPECT_EQ(set.classes[0].FindKey("spawnflags")->defaultValue, "1");
}

TEST(DefinitionReader, BaseClassesCarryAcrossFilesOfOneReader) {
    EntityDefinitionReader reader;
    EXPECT_TRUE(reader.ReadText("@BaseClass = Named [ targetname(target_source) ]\n", "base.fgd"));
    EXPECT_TRUE(reader.ReadText("@PointClass base(Named) = a []\n", "game.fgd"));
    const EntityDefinitionSet set = reader.Take();
    ASSERT_EQ(set.classes.size(), 1u);
    EXPECT_EQ(set.classes[0].file, "game.fgd");
    EXPECT_NE(set.classes[0].FindKey("targetname"), nullptr);
}

TEST(DefinitionReader, BasesNamedTooEarlyOrNeverAreReported) {
    const EntityDefinitionSet set = Read(
        "@PointClass base(Later, Never) = a [ x(string) ]\n"
        "@include \"more.fgd\"\n"
        "@BaseClass = Later [ later(string) ]\n"
        "@PointClass base(b) = b []\n",
        "t.fgd");
    EXPECT_EQ(set.problems, (std::vector<std::string>{
                                "t.fgd:1: base class Later of a is defined only after it, at t.fgd:3",
                                "t.fgd:1: base class Never of a is not defined",
                                "t.fgd:2: @include \"more.fgd\" is not followed; name the included file in "
                                "EntityDefinitions before this one",
                                "t.fgd:4: b names itself as its base class",
                            }));
    // The classes are kept, without what they could not inherit.
    EXPECT_EQ(Summaries(set), (std::vector<std::string>{"a point x:string=", "b point"}));
}

struct DamageCase {
    const char* title;
    const char* fileName;
    const char* text;
    const char* problem;
    std::vector<std::string> kept;
};

class DamagedFiles : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFiles, NameFileAndLineAndKeepTheClassesBefore) {
    const DamageCase& c = GetParam();
    EntityDefinitionReader reader;
    EXPECT_FALSE(reader.ReadText(c.text, c.fileName));
    const EntityDefinitionSet set = reader.Take();
    EXPECT_EQ(set.problems, std::vector<std::string>{c.problem});
    EXPECT_EQ(Names(set), c.kept);
}

const DamageCase kDamageCases[] = {
    {"StringWithoutItsEnd",
     "t.fgd",
     "@PointClass = a []\n@PointClass = b : \"oops\n[]\n",
     "t.fgd:2: a string that does not end on its line",
     {"a"}},
    {"NoEqualsBeforeTheName",
     "t.fgd",
     "@PointClass = a []\n\n@PointClass size(1 1 1) b []\n",
     "t.fgd:3: expected a helper such as size() or the = before the class name, found [",
     {"a"}},
    {"NextClassBeforeTheEquals",
     "t.fgd",
     "@PointClass = a []\n@PointClass base(a)\n@PointClass = b []\n",
     "t.fgd:3: expected = and the class name before @PointClass",
     {"a"}},
    {"NoClassName",
     "t.fgd",
     "@PointClass = a []\n@SolidClass = \"w\" []\n",
     "t.fgd:2: expected the class name after =, found \"w\"",
     {"a"}},
    {"FileEndsInsideTheKeys",
     "t.fgd",
     "@PointClass = a []\n@PointClass = b\n[\n x(string)\n",
     "t.fgd:5: the file ends inside the keys of b opened at line 3",
     {"a"}},
    {"KeysRunIntoTheNextClass",
     "t.fgd",
     "@PointClass = a [\n x(string)\n@PointClass = b []\n",
     "t.fgd:3: the keys of a opened at line 1 do not end with ] before @PointClass",
     {}},
    {"HelperBracketsDoNotMatch",
     "t.fgd",
     "@PointClass = a []\n@PointClass model({\"a\" : 1) = b []\n",
     "t.fgd:2: expected } to close the { opened at line 2, found )",
     {"a"}},
    {"FileEndsInsideAHelper",
     "t.fgd",
     "@PointClass = a []\n@PointClass model(\n\"a\"\n",
     "t.fgd:4: the file ends inside the ( opened at line 2",
     {"a"}},
    {"SizeWithTwoNumbers",
     "t.fgd",
     "@PointClass = a []\n@PointClass size(1 2) = b []\n",
     "t.fgd:2: size() needs three numbers or six (two corners), not 2",
     {"a"}},
    {"SizeThatIsNotANumber",
     "t.fgd",
     "@PointClass = a []\n@PointClass size(1 x 2) = b []\n",
     "t.fgd:2: expected a number or ) in size() of this class, found x",
     {"a"}},
    {"ColorWithFourNumbers",
     "t.fgd",
     "@PointClass = a []\n@PointClass color(1 2 3 4) = b []\n",
     "t.fgd:2: color() needs three numbers, not 4",
     {"a"}},
    {"FlagThatIsNotOneBit",
     "t.fgd",
     "@PointClass = a []\n@PointClass = b [ spawnflags(flags) =\n[ 3 : \"x\" ] ]\n",
     "t.fgd:3: the flag 3 of the key spawnflags of b is not a single bit (1, 2, 4 ... 2147483648)",
     {"a"}},
    {"FlagDefaultThatIsNotANumber",
     "t.fgd",
     "@PointClass = a [ f(flags) = [ 1 : \"x\" : yes ] ]\n",
     "t.fgd:1: expected 0 or 1 after the label of the flag 1 of the key f of a, found yes",
     {}},
    {"ChoiceWithoutColon",
     "t.fgd",
     "@PointClass = a []\n@PointClass = b [ c(choices) = [ 0 \"x\" ] ]\n",
     "t.fgd:2: expected : after the choice 0 of the key c of b, found \"x\"",
     {"a"}},
    {"KeyWithoutType",
     "t.fgd",
     "@PointClass = a []\n@PointClass = b [ c : \"x\" ]\n",
     "t.fgd:2: expected ( after the key c of b, found :",
     {"a"}},
    {"JoinWithoutAString",
     "t.fgd",
     "@PointClass = a : \"x\" + 5 []\n",
     "t.fgd:1: expected a string after + in the description of a, found 5",
     {}},
    {"TextOutsideAClass",
     "t.fgd",
     "@PointClass = a []\nsomething\n",
     "t.fgd:2: expected @BaseClass, @PointClass or @SolidClass, found something",
     {"a"}},
    {"GarbageAfterTheName",
     "t.fgd",
     "@PointClass = a []\n@PointClass = b x\n",
     "t.fgd:2: expected [ or the next class after b, found x",
     {"a"}},
    {"QuakeEdWithoutAName",
     "t.def",
     "/*QUAKED a (0 0 0) ?\n*/\n/*QUAKED (0 1 0) (0 0 0) (1 1 1)\n*/\n",
     "t.def:3: a /*QUAKED block without a class name",
     {"a"}},
    {"QuakeEdWithoutAColour",
     "t.def",
     "/*QUAKED a (0 0 0) ?\n*/\n\n/*QUAKED b ? X\n*/\n",
     "t.def:4: expected ( before the colour of b, found ?",
     {"a"}},
    {"QuakeEdColourOfTwoNumbers",
     "t.def",
     "/*QUAKED a (0 0 0) ?\n*/\n/*QUAKED b (0 1) ?\n*/\n",
     "t.def:3: the colour of b has 2 numbers where three belong",
     {"a"}},
    {"QuakeEdBoxThatIsNotANumber",
     "t.def",
     "/*QUAKED a (0 0 0) ?\n*/\n/*QUAKED b (0 1 0) (0 0 0) (1 y 1)\n*/\n",
     "t.def:3: y in the box's second corner of b is not a number",
     {"a"}},
    {"QuakeEdBoxWithoutItsParenthesis",
     "t.def",
     "/*QUAKED b (0 1 0) (0 0 0 (1 1 1)\n*/\n",
     "t.def:1: expected ) after the three numbers of the box's first corner of b",
     {}},
    {"QuakeEdWithoutABox",
     "t.def",
     "/*QUAKED a (0 0 0) ?\n*/\n/*QUAKED b (0 1 0) FLAG\n*/\n",
     "t.def:3: expected ? or the box of b after its colour, found FLAG",
     {"a"}},
    {"QuakeEdBlockThatDoesNotEnd",
     "t.def",
     "/*QUAKED a (0 0 0) ?\n*/\n/*QUAKED b (0 1 0) ?\ntext\n",
     "t.def:3: the block of b that begins here does not end with */",
     {"a"}},
    {"QuakeEdThirtyThreeFlags",
     "t.def",
     "/*QUAKED b (0 1 0) ? 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 "
     "33\n*/",
     "t.def:1: b has more than 32 spawnflags",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Damage, DamagedFiles, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& c) { return std::string(c.param.title); });

TEST(DefinitionReader, ProblemsOfAFileComeInLineOrderAndReadingGoesOnWithTheNextFile) {
    EntityDefinitionReader reader;
    EXPECT_FALSE(reader.ReadText("@PointClass base(Gone) = a []\n@include \"x\"\n@PointClass = b [\n", "one.fgd"));
    EXPECT_TRUE(reader.ReadText("/*QUAKED c (0 0 0) ?\n*/\n", "two.def"));
    const EntityDefinitionSet set = reader.Take();
    EXPECT_EQ(set.problems,
              (std::vector<std::string>{"one.fgd:1: base class Gone of a is not defined",
                                        "one.fgd:2: @include \"x\" is not followed; name the included file in "
                                        "EntityDefinitions before this one",
                                        "one.fgd:4: the file ends inside the keys of b opened at line 3"}));
    EXPECT_EQ(Names(set), (std::vector<std::string>{"a", "c"}));
}

TEST(DefinitionReader, FilesThatCannotBeReadAreNamedWithTheReason) {
    testsupport::TemporaryFolder folder("defs");
    const std::string fifo = folder.File("pipe.fgd");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    testsupport::WriteWholeFile(folder.File("good.def"), "/*QUAKED a (0 0 0) ?\n*/\n");
    const EntityDefinitionSet set =
        ReadEntityDefinitionFiles({folder.File("missing.fgd"), folder.path(), fifo, folder.File("good.def")});
    EXPECT_EQ(set.problems, (std::vector<std::string>{
                                folder.File("missing.fgd") + ": cannot be opened: No such file or directory",
                                folder.path() + ": is a directory, not a definition file",
                                fifo + ": is not a plain file",
                            }));
    EXPECT_EQ(Names(set), std::vector<std::string>{"a"});
}

TEST(DefinitionReader, FormatFollowsTheNameThenTheText) {
    struct Case {
        const char* name;
        const char* text;
        EntityDefinitionFormat format;
    };
    const Case cases[] = {
        {"a.fgd", "", EntityDefinitionFormat::Fgd},
        {"A.FGD", "/*QUAKED a (0 0 0) ?*/", EntityDefinitionFormat::Fgd},
        {"a.def", "  \n@PointClass = a []", EntityDefinitionFormat::Fgd},
        {"a.def", "// @ in a comment\n// another\n\t@SolidClass = a []", EntityDefinitionFormat::Fgd},
        {"a.def", "/*QUAKED a (0 0 0) ?*/", EntityDefinitionFormat::QuakeEd},
        {"a.qc", "", EntityDefinitionFormat::QuakeEd},
        {"fgd", "@x", EntityDefinitionFormat::Fgd},
        {"fgd", "// only a comment", EntityDefinitionFormat::QuakeEd},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectEntityDefinitionFormat(c.name, c.text), c.format) << c.name << ": " << c.text;
}

TEST(DefinitionReader, NumbersReadAsTheFileWritesThem) {
    struct Case {
        const char* word;
        bool ok;
        float value;
    };
    const Case cases[] = {
        {"-16", true, -16.0f}, {"24", true, 24.0f}, {".5", true, 0.5f}, {"+2", true, 2.0f},
        {"1e3", true, 1000.f}, {"-0", true, -0.0f}, {"", false, 0},     {"-", false, 0},
        {"+", false, 0},       {"inf", false, 0},   {"nan", false, 0},  {"1e39", false, 0},
        {"1.5x", false, 0},    {"0x10", false, 0},  {"1,5", false, 0},  {" 1", false, 0},
    };
    for (const Case& c : cases) {
        float value = 123.0f;
        const std::string word = c.word;
        EXPECT_EQ(ParseDefinitionNumber(word.data(), word.data() + word.size(), value), c.ok) << c.word;
        EXPECT_EQ(value, c.ok ? c.value : 123.0f) << c.word;
    }
}

TEST(DefinitionReader, ColourComponentsClampAndRound) {
    const EntityDefinitionSet set =
        Read("/*QUAKED a (0.5 1 0.001) ?\n*/\n/*QUAKED b (-1 300 127.5) ?\n*/\n/*QUAKED c (1 2 0) ?\n*/", "t.def");
    ASSERT_EQ(set.classes.size(), 3u);
    // Fractions of full brightness; a component above 1 makes them 0-255.
    EXPECT_EQ(Summary(set.classes[0]), "a solid rgb 128 255 0");
    EXPECT_EQ(Summary(set.classes[1]), "b solid rgb 0 255 128");
    EXPECT_EQ(Summary(set.classes[2]), "c solid rgb 1 2 0");
}

// Inputs made to cost time or memory: every class naming the one before,
// a group nested a hundred thousand deep, a huge file of tiny classes.
TEST(DefinitionReader, InputsBuiltToBeSlowStayBounded) {
    std::string chain = "@BaseClass = c0 [ k0(string) ]\n";
    for (int i = 1; i < 3000; ++i)
        chain += "@BaseClass base(c" + std::to_string(i - 1) + ") = c" + std::to_string(i) + " [ k" +
                 std::to_string(i) + "(string) ]\n";
    const EntityDefinitionSet chained = Read(chain, "chain.fgd");
    ASSERT_EQ(chained.problems.size(), 1u);
    // Class i copies i keys: the budget runs out at the class whose copies pass it.
    EXPECT_EQ(chained.problems[0],
              "chain.fgd:1449: the base classes of c1448 bring the keys copied from base "
              "classes past 1048576 in all");

    const std::string nested = "@PointClass model(" + std::string(100000, '(') + std::string(100000, ')') +
                               ") = deep []\n@PointClass model(" + std::string(100000, '[') + ") = open []\n";
    const EntityDefinitionSet deep = Read(nested, "deep.fgd");
    EXPECT_EQ(Names(deep), std::vector<std::string>{"deep"});
    EXPECT_EQ(deep.problems,
              std::vector<std::string>{"deep.fgd:2: expected ] to close the [ opened at line 2, found )"});

    std::string many;
    for (int i = 0; i < 200000; ++i) many += "/*QUAKED c" + std::to_string(i) + " (0 0 0) ?*/\n";
    const EntityDefinitionSet lots = Read(many, "many.def");
    EXPECT_TRUE(lots.problems.empty());
    EXPECT_EQ(lots.classes.size(), 200000u);
}

TEST(DefinitionTable, FindsClassesIgnoringCaseTheLaterWinning) {
    EntityDefinitionSet set = Read("@PointClass = Light []\n@SolidClass = door []\n", "t.fgd");
    EntityClassDefinition again = set.classes[0];
    again.name = "LIGHT";
    again.kind = EntityClassKind::Solid;
    set.classes.push_back(again);
    EntityClassDefinition base = set.classes[1];
    base.name = "Base";
    base.kind = EntityClassKind::Base;
    set.classes.push_back(base);
    const EntityDefinitionTable table(std::move(set.classes));
    ASSERT_EQ(table.classes().size(), 2u);
    EXPECT_EQ(table.classes()[0].name, "LIGHT");
    ASSERT_NE(table.Find("light"), nullptr);
    EXPECT_TRUE(table.Find("light")->IsSolid());
    EXPECT_EQ(table.Find("DOOR"), &table.classes()[1]);
    EXPECT_EQ(table.Find("base"), nullptr);
    EXPECT_EQ(table.Find("lamp"), nullptr);
}

}  // namespace
