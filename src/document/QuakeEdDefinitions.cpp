// QuakeEd comment blocks: "/*QUAKED name (r g b) (x1 y1 z1) (x2 y2 z2) FLAG..."
// or "... (r g b) ? FLAG..." for a brush class on one line, then free text up
// to "*/". Everything outside the blocks is ignored.
#include <cstring>
#include <string>

#include "document/EntityDefinitionParsing.h"

namespace {

constexpr char kMarker[] = "/*quaked";  // compared ignoring case
constexpr size_t kMarkerLength = sizeof kMarker - 1;
constexpr int kMaxFlags = 32;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The next block marker at or after `from`; npos when none is left.
size_t FindMarker(const std::string& text, size_t from) {
    for (size_t at = text.find("/*", from); at != std::string::npos; at = text.find("/*", at + 2)) {
        if (text.size() - at < kMarkerLength) return std::string::npos;
        size_t k = 2;
        while (k < kMarkerLength && Folded(text[at + k]) == kMarker[k]) ++k;
        if (k == kMarkerLength) return at;
    }
    return std::string::npos;
}

// Line numbers of positions taken in increasing order, counted once.
class LineCounter {
public:
    explicit LineCounter(const std::string& text) : text_(text) {}
    int32_t LineOf(size_t position) {
        for (; at_ < position && at_ < text_.size(); ++at_)
            if (text_[at_] == '\n') ++line_;
        return line_;
    }

private:
    const std::string& text_;
    size_t at_ = 0;
    int32_t line_ = 1;
};

// The header line of one block, read from left to right.
class Header {
public:
    Header(const char* begin, const char* end, int32_t line) : p_(begin), end_(end), line_(line) {}

    void SkipBlanks() {
        while (p_ < end_ && IsBlank(*p_)) ++p_;
    }
    bool AtEnd() {
        SkipBlanks();
        return p_ == end_;
    }
    char Peek() { return AtEnd() ? '\0' : *p_; }
    // A run of characters up to a blank or, with `stopAtParenthesis`, a parenthesis.
    std::string Word(bool stopAtParenthesis) {
        SkipBlanks();
        const char* start = p_;
        while (p_ < end_ && !IsBlank(*p_) && !(stopAtParenthesis && (*p_ == '(' || *p_ == ')'))) ++p_;
        return std::string(start, p_);
    }
    void Skip() { ++p_; }

    // "( a b c )" into `out`.
    void Triple(const std::string& what, const std::string& name, float out[3]) {
        if (Peek() != '(') Fail("expected ( before the " + what + " of " + name + ", found " + Shown(Word(false)));
        Skip();
        for (int k = 0; k < 3; ++k) {
            const std::string number = Word(true);
            if (number.empty())
                Fail("the " + what + " of " + name + " has " + std::to_string(k) + " number" + (k == 1 ? "" : "s") +
                     " where three belong");
            if (!ParseDefinitionNumber(number.data(), number.data() + number.size(), out[k]))
                Fail(Shown(number) + " in the " + what + " of " + name + " is not a number");
        }
        if (Peek() != ')') Fail("expected ) after the three numbers of the " + what + " of " + name);
        Skip();
    }

    [[noreturn]] void Fail(const std::string& what) const { throw DefinitionDamage{line_, what}; }

    static std::string Shown(const std::string& word) { return word.empty() ? "the end of the line" : word; }

private:
    const char* p_;
    const char* end_;
    int32_t line_;
};

// Free text with its line ends as "\n", without the blank lines and blanks
// around it.
std::string Description(const std::string& text, size_t begin, size_t end) {
    std::string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i)
        if (text[i] != '\r') out += text[i];
    const size_t first = out.find_first_not_of(" \t\n\f\v");
    if (first == std::string::npos) return {};
    const size_t last = out.find_last_not_of(" \t\n\f\v");
    return out.substr(first, last - first + 1);
}

}  // namespace

void ReadQuakeEdText(const std::string& text, EntityDefinitionReader::State& state) {
    LineCounter lines(text);
    for (size_t marker = FindMarker(text, 0); marker != std::string::npos;) {
        const int32_t line = lines.LineOf(marker);
        const size_t headerBegin = marker + kMarkerLength;
        size_t headerEnd = text.find('\n', headerBegin);
        if (headerEnd == std::string::npos) headerEnd = text.size();
        const size_t closeOnHeader = text.find("*/", headerBegin);
        const bool closedOnHeader = closeOnHeader != std::string::npos && closeOnHeader < headerEnd;
        if (closedOnHeader) headerEnd = closeOnHeader;

        Header header(text.data() + headerBegin, text.data() + headerEnd, line);
        EntityClassDefinition definition;
        definition.line = line;
        definition.name = header.Word(true);
        if (definition.name.empty()) header.Fail("a /*QUAKED block without a class name");

        float colour[3] = {0, 0, 0};
        header.Triple("colour", definition.name, colour);
        // Colours are fractions of full brightness; one above 1 is read as 0-255.
        const bool fractions = colour[0] <= 1.0f && colour[1] <= 1.0f && colour[2] <= 1.0f;
        for (int k = 0; k < 3; ++k)
            definition.rgb[k] = DefinitionColourByte(fractions ? colour[k] * 255.0f : colour[k]);
        definition.hasColour = true;

        if (header.Peek() == '?') {
            header.Skip();
            definition.kind = EntityClassKind::Solid;
        } else if (header.Peek() == '(') {
            definition.kind = EntityClassKind::Point;
            header.Triple("box's first corner", definition.name, definition.mins);
            header.Triple("box's second corner", definition.name, definition.maxs);
            definition.hasBox = true;
        } else {
            header.Fail("expected ? or the box of " + definition.name + " after its colour, found " +
                        Header::Shown(header.Word(false)));
        }

        EntityKeyDefinition spawnflags;
        spawnflags.name = "spawnflags";
        spawnflags.type = EntityKeyType::Flags;
        spawnflags.typeName = "flags";
        for (int position = 0; !header.AtEnd(); ++position) {
            const std::string label = header.Word(false);
            if (position >= kMaxFlags)
                header.Fail(definition.name + " has more than " + std::to_string(kMaxFlags) + " spawnflags");
            // "x" and "-" hold the place of a bit the class does not use.
            if (label == "x" || label == "X" || label == "-") continue;
            EntitySpawnflag flag;
            flag.bit = uint32_t{1} << position;
            flag.label = label;
            PutDefinitionFlag(spawnflags.flags, std::move(flag));
        }
        if (!spawnflags.flags.empty()) definition.keys.push_back(std::move(spawnflags));

        size_t close = closeOnHeader;
        if (!closedOnHeader) {
            close = text.find("*/", headerEnd);
            if (close == std::string::npos)
                header.Fail("the block of " + definition.name + " that begins here does not end with */");
            definition.description = Description(text, headerEnd, close);
        }
        state.Add(std::move(definition));
        marker = FindMarker(text, close + 2);
    }
}
