/*
 * Runs a parsed configuration against an in-process host and collects findings, counts and the
 * rewrites that put each accepted line in its normal form. RunConfiguration builds a Runner, whose
 * Run creates a host item per channel and device, attaches one object per key, offers each object
 * its text and reads the value back. Items that are siblings are all prepared before the first is
 * loaded, and all loaded before masters are checked and texts normalised. An accepted flag on each
 * property carries the verdict from loading to normalising. SplitAssignment is the one reader of
 * assignment texts, and ApplyRewrites carries out the collected rewrites on the file text.
 */
#include "host/reference/host_objects.h"
#include "tools/common/tool_text.h"

#include <corvane/core/base_interfaces.h>
#include <corvane/host/reference/configuration_run.h>
#include <corvane/host/reference/reference_host.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/variant.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace corvane::host::reference {
namespace {

using tools::FormatHresult;
using tools::Utf16;
using tools::Utf8;

// The verdict of a status byte: the version-2 objects accept below 128; the
// first build knows only 0 (accepted) and a rejection.
bool Accepts(BYTE status, bool fullInterface) noexcept
{
    return fullInterface ? status < StatusRejectedFirst : status == 0;
}

// The type counts as part of the value: 5 held as VT_UI1 differs from 5 held as VT_UI4. ReadsBack
// and HoldsItsDefault both rest on this comparison.
bool SameValue(const VARIANT& a, const VARIANT& b) noexcept
{
    if (a.vt != b.vt) {
        return false;
    }
    switch (a.vt) {
    case VT_EMPTY:
        return true;
    case VT_BSTR:
        return BstrView(a.bstrVal) == BstrView(b.bstrVal);
    case VT_BOOL:
        // Compared by truth, since any nonzero boolVal means true, not only VARIANT_TRUE.
        return (a.boolVal != 0) == (b.boolVal != 0);
    case VT_I1:
    case VT_UI1:
        // The signed and unsigned forms share storage and the types already match, so equal bits
        // mean equal values.
        return a.bVal == b.bVal;
    case VT_I2:
    case VT_UI2:
        return a.uiVal == b.uiVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return a.ulVal == b.ulVal;
    case VT_R4:
        return a.fltVal == b.fltVal;
    case VT_R8:
        return a.dblVal == b.dblVal;
    default:
        // Arrays and other types compare as different even when identical, which leads the callers
        // to keep the line as written.
        return false;
    }
}

std::string StatusWords(BYTE status)
{
    return "status " + std::to_string(status);
}

// Why an object reached no verdict, in words a configuration's author can act on.
std::string NoVerdictReason(const char* step, HRESULT hr, std::u16string_view key, const HostFacts& facts)
{
    std::string reason = "no verdict: " + std::string(step) + " failed with " + FormatHresult(hr);
    // These three codes mean the class could not be found, so the reason can name the missing
    // component. Other failures carry only the step and its code.
    if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_CLASSSTRING || hr == CO_E_DLLNOTFOUND) {
        if (key == u"ModeAddress") {
            reason += facts.validatorProgId.empty()
                          ? ": the host names no mode-address validator"
                          : ": the mode-address validator \"" + facts.validatorProgId + "\" is not registered";
        } else {
            reason += ": the component it names is not registered";
        }
    }
    return reason;
}

// One key's object on one item. Once attached, base is set, while full stays null for a class that
// offers only the first interface; callers pick the route by testing full. Both point at the same
// object and each holds a reference.
struct LiveProperty {
    const PropertyClass* type = nullptr;
    const PropertyLine* line = nullptr; // null for the item's name
    ComPtr<IHaxMloPropertyBase> base;
    ComPtr<IHaxMloProperty> full;
    bool attached = false;
    // Set by Offer and taken back by ReportUnresolvedMaster. Normalise writes nothing for a line
    // without it.
    bool accepted = false;
};

// Working state for one channel or device. config and host are borrowed, so a device's LiveItem
// must be detached before the channel's children are removed from the host.
struct LiveItem {
    const ItemConfig* config = nullptr;
    HostItem* host = nullptr;
    std::string path;
    std::vector<LiveProperty> properties;
};

