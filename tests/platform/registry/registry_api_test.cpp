// Keys, values, paths, handles and access rights of the Reg* functions.
#include "tests/platform/registry/registry_fixture.h"

#include <corvane/platform/alloc.h>

#include <cstring>

namespace corvane::testing {
namespace {

using RegistryApi = RegistryTest;

TEST_F(RegistryApi, CreatedKeysAndValuesReadBackFoldingCase)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Corvane.Test\\CLSID", nullptr, u"{x}"), ERROR_SUCCESS);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"CORVANE.test\\clsid"), u"{x}");
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"corvane.TEST", u"Mode", u"Both"), ERROR_SUCCESS);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Corvane.Test", u"MODE"), u"Both");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Corvane.Test"), std::nullopt) << "no default value was set";

    // The key keeps the spelling it was created with.
    RegKey root;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"", 0, KEY_READ, root.Out()), ERROR_SUCCESS);
    char16_t name[64];
    DWORD length = 64;
    ASSERT_EQ(RegEnumKeyExW(root.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, length), u"Corvane.Test");
}

TEST_F(RegistryApi, CreateReportsWhetherTheKeyIsNew)
{
    RegKey key;
    DWORD disposition = 0;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, u"A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, u"a\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

struct PathCase {
    const char16_t* path;
    LONG expected;
};

class RegistryPaths : public RegistryTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(RegistryPaths, OpenAndCreateAnswerTheDocumentedError)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"A\\B", nullptr, u"v"), ERROR_SUCCESS);
    const PathCase& c = GetParam();
    RegKey key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, c.path, 0, KEY_READ, key.Out()), c.expected);
    if (c.expected != ERROR_SUCCESS) {
        EXPECT_FALSE(key);
        EXPECT_EQ(
            RegCreateKeyExW(HKEY_CLASSES_ROOT, c.path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr),
            c.expected);
        EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, c.path), c.expected);
    }
}

const std::u16string kLongName(256, u'x');
const std::u16string kTooDeep = NestedPath(513);

INSTANTIATE_TEST_SUITE_P(Cases, RegistryPaths,
                         ::testing::Values(PathCase{u"A\\B", ERROR_SUCCESS}, PathCase{u"a\\b", ERROR_SUCCESS},
                                           PathCase{u"", ERROR_SUCCESS}, PathCase{nullptr, ERROR_SUCCESS},
                                           PathCase{u"A\\\\B", ERROR_BAD_PATHNAME},
                                           PathCase{u"\\A\\B", ERROR_BAD_PATHNAME},
                                           PathCase{u"A\\B\\", ERROR_BAD_PATHNAME}, PathCase{u"\\", ERROR_BAD_PATHNAME},
                                           PathCase{u"A\\line\nbreak", ERROR_INVALID_PARAMETER},
                                           PathCase{kLongName.c_str(), ERROR_INVALID_PARAMETER},
                                           PathCase{kTooDeep.c_str(), ERROR_INVALID_PARAMETER}));

