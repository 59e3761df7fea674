// The virtual machine in this process: its class object, UseClassArchive, Launch, the error
// object and the module loader. This test program's own archive (RCDATA 1000) holds Answer
// (a module answering 42 plus its argument count) and Quorvane.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "host/class_launcher.h"
#include "host/resource_ids.h"
#include "host/vm/module_loader.h"

namespace {

using orvandel::vm::LoadApplicationModule;
using orvandel::vm::ModuleFile;

// A file that cannot be opened gives an empty string, not an error, so a test that needs the
// contents must check for that.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only a view: the text must outlive its use. A temporary, as in Bytes(ReadFile(path)), lasts
// until the end of the full expression, which covers the call it is passed to.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A launch interface from the class object, as WinMain gets it.
class Launcher : public ::testing::Test {
 protected:
  // When an assertion fails here the test body is skipped but TearDown still runs, which is why
  // that checks launcher_ for null.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_VirtualMachine, CLSCTX_INPROC_SERVER, nullptr,
                               IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    ASSERT_EQ(
        factory->CreateInstance(nullptr, IID_IClassLauncher, reinterpret_cast<void**>(&launcher_)),
        S_OK);
    // The launcher holds its own reference and is used after the factory's has been given up.
    factory->Release();
  }
  void TearDown() override {
    // The launcher must be released before CoUninitialize, which ends COM on this thread.
    if (launcher_ != nullptr)
      launcher_->Release();
    CoUninitialize();
  }

  HRESULT UseOwnArchive() {
    const ArchiveLocation location = {GetModuleHandleA(nullptr), IDR_CLASS_ARCHIVE};
    return launcher_->UseClassArchive(1, &location, sizeof location);
  }

  // The arguments are held by value, so the array stays valid for the whole call; an empty list is
  // passed as a null array with count 0. error_ starts as a bogus non-null pointer, so a test that
  // expects null proves that Launch wrote it. After a call that hands back an error object,
  // ErrorText must be called to release it.
  HRESULT Launch(const char16_t* main_class, std::vector<LPWSTR> arguments = {}) {
    LaunchRequest request = {};
    request.record_size = sizeof request;
    request.main_class = main_class;
    request.arguments = arguments.empty() ? nullptr : arguments.data();
    request.argument_count = static_cast<DWORD>(arguments.size());
    error_ = reinterpret_cast<ILaunchError*>(1);
    return launcher_->Launch(&request, &error_);
  }

  // Uses up the error object: the text is copied by its stored length, then both the string and
  // the reference are released. A second call gives the placeholder text.
  std::u16string ErrorText() {
    if (error_ == nullptr)
      return u"(no error object)";
    BSTR text = nullptr;
    EXPECT_EQ(error_->GetErrorText(&text), S_OK);
    std::u16string result(text, SysStringLen(text));
    SysFreeString(text);
    error_->Release();
    error_ = nullptr;
    return result;
  }

  IClassLauncher* launcher_ = nullptr;  // the one reference
  ILaunchError* error_ = nullptr;       // from the last Launch
};

TEST_F(Launcher, RunsAnEntryOfItsArchiveWithTheArguments) {
  ASSERT_EQ(UseOwnArchive(), S_OK);
  char16_t first[] = u"one";
  char16_t second[] = u"two";
  // The module's return value comes back as the result of Launch: 42 plus two arguments is 44.
  EXPECT_EQ(Launch(u"Answer", {first, second}), 44);
  EXPECT_EQ(error_, nullptr);
  EXPECT_EQ(Launch(u"Answer"), 42);  // loaded once, run again
}

TEST_F(Launcher, MissingClassIsFileNotFoundWithoutAnErrorObject) {
  ASSERT_EQ(UseOwnArchive(), S_OK);
  // 0x80070002 is Win32 error 2, file not found, wrapped as an HRESULT. A name with a letter
  // outside ASCII gets the same answer below.
  EXPECT_EQ(Launch(u"Missing"), static_cast<HRESULT>(0x80070002));
  EXPECT_EQ(error_, nullptr);
  EXPECT_EQ(Launch(u"Answ\u00E9r"), static_cast<HRESULT>(0x80070002));
}

TEST_F(Launcher, LaunchWithoutAnArchiveHandsBackAnError) {
  EXPECT_EQ(Launch(u"Answer"), E_FAIL);
  EXPECT_EQ(ErrorText(), u"no class archive has been named");
}