// Holds references to its three arguments, which must outlive it. It serves one run, as Run moves
// the result out at the end.
class Runner {
public:
    Runner(const Configuration& configuration, const PropertyCatalogue& catalogue, const RunOptions& options)
        : configuration_(configuration), catalogue_(catalogue), options_(options), host_(configuration.facts)
    {
        // Masks are keyed by the class the catalogue finds, not by the spelling of the key. Two
        // keys that find the same class share one entry, and the one visited later wins.
        for (const auto& [key, mask] : configuration.facts.platformMasks) {
            const PropertyClass* type = catalogue.Find(Utf16(key));
            if (!type) {
                Report(Finding::Kind::Unknown, mask.line, "host", key, "the platform mask names no known property");
                continue;
            }
            masks_[type] = mask.mask;
        }
        // May be null when the catalogue has no such class; Prepare then gives items no name
        // object.
        nameType_ = catalogue.Find(u"MloName");
    }

    RunResult Run()
    {
        // The name table is in place before the first object is created and is removed only after
        // the last Detach.
        InstallNameTable(configuration_.facts);
        std::vector<LiveItem> channels(configuration_.channels.size());
        for (std::size_t i = 0; i < channels.size(); ++i) {
            // Every channel gets its host item and objects before any value is offered, so a check
            // that looks at siblings finds all of them.
            Prepare(nullptr, configuration_.channels[i], {}, &channels[i]);
        }
        for (LiveItem& channel : channels) {
            Load(channel);
        }
        for (LiveItem& channel : channels) {
            // The devices of one channel live while the channel is worked on.
            std::vector<LiveItem> devices(channel.config->children.size());
            for (std::size_t i = 0; i < devices.size(); ++i) {
                Prepare(channel.host, channel.config->children[i], channel.path + "/", &devices[i]);
            }
            // A second pass, so that loading the first device already sees the last one among its
            // siblings.
            for (LiveItem& device : devices) {
                Load(device);
                Progress();
            }
            for (LiveItem& device : devices) {
                // Must come before Normalise: it can take back an acceptance, and a line that lost
                // it gets no rewrite.
                ReportUnresolvedMaster(device);
                Normalise(device);
            }
            // Detach still works through each device's host item, so it has to finish before
            // RemoveChildren.
            for (LiveItem& device : devices) {
                Detach(device);
            }
            host_.RemoveChildren(*channel.host);
            Progress();
        }
        // Channels stay loaded while their devices are worked on, and are normalised and detached
        // only after the last device is gone.
        for (LiveItem& channel : channels) {
            ReportUnresolvedMaster(channel);
            Normalise(channel);
        }
        for (LiveItem& channel : channels) {
            Detach(channel);
        }
        RemoveNameTable();

        // Read after everything is detached, so a reference or registration still counted here is
        // one that an object did not give back.
        result_.notifications = host_.Notifications().size();
        result_.heldReferences = host_.OutstandingReferences();
        result_.registrations = host_.Registrations();
        // Stable, so findings on the same line keep the order in which they were reported.
        std::stable_sort(result_.findings.begin(), result_.findings.end(),
                         [](const Finding& a, const Finding& b) { return a.line < b.line; });
        // Device rewrites are collected before those of the channels. ApplyRewrites walks the text
        // once from the front and skips a rewrite that begins behind its position, so it needs
        // them in order of their start.
        std::sort(result_.rewrites.begin(), result_.rewrites.end(),
                  [](const Rewrite& a, const Rewrite& b) { return a.span.begin < b.span.begin; });
        return std::move(result_);
    }

private:
    void Report(Finding::Kind kind, std::size_t line, const std::string& item, const std::string& key,
                std::string reason, int status = -1, HRESULT hr = S_OK)
    {
        result_.findings.push_back({kind, line, item, key, std::move(reason), status, hr});
    }

    void Progress()
    {
        // With 600 items the callback runs at 256, 512 and 600. The last call comes from the
        // comparison with itemCount.
        ++done_;
        if (options_.progress && (done_ % 256 == 0 || done_ == configuration_.itemCount)) {
            options_.progress(done_, configuration_.itemCount);
        }
    }

