#include "registry_text.h"

#include "helper_threads.h"
#include "nls/unicode.h"

#include <corvane/platform/hex_digit.h>
#include <corvane/platform/registry.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Wider vectors where the compiler can target them for one function and
// the processor says it has them.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CORVANE_REGISTRY_AVX2 1
#endif

namespace corvane::registry {

namespace {

constexpr std::size_t kHexLineWidth = 76;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Reads a hexadecimal number of 1 to `maxDigits` digits making up all of `s`.
bool ParseHex(std::string_view s, std::size_t maxDigits, std::uint32_t* out)
{
    if (s.empty() || s.size() > maxDigits) {
        return false;
    }
    std::uint32_t v = 0;
    for (char c : s) {
        const int d = HexDigitValue(c);
        if (d < 0) {
            return false;
        }
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    *out = v;
    return true;
}

// The bytes of a text that need a second look: control characters (line
// breaks and tabs among them), bytes from 0x80 up, quotes and backslashes.
// Every byte between two of them is printable ASCII that ends nothing and
// needs no conversion, so one scan of the text, 64 bytes at a time, finds the
// lines, the key names and the quoted texts alike.
class Stops {
public:
    explicit Stops(std::string_view text) noexcept : text_(text) {}

    // The first stop at or after `from`; the text's size when none is left.
    std::size_t Next(std::size_t from) noexcept
    {
        // Mostly in the block the last call looked at or the one after it,
        // from a byte of either. Which of the two holds it varies from line
        // to line, so the step to the next block is taken by selection
        // rather than by a branch.
        const std::size_t offset = from - block_;
        if (offset < 2 * kBlock) {
            const std::size_t shift = offset % kBlock;
            const bool past = offset >= kBlock;
            const std::uint64_t here = past ? 0 : mask_ >> shift;
            const std::uint64_t after = masks_[index_ + 1] & (past ? ~std::uint64_t{0} << shift : ~std::uint64_t{0});
            if ((here | after) != 0) {
                const bool stay = here != 0;
                const std::size_t at = stay ? from + static_cast<std::size_t>(std::countr_zero(here))
                                            : block_ + kBlock + static_cast<std::size_t>(std::countr_zero(after));
                const std::size_t step = stay ? 0 : 1;
                index_ += step;
                block_ += step * kBlock;
                mask_ = stay ? mask_ : masks_[index_];
                return at;
            }
        }
        return NextBlock(from);
    }

private:
    static constexpr std::size_t kBlock = 64;
    // Blocks classified at once: a run of them keeps the vector unit busy
    // with no branch between blocks.
    static constexpr std::size_t kWindow = 32;

    // Kept out of line so that Next stays small enough to inline.
    [[gnu::noinline]] std::size_t NextBlock(std::size_t from) noexcept
    {
        if (from >= text_.size()) {
            return text_.size();
        }
        std::size_t block = from / kBlock;
        if (block - windowFirst_ >= windowCount_) {
            Classify(block);
        }
        std::uint64_t mask = masks_[block - windowFirst_] & (~std::uint64_t{0} << (from % kBlock));
        while (mask == 0) {
            if (++block * kBlock >= text_.size()) {
                return text_.size();
            }
            if (block - windowFirst_ >= windowCount_) {
                Classify(block);
            }
            mask = masks_[block - windowFirst_];
        }
        index_ = block - windowFirst_;
        block_ = block * kBlock;
        mask_ = masks_[index_];
        return block_ + static_cast<std::size_t>(std::countr_zero(mask));
    }

    // Classifies the window of blocks from index `first` on. The entries
    // after its last block read as blocks without stops, so that a step
    // past the window finds none and comes back here.
    void Classify(std::size_t first) noexcept
    {
        windowFirst_ = first;
        const std::size_t start = first * kBlock;
        windowCount_ = std::min(kWindow, (text_.size() - start) / kBlock);
        BlockMasks(text_.data() + start, windowCount_, masks_);
        const std::size_t end = start + windowCount_ * kBlock;
        if (windowCount_ < kWindow && end < text_.size()) {
            // The text's last, partial block: none past the end.
            char tail[kBlock] = {};
            std::memcpy(tail, text_.data() + end, text_.size() - end);
            masks_[windowCount_++] = BlockMask(tail) & ((std::uint64_t{1} << (text_.size() - end)) - 1);
        }
        masks_[windowCount_] = 0;
        masks_[windowCount_ + 1] = 0;
    }

    // The masks of `blocks` whole blocks from `bytes` on, with the widest
    // vectors the processor has.
    static void BlockMasks(const char* bytes, std::size_t blocks, std::uint64_t* masks) noexcept
    {
#if defined(CORVANE_REGISTRY_AVX2)
        static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
        if (avx2) {
            BlockMasksAvx2(bytes, blocks, masks);
            return;
        }
#endif
        for (std::size_t i = 0; i < blocks; ++i) {
            masks[i] = BlockMask(bytes + i * kBlock);
        }
    }

#if defined(CORVANE_REGISTRY_AVX2)
    // The stops of 32 bytes, as BlockMask finds them.
    [[gnu::target("avx2")]] static std::uint32_t HalfMaskAvx2(const char* bytes) noexcept
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        const __m256i stop = _mm256_or_si256(
            _mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), v),
            _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\\'))));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(stop));
    }

