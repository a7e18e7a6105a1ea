#include "window_test.h"

namespace {

// One file to copy: every DLL it needs comes with Windows, none with the compiler. And none
// that a file of the same name beside the program could stand in for: Windows loads the
// KnownDLLs from the system folder only, and common controls 6 side by side, as the manifest
// asks.
TEST(TorvaneExecutable, ImportsOnlyDllsOfWindowsThatCannotBePlanted)
{
    const HMODULE image = LoadLibraryExW(L".\\Torvane.exe", nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_TRUE(image) << "run beside Torvane.exe";
    const auto *base = reinterpret_cast<const unsigned char *>(image);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *headers = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    // Windows 7's KnownDLLs (HKLM\System\CurrentControlSet\Control\Session Manager\KnownDLLs)
    // that a Win32 program may import, and the side-by-side one.
    static const std::vector<std::string> safe = {
        "ADVAPI32.dll", "COMCTL32.dll", "GDI32.dll",    "IMM32.dll",   "KERNEL32.dll",
        "msvcrt.dll",   "OLE32.dll",    "OLEAUT32.dll", "SHELL32.dll", "USER32.dll"};
    const IMAGE_DATA_DIRECTORY &imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_GT(imports.Size, 0u);
    wchar_t system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    std::vector<std::string> names;
    for (const auto *entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        const std::string name = reinterpret_cast<const char *>(base + entry->Name);
        SCOPED_TRACE(name);
        names.push_back(name);
        EXPECT_NE(GetFileAttributesW((std::wstring(system) + L"\\" + Widen(name)).c_str()),
                  INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(std::any_of(safe.begin(), safe.end(), [&](const std::string &known) {
            return _stricmp(known.c_str(), name.c_str()) == 0;
        }));
    }
    // The imports are read at all: the program cannot run without these.
    EXPECT_NE(std::find(names.begin(), names.end(), "USER32.dll"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "OLEACC.dll"), names.end());
    FreeLibrary(image);
}

// On a terminal server (a lab's, or Remote Desktop) Windows gives a program without the flag
// per-user copies of the Windows folder's files and INI files, as if it were from before 2000.
TEST(TorvaneExecutable, IsMarkedAsAwareOfTerminalServers)
{
    const HMODULE image = LoadLibraryExW(L".\\Torvane.exe", nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_TRUE(image) << "run beside Torvane.exe";
    const auto *base = reinterpret_cast<const unsigned char *>(image);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *headers = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    EXPECT_NE(headers->OptionalHeader.DllCharacteristics &
                  IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE,
              0);
    FreeLibrary(image);
}

// What Windows reads of the manifest: per-monitor awareness on Windows 10 1607 and later (v2
// first, v1 for 1607 itself), system DPI awareness on the earlier versions, which know only
// dpiAware.
TEST(TorvaneExecutable, DeclaresItsDpiAwarenessForEveryWindows)
{
    static const struct {
        const wchar_t *nameSpace;
        const wchar_t *setting;
        const wchar_t *value;
    } cases[] = {
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness",
         L"PerMonitorV2, PerMonitor"},
        {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", L"true"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Narrow(c.setting));
        wchar_t value[64]{};
        SIZE_T written = 0;
        ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, c.nameSpace, c.setting, value,
                                         std::size(value), &written));
        EXPECT_STREQ(value, c.value);
    }
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              PerMonitorDpiAware);
}

// Without its entry in the manifest, a Windows runs the program with the behaviour of Vista.
TEST(TorvaneExecutable, NamesEveryWindowFrom7To11AsSupported)
{
    static const struct {
        const char *windows;
        GUID id;
    } cases[] = {
        {"7", {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
        {"8", {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
        {"8.1", {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
        {"10 and 11",
         {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
    };
    // The layout of Windows 10 and of Wine; mingw-w64's headers have that of Windows 7, without
    // the version tested.
    struct Element {
        GUID id;
        ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
        ULONGLONG maxVersionTested;
    };
    struct Information {
        DWORD elementCount;
        Element elements[8];
    } information{};
    // The activation context that Windows makes from Torvane.exe's manifest as it starts it.
    wchar_t program[MAX_PATH];
    ASSERT_GT(GetFullPathNameW(L"Torvane.exe", MAX_PATH, program, nullptr), 0u);
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = program;
    request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    const HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << "run beside Torvane.exe";
    SIZE_T size = 0;
    const BOOL queried =
        QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, &information,
                     sizeof information, &size);
    ReleaseActCtx(context);
    ASSERT_TRUE(queried);
    ASSERT_EQ(size, offsetof(Information, elements) + information.elementCount * sizeof(Element));
    const Element *elements = information.elements;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_TRUE(std::any_of(elements, elements + information.elementCount,
                                [&c](const Element &element) {
                                    return element.type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS &&
                                           IsEqualGUID(element.id, c.id);
                                }));
    }
}

TEST(TorvaneExecutable, CarriesItsVersionMetadata)
{
    const wchar_t *program = L".\\Torvane.exe";
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
    ASSERT_GT(size, 0u) << "run beside Torvane.exe";
    std::vector<unsigned char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(program, 0, size, data.data()));

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    const DWORD version = MAKELONG(TORVANE_VERSION_MINOR, TORVANE_VERSION_MAJOR);
    EXPECT_EQ(fixed->dwFileVersionMS, version);
    EXPECT_EQ(fixed->dwProductVersionMS, version);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // Readers find the strings through the translation, so it must name their block.
    struct Translation {
        WORD language;
        WORD codePage;
    } *translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void **>(&translation), &length));
    ASSERT_GE(length, sizeof *translation);
    // Bulgarian, like the window, and Unicode (1200), as Windows keeps the strings.
    EXPECT_EQ(translation->language, MAKELANGID(LANG_BULGARIAN, SUBLANG_DEFAULT));
    EXPECT_EQ(translation->codePage, 1200);
    const HMODULE image = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(image);
    EXPECT_TRUE(FindResourceExW(image, MAKEINTRESOURCEW(16) /* RT_VERSION */, MAKEINTRESOURCEW(1),
                                MAKELANGID(LANG_BULGARIAN, SUBLANG_DEFAULT)));
    EXPECT_FALSE(FindResourceExW(image, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1),
                                 MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
    FreeLibrary(image);
    wchar_t block[64];
    swprintf(block, 64, L"\\StringFileInfo\\%04X%04X\\", translation->language,
             translation->codePage);

    static const struct {
        const wchar_t *name;
        std::wstring value;
    } cases[] = {
        {L"FileVersion", L"1.00"},
        {L"ProductVersion", L"1.00"},
        {L"Comments", L"Torvane"},
        {L"FileDescription", L"Torvane"},
        {L"ProductName", L"Torvane"},
        {L"InternalName", L"Torvane"},
        {L"OriginalFilename", L"Torvane.exe"},
        {L"CompanyName", Widen(TORVANE_PUBLISHER ", " TORVANE_PUBLISHER_URL)},
        {L"LegalCopyright", Widen(TORVANE_COPYRIGHT ", " TORVANE_PUBLISHER_URL)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(block) + c.name));
        wchar_t *value = nullptr;
        ASSERT_TRUE(VerQueryValueW(data.data(), (std::wstring(block) + c.name).c_str(),
                                   reinterpret_cast<void **>(&value), &length));
        EXPECT_EQ(std::wstring(value), c.value);
    }
}

} // namespace
