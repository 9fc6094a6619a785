#include "tests/platform/typelib/typelib_fixture.h"

namespace corvane::test {

using namespace corvane::tlb;

LibraryModel SampleModel()
{
    LibraryModel m;
    m.name = "SAMPLEPROPERTIESLib";
    m.libid = kSampleLibId;
    m.majorVersion = 2;
    m.minorVersion = 0;
    m.helpString = "SampleProperties 2.0 Type Library";

    // A type named, identified and documented the way the server's are.
    const auto type = [](TypeKind kind, std::string name, const char* guid) {
        TypeModel t;
        t.kind = kind;
        t.helpString = name + (kind == TypeKind::CoClass ? " Class" : " Interface");
        t.name = std::move(name);
        ParseGuid(guid, t.guid);
        return t;
    };
    const auto coclass = [&](std::string name, const char* clsid, std::vector<ImplementedInterface> impls) {
        TypeModel t = type(TypeKind::CoClass, std::move(name), clsid);
        t.typeFlags = kTypeFlagCanCreate;
        t.interfaces = std::move(impls);
        return t;
    };
    const auto iface = [&](std::string name, const char* iid, std::vector<FunctionModel> functions) {
        TypeModel t = type(TypeKind::Interface, std::move(name), iid);
        t.functions = std::move(functions);
        return t;
    };

    m.types.push_back(coclass("SampleNameProperty", "{6ED32452-7160-4448-B1FB-10F12841C105}",
                              {{"ISampleNameProperty", kImplTypeFlagDefault}}));
    m.types.push_back(iface("ISampleNameProperty", "{30C0286F-CD50-4C91-86F4-585181A36867}", {}));
    m.types.push_back(coclass("SampleIpAddressProperty", "{09DD9260-DE87-4F98-BBC3-DFF42F612698}",
                              {{"ISampleIpAddressProperty", kImplTypeFlagDefault}, {"ISampleEvents", 0x2}}));
    m.types.push_back(iface("ISampleIpAddressProperty", "{D472E2CC-F476-4CFB-8180-B6093E41CCC9}",
                            {{"IpAddress",
                              0x60010000,
                              InvokeKind::PropertyGet,
                              "property IpAddress",
                              {25, 0},
                              {{"pVal", {19, 1}, kParamFlagOut | kParamFlagRetval}}}}));
    m.types.push_back(iface("ISampleEvents", "{F81AA7D0-F994-4772-AD9A-32BBE1FE7E05}",
                            {{"Changed",
                              0x60020000,
                              InvokeKind::Func,
                              "",
                              {25, 0},
                              {{"name", {8, 0}, kParamFlagIn}, {"value", {12, 2}, kParamFlagIn | kParamFlagOut}}},
                             {"Value",
                              0x60020001,
                              InvokeKind::PropertyPut,
                              "property Value",
                              {25, 0},
                              {{"newValue", {3, 0}, kParamFlagIn}}}}));
    TypeModel derived = iface("ISampleDerived", "{6D5E708C-96E6-4285-9FBC-B78CF3F02193}",
                              {{"Reset", 0x60030000, InvokeKind::Func, "Reset it", {25, 0}, {}}});
    derived.baseInterface = "ISampleEvents";
    derived.typeFlags = kTypeFlagDual | kTypeFlagOleAutomation;
    derived.majorVersion = 1;
    derived.minorVersion = 2;
    m.types.push_back(std::move(derived));
    m.types.push_back(
        coclass("SampleDerived", "{BE660BA1-B585-4390-8EC5-A07EEA607CBB}", {{"ISampleDerived", kImplTypeFlagDefault}}));
    return m;
}

Bytes SampleBytes()
{
    const WriteResult result = WriteTypeLibrary(SampleModel());
    return result.bytes;
}

Bytes CompilerLayout(Bytes b)
{
    const auto size = static_cast<std::uint32_t>(b.size());
    for (std::uint32_t i = 0; i < U32(b, 0x20); ++i) {
        const std::size_t at = SegmentStart(b, 0) + 0x64 * i;
        PutU32(b, at, U32(b, at) | 0x7F0); // bits 4-10 of the kind word
        if (U32(b, at + 0x18) == 0) {
            PutU32(b, at + 0x04, size);
            PutU32(b, at + 0x08, 0xFFFFFFFFu);
            PutU32(b, at + 0x0C, 0xFFFFFFFFu);
        }
    }
    return b;
}

HRESULT LoadFrom(const std::string& path, ComPtr<ITypeLib>& lib)
{
    const std::u16string wide = Widen(path);
    return LoadTypeLib(wide.c_str(), lib.Out());
}

std::uint32_t U32(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

std::uint16_t U16(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

std::size_t SegmentEntry(const Bytes& b, std::size_t index)
{
    return 0x54 + 4 * U32(b, 0x20) + 16 * index;
}

std::size_t SegmentStart(const Bytes& b, std::size_t index)
{
    return U32(b, SegmentEntry(b, index));
}

std::size_t SegmentLength(const Bytes& b, std::size_t index)
{
    return U32(b, SegmentEntry(b, index) + 4);
}

} // namespace corvane::test