TEST_F(RegistryApi, DepthAndValueNameLimitsHoldAtTheirEdges)
{
    RegKey deepest;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, NestedPath(512).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              deepest.Out(), nullptr),
              ERROR_SUCCESS);
    // The handle's own levels count: one more below the deepest key is too many.
    RegKey beyond;
    EXPECT_EQ(RegCreateKeyExW(deepest.get(), u"k", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, beyond.Out(), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(deepest.get(), u"k", 0, KEY_READ, beyond.Out()), ERROR_INVALID_PARAMETER);
    // A path of any length is refused before anything is made of it.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, NestedPath(50000).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              beyond.Out(), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(beyond);

    const std::u16string longest(16383, u'v');
    const std::u16string tooLong(16384, u'v');
    const DWORD number = 7;
    const auto* bytes = reinterpret_cast<const BYTE*>(&number);
    EXPECT_EQ(RegSetValueExW(deepest.get(), longest.c_str(), 0, REG_DWORD, bytes, sizeof number), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(deepest.get(), tooLong.c_str(), 0, REG_DWORD, bytes, sizeof number),
              ERROR_INVALID_PARAMETER);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(deepest.get(), longest.c_str(), nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(deepest.get(), tooLong.c_str(), nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteValueW(deepest.get(), tooLong.c_str()), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteValueW(deepest.get(), longest.c_str()), ERROR_SUCCESS);
}

TEST_F(RegistryApi, QueryWithTooSmallBufferGivesMoreDataAndTheSizeNeeded)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"K", u"V", u"0123456789"), ERROR_SUCCESS);
    RegKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"K", 0, KEY_READ, key.Out()), ERROR_SUCCESS);
    char16_t buffer[4];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key.get(), u"V", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 22u);
    EXPECT_EQ(type, REG_SZ);

    size = 0;
    EXPECT_EQ(RegQueryValueExW(key.get(), u"V", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 22u);

    char16_t exact[11];
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueExW(key.get(), u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(exact), u"0123456789");
    EXPECT_EQ(RegQueryValueExW(key.get(), u"V", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key.get(), u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryApi, DeleteKeyRefusesAKeyWithSubKeysAndDeleteTreeTakesAll)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"P\\C\\G", nullptr, u"g"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"P"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"P\\C"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"P\\C\\G"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"P\\C\\G"));
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"P\\C\\G"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u""), ERROR_ACCESS_DENIED) << "a root is never deleted";

    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"P\\C\\G", nullptr, u"g"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"p"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"P"));
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"P"), ERROR_FILE_NOT_FOUND);

    // Without a sub-key path the tree delete empties the key but keeps it.
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Q\\C", nullptr, u"c"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Q", u"N", u"n"), ERROR_SUCCESS);
    RegKey q;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Q", 0, KEY_ALL_ACCESS, q.Out()), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(q.get(), nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"Q"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Q\\C"));
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"Q", u"N"), std::nullopt);
}

TEST_F(RegistryApi, EnumerationIsSortedAndReportsShortBuffers)
{
    for (const char16_t* name : {u"Root\\beta", u"Root\\Alpha", u"Root\\gamma"}) {
        ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, name, nullptr, u""), ERROR_SUCCESS);
    }
    RegKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Root", 0, KEY_READ, key.Out()), ERROR_SUCCESS);
    std::vector<std::u16string> names;
    char16_t name[16];
    for (DWORD i = 0;; ++i) {
        DWORD length = 16;
        const LONG r = RegEnumKeyExW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) {
            break;
        }
        ASSERT_EQ(r, ERROR_SUCCESS);
        names.emplace_back(name, length);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));
    DWORD length = 5;
    EXPECT_EQ(RegEnumKeyExW(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(length, 6u);
}

TEST_F(RegistryApi, AccessRightsOfTheHandleAreChecked)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"K", nullptr, u"v"), ERROR_SUCCESS);
    RegKey readOnly;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"K", 0, KEY_READ, readOnly.Out()), ERROR_SUCCESS);
    const char16_t text[] = u"x";
    EXPECT_EQ(RegSetValueExW(readOnly.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_ACCESS_DENIED);
    RegKey child;
    EXPECT_EQ(RegCreateKeyExW(readOnly.get(), u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, child.Out(), nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(readOnly.get(), nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, u"K"), u"v");
    RegKey writeOnly;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"K", 0, KEY_SET_VALUE, writeOnly.Out()), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(writeOnly.get(), nullptr, nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryApi, HandlesOfDeletedKeysAndUnknownHandlesAreRefused)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"Gone", nullptr, u"v"), ERROR_SUCCESS);
    RegKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Gone", 0, KEY_ALL_ACCESS, key.Out()), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"Gone"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key.get(), nullptr, nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    RegKey child;
    EXPECT_EQ(RegCreateKeyExW(key.get(), u"C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, child.Out(), nullptr),
              ERROR_KEY_DELETED);

    int notAHandle = 0;
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(&notAHandle)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(&notAHandle), u"x", 0, KEY_READ, child.Out()), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);
}

