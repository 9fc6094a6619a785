// The registry-script registrar: replacements, grammar, both modes, and
// scripts from strings, files and module resources.
#include "tests/platform/registry/registry_fixture.h"
#include "tests/platform/resources/test_files.h"
#include "tests/support/text_conversions.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/registrar.h>
#include <corvane/platform/resource.h>

#include <cstring>
#include <vector>

namespace corvane::testing {
namespace {

using test::Env;
using test::Widen;

constexpr const char16_t* kClassKey = u"CLSID\\{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}";

class Registrar : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        ASSERT_EQ(
            CoCreateInstance(CLSID_Registrar, nullptr, CLSCTX_INPROC_SERVER, IID_IRegistrar, registrar_.OutVoid()),
            S_OK);
    }

    HRESULT Register(const char16_t* script) { return registrar_->StringRegister(script); }
    HRESULT Unregister(const char16_t* script) { return registrar_->StringUnregister(script); }

    ComPtr<IRegistrar> registrar_;
};

// A module path with apostrophes reaches the script with each one doubled.
std::u16string Doubled(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text) {
        out.push_back(c);
        if (c == u'\'') {
            out.push_back(c);
        }
    }
    return out;
}

TEST_F(Registrar, AClassScriptRegistersAndUnregistersItsEntries)
{
    const std::u16string module = u"/opt/it's here/CorvaneProperties.dll";
    ASSERT_EQ(registrar_->AddReplacement(u"Module", Doubled(module).c_str()), S_OK);
    const std::u16string moduleDir = Widen(Env("REGISTRAR_TEST_DATA"));
    ASSERT_EQ(registrar_->FileRegister((moduleDir + u"/class.rgs").c_str()), S_OK);

    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Corvane.RegistrarTest.2"), u"RegistrarTest Class");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Corvane.RegistrarTest.2\\CLSID"),
              u"{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Corvane.RegistrarTest\\CurVer"), u"Corvane.RegistrarTest.2");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, kClassKey), u"Caf\u00e9 Class") << "the script is ANSI text";
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, (std::u16string(kClassKey) + u"\\InprocServer32").c_str()), module);
    EXPECT_EQ(
        StringValue(HKEY_CLASSES_ROOT, (std::u16string(kClassKey) + u"\\InprocServer32").c_str(), u"ThreadingModel"),
        u"Both");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, (std::u16string(kClassKey) + u"\\TypeLib").c_str()),
              u"{67AA8532-E791-4907-8A5F-B8FA18288872}");

    ASSERT_EQ(registrar_->FileUnregister((moduleDir + u"/class.rgs").c_str()), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Corvane.RegistrarTest.2"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Corvane.RegistrarTest"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID")) << "NoRemove keeps the key";
}

TEST_F(Registrar, ReplacementsAreFoundFoldingCaseAndPercentPercentIsOnePercent)
{
    ASSERT_EQ(registrar_->AddReplacement(u"MODULE", u"first"), S_OK);
    ASSERT_EQ(registrar_->AddReplacement(u"Module", u"lib"), S_OK);
    ASSERT_EQ(Register(u"HKCR { R = s '%module% at 100%% %Module%' { %MODULE%Key } }"), S_OK);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"R"), u"lib at 100% lib");
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"R\\libKey"));

    ASSERT_EQ(registrar_->ClearReplacements(), S_OK);
    const std::string before = FileText();
    EXPECT_EQ(Register(u"HKCR { S = s '%MODULE%' }"), DISP_E_EXCEPTION);
    EXPECT_EQ(Register(u"HKCR { S = s '100%' }"), DISP_E_EXCEPTION);
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(registrar_->AddReplacement(nullptr, u"x"), E_INVALIDARG);
}

TEST_F(Registrar, TheGrammarsFormsAllWork)
{
    ASSERT_EQ(Register(u"HKEY_CLASSES_ROOT\r\n{\r\n"
                       u"\tnoremove 'NoRemove' = S 'quoted keywords are names'\r\n"
                       u"\tTyped { val Count = d '4000000000' val Bytes = b '00ff1A' val Text = s plain }\r\n"
                       u"\t'it''s' = s 'it''s'\r\n"
                       u"\t{5C0B1E2A-7D41-4C35-9E8A-1F2B3C4D5E01}{ Inner }\r\n"
                       u"}\r\nHKCU { User = s u }\r\n"),
              S_OK);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"NoRemove"), u"quoted keywords are names");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"it's"), u"it's");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Typed", u"Text"), u"plain");
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"{5C0B1E2A-7D41-4C35-9E8A-1F2B3C4D5E01}\\Inner"));
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, u"User"), u"u");

    const auto count = ReadValue(HKEY_CLASSES_ROOT, u"Typed", u"Count");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->type, REG_DWORD);
    DWORD number = 0;
    ASSERT_EQ(count->bytes.size(), sizeof number);
    std::memcpy(&number, count->bytes.data(), sizeof number);
    EXPECT_EQ(number, 4000000000u);
    const auto bytes = ReadValue(HKEY_CLASSES_ROOT, u"Typed", u"Bytes");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->type, REG_BINARY);
    EXPECT_EQ(bytes->bytes, (std::vector<BYTE>{0x00, 0xFF, 0x1A}));
}

