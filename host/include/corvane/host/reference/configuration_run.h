// Running a configuration through the real property objects, as a host
// loads one: per item one object for each key it names, attached to the
// item's site, each assignment text offered with MatchName, ParseAssignment
// and PutValue (SetValueAndNotify for objects of the first build), then
// detached and released. The run reports every line that is not accepted
// and, on request, the normalised text of every accepted line.
#pragma once

#include <corvane/host/reference/configuration.h>
#include <corvane/host/reference/property_catalogue.h>
#include <corvane/platform/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::host::reference {

struct Finding {
    enum class Kind {
        Malformed,    // not an assignment text
        Unknown,      // names no known property
        Duplicate,    // names a property the item already named
        Rejected,     // the object rejected the value (status 128 and above)
        Failed,       // the object reached no verdict (a failing HRESULT)
        NotApplicable // accepted, but does not apply to the configured platform
    };
    Kind kind = Kind::Rejected;
    std::size_t line = 0;
    std::string item; // the item's path, "Line1/PLC-A"
    std::string key;
    std::string reason;
    int status = -1; // the status byte, when there is one
    HRESULT hr = S_OK;

    bool IsError() const noexcept { return kind != Kind::NotApplicable; }
};
const char* KindName(Finding::Kind kind) noexcept;

// How format changes the file: the bytes in [begin, end) become `text`
// (nothing: the line is left out).
struct Rewrite {
    SourceSpan span;
    std::optional<std::string> text;
};

struct RunOptions {
    bool normalise = false; // collect rewrites for format
    // Called now and then with the items done and the items in all.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

struct RunResult {
    std::vector<Finding> findings; // in line order
    std::vector<Rewrite> rewrites; // in file order
    std::size_t lines = 0;         // assignment texts offered
    std::size_t accepted = 0;
    std::size_t notifications = 0;
    LONG heldReferences = 0; // host references still held at the end (0)
    LONG registrations = 0;  // objects still registered with host object 22 (0)
    bool HasErrors() const noexcept;
};

RunResult RunConfiguration(const Configuration& configuration, const PropertyCatalogue& catalogue,
                           const RunOptions& options);

// The file with the rewrites applied.
std::string ApplyRewrites(const std::string& text, const std::vector<Rewrite>& rewrites);

// An assignment text split the way the host splits it: the key before the
// equals sign, the value text between the quotation marks. False with the
// reason when the text is not of that form.
bool SplitAssignment(std::string_view text, std::string* key, std::string* value, std::string* reason);

// A text as a TOML string: literal where it can be, else basic with escapes.
std::string TomlString(std::string_view text);

} // namespace corvane::host::reference
