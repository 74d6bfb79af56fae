/*
 * Reads KeyValues text into a tree of entries with a recursive reader. parseKeyValues() checks the
 * bytes first; then entries() loops over the keys of one block and value() reads what follows each
 * key, calling entries() again for a nested block. Both draw tokens from next(), which moves the
 * shared position and line count forward. The first error stops the reading and is passed up
 * through every level, so a caller gets a whole tree or none. child() and childText() look entries
 * up afterwards.
 */
#include "platform/linux/desktop/valve_key_values.h"

#include <algorithm>

#include "foundation/utf8.h"

namespace garvish {

namespace {

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Works for negative char values and in any locale, which std::isspace does not promise.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Reads one document; each call of entries() reads one block, recursing into nested ones no
// deeper than the limit.
class KeyValuesReader {
public:
    KeyValuesReader(std::string_view text, std::size_t maxDepth)
        : text_(text), maxDepth_(maxDepth) {}

    Result<KeyValuesEntry> document() {
        KeyValuesEntry root;
        root.isBlock = true;
        if (Result<void> read = entries(root, 0, 0); !read) return read.error();
        return root;
    }

private:
    enum class Kind { String, Open, Close, End };
    struct Token {
        // Filled for String tokens only.
        Kind kind;
        std::string text;
    };

    Result<void> entries(KeyValuesEntry& block, std::size_t depth, std::size_t openedOnLine);
    Result<void> value(KeyValuesEntry& entry, std::size_t depth);
    Result<Token> next();
    void skipSpaceAndComments();
    Result<Token> quoted();
    Token bare();

    Error error(KeyValuesError code, const std::string& what, std::size_t line) const {
        return Error::errorWithDomainCodeDescription(kKeyValuesErrorDomain, static_cast<int>(code),
                                                     "line " + std::to_string(line) + ": " + what);
    }

    // Not a copy: the text must outlive the reader.
    std::string_view text_;
    std::size_t maxDepth_;
    // The next unread byte, and below it the line that byte is on, counted from 1. Code that steps
    // over a newline must raise line_ as well, or later errors name the wrong line.
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
};

// Reads entries up to the end of the block. Depth 0 is the document itself, which ends with the
// text; deeper blocks end with a closing brace, and either ending in the other's place is an
// error. `openedOnLine` serves only the message for a block left open.
Result<void> KeyValuesReader::entries(KeyValuesEntry& block, std::size_t depth,
                                      std::size_t openedOnLine) {
    for (;;) {
        Result<Token> token = next();
        if (!token) return token.error();
        switch (token->kind) {
            case Kind::End:
                if (depth == 0) return success();
                return error(KeyValuesError::UnterminatedBlock,
                             "the block opened here is never closed", openedOnLine);
            case Kind::Close:
                if (depth > 0) return success();
                return error(KeyValuesError::StrayBrace, "a closing brace without a block", line_);
            case Kind::Open:
                return error(KeyValuesError::MissingKey, "a block without a key", line_);
            case Kind::String: {
                KeyValuesEntry entry;
                entry.key = std::move(token->text);
                if (Result<void> read = value(entry, depth); !read) return read;
                // Repeated keys are all kept, in file order; child() finds the first.
                block.children.push_back(std::move(entry));
                break;
            }
        }
    }
}

Result<void> KeyValuesReader::value(KeyValuesEntry& entry, std::size_t depth) {
    // Taken before next(), which may cross several lines in search of the value.
    const std::size_t keyLine = line_;
    Result<Token> token = next();
    if (!token) return token.error();
    if (token->kind == Kind::String) {
        entry.text = std::move(token->text);
        return success();
    }
    // What is left is a closing brace or the end of the text.
    if (token->kind != Kind::Open)
        return error(KeyValuesError::MissingValue, "\"" + entry.key + "\" has no value", keyLine);
    // Checked before recursing, which bounds the stack. With maxDepth 1 a top-level block is read
    // (0 + 1 is not above 1), but a block inside it is refused (1 + 1 is).
    if (depth + 1 > maxDepth_)
        return error(KeyValuesError::NestedTooDeeply,
                     "blocks nest deeper than " + std::to_string(maxDepth_), line_);
    entry.isBlock = true;
    // next() stopped right behind the brace, so line_ is still the line the block opens on.
    return entries(entry, depth + 1, line_);
}

Result<KeyValuesReader::Token> KeyValuesReader::next() {
    skipSpaceAndComments();
    if (pos_ >= text_.size()) return Token{Kind::End, {}};
    const char c = text_[pos_];
    if (c == '{' || c == '}') {
        ++pos_;
        return Token{c == '{' ? Kind::Open : Kind::Close, {}};
    }
    if (c == '"') return quoted();
    // Here `c` is no space, quote or brace, so bare() takes at least one byte and the reader
    // always moves on.
    return bare();
}

void KeyValuesReader::skipSpaceAndComments() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '\n') ++line_;
        if (isSpace(c)) {
            ++pos_;
        } else if (text_.substr(pos_, 2) == "//") {
            const std::size_t end = text_.find('\n', pos_);
            // Stops at the newline, not behind it, so that the next round counts the line.
            pos_ = end == std::string_view::npos ? text_.size() : end;
        } else {
            return;
        }
    }
}