// Inside a batch the tree stays loaded, so a handle's key is remembered
// between calls: each way a key leaves the tree must be seen by the handle.
TEST_F(RegistryApi, AHandleInABatchFollowsItsKeyOutOfTheTreeAndBack)
{
    RegistryBatch outer;
    ASSERT_EQ(outer.status(), ERROR_SUCCESS);
    RegKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"P\\K", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(key.get(), u"", nullptr, u"first"), ERROR_SUCCESS);
    DWORD size = 0;
    const auto query = [&] { return RegQueryValueExW(key.get(), nullptr, nullptr, nullptr, nullptr, &size); };

    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"P"), ERROR_SUCCESS);
    EXPECT_EQ(query(), ERROR_KEY_DELETED) << "a parent deleted whole";
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"P\\K", nullptr, u"second"), ERROR_SUCCESS);
    EXPECT_EQ(StringValue(key.get(), u""), u"second") << "the key made again";

    ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"P\\K"), ERROR_SUCCESS);
    EXPECT_EQ(query(), ERROR_KEY_DELETED) << "the key deleted alone";
    {
        RegistryBatch inner;
        ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"P\\K", nullptr, u"undone"), ERROR_SUCCESS);
        EXPECT_EQ(StringValue(key.get(), u""), u"undone");
    }
    EXPECT_EQ(query(), ERROR_KEY_DELETED) << "a key added by a batch rolled back";

    RegKey parent;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"P", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, parent.Out(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(parent.get(), u"K", nullptr, u"third"), ERROR_SUCCESS);
    EXPECT_EQ(StringValue(key.get(), u""), u"third");
    ASSERT_EQ(RegDeleteTreeW(parent.get(), nullptr), ERROR_SUCCESS);
    EXPECT_EQ(query(), ERROR_KEY_DELETED) << "a parent emptied through its own handle";
    EXPECT_EQ(outer.Commit(), ERROR_SUCCESS);
}

TEST_F(RegistryApi, AHandleThatCannotBeAllocatedIsReported)
{
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u"A", nullptr, u"v"), ERROR_SUCCESS);
    const auto live = CorvaneLiveAllocations();
    RegKey key;
    CorvaneFailAllocationAfter(1, FALSE);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, KEY_READ, key.Out()), ERROR_OUTOFMEMORY);
    CorvaneFailAllocationAfter(0, FALSE);
    EXPECT_FALSE(key);
    EXPECT_EQ(CorvaneLiveAllocations(), live);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, KEY_READ, key.Out()), ERROR_SUCCESS);
    EXPECT_EQ(CorvaneLiveAllocations(), live + 1) << "an open handle is a live allocation";
    key.Reset();
    EXPECT_EQ(CorvaneLiveAllocations(), live);
}

TEST_F(RegistryApi, ValuesOfEveryTypeKeepTheirBytes)
{
    RegKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Typed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr),
              ERROR_SUCCESS);
    const DWORD number = 0xA1B2C3D4;
    const BYTE bytes[] = {0x00, 0xFF, 0x10};
    const char16_t odd[] = u"two\nlines";
    ASSERT_EQ(RegSetValueExW(key.get(), u"D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.get(), u"B", 0, REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.get(), u"S", 0, REG_SZ, reinterpret_cast<const BYTE*>(odd), sizeof odd),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.get(), u"E", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key.get(), u"X", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);

    const struct {
        const char16_t* name;
        DWORD type;
        const void* bytes;
        DWORD size;
    } stored[] = {{u"D", REG_DWORD, &number, sizeof number},
                  {u"B", REG_BINARY, bytes, sizeof bytes},
                  {u"S", REG_SZ, odd, sizeof odd},
                  {u"E", REG_BINARY, nullptr, 0}};
    for (const auto& c : stored) {
        BYTE out[64];
        DWORD type = 0;
        DWORD size = sizeof out;
        ASSERT_EQ(RegQueryValueExW(key.get(), c.name, nullptr, &type, out, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        ASSERT_EQ(size, c.size);
        EXPECT_TRUE(c.size == 0 || std::memcmp(out, c.bytes, c.size) == 0);
    }
    EXPECT_EQ(RegDeleteValueW(key.get(), u"d"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key.get(), u"D"), ERROR_FILE_NOT_FOUND);
}

} // namespace
} // namespace corvane::testing