    [[gnu::target("avx2")]] static void BlockMasksAvx2(const char* bytes, std::size_t blocks,
                                                       std::uint64_t* masks) noexcept
    {
        for (std::size_t i = 0; i < blocks; ++i) {
            const char* block = bytes + i * kBlock;
            masks[i] = HalfMaskAvx2(block) | std::uint64_t{HalfMaskAvx2(block + 32)} << 32;
        }
    }
#endif

    // One bit per stop of the 64 bytes at `bytes`.
    static std::uint64_t BlockMask(const char* bytes) noexcept
    {
        std::uint64_t mask = 0;
#if defined(__SSE2__)
        for (std::size_t i = 0; i < kBlock; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            // Bytes from 0x80 up compare as negative: below 0x20 as well.
            const __m128i stop = _mm_or_si128(
                _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
            mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(stop))} << i;
        }
#else
        for (std::size_t i = 0; i < kBlock; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') {
                mask |= std::uint64_t{1} << i;
            }
        }
#endif
        return mask;
    }

    std::string_view text_;
    // The block the last answer came from, its stops and its index in the
    // window; the block after it is the entry that follows.
    std::size_t block_ = 0;
    std::uint64_t mask_ = 0;
    std::size_t index_ = 0;
    // The blocks classified last: indexes from windowFirst_ on.
    std::size_t windowFirst_ = 0;
    std::size_t windowCount_ = 0;
    std::uint64_t masks_[kWindow + 2] = {};
};

// The length of the longest common prefix of `a` and `b`.
std::size_t CommonPrefix(std::string_view a, std::string_view b) noexcept
{
    const std::size_t size = std::min(a.size(), b.size());
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data() + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + i));
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        if (same != 0xFFFF) {
            return i + static_cast<std::size_t>(std::countr_zero(~same));
        }
    }