    // Creates the item's site and one attached object per key it names.
    void Prepare(HostItem* parent, const ItemConfig& config, const std::string& prefix, LiveItem* item)
    {
        item->config = &config;
        item->path = prefix + config.name;
        item->host = &host_.AddItem(parent, Utf16(config.name), config.followsMaster, config.registerCount);
        item->properties.reserve(config.properties.size() + 1);
        // Maps a class to the index of its first entry in item->properties, which is how a
        // repeated key finds the line that came first.
        std::unordered_map<const PropertyClass*, std::size_t> named;

        // The name takes index 0 and has no line, so it is attached and offered before the item's
        // other properties.
        if (nameType_) {
            LiveProperty name;
            name.type = nameType_;
            item->properties.push_back(std::move(name));
            named[nameType_] = 0;
        }
        for (const PropertyLine& line : config.properties) {
            // Counted before any check, so malformed, unknown and repeated lines are part of the
            // total.
            ++result_.lines;
            std::string key;
            std::string value;
            std::string reason;
            if (!SplitAssignment(line.text, &key, &value, &reason)) {
                // SplitAssignment fills in the key where it got that far; a dash marks a text
                // without one.
                Report(Finding::Kind::Malformed, line.span.line, item->path, key.empty() ? "-" : key, reason);
                continue;
            }
            const PropertyClass* type = catalogue_.Find(Utf16(key));
            if (!type) {
                Report(Finding::Kind::Unknown, line.span.line, item->path, key, "names no known property");
                continue;
            }
            // The index is that of the entry about to be pushed. If the class is already present,
            // emplace changes nothing and the first line stays in force. Comparing classes also
            // catches two spellings that the catalogue resolves to the same class.
            const auto [place, added] = named.emplace(type, item->properties.size());
            if (!added) {
                const LiveProperty& first = item->properties[place->second];
                Report(Finding::Kind::Duplicate, line.span.line, item->path, key,
                       first.line ? "named a second time (first on line " + std::to_string(first.line->span.line) + ")"
                                  : "the item's name is given by its name field");
                continue;
            }
            LiveProperty property;
            property.type = type;
            // Points into the configuration, which must stay unchanged during the run.
            property.line = &line;
            item->properties.push_back(std::move(property));
        }
        for (LiveProperty& property : item->properties) {
            Attach(*item, &property);
        }
    }

    // On a creation failure attached stays false, so Load and Detach pass the property by and the
    // finding reported here is the only one for it.
    void Attach(LiveItem& item, LiveProperty* property)
    {
        const std::string key = Utf8(property->type->keyName);
        const std::size_t line = property->line ? property->line->span.line : item.config->line;
        HRESULT hr = catalogue_.Create(*property->type, &property->base);
        if (Failed(hr)) {
            Report(Finding::Kind::Failed, line, item.path, key, "the object cannot be created: " + FormatHresult(hr),
                   -1, hr);
            return;
        }
        // If the query gives nothing, full stays null and the property is treated like one of the
        // first build, including the stricter status rule in Accepts.
        if (property->type->fullInterface) {
            property->base.As(IID_IHaxMloProperty, &property->full);
        }
        if (property->full) {
            // Number and platform mask are set before Initialize, so the object already has both
            // when it meets its site.
            property->full->SetIndex(static_cast<ULONG>(property->type->number));
            const auto mask = masks_.find(property->type);
            if (mask != masks_.end()) {
                Variant value;
                value.vt = VT_UI2;
                value.uiVal = mask->second;
                property->full->SetAttribute(AttrPlatformMask, &value, nullptr);
            }
        }
        // The object is handed to the host before Initialize, while the item's later properties
        // are still to be attached.
        host_.SetProperty(*item.host, property->type->number, property->base.get());
        // Initialize fails when the default value cannot be validated here;
        // the object is attached all the same and its lines report why.
        property->base->Initialize(ReferenceHost::Site(*item.host));
        property->attached = true;
    }

    void Load(LiveItem& item)
    {
        for (LiveProperty& property : item.properties) {
            if (!property.attached) {
                continue;
            }
            if (property.line) {
                std::string key;
                std::string value;
                std::string reason;
                // The result is not checked because Prepare kept only lines that this same
                // function had split.
                SplitAssignment(property.line->text, &key, &value, &reason);
                Offer(item, &property, key, value, property.line->span.line);
            } else {
                // The name has no assignment text of its own, so its key comes from the class and
                // its value from the item's name field.
                Offer(item, &property, Utf8(property.type->keyName), item.config->name, item.config->line);
            }
        }
    }

