#include "tools/common/tool_text.h"
#include "tools/config/commands.h"

#include <corvane/core/base_interfaces.h>
#include <corvane/host/reference/reference_host.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/safe_array.h>
#include <corvane/platform/variant.h>

#include <cstdio>

namespace corvane::config {
namespace {

using namespace host::reference;
using tools::Utf8;

std::string TypeName(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR:
        return "VT_BSTR";
    case VT_BOOL:
        return "VT_BOOL";
    case VT_UI1:
        return "VT_UI1";
    case VT_UI2:
        return "VT_UI2";
    case VT_UI4:
        return "VT_UI4";
    case VT_I1:
        return "VT_I1";
    case VT_I2:
        return "VT_I2";
    case VT_I4:
        return "VT_I4";
    case VT_INT:
        return "VT_INT";
    case VT_UINT:
        return "VT_UINT";
    case VT_R4:
        return "VT_R4";
    case VT_R8:
        return "VT_R8";
    default:
        return "VARTYPE " + std::to_string(vt);
    }
}

// `text` between `open` and `close`. Appended rather than concatenated:
// g++ 12 at -O3 misreads "x" + text + "y" as an overlapping copy (-Wrestrict).
std::string Enclosed(char open, const std::string& text, char close)
{
    std::string enclosed(1, open);
    enclosed += text;
    enclosed += close;
    return enclosed;
}

// A value as this tool shows it: texts quoted, numbers and switches plain.
std::string ValueText(const VARIANT& value)
{
    switch (value.vt) {
    case VT_BSTR:
        return Enclosed('"', Utf8(BstrView(value.bstrVal)), '"');
    case VT_BOOL:
        return value.boolVal ? "True" : "False";
    case VT_UI1:
        return std::to_string(value.bVal);
    case VT_I1:
        return std::to_string(value.cVal);
    case VT_UI2:
        return std::to_string(value.uiVal);
    case VT_I2:
        return std::to_string(value.iVal);
    case VT_UI4:
    case VT_UINT:
        return std::to_string(value.ulVal);
    case VT_I4:
    case VT_INT:
        return std::to_string(value.lVal);
    default:
        return Enclosed('(', TypeName(value.vt), ')');
    }
}

struct Description {
    nlohmann::json json;
    std::string text;
};

Description Describe(const PropertyCatalogue& catalogue, const PropertyClass& type, ReferenceHost& host, HostItem& item)
{
    nlohmann::json out = {{"key", Utf8(type.keyName)},
                          {"progid", Utf8(type.progId)},
                          {"class", Utf8(type.className)},
                          {"number", type.number}};
    ComPtr<IHaxMloPropertyBase> object;
    const HRESULT hr = catalogue.Create(type, &object);
    if (Failed(hr)) {
        out["error"] = "cannot be created: " + tools::FormatHresult(hr);
        return {out, Utf8(type.keyName) + ": " + out["error"].get<std::string>() + "\n"};
    }
    host.SetProperty(item, type.number, object.get());
    object->Initialize(ReferenceHost::Site(item));
    Variant key;
    Variant value;
    Variant status;
    object->GetDefinition(&key, &value, &status);
    out["type"] = TypeName(value.vt);
    out["default"] = ValueText(value);

    std::string details;
    ComPtr<IHaxMloRangeProperty> range;
    if (object.As(IID_IHaxMloRangeProperty, &range) == S_OK) {
        LONG minimum = 0;
        LONG maximum = 0;
        ULONG vt = 0;
        range->GetRange(&minimum, &maximum, &vt);
        const bool isUnsigned = vt == VT_UI4;
        const std::string low = isUnsigned ? std::to_string(static_cast<ULONG>(minimum)) : std::to_string(minimum);
        const std::string high = isUnsigned ? std::to_string(static_cast<ULONG>(maximum)) : std::to_string(maximum);
        out["range"] = {{"min", low}, {"max", high}};
        details += "  range " + low + " to " + high + "\n";
    }
    ComPtr<IUnknown> marker;
    if (object.As(IID_IHaxMloDurationProperty, &marker) == S_OK) {
        out["kind"] = "duration";
    } else if (object.As(IID_IHaxMloSwitchProperty, &marker) == S_OK) {
        out["kind"] = "switch";
    } else if (object.As(IID_IHaxMloProgIdProperty, &marker) == S_OK) {
        out["kind"] = "progid";
    }

    ComPtr<IHaxMloProperty> full;
    if (type.fullInterface && object.As(IID_IHaxMloProperty, &full) == S_OK) {
        Variant captions;
        Variant values;
        nlohmann::json choices = nlohmann::json::array();
        if (Succeeded(full->GetAttribute(AttrChoices, 0, &captions, &values)) && values.vt == (VT_ARRAY | VT_VARIANT) &&
            captions.vt == (VT_ARRAY | VT_BSTR)) {
            LONG low = 0;
            LONG high = -1;
            SafeArrayGetLBound(values.parray, 1, &low);
            SafeArrayGetUBound(values.parray, 1, &high);
            for (LONG i = low; i <= high; ++i) {
                Variant choice;
                Bstr caption;
                SafeArrayGetElement(values.parray, &i, choice.Out());
                SafeArrayGetElement(captions.parray, &i, caption.Out());
                choices.push_back({{"caption", Utf8(caption.view())}, {"value", ValueText(choice)}});
            }
        }
        out["choices"] = choices;
        if (!choices.empty()) {
            details += "  choices";
            for (const auto& choice : choices) {
                const std::string caption = choice["caption"].get<std::string>();
                // Appended piece by piece: g++ 12 at -O3 takes the chained
                // concatenation for an overlapping copy.
                details += ' ';
                details += choice["value"].get<std::string>();
                if (!caption.empty()) {
                    details += " (";
                    details += caption;
                    details += ')';
                }
            }
            details += "\n";
        }
        Variant applies;
        Variant unused;
        const HRESULT applicable = full->GetAttribute(AttrApplicable, 0, &applies, &unused);
        out["applicable"] = Succeeded(applicable) && applies.vt == VT_BOOL ? nlohmann::json(applies.boolVal != 0)
                                                                           : nlohmann::json(nullptr);
        Variant context;
        Variant file;
        full->GetAttribute(AttrHelpContext, 0, &context, &unused);
        full->GetAttribute(AttrHelpFile, 0, &file, &unused);
        out["help-context"] = context.vt == VT_UINT ? context.uintVal : 0U;
        out["help-file"] = file.vt == VT_BSTR ? Utf8(BstrView(file.bstrVal)) : std::string();
        details += "  applies " +
                   (out["applicable"].is_null() ? std::string("(the host decides)")
                                                : std::string(out["applicable"].get<bool>() ? "yes" : "no")) +
                   ", help context " + std::to_string(out["help-context"].get<unsigned>()) + " in " +
                   out["help-file"].get<std::string>() + "\n";
    }
    object->Terminate();
    ReferenceHost::ClearProperties(item);

    std::string text = Utf8(type.keyName) + "  " + (type.progId.empty() ? "-" : Utf8(type.progId)) + "  (" +
                       Utf8(type.className) + ", property number " + std::to_string(type.number) + ")\n";
    text += "  type " + out["type"].get<std::string>() +
            (out.contains("kind") ? " (" + out["kind"].get<std::string>() + ")" : std::string()) + ", default " +
            out["default"].get<std::string>() + "\n" + details;
    return {out, text};
}

} // namespace