#endif
    for (; std::endian::native == std::endian::little && i + 8 <= size; i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            return i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
        }
    }
    while (i < size && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// The index of the root whose long name `name` is, compared as the store
// compares names, or -1. The long names are upper-case ASCII.
int PlainRoot(std::string_view name) noexcept
{
    for (std::size_t r = 0; r < kRoots.size(); ++r) {
        const std::u16string_view root = kRoots[r].name;
        if (root.size() != name.size()) {
            continue;
        }
        std::size_t i = 0;
        while (i < name.size() && (name[i] >= 'a' && name[i] <= 'z' ? name[i] - 'a' + 'A' : name[i]) == root[i]) {
            ++i;
        }
        if (i == name.size()) {
            return static_cast<int>(r);
        }
    }
    return -1;
}

// The sections of one root in file order: a list linked through
// Section::next, by index.
struct SectionList {
    std::uint32_t first = kNoSection;
    std::uint32_t last = kNoSection;
};
using RootSections = std::array<SectionList, kRoots.size()>;

// Two passes over the same grammar. Checking reads the whole file, refuses
// anything malformed and only notes where each section lies; reading turns
// the value lines of one checked section into values. Both walk the text
// once, from stop to stop.
class Parser {
public:
    // Checks `text`, noting its sections in `sections` and listing them by
    // root; `fileSize` tells how many the whole file may hold.
    Parser(std::string_view text, std::vector<registry::Section>* sections, std::size_t fileSize, std::string* problem)
        : text_(text), stops_(text), sections_(sections), fileSize_(fileSize), problem_(problem)
    {
    }
    // Reads the value lines `text` into `key`.
    Parser(std::string_view text, Key* key) : text_(text), stops_(text), current_(key) {}

    // The sections of each root the check found.
    const RootSections& Roots() const noexcept { return roots_; }

    bool Check()
    {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;
        }
        // Blank lines may stand before the header, nothing else.
        std::string_view line;
        bool sawHeader = false;
        while (!sawHeader && NextLine(&line)) {
            line = Trim(line);
            if (line.empty()) {
                continue;
            }
            if (line != kRegistryHeader) {
                return Fail("the first line is not \"" + std::string(kRegistryHeader) + "\"");
            }
            sawHeader = true;
        }
        return CheckLines();
    }

    // Checks the part of a file from the header line at `from` on. The
    // header line at `header` before it is read first, only for the names
    // the one at `from` shares with it; the sections found are then those
    // the whole file's check finds from `from` on, where that is the header
    // that check meets last before `from`: the caller compares PrimedBody()
    // with the body of the last section before the cut.
    bool CheckFrom(std::size_t header, std::size_t from)
    {
        pos_ = header;
        lineStart_ = header;
        if (!Section()) {
            return false;
        }
        primedBody_ = SectionBody(sections_->back(), text_);
        sections_->clear();
        roots_ = {};
        inSection_ = false;
        pos_ = from;
        return CheckLines();
    }
    std::size_t PrimedBody() const noexcept { return primedBody_; }

    void Read()
    {
        while (BeginLine()) {
            if (!Line()) {
                // Checked text never gets here; the line is passed over.
                pos_ = std::max(pos_, LineBreak(lineStart_) + 1);
            }
        }
    }

private:
    bool CheckLines()
    {
        while (pos_ < text_.size()) {
            // Most lines are told apart by their first byte at once; any
            // other starts the general way.
            switch (text_[pos_]) {
            case '\n':
                lineStart_ = pos_++;
                ++lineNumber_;
                break;
            case '[':
            case '@':
            case '"':
                lineStart_ = pos_;
                ++lineNumber_;
                if (!(text_[pos_] == '[' ? Section() : PlainValueLine() || ValueLine())) {
                    return false;
                }
                break;
            default:
                BeginLine();
                if (!Line()) {
                    return false;
                }
            }
        }
        EndSection(text_.size());
        return true;
    }

    bool Checking() const noexcept { return sections_ != nullptr; }

    // Starts the line at pos_ and moves to its first byte that is not blank;
    // false at the end of the text.
    bool BeginLine() noexcept
    {
        if (pos_ >= text_.size()) {
            return false;
        }
        lineStart_ = pos_;
        ++lineNumber_;
        while (pos_ < text_.size() && IsBlank(text_[pos_])) {
            ++pos_;
        }
        return true;
    }

    // Whether the line's content ends at `at`: its line break, the CR
    // before it, or the end of the text.
    bool AtLineEnd(std::size_t at) const noexcept
    {
        return at >= text_.size() || text_[at] == '\n' ||
               (text_[at] == '\r' && (at + 1 == text_.size() || text_[at + 1] == '\n'));
    }

    // Moves to the next line from the end of this one's content at `at`.
    void FinishLine(std::size_t at) noexcept { pos_ = at < text_.size() && text_[at] == '\r' ? at + 2 : at + 1; }

    std::size_t SkipBlanks(std::size_t at) const noexcept
    {
        while (at < text_.size() && IsBlank(text_[at])) {
            ++at;
        }
        return at;
    }

    // Where the line break at or after `from` is; the text's size when none is.
    std::size_t LineBreak(std::size_t from) noexcept
    {
        std::size_t at = stops_.Next(from);
        while (at < text_.size() && text_[at] != '\n') {
            at = stops_.Next(at + 1);
        }
        return at;
    }

    // Where the content of a line ending at `lineBreak` ends, from `from`
    // on: before a CR at its end and trailing blanks.
    std::size_t ContentEnd(std::size_t from, std::size_t lineBreak) const noexcept
    {
        std::size_t end = lineBreak;
        if (end > from && text_[end - 1] == '\r') {
            --end;
        }
        while (end > from && IsBlank(text_[end - 1])) {
            --end;
        }
        return end;
    }

    // The next line whole, less a CR at its end.
    bool NextLine(std::string_view* line)
    {
        if (pos_ >= text_.size()) {
            return false;
        }
        lineStart_ = pos_;
        ++lineNumber_;
        const std::size_t end = LineBreak(pos_);
        std::string_view l = text_.substr(pos_, end - pos_);
        if (!l.empty() && l.back() == '\r') {
            l.remove_suffix(1);
        }
        pos_ = end + 1;
        *line = l;
        return true;
    }

    // The line from its first byte that is not blank.
    bool Line()
    {
        if (AtLineEnd(pos_)) {
            FinishLine(pos_);
            return true;
        }
        if (text_[pos_] == ';') {
            pos_ = LineBreak(pos_) + 1;
            return true;
        }
        return text_[pos_] == '[' && Checking() ? Section() : ValueLine();
    }

    bool Fail(const std::string& what)
    {
        if (problem_) {
            *problem_ = "line " + std::to_string(lineNumber_) + ": " + what;
        }
        return false;
    }

    // The section before ends where the next one begins.
    void EndSection(std::size_t lineStart)
    {
        if (inSection_) {
            sections_->back().bodyEnd = std::min(lineStart, text_.size());
        }
    }

    // Most headers are printable ASCII names that obey the limits, the line
    // ending right after the ']': those are checked as the walk over their
    // stops finds each name's end. Any other is checked whole.
    //
    // The names it shares with the header before are counted on the way:
    // keys find the sections of one child without reading their names again.
    // Those that end before the first byte that differs are the same bytes
    // at the same depths, checked already, so the walk starts after them.
    bool Section()
    {
        const std::size_t path = pos_ + 1;
        const std::size_t common = CommonPrefix(
            std::string_view(text_.data() + path, std::min(previousPath_.size(), text_.size() - path)), previousPath_);
        if (ends_.empty()) {
            // Room for a name's end at every depth a plain header reaches.
            ends_.resize(kMaxKeyDepth + 1);
        }
        std::size_t depth = 0;
        while (depth < endCount_ && ends_[depth] < common) {
            ++depth;
        }
        endCount_ = depth;
        std::size_t shared = depth;
        int root = depth > 0 ? previousRoot_ : -1;
        std::size_t below = depth > 0 ? path + ends_[0] + 1 : 0;
        std::size_t start = depth > 0 ? path + ends_[depth - 1] + 1 : path;
        // Counts the name at `depth` that ends at `end` when it and every
        // name before it are the previous header's, and notes where it ends.
        const auto endName = [&](std::size_t end) {
            const std::size_t offset = end - path;
            if (shared == depth && offset <= common &&
                (offset == previousPath_.size() || previousPath_[offset] == '\\')) {
                ++shared;
            }
            ends_[endCount_++] = offset;
        };
        std::size_t at = stops_.Next(start);
        for (; at < text_.size() && text_[at] == '\\'; at = stops_.Next(at + 1)) {
            if (!PlainName(start, at, depth, &root, &below)) {
                return WholeSection();
            }
            endName(at);
            ++depth;
            start = at + 1;
        }
        if (at >= text_.size() || text_[at] != '\n' || text_[at - 1] != ']' || at - 1 < start ||
            !PlainName(start, at - 1, depth, &root, &below)) {
            return WholeSection();
        }
        endName(at - 1);
        previousPath_ = std::string_view(text_.data() + path, at - 1 - path);
        return AddSection(root, depth == 0 ? at - 1 : below, at - 1, at + 1, shared);
    }

    // Whether the name from `start` to `end`, `depth` levels below the root,
    // is plainly well-formed; the root's index and where the names below it
    // begin are noted on the way.
    bool PlainName(std::size_t start, std::size_t end, std::size_t depth, int* root, std::size_t* below)
    {
        if (depth > 0) {
            // Not empty and not longer than the limit, in one test.
            return end - start - 1 < kMaxKeyNameLength && depth <= kMaxKeyDepth;
        }
        const std::string_view name(text_.data() + start, end - start);
        // Sections mostly name the root the one before named.
        *root = name == previousRootName_ ? previousRoot_ : PlainRoot(name);
        if (*root < 0) {
            return false;
        }
        previousRootName_ = name;
        previousRoot_ = *root;
        *below = end + 1;
        return true;
    }

    // A header checked whole, each fault reported in the order a reader
    // meets them.
    bool WholeSection()
    {
        // The header's stops up to its line break: backslashes end names;
        // any other but a quote sends its name to the slow check.
        const std::size_t open = pos_;
        marks_.clear();
        std::size_t lineBreak = stops_.Next(open + 1);
        for (; lineBreak < text_.size() && text_[lineBreak] != '\n'; lineBreak = stops_.Next(lineBreak + 1)) {
            if (text_[lineBreak] != '"') {
                marks_.push_back(lineBreak);
            }
        }
        const std::size_t end = ContentEnd(open, lineBreak);
        if (end - open < 2 || text_[end - 1] != ']') {
            return Fail("a section header must end with ']'");
        }
        const std::size_t pathEnd = end - 1;
        if (pathEnd > open + 1 && text_[open + 1] == '-') {
            return Fail("sections that delete keys are not part of a stored registry");
        }
        while (!marks_.empty() && marks_.back() >= pathEnd) {
            marks_.pop_back();
        }
        marks_.push_back(pathEnd); // the last name ends where the path does
        // A backslash byte never stands inside a longer UTF-8 sequence.
        std::size_t depth = 0;
        int root = -1;
        std::size_t below = pathEnd; // where the names below the root begin
        std::size_t start = open + 1;
        bool plain = true; // printable ASCII only
        for (const std::size_t mark : marks_) {
            if (mark != pathEnd && text_[mark] != '\\') {
                plain = false;
                continue;
            }
            const std::string_view name = text_.substr(start, mark - start);
            if (depth == 0) {
                root = name == previousRootName_ ? previousRoot_ : PlainRoot(name);
                if (root < 0 && !SlowRoot(name, &root)) {
                    return false;
                }
                previousRootName_ = name;
                previousRoot_ = root;
                below = std::min(mark + 1, pathEnd);
            } else if (!plain || name.empty() || name.size() > kMaxKeyNameLength || depth > kMaxKeyDepth) {
                if (!nls::Utf8ToUtf16(name, &name_)) {
                    return Fail("the key path is not valid UTF-8");
                }
                if (!CheckKeyName(name_, depth)) {
                    return false;
                }
            }
            ++depth;
            start = mark + 1;
            plain = true;
        }
        previousPath_ = {};
        return AddSection(root, below, pathEnd, lineBreak + 1, 0);
    }

    // Notes the checked header's section under `root`: its names below the
    // root from `below` to `pathEnd`, its body from `body` on, and how many
    // of its names the header before has too. Part of every header's fast
    // path, so made there rather than called.
    [[gnu::always_inline]] bool AddSection(int root, std::size_t below, std::size_t pathEnd, std::size_t body,
                                           std::size_t shared)
    {
        pos_ = body;
        EndSection(lineStart_);
        std::vector<registry::Section>& sections = *sections_;
        if (sections.empty()) {
            // Sections are rarely shorter than this (a header and a line or
            // two), so the list seldom moves while it grows; room it does
            // not use is never touched. Room left from an earlier, much
            // larger file is given back.
            const std::size_t expected = fileSize_ / 64 + 16;
            if (sections.capacity() / 2 > expected) {
                sections = std::vector<registry::Section>();
            }
            sections.reserve(expected);
        }
        if (sections.size() >= kNoSection) {
            throw std::bad_alloc();
        }
        body = std::min(body, text_.size());
        const auto index = static_cast<std::uint32_t>(sections.size());
        sections.push_back({below, pathEnd, body, kNoSection, 0, static_cast<std::uint16_t>(shared)});
        SectionList& list = roots_[static_cast<std::size_t>(root)];
        if (list.first == kNoSection) {
            list.first = index;
        } else {
            sections[list.last].next = index;
        }
        list.last = index;
        inSection_ = true;
        return true;
    }

    // The root `name` names when it is not a root's long name in plain ASCII.
    bool SlowRoot(std::string_view name, int* root)
    {
        if (!nls::Utf8ToUtf16(name, &name_)) {
            return Fail("the key path is not valid UTF-8");
        }
        *root = FindRoot(name_);
        if (*root < 0 || FoldCompare(name_, kRoots[static_cast<std::size_t>(*root)].name) != 0) {
            return Fail("unknown root key");
        }
        return true;
    }

    // The limits of the key `name`, `depth` levels below the root.
    bool CheckKeyName(std::u16string_view name, std::size_t depth)
    {
        if (name.empty() || !IsStorableName(name)) {
            return Fail("the key path has an empty or unusable component");
        }
        if (name.size() > kMaxKeyNameLength) {
            return Fail("a key name is longer than " + std::to_string(kMaxKeyNameLength) + " characters");
        }
        if (depth > kMaxKeyDepth) {
            return Fail("the key path is deeper than " + std::to_string(kMaxKeyDepth) + " levels");
        }
        return true;
    }

    // A quoted text starting at text_[*at] == '"'; *at is left after the
    // closing quote, which stands before the line break. `out` receives the
    // text when reading, and when checking a text that is not plain; `plain`
    // tells whether it was (then `units` is its length).
    bool Quoted(std::size_t* at, std::u16string* out, bool* plain, std::size_t* units)
    {
        const std::size_t open = *at;
        std::size_t escapes = 0;
        bool simple = true;
        std::size_t i = stops_.Next(open + 1);
        for (;; i = stops_.Next(i)) {
            if (i >= text_.size() || text_[i] == '\n') {
                return Fail("a quoted text is not closed");
            }
            const char c = text_[i];
            if (c == '"') {
                break;
            }
            if (c == '\\') {
                if (i + 1 >= text_.size() || (text_[i + 1] != '\\' && text_[i + 1] != '"')) {
                    return Fail("only \\\\ and \\\" may follow a backslash in a quoted text");
                }
                ++escapes;
                i += 2;
                continue;
            }
            simple = simple && c == '\t';
            ++i;
        }
        std::string_view body = text_.substr(open + 1, i - open - 1);
        *at = i + 1;
        *plain = simple;
        *units = body.size() - escapes;
        if (simple && Checking()) {
            return true;
        }
        if (escapes > 0) {
            raw_.clear();
            for (std::size_t j = 0; j < body.size(); ++j) {
                j += body[j] == '\\' ? 1 : 0;
                raw_.push_back(body[j]);
            }
            body = raw_;
        }
        if (!nls::Utf8ToUtf16(body, out)) {
            return Fail("a quoted text is not valid UTF-8");
        }
        return true;
    }

    // A hex byte list; `bytes` is null when checking.
    bool HexBytes(std::string_view list, std::vector<BYTE>* bytes)
    {
        std::string_view part = Trim(list);
        std::string_view rest = part;
        if (!part.empty() && part.back() == '\\') {
            joined_.clear();
            while (!part.empty() && part.back() == '\\') {
                joined_.append(part.substr(0, part.size() - 1));
                std::string_view next;
                if (!NextLine(&next)) {
                    return Fail("a continued hex list ends the file");
                }
                part = Trim(next);
            }
            joined_.append(part);
            rest = Trim(joined_);
        }
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            std::uint32_t byte = 0;
            if (!ParseHex(Trim(rest.substr(0, comma)), 2, &byte)) {
                return Fail("a hex list holds something other than hex byte pairs");
            }
            if (bytes) {
                bytes->push_back(static_cast<BYTE>(byte));
            }
            if (comma == std::string_view::npos) {
                break;
            }
            rest = Trim(rest.substr(comma + 1));
        }
        return true;
    }

    // Most value lines of a file are a name and a text in quotes holding
    // printable ASCII alone, nothing between them but '=': those pass with a
    // look at their quotes and nothing else. True when the line was one (and
    // is passed); false leaves it to ValueLine, which reports any fault.
    bool PlainValueLine() noexcept
    {
        std::size_t at = pos_;
        if (!inSection_) {
            return false;
        }
        if (text_[at] == '"') {
            const std::size_t close = stops_.Next(at + 1);
            if (close >= text_.size() || text_[close] != '"' || close == at + 1 ||
                close - at - 1 > kMaxValueNameLength) {
                return false;
            }
            at = close;
        }
        // The name's end (its closing quote, or the '@'), then ="...".
        if (at + 2 >= text_.size() || text_[at + 1] != '=' || text_[at + 2] != '"') {
            return false;
        }
        const std::size_t close = stops_.Next(at + 3);
        if (close + 1 >= text_.size() || text_[close] != '"' || text_[close + 1] != '\n') {
            return false;
        }
        pos_ = close + 2;
        return true;
    }

    // A value line from its first byte that is not blank.
    bool ValueLine()
    {
        if (Checking() && !inSection_) {
            return Fail("a value stands before the first section");
        }
        std::u16string name;
        std::size_t at = pos_;
        bool plain = false;
        std::size_t units = 0;
        if (text_[at] == '@') {
            ++at;
        } else if (text_[at] == '"') {
            if (!Quoted(&at, &name, &plain, &units)) {
                return false;
            }
            if (!plain) {
                units = name.size();
            }
            if (units == 0 || (!plain && !IsStorableName(name))) {
                return Fail("a value name is empty or unusable");
            }
            if (units > kMaxValueNameLength) {
                return Fail("a value name is longer than " + std::to_string(kMaxValueNameLength) + " characters");
            }
        } else {
            return Fail("expected a section, a value or a comment");
        }
        at = SkipBlanks(at);
        if (at >= text_.size() || text_[at] != '=') {
            return Fail("expected '=' after the value name");
        }
        at = SkipBlanks(at + 1);
        DWORD type = REG_SZ;
        std::vector<BYTE> bytes;
        if (at < text_.size() && text_[at] == '"') {
            std::u16string& text = quoted_;
            if (!Quoted(&at, &text, &plain, &units)) {
                return false;
            }
            at = SkipBlanks(at);
            if (!AtLineEnd(at)) {
                return Fail("unexpected text after a quoted value");
            }
            FinishLine(at);
            if (!Checking()) {
                bytes.resize((text.size() + 1) * sizeof(char16_t));
                std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
                std::memset(bytes.data() + text.size() * sizeof(char16_t), 0, sizeof(char16_t));
            }
        } else {
            const std::size_t lineBreak = LineBreak(at);
            const std::string_view rest = text_.substr(at, ContentEnd(at, lineBreak) - at);
            pos_ = lineBreak + 1;
            if (rest.substr(0, 6) == "dword:") {
                std::uint32_t v = 0;
                if (!ParseHex(rest.substr(6), 8, &v)) {
                    return Fail("a dword value needs 1 to 8 hex digits");
                }
                type = REG_DWORD;
                if (!Checking()) {
                    bytes.resize(sizeof v);
                    std::memcpy(bytes.data(), &v, sizeof v);
                }
            } else if (rest.substr(0, 4) == "hex:") {
                type = REG_BINARY;
                if (!HexBytes(rest.substr(4), Checking() ? nullptr : &bytes)) {
                    return false;
                }
            } else if (rest.substr(0, 4) == "hex(") {
                const std::size_t close = rest.find("):");
                if (close == std::string_view::npos || !ParseHex(rest.substr(4, close - 4), 8, &type)) {
                    return Fail("a hex(type) value needs a hex type number");
                }
                if (!HexBytes(rest.substr(close + 2), Checking() ? nullptr : &bytes)) {
                    return false;
                }
            } else {
                return Fail("a value must be a quoted text, dword: or hex:");
            }
        }
        if (!Checking()) {
            current_->SetValue(std::move(name), type, std::move(bytes));
        }
        return true;
    }

    std::string_view text_;
    Stops stops_;
    std::vector<registry::Section>* sections_ = nullptr; // null when reading
    std::size_t fileSize_ = 0;
    RootSections roots_;
    std::size_t primedBody_ = 0;
    std::string* problem_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t lineStart_ = 0;
    int lineNumber_ = 0;
    bool inSection_ = false;
    std::string_view previousRootName_;
    int previousRoot_ = -1;
    std::string_view previousPath_; // the previous header's names when it was plain
    Key* current_ = nullptr;
    // Where each name of the previous header ends, from its path's start,
    // when it was plain: the first endCount_ entries.
    std::vector<std::size_t> ends_;
    std::size_t endCount_ = 0;
    // Buffers reused from line to line.
    std::vector<std::size_t> marks_;
    std::u16string name_;
    std::string raw_;
    std::u16string quoted_;
    std::string joined_;
};