    // The host's three steps for one assignment text.
    void Offer(LiveItem& item, LiveProperty* property, const std::string& key, const std::string& valueText,
               std::size_t line)
    {
        Bstr name = Bstr::Copy(Utf16(key));
        Bstr text = Bstr::Copy(Utf16(valueText));
        // The calls take the address of a BSTR. They get these local copies of the pointers, while
        // name and text go on owning the strings.
        BSTR nameArg = name.get();
        BSTR textArg = text.get();
        HRESULT hr = property->base->MatchName(&nameArg);
        // Stricter than the steps below: S_FALSE, a success code, also counts as not matching
        // here.
        if (hr != S_OK) {
            Report(Finding::Kind::Failed, line, item.path, key,
                   "the object does not take its own key: " + FormatHresult(hr), -1, hr);
            return;
        }
        Variant value;
        hr = property->base->ParseAssignment(&nameArg, &textArg, &value);
        if (Failed(hr)) {
            Report(Finding::Kind::Failed, line, item.path, key,
                   NoVerdictReason("reading the value text", hr, property->type->keyName, configuration_.facts), -1,
                   hr);
            return;
        }
        Variant status;
        // Success here means only that the object answered. Whether it took the value stands in
        // status.
        hr = property->full ? property->full->PutValue(&value, &status)
                            : property->base->SetValueAndNotify(&value, &status);
        if (Failed(hr)) {
            Report(Finding::Kind::Failed, line, item.path, key,
                   NoVerdictReason(property->full ? "PutValue" : "SetValueAndNotify", hr, property->type->keyName,
                                   configuration_.facts),
                   -1, hr);
            return;
        }
        // A status that is not a byte cannot be read as a verdict and counts as a rejection.
        const BYTE verdict = status.vt == VT_UI1 ? status.bVal : StatusRejected;
        // Status 1 shows the difference: it passes for an object with the full interface and is a
        // rejection for one without.
        if (!Accepts(verdict, static_cast<bool>(property->full))) {
            std::string reason = "rejected (" + StatusWords(verdict) + ", " +
                                 (property->full ? "PutValue" : "SetValueAndNotify") + " answered " +
                                 FormatHresult(hr) + ")";
            ComPtr<IUnknown> progId;
            // Only objects that offer the ProgID interface get this wording; being asked for it
            // does not change the verdict.
            if (property->base.As(IID_IHaxMloProgIdProperty, &progId) == S_OK) {
                reason += ": the ProgID names no registered class that offers the interface it needs";
            } else if (!property->line) {
                reason =
                    "the host refused the name (" + StatusWords(verdict) + "): a sibling holds it or the host keeps it";
            }
            Report(Finding::Kind::Rejected, line, item.path, key, reason, verdict, hr);
            return;
        }
        property->accepted = true;
        // The item's name is left out of the count, as it is left out of the line total, so the
        // two numbers can be compared.
        if (property->line) {
            ++result_.accepted;
            ReportApplicability(item, *property, key, line);
        }
    }

    // Adds a finding but leaves the acceptance alone: the value was taken and the line is still
    // normalised. Without the full interface, or with a mask that is absent or zero, there is
    // nothing to ask.
    void ReportApplicability(LiveItem& item, const LiveProperty& property, const std::string& key, std::size_t line)
    {
        const auto mask = masks_.find(property.type);
        if (!property.full || mask == masks_.end() || mask->second == 0) {
            return;
        }
        Variant applies;
        Variant unused;
        // Only a clear "false" is reported. A failed call or an answer of another type passes
        // silently.
        if (Succeeded(property.full->GetAttribute(AttrApplicable, 0, &applies, &unused)) && applies.vt == VT_BOOL &&
            !applies.boolVal) {
            Report(Finding::Kind::NotApplicable, line, item.path, key,
                   "does not apply to the configured platform " + std::to_string(configuration_.facts.platform) +
                       " (platform mask " + std::to_string(mask->second) + ")");
        }
    }