TEST_F(Launcher, RequestOfAnotherSizeIsRefused) {
  ASSERT_EQ(UseOwnArchive(), S_OK);
  LaunchRequest request = {};
  // Picks a size that is wrong whatever the pointer width: 28, or 32 where the structure really
  // has 28 bytes. The size of the location is spoilt in the same way in the next test, with 8 or
  // 12.
  request.record_size = 28 + (sizeof(LaunchRequest) == 28 ? 4 : 0);
  request.main_class = u"Answer";
  ILaunchError* error = nullptr;
  EXPECT_EQ(launcher_->Launch(&request, &error), E_FAIL);
  ASSERT_NE(error, nullptr);
  error->Release();
}

TEST_F(Launcher, UseClassArchiveChecksKindSizeAndResource) {
  const ArchiveLocation own = {GetModuleHandleA(nullptr), IDR_CLASS_ARCHIVE};
  EXPECT_EQ(launcher_->UseClassArchive(2, &own, sizeof own), E_INVALIDARG);
  EXPECT_EQ(launcher_->UseClassArchive(1, &own, 8 + (sizeof own == 8 ? 4 : 0)), E_INVALIDARG);
  EXPECT_EQ(launcher_->UseClassArchive(1, nullptr, sizeof own), E_INVALIDARG);
  const ArchiveLocation missing = {GetModuleHandleA(nullptr), 3000};
  // Failure codes are negative as HRESULTs, so this accepts any of them without fixing which one.
  EXPECT_LT(launcher_->UseClassArchive(1, &missing, sizeof missing), 0);
  // The main class name is a resource too, but not an archive.
  const ArchiveLocation not_archive = {GetModuleHandleA(nullptr), IDR_MAIN_CLASS};
  EXPECT_LT(launcher_->UseClassArchive(1, &not_archive, sizeof not_archive), 0);
  // The five refusals before this must leave the launcher usable.
  EXPECT_EQ(launcher_->UseClassArchive(1, &own, sizeof own), S_OK);
}

TEST_F(Launcher, AsksForUnknownInterfacesGetNothing) {
  const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // Starts non-null to show that a refused query clears the pointer. The successful query below
  // adds a reference, which has to be released separately from launcher_.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(launcher_->QueryInterface(other, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(launcher_->QueryInterface(IID_IUnknown, &object), S_OK);
  static_cast<IUnknown*>(object)->Release();
}

TEST(ClassObject, UnknownClassIsNotRegistered) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  const CLSID other = {
      0x3EFB1801, 0xC2A1, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xC2, 0xBA, 0x87}};
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoGetClassObject(other, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  CoUninitialize();
}

TEST(ModuleLoader, LoadsFromAMemoryFileAndFromATemporaryFile) {
  const std::string image = ReadFile(ANSWER_MODULE);
  ASSERT_FALSE(image.empty());
  const auto in_memory = LoadApplicationModule("AnswerInMemory", Bytes(image));
  ASSERT_NE(in_memory.entry, nullptr) << in_memory.error;
  // The entry is called directly, without a launcher. The answer depends on the count alone, so a
  // null array will do even for the count of 1 below, which gives 43.
  EXPECT_EQ(in_memory.entry(0, nullptr), 42);
  const auto from_file =
      LoadApplicationModule("AnswerFromFile", Bytes(image), ModuleFile::kTemporaryFile);
  ASSERT_NE(from_file.entry, nullptr) << from_file.error;
  EXPECT_EQ(from_file.entry(1, nullptr), 43);
}

TEST(ModuleLoader, SaysWhyAModuleCannotBeUsed) {
  const auto garbage = LoadApplicationModule("Garbage", Bytes(ReadFile(NOT_A_MODULE)));
  EXPECT_EQ(garbage.entry, nullptr);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the loader's own reason after it open.
  EXPECT_EQ(garbage.error.rfind("cannot load Garbage: ", 0), 0u) << garbage.error;
  const auto no_entry = LoadApplicationModule("NoEntry", Bytes(ReadFile(NO_ENTRY_MODULE)));
  EXPECT_EQ(no_entry.entry, nullptr);
  EXPECT_EQ(no_entry.error, "NoEntry has no entry orvandel_main");
}

}  // namespace