// Appends `text` between quotes as UTF-8, a backslash before each backslash
// and quote, in one pass. False, with `out` as it was, when the text cannot
// stand between quotes: a control character other than a tab, or a lone
// surrogate.
bool AppendQuoted(std::u16string_view text, std::string* out)
{
    const std::size_t mark = out->size();
    out->push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0x80) {
            if (c == u'\\' || c == u'"') {
                out->push_back('\\');
            }
            out->push_back(static_cast<char>(c));
            continue;
        }
        char32_t codePoint = c;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            codePoint = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if ((c < 0x20 && c != u'\t') || (c >= 0xD800 && c <= 0xDFFF)) {
            out->resize(mark);
            return false;
        }
        unsigned char bytes[4];
        out->append(reinterpret_cast<const char*>(bytes), nls::EncodeUtf8(codePoint, bytes));
    }
    out->push_back('"');
    return true;
}

// Appends a REG_SZ value quoted when it can stand between quotes: one
// terminator at the end, nothing unprintable before it. `text` is room the
// caller lends for the value's units.
bool AppendQuotedText(const std::vector<BYTE>& data, std::u16string* text, std::string* out)
{
    if (data.size() < 2 || data.size() % 2 != 0) {
        return false;
    }
    text->resize(data.size() / 2);
    std::memcpy(text->data(), data.data(), data.size());
    return text->back() == u'\0' && AppendQuoted(std::u16string_view(*text).substr(0, text->size() - 1), out);
}