    // A follower's master is named by text and resolved among its siblings
    // once they are all loaded; a name that matched none by then leaves the
    // follower without a master, which the object itself accepts.
    void ReportUnresolvedMaster(LiveItem& item)
    {
        if (!item.config->followsMaster) {
            return;
        }
        for (LiveProperty& property : item.properties) {
            if (!property.accepted || !property.line || property.type->number != kMasterNumber) {
                continue;
            }
            std::string key;
            std::string name;
            std::string reason;
            Variant held;
            // An empty name asks for no master and is fine. The finding needs a text that names
            // someone together with a held value of 0 as VT_UI4, which is how the object shows
            // that it found none.
            if (!SplitAssignment(property.line->text, &key, &name, &reason) || name.empty() ||
                Failed(CurrentValue(property, &held)) || held.vt != VT_UI4 || held.ulVal != 0) {
                continue;
            }
            // The flag and the count change together, so accepted lines are counted right and
            // Normalise leaves this one untouched.
            property.accepted = false;
            --result_.accepted;
            Report(Finding::Kind::Rejected, property.line->span.line, item.path, key,
                   "names no master: no item beside it is called \"" + name + "\"");
        }
    }

    // True when a new object of the property's class holds `held`, so that
    // a file without the line reads as the same value.
    bool HoldsItsDefault(const LiveProperty& property, const VARIANT& held)
    {
        ComPtr<IHaxMloPropertyBase> fresh;
        Variant key;
        Variant value;
        Variant status;
        // The new object is never initialised, so it answers without a site and without the values
        // of this item.
        if (Failed(catalogue_.Create(*property.type, &fresh)) || Failed(fresh->GetDefinition(&key, &value, &status))) {
            // Only classes whose value is the host's own cannot say; the
            // host gives that value whatever the file holds.
            return true;
        }
        return SameValue(value, held);
    }

    // The text that format writes for each accepted line.
    void Normalise(LiveItem& item)
    {
        // Works on accepted lines only. A line that cannot be rendered gets a finding and no
        // rewrite, so the file keeps it as written.
        if (!options_.normalise) {
            return;
        }
        for (LiveProperty& property : item.properties) {
            if (!property.line || !property.accepted) {
                continue;
            }
            Rewrite rewrite{property.line->span, {}};
            std::string reason;
            if (!NormalisedText(item, property, &rewrite.text, &reason)) {
                Report(Finding::Kind::Failed, property.line->span.line, item.path, Utf8(property.type->keyName),
                       reason);
                continue;
            }
            // Nothing to do only if both the assignment and its quoting in the file are already in
            // normal form. The text A="1" written in the file as "A=\"1\"" holds the right
            // assignment but is still rewritten, to 'A="1"'.
            if (rewrite.text && *rewrite.text == property.line->text &&
                configuration_.text.compare(rewrite.span.begin, rewrite.span.end - rewrite.span.begin,
                                            TomlString(*rewrite.text)) == 0) {
                continue;
            }
            result_.rewrites.push_back(std::move(rewrite));
        }
    }

    // Objects without the full interface have no GetValue here, so their value is taken from
    // GetDefinition and the key and status that come with it are dropped.
    HRESULT CurrentValue(const LiveProperty& property, VARIANT* value)
    {
        if (property.full) {
            return property.full->GetValue(value);
        }
        Variant key;
        Variant status;
        return property.base->GetDefinition(&key, value, &status);
    }

    // True when reading `text` back gives the value the object holds.
    bool ReadsBack(const LiveProperty& property, const std::string& text, const VARIANT& held)
    {
        // The text is only parsed, not put, so the test does not offer the object a new value.
        std::string key;
        std::string valueText;
        std::string reason;
        if (!SplitAssignment(text, &key, &valueText, &reason)) {
            return false;
        }
        Bstr name = Bstr::Copy(Utf16(key));
        Bstr value = Bstr::Copy(Utf16(valueText));
        BSTR nameArg = name.get();
        BSTR valueArg = value.get();
        Variant read;
        return Succeeded(property.base->ParseAssignment(&nameArg, &valueArg, &read)) && SameValue(read, held);
    }

