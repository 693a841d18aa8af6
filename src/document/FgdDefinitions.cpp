// FGD files: @BaseClass, @PointClass and @SolidClass with their helpers
// (base, size, color; others skipped whole), "= name : description" and a
// list of keys, each "name(type) : label : default : description" with an
// optional "= [ ... ]" of choices or flags. Keywords compare ignoring case;
// "//" starts a comment.
#include <charconv>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "document/EntityDefinitionParsing.h"

namespace {

enum class TokenKind { End, Word, String, Punct };

// A token's text lies in the file's text, or for a string with escapes in
// the scanner's own store; either way it lives as long as the scanner.
struct Token {
    TokenKind kind = TokenKind::End;
    char punct = 0;
    std::string_view text;
    int32_t line = 0;
};

std::string Str(std::string_view text) { return std::string(text); }

// Character classes, looked up rather than tested one by one in the loops
// that walk every byte.
enum CharClass : uint8_t { kPlain = 0, kSpace = 1, kPunct = 2, kQuote = 3, kSlash = 4 };

struct CharClasses {
    uint8_t of[256] = {};
    CharClasses() {
        for (const char c : std::string_view(" \t\r\n\f\v")) of[static_cast<unsigned char>(c)] = kSpace;
        for (const char c : std::string_view("()[]{}=:,+")) of[static_cast<unsigned char>(c)] = kPunct;
        of[static_cast<unsigned char>('"')] = kQuote;
        of[static_cast<unsigned char>('/')] = kSlash;
    }
};
const CharClasses kChars;

uint8_t ClassOf(char c) { return kChars.of[static_cast<unsigned char>(c)]; }

// The words, strings and marks of the text, one token of look-ahead.
class Scanner {
public:
    explicit Scanner(const std::string& text) : text_(text) {}

    const Token& Peek() {
        if (!peeked_) {
            Scan(peek_);
            peeked_ = true;
        }
        return peek_;
    }
    Token Next() {
        Peek();
        peeked_ = false;
        return peek_;
    }
    bool PeekPunct(char c) {
        const Token& t = Peek();
        return t.kind == TokenKind::Punct && t.punct == c;
    }

private:
    void Scan(Token& out) {
        out.punct = 0;
        out.text = {};
        const size_t size = text_.size();
        const char* text = text_.data();
        for (;;) {
            while (at_ < size && ClassOf(text[at_]) == kSpace) {
                if (text[at_] == '\n') ++line_;
                ++at_;
            }
            if (at_ + 1 < size && text[at_] == '/' && text[at_ + 1] == '/') {
                const void* end = std::memchr(text + at_, '\n', size - at_);
                at_ = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : size;
                continue;
            }
            break;
        }
        out.line = line_;
        if (at_ >= size) {
            out.kind = TokenKind::End;
            return;
        }
        const uint8_t kind = ClassOf(text[at_]);
        if (kind == kQuote) {
            out.kind = TokenKind::String;
            ScanString(out);
            return;
        }
        if (kind == kPunct) {
            out.kind = TokenKind::Punct;
            out.punct = text[at_];
            out.text = std::string_view(text + at_, 1);
            ++at_;
            return;
        }
        out.kind = TokenKind::Word;
        const size_t start = at_;
        for (; at_ < size; ++at_) {
            const uint8_t c = ClassOf(text[at_]);
            if (c == kPlain) continue;
            if (c != kSlash || (at_ + 1 < size && text[at_ + 1] == '/')) break;
        }
        out.text = std::string_view(text + start, at_ - start);
    }

    // A string to its closing quote on the same line. \" and \\ stand for
    // the character, \n for a line end; any other backslash is itself.
    void ScanString(Token& out) {
        const size_t size = text_.size();
        const char* text = text_.data();
        const size_t start = ++at_;
        while (at_ < size && text[at_] != '"' && text[at_] != '\\' && text[at_] != '\n') ++at_;
        if (at_ < size && text[at_] == '"') {
            out.text = std::string_view(text + start, at_ - start);
            ++at_;
            return;
        }
        std::string unescaped(text + start, at_ - start);
        for (;;) {
            if (at_ >= size || text[at_] == '\n')
                throw DefinitionDamage{out.line, "a string that does not end on its line"};
            if (text[at_] == '"') break;
            if (text[at_] == '\\') {
                const char escaped = at_ + 1 < size ? text[at_ + 1] : '\0';
                if (escaped == '"' || escaped == '\\' || escaped == 'n') {
                    unescaped += escaped == 'n' ? '\n' : escaped;
                    at_ += 2;
                    continue;
                }
            }
            unescaped += text[at_++];
        }
        ++at_;
        unescaped_.push_back(std::move(unescaped));
        out.text = unescaped_.back();
    }