void AppendHex(std::string_view prefix, const std::vector<BYTE>& data, std::string* out)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::size_t lastBreak = out->rfind('\n');
    std::size_t lineStart = lastBreak == std::string::npos ? 0 : lastBreak + 1;
    out->append(prefix);
    for (std::size_t i = 0; i < data.size(); ++i) {
        out->push_back(kDigits[data[i] >> 4]);
        out->push_back(kDigits[data[i] & 0xF]);
        if (i + 1 < data.size()) {
            out->push_back(',');
            if (out->size() - lineStart > kHexLineWidth) {
                out->append("\\\n  ");
                lineStart = out->size() - 2;
            }
        }
    }
}

// The value's data as the file writes it: quoted text, dword: or hex.
void AppendData(const Value& value, std::u16string* scratch, std::string* out)
{
    if (value.type == REG_SZ && AppendQuotedText(value.data, scratch, out)) {
        return;
    }
    if (value.type == REG_DWORD && value.data.size() == sizeof(std::uint32_t)) {
        std::uint32_t v = 0;
        std::memcpy(&v, value.data.data(), sizeof v);
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", v);
        out->append(digits);
    } else if (value.type == REG_BINARY) {
        AppendHex("hex:", value.data, out);
    } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
        AppendHex(prefix, value.data, out);
    }
}