int RunDescribe(const Options& options, const std::vector<std::string>& names)
{
    PropertyCatalogue catalogue;
    if (!LoadCatalogue(options, &catalogue)) {
        return kUsageOrInput;
    }
    std::vector<const PropertyClass*> chosen;
    if (names.empty()) {
        for (const PropertyClass& type : catalogue.classes()) {
            chosen.push_back(&type);
        }
    }
    for (const std::string& name : names) {
        const PropertyClass* type = catalogue.FindByName(tools::Utf16(name));
        if (!type) {
            std::fprintf(stderr, "corvane-config: %s names no class of %s\n", name.c_str(),
                         catalogue.modulePath().c_str());
            return kUsageOrInput;
        }
        chosen.push_back(type);
    }
    // Objects are attached to a host of default facts, so that what they ask
    // the host has an answer.
    HostFacts facts;
    facts.millisecondForm = 200;
    ReferenceHost host(facts);
    HostItem& item = host.AddItem(nullptr, u"describe", false, std::nullopt);
    nlohmann::json report = nlohmann::json::array();
    for (const PropertyClass* type : chosen) {
        Description description = Describe(catalogue, *type, host, item);
        if (options.json) {
            report.push_back(std::move(description.json));
        } else {
            std::printf("%s", description.text.c_str());
        }
    }
    if (options.json) {
        PrintJson(report);
    }
    return kAllAccepted;
}

} // namespace corvane::config