class MalformedScript : public Registrar, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(MalformedScript, FailsAndWritesNothing)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Existing", nullptr, u"e"), ERROR_SUCCESS);
    const std::string before = FileText();
    const auto writes = CorvaneRegistryFileWrites();
    EXPECT_EQ(Register(GetParam()), DISP_E_EXCEPTION);
    EXPECT_EQ(Unregister(GetParam()), DISP_E_EXCEPTION);
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(CorvaneRegistryFileWrites(), writes);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedScript,
                         ::testing::Values(u"HKCR { A = s 'a' { B }", u"HKCR { A = s 'a' } }", u"HKCR A", u"HKXX { A }",
                                           u"{ A }", u"HKCR { val A }", u"HKCR { val A = s 'a' { } }",
                                           u"HKCR { A = x 'a' }", u"HKCR { A = d '12z' }",
                                           u"HKCR { A = d '4294967296' }", u"HKCR { A = b 'abc' }",
                                           u"HKCR { A = b 'zz' }", u"HKCR { A = s 'unterminated }", u"HKCR { A = }",
                                           u"HKCR { A = s }", u"HKCR { ForceRemove }", u"HKCR { '' = s 'empty name' }",
                                           u"'HKCR' { A }"));

// HKCR with keys nested `levels` deep, each named k.
std::u16string NestedScript(std::size_t levels)
{
    std::u16string script = u"HKCR {";
    for (std::size_t i = 0; i < levels; ++i) {
        script += i + 1 < levels ? u" k {" : u" k";
    }
    for (std::size_t i = 0; i < levels; ++i) {
        script += u" }";
    }
    return script;
}

TEST_F(Registrar, BlocksNestNoDeeperThanKeysMayLie)
{
    const std::u16string deepest = NestedScript(512);
    HRESULT registered = E_FAIL;
    HRESULT unregistered = E_FAIL;
    bool written = false;
    OnSmallStack([&] {
        registered = Register(deepest.c_str());
        written = KeyExists(HKEY_CLASSES_ROOT, NestedPath(512));
        unregistered = Unregister(deepest.c_str());
    });
    EXPECT_EQ(registered, S_OK);
    EXPECT_TRUE(written);
    EXPECT_EQ(unregistered, S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"k"));

    const auto writes = CorvaneRegistryFileWrites();
    for (const std::size_t levels : {513u, 40000u}) {
        const std::u16string tooDeep = NestedScript(levels);
        EXPECT_EQ(Register(tooDeep.c_str()), DISP_E_EXCEPTION) << levels;
        EXPECT_EQ(Unregister(tooDeep.c_str()), DISP_E_EXCEPTION) << levels;
    }
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"k"));
    EXPECT_EQ(CorvaneRegistryFileWrites(), writes);
}

TEST_F(Registrar, AFailureAfterWritingUndoesEverything)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Existing\\Child", u"Name", u"kept"), ERROR_SUCCESS);
    const std::string before = FileText();
    // Parses, but the last key name is longer than the registry allows.
    const std::u16string script =
        u"HKCR { First = s 'a' ForceRemove Existing = s 'new' { Fresh } " + std::u16string(300, u'x') + u" }";
    EXPECT_EQ(Register(script.c_str()), HresultFromWin32(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(FileText(), before);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"First"));
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Existing\\Child", u"Name"), u"kept");
}

TEST_F(Registrar, ForceRemoveDropsWhatOthersAddedBelowTheKey)
{
    const char16_t* script = u"HKCR { NoRemove CLSID { ForceRemove {X} = s 'x' { InprocServer32 = s 'm' } } }";
    ASSERT_EQ(Register(script), S_OK);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"CLSID\\{X}\\Foreign", nullptr, u"f"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"CLSID\\{X}", u"Extra", u"e"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"CLSID\\{Other}", nullptr, u"o"), ERROR_SUCCESS);
    ASSERT_EQ(Register(script), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{X}\\Foreign"));
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CLSID\\{X}", u"Extra"), std::nullopt);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CLSID\\{X}\\InprocServer32"), u"m");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CLSID\\{Other}"), u"o") << "siblings are not touched";
}

TEST_F(Registrar, UnregisteringKeepsNoRemoveKeysAndKeysOthersAdded)
{
    const char16_t* script = u"HKCR { NoRemove Shared { Mine = s 'm' { Leaf } } Parent { Child { Own } } }";
    ASSERT_EQ(Register(script), S_OK);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Parent\\Child\\Foreign", nullptr, u"f"), ERROR_SUCCESS);
    ASSERT_EQ(Unregister(script), S_OK);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"Shared"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Shared\\Mine"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Parent\\Child\\Own"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"Parent\\Child\\Foreign"));
}