Result<KeyValuesReader::Token> KeyValuesReader::quoted() {
    const std::size_t startLine = line_;
    std::string text;
    // The first step skips the opening quote. A string may run over several lines.
    for (++pos_; pos_ < text_.size(); ++pos_) {
        const char c = text_[pos_];
        if (c == '"') {
            ++pos_;
            return Token{Kind::String, std::move(text)};
        }
        if (c == '\n') ++line_;
        // A backslash as the very last byte has nothing to escape and is taken as text; the loop
        // then ends and the string is reported as unterminated.
        if (c != '\\' || pos_ + 1 >= text_.size()) {
            text += c;
            continue;
        }
        const char escaped = text_[++pos_];
        switch (escaped) {
            case '"':
                text += '"';
                break;
            case '\\':
                text += '\\';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            // Any other backslash is kept as written, as in a Windows path.
            default:
                text += '\\';
                // Steps back so that the loop reads the character after the backslash as an
                // ordinary one, which also counts it if it is a newline. In "C:\Games" the
                // backslash is added here and the G in the next round.
                --pos_;
                break;
        }
    }
    return error(KeyValuesError::UnterminatedString, "the string begun here is never closed",
                 startLine);
}

// Ends before a space, quote or brace without consuming it. A "//" inside the word does not start
// a comment: a//b is one string.
KeyValuesReader::Token KeyValuesReader::bare() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !isSpace(text_[pos_]) && text_[pos_] != '"' &&
           text_[pos_] != '{' && text_[pos_] != '}')
        ++pos_;
    return Token{Kind::String, std::string(text_.substr(start, pos_ - start))};
}

}  // namespace

// The pointer leads into `children` and is good only until that vector changes or goes away.
const KeyValuesEntry* KeyValuesEntry::child(std::string_view name) const {
    for (const KeyValuesEntry& entry : children)
        if (equalsIgnoringASCIICase(entry.key, name)) return &entry;
    return nullptr;
}

// An empty text is still a value and comes back as ""; nullopt means there is no such key or its
// first match is a block.
std::optional<std::string> KeyValuesEntry::childText(std::string_view name) const {
    const KeyValuesEntry* entry = child(name);
    if (!entry || entry->isBlock) return std::nullopt;
    return entry->text;
}

Result<KeyValuesEntry> parseKeyValues(std::string_view text, std::size_t maxDepth) {
    // Needs a test of its own, since a NUL byte is valid UTF-8.
    if (text.find('\0') != std::string_view::npos)
        return Error::errorWithDomainCodeDescription(
            kKeyValuesErrorDomain, static_cast<int>(KeyValuesError::Binary),
            "binary data (a NUL byte), not KeyValues text");
    if (!isValidUTF8(text))
        return Error::errorWithDomainCodeDescription(kKeyValuesErrorDomain,
                                                     static_cast<int>(KeyValuesError::NotUTF8),
                                                     "text that is not UTF-8");
    return KeyValuesReader(text, maxDepth).document();
}

}  // namespace garvish