    const std::string& text_;
    size_t at_ = 0;
    int32_t line_ = 1;
    bool peeked_ = false;
    Token peek_;
    std::deque<std::string> unescaped_;  // strings that held escapes, never moved
};

// A token as a message names it.
std::string Shown(const Token& token) {
    const std::string text = token.text.size() > 40 ? Str(token.text.substr(0, 40)) + "..." : Str(token.text);
    switch (token.kind) {
        case TokenKind::End: return "the end of the file";
        case TokenKind::String: return "\"" + text + "\"";
        case TokenKind::Punct:
        case TokenKind::Word: return text;
    }
    return text;
}

// ASCII letters compare ignoring case; `keyword` is in lower case.
bool SameWord(std::string_view text, const char* keyword) {
    const size_t length = std::strlen(keyword);
    if (text.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != keyword[i]) return false;
    }
    return true;
}

bool IsKeyword(const Token& token, const char* keyword) {
    return token.kind == TokenKind::Word && SameWord(token.text, keyword);
}

char Closer(char opener) { return opener == '(' ? ')' : opener == '[' ? ']' : '}'; }

class FgdParser {
public:
    FgdParser(const std::string& text, EntityDefinitionReader::State& state) : scan_(text), state_(state) {}

    void Run() {
        for (;;) {
            const Token token = scan_.Next();
            if (token.kind == TokenKind::End) return;
            if (IsKeyword(token, "@baseclass")) Class(EntityClassKind::Base, token.line);
            else if (IsKeyword(token, "@pointclass")) Class(EntityClassKind::Point, token.line);
            else if (IsKeyword(token, "@solidclass")) Class(EntityClassKind::Solid, token.line);
            else if (IsKeyword(token, "@include")) Include(token.line);
            else if (token.kind == TokenKind::Word && token.text[0] == '@') SkipDirective();
            else Fail(token, "expected @BaseClass, @PointClass or @SolidClass, found " + Shown(token));
        }
    }

private:
    [[noreturn]] static void Fail(const Token& at, const std::string& what) { throw DefinitionDamage{at.line, what}; }

    // `what` (a callable giving text) is asked only for a message: the
    // names a message holds are not put together for every token read.
    template <typename What>
    Token Expect(char punct, const What& what) {
        Token token = scan_.Next();
        if (token.kind != TokenKind::Punct || token.punct != punct)
            Fail(token, "expected " + std::string(1, punct) + " " + what() + ", found " + Shown(token));
        return token;
    }

    // Skips a bracketed group that starts at the next token, whatever it
    // holds, its brackets matched by a stack of its own.
    void SkipGroup() {
        const Token open = scan_.Next();
        std::vector<Token> stack{open};
        while (!stack.empty()) {
            const Token token = scan_.Next();
            if (token.kind == TokenKind::End)
                Fail(token, "the file ends inside the " + Str(stack.back().text) + " opened at line " +
                                std::to_string(stack.back().line));
            if (token.kind != TokenKind::Punct) continue;
            if (token.punct == '(' || token.punct == '[' || token.punct == '{') {
                stack.push_back(token);
            } else if (token.punct == ')' || token.punct == ']' || token.punct == '}') {
                const char wanted = Closer(stack.back().punct);
                if (token.punct != wanted)
                    Fail(token, "expected " + std::string(1, wanted) + " to close the " + Str(stack.back().text) +
                                    " opened at line " + std::to_string(stack.back().line) + ", found " +
                                    Str(token.text));
                stack.pop_back();
            }
        }
    }