TEST_F(Registrar, UnregisteringWhatWasNeverRegisteredSucceedsAndCreatesNothing)
{
    ASSERT_EQ(Unregister(u"HKCR { NoRemove CLSID { ForceRemove {X} { InprocServer32 { val T = s 'B' } } } P }"), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"P"));
}

TEST_F(Registrar, DeleteRemovesAKeyWhenRegisteringOnly)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Old\\Below", nullptr, u"b"), ERROR_SUCCESS);
    ASSERT_EQ(Register(u"HKCR { Delete Old Delete NeverThere New }"), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Old"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"New"));
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Old", nullptr, u"again"), ERROR_SUCCESS);
    ASSERT_EQ(Unregister(u"HKCR { Delete Old New }"), S_OK);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"Old"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"New"));
}

TEST_F(Registrar, AScriptIsOneRegistryWrite)
{
    std::u16string script = u"HKCR { NoRemove CLSID {";
    for (int i = 0; i < 30; ++i) {
        script += u" ForceRemove 'Class" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                  std::u16string(1, static_cast<char16_t>(u'a' + i / 26)) +
                  u"' = s 'd' { InprocServer32 = s 'm' { val ThreadingModel = s 'Both' } ProgID = s 'p' }";
    }
    script += u" } }";
    const auto writes = CorvaneRegistryFileWrites();
    ASSERT_EQ(Register(script.c_str()), S_OK);
    EXPECT_EQ(CorvaneRegistryFileWrites(), writes + 1);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\ClassDb\\ProgID"));
}

TEST_F(Registrar, ScriptFilesMayCarryAByteOrderMark)
{
    const std::string path = RegistryPath() + ".rgs";
    {
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBFHKCR { Utf8 = s '\xC4\x8D' }";
    }
    ASSERT_EQ(registrar_->FileRegister(Widen(path).c_str()), S_OK);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Utf8"), u"\u010d");
    {
        std::ofstream out(path, std::ios::binary);
        const char16_t text[] = u"\uFEFFHKCR { Wide = s '\u010d' }";
        out.write(reinterpret_cast<const char*>(text), sizeof text - sizeof(char16_t));
    }
    ASSERT_EQ(registrar_->FileRegister(Widen(path).c_str()), S_OK);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Wide"), u"\u010d");
    std::filesystem::remove(path);
    EXPECT_EQ(registrar_->FileRegister(Widen(path).c_str()), HresultFromWin32(ERROR_FILE_NOT_FOUND));
}

TEST_F(Registrar, ResourceScriptsAreReadFromTheModuleFile)
{
    const std::u16string module = Widen(Env("REGISTRAR_TEST_MODULE"));
    ASSERT_EQ(registrar_->AddReplacement(u"MODULE", u"lib''s.so"), S_OK);
    ASSERT_EQ(registrar_->ResourceRegister(module.c_str(), 102, u"REGISTRY"), S_OK);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, (std::u16string(kClassKey) + u"\\InprocServer32").c_str()), u"lib's.so");
    ASSERT_EQ(registrar_->ResourceUnregister(module.c_str(), 102, u"REGISTRY"), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));

    ASSERT_EQ(registrar_->ResourceRegisterSz(module.c_str(), u"#102", u"REGISTRY"), S_OK);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
    ASSERT_EQ(registrar_->ResourceUnregisterSz(module.c_str(), u"#102", u"REGISTRY"), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));

    EXPECT_EQ(registrar_->ResourceRegisterSz(module.c_str(), u"CLASS", u"REGISTRY"),
              HresultFromWin32(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_TRUE(Failed(registrar_->ResourceRegister(module.c_str(), 999, u"REGISTRY")));
    EXPECT_TRUE(Failed(registrar_->ResourceRegister(u"/nonexistent/module.so", 102, u"REGISTRY")));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
}

TEST_F(Registrar, IsAPlainObjectOfItsOwnClass)
{
    ComPtr<IRegistrar> second;
    CorvaneFailAllocationAfter(1, FALSE);
    EXPECT_EQ(CoCreateInstance(CLSID_Registrar, nullptr, CLSCTX_INPROC_SERVER, IID_IRegistrar, second.OutVoid()),
              E_OUTOFMEMORY);
    CorvaneFailAllocationAfter(0, FALSE);
    EXPECT_FALSE(second);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_Registrar, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.OutVoid()),
              S_OK);
    ComPtr<IUnknown> object;
    EXPECT_EQ(factory->CreateInstance(registrar_.get(), IID_IUnknown, object.OutVoid()), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, object.OutVoid()), E_NOINTERFACE);
    EXPECT_EQ(registrar_.As(IID_IClassFactory, &factory), E_NOINTERFACE);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(registrar_.As(IID_IUnknown, &unknown), S_OK);
}

} // namespace
} // namespace corvane::testing