    // There are three outcomes. True with a text means write that text, true with an empty
    // optional means leave the line out, and false means keep the line and report the reason.
    bool NormalisedText(LiveItem& item, const LiveProperty& property, std::optional<std::string>* out,
                        std::string* reason)
    {
        const std::string key = Utf8(property.type->keyName);
        Bstr text;
        HRESULT hr = property.base->GetAssignmentText(text.Out());
        if (Failed(hr)) {
            *reason = "format cannot render the value: GetAssignmentText failed with " + FormatHresult(hr) +
                      "; kept as written";
            return false;
        }
        Variant held;
        if (Failed(CurrentValue(property, &held))) {
            *reason = "format cannot read the value back; kept as written";
            return false;
        }
        // An empty assignment text is the object's way of saying that it would not store the
        // value.
        if (!text.ok() || text.size() == 0) {
            // Not stored. Keep a value the platform mask hides, and one that
            // differs from a new object's: leaving either out would lose it.
            const auto mask = masks_.find(property.type);
            // Any nonzero mask is enough to keep the line, without asking whether it is the mask
            // that hides the value.
            if ((mask != masks_.end() && mask->second != 0) || !HoldsItsDefault(property, held)) {
                *out = property.line->text;
                return true;
            }
            out->reset();
            return true;
        }
        std::string rendered = Utf8(text.view());
        // The rendered text is used only if parsing it gives the held value with the same type, so
        // formatting cannot change what a file means.
        if (ReadsBack(property, rendered, held)) {
            *out = std::move(rendered);
            return true;
        }
        // Durations that this host reads as millisecond counts are written as one.
        ComPtr<IHaxMloDurationProperty> duration;
        ULONG milliseconds = 0;
        if (property.base.As(IID_IHaxMloDurationProperty, &duration) == S_OK &&
            Succeeded(duration->GetMilliseconds(&milliseconds))) {
            // For a duration of 1500 milliseconds this tries Key="1500", and it too must read back
            // as the held value before it is used.
            std::string counted = key + "=\"" + std::to_string(milliseconds) + "\"";
            if (ReadsBack(property, counted, held)) {
                *out = std::move(counted);
                return true;
            }
        }
        (void)item;
        *reason = "format cannot write " + rendered + " so that it reads back as the same value (host setting 4 is " +
                  std::to_string(configuration_.facts.millisecondForm) + "); kept as written";
        return false;
    }

    // Three steps in a fixed order: terminate every object while all are still known to the item,
    // let the host drop its references, then drop the runner's own. Terminating needs live
    // objects, so the pointers go last.
    void Detach(LiveItem& item)
    {
        for (LiveProperty& property : item.properties) {
            if (property.attached) {
                property.base->Terminate();
            }
        }
        ReferenceHost::ClearProperties(*item.host);
        for (LiveProperty& property : item.properties) {
            property.full.Reset();
            property.base.Reset();
        }
    }

    // These three are borrowed from the caller of RunConfiguration.
    const Configuration& configuration_;
    const PropertyCatalogue& catalogue_;
    const RunOptions& options_;
    // Owns the host items that LiveItem::host points to.
    ReferenceHost host_;
    // Keyed by pointer, so it relies on the catalogue returning the same address for a class on
    // each lookup.
    std::unordered_map<const PropertyClass*, std::uint16_t> masks_;
    const PropertyClass* nameType_ = nullptr;
    RunResult result_;
    std::size_t done_ = 0;
};

} // namespace

const char* KindName(Finding::Kind kind) noexcept
{
    switch (kind) {
    case Finding::Kind::Malformed:
        return "malformed";
    case Finding::Kind::Unknown:
        return "unknown";
    case Finding::Kind::Duplicate:
        return "duplicate";
    case Finding::Kind::Rejected:
        return "rejected";
    case Finding::Kind::Failed:
        return "failed";
    case Finding::Kind::NotApplicable:
        return "not-applicable";
    }
    // Reached only by a value outside the enumeration. The strings are literals, so callers need
    // not copy or free them.
    return "unknown";
}

bool RunResult::HasErrors() const noexcept
{
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.IsError(); });
}

RunResult RunConfiguration(const Configuration& configuration, const PropertyCatalogue& catalogue,
                           const RunOptions& options)
{
    // The temporary Runner lives to the end of this statement, and its result has been moved out
    // by then.
    return Runner(configuration, catalogue, options).Run();
}