    // "text" + "more" ...
    template <typename What>
    std::string JoinedString(const What& what) {
        Token token = scan_.Next();
        if (token.kind != TokenKind::String) Fail(token, "expected " + what() + " in quotes, found " + Shown(token));
        std::string text(token.text);
        while (scan_.PeekPunct('+')) {
            scan_.Next();
            Token more = scan_.Next();
            if (more.kind != TokenKind::String)
                Fail(more, "expected a string after + in " + what() + ", found " + Shown(more));
            text += more.text;
        }
        return text;
    }

    // The numbers of a helper's parentheses, commas between them allowed.
    std::vector<float> Numbers(const std::string& helper, const std::string& className) {
        Expect('(', [&] { return "after " + helper; });
        std::vector<float> numbers;
        for (;;) {
            const Token token = scan_.Next();
            if (token.kind == TokenKind::Punct && token.punct == ')') return numbers;
            if (token.kind == TokenKind::Punct && token.punct == ',') continue;
            float value = 0.0f;
            if (token.kind != TokenKind::Word ||
                !ParseDefinitionNumber(token.text.data(), token.text.data() + token.text.size(), value))
                Fail(token, "expected a number or ) in " + helper + "() of " + className + ", found " + Shown(token));
            if (numbers.size() == 6) Fail(token, helper + "() of " + className + " has more than six numbers");
            numbers.push_back(value);
        }
    }

    void Bases(EntityClassDefinition& definition) {
        Expect('(', [] { return std::string("after base"); });
        for (;;) {
            const Token token = scan_.Next();
            if (token.kind == TokenKind::Punct && token.punct == ')') return;
            if (token.kind == TokenKind::Punct && token.punct == ',') continue;
            if (token.kind != TokenKind::Word)
                Fail(token, "expected a base class name or ) in base(), found " + Shown(token));
            definition.bases.emplace_back(token.text);
        }
    }

    void Class(EntityClassKind kind, int32_t line) {
        EntityClassDefinition definition;
        definition.kind = kind;
        definition.line = line;
        // Helpers up to "=": the class is named only after them.
        for (;;) {
            const Token token = scan_.Next();
            if (token.kind == TokenKind::Punct && token.punct == '=') break;
            if (token.kind != TokenKind::Word)
                Fail(token, "expected a helper such as size() or the = before the class name, found " + Shown(token));
            if (token.text[0] == '@') Fail(token, "expected = and the class name before " + Str(token.text));
            if (!scan_.PeekPunct('(')) continue;  // a bare flag word
            if (SameWord(token.text, "base")) {
                Bases(definition);
            } else if (SameWord(token.text, "size")) {
                const std::vector<float> n = Numbers("size", "this class");
                if (n.size() == 3) {
                    // One size: a box of that size about the origin.
                    for (int k = 0; k < 3; ++k) {
                        definition.mins[k] = -n[k] / 2.0f;
                        definition.maxs[k] = n[k] / 2.0f;
                    }
                } else if (n.size() == 6) {
                    for (int k = 0; k < 3; ++k) {
                        definition.mins[k] = n[k];
                        definition.maxs[k] = n[k + 3];
                    }
                } else {
                    Fail(token, "size() needs three numbers or six (two corners), not " + std::to_string(n.size()));
                }
                definition.hasBox = true;
            } else if (SameWord(token.text, "color")) {
                const std::vector<float> n = Numbers("color", "this class");
                if (n.size() != 3) Fail(token, "color() needs three numbers, not " + std::to_string(n.size()));
                for (int k = 0; k < 3; ++k) definition.rgb[k] = DefinitionColourByte(n[k]);
                definition.hasColour = true;
            } else {
                SkipGroup();  // model(), studio(), iconsprite() ...
            }
        }
        const Token name = scan_.Next();
        if (name.kind != TokenKind::Word) Fail(name, "expected the class name after =, found " + Shown(name));
        definition.name = name.text;
        if (scan_.PeekPunct(':')) {
            scan_.Next();
            definition.description = JoinedString([&] { return "the description of " + definition.name; });
        }
        if (scan_.PeekPunct('[')) {
            const Token open = scan_.Next();
            Keys(definition, open);
        } else {
            const Token& next = scan_.Peek();
            if (next.kind != TokenKind::End && !(next.kind == TokenKind::Word && next.text[0] == '@'))
                Fail(next, "expected [ or the next class after " + definition.name + ", found " + Shown(next));
        }
        state_.Add(std::move(definition));
    }