void AppendSection(const std::string& path, const Key& key, std::u16string* scratch, std::string* out)
{
    out->append("[").append(path).append("]\n");
    for (const Value& value : key.values()) {
        if (value.name.empty()) {
            out->push_back('@');
        } else {
            AppendQuoted(value.name, out); // value names are always storable
        }
        out->push_back('=');
        AppendData(value, scratch, out);
        out->push_back('\n');
    }
    out->push_back('\n');
}

// Every key below `root` in pre-order, each after its parent. The walk keeps
// its own stack, so a deep tree costs heap, not the thread's stack.
void AppendRoot(const Key& root, std::string path, std::string* out)
{
    std::u16string scratch;
    if (!root.values().empty()) {
        AppendSection(path, root, &scratch, out);
    }
    struct Level {
        Children::const_iterator next;
        Children::const_iterator end;
        std::size_t pathLength;
    };
    std::vector<Level> levels;
    levels.push_back({root.children().begin(), root.children().end(), path.size()});
    std::string name;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.end) {
            levels.pop_back();
            continue;
        }
        const auto& [childName, child] = *level.next++;
        path.resize(level.pathLength);
        nls::Utf16ToUtf8(childName, &name);
        path.append("\\").append(name);
        AppendSection(path, child, &scratch, out);
        if (!child.children().empty()) {
            levels.push_back({child.children().begin(), child.children().end(), path.size()});
        }
    }
}