// Splits Key="value" at the first equals sign, so a value may hold further ones. Nothing is
// unescaped: A="b"c" gives the value b"c. On failure the key may already be filled in, which lets
// Prepare name it in the finding.
bool SplitAssignment(std::string_view text, std::string* key, std::string* value, std::string* reason)
{
    key->clear();
    value->clear();
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        *reason = "not an assignment text: no equals sign (write Key=\"value\")";
        return false;
    }
    std::string_view name = text.substr(0, equals);
    *key = std::string(name);
    if (name.empty()) {
        *reason = "not an assignment text: no key before the equals sign";
        return false;
    }
    for (char c : name) {
        // Plain ASCII ranges, independent of the locale. A blank is refused too, so Key = "x"
        // fails on the key.
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) {
            *reason = c == '"' ? "not an assignment text: the key holds a quotation mark"
                               : "not an assignment text: the key may hold only letters, digits and '_'";
            return false;
        }
    }
    const std::string_view rest = text.substr(equals + 1);
    // The length test keeps a lone quotation mark from serving as both the opening and the closing
    // one. For "10" the rest has 4 characters and the value is the 2 between the marks.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') {
        *reason = "not an assignment text: the value must stand in double quotation marks right after the equals sign";
        return false;
    }
    *value = std::string(rest.substr(1, rest.size() - 2));
    return true;
}

// Prefers a TOML literal string, where quotation marks and backslashes stand as they are, which
// suits texts of the form Key="value". An apostrophe, a control character other than tab, or DEL
// cannot stand there and forces the escaped form.
std::string TomlString(std::string_view text)
{
    const bool literal = std::none_of(text.begin(), text.end(), [](char c) {
        // The cast matters where char is signed: bytes of multibyte UTF-8 characters would
        // otherwise be negative and look like control characters.
        return c == '\'' || (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
    });
    if (literal) {
        return "'" + std::string(text) + "'";
    }
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Copies the text once, replacing or dropping spans on the way. Spans are offsets into the
// original text, so earlier changes do not shift later ones; "at" marks how much of the original
// has been dealt with.
std::string ApplyRewrites(const std::string& text, const std::vector<Rewrite>& rewrites)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (const Rewrite& rewrite : rewrites) {
        // A span that overlaps one already handled or runs past the end is skipped, and the
        // original text stays there.
        if (rewrite.span.begin < at || rewrite.span.end > text.size()) {
            continue;
        }
        std::size_t begin = rewrite.span.begin;
        std::size_t end = rewrite.span.end;
        if (!rewrite.text) {
            // Leave the element out with its comma; and its line when nothing
            // else stands on it.
            while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) {
                ++end;
            }
            if (end < text.size() && text[end] == ',') {
                // Blanks after the comma go as well, so dropping the first element of ['a', 'b']
                // gives ['b'].
                ++end;
                while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) {
                    ++end;
                }
            }
            std::size_t lineBegin = begin;
            // Stops at "at", so it cannot reach back into text that an earlier rewrite has
            // consumed.
            while (lineBegin > at && (text[lineBegin - 1] == ' ' || text[lineBegin - 1] == '\t')) {
                --lineBegin;
            }
            std::size_t lineEnd = end;
            while (lineEnd < text.size() && (text[lineEnd] == ' ' || text[lineEnd] == '\t')) {
                ++lineEnd;
            }
            const bool startsLine = lineBegin == 0 || text[lineBegin - 1] == '\n';
            // A comment behind the element makes this false. Then only the element and its comma
            // go, and the indentation and the comment stay on their line.
            const bool endsLine = lineEnd == text.size() || text[lineEnd] == '\n' || text[lineEnd] == '\r';
            if (startsLine && endsLine) {
                begin = lineBegin;
                end = lineEnd;
                // A CR LF pair is taken as one line end, so no stray carriage return is left
                // behind.
                if (end < text.size() && text[end] == '\r') {
                    ++end;
                }
                if (end < text.size() && text[end] == '\n') {
                    ++end;
                }
            }
            out.append(text, at, begin - at);
            at = end;
            continue;
        }
        out.append(text, at, begin - at);
        out += TomlString(*rewrite.text);
        at = end;
    }
    // Copies what follows the last rewrite, or the whole text when there was none.
    out.append(text, at, std::string::npos);
    return out;
}

} // namespace corvane::host::reference