    static EntityKeyType TypeOf(std::string_view typeName) {
        if (SameWord(typeName, "integer")) return EntityKeyType::Integer;
        if (SameWord(typeName, "float")) return EntityKeyType::Float;
        if (SameWord(typeName, "choices")) return EntityKeyType::Choices;
        if (SameWord(typeName, "flags")) return EntityKeyType::Flags;
        return EntityKeyType::String;
    }

    void Keys(EntityClassDefinition& definition, const Token& open) {
        definition.keys.reserve(8);
        for (;;) {
            const Token token = scan_.Next();
            if (token.kind == TokenKind::Punct && token.punct == ']') return;
            if (token.kind == TokenKind::End)
                Fail(token, "the file ends inside the keys of " + definition.name + " opened at line " +
                                std::to_string(open.line));
            if (token.kind != TokenKind::Word)
                Fail(token, "expected a key of " + definition.name + " or ], found " + Shown(token));
            if (token.text[0] == '@')
                Fail(token, "the keys of " + definition.name + " opened at line " + std::to_string(open.line) +
                                " do not end with ] before " + Str(token.text));
            // "input Name(type) : ..." and "output ...": a game's I/O, not a key.
            if ((IsKeyword(token, "input") || IsKeyword(token, "output")) && scan_.Peek().kind == TokenKind::Word) {
                scan_.Next();
                if (!scan_.PeekPunct('(')) Fail(scan_.Peek(), "expected ( after the " + Str(token.text) + " name");
                SkipGroup();
                if (scan_.PeekPunct(':')) {
                    scan_.Next();
                    JoinedString([&] { return "the description of the " + Str(token.text); });
                }
                continue;
            }
            definition.keys.push_back(Key(definition, token));
        }
    }

    EntityKeyDefinition Key(const EntityClassDefinition& definition, const Token& name) {
        EntityKeyDefinition key;
        key.name = name.text;
        const auto of = [&] { return " of the key " + key.name + " of " + definition.name; };
        Expect('(', [&] { return "after the key " + key.name + " of " + definition.name; });
        const Token type = scan_.Next();
        if (type.kind != TokenKind::Word) Fail(type, "expected the type" + of() + ", found " + Shown(type));
        key.typeName = type.text;
        key.type = TypeOf(type.text);
        if (key.type != EntityKeyType::String) key.typeName = FoldDefinitionName(Str(type.text));
        Expect(')', [&] { return "after the type" + of(); });
        while (IsKeyword(scan_.Peek(), "readonly") || IsKeyword(scan_.Peek(), "report")) scan_.Next();

        // Up to three fields after colons: label, default, description.
        for (int field = 0; scan_.PeekPunct(':'); ++field) {
            scan_.Next();
            const Token& value = scan_.Peek();
            if (value.kind == TokenKind::Punct) continue;  // an empty field
            if (value.kind == TokenKind::End || (value.kind == TokenKind::Word && field != 1)) continue;
            if (field == 0) key.label = JoinedString([&] { return "the label" + of(); });
            else if (field == 1)
                key.defaultValue = value.kind == TokenKind::String ? JoinedString([&] { return "the default" + of(); })
                                                                   : Str(scan_.Next().text);
            else if (field == 2) key.description = JoinedString([&] { return "the description" + of(); });
            else scan_.Next();  // fields beyond the three are not read
        }

        if (scan_.PeekPunct('=')) {
            scan_.Next();
            if (!scan_.PeekPunct('['))
                Fail(scan_.Peek(), "expected [ after =" + of() + ", found " + Shown(scan_.Peek()));
            if (key.type == EntityKeyType::Choices) Choices(key, of);
            else if (key.type == EntityKeyType::Flags) Flags(key, of);
            else SkipGroup();
        }
        if (key.type == EntityKeyType::Flags && !key.flags.empty()) key.defaultValue = FlagsDefaultValue(key.flags);
        return key;
    }