// A large file is checked in parts on several threads, every part from a
// header line up to the next part's: a part's lines then read alone as they
// do in the whole file, save a continued hex list at its end, which fails
// its part. Any part that fails sends the file to the one-thread check,
// which answers as before.
struct Part {
    std::size_t header = 0; // the header line before `begin`
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<Section> sections; // the first part's are the file's own
    RootSections roots;
    std::size_t primedBody = 0; // where the body of `header` begins
    bool ok = false;
};
constexpr std::size_t kMaxParts = 16;

// The first line start from `from` on whose line begins with '[', or npos.
std::size_t NextBracketLine(std::string_view text, std::size_t from) noexcept
{
    const std::size_t at = text.find("\n[", from == 0 ? 0 : from - 1);
    return at == std::string_view::npos ? at : at + 1;
}

// Cuts `text` into parts of about the same size; their count.
std::size_t CutParts(std::string_view text, CheckSplit split, std::array<Part, kMaxParts>* parts) noexcept
{
    const std::size_t wanted =
        std::min({split.maxParts, kMaxParts, text.size() / std::max<std::size_t>(split.minPartBytes, 1)});
    std::size_t count = 1;
    for (std::size_t i = 1; i < wanted; ++i) {
        const std::size_t header =
            NextBracketLine(text, std::max(i * (text.size() / wanted), (*parts)[count - 1].begin));
        const std::size_t begin = header == std::string_view::npos ? header : NextBracketLine(text, header + 1);
        if (begin == std::string_view::npos) {
            break;
        }
        (*parts)[count - 1].end = begin;
        (*parts)[count].header = header;
        (*parts)[count].begin = begin;
        ++count;
    }
    (*parts)[count - 1].end = text.size();
    return count;
}

