#include "unicode.h"

namespace corvane::nls {
namespace {

bool IsHighSurrogate(char32_t unit) noexcept
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) noexcept
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The sequences a lead byte starts: their length and the range their second
// byte must lie in, which rules out overlong forms, surrogates and values
// above U+10FFFF. Bytes outside every range cannot start a sequence.
struct LeadRule {
    unsigned char firstLead;
    unsigned char lastLead;
    std::size_t length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

constexpr LeadRule kLeadRules[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

constexpr LeadRule kNoRule = {0, 0, 0, 0, 0};

const LeadRule& RuleFor(unsigned char lead) noexcept
{
    for (const LeadRule& rule : kLeadRules) {
        if (lead >= rule.firstLead && lead <= rule.lastLead) {
            return rule;
        }
    }
    return kNoRule;
}

} // namespace

char32_t NextUtf8(const unsigned char* text, std::size_t length, std::size_t* pos, bool* invalid) noexcept
{
    const unsigned char lead = text[*pos];
    ++*pos;
    if (lead < 0x80) {
        return lead;
    }
    const LeadRule& rule = RuleFor(lead);
    if (rule.length == 0) {
        *invalid = true;
        return kReplacement;
    }
    char32_t value = lead & (0xFF >> (rule.length + 1));
    for (std::size_t i = 1; i < rule.length; ++i) {
        const unsigned char low = i == 1 ? rule.secondLow : 0x80;
        const unsigned char high = i == 1 ? rule.secondHigh : 0xBF;
        if (*pos >= length || text[*pos] < low || text[*pos] > high) {
            *invalid = true;
            return kReplacement;
        }
        value = (value << 6) | (text[*pos] & 0x3F);
        ++*pos;
    }
    return value;
}

char32_t NextUtf16(const char16_t* text, std::size_t length, std::size_t* pos, bool* invalid) noexcept
{
    const char32_t unit = text[*pos];
    ++*pos;
    if (IsHighSurrogate(unit) && *pos < length && IsLowSurrogate(text[*pos])) {
        const char32_t low = text[*pos];
        ++*pos;
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
        *invalid = true;
        return kReplacement;
    }
    return unit;
}

std::size_t EncodeUtf8(char32_t codePoint, unsigned char* out) noexcept
{
    if (codePoint < 0x80) {
        out[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 4;
}

std::size_t EncodeUtf16(char32_t codePoint, char16_t* out) noexcept
{
    if (codePoint < 0x10000) {
        out[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    const char32_t offset = codePoint - 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    return 2;
}

bool Utf8ToUtf16(std::string_view text, std::u16string* out)
{
    // Never more units than bytes; written in place, ASCII one byte at a time.
    out->resize(text.size());
    char16_t* units = out->data();
    std::size_t written = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t pos = 0; pos < text.size();) {
        if (bytes[pos] < 0x80) {
            units[written++] = bytes[pos++];
            continue;
        }
        bool invalid = false;
        const char32_t codePoint = NextUtf8(bytes, text.size(), &pos, &invalid);
        if (invalid) {
            out->clear();
            return false;
        }
        written += EncodeUtf16(codePoint, units + written);
    }
    out->resize(written);
    return true;
}

bool Utf16ToUtf8(std::u16string_view text, std::string* out)
{
    out->clear();
    out->reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        bool invalid = false;
        const char32_t codePoint = NextUtf16(text.data(), text.size(), &pos, &invalid);
        if (invalid) {
            return false;
        }
        unsigned char bytes[4];
        out->append(reinterpret_cast<const char*>(bytes), EncodeUtf8(codePoint, bytes));
    }
    return true;
}

} // namespace corvane::nls