    template <typename Of>
    void Choices(EntityKeyDefinition& key, const Of& of) {
        const Token open = scan_.Next();
        for (;;) {
            const Token value = scan_.Next();
            if (value.kind == TokenKind::Punct && value.punct == ']') return;
            if (value.kind == TokenKind::End)
                Fail(value, "the file ends inside the choices" + of() + " opened at line " + std::to_string(open.line));
            if (value.kind != TokenKind::Word && value.kind != TokenKind::String)
                Fail(value, "expected a choice or ] in the choices" + of() + ", found " + Shown(value));
            Expect(':', [&] { return "after the choice " + Str(value.text) + of(); });
            EntityChoice choice;
            choice.value = value.text;
            choice.label = JoinedString([&] { return "the label of the choice " + Str(value.text) + of(); });
            if (scan_.PeekPunct(':')) {  // a description of the choice, not kept
                scan_.Next();
                JoinedString([&] { return "the description of the choice " + Str(value.text) + of(); });
            }
            key.choices.push_back(std::move(choice));
        }
    }

    template <typename Of>
    void Flags(EntityKeyDefinition& key, const Of& of) {
        const Token open = scan_.Next();
        for (;;) {
            const Token bit = scan_.Next();
            if (bit.kind == TokenKind::Punct && bit.punct == ']') return;
            if (bit.kind == TokenKind::End)
                Fail(bit, "the file ends inside the flags" + of() + " opened at line " + std::to_string(open.line));
            uint64_t value = 0;
            const char* begin = bit.text.data();
            const char* end = begin + bit.text.size();
            const std::from_chars_result read =
                bit.kind == TokenKind::Word ? std::from_chars(begin, end, value) : std::from_chars_result{begin, {}};
            if (bit.kind != TokenKind::Word || read.ec != std::errc() || read.ptr != end)
                Fail(bit, "expected a flag's bit or ] in the flags" + of() + ", found " + Shown(bit));
            if (value == 0 || value > 0x80000000u || (value & (value - 1)) != 0)
                Fail(bit, "the flag " + Str(bit.text) + of() + " is not a single bit (1, 2, 4 ... 2147483648)");
            Expect(':', [&] { return "after the flag " + Str(bit.text) + of(); });
            EntitySpawnflag flag;
            flag.bit = static_cast<uint32_t>(value);
            flag.label = JoinedString([&] { return "the label of the flag " + Str(bit.text) + of(); });
            if (scan_.PeekPunct(':')) {
                scan_.Next();
                const Token on = scan_.Next();
                float number = 0.0f;
                if (on.kind != TokenKind::Word ||
                    !ParseDefinitionNumber(on.text.data(), on.text.data() + on.text.size(), number))
                    Fail(on, "expected 0 or 1 after the label of the flag " + Str(bit.text) + of() + ", found " +
                                 Shown(on));
                flag.on = number != 0.0f;
                if (scan_.PeekPunct(':')) {
                    scan_.Next();
                    flag.description =
                        JoinedString([&] { return "the description of the flag " + Str(bit.text) + of(); });
                }
            }
            PutDefinitionFlag(key.flags, std::move(flag));
        }
    }

    void Include(int32_t line) {
        std::string name;
        if (scan_.Peek().kind == TokenKind::String) name = " " + Shown(scan_.Next());
        state_.Report(
            line, "@include" + name + " is not followed; name the included file in EntityDefinitions before this one");
    }

    // An @ directive of another game (@mapsize, @MaterialExclusion ...):
    // skipped up to the next one.
    void SkipDirective() {
        for (;;) {
            const Token& next = scan_.Peek();
            if (next.kind == TokenKind::End || (next.kind == TokenKind::Word && next.text[0] == '@')) return;
            if (next.kind == TokenKind::Punct && (next.punct == '(' || next.punct == '[' || next.punct == '{'))
                SkipGroup();
            else scan_.Next();
        }
    }

    Scanner scan_;
    EntityDefinitionReader::State& state_;
};

}  // namespace

void ReadFgdText(const std::string& text, EntityDefinitionReader::State& state) { FgdParser(text, state).Run(); }