// Checks a part after the first into its own sections.
void CheckPart(std::string_view text, Part* part) noexcept
{
    try {
        Parser parser(text.substr(0, part->end), &part->sections, part->end - part->begin, nullptr);
        part->ok = parser.CheckFrom(part->header, part->begin);
        part->roots = parser.Roots();
        part->primedBody = parser.PrimedBody();
    } catch (const std::bad_alloc&) {
        part->ok = false; // the whole file's check meets the shortage again, or not
    }
}

// Appends the sections of `part` to `sections` and its lists to `roots`.
void Join(const Part& part, std::vector<Section>* sections, RootSections* roots)
{
    const auto base = static_cast<std::uint32_t>(sections->size());
    if (part.sections.size() > kNoSection - base) {
        throw std::bad_alloc();
    }
    for (Section section : part.sections) {
        section.next = section.next == kNoSection ? kNoSection : section.next + base;
        sections->push_back(section);
    }
    for (std::size_t r = 0; r < kRoots.size(); ++r) {
        const SectionList& list = part.roots[r];
        SectionList& all = (*roots)[r];
        if (list.first == kNoSection) {
            continue;
        }
        if (all.first == kNoSection) {
            all.first = list.first + base;
        } else {
            (*sections)[all.last].next = list.first + base;
        }
        all.last = list.last + base;
    }
}

// Checks `text` in parts on several threads into `sections` and `roots`;
// false when it is too small to cut or a part failed, `sections` then
// holding nothing of use.
bool CheckInParts(std::string_view text, CheckSplit split, std::vector<Section>* sections, RootSections* roots)
{
    std::array<Part, kMaxParts> parts;
    const std::size_t count = CutParts(text, split, &parts);
    if (count < 2) {
        return false;
    }
    // Threads take the parts one at a time, so that a thread that runs
    // slowly holds up no more than the part it has.
    const auto checkPart = [&](std::size_t i) noexcept {
        if (i > 0) {
            CheckPart(text, &parts[i]);
            return;
        }
        try {
            // A first part with a section met the file's first line.
            Parser first(text.substr(0, parts[0].end), sections, text.size(), nullptr);
            parts[0].ok = first.Check() && !sections->empty();
            *roots = first.Roots();
        } catch (const std::bad_alloc&) {
            parts[0].ok = false;
        }
    };
    RunInParts(count, std::min(split.threads, count) - 1, checkPart);
    // Each part counted the names its first header shares with the header
    // before as the whole file's check does where that header is the last
    // section's before the cut.
    for (std::size_t i = 0; i < count; ++i) {
        const Section* before = i == 0 ? nullptr : i == 1 ? &sections->back() : &parts[i - 1].sections.back();
        if (!parts[i].ok || (before && SectionBody(*before, text) != parts[i].primedBody)) {
            return false;
        }
    }
    for (std::size_t i = 1; i < count; ++i) {
        Join(parts[i], sections, roots);
    }
    return true;
}

} // namespace

bool IsStorableName(std::u16string_view name) noexcept
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        // Most units are neither controls nor surrogates: one test passes them.
        if (c >= 0x20 && (c < 0xD800 || c > 0xDFFF)) {
            continue;
        }
        if (c == u'\t') {
            continue;
        }
        if (c < 0xD800 || c > 0xDBFF || i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) {
            return false;
        }
        ++i;
    }
    return true;
}

bool LoadRegistryText(FileBytes&& text, Tree* tree, std::string* problem)
{
    auto source = std::make_unique<Source>();
    source->text = std::move(text);
    return LoadRegistryText(std::move(source), tree, problem);
}

bool LoadRegistryText(std::unique_ptr<Source> source, Tree* tree, std::string* problem)
{
    // Only a file that can be cut asks how many threads there are: the
    // answer costs a look at the system, more than a small file's check.
    const bool large = source->text.view().size() >= 2 * kMinPartBytes;
    return LoadRegistryText(std::move(source), tree, problem,
                            CheckSplit{kMinPartBytes, kMaxParts, large ? PartThreads() : 1});
}

bool LoadRegistryText(std::unique_ptr<Source> source, Tree* tree, std::string* problem, CheckSplit split)
{
    const std::string_view text = source->text.view();
    RootSections roots;
    if (!CheckInParts(text, split, &source->sections, &roots)) {
        source->sections.clear();
        Parser parser(text, &source->sections, text.size(), problem);
        if (!parser.Check()) {
            return false;
        }
        roots = parser.Roots();
    }
    for (std::size_t r = 0; r < kRoots.size(); ++r) {
        if (roots[r].first != kNoSection) {
            tree->roots[r].DeferRun(source.get(), roots[r].first, roots[r].last);
        }
    }
    tree->source = std::move(source);
    return true;
}

void ReadSectionValues(std::string_view body, Key* key)
{
    Parser(body, key).Read();
}

std::string FormatRegistryText(const Tree& tree)
{
    std::string out(kRegistryHeader);
    out.append("\n\n");
    for (std::size_t i = 0; i < kRoots.size(); ++i) {
        std::string path;
        nls::Utf16ToUtf8(kRoots[i].name, &path);
        AppendRoot(tree.roots[i], std::move(path), &out);
    }
    return out;
}

} // namespace corvane::registry
